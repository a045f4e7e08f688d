#include <windows.h>

#include "common/log.h"
#include "common/text.h"
#include "content/content_store.h"
#include "content/image_collection.h"
#include "content/picture_decoder.h"
#include "shell/form/main_form.h"
#include "shell/form/main_form_globals.h"
#include "shell/form/main_form_internal.h"
#include "startup/project_record.h"
#include "ui/bitmap_pixels.h"
#include "ui/dpi.h"
#include "ui/image.h"
#include "ui/image_list.h"
#include "ui/menu.h"
#include "ui/tray_icon.h"

namespace qh {
namespace {

// A picture that says what went wrong, drawn on a plain brush.
ui::Picture MessagePicture(int width, int height, COLORREF brush, const std::wstring& text) {
  ui::UniqueBitmap bitmap = ui::CreateBitmap32(width, height);
  HDC dc = CreateCompatibleDC(nullptr);
  {
    ui::SelectScope selected(dc, bitmap.get());
    RECT all{0, 0, width, height};
    ui::FillSolid(dc, all, brush);
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 10, 10, text.c_str(), static_cast<int>(text.size()));
  }
  DeleteDC(dc);
  return ui::Picture::FromBitmap(bitmap.get()).value_or(ui::Picture());
}

ui::Picture DecodeOrThrow(std::string_view bytes) {
  std::optional<DecodedImage> image = DecodePicture(bytes);
  if (!image) throw std::runtime_error("The picture could not be decoded");
  std::optional<ui::Picture> picture = ui::Picture::FromDecoded(std::move(*image));
  if (!picture) throw std::runtime_error("The picture could not be decoded");
  return std::move(*picture);
}

// Menu pictures are 24 x 24 at the design DPI, made for the window's scale.
constexpr int kMenuPictureSide = 24;
int MenuPictureSide(int dpi) { return ui::ScaleSize(kMenuPictureSide, dpi); }

// A menu picture is kept as it is shown: its first frame (all the collection
// keeps) at the menu's size, not a canvas of megapixels for the window's life.
DecodedImage AtMenuSize(DecodedImage image, int side) {
  DecodedImage small{side, side, {}};
  small.frames.push_back({std::vector<uint32_t>(static_cast<size_t>(side) * side), 0, {0, 0, side, side}});
  if (!image.frames.empty())
    ui::ScalePixels(reinterpret_cast<const DWORD*>(image.frames.front().pixels.data()), image.width, image.height,
                    reinterpret_cast<DWORD*>(small.frames.front().pixels.data()), side, side);
  return small;
}

}  // namespace

ui::Image* CreateImageFromStream(const std::string* bytes, ui::WinControl* owner, const std::wstring& extension) {
  auto* image = new ui::Image(owner);
  image->SetParent(owner);
  image->SetAlign(ui::Align::Client);
  image->SetStretch(true);
  image->SetProportional(false);
  image->SetMargins({0, 0, 0, 0});
  if (!bytes) {
    image->SetPicture(MessagePicture(100, 100, RGB(255, 0, 0), L"No data stream provided"));
    return image;
  }
  try {
    image->SetPicture(DecodeOrThrow(*bytes));
    if (EqualsIgnoreAsciiCase(extension, L".gif")) {
      image->SetAnimationSpeed(100);
      image->SetAnimate(true);
    }
  } catch (const std::exception& error) {
    image->SetPicture(MessagePicture(200, 100, RGB(255, 255, 0), L"Error: " + Utf8ToWide(error.what())));
  }
  return image;
}

bool TfrmMain::LoadImageFromVFS(const std::wstring& name, ui::Image& image) {
  try {
    std::optional<std::string> bytes = FContentStore ? FContentStore->GetMemoryFileStream(name) : std::nullopt;
    if (!bytes) {
      DebugLog(L"LoadImageFromVFS: Failed to open stream for " + name);
      return false;
    }
    image.SetPicture(DecodeOrThrow(*bytes));
    DebugLog(L"LoadImageFromVFS: Successfully loaded " + name);
    return true;
  } catch (const std::exception& error) {
    DebugLog(L"LoadImageFromVFS: Exception loading " + name + L": " + Utf8ToWide(error.what()));
    return false;
  }
}

// Every picture of the collection at the same index of the list, disk
// pictures too, so a menu item's image index means the same in both.
void TfrmMain::FillAppMenuImageList() {
  if (!FImageCollection || !FAppMenuImageList) return;
  for (int index = FAppMenuImageList->Count(); index < FImageCollection->Count(); ++index) {
    const DecodedImage& picture = FImageCollection->Image(index);
    const uint32_t* pixels = picture.frames.empty() ? nullptr : picture.frames.front().pixels.data();
    if (!pixels || FAppMenuImageList->AddPixels(reinterpret_cast<const DWORD*>(pixels), picture.width,
                                                picture.height) < 0) {
      // A blank keeps the indices of the later pictures in step.
      std::vector<DWORD> blank(static_cast<size_t>(FAppMenuImageList->Width()) * FAppMenuImageList->Height(), 0);
      FAppMenuImageList->AddPixels(blank.data(), FAppMenuImageList->Width(), FAppMenuImageList->Height());
    }
  }
}

// On a monitor of another scale the menu pictures are made again at the side
// it asks for, from their entries and files rather than from the smaller or
// larger pictures kept, and the menus showing them are built again.
void TfrmMain::ScaleChanged() {
  ui::Form::ScaleChanged();
  if (!FImageCollection || !FAppMenuImageList) return;
  const int side = MenuPictureSide(Dpi());
  if (side == FAppMenuImageList->Width()) return;
  FImageCollection->KeepAs([side](DecodedImage image) { return AtMenuSize(std::move(image), side); });
  FAppMenuImageList->Resize(side, side, [this] { FillAppMenuImageList(); });
}

int TfrmMain::LoadImageIntoCollection(const std::wstring& ImagePath) {
  if (!FImageCollection) return -1;
  const int index = FImageCollection->LoadImageIntoCollection(ImagePath);
  FillAppMenuImageList();
  return index;
}

namespace form_steps {

void MenuContainers(TfrmMain& form) {
  form.FMenuItems.clear();
  form.FTrayMenuItems.clear();
  form.FMenuSeparators.clear();
  form.FTrayMenuSeparators.clear();
  form.FRegisteredHotkeys.clear();
  form.FPassthroughKeys.clear();
  form.FKBHook = nullptr;
  HookTargetForm = &form;
  form.FImageIndexMap.clear();
  if (!form.FContentStore) form.FContentStore = std::make_unique<ContentStore>(ContentPassword);
  const int side = MenuPictureSide(form.Dpi());
  form.FImageCollection = std::make_unique<ImageCollection>(
      *form.FContentStore, AppExeFolder, [side](DecodedImage image) { return AtMenuSize(std::move(image), side); });
  form.FAppMenuImageList = new ui::ImageList(&form, side, side);
  form.FAppMenuImageList->SetName(L"FAppMenuImageList");
}

void ScriptTrayMenu(TfrmMain& form) {
  form.FJSTrayMenu = new ui::PopupMenu(&form);
  form.FJSTrayMenu->SetName(L"FJSTrayMenu");
  form.FJSTrayMenu->SetImages(form.FAppMenuImageList);
  if (!SwitchIsTrue(form.Project().FUseTrayIcon)) {
    form.TrayIcon1->SetPopupMenu(form.FJSTrayMenu);
    form.MinimizetoTray1->SetCaption(L"Minimize Window");
  }
}

}  // namespace form_steps
}  // namespace qh

#include "ui/menu.h"

#include <commctrl.h>

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "common/failure.h"
#include "ui/form.h"
#include "ui/image_list.h"

namespace qh::ui {
namespace {

std::unordered_set<UINT>& LiveCommands() {
  static std::unordered_set<UINT> commands;
  return commands;
}

// Menu command ids below 0x1000 are left to dialogs (IDOK, IDCANCEL...) and those
// from 0xF000 to the system menu. A page that rebuilds its menus for long enough
// wraps round; ids still in use are skipped, so a click never finds another item.
constexpr UINT kFirstCommand = 0x1001;
constexpr UINT kCommandCount = 0xF000 - kFirstCommand;

// One lap at most: with every id in use there is none to give.
UINT NextCommand() {
  static UINT next = kFirstCommand - 1;
  for (UINT tried = 0; tried < kCommandCount; ++tried) {
    if (++next >= kFirstCommand + kCommandCount) next = kFirstCommand;
    if (LiveCommands().insert(next).second) return next;
  }
  throw Failure(L"Every menu command id is in use");
}

// From the end: the system moves every item after the one removed, so taking
// the first each time costs the square of the count. Removing leaves each
// item's own pop-up alive; it is its item's to destroy.
void RemoveAll(HMENU menu) {
  for (int position = GetMenuItemCount(menu); position-- > 0;) RemoveMenu(menu, position, MF_BYPOSITION);
}

HWND HiddenOwnerWindow() {
  static HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0,
                                       nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  return window;
}

// While a pop-up menu is open its owner's messages pass here first: an item
// with sub-items can only be "chosen" by opening its sub-menu, so that opening
// is its click.
LRESULT CALLBACK PopupOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                DWORD_PTR data) noexcept {
  if (message == WM_INITMENUPOPUP && !HIWORD(lParam)) {
    try {
      auto* menu = reinterpret_cast<PopupMenu*>(data);
      if (MenuItem* item = menu->Items().FindBySubMenu(reinterpret_cast<HMENU>(wParam))) item->Click();
    } catch (...) {
      // Nothing crosses the window procedure; the menu stays open.
    }
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

constexpr UINT_PTR kPopupSubclassId = 0x5155;

}  // namespace

size_t FreeMenuCommands() { return kCommandCount - LiveCommands().size(); }

MenuItem::MenuItem(Component* owner, std::wstring caption)
    : Component(owner), caption_(std::move(caption)), command_(NextCommand()) {}

// The item leaves its parent's built menu first, then destroys its own pop-up
// in one step, with every pop-up below it, so that its sub-items (taken from
// the end) search neither the built menus nor their list.
MenuItem::~MenuItem() {
  if (parent_) parent_->Remove(*this);
  DestroyBuilt();
  DeleteItems();
  LiveCommands().erase(command_);
}

void MenuItem::DestroyBuilt() {
  if (!subMenu_) return;
  DestroyMenu(std::exchange(subMenu_, nullptr));
  ForgetBuiltBelow();
}

// DestroyMenu took the pop-ups below with it, except one of an item added
// since the menu was last built, which is not in it yet.
void MenuItem::ForgetBuiltBelow() {
  for (MenuItem* item : items_) {
    if (!item->subMenu_) continue;
    if (IsMenu(item->subMenu_)) DestroyMenu(item->subMenu_);
    item->subMenu_ = nullptr;
    item->ForgetBuiltBelow();
  }
}

// Nothing is asked of the built menus here: they were emptied or destroyed
// whole before.
void MenuItem::DeleteItems() {
  while (!items_.empty()) {
    MenuItem* item = items_.back();
    items_.pop_back();
    item->parent_ = nullptr;
    delete item;
  }
}

Menu* MenuItem::OwningMenu() const {
  const MenuItem* item = this;
  while (item->parent_) item = item->parent_;
  return item->menu_;
}

void MenuItem::Changed() {
  if (Menu* menu = OwningMenu()) menu->ItemChanged();
}

int MenuItem::IndexOf(const MenuItem& item) const {
  auto found = std::find(items_.begin(), items_.end(), &item);
  return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

void MenuItem::Add(MenuItem& item) { Insert(Count(), item); }

void MenuItem::Insert(int index, MenuItem& item) {
  if (&item == this) return;
  if (item.parent_) item.parent_->Remove(item);
  index = std::clamp(index, 0, Count());
  items_.insert(items_.begin() + index, &item);
  item.parent_ = this;
  Changed();
}

// Searched from the end, where removals mostly are.
void MenuItem::Remove(MenuItem& item) {
  auto last = std::find(items_.rbegin(), items_.rend(), &item);
  if (last == items_.rend()) return;
  auto found = std::prev(last.base());
  // Out of the built menu at once: the item's own pop-up may be destroyed next.
  HMENU built = menu_ ? menu_->handle_ : subMenu_;
  if (built) RemoveMenu(built, item.command_, MF_BYCOMMAND);
  items_.erase(found);
  item.parent_ = nullptr;
  Changed();
}

void MenuItem::Clear() {
  if (items_.empty()) return;
  if (HMENU built = menu_ ? menu_->handle_ : subMenu_) RemoveAll(built);
  DeleteItems();
  Changed();
}

void MenuItem::SetCaption(std::wstring caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  Changed();
}

void MenuItem::SetShortCut(ShortCut shortcut) {
  if (shortcut == shortcut_) return;
  shortcut_ = shortcut;
  Changed();
}

void MenuItem::SetChecked(bool checked) {
  checked_ = checked;
  if (checked && radioItem_ && parent_)
    for (MenuItem* sibling : parent_->items_)
      if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_)
        sibling->checked_ = false;
  Changed();
}

void MenuItem::SetRadioItem(bool on) {
  radioItem_ = on;
  Changed();
}

void MenuItem::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Changed();
}

void MenuItem::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Changed();
}

void MenuItem::SetImageIndex(int index) {
  if (index == imageIndex_) return;
  imageIndex_ = index;
  Changed();
}

size_t MenuItem::CountBelow() const {
  size_t count = items_.size();
  for (const MenuItem* item : items_) count += item->CountBelow();
  return count;
}

MenuItem* MenuItem::FindByCommand(UINT command) {
  for (MenuItem* item : items_) {
    if (item->command_ == command) return item;
    if (MenuItem* found = item->FindByCommand(command)) return found;
  }
  return nullptr;
}

MenuItem* MenuItem::FindByShortCut(ShortCut shortcut) {
  if (shortcut == scNone) return nullptr;
  for (MenuItem* item : items_) {
    if (item->shortcut_ == shortcut) return item;
    if (MenuItem* found = item->FindByShortCut(shortcut)) return found;
  }
  return nullptr;
}

MenuItem* MenuItem::FindBySubMenu(HMENU menu) {
  if (!menu) return nullptr;
  for (MenuItem* item : items_) {
    if (item->subMenu_ == menu) return item;
    if (MenuItem* found = item->FindBySubMenu(menu)) return found;
  }
  return nullptr;
}

void MenuItem::Click() {
  if (autoCheck_) SetChecked(radioItem_ ? true : !checked_);
  if (OnClick) OnClick(*this);
}

HMENU MenuItem::SubMenu(const ImageList* images) {
  if (!subMenu_) subMenu_ = CreatePopupMenu();
  RemoveAll(subMenu_);
  for (MenuItem* item : items_)
    if (item->visible_) item->AppendTo(subMenu_, images);
  return subMenu_;
}

void MenuItem::AppendTo(HMENU menu, const ImageList* images) {
  MENUITEMINFOW info{sizeof(info)};
  info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA;
  info.wID = command_;
  info.dwItemData = reinterpret_cast<ULONG_PTR>(this);
  std::wstring text = caption_;
  if (IsSeparator()) {
    info.fType = MFT_SEPARATOR;
  } else {
    if (shortcut_ != scNone) text += L"\t" + ShortCutToText(shortcut_);
    info.fMask |= MIIM_STATE | MIIM_STRING;
    info.fType = radioItem_ ? MFT_RADIOCHECK : 0;
    info.fState = (checked_ ? MFS_CHECKED : 0u) | (enabled_ ? 0u : MFS_DISABLED);
    info.dwTypeData = text.data();
    if (!items_.empty()) {
      info.fMask |= MIIM_SUBMENU;
      info.hSubMenu = SubMenu(images);
    }
    if (HBITMAP image = images ? images->Bitmap(imageIndex_) : nullptr) {
      info.fMask |= MIIM_BITMAP;
      info.hbmpItem = image;
    }
  }
  InsertMenuItemW(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &info);
}

Menu::Menu(Component* owner) : Component(owner), root_(std::make_unique<MenuItem>(nullptr)) {
  root_->menu_ = this;
}

// The built menu goes whole, its pop-ups with it, before the items: none of
// them then takes itself out of it one by one.
Menu::~Menu() {
  closing_ = true;
  if (images_) std::erase(images_->menus_, this);
  if (handle_) {
    DestroyMenu(std::exchange(handle_, nullptr));
    root_->ForgetBuiltBelow();
  }
  root_.reset();
}

HMENU Menu::Handle() {
  if (!handle_) handle_ = CreateHandle();
  if (dirty_) {
    dirty_ = false;
    RemoveAll(handle_);
    for (MenuItem* item : root_->items_)
      if (item->visible_) item->AppendTo(handle_, images_);
  }
  return handle_;
}

void Menu::SetImages(ImageList* images) {
  if (images == images_) return;
  if (images_) {
    images_->RemoveFreeNotification(*this);
    std::erase(images_->menus_, this);
  }
  images_ = images;
  if (images_) {
    images_->FreeNotification(*this);
    images_->menus_.push_back(this);
  }
  ItemChanged();
}

void Menu::ComponentRemoved(Component& component) {
  if (&component == images_) {
    images_ = nullptr;
    ItemChanged();
  }
}

bool Menu::HasVisibleItems() const {
  return std::any_of(root_->items_.begin(), root_->items_.end(),
                     [](const MenuItem* item) { return item->visible_; });
}

void Menu::ItemChanged() {
  if (closing_) return;
  dirty_ = true;
  if (batches_) {
    heldChange_ = true;
    return;
  }
  Changed();
}

Menu::ChangeBatch::~ChangeBatch() {
  if (--menu_.batches_ || !std::exchange(menu_.heldChange_, false) || menu_.closing_) return;
  try {
    menu_.Changed();
  } catch (...) {
    // The menu is marked for rebuilding: its next use builds it whole.
  }
}

bool Menu::DispatchCommand(UINT command) {
  MenuItem* item = FindItem(command);
  if (!item) return false;
  item->Click();
  return true;
}

bool Menu::ClickShortCut(ShortCut shortcut) {
  MenuItem* item = root_->FindByShortCut(shortcut);
  if (!item || !item->Enabled()) return false;
  item->Click();
  return true;
}

void MainMenu::Changed() {
  if (form_) form_->MenuChanged();
}

// Freed inside its own loop: the owner's messages no longer come to it.
PopupMenu::~PopupMenu() {
  if (hearing_) RemoveWindowSubclass(hearing_, PopupOwnerProc, kPopupSubclassId);
}

void PopupMenu::Popup(int x, int y, HWND owner) {
  if (!owner) {
    auto* form = dynamic_cast<Form*>(Owner());
    owner = (form && form->HandleAllocated()) ? form->HandleIfAllocated() : HiddenOwnerWindow();
  }
  if (OnPopup) OnPopup(*this);
  HMENU menu = Handle();
  // A menu opened for a window in the background only closes again when its
  // owner is in the foreground.
  SetForegroundWindow(owner);
  if (SetWindowSubclass(owner, PopupOwnerProc, kPopupSubclassId, reinterpret_cast<DWORD_PTR>(this))) hearing_ = owner;
  // Posted tasks, timers and the owner's own messages run inside the menu's
  // loop, and any of them may free the menu (with its owner) before the
  // choice comes back.
  auto life = LifeToken();
  UINT command = static_cast<UINT>(TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, x, y, owner, nullptr));
  PostMessageW(owner, WM_NULL, 0, 0);
  if (life.expired()) return;
  if (hearing_) RemoveWindowSubclass(std::exchange(hearing_, nullptr), PopupOwnerProc, kPopupSubclassId);
  if (command) DispatchCommand(command);
}

}  // namespace qh::ui

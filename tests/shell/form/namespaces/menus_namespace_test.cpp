// window.web.appMenu and window.web.trayMenu on the main form, through the dispatcher.
#include <gtest/gtest.h>

#include "shell/form/namespaces/namespace_form_fixture.h"
#include "content/fixtures.h"
#include "content/image_collection.h"
#include "support/crafted_pictures.h"
#include "support/exclusive_resource.h"
#include "ui/bitmap_pixels.h"
#include "ui/dpi.h"
#include "ui/image_list.h"
#include "ui/menu.h"
#include "ui/shortcut.h"
#include "ui/tray_icon.h"

namespace qh {
namespace {

using Statements = std::vector<std::wstring>;

// The `items` member as the page sends it: the JSON text of the array.
std::wstring Items(const char* json) {
  return L",\"items\":" + Utf8ToWide(json::Write(json::Value::String(std::string(json))));
}

Statements Answer(bool success, const std::wstring& text) {
  return {L"window.cb(" + std::wstring(success ? L"true" : L"false") + L", \"" + text + L"\");"};
}

// The captions of a menu level, "-" for separators.
std::vector<std::wstring> Captions(const ui::MenuItem& parent) {
  std::vector<std::wstring> captions;
  for (const ui::MenuItem* item : parent.Items()) captions.push_back(item->Caption());
  return captions;
}

constexpr const char* kFileMenu =
    R"([{"id":1,"caption":"File","items":[{"id":2,"caption":"Open","shortcut":"Ctrl+O"},)"
    R"({"caption":"-"},{"id":3,"caption":"Exit","image":"missing.png"}]}])";

class MenusNamespace : public test::NamespaceFormTest {
protected:
  ui::MenuItem& AppTop() { return form->AppMainMenu->Items(); }

  bool PageHeard(const std::wstring& statement) {
    return test::PumpUntil([&] {
      const json::Value state = State();
      for (const json::Value& script : state.Find("executedScripts")->Items())
        if (script.WideText() == statement) return true;
      return false;
    }, std::chrono::seconds(3)) || (ADD_FAILURE() << WideToUtf8(Calls()), false);
  }
};

std::wstring AppHook(int id) {
  return L"if (window.web && window.web.events && window.web.events.onAppMenuItemClick) { "
         L"window.web.events.onAppMenuItemClick(" + std::to_wstring(id) + L"); }";
}
std::wstring TrayHook(int id) {
  return L"if (window.web && window.web.events && window.web.events.onTrayMenuItemClick) { "
         L"window.web.events.onTrayMenuItemClick(" + std::to_wstring(id) + L"); }";
}

TEST_F(MenusNamespace, AppMenuIsBuiltFromThePageAndClicksReachIt) {
  ASSERT_EQ(Request(L"web.appMenu.createMenu", Items(kFileMenu)), Answer(true, L"Menu created successfully"));
  ASSERT_EQ(Captions(AppTop()), std::vector<std::wstring>{L"File"});
  ui::MenuItem& file = *AppTop().Item(0);
  EXPECT_EQ(Captions(file), (std::vector<std::wstring>{L"Open", L"-", L"Exit"}));
  ui::MenuItem& open = *file.Item(0);
  EXPECT_EQ(open.Tag(), 2);
  EXPECT_EQ(open.GetShortCut(), ui::TextToShortCut(L"Ctrl+O"));
  // A picture that is nowhere leaves the item without an icon, otherwise whole.
  EXPECT_EQ(file.Item(2)->ImageIndex(), -1);
  EXPECT_EQ(form->AppMainMenu->Images(), form->FAppMenuImageList);
  EXPECT_EQ(form->FMenuItems.size(), 3u);
  EXPECT_EQ(form->FMenuItems.at(3), file.Item(2));
  EXPECT_FALSE(file.OnClick);

  // The menu bar's click, as the window gets it.
  SendMessageW(form->Handle(), WM_COMMAND, open.Command(), 0);
  EXPECT_TRUE(PageHeard(AppHook(2)));

  // Updates: by id at any depth, unknown ids at the top level, no id nothing.
  ASSERT_EQ(Request(L"web.appMenu.updateMenu",
                    Items(R"([{"id":2,"enabled":false,"shortcut":""},{"id":9,"caption":"Help"},)"
                          R"({"caption":"Nobody"},{"id":3,"caption":"Quit","checked":true}])")),
            Answer(true, L"Menu updated successfully"));
  EXPECT_FALSE(open.Enabled());
  EXPECT_EQ(open.GetShortCut(), ui::scNone);
  EXPECT_EQ(open.Caption(), L"Open");
  EXPECT_EQ(file.Item(2)->Caption(), L"Quit");
  EXPECT_TRUE(file.Item(2)->Checked());
  EXPECT_EQ(Captions(AppTop()), (std::vector<std::wstring>{L"File", L"Help"}));
  EXPECT_EQ(form->FMenuItems.size(), 4u);
}

// Every failing request is answered with its message and leaves the menu as it was.
TEST_F(MenusNamespace, FailingRequestsChangeNothing) {
  struct Case {
    const wchar_t* type;
    std::wstring members;
    std::wstring message;
  };
  const Case cases[] = {
      {L"web.appMenu.createMenu", L"", L"Menu items are required"},
      {L"web.appMenu.createMenu", L",\"items\":[]", L"The member \\\"items\\\" is not a text"},
      {L"web.appMenu.createMenu", Items("[{\"id\":4,"), L"Invalid menu items format"},
      {L"web.appMenu.createMenu", Items(R"({"id":4,"caption":"A"})"), L"Invalid class typecast"},
      {L"web.appMenu.createMenu", Items(R"([{"id":4,"caption":"A"},7])"), L"Invalid class typecast"},
      {L"web.appMenu.createMenu", Items(R"([{"id":4,"caption":"A","items":[{"id":6,"caption":"B","items":["x"]}]}])"),
       L"Invalid class typecast"},
      {L"web.appMenu.createMenu", Items(R"([{"id":5,"caption":"A"},{"id":5,"caption":"B"}])"),
       L"Duplicates not allowed"},
      {L"web.appMenu.createMenu", Items(R"([{"id":5,"caption":"A","items":[{"id":5,"caption":"B"}]}])"),
       L"Duplicates not allowed"},
      {L"web.appMenu.createMenu", Items(R"([{"id":"five","caption":"A"}])"),
       L"The member \\\"id\\\" is not a whole number"},
      {L"web.appMenu.createMenu", Items(R"([{"id":4,"caption":"A","enabled":"maybe"}])"),
       L"The member \\\"enabled\\\" is not a Boolean"},
      // Ids that do not fit in 32 bits, at any depth; cut to 32 bits, the
      // update ones would land on items the menus have (2 and 20).
      {L"web.appMenu.createMenu", Items(R"([{"id":2147483648,"caption":"A"}])"), L"Menu item id out of range"},
      {L"web.appMenu.createMenu", Items(R"([{"id":4,"caption":"A","items":[{"id":-2147483649,"caption":"B"}]}])"),
       L"Menu item id out of range"},
      {L"web.appMenu.updateMenu", Items(R"([{"id":4294967298,"enabled":false}])"), L"Menu item id out of range"},
      {L"web.trayMenu.createMenu", Items(R"([{"id":"4294967297","caption":"A"}])"), L"Menu item id out of range"},
      {L"web.trayMenu.updateMenu", Items(R"([{"id":4294967316,"caption":"Renamed"}])"), L"Menu item id out of range"},
      {L"web.appMenu.updateMenu", L",\"items\":[]", L"The member \\\"items\\\" is not a text"},
      {L"web.appMenu.updateMenu", Items(R"([{"id":2,"enabled":false},{"id":8,"caption":"A","items":[{"id":3,"caption":"B"}]}])"),
       L"Duplicates not allowed"},
      {L"web.appMenu.updateMenu", Items(R"([{"id":2,"enabled":false},"x"])"), L"Invalid class typecast"},
      {L"web.trayMenu.createMenu", L"", L"Tray menu items are required"},
      {L"web.trayMenu.createMenu", Items("nonsense"), L"Invalid tray menu items format"},
      {L"web.trayMenu.createMenu", Items("{}"), L"Invalid class typecast"},
      {L"web.trayMenu.updateMenu", Items(R"([{"id":21,"caption":"A","items":[{"id":20,"caption":"B"}]}])"),
       L"Duplicates not allowed"},
  };
  ASSERT_EQ(Request(L"web.appMenu.createMenu", Items(kFileMenu)), Answer(true, L"Menu created successfully"));
  ASSERT_EQ(Request(L"web.trayMenu.createMenu", Items(R"([{"id":20,"caption":"Show"}])")),
            Answer(true, L"Tray menu created successfully"));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.type) + c.members));
    EXPECT_EQ(Request(c.type, c.members), Answer(false, c.message));
    EXPECT_EQ(Captions(AppTop()), std::vector<std::wstring>{L"File"});
    EXPECT_EQ(Captions(*AppTop().Item(0)), (std::vector<std::wstring>{L"Open", L"-", L"Exit"}));
    EXPECT_TRUE(form->FMenuItems.at(2)->Enabled());
    EXPECT_EQ(form->FMenuItems.size(), 3u);
    EXPECT_EQ(Captions(form->FJSTrayMenu->Items()), std::vector<std::wstring>{L"Show"});
    EXPECT_EQ(form->FTrayMenuItems.size(), 1u);
  }
  // Without a callback nothing is built.
  EXPECT_EQ(Send(L"{\"type\":\"web.appMenu.createMenu\"" + Items(R"([{"id":7,"caption":"X"}])") + L"}"),
            Statements{});
  EXPECT_EQ(Captions(AppTop()), std::vector<std::wstring>{L"File"});
}

std::string Separators(int count) {
  std::string items = "[";
  for (int i = 0; i < count; ++i) items += std::string(i ? "," : "") + R"({"separator":true})";
  return items + "]";
}

// Every item takes a command id of the window's fixed range, separators too: a
// request that needs more than are free is refused whole (a create counts the
// ids its old items give back), and an update row of a separator it added
// already adds nothing again.
TEST_F(MenusNamespace, RequestsStayWithinTheFreeCommandIds) {
  ASSERT_EQ(Request(L"web.appMenu.createMenu", Items(kFileMenu)), Answer(true, L"Menu created successfully"));
  std::vector<std::unique_ptr<ui::MenuItem>> taken;
  while (ui::FreeMenuCommands() > 2) taken.push_back(std::make_unique<ui::MenuItem>(nullptr, L"-"));
  struct Case {
    const wchar_t* type;
    std::string items;
    std::wstring message;
  };
  const Case refused[] = {
      {L"web.appMenu.createMenu", Separators(7), L"The menus have room for 6 more items; the request needs 7"},
      {L"web.appMenu.updateMenu", R"([{"id":8,"caption":"A","items":[{"id":9,"caption":"B"},{"caption":"-"}]}])",
       L"The menus have room for 2 more items; the request needs 3"},
      {L"web.trayMenu.createMenu", Separators(3), L"The menus have room for 2 more items; the request needs 3"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.items);
    EXPECT_EQ(Request(c.type, Items(c.items.c_str())), Answer(false, c.message));
    EXPECT_EQ(Captions(AppTop()), std::vector<std::wstring>{L"File"});
    EXPECT_EQ(Captions(*AppTop().Item(0)), (std::vector<std::wstring>{L"Open", L"-", L"Exit"}));
    EXPECT_EQ(ui::FreeMenuCommands(), 2u);
  }

  for (int round = 0; round < 3; ++round)
    ASSERT_EQ(Request(L"web.appMenu.updateMenu", Items(R"([{"id":40,"separator":true},{"id":40,"caption":"-"}])")),
              Answer(true, L"Menu updated successfully"));
  EXPECT_EQ(Captions(AppTop()), (std::vector<std::wstring>{L"File", L"-"}));
  EXPECT_EQ(ui::FreeMenuCommands(), 1u);
  ASSERT_EQ(Request(L"web.appMenu.createMenu", Items(Separators(5).c_str())), Answer(true, L"Menu created successfully"));
  EXPECT_EQ(AppTop().Count(), 5);
  EXPECT_EQ(ui::FreeMenuCommands(), 1u);
  // A new create forgets the separators: the row adds one again.
  ASSERT_EQ(Request(L"web.appMenu.updateMenu", Items(R"([{"id":40,"separator":true}])")),
            Answer(true, L"Menu updated successfully"));
  EXPECT_EQ(AppTop().Count(), 6);
}

// One request builds at most 10,000 items, far more than a real menu holds,
// sub-items and separators counted: past it the request is refused whole and
// the menu stays as it was.
TEST_F(MenusNamespace, OneRequestBuildsAtMostTenThousandItems) {
  ASSERT_EQ(Request(L"web.appMenu.createMenu", Items(kFileMenu)), Answer(true, L"Menu created successfully"));
  const std::string nested = R"([{"id":50,"caption":"All","items":)" + Separators(10000) + "}]";
  struct Case {
    const wchar_t* type;
    std::string items;
  };
  const Case refused[] = {
      {L"web.appMenu.createMenu", Separators(10001)},
      {L"web.appMenu.updateMenu", nested},
      {L"web.trayMenu.createMenu", nested},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.type)));
    EXPECT_EQ(Request(c.type, Items(c.items.c_str())),
              Answer(false, L"A menu request may build at most 10000 items; this one needs 10001"));
    EXPECT_EQ(Captions(AppTop()), std::vector<std::wstring>{L"File"});
  }
  ASSERT_EQ(Request(L"web.appMenu.createMenu", Items(Separators(10000).c_str())),
            Answer(true, L"Menu created successfully"));
  EXPECT_EQ(AppTop().Count(), 10000);
}

// A picture of the store becomes the item's icon, at the same index in the
// menus' image list; an update can give an icon too.
TEST_F(MenusNamespace, IconsComeFromTheStoreIntoTheMenusImageList) {
  std::string picture = test::FileBytes(test::FixturePath(L"pictures") / L"picture.png");
  ASSERT_FALSE(picture.empty());
  ASSERT_EQ(form->FContentStore->Store(L"icons\\open.png", std::move(picture)), ContentKind::Binary);
  ASSERT_EQ(Request(L"web.appMenu.createMenu",
                    Items(R"([{"id":1,"caption":"Open","image":"/icons/open.png"},{"id":2,"caption":"Plain"}])")),
            Answer(true, L"Menu created successfully"));
  const int icon = form->FMenuItems.at(1)->ImageIndex();
  ASSERT_GE(icon, 0);
  EXPECT_LT(icon, form->FAppMenuImageList->Count());
  EXPECT_NE(form->FAppMenuImageList->Bitmap(icon), nullptr);
  // 24 x 24 at the design DPI, at the window's scale, and kept at that size.
  const int side = ui::ScaleSize(24, form->Dpi());
  EXPECT_EQ(form->FAppMenuImageList->Width(), side);
  EXPECT_EQ(form->FAppMenuImageList->Height(), side);
  const DecodedImage& kept = form->FImageCollection->Image(icon);
  EXPECT_EQ(kept.width, side);
  EXPECT_EQ(kept.frames.size(), 1u);
  ASSERT_EQ(Request(L"web.appMenu.updateMenu", Items(R"([{"id":2,"image":"icons/open.png"}])")),
            Answer(true, L"Menu updated successfully"));
  const int updated = form->FMenuItems.at(2)->ImageIndex();
  ASSERT_GE(updated, 0);
  EXPECT_NE(form->FAppMenuImageList->Bitmap(updated), nullptr);
}

// A menu picture follows its window to a monitor of another scale: the list
// takes the side of the new scale, each picture is made again from its entry
// (a checkerboard of single pixels, grey at the side it had, shows its squares
// again at twice that, which the grey kept could not give), and the menu bar
// shows the new bitmaps.
TEST_F(MenusNamespace, MenuPicturesFollowTheWindowToAnotherScale) {
  constexpr int kSide = 48;
  std::vector<uint32_t> checkerboard;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) checkerboard.push_back((x + y) % 2 ? 0x000000FF : 0xFFFFFFFF);
  ASSERT_EQ(form->FContentStore->Store(L"icons\\board.png", test::RgbaPng(kSide, kSide, checkerboard)),
            ContentKind::Binary);
  ASSERT_EQ(Request(L"web.appMenu.createMenu", Items(R"([{"id":1,"caption":"Board","image":"icons/board.png"}])")),
            Answer(true, L"Menu created successfully"));
  const int icon = form->FMenuItems.at(1)->ImageIndex();
  ASSERT_GE(icon, 0);
  const int dpi = 192;
  ASSERT_NE(ui::ScaleSize(24, form->Dpi()), kSide) << "the window starts at the scale the test moves it to";

  RECT suggested{};
  GetWindowRect(form->Handle(), &suggested);
  SendMessageW(form->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
  ASSERT_EQ(form->Dpi(), dpi);
  EXPECT_EQ(form->FAppMenuImageList->Width(), kSide);
  EXPECT_EQ(form->FAppMenuImageList->Height(), kSide);
  EXPECT_EQ(form->FImageCollection->Image(icon).width, kSide);
  const std::optional<ui::Pixels> shown = ui::ReadBitmapPixels(form->FAppMenuImageList->Bitmap(icon));
  ASSERT_TRUE(shown.has_value());
  ASSERT_EQ(shown->width, kSide);
  int wrong = 0;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      wrong += (shown->pixels[static_cast<size_t>(y) * kSide + x] & 0xFFFFFF) != ((x + y) % 2 ? 0u : 0xFFFFFFu);
  EXPECT_EQ(wrong, 0);

  MENUITEMINFOW item{sizeof(item)};
  item.fMask = MIIM_BITMAP;
  ASSERT_TRUE(GetMenuItemInfoW(form->AppMainMenu->Handle(), 0, TRUE, &item));
  EXPECT_EQ(item.hbmpItem, form->FAppMenuImageList->Bitmap(icon));
}

TEST_F(MenusNamespace, TrayMenuShowsTheIconAndEveryItemAnswers) {
  record().FUseTrayIcon = L"false";
  form->TrayIcon1->SetVisible(false);
  ASSERT_EQ(Request(L"web.trayMenu.createMenu",
                    Items(R"([{"id":1,"caption":"Show","checked":true,"visible":false},{"separator":true,"id":4,"caption":"x"},)"
                          R"({"id":2,"caption":"More","items":[{"id":3,"caption":"Deep"}]}])")),
            Answer(true, L"Tray menu created successfully"));
  EXPECT_TRUE(form->TrayIcon1->Visible());
  EXPECT_EQ(form->TrayIcon1->GetPopupMenu(), form->FJSTrayMenu);
  ui::MenuItem& top = form->FJSTrayMenu->Items();
  EXPECT_EQ(Captions(top), (std::vector<std::wstring>{L"Show", L"-", L"More"}));
  // Check marks and hiding are the menu bar's only.
  EXPECT_FALSE(top.Item(0)->Checked());
  EXPECT_TRUE(top.Item(0)->Visible());
  EXPECT_EQ(form->FTrayMenuItems.size(), 3u);
  ASSERT_TRUE(top.Item(2)->OnClick);
  top.Item(2)->Click();
  EXPECT_TRUE(PageHeard(TrayHook(2)));

  // A second create replaces the items; an update changes one by id.
  ASSERT_EQ(Request(L"web.trayMenu.createMenu", Items(R"([{"id":7,"caption":"Only"}])")),
            Answer(true, L"Tray menu created successfully"));
  EXPECT_EQ(Captions(top), std::vector<std::wstring>{L"Only"});
  EXPECT_EQ(form->FTrayMenuItems.size(), 1u);
  ASSERT_EQ(Request(L"web.trayMenu.updateMenu", Items(R"([{"id":7,"caption":"Renamed","visible":false}])")),
            Answer(true, L"Tray menu updated successfully"));
  EXPECT_EQ(Captions(top), std::vector<std::wstring>{L"Renamed"});
  EXPECT_TRUE(top.Item(0)->Visible());
}

TEST_F(MenusNamespace, ProjectsOwnTrayMenuStaysOnTheIcon) {
  auto* preset = new ui::PopupMenu(form.get());
  form->PresetTrayPopupMenu = preset;
  form->TrayIcon1->SetPopupMenu(preset);
  record().FUseTrayIcon = L"True";
  ASSERT_EQ(Request(L"web.trayMenu.createMenu", Items(R"([{"id":1,"caption":"Show"}])")),
            Answer(true, L"Tray menu created successfully"));
  EXPECT_EQ(form->TrayIcon1->GetPopupMenu(), preset);
  EXPECT_EQ(Captions(form->FJSTrayMenu->Items()), std::vector<std::wstring>{L"Show"});
}

// Opening a tray item's sub-menu is that item's click: the menu is driven with
// keys while it is open, as a user would.
TEST_F(MenusNamespace, TrayItemWithSubItemsAnswersWhenItsSubMenuOpens) {
  // Another program's open menu or keys would end this one before its keys come.
  test::ExclusiveKeyboard keyboard;
  ASSERT_EQ(Request(L"web.trayMenu.createMenu",
                    Items(R"([{"id":2,"caption":"More","items":[{"id":3,"caption":"Deep"}]}])")),
            Answer(true, L"Tray menu created successfully"));
  static HWND owner;
  static int step;
  owner = form->TrayIcon1->Window();
  step = 0;
  const UINT_PTR timer = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
    switch (step++) {
      case 0: PostMessageW(owner, WM_KEYDOWN, VK_DOWN, 0); break;
      case 1: PostMessageW(owner, WM_KEYDOWN, VK_RIGHT, 0); break;
      default: EndMenu(); break;
    }
  });
  form->FJSTrayMenu->Popup(10, 10, owner);
  KillTimer(nullptr, timer);
  EXPECT_TRUE(PageHeard(TrayHook(2)));
}

}  // namespace
}  // namespace qh

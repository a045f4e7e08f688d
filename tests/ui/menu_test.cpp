#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/failure.h"
#include "support/exclusive_resource.h"
#include "support/import_patch.h"
#include "ui/form.h"
#include "ui/image_list.h"
#include "ui/menu.h"
#include "ui/shortcut.h"

namespace qh::ui {
namespace {

std::wstring ItemText(HMENU menu, UINT position) {
  wchar_t text[128] = {};
  MENUITEMINFOW info{sizeof(info)};
  info.fMask = MIIM_STRING;
  info.dwTypeData = text;
  info.cch = 128;
  GetMenuItemInfoW(menu, position, TRUE, &info);
  return text;
}

MENUITEMINFOW ItemInfo(HMENU menu, UINT position) {
  MENUITEMINFOW info{sizeof(info)};
  info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_BITMAP;
  EXPECT_TRUE(GetMenuItemInfoW(menu, position, TRUE, &info));
  return info;
}

MenuItem* AddItem(Form& form, MenuItem& parent, const wchar_t* caption, ShortCut shortcut = scNone) {
  auto* item = new MenuItem(&form, caption);
  item->SetShortCut(shortcut);
  parent.Add(*item);
  return item;
}

TEST(ShortCutTest, TextsReadAndWriteTheSameShortcut) {
  struct Case {
    const wchar_t* text;
    ShortCut shortcut;
    const wchar_t* written;
  };
  const Case cases[] = {
      {L"Ctrl+O", scCtrl | 'O', L"Ctrl+O"},
      {L"^o", scCtrl | 'O', L"Ctrl+O"},
      {L"alt+shift+f4", scAlt | scShift | VK_F4, L"Shift+Alt+F4"},
      {L"Ctrl+Shift+S", scCtrl | scShift | 'S', L"Shift+Ctrl+S"},
      {L"F24", VK_F24, L"F24"},
      {L"Esc", VK_ESCAPE, L"Esc"},
      {L"Ctrl+Del", scCtrl | VK_DELETE, L"Ctrl+Del"},
      {L"PgDn", VK_NEXT, L"PgDn"},
      {L"Ctrl+", scNone, L""},
      {L"Ctrl+Banana", scNone, L""},
      {L"", scNone, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
    EXPECT_EQ(TextToShortCut(c.text), c.shortcut);
    EXPECT_EQ(ShortCutToText(c.shortcut), c.written);
  }
}

TEST(MenuTest, BuiltMenuCarriesCaptionsShortcutsMarksAndImages) {
  Form form(nullptr);
  auto* images = new ImageList(&form, 24, 24);
  DWORD red[16 * 16];
  std::fill(std::begin(red), std::end(red), 0xFFFF0000u);
  ASSERT_EQ(images->AddPixels(red, 16, 16), 0);

  auto* menu = new MainMenu(&form);
  menu->SetImages(images);
  MenuItem* file = AddItem(form, menu->Items(), L"&File");
  MenuItem* open = AddItem(form, *file, L"Open", TextToShortCut(L"Ctrl+O"));
  open->SetImageIndex(0);
  AddItem(form, *file, L"-");
  MenuItem* wrap = AddItem(form, *file, L"Word wrap");
  wrap->SetChecked(true);
  MenuItem* left = AddItem(form, *file, L"Left");
  MenuItem* right = AddItem(form, *file, L"Right");
  for (MenuItem* radio : {left, right}) {
    radio->SetRadioItem(true);
    radio->SetGroupIndex(1);
    radio->SetAutoCheck(true);
  }
  MenuItem* hidden = AddItem(form, *file, L"Hidden");
  hidden->SetVisible(false);
  MenuItem* off = AddItem(form, *file, L"Off");
  off->SetEnabled(false);

  HMENU bar = menu->Handle();
  ASSERT_EQ(GetMenuItemCount(bar), 1);
  MENUITEMINFOW fileInfo = ItemInfo(bar, 0);
  ASSERT_NE(fileInfo.hSubMenu, nullptr);
  HMENU sub = fileInfo.hSubMenu;
  ASSERT_EQ(GetMenuItemCount(sub), 6);  // the hidden item is left out
  EXPECT_EQ(ItemText(sub, 0), L"Open\tCtrl+O");
  MENUITEMINFOW openInfo = ItemInfo(sub, 0);
  EXPECT_EQ(openInfo.wID, open->Command());
  EXPECT_EQ(openInfo.hbmpItem, images->Bitmap(0));
  BITMAP bitmap{};
  GetObjectW(openInfo.hbmpItem, sizeof(bitmap), &bitmap);
  EXPECT_EQ(bitmap.bmWidth, 24);
  EXPECT_EQ(bitmap.bmBitsPixel, 32);
  EXPECT_TRUE(ItemInfo(sub, 1).fType & MFT_SEPARATOR);
  EXPECT_TRUE(ItemInfo(sub, 2).fState & MFS_CHECKED);
  EXPECT_TRUE(ItemInfo(sub, 3).fType & MFT_RADIOCHECK);
  EXPECT_TRUE(ItemInfo(sub, 5).fState & MFS_DISABLED);

  // Radio items of one group check automatically, one at a time.
  menu->DispatchCommand(left->Command());
  menu->DispatchCommand(right->Command());
  EXPECT_FALSE(left->Checked());
  EXPECT_TRUE(right->Checked());
  menu->Handle();
  EXPECT_FALSE(ItemInfo(sub, 3).fState & MFS_CHECKED);
  EXPECT_TRUE(ItemInfo(sub, 4).fState & MFS_CHECKED);
}

TEST(MenuTest, CommandsAndShortcutsFindTheirItemAtAnyDepth) {
  Form form(nullptr);
  auto* menu = new PopupMenu(&form);
  MenuItem* top = AddItem(form, menu->Items(), L"Top");
  MenuItem* deep = AddItem(form, *AddItem(form, *top, L"Middle"), L"Deep", scCtrl | scShift | 'S');
  std::vector<std::wstring> clicks;
  deep->OnClick = [&](MenuItem& item) { clicks.push_back(item.Caption()); };
  UINT command = deep->Command();
  deep->SetCaption(L"Renamed");
  EXPECT_EQ(deep->Command(), command);  // the id outlives every change
  EXPECT_TRUE(menu->DispatchCommand(command));
  EXPECT_TRUE(menu->ClickShortCut(scCtrl | scShift | 'S'));
  EXPECT_FALSE(menu->ClickShortCut(scCtrl | 'S'));
  deep->SetEnabled(false);
  EXPECT_FALSE(menu->ClickShortCut(scCtrl | scShift | 'S'));
  EXPECT_EQ(clicks, (std::vector<std::wstring>{L"Renamed", L"Renamed"}));
  EXPECT_FALSE(menu->DispatchCommand(0xEEEE));
}

TEST(MenuTest, CommandIdsStayUniqueWhenMenusAreRebuiltForLong) {
  Form form(nullptr);
  auto* menu = new PopupMenu(&form);
  MenuItem* kept = AddItem(form, menu->Items(), L"Kept");
  for (int round = 0; round < 0xF000 / 50; ++round) {  // beyond the whole id range
    menu->Items().Remove(*kept);
    menu->Items().Clear();
    menu->Items().Add(*kept);
    for (int i = 0; i < 50; ++i) AddItem(form, menu->Items(), L"Item");
  }
  for (MenuItem* item : menu->Items().Items()) {
    if (item == kept) continue;
    EXPECT_NE(item->Command(), kept->Command());
  }
  EXPECT_EQ(menu->FindItem(kept->Command()), kept);
}

// With every command id in use a new item is refused at once (the search for a
// free id once went round for good), and the ids come back as items go.
TEST(MenuTest, ANewItemIsRefusedWhenEveryCommandIdIsInUse) {
  std::vector<std::unique_ptr<MenuItem>> taken;
  const size_t free = FreeMenuCommands();
  ASSERT_GT(free, 0u);
  for (size_t i = 0; i < free; ++i) taken.push_back(std::make_unique<MenuItem>(nullptr, L"-"));
  EXPECT_EQ(FreeMenuCommands(), 0u);
  EXPECT_THROW(MenuItem(nullptr, L"One more"), Failure);
  taken.pop_back();
  EXPECT_EQ(FreeMenuCommands(), 1u);
  const MenuItem last(nullptr, L"Last");
  EXPECT_GE(last.Command(), 0x1001u);
  EXPECT_LT(last.Command(), 0xF000u);
  EXPECT_EQ(FreeMenuCommands(), 0u);
}

TEST(MenuTest, ClearingItemsFreesThemAndTheMenuBarFollows) {
  Form form(nullptr);
  auto* menu = new MainMenu(&form);
  form.SetMenu(menu);
  form.Handle();
  EXPECT_EQ(GetMenu(form.Handle()), nullptr);  // no items, no bar
  MenuItem* file = AddItem(form, menu->Items(), L"File");
  AddItem(form, *file, L"Exit");
  EXPECT_EQ(GetMenu(form.Handle()), menu->Handle());
  size_t before = form.Components().size();
  menu->Items().Clear();
  EXPECT_EQ(form.Components().size(), before - 2);
  EXPECT_EQ(GetMenu(form.Handle()), nullptr);

  // Within a batch the bar follows once, at its end.
  {
    Menu::ChangeBatch batch(*menu);
    for (int i = 0; i < 3; ++i) AddItem(form, menu->Items(), L"Item");
    EXPECT_EQ(GetMenu(form.Handle()), nullptr);
  }
  EXPECT_EQ(GetMenu(form.Handle()), menu->Handle());
  EXPECT_EQ(GetMenuItemCount(menu->Handle()), 3);
}

// What the system does for each removal from a built menu: a removal by
// command searches the menu and its pop-ups for the item, one by position moves
// every item after it. Both are counted as items passed over.
size_t g_menuSteps = 0;
void* g_removeMenu = nullptr;
BOOL WINAPI CountedRemoveMenu(HMENU menu, UINT item, UINT flags) {
  const int count = GetMenuItemCount(menu);
  if (flags & MF_BYPOSITION)
    g_menuSteps += item < static_cast<UINT>(count) ? count - 1 - item : 0;
  else
    g_menuSteps += count;
  return reinterpret_cast<decltype(&RemoveMenu)>(g_removeMenu)(menu, item, flags);
}

// A page that clears and rebuilds a large menu, or closes with one, pays for
// each item once: nothing is removed from the front of a built menu, searched
// for in it, or searched for in the list of items or of the form's components.
TEST(MenuTest, ClearingAndRebuildingALargeMenuPassesOverNoItem) {
  test::ScopedImportPatch patch("user32.dll", "RemoveMenu", reinterpret_cast<void*>(&CountedRemoveMenu),
                                &g_removeMenu);
  ASSERT_TRUE(patch.patched());
  constexpr int kTop = 1000, kBelow = 3;
  Form form(nullptr);
  auto* menu = new MainMenu(&form);
  form.SetMenu(menu);
  auto* other = new PopupMenu(&form);  // built after, so the menu's items are not the form's last
  auto build = [&](Menu& target) {
    const Menu::ChangeBatch batch(target);
    for (int i = 0; i < kTop; ++i) {
      MenuItem* item = AddItem(form, target.Items(), L"Item");
      for (int j = 0; j < kBelow; ++j) AddItem(form, *item, L"Below");
    }
  };
  build(*menu);
  build(*other);
  ASSERT_EQ(GetMenuItemCount(menu->Handle()), kTop);
  ASSERT_EQ(GetMenuItemCount(other->Handle()), kTop);
  ASSERT_EQ(GetMenuItemCount(GetSubMenu(menu->Handle(), kTop - 1)), kBelow);
  const size_t components = form.Components().size();
  g_menuSteps = 0;
  {
    const Menu::ChangeBatch batch(*menu);
    menu->Items().Clear();
    EXPECT_EQ(form.Components().size(), components - kTop * (1 + kBelow));
  }
  build(*menu);
  EXPECT_EQ(GetMenu(form.Handle()), menu->Handle());
  EXPECT_EQ(GetMenuItemCount(menu->Handle()), kTop);
  EXPECT_EQ(GetMenuItemCount(GetSubMenu(menu->Handle(), 0)), kBelow);
  // One sub-menu cleared, then a single item taken out: searched for once.
  menu->Items().Item(0)->Clear();
  EXPECT_EQ(GetSubMenu(menu->Handle(), 0), nullptr);
  delete menu->Items().Item(kTop - 1);
  EXPECT_EQ(GetMenuItemCount(menu->Handle()), kTop - 1);
  EXPECT_LE(g_menuSteps, size_t{kTop});
  g_menuSteps = 0;
  delete other;
  EXPECT_EQ(g_menuSteps, 0u);
}

// A pop-up goes with its item, whether the menu above it was built with it
// inside, or the item came with its own pop-up after that build.
TEST(MenuTest, EveryBuiltPopupIsDestroyedWithItsMenu) {
  Form form(nullptr);
  auto* menu = new PopupMenu(&form);
  MenuItem* top = AddItem(form, menu->Items(), L"Top");
  MenuItem* inside = AddItem(form, *top, L"Inside");
  AddItem(form, *inside, L"Leaf");
  auto* standalone = new PopupMenu(&form);
  MenuItem* later = AddItem(form, standalone->Items(), L"Later");
  AddItem(form, *later, L"Leaf");
  const HMENU topMenu = GetSubMenu(menu->Handle(), 0);
  const HMENU insideMenu = GetSubMenu(topMenu, 0);
  const HMENU laterMenu = GetSubMenu(standalone->Handle(), 0);
  ASSERT_TRUE(IsMenu(insideMenu));
  ASSERT_TRUE(IsMenu(laterMenu));
  top->Add(*later);  // moved, its pop-up with it, not yet in the built menu
  delete menu;
  EXPECT_FALSE(IsMenu(topMenu));
  EXPECT_FALSE(IsMenu(insideMenu));
  EXPECT_FALSE(IsMenu(laterMenu));
}

// The window takes its menu bar along when it is destroyed; the bar is the
// menu object's to destroy, once, whoever frees the form.
TEST(MenuTest, AFormsMenuBarIsDestroyedOnlyByItsMenu) {
  Form owner(nullptr);
  auto* menu = new MainMenu(&owner);
  AddItem(owner, menu->Items(), L"File");
  HMENU bar = nullptr;
  {
    Form form(nullptr);
    form.SetMenu(menu);
    ASSERT_EQ(GetMenu(form.Handle()), menu->Handle());
    bar = menu->Handle();
  }
  EXPECT_TRUE(IsMenu(bar));
  EXPECT_EQ(GetMenuItemCount(bar), 1);
  delete menu;
  EXPECT_FALSE(IsMenu(bar));
}

// Whatever runs inside a pop-up menu's loop may free the form that owns the
// menu: here the owner window, as the menu ends, after the choice is made. The
// chosen item must not be clicked on what was freed.
TEST(MenuTest, APopupMenuFreedInsideItsLoopClicksNothing) {
  test::ExclusiveKeyboard keyboard;
  static Form* doomed;
  static bool clicked;
  static HWND front;
  static int step;
  static bool forced;
  // One menu opened for a window in front, so that it stays open while keys
  // choose; the owner form goes as the menu's loop ends.
  const auto popup = [] {
    auto* form = new Form(nullptr);
    doomed = form;
    auto* menu = new PopupMenu(form);
    clicked = false;
    AddItem(*form, menu->Items(), L"Chosen")->OnClick = [](MenuItem&) { clicked = true; };
    std::weak_ptr<const void> life = menu->LifeToken();
    front = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"front", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                            nullptr, nullptr, nullptr);
    SUBCLASSPROC freeing = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                              DWORD_PTR) -> LRESULT {
      if (message == WM_EXITMENULOOP) delete std::exchange(doomed, nullptr);
      return DefSubclassProc(window, message, wParam, lParam);
    };
    EXPECT_TRUE(front && SetWindowSubclass(front, freeing, 1, 0));
    step = 0;
    forced = false;
    // The menu is ended from here only long after the choice, should it not
    // end: a busy machine may take a tick or two to handle the Enter.
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR, DWORD) {
      switch (step++) {
        case 0: PostMessageW(front, WM_KEYDOWN, VK_DOWN, 0); break;
        case 1: PostMessageW(front, WM_KEYDOWN, VK_RETURN, 0); break;
        default:
          if (step > 100 && !forced) {
            forced = true;
            EndMenu();
          }
          break;
      }
    });
    menu->Popup(10, 10, front);
    KillTimer(nullptr, timer);
    RemoveWindowSubclass(front, freeing, 1);
    DestroyWindow(front);
    const bool freedInItsLoop = life.expired();
    delete std::exchange(doomed, nullptr);
    return freedInItsLoop;
  };
  // A window another test program brings to the front meanwhile ends the
  // menu before the Enter came: that menu is opened again.
  bool freedInItsLoop = popup();
  for (int tries = 1; step < 2 && tries < 5; ++tries) freedInItsLoop = popup();
  EXPECT_GE(step, 2);
  EXPECT_FALSE(forced);  // ended by the choice
  EXPECT_TRUE(freedInItsLoop);
  EXPECT_FALSE(clicked);
}

}  // namespace
}  // namespace qh::ui

// window.web.appMenu and window.web.trayMenu: the menu bar and the tray menu the
// page builds, and the hooks their clicks call.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "bridge/menu_request.h"
#include "shell/form/namespaces/namespace_files.h"
#include "browser/component/browser.h"
#include "content/image_collection.h"
#include "shell/form/main_form.h"
#include "shell/form/main_form_internal.h"
#include "startup/project_record.h"
#include "ui/menu.h"
#include "ui/shortcut.h"
#include "ui/tray_icon.h"

namespace qh::bridge {
namespace {

// What differs between the two menus: where items go, their table, their hook
// and their texts.
struct MenuTexts {
  std::wstring_view required, invalidFormat, created, updated;
};

struct MenuRow {
  MenuKind kind;
  ui::Menu* (*menu)(TfrmMain& form);
  std::map<int, ui::MenuItem*> TfrmMain::*table;
  std::set<int> TfrmMain::*separators;
  std::wstring_view hook;
  MenuTexts texts;
};

ui::Menu* AppMenuOf(TfrmMain& form) { return form.AppMainMenu; }
ui::Menu* TrayMenuOf(TfrmMain& form) { return form.FJSTrayMenu; }

const MenuRow kAppMenu{
    MenuKind::App, AppMenuOf, &TfrmMain::FMenuItems, &TfrmMain::FMenuSeparators,
    L"if (window.web && window.web.events && window.web.events.onAppMenuItemClick) { "
    L"window.web.events.onAppMenuItemClick(",
    {L"Menu items are required", L"Invalid menu items format", L"Menu created successfully",
     L"Menu updated successfully"}};

const MenuRow kTrayMenu{
    MenuKind::Tray, TrayMenuOf, &TfrmMain::FTrayMenuItems, &TfrmMain::FTrayMenuSeparators,
    L"if (window.web && window.web.events && window.web.events.onTrayMenuItemClick) { "
    L"window.web.events.onTrayMenuItemClick(",
    {L"Tray menu items are required", L"Invalid tray menu items format", L"Tray menu created successfully",
     L"Tray menu updated successfully"}};

// The page hears the click through its hook, with the item's id.
void ItemClick(TfrmMain& form, const MenuRow& row, const ui::MenuItem& item) {
  form.RunHostStatement(std::wstring(row.hook) + std::to_wstring(item.Tag()) + L"); }");
}

// A picture the page names; when looking it up fails outright, the name is
// kept as the item's hint instead.
void ApplyImage(TfrmMain& form, ui::MenuItem& item, const std::wstring& image) {
  try {
    item.SetImageIndex(form.LoadImageIntoCollection(image));
  } catch (const std::exception&) {
    item.SetHint(image);
  }
}

void ApplyLook(TfrmMain& form, const MenuRow& row, ui::MenuItem& item, const MenuItemOrder& order) {
  item.SetEnabled(order.enabled);
  if (row.kind == MenuKind::App) {
    item.SetChecked(order.checked);
    item.SetVisible(order.visible);
  }
  if (order.shortcut && !order.shortcut->empty()) item.SetShortCut(ui::TextToShortCut(*order.shortcut));
  if (order.image && !order.image->empty()) ApplyImage(form, item, *order.image);
}

// One item with its sub-items, under `parent` or at the menu's top level. The
// request was checked whole before, so nothing here fails half-way.
void BuildItem(TfrmMain& form, const MenuRow& row, const MenuItemOrder& order, ui::MenuItem* parent) {
  ui::MenuItem& under = parent ? *parent : row.menu(form)->Items();
  if (order.IsSeparator()) {
    under.Add(*new ui::MenuItem(&form, L"-"));
    if (order.id != -1) (form.*row.separators).insert(order.id);
    return;
  }
  if (!order.IsCreated()) return;
  auto* item = new ui::MenuItem(&form, order.caption);
  item->SetTag(order.id);
  ApplyLook(form, row, *item, order);
  under.Add(*item);
  (form.*row.table)[order.id] = item;
  for (const MenuItemOrder& child : order.items) BuildItem(form, row, child, item);
  // A tray item with sub-items hears its sub-menu open as its click; in the menu
  // bar only leaves answer.
  if (row.kind == MenuKind::Tray || !order.hasItems)
    item->OnClick = [&form, &row](ui::MenuItem& clicked) { ItemClick(form, row, clicked); };
}

// The `items` text, read and checked whole; empty: the "required" reply. A
// picture that failed is tried once in each request, not once for each item
// naming it.
std::optional<std::vector<MenuItemOrder>> ReadRequest(BridgeCall& call, const MenuRow& row) {
  if (call.form()->FImageCollection) call.form()->FImageCollection->ForgetFailures();
  const std::wstring text = call.TextOr("items");
  if (text.empty()) {
    call.ReplyFailure(row.texts.required);
    return std::nullopt;
  }
  return ReadMenuItems(text, row.kind, std::wstring(row.texts.invalidFormat));
}

void Succeed(BridgeCall& call, std::wstring_view text) { call.Reply(L"true, " + Quoted(text)); }

// Replaces the whole menu. Every check (the JSON, the array, the objects at
// every depth, the ids, the room for the items) comes before the old menu is
// cleared, so a request that fails leaves the menu as it was.
void CreateMenu(BridgeCall& call, const MenuRow& row) {
  TfrmMain& form = *call.form();
  const auto orders = ReadRequest(call, row);
  if (!orders) return;
  std::set<int> ids;
  size_t needed = 0;
  for (const MenuItemOrder& order : *orders) {
    std::vector<int> created;
    CollectCreatedIds(order, created);
    AddNewIds(ids, created);
    needed += ItemsToBuild(order);
  }
  ui::Menu& menu = *row.menu(form);
  RefuseWithoutRoom(needed, ui::FreeMenuCommands() + menu.Items().CountBelow());
  const ui::Menu::ChangeBatch batch(menu);
  menu.Items().Clear();
  (form.*row.table).clear();
  (form.*row.separators).clear();
  if (!menu.Images()) menu.SetImages(form.FAppMenuImageList);
  for (const MenuItemOrder& order : *orders) BuildItem(form, row, order, nullptr);
  Succeed(call, row.texts.created);
}

void ChangeItem(TfrmMain& form, const MenuRow& row, ui::MenuItem& item, const MenuItemOrder& order) {
  if (!order.caption.empty()) item.SetCaption(order.caption);
  if (order.enabledGiven) item.SetEnabled(*order.enabledGiven);
  if (row.kind == MenuKind::App) {
    if (order.checkedGiven) item.SetChecked(*order.checkedGiven);
    if (order.visibleGiven) item.SetVisible(*order.visibleGiven);
  }
  if (order.shortcut) item.SetShortCut(ui::TextToShortCut(*order.shortcut));
  if (order.image && !order.image->empty()) ApplyImage(form, item, *order.image);
}

// Changes items by id at any depth and adds the unknown ones at the top level;
// a separator row whose id the menu has seen is there already. The ids the new
// items bring are checked against the menu's and each other, and their number
// against the room left, first, so a failing request changes nothing.
void UpdateMenu(BridgeCall& call, const MenuRow& row) {
  TfrmMain& form = *call.form();
  const auto orders = ReadRequest(call, row);
  if (!orders) return;
  std::map<int, ui::MenuItem*>& table = form.*row.table;
  const std::set<int>& separators = form.*row.separators;
  std::set<int> known, knownSeparators = separators;
  for (const auto& [id, item] : table) known.insert(id);
  size_t needed = 0;
  for (const MenuItemOrder& order : *orders) {
    if (order.id == -1 || known.contains(order.id)) continue;
    if (order.IsSeparator()) {
      needed += knownSeparators.insert(order.id).second ? 1 : 0;
      continue;
    }
    std::vector<int> created;
    CollectCreatedIds(order, created);
    AddNewIds(known, created);
    needed += ItemsToBuild(order);
  }
  RefuseWithoutRoom(needed, ui::FreeMenuCommands());
  const ui::Menu::ChangeBatch batch(*row.menu(form));
  for (const MenuItemOrder& order : *orders) {
    if (order.id == -1) continue;
    if (auto found = table.find(order.id); found != table.end())
      ChangeItem(form, row, *found->second, order);
    else if (!order.IsSeparator() || !separators.contains(order.id))
      BuildItem(form, row, order, nullptr);
  }
  Succeed(call, row.texts.updated);
}

void AppMenuCreate(BridgeCall& call) { CreateMenu(call, kAppMenu); }
void AppMenuUpdate(BridgeCall& call) { UpdateMenu(call, kAppMenu); }
void TrayMenuUpdate(BridgeCall& call) { UpdateMenu(call, kTrayMenu); }

// The icon shows before anything else, also for a project without one and for
// a request that turns out to be invalid. While the project's own tray menu is
// in use, the page's menu is built but not shown.
void TrayMenuCreate(BridgeCall& call) {
  TfrmMain& form = *call.form();
  form.TrayIcon1->SetVisible(true);
  CreateMenu(call, kTrayMenu);
  const bool presetInUse = form.PresetTrayPopupMenu && SwitchIsTrue(form.Project().FUseTrayIcon);
  if (!presetInUse) form.TrayIcon1->SetPopupMenu(form.FJSTrayMenu);
}

constexpr FailureReply kFalseAndMessage = FailWithMessage(L"false, ");

constexpr OperationRow kOperations[] = {
    {L"web.appMenu.createMenu", AppMenuCreate, kFalseAndMessage},
    {L"web.appMenu.updateMenu", AppMenuUpdate, kFalseAndMessage},
    {L"web.trayMenu.createMenu", TrayMenuCreate, kFalseAndMessage},
    {L"web.trayMenu.updateMenu", TrayMenuUpdate, kFalseAndMessage},
};

constexpr ScriptMember kItems[] = {{L"items", L"options.items"}};
constexpr ScriptMember kItemsOrNone[] = {{L"items", L"options.items || []"}};

constexpr std::wstring_view kAppCreated[] = {
    L"if (success) {",
    L"  resolve(result);",
    L"} else {",
    L"  reject(new Error(result || \"Failed to create menu\"));",
    L"}",
};
constexpr std::wstring_view kTrayCreated[] = {
    L"if (success) {",
    L"  resolve(result);",
    L"} else {",
    L"  reject(new Error(result || \"Failed to create tray menu\"));",
    L"}",
};

constexpr std::wstring_view kAppHook[] = {L"window.web.events.onAppMenuItemClick = null;", L""};
constexpr std::wstring_view kTrayHooks[] = {
    L"window.web.events.onTrayMenuItemClick = null;",
    L"",
    L"window.web.events.onFileDrop = null;",
    L"",
};

constexpr ScriptItem kAppScript[] = {
    ScriptFunction{.name = L"appMenu.createMenu", .parameters = L"options", .members = kItems,
                   .settlement = SettleCustom(L"success, result", kAppCreated)},
    ScriptFunction{.name = L"appMenu.updateMenu", .parameters = L"options", .members = kItemsOrNone,
                   .settlement = SettleValue(L"success")},
    ScriptLines{kAppHook},
};

constexpr ScriptItem kTrayScript[] = {
    ScriptFunction{.name = L"trayMenu.createMenu", .parameters = L"options", .members = kItems,
                   .settlement = SettleCustom(L"success, result", kTrayCreated)},
    ScriptFunction{.name = L"trayMenu.updateMenu", .parameters = L"options", .members = kItemsOrNone,
                   .settlement = SettleValue(L"success")},
    ScriptLines{kTrayHooks},
};

constexpr ScriptBlock kBlocks[] = {
    {ScriptSection::AppMenu, kAppScript},
    {ScriptSection::TrayMenu, kTrayScript},
};

}  // namespace

extern const NamespaceFile kMenusNamespace{L"menus", kOperations, {}, kBlocks};

}  // namespace qh::bridge

#pragma once
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qh::bridge {

// Which menu a description is for: the tray menu has no check marks and no
// hidden items, so it never reads `checked` or `visible`.
enum class MenuKind { App, Tray };

// One item description of the page, read whole and checked.
struct MenuItemOrder {
  int id = -1;
  std::wstring caption;
  bool separator = false;
  bool enabled = true;
  bool checked = false;
  bool visible = true;
  std::optional<std::wstring> shortcut;  // present: empty removes the shortcut
  std::optional<std::wstring> image;
  std::optional<bool> enabledGiven, checkedGiven, visibleGiven;  // for updates: what the page set
  bool hasItems = false;  // an `items` array: the item opens a sub-menu
  std::vector<MenuItemOrder> items;

  bool IsSeparator() const { return separator || caption == L"-"; }
  // Built as an item of its own (with an id in the menu's table).
  bool IsCreated() const { return !IsSeparator() && id != -1 && !caption.empty(); }
};

// The `items` text of a request, read whole before the menu is touched. Throws
// qh::Failure with the reply's message: `invalidFormat` when the text is no JSON,
// "Invalid class typecast" when it or an element is no array or object, the
// conversion message of a member of the wrong type.
std::vector<MenuItemOrder> ReadMenuItems(const std::wstring& text, MenuKind kind, const std::wstring& invalidFormat);

// The ids that building `order` adds to a menu's table, at every depth.
void CollectCreatedIds(const MenuItemOrder& order, std::vector<int>& ids);

// How many menu items building `order` makes: separators and sub-items count,
// as each takes a command id.
size_t ItemsToBuild(const MenuItemOrder& order);

// The most items one request may build: a real menu never comes near, and a
// request far past it would hold the window's thread while it builds.
inline constexpr size_t kMostMenuItemsPerRequest = 10000;

// Throws qh::Failure saying so when `needed` items are more than there is room
// for, or more than one request may build.
void RefuseWithoutRoom(size_t needed, size_t room);

// Adds `ids` to `known`; "Duplicates not allowed" (qh::Failure) when one is there
// already or comes twice.
void AddNewIds(std::set<int>& known, const std::vector<int>& ids);

}  // namespace qh::bridge

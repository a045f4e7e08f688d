/*
 * Turns the page's JSON menu description into a tree of MenuItemOrder values, reading each object
 * through a BridgeCall built over it. The other helpers walk that tree: one gathers the ids that
 * get table entries, one counts the items to build, and two throw Failure when room runs out or an
 * id repeats.
 */
#include "bridge/menu_request.h"

#include <limits>

#include "bridge/bridge_call.h"
#include "common/failure.h"
#include "common/json.h"
#include "common/text.h"

namespace qh::bridge {
namespace {

// Descriptions are read with the request's own typed reads, so a member of the
// wrong type fails the same way at any depth.
const RunInPage kNowhere;

[[noreturn]] void NotTheRightKind() { throw Failure(L"Invalid class typecast"); }

MenuItemOrder ReadItem(const json::Value& description, MenuKind kind) {
  if (!description.IsObject()) NotTheRightKind();
  const BridgeCall read(&description, {}, nullptr, kNowhere);
  MenuItemOrder order;
  // A missing id reads as -1, which IsCreated treats as no table entry; a value outside int, such
  // as 2147483648, is refused rather than truncated by the cast.
  const int64_t id = read.IntegerOr("id", -1);
  if (id < std::numeric_limits<int>::min() || id > std::numeric_limits<int>::max())
    throw Failure(L"Menu item id out of range");
  order.id = static_cast<int>(id);
  order.caption = read.TextOr("caption");
  order.separator = read.BooleanOr("separator", false);
  // Each flag always gets a value, the default when absent, but is recorded as given only when the
  // member is present and not null, so an update can tell an explicit false from an absent member.
  auto flag = [&](const char* name, bool fallback, bool& value, std::optional<bool>& given) {
    value = read.BooleanOr(name, fallback);
    if (const json::Value* member = description.Find(name); member && !member->IsNull()) given = value;
  };
  flag("enabled", true, order.enabled, order.enabledGiven);
  if (kind == MenuKind::App) {
    flag("checked", false, order.checked, order.checkedGiven);
    flag("visible", true, order.visible, order.visibleGiven);
  }
  if (read.Has("shortcut")) order.shortcut = read.TextOr("shortcut");
  if (read.Has("image")) order.image = read.TextOr("image");
  // An items member that is no array is not read; each element recurses with the same kind, so
  // nested descriptions fail just like top-level ones.
  if (const json::Value* items = description.Find("items"); items && items->IsArray()) {
    order.hasItems = true;
    for (const json::Value& element : items->Items()) order.items.push_back(ReadItem(element, kind));
  }
  return order;
}

}  // namespace

std::vector<MenuItemOrder> ReadMenuItems(const std::wstring& text, MenuKind kind, const std::wstring& invalidFormat) {
  const std::optional<json::Value> parsed = json::Parse(WideToUtf8(text));
  if (!parsed) throw Failure(invalidFormat);
  if (!parsed->IsArray()) NotTheRightKind();
  std::vector<MenuItemOrder> orders;
  for (const json::Value& element : parsed->Items()) orders.push_back(ReadItem(element, kind));
  return orders;
}

void CollectCreatedIds(const MenuItemOrder& order, std::vector<int>& ids) {
  // A separator or an item without id or caption adds nothing, and its children are not visited
  // either.
  if (!order.IsCreated()) return;
  ids.push_back(order.id);
  for (const MenuItemOrder& child : order.items) CollectCreatedIds(child, ids);
}

size_t ItemsToBuild(const MenuItemOrder& order) {
  // An uncreated item counts zero with its whole subtree; an item with a separator child and an
  // unnamed child counts 2.
  if (order.IsSeparator()) return 1;
  if (!order.IsCreated()) return 0;
  size_t count = 1;
  for (const MenuItemOrder& child : order.items) count += ItemsToBuild(child);
  return count;
}

void RefuseWithoutRoom(size_t needed, size_t room) {
  // The room check comes first, so when both limits are passed the reply names the room left.
  if (needed > room)
    throw Failure(L"The menus have room for " + std::to_wstring(room) + L" more items; the request needs " +
                  std::to_wstring(needed));
  if (needed > kMostMenuItemsPerRequest)
    throw Failure(L"A menu request may build at most " + std::to_wstring(kMostMenuItemsPerRequest) +
                  L" items; this one needs " + std::to_wstring(needed));
}

void AddNewIds(std::set<int>& known, const std::vector<int>& ids) {
  // Ids inserted before the duplicate stay in known when this throws.
  for (int id : ids)
    if (!known.insert(id).second) throw Failure(L"Duplicates not allowed");
}

}  // namespace qh::bridge

// window.web.registry: values under the current user's hive.
#include <windows.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "shell/form/namespaces/namespace_files.h"
#include "bridge/member_text.h"
#include "common/failure.h"
#include "common/unique_handle.h"

namespace qh::bridge {
namespace {

// The page may write a key path with a leading backslash; it names the same key.
std::wstring KeyPath(const BridgeCall& call) {
  std::wstring key = call.TextOr("key");
  RefuseNul(key, "key");
  if (key.empty()) throw Failure(L"Registry key path is required");
  // std::min turns the npos of an all-backslash path into its length, so "\\" becomes an empty
  // path instead of throwing, and "\\Software\\App" becomes "Software\\App"; the emptiness test
  // above runs before this strip, so an empty result can still leave here.
  return key.substr(std::min(key.find_first_not_of(L'\\'), key.size()));
}

// An empty name is refused here, so none of these calls can reach a key's unnamed default value.
std::wstring ValueName(const BridgeCall& call) {
  std::wstring name = call.TextOr("name");
  RefuseNul(name, "name");
  if (name.empty()) throw Failure(L"Registry value name is required");
  return name;
}

// Any failure to open (a missing key, denied access) gives an empty handle rather than an error.
// Callers read that as "no key": readValue answers an empty string, and the exists and delete
// calls answer false.
UniqueRegKey OpenKey(const std::wstring& path, REGSAM access) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, access, &key) != ERROR_SUCCESS) return {};
  return UniqueRegKey(key);
}

// Passing no buffers only tests that the value is there; a value of any type counts.
bool HasValue(HKEY key, const std::wstring& name) {
  return RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

std::wstring ReadFailure(const std::wstring& reason) { return L"Failed to read registry value: " + reason; }

// A string value by its byte count: what lies inside, U+0000 included, comes
// back; only the terminating U+0000 goes. Nothing for a missing value.
std::wstring ReadString(HKEY key, const std::wstring& name) {
  // The first query passes no buffer, so it only reports the type and the byte count needed.
  DWORD type = REG_NONE;
  DWORD size = 0;
  LSTATUS status = RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size);
  std::vector<BYTE> data;
  // The value may grow between asking its size and reading it: ask again then.
  while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
    // A non-string value such as a DWORD is refused before any read, with a failure naming the
    // value.
    if (type != REG_SZ && type != REG_EXPAND_SZ) throw Failure(ReadFailure(L"Invalid data type for '" + name + L"'"));
    data.resize(size);
    // On ERROR_MORE_DATA this call has put the new required byte count into size, so the loop
    // resizes and reads again.
    status = RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size);
    if (status == ERROR_SUCCESS) {
      if (type != REG_SZ && type != REG_EXPAND_SZ) throw Failure(ReadFailure(L"Invalid data type for '" + name + L"'"));
      // The byte count is halved into characters: a stored "ab" with its terminator is 6 bytes,
      // giving 3 characters, and the trailing U+0000 is popped to leave "ab". A stray odd byte is
      // dropped. "ab" stored as 8 bytes with two terminators comes back as "ab" plus one U+0000.
      std::wstring text(size / sizeof(wchar_t), L'\0');
      std::copy_n(data.data(), text.size() * sizeof(wchar_t), reinterpret_cast<BYTE*>(text.data()));
      if (!text.empty() && text.back() == L'\0') text.pop_back();
      return text;
    }
  }
  // A missing value answers like an empty one, so the page cannot tell the two apart.
  if (status == ERROR_FILE_NOT_FOUND) return {};
  throw Failure(ReadFailure(L"Error reading data for '" + name + L"' (system error " + std::to_wstring(status) + L")"));
}

// A missing key also reaches the reply as an empty string with a leading true. Only a wrong type
// or a read error goes through the failure reply.
void HandleRegistryReadValue(BridgeCall& call) {
  const std::wstring path = KeyPath(call);
  const std::wstring name = ValueName(call);
  const UniqueRegKey key = OpenKey(path, KEY_READ);
  const std::wstring value = key ? ReadString(key.get(), name) : std::wstring();
  call.Reply(L"true, " + Quoted(value, Escaping::LineFolding));
}

// RegCreateKeyExW creates every missing level of the path. The value is always written as REG_SZ.
// A failed create or set still answers with a leading true and false as the result, not through
// the failure reply.
void HandleRegistryWriteValue(BridgeCall& call) {
  const std::wstring path = KeyPath(call);
  const std::wstring name = ValueName(call);
  const std::wstring value = call.TextOr("value");
  HKEY created = nullptr;
  bool written = false;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr,
                      &created, nullptr) == ERROR_SUCCESS) {
    const UniqueRegKey key(created);
    // The size counts the terminator: "ab" is written as (2 + 1) * 2 = 6 bytes.
    written = RegSetValueExW(key.get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
  }
  call.Reply(written ? L"true, true" : L"true, false");
}

void HandleRegistryDeleteValue(BridgeCall& call) {
  const std::wstring path = KeyPath(call);
  const std::wstring name = ValueName(call);
  // The query right is asked for as well, so that HasValue can run on the same handle before the
  // delete.
  const UniqueRegKey key = OpenKey(path, KEY_QUERY_VALUE | KEY_SET_VALUE);
  // Checking presence first makes a missing value answer false even when the key exists.
  const bool deleted = key && HasValue(key.get(), name) && RegDeleteValueW(key.get(), name.c_str()) == ERROR_SUCCESS;
  call.Reply(deleted ? L"true, true" : L"true, false");
}

void HandleRegistryKeyExists(BridgeCall& call) {
  // Opened with KEY_READ, so a key that exists but cannot be read reports false.
  call.Reply(OpenKey(KeyPath(call), KEY_READ) ? L"true, true" : L"true, false");
}

void HandleRegistryValueExists(BridgeCall& call) {
  const std::wstring path = KeyPath(call);
  const std::wstring name = ValueName(call);
  const UniqueRegKey key = OpenKey(path, KEY_QUERY_VALUE);
  call.Reply(key && HasValue(key.get(), name) ? L"true, true" : L"true, false");
}

// Sub-keys first, from the last index down, each as far as it goes; true when the
// key itself is gone.
bool DeleteKeyTree(HKEY parent, const std::wstring& name) {
  // A key that cannot be opened for reading skips the walk but is still tried for deletion below.
  HKEY opened = nullptr;
  if (RegOpenKeyExW(parent, name.c_str(), 0, KEY_READ, &opened) == ERROR_SUCCESS) {
    const UniqueRegKey key(opened);
    DWORD count = 0;
    DWORD longest = 0;
    if (RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr) == ERROR_SUCCESS) {
      // longest is counted without the terminator, hence the extra character.
      std::vector<wchar_t> buffer(longest + 1);
      // Counting down keeps the indices still to be visited valid as sub-keys are deleted. The
      // length is reset on each pass because RegEnumKeyExW overwrites it with the name's length.
      for (DWORD index = count; index-- > 0;) {
        DWORD length = static_cast<DWORD>(buffer.size());
        if (RegEnumKeyExW(key.get(), index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr) ==
            ERROR_SUCCESS)
          DeleteKeyTree(key.get(), std::wstring(buffer.data(), length));
      }
    }
  }
  // Failures below are not reported on their own: a sub-key that stays behind makes this delete
  // fail, so the caller gets false.
  return RegDeleteKeyW(parent, name.c_str()) == ERROR_SUCCESS;
}

// The levels a key path names: "Software" and "Software\" are both one.
size_t KeyLevels(std::wstring_view path) {
  // Empty segments are skipped: "Software\\\\App\\" counts Software and App as 2 levels, and
  // "Software\\" counts 1.
  size_t levels = 0;
  for (size_t start = 0; start < path.size();) {
    const size_t end = std::min(path.find(L'\\', start), path.size());
    if (end > start) ++levels;
    start = end + 1;
  }
  return levels;
}

void HandleRegistryDeleteKey(BridgeCall& call) {
  const std::wstring path = KeyPath(call);
  // Only backslashes name the hive itself, which no page may empty.
  if (path.empty()) throw Failure(L"Cannot delete the root key");
  // A key right under the hive ("Software", "Environment", or "Software\" built
  // from an empty name) holds the settings of every program of the user.
  if (KeyLevels(path) < 2) throw Failure(L"Cannot delete a key right under the root key");
  // A missing key answers false at once, without starting the walk.
  const bool deleted = static_cast<bool>(OpenKey(path, KEY_READ)) && DeleteKeyTree(HKEY_CURRENT_USER, path);
  call.Reply(deleted ? L"true, true" : L"true, false");
}

// Every registry operation shares one failure form. Its leading false sets it apart from the
// leading true of each handler's normal reply.
constexpr FailureReply kFailure = FailWithMessage(L"false, ");

constexpr OperationRow kOperations[] = {
    {L"web.registry.readValue", HandleRegistryReadValue, kFailure},
    {L"web.registry.writeValue", HandleRegistryWriteValue, kFailure},
    {L"web.registry.deleteValue", HandleRegistryDeleteValue, kFailure},
    {L"web.registry.keyExists", HandleRegistryKeyExists, kFailure},
    {L"web.registry.deleteKey", HandleRegistryDeleteKey, kFailure},
    {L"web.registry.valueExists", HandleRegistryValueExists, kFailure},
};

// The handlers above read only key, name and value, and every path is taken under
// HKEY_CURRENT_USER.
constexpr ScriptMember kRootMember{L"rootKey", L"options.rootKey || \"HKEY_CURRENT_USER\""};
// A missing keyPath or valueName becomes an empty string, which KeyPath or ValueName then refuses
// with a message.
constexpr ScriptMember kKeyMember{L"key", L"options.keyPath || \"\""};
constexpr ScriptMember kNameMember{L"name", L"options.valueName || \"\""};

// The read, delete and exists-value calls send key and name. The key-only calls below send no
// name, so ValueName is never asked for.
constexpr ScriptMember kKeyAndName[] = {kRootMember, kKeyMember, kNameMember};
constexpr ScriptMember kKey[] = {kRootMember, kKeyMember};
// A value of 0 or false is sent as its text, not dropped for "".
constexpr ScriptMember kWrite[] = {
    kRootMember,
    kKeyMember,
    kNameMember,
    {L"value", L"(options.value === undefined || options.value === null) ? \"\" : String(options.value)"},
    {L"valueType", L"options.valueType || \"string\""},
};

// Each page function settles with the second value of the reply; the first is the true or false
// that every reply above starts with.
constexpr ScriptItem kScript[] = {
    ScriptFunction{.name = L"registry.readValue", .parameters = L"options", .members = kKeyAndName,
                   .settlement = SettleSecondValue(L"_ok, value")},
    ScriptFunction{.name = L"registry.writeValue", .parameters = L"options", .members = kWrite,
                   .settlement = SettleSecondValue(L"_ok, success")},
    ScriptFunction{.name = L"registry.deleteValue", .parameters = L"options", .members = kKeyAndName,
                   .settlement = SettleSecondValue(L"_ok, success")},
    ScriptFunction{.name = L"registry.keyExists", .parameters = L"options", .members = kKey,
                   .settlement = SettleSecondValue(L"_ok, exists")},
    ScriptFunction{.name = L"registry.valueExists", .parameters = L"options", .members = kKeyAndName,
                   .settlement = SettleSecondValue(L"_ok, exists")},
    ScriptFunction{.name = L"registry.deleteKey", .parameters = L"options", .members = kKey,
                   .settlement = SettleSecondValue(L"_ok, success")},
};

constexpr ScriptBlock kBlocks[] = {{ScriptSection::Registry, kScript}};

}  // namespace

// Ties the operation table and the script block together under the name "registry".
extern const NamespaceFile kRegistryNamespace{L"registry", kOperations, {}, kBlocks};

}  // namespace qh::bridge

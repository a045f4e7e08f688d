/*
 * Drives the bridge's web.registry operations against a scratch key under HKEY_CURRENT_USER. It
 * checks both the statement each request is answered with and what the registry holds afterwards.
 * The fixture builds paths below the scratch key, writes raw values with exact types and byte
 * counts, and reads values back unexpanded. Rows run in order within each test, so later rows see
 * what earlier rows created or deleted.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <utility>

#include "bridge_requests.h"
#include "common/text.h"
#include "support/scratch.h"

namespace qh::bridge {
namespace {

using test::Answer;
using test::Raw;
using test::Request;

// Every helper addresses paths relative to scratch_, so no test touches keys outside it.
class RegistryTest : public ::testing::Test {
protected:
  // The scratch key's path with `below` appended.
  std::wstring Key(std::wstring_view below = {}) const {
    // An empty `below` gives the scratch key itself, not a path ending in a backslash.
    return below.empty() ? scratch_.path() : scratch_.path() + L"\\" + std::wstring(below);
  }
  bool KeyExists(std::wstring_view below) const {
    HKEY key = nullptr;
    // Opening the key is the existence test; the handle is closed at once since only success
    // matters.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, Key(below).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }
  void SetRaw(std::wstring_view below, const wchar_t* name, DWORD type, const void* data, DWORD size) const {
    // Asserts on failure, so no case runs against a value that was never written; RegSetKeyValueW
    // creates any missing subkeys on the way.
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, Key(below).c_str(), name, type, data, size), ERROR_SUCCESS);
  }
  // The value's type and bytes as stored; REG_NONE when it is missing.
  std::pair<DWORD, std::wstring> Stored(std::wstring_view below, const wchar_t* name) const {
    DWORD type = REG_NONE;
    DWORD size = 0;
    // The first call asks only for the size in bytes; RRF_NOEXPAND keeps REG_EXPAND_SZ text as
    // stored and RRF_RT_ANY accepts every type.
    if (RegGetValueW(HKEY_CURRENT_USER, Key(below).c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &size) !=
        ERROR_SUCCESS)
      return {REG_NONE, L""};
    // Sized from the byte count of the first call, the text keeps the terminating NUL that count
    // includes, which is why expected values below end in \0.
    std::wstring text(size / sizeof(wchar_t), L'\0');
    RegGetValueW(HKEY_CURRENT_USER, Key(below).c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &type, text.data(), &size);
    return {type, text};
  }

  qh::test::ScratchRegistryKey scratch_;
};

// Every request names HKEY_LOCAL_MACHINE as rootKey, yet each expected reply is the value written
// under HKEY_CURRENT_USER.
TEST_F(RegistryTest, ReadValue) {
  const std::wstring text = L"say \"hi\" C:\\x\r\ntwo\rthree\nfour";
  // Sizes are in bytes and include the terminator: (size + 1) * 2 for the two-byte wchar_t of
  // Windows.
  SetRaw(L"", L"text", REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * 2));
  const std::wstring expandable = L"%TEMP%\\a";
  SetRaw(L"", L"expand", REG_EXPAND_SZ, expandable.c_str(), static_cast<DWORD>((expandable.size() + 1) * 2));
  const DWORD number = 5;
  SetRaw(L"", L"number", REG_DWORD, &number, sizeof(number));
  // Stored without its terminator, and with a U+0000 inside.
  const wchar_t bare[] = {L'a', L'b'};
  // Two characters and no terminator; the reply must still be exactly "ab".
  SetRaw(L"", L"bare", REG_SZ, bare, sizeof(bare));
  const wchar_t inner[] = {L'a', L'\0', L'b', L'\0'};
  SetRaw(L"", L"inner", REG_SZ, inner, sizeof(inner));

  struct Case {
    std::wstring key;
    std::wstring name;
    std::wstring reply;
  };
  // Quotes and backslashes are escaped and each of CRLF, CR and LF becomes one \n; a leading
  // backslash on the key is accepted; %TEMP% is not expanded; a missing value or key answers
  // success with an empty string; a DWORD is refused as a wrong type; an empty key or name is
  // refused before any read.
  const Case cases[] = {
      {Key(), L"text", L"window.cb(true, \"say \\\"hi\\\" C:\\\\x\\ntwo\\nthree\\nfour\");"},
      {L"\\" + Key(), L"text", L"window.cb(true, \"say \\\"hi\\\" C:\\\\x\\ntwo\\nthree\\nfour\");"},
      {Key(), L"expand", L"window.cb(true, \"%TEMP%\\\\a\");"},
      {Key(), L"bare", L"window.cb(true, \"ab\");"},
      {Key(), L"inner", L"window.cb(true, \"a\\u0000b\");"},
      {Key(), L"missing", L"window.cb(true, \"\");"},
      {Key(L"no\\such"), L"text", L"window.cb(true, \"\");"},
      {Key(), L"number", L"window.cb(false, \"Failed to read registry value: Invalid data type for 'number'\");"},
      {L"", L"text", L"window.cb(false, \"Registry key path is required\");"},
      {Key(), L"", L"window.cb(false, \"Registry value name is required\");"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + L" " + c.name);
    EXPECT_EQ(Answer(Request("web.registry.readValue", {{"rootKey", L"HKEY_LOCAL_MACHINE"}, {"key", c.key},
                                                        {"name", c.name}})),
              c.reply);
  }
}

TEST_F(RegistryTest, WriteValueCreatesTheKeysAndStoresText) {
  // Though valueType says dword, the text 5\0x is stored as REG_SZ with its inner NUL and a
  // terminator, and keys a and b are created on the way.
  EXPECT_EQ(Answer(Request("web.registry.writeValue",
                           {{"rootKey", L"HKEY_LOCAL_MACHINE"}, {"key", Key(L"a\\b")}, {"name", L"n"},
                            {"value", std::wstring(L"5\0x", 3)}, {"valueType", L"dword"}})),
            L"window.cb(true, true);");
  EXPECT_EQ(Stored(L"a\\b", L"n"), std::make_pair(DWORD{REG_SZ}, std::wstring(L"5\0x\0", 4)));
  EXPECT_EQ(Answer(Request("web.registry.readValue", {{"key", Key(L"a\\b")}, {"name", L"n"}})),
            L"window.cb(true, \"5\\u0000x\");");
  // A number or true sent as JSON is stored as its text.
  EXPECT_EQ(Answer(Request("web.registry.writeValue", {{"key", Key()}, {"name", L"m"}, Raw("value", L"0")})),
            L"window.cb(true, true);");
  // The JSON number 0 is stored as the character 0 followed by its terminator.
  EXPECT_EQ(Stored(L"", L"m").second, std::wstring(L"0\0", 2));
}

// One tree serves all rows in order: a value is deleted and then checked, tree is deleted with
// both subkeys under it, and the scratch key outlives that.
TEST_F(RegistryTest, ExistsAndDelete) {
  const DWORD number = 1;
  SetRaw(L"tree\\one\\deep", L"v", REG_DWORD, &number, sizeof(number));
  SetRaw(L"tree\\two", L"v", REG_DWORD, &number, sizeof(number));
  SetRaw(L"", L"v", REG_DWORD, &number, sizeof(number));
  struct Case {
    const char* type;
    std::wstring key;
    const wchar_t* name;  // nullptr: not sent
    const wchar_t* reply;
  };
  // Deleting a missing value or key answers true with false, not an error; a path of only
  // backslashes names the root itself, which exists but cannot be deleted.
  const Case cases[] = {
      {"web.registry.keyExists", Key(L"tree\\one"), nullptr, L"window.cb(true, true);"},
      {"web.registry.keyExists", Key(L"nothing"), nullptr, L"window.cb(true, false);"},
      {"web.registry.keyExists", L"", nullptr, L"window.cb(false, \"Registry key path is required\");"},
      {"web.registry.valueExists", Key(), L"v", L"window.cb(true, true);"},
      {"web.registry.valueExists", Key(), L"w", L"window.cb(true, false);"},
      {"web.registry.valueExists", Key(L"nothing"), L"v", L"window.cb(true, false);"},
      {"web.registry.valueExists", Key(), nullptr, L"window.cb(false, \"Registry value name is required\");"},
      {"web.registry.deleteValue", Key(), L"w", L"window.cb(true, false);"},
      {"web.registry.deleteValue", Key(L"nothing"), L"v", L"window.cb(true, false);"},
      {"web.registry.deleteValue", Key(), L"v", L"window.cb(true, true);"},
      {"web.registry.valueExists", Key(), L"v", L"window.cb(true, false);"},
      {"web.registry.deleteKey", Key(L"nothing"), nullptr, L"window.cb(true, false);"},
      {"web.registry.deleteKey", Key(L"tree"), nullptr, L"window.cb(true, true);"},
      {"web.registry.keyExists", Key(L"tree"), nullptr, L"window.cb(true, false);"},
      {"web.registry.keyExists", Key(), nullptr, L"window.cb(true, true);"},
      {"web.registry.deleteKey", L"\\\\", nullptr, L"window.cb(false, \"Cannot delete the root key\");"},
      {"web.registry.keyExists", L"\\", nullptr, L"window.cb(true, true);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + WideToUtf8(c.key));
    // A null name means the request carries only the key member.
    const std::wstring message = c.name ? Request(c.type, {{"key", c.key}, {"name", c.name}})
                                        : Request(c.type, {{"key", c.key}});
    EXPECT_EQ(Answer(message), c.reply);
  }
}

// A key right under the hive is refused with everything in it, however the
// page writes it; one level deeper deletes as ever. The test's own key at the
// top stands for "Software" or "Environment".
TEST_F(RegistryTest, DeleteKeyRefusesAKeyRightUnderTheRoot) {
  // topKey sits directly under HKEY_CURRENT_USER, the level the refusal guards, with inner\deep
  // and other created beneath it.
  const qh::test::ScratchRegistryKey topKey(L"");
  const std::wstring& top = topKey.path();
  const DWORD number = 1;
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, (top + L"\\inner\\deep").c_str(), L"v", REG_DWORD, &number,
                            sizeof(number)),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, (top + L"\\other").c_str(), L"v", REG_DWORD, &number, sizeof(number)),
            ERROR_SUCCESS);
  const wchar_t* refused = L"window.cb(false, \"Cannot delete a key right under the root key\");";
  struct Case {
    std::wstring key;
    const wchar_t* reply;
  };
  // Trailing, leading and doubled backslashes all still name the top key; only inner, one level
  // deeper, is deleted.
  const Case cases[] = {
      {top, refused},
      {top + L"\\", refused},
      {L"\\" + top, refused},
      {L"\\" + top + L"\\\\", refused},
      {top + L"\\inner", L"window.cb(true, true);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Answer(Request("web.registry.deleteKey", {{"key", c.key}})), c.reply);
  }
  // other must still exist, proving the refusals removed nothing, while inner is gone together
  // with its deep subkey.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (top + L"\\other").c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, (top + L"\\inner").c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
}

// Each refused or unanswered request must leave no key x behind, while the scratch key itself
// remains.
TEST_F(RegistryTest, RefusalsDoNothing) {
  // The NUL sits right after x, so a path cut at it would name key x; the final check shows none
  // was created.
  const std::wstring nulKey = Key(L"x") + std::wstring(1, L'\0') + L"y";
  struct Case {
    std::wstring message;
    const wchar_t* reply;
  };
  // A request with a null callbackId answers nothing at all, recorded as (none), and still must
  // not act: the deleteKey row must leave the scratch key in place.
  const Case cases[] = {
      {Request("web.registry.writeValue", {{"key", nulKey}, {"name", L"n"}, {"value", L"v"}}),
       L"window.cb(false, \"Invalid NUL character in key\");"},
      {Request("web.registry.writeValue", {{"key", Key(L"x")}, {"name", std::wstring(L"n\0m", 3)}, {"value", L"v"}}),
       L"window.cb(false, \"Invalid NUL character in name\");"},
      {Request("web.registry.writeValue", {{"key", Key(L"x")}, {"name", L"n"}, Raw("value", L"{}")}),
       L"window.cb(false, \"The member \\\"value\\\" is not a text\");"},
      {Request("web.registry.writeValue", {{"key", Key(L"x")}, {"name", L"n"}, {"value", L"v"}}, nullptr), L"(none)"},
      {Request("web.registry.deleteKey", {{"key", Key()}}, nullptr), L"(none)"},
      {Request("web.registry.writeValue", {{"key", Key(L"x")}, {"value", L"v"}}),
       L"window.cb(false, \"Registry value name is required\");"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(Answer(c.message), c.reply);
  }
  EXPECT_FALSE(KeyExists(L"x"));
  EXPECT_TRUE(KeyExists(L""));
}

}  // namespace
}  // namespace qh::bridge

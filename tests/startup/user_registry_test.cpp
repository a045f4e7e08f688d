/*
 * Tests fix the per-user registry helpers. Reads give the caller's default quietly when a key or
 * value is missing. Writes create the whole key path and store REG_DWORD or REG_SZ. A value of the
 * wrong type gives the default plus a log line naming the routine and the value. Failed writes are
 * logged rather than thrown. The fixture works in a scratch key under HKEY_CURRENT_USER and
 * captures log lines, and Store and Load call the Windows API directly, so the helpers are checked
 * against what the registry really holds.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "startup/user_registry.h"
#include "support/log_capture.h"
#include "support/scratch.h"

namespace qh {
namespace {

// A value's type and raw bytes as the registry holds them; the type stays REG_NONE until it is
// filled in.
struct Stored {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

std::vector<BYTE> Bytes(const void* data, size_t size) {
  auto first = static_cast<const BYTE*>(data);
  return std::vector<BYTE>(first, first + size);
}

// The integer's four bytes in memory order, the layout REG_DWORD data has on Windows; -5 gives FB
// FF FF FF.
std::vector<BYTE> Dword(int32_t value) { return Bytes(&value, sizeof value); }

// UTF-16 bytes of the text, counting the terminating zero character unless terminated is false.
// For example, L"ab" gives 6 bytes, or 4 without the terminator.
std::vector<BYTE> Utf16(std::wstring_view text, bool terminated = true) {
  return Bytes(text.data(), (text.size() + (terminated ? 1 : 0)) * sizeof(wchar_t));
}

class UserRegistryTest : public testing::Test {
protected:
  // An empty sub names the scratch key itself; anything else is a path below it.
  std::wstring Key(const std::wstring& sub = L"") const {
    return sub.empty() ? scratch_.path() : scratch_.path() + L"\\" + sub;
  }

  void Store(const std::wstring& name, DWORD type, const std::vector<BYTE>& data) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, Key().c_str(), name.c_str(), type, data.data(),
                              static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
  }

  // The first call asks only for the type and size, and the second fills the buffer. The size is
  // applied again afterwards because it then holds the bytes actually copied. RRF_RT_ANY accepts
  // every type, and RRF_NOEXPAND keeps REG_EXPAND_SZ text as stored.
  static std::optional<Stored> Load(const std::wstring& key, const std::wstring& name) {
    Stored stored;
    DWORD size = 0;
    const DWORD flags = RRF_RT_ANY | RRF_NOEXPAND;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), flags, &stored.type, nullptr, &size) !=
        ERROR_SUCCESS)
      return std::nullopt;
    stored.data.resize(size);
    RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), flags, nullptr, stored.data.data(), &size);
    stored.data.resize(size);
    return stored;
  }

  static bool KeyExists(const std::wstring& key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
  }

  test::ScratchRegistryKey scratch_;
  test::LogCapture log_;
};

TEST_F(UserRegistryTest, MissingKeyOrValueGivesTheDefaultQuietly) {
  // The default must come back both for a key two levels deep that does not exist and for the
  // existing scratch key without the value.
  for (const std::wstring& key : {Key(L"absent\\deeper"), Key()}) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(RegReadBool(key, L"Flag", true));
    EXPECT_FALSE(RegReadBool(key, L"Flag", false));
    EXPECT_EQ(RegReadInteger(key, L"Number", 42), 42);
    EXPECT_EQ(RegReadString(key, L"Text", L"fallback"), L"fallback");
  }
  // Reading must not create the missing key along the way.
  EXPECT_FALSE(KeyExists(Key(L"absent")));
  // A missing value produces no log line at all.
  EXPECT_TRUE(log_.Lines().empty());
}

TEST_F(UserRegistryTest, WritesCreateTheKeyAndStoreTheirType) {
  // None of these three levels exists yet, so the first write must create them all.
  const std::wstring key = Key(L"one\\two\\three");
  struct Case {
    const wchar_t* name;
    std::function<void()> write;
    DWORD type;
    std::vector<BYTE> data;
    std::function<bool()> readsBack;
  };
  const std::wstring text = L"Grüße \u2713 \"quoted\"";
  // Each row writes a value, checks the raw type and bytes through Load, then reads it back
  // through the matching helper. A boolean is stored as DWORD 1 or 0, and an empty string as a
  // lone terminator of two bytes.
  const Case cases[] = {
      {L"On", [&] { RegWriteBool(key, L"On", true); }, REG_DWORD, Dword(1),
       [&] { return RegReadBool(key, L"On", false); }},
      {L"Off", [&] { RegWriteBool(key, L"Off", false); }, REG_DWORD, Dword(0),
       [&] { return !RegReadBool(key, L"Off", true); }},
      {L"Negative", [&] { RegWriteInteger(key, L"Negative", -5); }, REG_DWORD, Dword(-5),
       [&] { return RegReadInteger(key, L"Negative", 0) == -5; }},
      {L"Smallest", [&] { RegWriteInteger(key, L"Smallest", INT32_MIN); }, REG_DWORD, Dword(INT32_MIN),
       [&] { return RegReadInteger(key, L"Smallest", 0) == INT32_MIN; }},
      {L"Text", [&] { RegWriteString(key, L"Text", text); }, REG_SZ, Utf16(text),
       [&] { return RegReadString(key, L"Text", L"") == text; }},
      {L"Empty", [&] { RegWriteString(key, L"Empty", L""); }, REG_SZ, Utf16(L""),
       [&] { return RegReadString(key, L"Empty", L"fallback").empty(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.write();
    auto stored = Load(key, c.name);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->type, c.type);
    EXPECT_EQ(stored->data, c.data);
    EXPECT_TRUE(c.readsBack());
  }
  EXPECT_TRUE(log_.Lines().empty());
}

// Any non-zero DWORD reads as true, including -1 with all bits set.
TEST_F(UserRegistryTest, BooleanIsTrueForAnyNonZeroInteger) {
  Store(L"Two", REG_DWORD, Dword(2));
  Store(L"MinusOne", REG_DWORD, Dword(-1));
  Store(L"Zero", REG_DWORD, Dword(0));
  EXPECT_TRUE(RegReadBool(Key(), L"Two", false));
  EXPECT_TRUE(RegReadBool(Key(), L"MinusOne", false));
  EXPECT_FALSE(RegReadBool(Key(), L"Zero", true));
}

TEST_F(UserRegistryTest, ValueOfAnotherTypeGivesTheDefaultAndADebugLine) {
  const int64_t wide = 5;
  struct Case {
    const wchar_t* name;
    DWORD type;
    std::vector<BYTE> data;
    const wchar_t* routine;
    std::function<bool()> givesDefault;
  };
  const std::wstring key = Key();
  // A REG_SZ of digits is not parsed as a number. REG_QWORD and REG_BINARY are refused as
  // integers, and so is a REG_DWORD of only three bytes. In each case the default comes back
  // without an exception.
  const Case cases[] = {
      {L"StringAsBool", REG_SZ, Utf16(L"1"), L"RegReadBool",
       [&] { return !RegReadBool(key, L"StringAsBool", false); }},
      {L"StringAsInteger", REG_SZ, Utf16(L"12"), L"RegReadInteger",
       [&] { return RegReadInteger(key, L"StringAsInteger", 7) == 7; }},
      {L"IntegerAsString", REG_DWORD, Dword(5), L"RegReadString",
       [&] { return RegReadString(key, L"IntegerAsString", L"fallback") == L"fallback"; }},
      {L"ListAsString", REG_MULTI_SZ, Utf16(std::wstring(L"a\0b\0", 4)), L"RegReadString",
       [&] { return RegReadString(key, L"ListAsString", L"fallback") == L"fallback"; }},
      {L"QwordAsInteger", REG_QWORD, Bytes(&wide, sizeof wide), L"RegReadInteger",
       [&] { return RegReadInteger(key, L"QwordAsInteger", 7) == 7; }},
      {L"BinaryAsInteger", REG_BINARY, Dword(5), L"RegReadInteger",
       [&] { return RegReadInteger(key, L"BinaryAsInteger", 7) == 7; }},
      {L"ShortDword", REG_DWORD, {1, 0, 0}, L"RegReadInteger",
       [&] { return RegReadInteger(key, L"ShortDword", 7) == 7; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store(c.name, c.type, c.data);
    // Clearing after Store keeps only the lines the read itself writes.
    log_.Clear();
    bool givesDefault = false;
    EXPECT_NO_THROW(givesDefault = c.givesDefault());
    EXPECT_TRUE(givesDefault);
    // The expected line starts with the routine's name and then the value name in quotes.
    EXPECT_TRUE(log_.Contains(std::wstring(c.routine) + L": \"" + c.name + L"\""));
  }
}

TEST_F(UserRegistryTest, StringsAreReadAsStored) {
  struct Case {
    const wchar_t* name;
    DWORD type;
    std::vector<BYTE> data;
    std::wstring expected;
  };
  // Three characters plus one stray byte, seven bytes in all.
  std::vector<BYTE> oddLength = Utf16(L"abc", false);
  oddLength.push_back('d');
  // A string ends at its first terminator or at the end of the data, whichever comes first. A
  // trailing odd byte is dropped, and REG_EXPAND_SZ comes back unexpanded.
  const Case cases[] = {
      {L"Expandable", REG_EXPAND_SZ, Utf16(L"%TEMP%\\x"), L"%TEMP%\\x"},
      {L"Unterminated", REG_SZ, Utf16(L"abc", false), L"abc"},
      {L"EmbeddedTerminator", REG_SZ, Utf16(std::wstring(L"ab\0cd", 5)), L"ab"},
      {L"OddLength", REG_SZ, oddLength, L"abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store(c.name, c.type, c.data);
    EXPECT_EQ(RegReadString(Key(), c.name, L"fallback"), c.expected);
  }
}

TEST_F(UserRegistryTest, FailedWritesAreNotRaised) {
  // A volatile key cannot hold a lasting child; a key name has at most 255 characters.
  HKEY volatileKey = nullptr;
  // The volatile parent is created directly through the API, so only the helpers' attempt to make
  // a lasting child under it fails.
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Key(L"volatile").c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                            KEY_WRITE, nullptr, &volatileKey, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(volatileKey);
  struct Case {
    const char* name;
    std::wstring key;
    std::wstring valueName;
    const wchar_t* expectedLine;
  };
  // The two cannot-open rows fail when creating the key, while the long value name fails only at
  // the write itself.
  const Case cases[] = {
      {"child of a volatile key", Key(L"volatile\\child"), L"V", L"cannot open"},
      {"key name too long", Key(std::wstring(300, L'k')), L"V", L"cannot open"},
      {"value name too long", Key(L"opened"), std::wstring(20000, L'v'), L"cannot write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    EXPECT_NO_THROW(RegWriteBool(c.key, c.valueName, true));
    EXPECT_NO_THROW(RegWriteInteger(c.key, c.valueName, 3));
    EXPECT_NO_THROW(RegWriteString(c.key, c.valueName, L"text"));
    // Nothing may have been stored under any of the three attempts.
    EXPECT_FALSE(Load(c.key, c.valueName));
    // Each failed write logs exactly one line, three in all.
    EXPECT_EQ(log_.Lines().size(), 3u);
    EXPECT_TRUE(log_.Contains(c.expectedLine));
  }
  // The failed attempts must also leave no child key behind.
  EXPECT_FALSE(KeyExists(Key(L"volatile\\child")));
}

}  // namespace
}  // namespace qh

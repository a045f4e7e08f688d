#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "startup/language_json.h"
#include "startup/language_table.h"
#include "support/log_capture.h"
#include "support/scratch.h"

namespace qh {
namespace {

// This test program carries the runtime's tables and the fixtures of
// language_fixtures.rc in its own resources.
class LanguageTableTest : public testing::Test {
protected:
  ScopedLanguageModule module_{GetModuleHandleW(nullptr)};
  test::LogCapture log_;
};

TEST_F(LanguageTableTest, ShippedTablesLoadWhateverTheLetterCase) {
  struct Case {
    const wchar_t* name;
    const wchar_t* closing;  // the closing question's first word
  };
  const Case cases[] = {
      {L"English", L"Exit"}, {L"ENGLISH", L"Exit"}, {L"spanish", L"\u00BFSalir de"},
      {L"english", L"Exit"}, {L"SpAnIsH", L"\u00BFSalir de"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(LoadLanguage(c.name));
    EXPECT_EQ(Translate(L"0004"), c.closing);
  }
}

TEST_F(LanguageTableTest, FailedLoadKeepsTheLoadedTable) {
  const wchar_t* failing[] = {
      L"Klingon",  // neither its own resource nor a member of the combined one
      L"Broken",   // not JSON
      L"Listed",   // JSON, but an array
      L"Parrot",   // the first member of that name in the combined resource is no table
      L"PIRATE",   // members of the combined resource match in exact case only
  };
  for (const wchar_t* name : failing) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(LoadLanguage(L"English"));
    log_.Clear();
    EXPECT_FALSE(LoadLanguage(name));
    EXPECT_EQ(Translate(L"0001"), L"About");
    EXPECT_TRUE(log_.Contains(L"LoadLanguage: "));
  }
}

TEST(LanguageTableStartTest, NothingLoadedGivesEmptyTexts) {
  ScopedLanguageModule module(GetModuleHandleW(nullptr));
  EXPECT_EQ(Translate(L"0001"), L"");
  EXPECT_FALSE(LoadLanguage(L"Broken"));
  EXPECT_EQ(Translate(L"0001"), L"");
}

TEST_F(LanguageTableTest, CombinedResourceServesLanguagesWithoutTheirOwn) {
  ASSERT_TRUE(LoadLanguage(L"English"));
  ASSERT_TRUE(LoadLanguage(L"Pirate"));
  // The first member of that name is the table, and it replaces the English one whole.
  EXPECT_EQ(Translate(L"0001"), L"Arr, about");
  EXPECT_EQ(Translate(L"0463"), L"Ahoy, help");
  EXPECT_EQ(Translate(L"0004"), L"");
}

TEST_F(LanguageTableTest, TranslateLooksUpExactKeys) {
  ASSERT_TRUE(LoadLanguage(L"Lines"));  // starts with a byte-order mark
  struct Case {
    const wchar_t* key;
    const wchar_t* text;
  };
  const Case cases[] = {
      {L"0001", L"First\r\nSecond\r\n"},  // backslash + "n" is a line break
      {L"1", L""},                        // leading zeros belong to the key
      {L"9999", L""},
      {L"0002", L"12.50"},  // a number as written
      {L"0003", L"true"},
      {L"0004", L""},       // null
      {L"0005", L""},       // an object
      {L"0007", L""},       // keys of nested objects are no keys of the table
      {L"0006", L"first"},  // the first of duplicate keys
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(Translate(c.key), c.text);
  }
}

std::optional<LanguageTexts> ShippedTable(HMODULE module, const wchar_t* name) {
  HRSRC found = FindResourceW(module, name, RT_RCDATA);
  if (!found) return std::nullopt;
  auto data = static_cast<const char*>(LockResource(LoadResource(module, found)));
  return ParseLanguageTable(std::string_view(data, SizeofResource(module, found)));
}

// Every key a window or dialog asks for, in every shipped language.
TEST(ShippedLanguageTest, EveryLanguageHoldsEveryKeyTheWindowsUse) {
  std::vector<std::wstring> used = {L"0001", L"0004", L"0433", L"0459", L"0460", L"0543", L"0544",
                                    L"0658", L"0659", L"0660", L"0741", L"0807"};
  for (int key = 463; key <= 488; ++key) used.push_back(L"0" + std::to_wstring(key));

  HMODULE self = GetModuleHandleW(nullptr);
  auto english = ShippedTable(self, L"Language_english");
  auto spanish = ShippedTable(self, L"Language_spanish");
  ASSERT_TRUE(english && spanish);
  auto hasText = [](const LanguageTexts& table, const std::wstring& key) {
    auto found = table.find(key);
    return found != table.end() && !found->second.empty();
  };
  for (const std::wstring& key : used) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(hasText(*english, key));
  }
  for (const auto& [key, text] : *english) {
    SCOPED_TRACE(key);
    EXPECT_TRUE(hasText(*spanish, key));
  }
  EXPECT_EQ(spanish->size(), english->size());
}

TEST_F(LanguageTableTest, OffersTheIndexedNamesTrimmed) {
  EXPECT_EQ(ReadLanguageIndex(), L" English , Spanish,, Pirate ,  ");
  EXPECT_EQ(OfferedLanguages(), (std::vector<std::wstring>{L"English", L"Spanish", L"Pirate"}));
}

// The runtime itself, read as a data file: its own tables, and no index.
class RuntimeResourcesTest : public testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(runtime_); }
  void TearDown() override {
    if (runtime_) FreeLibrary(runtime_);
  }

  HMODULE runtime_ = LoadLibraryExW((test::ProgramFolder() / L"quillhaven.exe").c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
};

TEST_F(RuntimeResourcesTest, CarriesItsTablesButOffersNoLanguageList) {
  ScopedLanguageModule module(runtime_);
  EXPECT_TRUE(LoadLanguage(L"Spanish"));
  EXPECT_EQ(Translate(L"0001"), L"Acerca de");
  EXPECT_TRUE(LoadLanguage(L"English"));
  EXPECT_EQ(Translate(L"0001"), L"About");
  EXPECT_FALSE(LoadLanguage(L"Pirate"));

  EXPECT_EQ(ReadLanguageIndex(), L"");
  EXPECT_TRUE(OfferedLanguages().empty());
}

}  // namespace
}  // namespace qh

#include "common/pe_image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/package_builder.h"

namespace qh {
namespace {

constexpr uint32_t kTable = 0x80000000u;  // an entry that leads to a table or a name
constexpr uint16_t kRcData = 10;
constexpr size_t kRawStart = 0x200;  // where SyntheticExe's section starts
constexpr uint32_t kSectionAddress = 0x1000;

// A resource directory laid out as writers lay it out: the table of types, one
// table of names under `type`, a table of languages, then the names' texts.
std::string ResourceDirectory(uint16_t type, const std::vector<std::wstring>& names) {
  const size_t namesTable = 24, languages = namesTable + 16 + 8 * names.size();
  std::string directory(languages + 24, '\0');
  test::Poke16(directory, 14, 1);
  test::Poke32(directory, 16, type);
  test::Poke32(directory, 20, kTable | namesTable);
  test::Poke16(directory, namesTable + 12, static_cast<uint16_t>(names.size()));
  test::Poke16(directory, languages + 14, 1);
  test::Poke32(directory, languages + 16, 0x409);
  for (size_t i = 0; i < names.size(); ++i) {
    const size_t text = directory.size();
    directory.resize(text + 2 + 2 * names[i].size());
    test::Poke16(directory, text, static_cast<uint16_t>(names[i].size()));
    for (size_t unit = 0; unit < names[i].size(); ++unit)
      test::Poke16(directory, text + 2 + 2 * unit, static_cast<uint16_t>(names[i][unit]));
    test::Poke32(directory, namesTable + 16 + 8 * i, kTable | static_cast<uint32_t>(text));
    test::Poke32(directory, namesTable + 20 + 8 * i, kTable | static_cast<uint32_t>(languages));
  }
  return directory;
}

// A synthetic executable whose one section holds `directory` as the image's
// resources, named at `address` in the optional header.
std::string ExeWithResources(const std::string& directory, uint32_t address = kSectionAddress) {
  std::string exe = test::SyntheticExe(0x1000);
  constexpr size_t kOptional = test::kPeHeader + 24;
  test::Poke32(exe, kOptional + 108, 16);  // the count of data directories
  test::Poke32(exe, kOptional + 112 + 2 * 8, address);
  test::Poke32(exe, kOptional + 112 + 2 * 8 + 4, static_cast<uint32_t>(directory.size()));
  test::Poke32(exe, test::kFirstSection + 12, kSectionAddress);
  exe.replace(kRawStart, directory.size(), directory);
  return exe;
}

// A package is told by its settings resource, stored folded or as asked, and
// by nothing else; a directory cut short cannot tell, which must not read as
// an executable without it.
TEST(PeImageTest, ANamedResourceIsFoundFromTheFilesBytes) {
  const std::string package = ResourceDirectory(kRcData, {L"LANGUAGES", L"SETTINGS"});
  const struct {
    const char* what;
    std::string directory;
    ResourceLookup expected;
  } cases[] = {
      {"stored folded", package, ResourceLookup::Found},
      {"stored as asked", ResourceDirectory(kRcData, {L"Settings"}), ResourceLookup::Found},
      {"other names", ResourceDirectory(kRcData, {L"SETTINGSX", L"SETTING", L"OTHER"}), ResourceLookup::Absent},
      {"under another type", ResourceDirectory(3, {L"SETTINGS"}), ResourceLookup::Absent},
      {"cut within the table of names", package.substr(0, 24 + 16 + 8 + 4), ResourceLookup::CannotTell},
      {"cut within a name", package.substr(0, package.size() - 4), ResourceLookup::CannotTell},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The file ends where the directory was cut.
    const std::string exe = ExeWithResources(c.directory).substr(0, kRawStart + c.directory.size());
    const PeImage image = ReadPeImage(exe);
    ASSERT_EQ(image.problem, nullptr);
    EXPECT_TRUE(image.namesResources);
    ASSERT_EQ(image.resourceOffset, std::optional<uint64_t>(kRawStart));
    EXPECT_EQ(FindNamedResource(std::string_view(exe).substr(kRawStart), kRcData, L"Settings"), c.expected);
  }
  EXPECT_FALSE(ReadPeImage(test::SyntheticExe()).namesResources);
  const PeImage outside = ReadPeImage(ExeWithResources(package, kSectionAddress + 0x1000));
  EXPECT_TRUE(outside.namesResources);
  EXPECT_FALSE(outside.resourceOffset);
}

}  // namespace
}  // namespace qh

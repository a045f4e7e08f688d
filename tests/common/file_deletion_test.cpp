// A deletion that was asked for goes through a read-only mark; one the system
// still refuses leaves the file as it was, mark and all.
#include "common/file_deletion.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "common/unique_handle.h"
#include "support/scratch.h"

namespace qh {
namespace {

namespace fs = std::filesystem;

TEST(FileDeletionTest, AReadOnlyMarkIsNoRefusalAndARefusalKeepsIt) {
  const struct {
    const char* name;
    bool folder;
    bool heldOpen;  // by another handle that does not let it be deleted
    bool byHandle;  // DeleteOpenFileEvenIfReadOnly; else by name
  } cases[] = {
      {"a file by name", false, false, false},
      {"an empty folder by name", true, false, false},
      {"a held file by name", false, true, false},
      {"a file by its handle", false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScratchFolder scratch;
    const fs::path path = c.folder ? scratch.path() / L"f" : scratch.Write(L"f", "x");
    if (c.folder) fs::create_directory(path);
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    struct Cleared {
      const fs::path& path;
      ~Cleared() { SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL); }
    } cleared{path};
    const UniqueHandle other(
        c.heldOpen ? CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)
                   : nullptr);
    ASSERT_EQ(bool(other), c.heldOpen);
    bool deleted = false;
    if (c.byHandle) {
      const UniqueHandle file(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                          FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
      ASSERT_TRUE(file);
      deleted = DeleteOpenFileEvenIfReadOnly(file.get());
    } else {
      deleted = DeleteEvenIfReadOnly(path.wstring());
    }
    const DWORD error = GetLastError();
    EXPECT_EQ(deleted, !c.heldOpen);
    EXPECT_EQ(fs::exists(path), c.heldOpen);
    if (c.heldOpen) {
      EXPECT_EQ(error, DWORD{ERROR_SHARING_VIOLATION});
      EXPECT_TRUE(GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY) << "the mark was not put back";
    }
  }
}

}  // namespace
}  // namespace qh

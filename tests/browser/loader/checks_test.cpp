/*
 * Tests the loader's checks and loading of its library, using copies of the test library written
 * to a scratch folder, some with header or version bytes changed. Each test gets a fresh global
 * loader, and tests that try several libraries rebuild it for each one. Each failing case shown
 * sets the Error status, an error message and one recorded message box. Later tests bind the
 * procedures, resolve a relative path against the executable's folder by watching the name
 * LoadLibraryExW receives, and report a library that will not load with the system's code and
 * text.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "browser/engine_fakes.h"
#include "browser/loader/loader.h"
#include "browser/runtime_layout.h"
#include "common/little_endian.h"
#include "common/path_text.h"
#include "common/unique_handle.h"
#include "support/import_patch.h"
#include "support/scratch.h"

namespace qh {
namespace {

std::string ReadBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The 32-bit little-endian value at byte 60 gives the PE header's offset; value_or(0) answers 0
// when the image is too short to hold it.
uint32_t PeOffset(const std::string& image) { return LittleEndianAt<uint32_t>(image, 60).value_or(0); }

void PutWord(std::string& image, size_t at, uint16_t value) { std::memcpy(&image[at], &value, 2); }
void PutLong(std::string& image, size_t at, uint32_t value) { std::memcpy(&image[at], &value, 4); }

// The test library with its machine type or file version changed.
std::string WithMachine(std::string image, uint16_t machine) {
  // The machine word sits 4 bytes past the PE header's start, right after its signature.
  PutWord(image, PeOffset(image) + 4, machine);
  return image;
}

// Patches the first occurrence of the signature bytes: the high half of the version goes 8 bytes
// past it and the low half 12 bytes past it. For example, high 0x00010000 and low (3405 << 16) |
// 77 read as 1.0.3405.77, as the expected log shows.
std::string WithFileVersion(std::string image, uint32_t high, uint32_t low) {
  const char signature[] = {'\xBD', '\x04', '\xEF', '\xFE'};
  size_t at = image.find(std::string(signature, 4));
  PutLong(image, at + 8, high);
  PutLong(image, at + 12, low);
  return image;
}

class LoaderLibraryTest : public testing::Test {
protected:
  // A fresh global loader per test; TearDown destroys it, so state never leaks between tests.
  void SetUp() override { GlobalLoaderInstance = new TWVLoader(); }
  void TearDown() override { DestroyGlobalLoaderInstance(); }
  TWVLoader& loader() { return *GlobalLoaderInstance; }

  // The unchanged test library's bytes, copied and altered per case.
  const std::string library_ = ReadBytes(test::FakeLibrary());
  test::ScratchFolder folder_;
  // Installed for the fixture's life, so failing checks answer their box without showing it and
  // the test can count the boxes.
  test::RecordingDialogs dialogs_;
};

TEST_F(LoaderLibraryTest, TheLoaderLibraryMustBeRecentEnoughAndFor64Bits) {
  struct Case {
    const char* name;
    std::string bytes;
    bool passes;
    std::wstring log;
  };
  const Case cases[] = {
      {"the required version for x64", library_, true, L""},
      {"a newer version", WithFileVersion(library_, 0x00020000, 0), true, L""},
      {"an older version", WithFileVersion(library_, 0x00010000, (3405u << 16) | 77), false,
       L"Unsupported WebView2Loader.dll version !\r\n"
       L"Expected WebView2Loader.dll version : 1.0.3405.78\r\n"
       L"Found WebView2Loader.dll version : 1.0.3405.77\r\n"},
      {"no version to read", "MZ and nothing else", false, L"WebView2Loader.dll file not found !\r\n"},
      {"a 32-bit library", WithMachine(library_, 0x14C), false,
       L"Wrong WebView2Loader.dll !\r\nUse the 32 bit loader DLL with 32 bits applications only.\r\n"},
      {"another processor", WithMachine(library_, 0xAA64), false, L"Unknown WebView2Loader.dll !\r\n"},
  };
  // Rebuilding the loader and clearing the boxes per case keeps one case's status, message or box
  // from leaking into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DestroyGlobalLoaderInstance();
    GlobalLoaderInstance = new TWVLoader();
    dialogs_.boxes.clear();
    loader().LoaderDllPath = folder_.Write(L"WebView2Loader.dll", c.bytes).wstring();
    EXPECT_EQ(loader().CheckLoaderDllVersion(), c.passes);
    EXPECT_EQ(loader().ErrorMessage(), c.log);
    EXPECT_EQ(loader().Status(), c.passes ? wvlsCreated : wvlsError);
    EXPECT_EQ(dialogs_.boxes.size(), c.passes ? 0u : 1u);
  }
  DestroyGlobalLoaderInstance();
  GlobalLoaderInstance = new TWVLoader();
  // A missing file gets the same "not found" message as a file with no version to read.
  loader().LoaderDllPath = (folder_.path() / L"missing.dll").wstring();
  EXPECT_FALSE(loader().CheckLoaderDllVersion());
  EXPECT_EQ(loader().ErrorMessage(), L"WebView2Loader.dll file not found !\r\n");
}

TEST_F(LoaderLibraryTest, AMachineTypeIsReadOnlyFromASoundHeader) {
  // Ends 5 bytes past the PE offset: the 4-byte signature fits but only one byte of the 2-byte
  // machine word does.
  std::string truncated = library_.substr(0, PeOffset(library_) + 5);
  std::string farOffset = library_;
  // Each copy breaks one rule of the header: an offset far past the end, a zero offset, and a
  // signature with its first byte overwritten.
  PutLong(farOffset, 60, 0xFFFFFFF0u);
  std::string zeroOffset = library_;
  PutLong(zeroOffset, 60, 0);
  std::string noSignature = library_;
  noSignature[PeOffset(library_)] = 'X';
  struct Case {
    const char* name;
    std::string bytes;
    bool readable;
  };
  const Case cases[] = {
      {"a sound library", library_, true},
      {"cut short inside the header", truncated, false},
      {"a header offset past the end", farOffset, false},
      {"no header offset", zeroOffset, false},
      {"no PE signature", noSignature, false},
      {"no MZ", "ZM" + library_.substr(2), false},
      {"shorter than a DOS header", "MZ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t machine = 0;
    EXPECT_EQ(TWVLoader::GetDLLHeaderMachine(folder_.Write(L"lib.dll", c.bytes).wstring(), machine),
              c.readable);
    if (c.readable) {
      // The sound library reports the machine that the "required version for x64" case accepts.
      EXPECT_EQ(machine, 0x8664);
    }
  }
  // A library whose header cannot be read (here: someone writes to it) passes
  // the processor check.
  loader().LoaderDllPath = folder_.Write(L"WebView2Loader.dll", library_).wstring();
  // A writer sharing every access stays open, so the header read fails while the test runs; the
  // version resource is still read, so the whole check passes.
  UniqueHandle writer(CreateFileW(loader().LoaderDllPath.c_str(), GENERIC_WRITE,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(writer);
  int32_t machine = 0;
  EXPECT_FALSE(TWVLoader::GetDLLHeaderMachine(loader().LoaderDllPath, machine));
  EXPECT_TRUE(loader().CheckLoaderDllVersion()) << testing::PrintToString(loader().ErrorMessage());
}

TEST_F(LoaderLibraryTest, FileVersionsComeFromTheVersionResource) {
  uint16_t major = 0, minor = 0, release = 0, build = 0;
  ASSERT_TRUE(TWVLoader::GetFileVersion(test::FakeLibrary().wstring(), major, minor, release, build));
  EXPECT_EQ(std::vector<int>({major, minor, release, build}), std::vector<int>({1, 0, 3405, 78}));
  // Packs major << 48, minor << 32, release << 16 and build, so 1.0.3405.78 gives (1 << 48) |
  // (3405 << 16) | 78.
  EXPECT_EQ(TWVLoader::GetExtendedFileVersion(test::FakeLibrary().wstring()),
            (uint64_t{1} << 48) | (uint64_t{3405} << 16) | 78);
  EXPECT_FALSE(TWVLoader::GetFileVersion((folder_.path() / L"none.dll").wstring(), major, minor,
                                         release, build));
}

TEST_F(LoaderLibraryTest, TheVendorLibraryRoad) {
  // Not loaded: nothing to bind, nothing said.
  EXPECT_FALSE(loader().LoadLibProcedures());
  EXPECT_EQ(loader().Status(), wvlsCreated);
  EXPECT_EQ(loader().ErrorMessage(), L"");

  // A library without the five exports.
  loader().LoaderDllPath = folder_.Write(L"WebView2Loader.dll", library_).wstring();
  // Loading alone succeeds and sets Loaded. Binding then fails, because the test library lacks the
  // five procedures, and sets Error, the message and one box. Unloading sets Unloaded.
  ASSERT_TRUE(loader().LoadWebView2Library());
  EXPECT_EQ(loader().Status(), wvlsLoaded);
  EXPECT_FALSE(loader().LoadLibProcedures());
  EXPECT_EQ(loader().Status(), wvlsError);
  EXPECT_EQ(loader().ErrorMessage(), L"There was a problem loading the library procedures\r\n");
  EXPECT_EQ(dialogs_.boxes.size(), 1u);
  loader().UnLoadWebView2Library();
  EXPECT_EQ(loader().Status(), wvlsUnloaded);
}

namespace named {
// Keeps the name handed to LoadLibraryExW, then calls the original function, which the patch
// stores in load.
std::wstring library;
decltype(&LoadLibraryExW) load = nullptr;
HMODULE WINAPI Load(LPCWSTR name, HANDLE file, DWORD flags) {
  library = name;
  return load(name, file, flags);
}
}  // namespace named

// The process's library search looks in no current folder: a loader library
// named relatively is handed to the system by its full path, counted from the
// executable's folder. The current folder belongs to the whole process: here it
// holds another library under the same relative name, which must not load.
TEST_F(LoaderLibraryTest, ARelativeLoaderLibraryIsLoadedFromTheProgramsFolder) {
  // A subfolder beside the executable holds the library that must load; expected is its full path.
  test::ScratchFolderBesideProgram besideProgram;
  const std::wstring sub = besideProgram.name();
  const std::filesystem::path expected = besideProgram.path() / L"WebView2Loader.dll";
  {
    std::ofstream(expected, std::ios::binary) << library_;
  }
  // A decoy with the same relative name below the scratch folder, which becomes the current folder
  // for every case.
  folder_.Write(sub + L"\\WebView2Loader.dll", library_);
  struct Case {
    const char* name;
    bool setCurrentDir;
    std::wstring path;
  };
  const Case cases[] = {
      {"a folder below the program's", false, sub + L"\\WebView2Loader.dll"},
      {"dot segments", false, L".\\" + sub + L"\\..\\" + sub + L"\\WebView2Loader.dll"},
      {"the program's folder made current for the load", true, sub + L"\\WebView2Loader.dll"},
  };
  // The current folder stays moved for the whole loop, so a name resolved against it would reach
  // the decoy and fail the path comparison.
  const test::ScopedCurrentFolder inFolder(folder_.path());
  ASSERT_TRUE(inFolder.moved());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DestroyGlobalLoaderInstance();
    GlobalLoaderInstance = new TWVLoader();
    loader().SetCurrentDir = c.setCurrentDir;
    loader().LoaderDllPath = c.path;
    named::library.clear();
    bool loaded = false;
    {
      // The patch ends before the unload. loaded is true only if the patch took effect and the
      // load succeeded, so a missing patch cannot pass unseen.
      const test::ScopedImportPatch patch("kernel32.dll", "LoadLibraryExW", reinterpret_cast<void*>(named::Load),
                                          reinterpret_cast<void**>(&named::load));
      loaded = patch.patched() && loader().LoadWebView2Library();
    }
    EXPECT_TRUE(loaded);
    EXPECT_EQ(loader().Status(), wvlsLoaded);
    // Case-insensitive, because the system may report the same path with different letter case.
    EXPECT_TRUE(SameTextIgnoreCase(named::library, expected.wstring())) << named::library;
    loader().UnLoadWebView2Library();
  }
}

TEST_F(LoaderLibraryTest, ALoaderLibraryThatWillNotLoadIsReportedWithTheSystemsReason) {
  // CheckFiles off skips the file checks, so StartWebView2 goes straight to loading the missing
  // library.
  loader().CheckFiles = false;
  loader().LoaderDllPath = (folder_.path() / L"missing.dll").wstring();
  EXPECT_FALSE(loader().StartWebView2());
  EXPECT_EQ(loader().Status(), wvlsError);
  EXPECT_EQ(loader().ErrorCode(), ERROR_MOD_NOT_FOUND);
  std::wstring message = loader().ErrorMessage();
  // The system's code is printed as eight hex digits after "0x"; only this start is fixed, because
  // the system's own text follows it.
  std::wstring expectedStart =
      L"Error loading " + loader().LoaderDllPath + L"\r\nError code : 0x0000007E\r\n";
  EXPECT_EQ(message.substr(0, expectedStart.size()), expectedStart);
  EXPECT_GT(message.size(), expectedStart.size() + 2) << "the system's own text follows";
  EXPECT_EQ(dialogs_.boxes.size(), 1u);
}

}  // namespace
}  // namespace qh

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "startup/library_search.h"
#include "support/scratch.h"

namespace qh {
namespace {

namespace fs = std::filesystem;

// A library named without its folder, planted in the current folder or beside
// the program, is not loaded; named by its full path it is, and the system's
// own libraries are still found by name.
TEST(LibrarySearch, ALibraryNamedWithoutItsFolderComesFromTheSystemOnly) {
  test::ScratchFolder current;
  const fs::path library = test::ProgramFolder() / L"EmbeddedBrowserWebView.dll";
  const fs::path inCurrent = current.path() / L"qh_planted_current.dll";
  fs::copy_file(library, inCurrent);
  const test::PlantedFile besideProgram(library, test::ProgramFolder() / L"qh_planted_beside.dll");
  HMODULE fromCurrent, fromBeside, byFullPath, system;
  {
    const test::ScopedCurrentFolder inside(current.path());
    ASSERT_TRUE(inside.moved());
    RestrictLibrarySearch();
    fromCurrent = LoadLibraryW(L"qh_planted_current.dll");
    fromBeside = LoadLibraryW(L"qh_planted_beside.dll");
    byFullPath = LoadLibraryW(inCurrent.c_str());
    system = LoadLibraryW(L"comctl32.dll");
  }
  EXPECT_EQ(fromCurrent, nullptr);
  EXPECT_EQ(fromBeside, nullptr);
  EXPECT_NE(byFullPath, nullptr);
  EXPECT_NE(system, nullptr);
  for (HMODULE module : {fromCurrent, fromBeside, byFullPath, system})
    if (module) FreeLibrary(module);
}

}  // namespace
}  // namespace qh

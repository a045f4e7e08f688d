#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace qh::test {

// A small library with a version resource: file version 1.0.3405.78, product
// version "139.0.3405.78". Built beside the tests.
std::filesystem::path FakeLibrary();

// Lays out <root>\<version>\EBWebView\x64\EmbeddedBrowserWebView.dll (a copy of
// `library`) and returns the version folder.
std::filesystem::path LayOutRuntimeFolder(const std::filesystem::path& root,
                                          std::wstring_view version,
                                          const std::filesystem::path& library = FakeLibrary());

// A fresh folder beside the test program (for names taken relative to the
// executable's folder), removed with everything in it.
class ScratchFolderBesideProgram {
public:
  ScratchFolderBesideProgram();
  ~ScratchFolderBesideProgram();
  ScratchFolderBesideProgram(const ScratchFolderBesideProgram&) = delete;
  ScratchFolderBesideProgram& operator=(const ScratchFolderBesideProgram&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::wstring name() const { return path_.filename().wstring(); }

private:
  std::filesystem::path path_;
};

}  // namespace qh::test

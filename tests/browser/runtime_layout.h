#pragma once
#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace qh::test {

// The runtime updater's identities of three release channels.
inline constexpr wchar_t kStableChannel[] = L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
inline constexpr wchar_t kBetaChannel[] = L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}";
inline constexpr wchar_t kCanaryChannel[] = L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}";

// What the updater records of an installed channel under `root` (below
// WOW6432Node in the 32-bit view): its installation folder, and its version.
void RegisterRuntimeFolder(HKEY root, bool view32, const wchar_t* channel,
                           const std::filesystem::path& folder);
void RegisterRuntimeVersion(HKEY root, bool view32, const wchar_t* channel,
                            const std::wstring& version);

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

/*
 * Builds what a test needs to imitate an installed runtime: registry values under the updater's
 * per-channel keys, a version folder whose engine library is a copy of a given DLL, and a uniquely
 * named scratch folder beside the test program that is removed with everything in it when the
 * object goes out of scope.
 */
#include "browser/runtime_layout.h"

#include <windows.h>

#include "browser/registry_redirect.h"
#include "support/scratch.h"

namespace qh::test {
namespace {

// view32 puts WOW6432Node after Software, so (true, L"Clients", c) gives
// Software\WOW6432Node\...\Clients\c and (false, ...) the same path without that step.
std::wstring UpdaterKey(bool view32, const wchar_t* kind, const wchar_t* channel) {
  return std::wstring(view32 ? L"Software\\WOW6432Node\\" : L"Software\\") +
         L"Microsoft\\EdgeUpdate\\" + kind + L"\\" + channel;
}

}  // namespace

void RegisterRuntimeFolder(HKEY root, bool view32, const wchar_t* channel,
                           const std::filesystem::path& folder) {
  SetRegistryText(root, UpdaterKey(view32, L"ClientState", channel), L"EBWebView", folder.wstring());
}

void RegisterRuntimeVersion(HKEY root, bool view32, const wchar_t* channel,
                            const std::wstring& version) {
  SetRegistryText(root, UpdaterKey(view32, L"Clients", channel), L"pv", version);
}

std::filesystem::path FakeLibrary() { return ProgramFolder() / L"qh_test_fake_library.dll"; }

std::filesystem::path LayOutRuntimeFolder(const std::filesystem::path& root,
                                          std::wstring_view version,
                                          const std::filesystem::path& library) {
  std::filesystem::path folder = root / version;
  std::filesystem::path engine = folder / L"EBWebView" / L"x64";
  // Creates every missing folder on the way and accepts ones already there; overwrite_existing
  // lets a test lay out the same version folder twice.
  std::filesystem::create_directories(engine);
  std::filesystem::copy_file(library, engine / L"EmbeddedBrowserWebView.dll",
                             std::filesystem::copy_options::overwrite_existing);
  return folder;
}

ScratchFolderBesideProgram::ScratchFolderBesideProgram() {
  // The process id and a per-process count keep folder names apart across test processes and
  // across objects in one run.
  static int counter = 0;
  path_ = ProgramFolder() / (L"qhrt_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                             std::to_wstring(++counter));
  std::filesystem::create_directories(path_);
}

ScratchFolderBesideProgram::~ScratchFolderBesideProgram() {
  // The error_code overload keeps the destructor from throwing when removal fails; anything left
  // behind is ignored.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace qh::test

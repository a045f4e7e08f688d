/*
 * Checks, before the engine starts, that a browser runtime and a loader library are present and
 * usable, and loads or frees that library, all as TWVLoader members. PerformFileChecks runs
 * CheckBrowserExecPath and, unless the internal loader is used, CheckLoaderDllVersion; each
 * reports through Fail and answers false. The runtime is sought in a given folder, else in the
 * updater's registry entries, the uninstall lists and the built-in locator in turn. The library's
 * version comes from its version resource and its machine from its PE header. Several members run
 * inside WithExceptionGuard, which supplies a default answer.
 */
#include <windows.h>

#include <array>
#include <optional>
#include <vector>

#include "browser/loader/loader.h"
#include "browser/loader/registry.h"
#include "browser/loader/runtime_search.h"
#include "browser/routines.h"
#include "common/failure.h"
#include "common/mapped_file.h"
#include "common/path_text.h"
#include "common/pe_image.h"
#include "common/system_error.h"
#include "common/text.h"

namespace qh {
namespace {

constexpr wchar_t kRuntimeDownloadPage[] =
    L"https://developer.microsoft.com/microsoft-edge/webview2/";

constexpr wchar_t kStableClientsKey[] =
    L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
constexpr wchar_t kStableClientsKey32[] =
    L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

constexpr uint16_t kMachineX86 = 0x14C;
constexpr uint16_t kMachineX64 = 0x8664;

// The checks and the library load run with the executable's folder as the
// current folder (when SetCurrentDir asks for it), so that a relative browser
// folder in the checks finds the files beside the program; the loader library
// counts from that folder anyway. The previous folder comes back afterwards.
class ScopedCurrentDirectory {
public:
  // An inactive scope neither reads nor changes the current folder, and its destructor does
  // nothing.
  explicit ScopedCurrentDirectory(bool active) {
    if (!active) return;
    DWORD length = GetCurrentDirectoryW(0, nullptr);
    previous_.resize(length);
    // The sizing call counts the terminator and the reading call does not, so this resize drops
    // it; a failed read leaves previous_ empty.
    previous_.resize(GetCurrentDirectoryW(length, previous_.data()));
    // The folder is changed only when the old one was read, so the destructor never sets an empty
    // path.
    active_ = !previous_.empty() && SetCurrentDirectoryW(GetModulePath().c_str());
  }
  ~ScopedCurrentDirectory() {
    if (active_) SetCurrentDirectoryW(previous_.c_str());
  }
  ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
  ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

private:
  std::wstring previous_;
  bool active_ = false;
};

std::wstring Lower(std::wstring text) {
  // Lowercasing both sides lets SearchInstalledProgram compare case-insensitively with a plain
  // find.
  if (!text.empty()) CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// For example, 1, 0, 3405, 78 gives "1.0.3405.78".
wvstring JoinVersion(uint16_t major, uint16_t minor, uint16_t release, uint16_t build) {
  return std::to_wstring(major) + L"." + std::to_wstring(minor) + L"." +
         std::to_wstring(release) + L"." + std::to_wstring(build);
}

}  // namespace

// A full path: the process's library search looks neither in the current
// folder nor in the program's. A relative one counts from the executable's
// folder, never from the current one, which belongs to the whole process and
// may be anywhere whatever SetCurrentDir says.
wvstring TWVLoader::LoaderLibraryPath() const {
  const wvstring named = LoaderDllPath.empty() ? L"WebView2Loader.dll" : LoaderDllPath;
  try {
    return ExpandFullPath(CombinePath(GetModulePath(), named));
  } catch (const Failure&) {
    return named;  // the load then fails with the system's reason
  }
}

bool TWVLoader::PerformFileChecks() {
  // With CheckFiles off every check is skipped and the answer is true.
  if (!CheckFiles) return true;
  ScopedCurrentDirectory folder(SetCurrentDir);
  // One folder scope covers both checks, and the loader version is checked only when the external
  // library will be loaded.
  return CheckBrowserExecPath() && (UseInternalLoader || CheckLoaderDllVersion());
}

bool TWVLoader::CheckBrowserExecPath() {
  return WithExceptionGuard(L"TWVLoader.CheckBrowserExecPath", false, [&] {
    // An explicit folder must contain msedgewebview2.exe; when it does not, no other source is
    // consulted.
    if (!BrowserExecPath.empty()) {
      if (FileExists(IncludeTrailingPathDelimiter(BrowserExecPath) + L"msedgewebview2.exe"))
        return true;
      Fail({L"The Browser Executable Folder doesn't exist."});
      return false;
    }
    // The updater's registry values are read first, then the uninstall lists are walked for an
    // entry matching both name and publisher.
    if (!InstalledRuntimeVersion().empty() ||
        SearchInstalledProgram(L"WebView2 Runtime", L"Microsoft Corporation"))
      return true;
    // The built-in locator is asked whatever UseInternalLoader says.
    LPWSTR version = nullptr;
    // found needs success plus a non-null, non-empty version string; the string is freed in every
    // case.
    bool found = SUCCEEDED(GetAvailableVersionInternal(nullptr, &version)) && version && *version;
    if (version) CoTaskMemFree(version);
    if (found) return true;
    Fail({L"WebView2 Runtime is not installed correctly.",
          L"Download and run the Evergreen Standalone Installer from ", kRuntimeDownloadPage});
    return false;
  });
}

bool TWVLoader::SearchInstalledProgram(std::wstring_view aName,
                                       std::wstring_view aPublisher) const {
  return WithExceptionGuard(L"TWVLoader.SearchInstalledProgram", false, [&] {
    struct UninstallList {
      HKEY root;
      const wchar_t* key;
    };
    static const UninstallList kLists[] = {
        {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall"},
        {HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\UnInstall"},
        {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
        {HKEY_CURRENT_USER, L"SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
    };
    // Matching is a case-insensitive substring search, so an empty name or publisher matches every
    // entry.
    const std::wstring name = Lower(std::wstring(aName));
    const std::wstring publisher = Lower(std::wstring(aPublisher));
    for (const UninstallList& list : kLists) {
      std::vector<std::wstring> programs = ReadOnlyRegistryKey(list.root, list.key).SubKeyNames();
      for (const std::wstring& program : programs) {
        // Each program key is opened by full path under the same root; a missing value reads as
        // empty.
        ReadOnlyRegistryKey entry(list.root, std::wstring(list.key) + L"\\" + program);
        std::wstring displayName = Lower(entry.ReadText(L"DisplayName", true).value_or(L""));
        std::wstring programPublisher = Lower(entry.ReadText(L"Publisher", true).value_or(L""));
        if (displayName.find(name) != std::wstring::npos &&
            programPublisher.find(publisher) != std::wstring::npos)
          return true;
      }
    }
    return false;
  });
}

bool TWVLoader::CheckLoaderDllVersion() {
  wvstring library = LoaderLibraryPath();
  uint16_t major = 0, minor = 0, release = 0, build = 0;
  bool readable = GetFileVersion(library, major, minor, release, build);
  const std::array<uint16_t, 4> found = {major, minor, release, build};
  const std::array<uint16_t, 4> required = {1, 0, 3405, 78};
  if (!readable || found < required) {
    if (readable)
      Fail({L"Unsupported WebView2Loader.dll version !",
            L"Expected WebView2Loader.dll version : " + ExpectedLoaderDllVersion(),
            L"Found WebView2Loader.dll version : " + JoinVersion(major, minor, release, build)});
    else
      Fail({L"WebView2Loader.dll file not found !"});
    return false;
  }
  int32_t machine = 0;
  // An unreadable header does not fail the check; only a readable machine field other than
  // kMachineX64 does.
  if (!GetDLLHeaderMachine(library, machine)) return true;
  if (machine == kMachineX64) return true;
  if (machine == kMachineX86)
    Fail({L"Wrong WebView2Loader.dll !", L"Use the 32 bit loader DLL with 32 bits applications only."});
  else
    Fail({L"Unknown WebView2Loader.dll !"});
  return false;
}

uint64_t TWVLoader::GetExtendedFileVersion(const wvstring& aFile) {
  return WithExceptionGuard(L"TWVLoader.GetExtendedFileVersion", uint64_t{0}, [&]() -> uint64_t {
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(aFile.c_str(), &ignored);
    if (size == 0) return 0;
    std::vector<BYTE> block(size);
    if (!GetFileVersionInfoW(aFile.c_str(), 0, size, block.data())) return 0;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    // The root block must be at least a whole VS_FIXEDFILEINFO before its fields are read.
    if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&info), &length) || !info ||
        length < sizeof(VS_FIXEDFILEINFO))
      return 0;
    // dwFileVersionMS holds major and minor and dwFileVersionLS release and build, so the packed
    // value runs high to low; 0 means unreadable.
    return (uint64_t{info->dwFileVersionMS} << 32) | info->dwFileVersionLS;
  });
}

bool TWVLoader::GetFileVersion(const wvstring& aFile, uint16_t& aMajor, uint16_t& aMinor,
                               uint16_t& aRelease, uint16_t& aBuild) {
  return WithExceptionGuard(L"TWVLoader.GetFileVersion", false, [&] {
    if (!FileExists(aFile)) return false;
    uint64_t version = GetExtendedFileVersion(aFile);
    // A file without a version resource reads as 0 and counts as unreadable, like a missing file.
    if (version == 0) return false;
    // For example, 0x000100000D4D004E splits by shifts of 48, 32, 16 and 0, each truncated to 16
    // bits, into 1, 0, 3405 and 78.
    aMajor = static_cast<uint16_t>(version >> 48);
    aMinor = static_cast<uint16_t>(version >> 32);
    aRelease = static_cast<uint16_t>(version >> 16);
    aBuild = static_cast<uint16_t>(version);
    return true;
  });
}

bool TWVLoader::GetDLLHeaderMachine(const wvstring& aFile, int32_t& aMachine) {
  return WithExceptionGuard(L"TWVLoader.GetDLLHeaderMachine", false, [&] {
    if (!FileExists(aFile)) return false;
    MappedFile file;
    if (!file.Open(aFile)) return false;
    std::optional<uint16_t> machine = ReadPeImage(file.bytes()).machine;
    if (!machine) return false;
    aMachine = *machine;
    return true;
  });
}

bool TWVLoader::LoadWebView2Library() {
  // Nothing is loaded with the internal loader, and a repeated call keeps the handle already held.
  if (UseInternalLoader || FLibHandle) return true;
  return WithExceptionGuard(L"TWVLoader.LoadWebView2Library", false, [&] {
    // The library is loaded under the same current folder the checks used.
    ScopedCurrentDirectory folder(SetCurrentDir);
    FStatus = wvlsLoading;
    wvstring library = LoaderLibraryPath();
    FLibHandle = LoadLibraryByFullPath(library);
    if (FLibHandle) {
      FStatus = wvlsLoaded;
      return true;
    }
    // GetLastError is read right after the failed load, before Fail or any formatting can change
    // it.
    DWORD error = GetLastError();
    FError = error;
    Fail({L"Error loading " + library, L"Error code : 0x" + Hex8(error), SystemErrorText(error)});
    return false;
  });
}

void TWVLoader::UnLoadWebView2Library() {
  WithExceptionGuard(L"TWVLoader.UnLoadWebView2Library", false, [&] {
    // Nothing is freed with the internal loader or without a handle, and then the status stays as
    // it was.
    if (UseInternalLoader || !FLibHandle) return false;
    FreeLibrary(FLibHandle);
    FLibHandle = nullptr;
    FStatus = wvlsUnloaded;
    return true;
  });
}

// The first entry with a usable pv value wins; each root is tried in both its plain and
// WOW6432Node forms.
wvstring TWVLoader::InstalledRuntimeVersion() const {
  struct UpdaterEntry {
    bool hklm;
    const wchar_t* key;
  };
  // A per-user installation wins over a per-machine one.
  static constexpr UpdaterEntry kEntries[] = {
      {false, kStableClientsKey}, {false, kStableClientsKey32},
      {true, kStableClientsKey}, {true, kStableClientsKey32}};
  wvstring version;
  for (const UpdaterEntry& entry : kEntries)
    if (CheckInstalledRuntimeRegEntry(entry.hklm, entry.key, version)) return version;
  return {};
}

bool TWVLoader::CheckInstalledRuntimeRegEntry(bool aUseHKLM, const wchar_t* aKey,
                                              wvstring& aVersion) const {
  // aVersion is cleared outside the guard, so an exception also leaves it empty.
  aVersion.clear();
  return WithExceptionGuard(L"TWVLoader.CheckInstalledRuntimeRegEntry", false, [&] {
    ReadOnlyRegistryKey key(aUseHKLM ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, aKey);
    // A missing value reads as empty and is rejected below.
    std::wstring version = key.ReadText(L"pv", true).value_or(L"");
    // The updater leaves "0.0.0.0" behind when it removes the runtime.
    if (version.empty() || version == L"0.0.0.0") return false;
    aVersion = version;
    return true;
  });
}

}  // namespace qh

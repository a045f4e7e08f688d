/*
 * Locates the embedded browser runtime's engine library and reports its version. Overrides come
 * first: ReadLoaderOverride checks an environment variable, then the policy and loader-override
 * registry keys, each looked up by app user model id, then executable name, then "*". With no
 * folder given, SearchInstalledRuntime walks the release channels and tries the updater's
 * ClientState keys, then (on Windows 8 or later) the current package's dependencies. A folder is
 * accepted only through CheckRuntimeFolder, which demands a minimum version, an absolute path and
 * an existing library file. GetAvailableVersionInternal and CompareVersionsInternal expose this
 * search and ParseVersionString as the built-in locator's entry points.
 */
#include "browser/loader/runtime_search.h"

#include <cwchar>
#include <vector>

#include "browser/loader/app_model.h"
#include "browser/loader/registry.h"
#include "browser/routines.h"
#include "common/log.h"
#include "common/module_path.h"
#include "common/text.h"

namespace qh {
namespace {

// One channel, found either as a subkey named by updaterGuid below each ClientState key or as a
// package whose family name matches packageFamilyName case-insensitively; name is appended to the
// reported version text.
struct ReleaseChannel {
  const wchar_t* updaterGuid;
  const wchar_t* packageFamilyName;
  const wchar_t* name;  // in version texts; empty for stable
};

// In search order for the stable preference; the canary preference walks it backwards.
constexpr ReleaseChannel kReleaseChannels[] = {
    {L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}", L"Microsoft.WebView2Runtime.Stable_8wekyb3d8bbwe", L""},
    {L"{2CD8A007-E189-409D-A2C8-9AF4EF3C72AA}", L"Microsoft.WebView2Runtime.Beta_8wekyb3d8bbwe", L"beta"},
    {L"{0D50BFEC-CD6A-4F9A-964C-C7416E3ACB10}", L"Microsoft.WebView2Runtime.Dev_8wekyb3d8bbwe", L"dev"},
    {L"{65C35B14-6C1D-4122-AC46-7148CC9D6497}", L"Microsoft.WebView2Runtime.Canary_8wekyb3d8bbwe", L"canary"},
    {L"{BE59E8FD-089A-411B-A3B0-051D9E417818}", L"Microsoft.WebView2Runtime.Internal_8wekyb3d8bbwe", L"internal"},
};

// Policy layout: the subkey is the setting name and the value name is the application;
// DoesPolicyExistInRoot only checks that this key opens.
constexpr wchar_t kPolicyKey[] = L"Software\\Policies\\Microsoft\\Edge\\WebView2\\";
// Override layout: the subkey is the application and the value name is the setting.
constexpr wchar_t kLoaderOverrideKey[] =
    L"Software\\Policies\\Microsoft\\EmbeddedBrowserWebView\\LoaderOverride\\";

// Where the runtime updater records each channel's installation, in the order
// the search tries them: per-user before per-machine, the 64-bit view first.
struct ClientStateKey {
  HKEY root;
  const wchar_t* path;
};
// The first key that yields a valid folder wins, so a per-user install of a channel shadows a
// per-machine one of the same channel.
const ClientStateKey kClientStateKeys[] = {
    {HKEY_CURRENT_USER, L"Software\\Microsoft\\EdgeUpdate\\ClientState\\"},
    {HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\EdgeUpdate\\ClientState\\"},
    {HKEY_CURRENT_USER, L"Software\\WOW6432Node\\Microsoft\\EdgeUpdate\\ClientState\\"},
    {HKEY_LOCAL_MACHINE, L"Software\\WOW6432Node\\Microsoft\\EdgeUpdate\\ClientState\\"},
};

// Set by every ReadLoaderOverride before ReadOverrideFromRoot reads it.
bool gPolicyKeysPresent = false;

// A drive with its root ("C:\") or a network or device path ("\\").
bool IsAbsoluteFolder(std::wstring_view aFolder) {
  auto isLetter = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); };
  // Needs at least three units: "C:\" passes; "C:" and the drive-relative "C:foo" fail, and so
  // does "\foo", which is rooted on the current drive; "\\server" passes by the second test.
  return aFolder.size() > 2 &&
         ((isLetter(aFolder[0]) && aFolder[1] == L':' && aFolder[2] == L'\\') || aFolder.starts_with(L"\\\\"));
}

// Reads one text value from the key formed by the layout's prefix plus aName. An empty name, a
// missing key or an empty value all count as no override, so the caller moves on to the next
// candidate.
bool ReadOverrideFromRegistry(const std::wstring& aName, HKEY aRoot, const std::wstring& aValueName,
                              wvstring& aValue, bool aPolicyLayout) {
  if (aName.empty()) return false;
  return WithExceptionGuard(L"ReadOverrideFromRegistry", false, [&] {
    ReadOnlyRegistryKey key(aRoot, (aPolicyLayout ? kPolicyKey : kLoaderOverrideKey) + aName);
    if (!key) return false;
    std::optional<std::wstring> value = key.ReadText(aValueName.c_str(), false);
    if (!value || value->empty()) return false;
    aValue = *value;
    return true;
  });
}

// True when the policy key itself opens below aRoot, whether or not it holds any setting; that
// alone makes ReadOverrideFromRoot use the per-setting layout.
bool DoesPolicyExistInRoot(HKEY aRoot) {
  return WithExceptionGuard(L"DoesPolicyExistInRoot", false,
                            [&] { return static_cast<bool>(ReadOnlyRegistryKey(aRoot, kPolicyKey)); });
}

std::wstring ExecutableFileName() {
  std::wstring path = RunningExecutablePath();
  // With no separator, find_last_of gives npos and npos + 1 wraps to 0, so the whole path comes
  // back unchanged.
  return path.substr(path.find_last_of(L"\\/") + 1);
}

// Tries the application names from most to least specific (model id, executable file name, then
// "*") and stops at the first non-empty value.
bool ReadOverrideFromRoot(const wchar_t* aSettingName, HKEY aRoot, wvstring& aValue,
                          bool aPolicyLayout) {
  std::wstring userModelId;
  GetAppUserModelId(userModelId);
  const std::wstring applicationNames[] = {userModelId, ExecutableFileName(), L"*"};
  for (const std::wstring& application : applicationNames) {
    // With policy keys the key is per setting and the value per application;
    // otherwise the key is per application and the value per setting.
    bool hit = gPolicyKeysPresent && aPolicyLayout
                   ? ReadOverrideFromRegistry(aSettingName, aRoot, application, aValue, true)
                   : ReadOverrideFromRegistry(application, aRoot, aSettingName, aValue, aPolicyLayout);
    if (hit) return true;
  }
  return false;
}

// Reads the folder from the EBWebView value under aKey and takes its last component as the version
// text. It succeeds only if that text parses and CheckRuntimeFolder accepts the folder, which also
// turns aPath into the library's path.
bool FindInstalledClientDllForChannel(const std::wstring& aKey, HKEY aRoot, wvstring& aVersionText,
                                      wvstring& aPath) {
  return WithExceptionGuard(L"FindInstalledClientDllForChannel", false, [&] {
    ReadOnlyRegistryKey key(aRoot, aKey);
    if (!key) return false;
    aPath = key.ReadText(L"EBWebView", true).value_or(L"");
    if (aPath.empty()) return false;
    // The installation folder is named after the runtime's version.
    std::wstring_view folder = aPath;
    while (!folder.empty() && folder.back() == L'\\') folder.remove_suffix(1);
    // Example: "C:\Runtime\120.0.2210.91\\" is stripped to "C:\Runtime\120.0.2210.91", giving
    // "120.0.2210.91"; with no backslash left, npos + 1 wraps to 0 and the whole text is taken.
    aVersionText = std::wstring(folder.substr(folder.find_last_of(L'\\') + 1));
    std::optional<TRuntimeVersion> version = ParseVersionString(aVersionText);
    return version && CheckRuntimeFolder(*version, aPath);
  });
}

// Separates a process with no package identity, which ends the whole search with E_FAIL, from a
// packaged process that merely lacks this channel.
enum class PackageSearch { NotFound, Found, NoPackageIdentity };

// Calls getCurrentPackageInfo twice, first for the buffer size and then for the records. The first
// record whose family name matches the channel decides the result.
PackageSearch FindInstalledPackageForChannel(const AppModelFunctions& functions,
                                             const ReleaseChannel& channel, wvstring& aPath,
                                             wvstring& aVersionText) {
  UINT32 length = 0;
  UINT32 count = 0;
  LONG answer = functions.getCurrentPackageInfo(1, &length, nullptr, &count);
  if (answer == kAppModelErrorNoPackage) return PackageSearch::NoPackageIdentity;
  // The size query is expected to fail with ERROR_INSUFFICIENT_BUFFER; any other answer, or a zero
  // size, leaves nothing to read.
  if (answer != ERROR_INSUFFICIENT_BUFFER || length == 0) return PackageSearch::NotFound;
  // Package records with their texts after them; 8-byte aligned for the pointers.
  std::vector<uint64_t> buffer((length + 7) / 8);
  // Rounding up keeps the buffer at least length bytes: a length of 90 gives 12 words, 96 bytes.
  if (functions.getCurrentPackageInfo(1, &length, reinterpret_cast<BYTE*>(buffer.data()), &count) !=
          ERROR_SUCCESS ||
      count == 0)
    return PackageSearch::NotFound;
  const auto* packages = reinterpret_cast<const AppModelPackageInfo*>(buffer.data());
  for (UINT32 i = 0; i < count; ++i) {
    const AppModelPackageInfo& package = packages[i];
    if (!package.packageFamilyName ||
        _wcsicmp(package.packageFamilyName, channel.packageFamilyName) != 0)
      continue;
    const AppModelPackageVersion& v = package.packageId.version;
    TRuntimeVersion version = {v.Major, v.Minor, v.Build, v.Revision};
    aPath = package.path ? package.path : L"";
    // A matching package whose folder fails the checks ends this channel's package search; later
    // records are not examined.
    if (!CheckRuntimeFolder(version, aPath)) return PackageSearch::NotFound;
    // Formatted as four dot-separated numbers so that ParseVersionString reads it back.
    aVersionText = std::to_wstring(v.Major) + L"." + std::to_wstring(v.Minor) + L"." +
                   std::to_wstring(v.Build) + L"." + std::to_wstring(v.Revision);
    return PackageSearch::Found;
  }
  return PackageSearch::NotFound;
}

}  // namespace

// Parses four dot-separated runs of decimal digits from the left. "120.0.2210.91 beta" gives {120,
// 0, 2210, 91} and the " beta" is ignored; "120.0" fails at the missing third part;
// "4294967296.0.0.0" fails because the first part exceeds UINT32_MAX.
std::optional<TRuntimeVersion> ParseVersionString(std::wstring_view aText) {
  TRuntimeVersion version{};
  for (size_t part = 0; part < version.size(); ++part) {
    // Digits only, each part within 32 bits: a sign, a hexadecimal prefix or an
    // overflowing part would otherwise read as some other version.
    size_t digits = 0;
    uint64_t value = 0;
    while (digits < aText.size() && aText[digits] >= L'0' && aText[digits] <= L'9') {
      value = value * 10 + static_cast<uint64_t>(aText[digits] - L'0');
      // Checked after each digit, so value never exceeds 10 * UINT32_MAX + 9 and cannot overflow
      // 64 bits.
      if (value > UINT32_MAX) return std::nullopt;
      ++digits;
    }
    if (digits == 0) return std::nullopt;
    version[part] = static_cast<uint32_t>(value);
    aText.remove_prefix(digits);
    if (part + 1 == version.size()) break;  // whatever follows the fourth is ignored
    if (aText.empty() || aText.front() != L'.') return std::nullopt;
    aText.remove_prefix(1);
  }
  return version;
}

// std::array compares lexicographically, so {86, 0, 615, 999} is too old and {86, 0, 616, 0} is
// enough.
bool CheckRuntimeFolder(const TRuntimeVersion& aVersion, wvstring& aPath) {
  if (aVersion < kMinimumRuntimeVersion) return false;
  // A relative folder would be looked for below whatever the current folder is.
  if (!IsAbsoluteFolder(aPath)) {
    DebugLog(L"CheckRuntimeFolder: the relative runtime folder " + aPath + L" is refused");
    return false;
  }
  // aPath is rewritten before the existence test, so after a missing-file failure it names the
  // library rather than the folder.
  aPath = IncludeTrailingPathDelimiter(aPath) + kEngineLibraryRelativePath;
  return FileExists(aPath);
}

// A non-empty environment variable wins outright, before any registry read. After that the order
// is policy layout in HKLM, then HKCU, then override layout in HKLM, then HKCU, and the first hit
// wins.
bool ReadLoaderOverride(const wchar_t* aEnvironmentVariable, const wchar_t* aSettingName,
                        wvstring& aValue) {
  wvstring fromEnvironment = GetEnvironmentText(aEnvironmentVariable);
  if (!fromEnvironment.empty()) {
    aValue = fromEnvironment;
    return true;
  }
  // Recomputed on each call that reaches the registry, so ReadOverrideFromRoot always sees the
  // registry's current state.
  gPolicyKeysPresent =
      DoesPolicyExistInRoot(HKEY_CURRENT_USER) || DoesPolicyExistInRoot(HKEY_LOCAL_MACHINE);
  return ReadOverrideFromRoot(aSettingName, HKEY_LOCAL_MACHINE, aValue, true) ||
         ReadOverrideFromRoot(aSettingName, HKEY_CURRENT_USER, aValue, true) ||
         ReadOverrideFromRoot(aSettingName, HKEY_LOCAL_MACHINE, aValue, false) ||
         ReadOverrideFromRoot(aSettingName, HKEY_CURRENT_USER, aValue, false);
}

HRESULT ReadEnvironmentOverrides(wvstring& aBrowserFolder, wvstring& aUserDataDir) {
  wvstring value;
  // Each ReadLoaderOverride call overwrites value only on a hit, and the later calls reuse the
  // same variable.
  if (ReadLoaderOverride(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", L"browserExecutableFolder", value)) {
    // Whoever sets the environment or a policy chooses the engine library the
    // program loads: only a folder that means one place wherever the program
    // runs is taken.
    if (!IsAbsoluteFolder(value)) {
      DebugLog(L"ReadEnvironmentOverrides: the relative engine folder " + value + L" is refused");
      return kRelativeEngineFolderRefused;
    }
    aBrowserFolder = value;
  }
  if (ReadLoaderOverride(L"WEBVIEW2_USER_DATA_FOLDER", L"userDataFolder", value))
    aUserDataDir = value;
  // Read like the others, but no text of it selects another search order.
  ReadLoaderOverride(L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", L"releaseChannelPreference", value);
  return S_OK;
}

// Walks kReleaseChannels in table order for any preference except kCanary, which walks it
// backwards. For each channel, every ClientState key is tried before the package query.
// aChannelName is set before each channel's attempts, so on success it names the channel found.
HRESULT SearchInstalledRuntime(wvstring& aLibraryPath, TWebView2ReleaseChannelPreference aPreference,
                               wvstring& aVersionText, wvstring& aChannelName) {
  AppModelFunctions functions = CurrentAppModelFunctions();
  // Before Windows 8 the package query is skipped and only the registry is searched.
  if (!functions.windows8OrLater) functions.getCurrentPackageInfo = nullptr;
  constexpr size_t channelCount = std::size(kReleaseChannels);
  for (size_t pass = 0; pass < channelCount; ++pass) {
    const ReleaseChannel& channel =
        kReleaseChannels[aPreference == kCanary ? channelCount - 1 - pass : pass];
    aChannelName = channel.name;
    for (const ClientStateKey& key : kClientStateKeys)
      if (FindInstalledClientDllForChannel(key.path + std::wstring(channel.updaterGuid), key.root,
                                           aVersionText, aLibraryPath))
        return S_OK;
    if (!functions.getCurrentPackageInfo) continue;
    switch (FindInstalledPackageForChannel(functions, channel, aLibraryPath, aVersionText)) {
      case PackageSearch::Found: return S_OK;
      // No package identity returns E_FAIL at once; later channels' registry keys are not tried.
      case PackageSearch::NoPackageIdentity: return E_FAIL;
      case PackageSearch::NotFound: break;
    }
  }
  // Nothing found: the candidates' paths were all rejected, so none may be
  // passed on as if it were a runtime.
  aLibraryPath.clear();
  aVersionText.clear();
  return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

// A relative folder is joined to the executable's folder, which GetModulePath returns with its
// trailing backslash: "rt" beside "C:\App\app.exe" becomes "C:\App\rt".
HRESULT ResolveExplicitRuntimeFolder(const wvstring& aFolder, wvstring& aLibraryPath) {
  wvstring folder = aFolder;
  if (!IsAbsoluteFolder(aFolder)) {
    wvstring executableFolder = GetModulePath();
    // An empty module path means the lookup failed, so the thread's last error is reported.
    if (executableFolder.empty()) return LastErrorAsHResult();
    folder = executableFolder + aFolder;
  }
  aLibraryPath = IncludeTrailingPathDelimiter(folder) + kEngineLibraryRelativePath;
  return FileExists(aLibraryPath) ? S_OK : HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
}

// Uses the size-then-data pair GetFileVersionInfoSizeW / GetFileVersionInfoW, then reads
// ProductVersion from one fixed string-table path in the resource.
HRESULT GetLibraryProductVersion(const wvstring& aFile, wvstring& aVersion) {
  aVersion.clear();
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(aFile.c_str(), &ignored);
  if (size == 0) return LastErrorAsHResult();
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(aFile.c_str(), 0, size, block.data())) return LastErrorAsHResult();
  wchar_t* text = nullptr;
  UINT length = 0;
  // Cleared first so that a query that fails or yields nothing without setting an error makes
  // LastErrorAsHResult fall back to E_FAIL rather than a stale code.
  SetLastError(ERROR_SUCCESS);
  if (!VerQueryValueW(block.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                      reinterpret_cast<void**>(&text), &length) ||
      !text || length == 0)
    return LastErrorAsHResult();
  // length counts the terminator, and wcsnlen stops at the first null within it.
  aVersion.assign(text, wcsnlen(text, length));
  return aVersion.empty() ? E_FAIL : S_OK;
}

// Resolves the runtime as loading does: overrides first, then either the explicit folder's library
// with its file product version, or the installed search in stable order. The result, such as
// "120.0.2210.91 beta", is allocated by StringToCoTaskMem.
HRESULT STDMETHODCALLTYPE GetAvailableVersionInternal(LPCWSTR aBrowserExecutableFolder,
                                                      LPWSTR* aVersionInfo) {
  if (!aVersionInfo) return E_POINTER;
  *aVersionInfo = nullptr;
  return WithExceptionGuard(L"GetAvailableVersionInternal", E_UNEXPECTED, [&]() -> HRESULT {
    wvstring folder = aBrowserExecutableFolder ? aBrowserExecutableFolder : L"";
    wvstring userDataDir;
    // A refused relative override fails the call with kRelativeEngineFolderRefused; no search is
    // run in its place.
    if (HRESULT refused = ReadEnvironmentOverrides(folder, userDataDir); FAILED(refused)) return refused;
    wvstring libraryPath;
    wvstring version;
    wvstring channelName;
    HRESULT result = folder.empty()
                         ? SearchInstalledRuntime(libraryPath, kStable, version, channelName)
                         : ResolveExplicitRuntimeFolder(folder, libraryPath);
    if (SUCCEEDED(result) && !folder.empty()) result = GetLibraryProductVersion(libraryPath, version);
    if (FAILED(result)) return result;
    if (version.empty()) return E_FAIL;
    // The appended channel name still lets ParseVersionString read the text, since anything after
    // the fourth part is ignored.
    if (!channelName.empty()) version += L" " + channelName;
    *aVersionInfo = StringToCoTaskMem(version);
    return *aVersionInfo ? S_OK : E_OUTOFMEMORY;
  });
}

HRESULT STDMETHODCALLTYPE CompareVersionsInternal(LPCWSTR aVersion1, LPCWSTR aVersion2,
                                                  int* aResult) {
  if (!aResult) return E_POINTER;
  if (!aVersion1 || !aVersion2) return E_INVALIDARG;
  std::optional<TRuntimeVersion> first = ParseVersionString(aVersion1);
  if (!first) return E_INVALIDARG;
  std::optional<TRuntimeVersion> second = ParseVersionString(aVersion2);
  if (!second) return E_INVALIDARG;
  *aResult = *first > *second ? 1 : (*first < *second ? -1 : 0);
  return S_OK;
}

}  // namespace qh

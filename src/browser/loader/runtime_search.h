#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "browser/types.h"

namespace qh {

// A runtime version: major, minor, build, patch; compared from the left.
using TRuntimeVersion = std::array<uint32_t, 4>;

constexpr TRuntimeVersion kMinimumRuntimeVersion = {86, 0, 616, 0};

// The engine library below a runtime folder.
inline constexpr wchar_t kEngineLibraryRelativePath[] = L"EBWebView\\x64\\EmbeddedBrowserWebView.dll";

// Four dot-separated decimal numbers; anything after the fourth is ignored.
std::optional<TRuntimeVersion> ParseVersionString(std::wstring_view aText);

// A runtime folder counts when its version is new enough, it is absolute and it
// holds the engine library; `aPath` becomes the library's path only when the
// version and the folder pass.
bool CheckRuntimeFolder(const TRuntimeVersion& aVersion, wvstring& aPath);

// Overrides from the environment variables and the policy or loader-override
// registry keys. `aSettingName` is one of "browserExecutableFolder",
// "userDataFolder", "releaseChannelPreference".
bool ReadLoaderOverride(const wchar_t* aEnvironmentVariable, const wchar_t* aSettingName,
                        wvstring& aValue);

// What an override that names a relative engine folder answers.
inline const HRESULT kRelativeEngineFolderRefused = HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME);

// Applies the runtime-folder and user-data-folder overrides; the channel
// preference is looked up too but changes nothing (the search runs in stable
// order). A relative engine folder is refused and nothing is changed.
HRESULT ReadEnvironmentOverrides(wvstring& aBrowserFolder, wvstring& aUserDataDir);

// Finds an installed runtime channel by channel; on success the engine library's
// path, its version text and the channel's name ("" for stable).
HRESULT SearchInstalledRuntime(wvstring& aLibraryPath, TWebView2ReleaseChannelPreference aPreference,
                               wvstring& aVersionText, wvstring& aChannelName);

// The engine library below a runtime folder named explicitly; a relative folder
// (the caller's own, never an override's) counts from the executable's folder.
HRESULT ResolveExplicitRuntimeFolder(const wvstring& aFolder, wvstring& aLibraryPath);

HRESULT GetLibraryProductVersion(const wvstring& aFile, wvstring& aVersion);

// Entry points of the built-in locator that need no engine interface.
HRESULT STDMETHODCALLTYPE GetAvailableVersionInternal(LPCWSTR aBrowserExecutableFolder,
                                                      LPWSTR* aVersionInfo);
HRESULT STDMETHODCALLTYPE CompareVersionsInternal(LPCWSTR aVersion1, LPCWSTR aVersion2,
                                                  int* aResult);

}  // namespace qh

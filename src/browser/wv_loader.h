#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "browser/wv_loader_options.h"
#include "browser/wv_types.h"

namespace qh {

class TWVLoader;

using TLoaderNotifyEvent = std::function<void(TWVLoader* Sender)>;

// The one component that prepares the engine for the whole process: it checks
// that a usable runtime is present, binds the engine's entry points and asks the
// engine for the shared environment. Its read-write properties are the fields of
// TWVLoaderOptions.
class TWVLoader : public TWVLoaderOptions {
public:
  TWVLoader();
  virtual ~TWVLoader();
  TWVLoader(const TWVLoader&) = delete;
  TWVLoader& operator=(const TWVLoader&) = delete;

  TWV2LoaderStatus Status() const { return FStatus; }
  bool Initialized() const { return FStatus == wvlsInitialized; }
  bool InitializationError() const { return FStatus == wvlsError; }
  // Every error-log line, each followed by CR LF.
  wvstring ErrorMessage() const;
  int64_t ErrorCode() const { return FError; }
  float DeviceScaleFactor() const { return FDeviceScaleFactor; }
  wvstring CustomCommandLineSwitches() const { return qh::CustomCommandLineSwitches(*this); }
  // The installed runtime's version from the updater's registry entries; empty
  // when no runtime is installed.
  wvstring InstalledRuntimeVersion() const;

  void AppendErrorLog(std::wstring_view aText);
  virtual void UpdateDeviceScaleFactor();

  // The start-up checks, in the order StartWebView2 runs them.
  bool PerformFileChecks();
  bool CheckBrowserExecPath();
  bool SearchInstalledProgram(std::wstring_view aName, std::wstring_view aPublisher) const;
  bool CheckLoaderDllVersion();
  bool LoadWebView2Library();
  void UnLoadWebView2Library();
  bool CheckInstalledRuntimeRegEntry(bool aUseHKLM, const wchar_t* aKey, wvstring& aVersion) const;

  // File versions: major-minor in the high half, release-build in the low half.
  static uint64_t GetExtendedFileVersion(const wvstring& aFile);
  static bool GetFileVersion(const wvstring& aFile, uint16_t& aMajor, uint16_t& aMinor,
                             uint16_t& aRelease, uint16_t& aBuild);
  static bool GetDLLHeaderMachine(const wvstring& aFile, int32_t& aMachine);

protected:
  // A modal, top-most error box, unless ShowMessageDlg is off.
  void ShowErrorDlg(std::wstring_view aText) const;
  void Fail(std::initializer_list<std::wstring_view> aLines, bool aShowDialog = true);
  wvstring LoaderLibraryPath() const;

  TWV2LoaderStatus FStatus = wvlsCreated;
  HMODULE FLibHandle = nullptr;
  std::vector<wvstring> FErrorLog;
  int64_t FError = 0;
  bool FLocalCOMInitMade = false;
  float FDeviceScaleFactor = 1.0f;
};

// The process's one loader; every browser takes the shared environment from it.
extern TWVLoader* GlobalLoaderInstance;
void DestroyGlobalLoaderInstance();

}  // namespace qh

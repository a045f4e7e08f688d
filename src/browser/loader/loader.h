#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "browser/events.h"
#include "browser/loader/options.h"
#include "browser/types.h"
#include "browser/wrappers/environment_options.h"
#include "common/com_ptr.h"
#include "engine_api/engine_api.h"

namespace qh {

class TWVLoader;
class TCoreWebView2Environment;

using TLoaderNotifyEvent = std::function<void(TWVLoader* Sender)>;
using TLoaderNewBrowserVersionAvailableEvent =
    std::function<void(TWVLoader* Sender, ICoreWebView2Environment* aEnvironment)>;
using TLoaderBrowserProcessExitedEvent =
    std::function<void(TWVLoader* Sender, ICoreWebView2Environment* aEnvironment,
                       ICoreWebView2BrowserProcessExitedEventArgs* aArgs)>;
using TLoaderProcessInfosChangedEvent =
    std::function<void(TWVLoader* Sender, ICoreWebView2Environment* aEnvironment)>;
using TLoaderGetCustomSchemesEvent =
    std::function<void(TWVLoader* Sender, TWVCustomSchemeInfoArray& aCustomSchemes)>;

// The one component that prepares the engine for the whole process: it checks
// that a usable runtime is present, binds the engine's entry points, turns its
// options into switches and an options object and asks the engine for the
// shared environment, which every browser then takes from it. Its read-write
// properties are the fields of TWVLoaderOptions.
class TWVLoader : public TWVLoaderOptions, public IWVLoaderEvents {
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
  wvstring AvailableBrowserVersion() const;
  wvstring AvailableBrowserVersionWithOptions() const;

  // Forwarded to the environment once the engine has created it.
  ICoreWebView2Environment* Environment() const;
  bool SupportsCompositionController() const;
  bool SupportsControllerOptions() const;
  ComPtr<ICoreWebView2ProcessInfoCollection> ProcessInfos() const;
  wvstring FailureReportFolderPath() const;

  TLoaderNotifyEvent OnEnvironmentCreated;
  TLoaderNotifyEvent OnInitializationError;
  TLoaderGetCustomSchemesEvent OnGetCustomSchemes;
  TLoaderNewBrowserVersionAvailableEvent OnNewBrowserVersionAvailable;
  TLoaderBrowserProcessExitedEvent OnBrowserProcessExited;
  TLoaderProcessInfosChangedEvent OnProcessInfosChanged;

  // True when the environment request went to the engine; the environment
  // arrives later through the message loop (Initialized or InitializationError).
  bool StartWebView2();
  bool CompareVersions(const wvstring& aVersion1, const wvstring& aVersion2, int32_t& aCompRslt) const;
  void AppendErrorLog(std::wstring_view aText);
  virtual void UpdateDeviceScaleFactor();

  // The start-up steps, in the order StartWebView2 runs them.
  bool PerformFileChecks();
  bool CheckBrowserExecPath();
  bool SearchInstalledProgram(std::wstring_view aName, std::wstring_view aPublisher) const;
  bool CheckLoaderDllVersion();
  bool LoadWebView2Library();
  void UnLoadWebView2Library();
  bool LoadLibProcedures();
  bool CheckRuntimeVersion();
  bool CreateEnvironment();
  bool CheckInstalledRuntimeRegEntry(bool aUseHKLM, const wchar_t* aKey, wvstring& aVersion) const;

  // File versions: major-minor in the high half, release-build in the low half.
  static uint64_t GetExtendedFileVersion(const wvstring& aFile);
  static bool GetFileVersion(const wvstring& aFile, uint16_t& aMajor, uint16_t& aMinor,
                             uint16_t& aRelease, uint16_t& aBuild);
  static bool GetDLLHeaderMachine(const wvstring& aFile, int32_t& aMachine);

  // IWVLoaderEvents. Not reference counted: the loader's life is its owner's.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID aIID, void** aObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(-1); }
  ULONG STDMETHODCALLTYPE Release() override { return ULONG(-1); }
  HRESULT STDMETHODCALLTYPE EnvironmentCompleted(HRESULT aErrorCode,
                                                 ICoreWebView2Environment* aEnvironment) override;
  HRESULT STDMETHODCALLTYPE NewBrowserVersionAvailable(ICoreWebView2Environment* aSender,
                                                       IUnknown* aArgs) override;
  HRESULT STDMETHODCALLTYPE BrowserProcessExited(
      ICoreWebView2Environment* aSender, ICoreWebView2BrowserProcessExitedEventArgs* aArgs) override;
  HRESULT STDMETHODCALLTYPE ProcessInfosChanged(ICoreWebView2Environment* aSender,
                                                IUnknown* aArgs) override;
  TWVEventsLinkRef<IWVLoaderEvents> EventsLink() override { return FEventsLink.Link(); }

protected:
  virtual void DoInitializationError();
  virtual void DoEnvironmentCreated();
  virtual void DoNewBrowserVersionAvailable(ICoreWebView2Environment* aEnvironment);
  virtual void DoBrowserProcessExited(ICoreWebView2Environment* aEnvironment,
                                      ICoreWebView2BrowserProcessExitedEventArgs* aArgs);
  virtual void DoProcessInfosChanged(ICoreWebView2Environment* aEnvironment);
  virtual void DoGetCustomSchemes(TWVCustomSchemeRegistrationArray& aCustomSchemeRegistrations);

  // A modal, top-most error box showing the text, unless ShowMessageDlg is off.
  void ShowErrorDlg(std::wstring_view aText) const;
  // Status wvlsError, the lines appended to the log and, by default, the whole
  // log shown in the error box.
  void Fail(std::initializer_list<std::wstring_view> aLines, bool aShowDialog = true);
  wvstring LoaderLibraryPath() const;
  ComPtr<TCoreWebView2EnvironmentOptions> MakeEnvironmentOptions(
      const TWVCustomSchemeRegistrationArray& aCustomSchemeRegistrations) const;
  TCoreWebView2Environment* InitializedEnvironment() const;

  TWV2LoaderStatus FStatus = wvlsCreated;
  std::unique_ptr<TCoreWebView2Environment> FCoreWebView2Environment;
  HMODULE FLibHandle = nullptr;
  std::vector<wvstring> FErrorLog;
  int64_t FError = 0;
  bool FLocalCOMInitMade = false;
  float FDeviceScaleFactor = 1.0f;
  TWVEventsLinkOwner<IWVLoaderEvents> FEventsLink{this};
};

// The process's one loader; every browser takes the shared environment from it.
extern TWVLoader* GlobalLoaderInstance;
void DestroyGlobalLoaderInstance();

}  // namespace qh

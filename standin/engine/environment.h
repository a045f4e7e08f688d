#pragma once
#include <string>

#include "standin/engine/event_list.h"
#include "standin/engine/properties.h"

namespace qh::standin {

// What the host asked for when it created the environment.
struct EnvironmentOptionValues {
  std::wstring additionalBrowserArguments;
  std::wstring language;
  std::wstring targetCompatibleBrowserVersion;
  bool allowSingleSignOn = false;
  bool exclusiveUserDataFolderAccess = false;
  bool customCrashReportingEnabled = false;
  std::vector<std::wstring> customSchemes;
  // These defaults stand when the host's object lacks the interface or its getter fails; tracking
  // prevention is the one flag on by default.
  bool enableTrackingPrevention = true;
  bool areBrowserExtensionsEnabled = false;
  // The three UINT32 fields hold the library's enum values as plain numbers, converted from the
  // getters' enum types.
  UINT32 channelSearchKind = 0;
  UINT32 releaseChannels = 15;
  UINT32 scrollBarStyle = 0;
};

// Reads the host's options object through every options interface it offers.
EnvironmentOptionValues ReadEnvironmentOptions(IUnknown* options);

// Defined in environment.cpp and reported by get_BrowserVersionString.
extern const wchar_t kStandinVersion[];

// Handed to the host by StartEnvironmentCreation's completion; its controller creations answer at
// once and complete later through tasks posted to the Dispatcher.
class Environment : public ComObject<EngineStub<ICoreWebView2Environment15>> {
public:
  Environment(std::wstring userDataFolder, EnvironmentOptionValues options);
  ~Environment() override;

  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND parentWindow, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int statusCode, LPCWSTR reasonPhrase,
                                                      LPCWSTR headers,
                                                      ICoreWebView2WebResourceResponse** response) override;
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR* versionInfo) override;
  HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(ICoreWebView2NewBrowserVersionAvailableEventHandler* handler,
                                                           EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE CreateWebResourceRequest(LPCWSTR uri, LPCWSTR method, IStream* postData, LPCWSTR headers,
                                                     ICoreWebView2WebResourceRequest** request) override;
  HRESULT STDMETHODCALLTYPE add_BrowserProcessExited(ICoreWebView2BrowserProcessExitedEventHandler* handler,
                                                     EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_BrowserProcessExited(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE CreatePrintSettings(ICoreWebView2PrintSettings** printSettings) override;
  HRESULT STDMETHODCALLTYPE get_UserDataFolder(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE add_ProcessInfosChanged(ICoreWebView2ProcessInfosChangedEventHandler* handler,
                                                    EventRegistrationToken* token) override;
  HRESULT STDMETHODCALLTYPE remove_ProcessInfosChanged(EventRegistrationToken token) override;
  HRESULT STDMETHODCALLTYPE CreateContextMenuItem(LPCWSTR label, IStream* iconStream,
                                                  COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind,
                                                  ICoreWebView2ContextMenuItem** item) override;
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerOptions(ICoreWebView2ControllerOptions** options) override;
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2ControllerWithOptions(
      HWND parentWindow, ICoreWebView2ControllerOptions* options,
      ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) override;
  HRESULT STDMETHODCALLTYPE get_FailureReportFolderPath(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE CreateFindOptions(ICoreWebView2FindOptions** value) override;
  HRESULT STDMETHODCALLTYPE CreateSharedBuffer(UINT64 size, ICoreWebView2SharedBuffer** sharedBuffer) override;

  // The browser process starts with the first browser and holds the lock file
  // of the user-data folder while it runs; it ends a moment after its last
  // browser closed, and BrowserProcessExited says so.
  void BrowserOpened();
  void BrowserClosed();

  const std::wstring& userDataFolder() const { return userDataFolder_; }
  const EnvironmentOptionValues& options() const { return options_; }
  EventList<ICoreWebView2NewBrowserVersionAvailableEventHandler>& newBrowserVersionEvent() { return newVersion_; }
  EventList<ICoreWebView2BrowserProcessExitedEventHandler>& processExitedEvent() { return processExited_; }
  EventList<ICoreWebView2ProcessInfosChangedEventHandler>& processInfosEvent() { return processInfos_; }

private:
  // Shared by both controller creation members; `member` is the name written to the call record,
  // so each public member is recorded under its own interface name.
  HRESULT StartController(const wchar_t* member, HWND parentWindow, ICoreWebView2ControllerOptions* options,
                          ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler);

  void EndBrowserProcess();

  std::wstring userDataFolder_;
  EnvironmentOptionValues options_;
  // Browsers opened and not yet closed; never below zero, as BrowserClosed ignores a close at
  // zero.
  int openBrowsers_ = 0;
  // Open while the browser process runs; INVALID_HANDLE_VALUE before the first browser, after the
  // process ended, when the folder is empty, or when opening failed.
  HANDLE lockFile_ = INVALID_HANDLE_VALUE;
  // Id of the pending delayed end from the Dispatcher; 0 means none is pending.
  UINT_PTR processEnd_ = 0;
  EventList<ICoreWebView2NewBrowserVersionAvailableEventHandler> newVersion_;
  EventList<ICoreWebView2BrowserProcessExitedEventHandler> processExited_;
  EventList<ICoreWebView2ProcessInfosChangedEventHandler> processInfos_;
};

// Starts an environment the way the library's export does: checks the arguments
// and answers at once; the environment reaches `handler` through the message loop.
HRESULT STDAPICALLTYPE StartEnvironmentCreation(BOOL checkRuntime, BOOL explicitFolder, LPCWSTR userDataFolder, IUnknown* options,
                                 ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler);

}  // namespace qh::standin

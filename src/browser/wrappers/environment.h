/*
 * Declares a wrapper that cannot be copied. It holds the engine's base environment interface plus
 * one slot for each of versions 2 to 15, so each operation can check for the version it needs. The
 * capability queries answer only from whether a slot is filled. The creation methods answer with a
 * bool, and those that take aResult also pass back an HRESULT. Objects the engine makes come back
 * in ComPtr out parameters, while controller creation and GetProcessExtendedInfos take the
 * browser's events object instead. The three registration tokens and the private RemoveAllEvents
 * hold each wrapper's event state.
 */
#pragma once
#include <windows.h>

#include <cstdint>

#include "browser/events.h"
#include "browser/types.h"
#include "common/com_ptr.h"
#include "engine_api/engine_api.h"

namespace qh {

// The engine's environment with every newer version of it that the runtime
// offers. The loader keeps one for the environment's own events; each browser
// keeps its own and creates its controller through it. An operation whose
// interface version is missing answers False, an empty text or nothing, without
// calling the engine.
class TCoreWebView2Environment {
public:
  explicit TCoreWebView2Environment(ICoreWebView2Environment* aBaseIntf);
  ~TCoreWebView2Environment();
  // Copying is deleted so the held interface references and the event registration tokens stay
  // with one wrapper.
  TCoreWebView2Environment(const TCoreWebView2Environment&) = delete;
  TCoreWebView2Environment& operator=(const TCoreWebView2Environment&) = delete;

  // True once a base interface is held; it says nothing about the newer versions, which are tested
  // one at a time below.
  bool Initialized() const { return static_cast<bool>(FBaseIntf); }
  ICoreWebView2Environment* BaseIntf() const { return FBaseIntf.get(); }
  wvstring BrowserVersionInfo() const;
  // Answers from whether version 3 is held, without calling the engine.
  bool SupportsCompositionController() const { return static_cast<bool>(FBaseIntf3); }
  // Likewise answers from whether version 10 is held.
  bool SupportsControllerOptions() const { return static_cast<bool>(FBaseIntf10); }
  wvstring UserDataFolder() const;
  ComPtr<ICoreWebView2ProcessInfoCollection> ProcessInfos() const;
  wvstring FailureReportFolderPath() const;

  // Subscriptions, each once per wrapper; True only when every one succeeded.
  bool AddAllLoaderEvents(IWVLoaderEvents* aLoaderComponent);
  bool AddAllBrowserEvents(IWVBrowserEvents* aBrowserComponent);

  // The bool is the method's answer; aResult carries an HRESULT alongside it.
  bool CreateCoreWebView2Controller(HWND aParentWindow, IWVBrowserEvents* aBrowserEvents,
                                    HRESULT& aResult);
  bool CreateCoreWebView2CompositionController(HWND aParentWindow, IWVBrowserEvents* aBrowserEvents,
                                               HRESULT& aResult);
  // Produces the options object that the two WithOptions variants below take as aOptions, so it is
  // called before either of them.
  bool CreateCoreWebView2ControllerOptions(ComPtr<ICoreWebView2ControllerOptions>& aOptions,
                                           HRESULT& aResult);
  bool CreateCoreWebView2ControllerWithOptions(HWND aParentWindow,
                                               ICoreWebView2ControllerOptions* aOptions,
                                               IWVBrowserEvents* aBrowserEvents, HRESULT& aResult);
  bool CreateCoreWebView2CompositionControllerWithOptions(HWND aParentWindow,
                                                          ICoreWebView2ControllerOptions* aOptions,
                                                          IWVBrowserEvents* aBrowserEvents,
                                                          HRESULT& aResult);
  bool CreateWebResourceResponse(IStream* aContent, int32_t aStatusCode,
                                 const wvstring& aReasonPhrase, const wvstring& aHeaders,
                                 ComPtr<ICoreWebView2WebResourceResponse>& aResponse);
  bool CreateWebResourceRequest(const wvstring& aURI, const wvstring& aMethod, IStream* aPostData,
                                const wvstring& aHeaders,
                                ComPtr<ICoreWebView2WebResourceRequest>& aRequest);
  bool CreateCoreWebView2PointerInfo(ComPtr<ICoreWebView2PointerInfo>& aPointerInfo);
  bool GetAutomationProviderForWindow(HWND aHandle, ComPtr<IUnknown>& aProvider);
  bool CreatePrintSettings(ComPtr<ICoreWebView2PrintSettings>& aPrintSettings);
  bool CreateContextMenuItem(const wvstring& aLabel, IStream* aIconStream, TWVMenuItemKind aKind,
                             ComPtr<ICoreWebView2ContextMenuItem>& aMenuItem);
  bool CreateSharedBuffer(uint64_t aSize, ComPtr<ICoreWebView2SharedBuffer>& aSharedBuffer);
  // Takes the browser's events object rather than an out parameter, unlike the other Create and
  // Get methods here.
  bool GetProcessExtendedInfos(IWVBrowserEvents* aBrowserEvents);
  bool CreateWebFileSystemFileHandle(const wvstring& aPath, TWVFileSystemHandlePermission aPermission,
                                     ComPtr<ICoreWebView2FileSystemHandle>& aValue);
  bool CreateWebFileSystemDirectoryHandle(const wvstring& aPath,
                                          TWVFileSystemHandlePermission aPermission,
                                          ComPtr<ICoreWebView2FileSystemHandle>& aValue);
  // aItems points to aLength interface pointers.
  bool CreateObjectCollection(uint32_t aLength, IUnknown** aItems,
                              ComPtr<ICoreWebView2ObjectCollection>& aObjectCollection);
  bool CreateFindOptions(ComPtr<ICoreWebView2FindOptions>& aFindOptions);

private:
  void RemoveAllEvents();

  // The base interface, which Initialized and BaseIntf read.
  ComPtr<ICoreWebView2Environment> FBaseIntf;
  // One slot per newer interface version; the Supports queries test slots 3 and 10.
  ComPtr<ICoreWebView2Environment2> FBaseIntf2;
  ComPtr<ICoreWebView2Environment3> FBaseIntf3;
  ComPtr<ICoreWebView2Environment4> FBaseIntf4;
  ComPtr<ICoreWebView2Environment5> FBaseIntf5;
  ComPtr<ICoreWebView2Environment6> FBaseIntf6;
  ComPtr<ICoreWebView2Environment7> FBaseIntf7;
  ComPtr<ICoreWebView2Environment8> FBaseIntf8;
  ComPtr<ICoreWebView2Environment9> FBaseIntf9;
  ComPtr<ICoreWebView2Environment10> FBaseIntf10;
  ComPtr<ICoreWebView2Environment11> FBaseIntf11;
  ComPtr<ICoreWebView2Environment12> FBaseIntf12;
  ComPtr<ICoreWebView2Environment13> FBaseIntf13;
  ComPtr<ICoreWebView2Environment14> FBaseIntf14;
  ComPtr<ICoreWebView2Environment15> FBaseIntf15;
  // One registration token for each of the three environment events this wrapper can subscribe to.
  EventRegistrationToken FNewBrowserVersionAvailableEventToken{};
  EventRegistrationToken FBrowserProcessExitedEventToken{};
  EventRegistrationToken FProcessInfosChangedEventToken{};
};

}  // namespace qh

#include "standin/engine/environment.h"

#include <chrono>

#include "standin/engine/controller.h"
#include "standin/engine/event_args.h"
#include "standin/engine/limits.h"
#include "standin/engine/options.h"
#include "standin/engine/record.h"
#include "standin/engine/shared_buffer.h"
#include "standin/engine/web_view.h"

namespace qh::standin {

// Handed out by get_BrowserVersionString as the browser's version text.
const wchar_t kStandinVersion[] = L"139.0.3405.78";

namespace {

// The engine's processes end a while after their last browser: longer than a
// host that only sleeps a moment before removing the user-data folder waits.
constexpr std::chrono::milliseconds kBrowserProcessEndTime{800};

// Takes the text's address: arguments may be evaluated in any order, so the
// text is read only once the call that fills it has run.
std::wstring TakeText(HRESULT result, LPWSTR* text) {
  // The holder is built from whatever the getter left in the pointer, even when it failed; its
  // text is copied out only on success, so a failed getter yields an empty string.
  CoTaskString holder(*text);
  return SUCCEEDED(result) ? holder.str() : std::wstring();
}

}  // namespace

// Each options interface is queried on its own, so an object that offers only the first few still
// fills those fields and leaves the rest at the defaults of EnvironmentOptionValues. A field also
// keeps its default when its own getter fails.
EnvironmentOptionValues ReadEnvironmentOptions(IUnknown* options) {
  EnvironmentOptionValues values;
  ComPtr<IUnknown> object(options);
  if (auto first = object.query<ICoreWebView2EnvironmentOptions>()) {
    LPWSTR text = nullptr;
    values.additionalBrowserArguments = TakeText(first->get_AdditionalBrowserArguments(&text), &text);
    // Cleared before each getter, so a getter that fails without writing does not hand the text
    // already taken by the previous TakeText to a second holder.
    text = nullptr;
    values.language = TakeText(first->get_Language(&text), &text);
    text = nullptr;
    values.targetCompatibleBrowserVersion = TakeText(first->get_TargetCompatibleBrowserVersion(&text), &text);
    BOOL flag = FALSE;
    if (SUCCEEDED(first->get_AllowSingleSignOnUsingOSPrimaryAccount(&flag))) values.allowSingleSignOn = flag;
  }
  // One flag serves the boolean getters below; each value is stored only when its own getter
  // succeeded, so a value left from an earlier getter is never copied into the wrong field.
  BOOL flag = FALSE;
  if (auto second = object.query<ICoreWebView2EnvironmentOptions2>();
      second && SUCCEEDED(second->get_ExclusiveUserDataFolderAccess(&flag))) {
    values.exclusiveUserDataFolderAccess = flag;
  }
  if (auto third = object.query<ICoreWebView2EnvironmentOptions3>();
      third && SUCCEEDED(third->get_IsCustomCrashReportingEnabled(&flag))) {
    values.customCrashReportingEnabled = flag;
  }
  if (auto fourth = object.query<ICoreWebView2EnvironmentOptions4>()) {
    UINT32 count = 0;
    ICoreWebView2CustomSchemeRegistration** registrations = nullptr;
    // Each non-null registration is released once its name is read, and the array itself is freed
    // with CoTaskMemFree. Null entries are skipped, while a name getter that fails still adds an
    // empty string: for count 3 with one null entry, two names are added in array order.
    if (SUCCEEDED(fourth->GetCustomSchemeRegistrations(&count, &registrations)) && registrations) {
      for (UINT32 i = 0; i < count; ++i) {
        if (!registrations[i]) continue;
        LPWSTR name = nullptr;
        values.customSchemes.push_back(TakeText(registrations[i]->get_SchemeName(&name), &name));
        registrations[i]->Release();
      }
      CoTaskMemFree(registrations);
    }
  }
  if (auto fifth = object.query<ICoreWebView2EnvironmentOptions5>();
      fifth && SUCCEEDED(fifth->get_EnableTrackingPrevention(&flag))) {
    values.enableTrackingPrevention = flag;
  }
  if (auto sixth = object.query<ICoreWebView2EnvironmentOptions6>();
      sixth && SUCCEEDED(sixth->get_AreBrowserExtensionsEnabled(&flag))) {
    values.areBrowserExtensionsEnabled = flag;
  }
  if (auto seventh = object.query<ICoreWebView2EnvironmentOptions7>()) {
    COREWEBVIEW2_CHANNEL_SEARCH_KIND kind{};
    if (SUCCEEDED(seventh->get_ChannelSearchKind(&kind))) values.channelSearchKind = kind;
    COREWEBVIEW2_RELEASE_CHANNELS channels{};
    if (SUCCEEDED(seventh->get_ReleaseChannels(&channels))) values.releaseChannels = channels;
  }
  if (auto eighth = object.query<ICoreWebView2EnvironmentOptions8>()) {
    COREWEBVIEW2_SCROLLBAR_STYLE style{};
    if (SUCCEEDED(eighth->get_ScrollBarStyle(&style))) values.scrollBarStyle = style;
  }
  return values;
}

Environment::Environment(std::wstring userDataFolder, EnvironmentOptionValues options)
    : userDataFolder_(std::move(userDataFolder)), options_(std::move(options)) {}

Environment::~Environment() {
  // A pending end holds `this` in its posted task without a reference, so it is cancelled here;
  // the lock file is closed when the end never ran.
  if (processEnd_) Dispatcher::Cancel(processEnd_);
  if (lockFile_ != INVALID_HANDLE_VALUE) CloseHandle(lockFile_);
}

void Environment::BrowserOpened() {
  ++openBrowsers_;
  // A browser opened within the delay after the last one closed cancels the pending end: the lock
  // stays held and no BrowserProcessExited is raised.
  if (processEnd_) {
    Dispatcher::Cancel(processEnd_);
    processEnd_ = 0;
  }
  // The lock is taken once and kept across browsers; with an empty user-data folder no lock file
  // is made at all.
  if (lockFile_ != INVALID_HANDLE_VALUE || userDataFolder_.empty()) return;
  // Held without sharing deletion, as the engine's own processes hold the
  // folder's files: nobody removes the folder while the process runs.
  std::wstring folder = userDataFolder_ + L"\\EBWebView";
  // Results are not checked: an existing folder is reused, and if the folder cannot be made
  // CreateFileW fails, lockFile_ stays INVALID_HANDLE_VALUE, and the next BrowserOpened tries
  // again.
  CreateDirectoryW(userDataFolder_.c_str(), nullptr);
  CreateDirectoryW(folder.c_str(), nullptr);
  lockFile_ = CreateFileW((folder + L"\\lockfile").c_str(), GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void Environment::BrowserClosed() {
  // A close with no browser open changes nothing. Only the close that brings the count to zero
  // schedules the end: with two open, the first close leaves 1 and returns, the second leaves 0
  // and posts the end 800 ms later.
  if (openBrowsers_ == 0 || --openBrowsers_ > 0) return;
  // The environment is not kept alive for this: when the host lets go of it
  // first, the destructor cancels the end and lets go of the lock.
  processEnd_ = Dispatcher::PostDelayed(kBrowserProcessEndTime, [this] {
    // Cleared before ending, so the destructor does not cancel an id whose task has already run.
    processEnd_ = 0;
    EndBrowserProcess();
  });
}

void Environment::EndBrowserProcess() {
  // The lock is released before the event is raised, so a handler that removes the user-data
  // folder finds no file of it held open.
  if (lockFile_ != INVALID_HANDLE_VALUE) CloseHandle(lockFile_);
  lockFile_ = INVALID_HANDLE_VALUE;
  RecordLine("browserProcessExited").Write();
  // Holds a reference for the raise: a handler that lets go of the host's last reference would
  // otherwise destroy the environment while its own event list is being walked.
  ComPtr<Environment> self(this);
  processExited_.Raise(static_cast<ICoreWebView2Environment*>(this),
                       Make<BrowserProcessExitedArgs>(COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND_NORMAL).get());
}

HRESULT Environment::StartController(const wchar_t* member, HWND parentWindow, ICoreWebView2ControllerOptions* options,
                                     ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  // ControlState checks and records the call first; its failure is returned unchanged, ahead of
  // the argument checks below.
  HRESULT entered = ControlState::Get().Enter(member, {CallArgument(parentWindow), CallArgument(options), CallArgument(handler)});
  if (FAILED(entered)) return entered;
  if (!handler) return E_POINTER;
  if (!parentWindow) return E_INVALIDARG;
  std::wstring profileName;
  BOOL inPrivate = FALSE;
  COREWEBVIEW2_COLOR background{255, 255, 255, 255};
  // The options are read now, at call time, so changes the host makes to the options object after
  // this call do not reach the controller.
  if (options) {
    LPWSTR name = nullptr;
    profileName = TakeText(options->get_ProfileName(&name), &name);
    // The getter's result is not checked; inPrivate starts FALSE, and the background keeps its
    // default unless the object offers ICoreWebView2ControllerOptions3 and that getter writes it.
    options->get_IsInPrivateModeEnabled(&inPrivate);
    ComPtr<ICoreWebView2ControllerOptions> optionsObject(options);
    if (auto third = optionsObject.query<ICoreWebView2ControllerOptions3>()) third->get_DefaultBackgroundColor(&background);
  }
  // The posted task holds the environment and the handler, so both outlive the host's own
  // references until the completion runs.
  ComPtr<Environment> self(this);
  ComPtr<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler> keep(handler);
  PostCompletion(L"CreateCoreWebView2Controller", [self, keep, parentWindow, profileName, inPrivate, background] {
    // ControlState gives the outcome a test set for this completion; on failure the handler gets
    // that result and no controller. HWND_MESSAGE is exempt from the window check below, as it
    // names no real window for IsWindow to find.
    HRESULT result = ControlState::Get().CompletionResult(L"CreateCoreWebView2Controller");
    // A parent that went away before the browser was ready aborts the creation.
    if (SUCCEEDED(result) && parentWindow != HWND_MESSAGE && !IsWindow(parentWindow)) result = E_ABORT;
    if (FAILED(result)) {
      keep->Invoke(result, nullptr);
      return;
    }
    // Made only on success, with the environment, the parent and the options read at call time;
    // its web view's index goes into the `controller` record line before the handler sees the
    // controller.
    auto controller = Make<Controller>(self, parentWindow, profileName, inPrivate != FALSE, background);
    RecordLine("controller").Add("webView", int64_t{controller->webView().index()}).Write();
    keep->Invoke(S_OK, controller.get());
  });
  return S_OK;
}

HRESULT Environment::CreateCoreWebView2Controller(HWND parentWindow,
                                                  ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  return StartController(L"ICoreWebView2Environment::CreateCoreWebView2Controller", parentWindow, nullptr, handler);
}

HRESULT Environment::CreateCoreWebView2ControllerWithOptions(
    HWND parentWindow, ICoreWebView2ControllerOptions* options,
    ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler) {
  return StartController(L"ICoreWebView2Environment10::CreateCoreWebView2ControllerWithOptions", parentWindow, options,
                         handler);
}

HRESULT Environment::CreateWebResourceResponse(IStream* content, int statusCode, LPCWSTR reasonPhrase, LPCWSTR headers,
                                               ICoreWebView2WebResourceResponse** response) {
  HRESULT entered = ControlState::Get().Enter(
      L"ICoreWebView2Environment::CreateWebResourceResponse",
      {CallArgument(content), CallArgument(statusCode), CallArgument(reasonPhrase), CallArgument(headers)});
  if (FAILED(entered)) return entered;
  // A null reason phrase or header text becomes empty, and the header text is parsed into a header
  // list before the response is made.
  if (!response) return E_POINTER;
  *response = Make<WebResourceResponse>(ComPtr<IStream>(content), statusCode, reasonPhrase ? reasonPhrase : L"",
                                        ParseHeaderText(headers ? headers : L""))
                  .detach();
  return S_OK;
}

HRESULT Environment::CreateWebResourceRequest(LPCWSTR uri, LPCWSTR method, IStream* postData, LPCWSTR headers,
                                              ICoreWebView2WebResourceRequest** request) {
  // The post-data stream is passed on to the request but is not named in the call record.
  HRESULT entered = ControlState::Get().Enter(L"ICoreWebView2Environment2::CreateWebResourceRequest",
                                              {CallArgument(uri), CallArgument(method), CallArgument(headers)});
  if (FAILED(entered)) return entered;
  if (!request) return E_POINTER;
  // Unlike the header text, uri and method have no empty default: a null for either is refused.
  if (!uri || !method) return E_INVALIDARG;
  *request = Make<WebResourceRequest>(uri, method, ComPtr<IStream>(postData), ParseHeaderText(headers ? headers : L""))
                 .detach();
  return S_OK;
}

HRESULT Environment::get_BrowserVersionString(LPWSTR* versionInfo) { return CopyOut(std::wstring(kStandinVersion), versionInfo); }

HRESULT Environment::add_NewBrowserVersionAvailable(ICoreWebView2NewBrowserVersionAvailableEventHandler* handler,
                                                    EventRegistrationToken* token) {
  return newVersion_.Add(handler, token);
}

HRESULT Environment::remove_NewBrowserVersionAvailable(EventRegistrationToken token) { return newVersion_.Remove(token); }

HRESULT Environment::add_BrowserProcessExited(ICoreWebView2BrowserProcessExitedEventHandler* handler,
                                              EventRegistrationToken* token) {
  return processExited_.Add(handler, token);
}

HRESULT Environment::remove_BrowserProcessExited(EventRegistrationToken token) { return processExited_.Remove(token); }

HRESULT Environment::add_ProcessInfosChanged(ICoreWebView2ProcessInfosChangedEventHandler* handler,
                                             EventRegistrationToken* token) {
  return processInfos_.Add(handler, token);
}

HRESULT Environment::remove_ProcessInfosChanged(EventRegistrationToken token) { return processInfos_.Remove(token); }

HRESULT Environment::CreatePrintSettings(ICoreWebView2PrintSettings** printSettings) {
  if (!printSettings) return E_POINTER;
  *printSettings = Make<PrintSettings>().detach();
  return S_OK;
}

// Empty when the environment was created with a null folder.
HRESULT Environment::get_UserDataFolder(LPWSTR* value) { return CopyOut(userDataFolder_, value); }

HRESULT Environment::CreateContextMenuItem(LPCWSTR label, IStream*, COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND kind,
                                           ICoreWebView2ContextMenuItem** item) {
  // The icon stream is ignored; every item made here has the name "custom" and command id 0, with
  // the host's label and kind.
  if (!item) return E_POINTER;
  if (!label) return E_INVALIDARG;
  *item = Make<ContextMenuItem>(L"custom", label, 0, kind).detach();
  return S_OK;
}

HRESULT Environment::CreateCoreWebView2ControllerOptions(ICoreWebView2ControllerOptions** options) {
  HRESULT entered = ControlState::Get().Enter(L"ICoreWebView2Environment10::CreateCoreWebView2ControllerOptions", {});
  if (FAILED(entered)) return entered;
  if (!options) return E_POINTER;
  *options = Make<ControllerOptions>().detach();
  return S_OK;
}

HRESULT Environment::get_FailureReportFolderPath(LPWSTR* value) {
  // Derived from the user-data folder: a folder F gives F\EBWebView\Crashpad, and an empty folder
  // gives a path starting with the backslash.
  return CopyOut(userDataFolder_ + L"\\EBWebView\\Crashpad", value);
}

HRESULT Environment::CreateFindOptions(ICoreWebView2FindOptions** value) {
  if (!value) return E_POINTER;
  *value = Make<FindOptions>().detach();
  return S_OK;
}

HRESULT Environment::CreateSharedBuffer(UINT64 size, ICoreWebView2SharedBuffer** sharedBuffer) {
  HRESULT entered = ControlState::Get().Enter(L"ICoreWebView2Environment12::CreateSharedBuffer", {CallArgument(size)});
  if (FAILED(entered)) return entered;
  if (!sharedBuffer) return E_POINTER;
  *sharedBuffer = nullptr;
  // The out pointer was nulled first, so every failure past the null check leaves it null; a size
  // of 0 is refused, and a null from SharedBuffer::Create becomes E_OUTOFMEMORY.
  if (size == 0) return E_INVALIDARG;
  *sharedBuffer = SharedBuffer::Create(size).detach();
  return *sharedBuffer ? S_OK : E_OUTOFMEMORY;
}

HRESULT STDAPICALLTYPE StartEnvironmentCreation(BOOL checkRuntime, BOOL explicitFolder, LPCWSTR userDataFolder, IUnknown* options,
                                 ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  HRESULT entered = ControlState::Get().Enter(
      L"CreateWebViewEnvironmentWithOptionsInternal",
      {CallArgument(checkRuntime), CallArgument(explicitFolder), CallArgument(userDataFolder), CallArgument(options)});
  if (FAILED(entered)) return entered;
  // checkRuntime goes only into the call record; explicitFolder goes into the record line as well,
  // and neither changes what is made.
  if (!handler) return E_POINTER;
  // A null folder becomes empty, which later means no lock file and an empty get_UserDataFolder.
  std::wstring folder = userDataFolder ? userDataFolder : L"";
  EnvironmentOptionValues values = ReadEnvironmentOptions(options);
  RecordLine("environment")
      .Add("userDataFolder", folder)
      .Add("explicitFolder", explicitFolder != FALSE)
      .Add("additionalBrowserArguments", values.additionalBrowserArguments)
      .Add("language", values.language)
      .Write();
  ComPtr<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler> keep(handler);
  // The folder and option values are captured by copy and handed to the environment made on
  // success; `keep` holds the handler until the completion runs.
  PostCompletion(L"CreateCoreWebView2Environment", [keep, folder, values] {
    HRESULT result = ControlState::Get().CompletionResult(L"CreateCoreWebView2Environment");
    if (FAILED(result)) {
      keep->Invoke(result, nullptr);
      return;
    }
    auto environment = Make<Environment>(folder, values);
    keep->Invoke(S_OK, environment.get());
  });
  return S_OK;
}

}  // namespace qh::standin

/*
 * Adapts the engine's COM callback interfaces to calls on an owner's events interface.
 * TWVInvokeForwarder gives each handler an Invoke with the interface's exact parameter list and
 * hands the arguments to TWVHandler::Forward. Forward tries the handler's routes in the order
 * listed and calls the method of the first whose owner is still reachable through its events link,
 * appending the values the handler was constructed with. Owners are bound once, in the
 * constructor, by matching the given pointer's type against the routes' events interfaces. The
 * aliases at the end fix, for each engine interface, the extra values and the routes.
 */
#pragma once
#include <windows.h>

#include <exception>
#include <string>
#include <tuple>
#include <type_traits>

#include "common/com_object.h"
#include "browser/engine_calls.h"
#include "browser/events.h"
#include "browser/routines.h"
#include "engine_api/engine_api.h"

namespace qh {

// The engine reports every event and every finished asynchronous operation by
// calling Invoke on a small callback object. Each of ours knows only its owner's
// events interface and forwards Invoke to one fixed method of it, adding the
// ids it was created with; the owner decides what the call means.

// The values a handler adds after the engine's own arguments.
template <class... Values>
struct TWVExtraValues {};

// One owner a handler can report to: its events interface and the method called.
template <class Events, auto Method>
struct TWVRoute {
  using EventsType = Events;
  // Being an auto non-type parameter, method holds a pointer to a member of EventsType, later
  // called as (target->*method)(...).
  static constexpr auto method = Method;
};

// Only the specialization below is defined, so a handler compiles only for an interface whose
// Invoke is a member function returning HRESULT; the primary template stays incomplete.
template <class Derived, class Interface, class InvokeType>
class TWVInvokeForwarder;

// Declares Invoke with exactly the engine interface's parameters.
template <class Derived, class Interface, class... Args>
class TWVInvokeForwarder<Derived, Interface, HRESULT (Interface::*)(Args...)>
    : public TWVInterfacedObject<Interface> {
public:
  // The parameters are taken by value exactly as the interface declares them, and the static_cast
  // to Derived reaches Forward without a further virtual call.
  HRESULT STDMETHODCALLTYPE Invoke(Args... aArgs) override {
    return static_cast<Derived*>(this)->Forward(aArgs...);
  }
};

// Declared only, so the Extra argument must be a TWVExtraValues pack; the specialization below
// unpacks it into Values.
template <class Interface, class Extra, class... Routes>
class TWVHandler;

// Passing its own full type as Derived lets the forwarder call back into Forward, while
// decltype(&Interface::Invoke) supplies the parameter list.
template <class Interface, class... Values, class... Routes>
class TWVHandler<Interface, TWVExtraValues<Values...>, Routes...>
    : public TWVInvokeForwarder<TWVHandler<Interface, TWVExtraValues<Values...>, Routes...>,
                                Interface, decltype(&Interface::Invoke)> {
public:
  // A handler for one owner (a dual handler serves either of its two kinds),
  // with the ids the owner gave it. A null owner answers E_FAIL to every call.
  template <class Events>
    requires(std::is_convertible_v<Events*, typename Routes::EventsType*> || ...)
  explicit TWVHandler(Events* aEvents, Values... aValues) : values_(std::move(aValues)...) {
    // The || fold stops at the first route whose events interface the pointer converts to, so an
    // owner that fits two routes binds only the earlier one; a null owner leaves every link empty.
    if (aEvents) (Bind<typename Routes::EventsType>(aEvents) || ...);
  }

  // As a template taking whatever Invoke passes, one body serves every interface's parameter list.
  template <class... Args>
  HRESULT Forward(Args... aArgs) noexcept {
    // No exception may travel back into the engine's call.
    try {
      // underway lives through the whole route attempt, including the owner's method, and is
      // destroyed before the result is returned or before the catch block logs.
      EngineCallScope underway;
      // E_FAIL stays the answer when no route has a living owner, for example a handler
      // constructed with a null owner.
      HRESULT result = E_FAIL;
      (TryRoute<Routes>(result, aArgs...) || ...);
      return result;
    } catch (...) {
      // The log names the engine interface followed by ".Invoke"; the engine still receives E_FAIL
      // from the line below.
      LogWrapperException(std::wstring(engine::InterfaceName<Interface>::value) + L".Invoke");
    }
    return E_FAIL;
  }

private:
  template <class Target, class Events>
  bool Bind(Events* aEvents) {
    // if constexpr discards the cast and assignment for routes the owner's type cannot convert to,
    // so only a matching route is bound.
    if constexpr (std::is_convertible_v<Events*, Target*>) {
      // The owner's EventsLink is stored rather than the owner pointer, in the tuple slot chosen
      // by type.
      std::get<TWVEventsLinkRef<Target>>(links_) = static_cast<Target*>(aEvents)->EventsLink();
      return true;
    }
    return false;
  }

  // Calls the route's owner when it still lives; false lets the next route try.
  template <class Route, class... Args>
  bool TryRoute(HRESULT& aResult, Args... aArgs) {
    // The lookup is by type, so a route list that named one events interface twice would make this
    // std::get ambiguous and fail to compile.
    const auto& link = std::get<TWVEventsLinkRef<typename Route::EventsType>>(links_);
    // An empty link (route never bound) and a link whose Target is null both skip the route.
    auto* target = link ? link->Target() : nullptr;
    if (!target) return false;
    // Engine arguments come first, then the stored values in order; the DevTools protocol event
    // handler, for example, calls its method with the engine's arguments followed by its wvstring
    // and int32_t.
    aResult = std::apply(
        [&](const Values&... values) { return (target->*Route::method)(aArgs..., values...); },
        values_);
    return true;
  }

  // One link per route, default-constructed empty and filled only by Bind.
  std::tuple<TWVEventsLinkRef<typename Routes::EventsType>...> links_;
  // Moved in at construction and passed as const references on every call, so every Invoke appends
  // the same values.
  std::tuple<Values...> values_;
};

// Shorthands for a route to a browser owner or to a loader owner.
template <auto Method>
using ToBrowser = TWVRoute<IWVBrowserEvents, Method>;
template <auto Method>
using ToLoader = TWVRoute<IWVLoaderEvents, Method>;

// Every handler object of the layer: the engine interface it implements, what
// it adds, and whom it calls. A dual handler calls its browser when it has one,
// else its loader.
#define QH_WV_HANDLER(stem, method)                                              \
  using TCoreWebView2##stem##Handler = TWVHandler<ICoreWebView2##stem##Handler, \
                                                  TWVExtraValues<>, ToBrowser<&IWVBrowserEvents::method>>;

// Each macro line defines TCoreWebView2<stem>Handler over ICoreWebView2<stem>Handler with no extra
// values and a browser route only; an entry spelled out as a using declaration differs in its
// interface name, its values or its routes.
QH_WV_HANDLER(AcceleratorKeyPressedEvent, HandleAcceleratorKeyPressed)
QH_WV_HANDLER(CapturePreviewCompleted, HandleCapturePreviewCompleted)
QH_WV_HANDLER(ContainsFullScreenElementChangedEvent, HandleContainsFullScreenElementChanged)
QH_WV_HANDLER(ContentLoadingEvent, HandleContentLoading)
QH_WV_HANDLER(CreateCoreWebView2ControllerCompleted, HandleControllerCompleted)
using TCoreWebView2DevToolsProtocolEventReceivedEventHandler =
    TWVHandler<ICoreWebView2DevToolsProtocolEventReceivedEventHandler, TWVExtraValues<wvstring, int32_t>,
               ToBrowser<&IWVBrowserEvents::HandleDevToolsProtocolEventReceived>>;
QH_WV_HANDLER(DocumentTitleChangedEvent, HandleDocumentTitleChanged)
using TCoreWebView2EnvironmentCompletedHandler =
    TWVHandler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, TWVExtraValues<>,
               ToBrowser<&IWVBrowserEvents::HandleEnvironmentCompleted>,
               ToLoader<&IWVLoaderEvents::EnvironmentCompleted>>;
using TCoreWebView2ExecuteScriptCompletedHandler =
    TWVHandler<ICoreWebView2ExecuteScriptCompletedHandler, TWVExtraValues<int32_t>,
               ToBrowser<&IWVBrowserEvents::HandleExecuteScriptCompleted>>;
using TCoreWebView2FrameNavigationCompletedEventHandler =
    TWVHandler<ICoreWebView2NavigationCompletedEventHandler, TWVExtraValues<>,
               ToBrowser<&IWVBrowserEvents::HandleFrameNavigationCompleted>>;
using TCoreWebView2FrameNavigationStartingEventHandler =
    TWVHandler<ICoreWebView2NavigationStartingEventHandler, TWVExtraValues<>,
               ToBrowser<&IWVBrowserEvents::HandleFrameNavigationStarting>>;
using TCoreWebView2GotFocusEventHandler =
    TWVHandler<ICoreWebView2FocusChangedEventHandler, TWVExtraValues<>,
               ToBrowser<&IWVBrowserEvents::HandleGotFocus>>;
// The got-focus alias above and the lost-focus one below implement the same focus-changed
// interface and differ only in the browser method they call, so the choice of alias at
// registration decides which method the browser hears.
QH_WV_HANDLER(HistoryChangedEvent, HandleHistoryChanged)
using TCoreWebView2LostFocusEventHandler =
    TWVHandler<ICoreWebView2FocusChangedEventHandler, TWVExtraValues<>,
               ToBrowser<&IWVBrowserEvents::HandleLostFocus>>;
QH_WV_HANDLER(MoveFocusRequestedEvent, HandleMoveFocusRequested)
QH_WV_HANDLER(NavigationCompletedEvent, HandleNavigationCompleted)
QH_WV_HANDLER(NavigationStartingEvent, HandleNavigationStarting)
using TCoreWebView2NewBrowserVersionAvailableEventHandler =
    TWVHandler<ICoreWebView2NewBrowserVersionAvailableEventHandler, TWVExtraValues<>,
               ToLoader<&IWVLoaderEvents::NewBrowserVersionAvailable>>;
// The new-version handler above has only a loader route, so its constructor accepts only an owner
// convertible to IWVLoaderEvents.
QH_WV_HANDLER(NewWindowRequestedEvent, HandleNewWindowRequested)
QH_WV_HANDLER(PermissionRequestedEvent, HandlePermissionRequested)
QH_WV_HANDLER(ProcessFailedEvent, HandleProcessFailed)
QH_WV_HANDLER(ScriptDialogOpeningEvent, HandleScriptDialogOpening)
QH_WV_HANDLER(SourceChangedEvent, HandleSourceChanged)
QH_WV_HANDLER(WebMessageReceivedEvent, HandleWebMessageReceived)
QH_WV_HANDLER(WebResourceRequestedEvent, HandleWebResourceRequested)
QH_WV_HANDLER(WindowCloseRequestedEvent, HandleWindowCloseRequested)
QH_WV_HANDLER(ZoomFactorChangedEvent, HandleZoomFactorChanged)
QH_WV_HANDLER(CreateCoreWebView2CompositionControllerCompleted, HandleCompositionControllerCompleted)
QH_WV_HANDLER(CursorChangedEvent, HandleCursorChanged)
using TCoreWebView2BrowserProcessExitedEventHandler =
    TWVHandler<ICoreWebView2BrowserProcessExitedEventHandler, TWVExtraValues<>,
               ToBrowser<&IWVBrowserEvents::HandleBrowserProcessExited>,
               ToLoader<&IWVLoaderEvents::BrowserProcessExited>>;
// The process-exited handler above is dual: built for a browser it binds the browser route, built
// for a loader the loader route, and Forward always tries the browser route first.
QH_WV_HANDLER(RasterizationScaleChangedEvent, HandleRasterizationScaleChanged)
QH_WV_HANDLER(WebResourceResponseReceivedEvent, HandleWebResourceResponseReceived)
QH_WV_HANDLER(DOMContentLoadedEvent, HandleDOMContentLoaded)
QH_WV_HANDLER(GetCookiesCompleted, HandleGetCookiesCompleted)
QH_WV_HANDLER(TrySuspendCompleted, HandleTrySuspendCompleted)
QH_WV_HANDLER(FrameCreatedEvent, HandleFrameCreated)
QH_WV_HANDLER(DownloadStartingEvent, HandleDownloadStarting)
QH_WV_HANDLER(ClientCertificateRequestedEvent, HandleClientCertificateRequested)
QH_WV_HANDLER(PrintToPdfCompleted, HandlePrintToPdfCompleted)
using TCoreWebView2BytesReceivedChangedEventHandler =
    TWVHandler<ICoreWebView2BytesReceivedChangedEventHandler, TWVExtraValues<int32_t>,
               ToBrowser<&IWVBrowserEvents::HandleBytesReceivedChanged>>;
using TCoreWebView2EstimatedEndTimeChangedEventHandler =
    TWVHandler<ICoreWebView2EstimatedEndTimeChangedEventHandler, TWVExtraValues<int32_t>,
               ToBrowser<&IWVBrowserEvents::HandleEstimatedEndTimeChanged>>;
using TCoreWebView2StateChangedEventHandler =
    TWVHandler<ICoreWebView2StateChangedEventHandler, TWVExtraValues<int32_t>,
               ToBrowser<&IWVBrowserEvents::HandleDownloadStateChanged>>;
using TCoreWebView2CallDevToolsProtocolMethodCompletedHandler =
    TWVHandler<ICoreWebView2CallDevToolsProtocolMethodCompletedHandler, TWVExtraValues<int32_t>,
               ToBrowser<&IWVBrowserEvents::HandleDevToolsMethodCompleted>>;
// The download handlers above each carry one int32_t, appended after the engine's arguments, as
// does the DevTools method completion handler.
QH_WV_HANDLER(AddScriptToExecuteOnDocumentCreatedCompleted, HandleAddScriptToExecuteOnDocumentCreatedCompleted)
QH_WV_HANDLER(IsMutedChangedEvent, HandleIsMutedChanged)
QH_WV_HANDLER(IsDocumentPlayingAudioChangedEvent, HandleIsDocumentPlayingAudioChanged)
QH_WV_HANDLER(IsDefaultDownloadDialogOpenChangedEvent, HandleIsDefaultDownloadDialogOpenChanged)
using TCoreWebView2ProcessInfosChangedEventHandler =
    TWVHandler<ICoreWebView2ProcessInfosChangedEventHandler, TWVExtraValues<>,
               ToBrowser<&IWVBrowserEvents::HandleProcessInfosChanged>,
               ToLoader<&IWVLoaderEvents::ProcessInfosChanged>>;
// The process-info handler above, like the environment completion, reaches either a browser or a
// loader owner.
QH_WV_HANDLER(BasicAuthenticationRequestedEvent, HandleBasicAuthenticationRequested)
QH_WV_HANDLER(ContextMenuRequestedEvent, HandleContextMenuRequested)
QH_WV_HANDLER(StatusBarTextChangedEvent, HandleStatusBarTextChanged)
QH_WV_HANDLER(ClearBrowsingDataCompleted, HandleClearBrowsingDataCompleted)
QH_WV_HANDLER(ClearServerCertificateErrorActionsCompleted, HandleServerCertificateErrorActionsCompleted)
QH_WV_HANDLER(ServerCertificateErrorDetectedEvent, HandleServerCertificateErrorDetected)
QH_WV_HANDLER(FaviconChangedEvent, HandleFaviconChanged)
QH_WV_HANDLER(GetFaviconCompleted, HandleGetFaviconCompleted)
QH_WV_HANDLER(PrintCompleted, HandlePrintCompleted)
QH_WV_HANDLER(PrintToPdfStreamCompleted, HandlePrintToPdfStreamCompleted)
QH_WV_HANDLER(GetNonDefaultPermissionSettingsCompleted, HandleGetNonDefaultPermissionSettingsCompleted)
QH_WV_HANDLER(SetPermissionStateCompleted, HandleSetPermissionStateCompleted)
QH_WV_HANDLER(LaunchingExternalUriSchemeEvent, HandleLaunchingExternalUriScheme)
QH_WV_HANDLER(GetProcessExtendedInfosCompleted, HandleGetProcessExtendedInfosCompleted)
QH_WV_HANDLER(ProfileAddBrowserExtensionCompleted, HandleProfileAddBrowserExtensionCompleted)
QH_WV_HANDLER(ProfileGetBrowserExtensionsCompleted, HandleProfileGetBrowserExtensionsCompleted)
QH_WV_HANDLER(ProfileDeletedEvent, HandleProfileDeleted)
using TCoreWebView2ExecuteScriptWithResultCompletedHandler =
    TWVHandler<ICoreWebView2ExecuteScriptWithResultCompletedHandler, TWVExtraValues<int32_t>,
               ToBrowser<&IWVBrowserEvents::HandleExecuteScriptWithResultCompleted>>;
QH_WV_HANDLER(NonClientRegionChangedEvent, HandleNonClientRegionChanged)
QH_WV_HANDLER(NotificationReceivedEvent, HandleNotificationReceived)
QH_WV_HANDLER(SaveAsUIShowingEvent, HandleSaveAsUIShowing)
QH_WV_HANDLER(ShowSaveAsUICompleted, HandleShowSaveAsUICompleted)
QH_WV_HANDLER(SaveFileSecurityCheckStartingEvent, HandleSaveFileSecurityCheckStarting)
QH_WV_HANDLER(ScreenCaptureStartingEvent, HandleScreenCaptureStarting)
QH_WV_HANDLER(FindActiveMatchIndexChangedEvent, HandleFindActiveMatchIndexChanged)
QH_WV_HANDLER(FindMatchCountChangedEvent, HandleFindMatchCountChanged)
QH_WV_HANDLER(FindStartCompleted, HandleFindStartCompleted)

#undef QH_WV_HANDLER

}  // namespace qh

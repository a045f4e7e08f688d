// The event-argument wrappers, the request, the deferral and the window
// features, over the stand-in's own argument objects.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

#include "browser/standin_wrapper_fixture.h"
#include "browser/wrappers/deferral.h"
#include "browser/wrappers/event_args.h"
#include "browser/wrappers/web_resource_request.h"
#include "browser/wrappers/window_features.h"
#include "standin/engine/event_args.h"

namespace qh::test {
namespace {

using qh::standin::ComObject;
using qh::standin::EngineStub;
using qh::standin::Make;

// The coordinate the wrapper reports when it has no location: the smallest LONG.
constexpr LONG kNoCoordinate = std::numeric_limits<LONG>::min();

// Context-menu arguments whose every member the engine refuses.
class RefusingContextMenuArgs : public ComObject<EngineStub<ICoreWebView2ContextMenuRequestedEventArgs>> {};

// Window features of which the engine refuses the left edge and the status bar.
class PartialWindowFeatures : public ComObject<EngineStub<ICoreWebView2WindowFeatures>> {
public:
  // Only these getters are overridden; get_Left and get_ShouldDisplayStatus fall through to
  // EngineStub and are refused.
  HRESULT STDMETHODCALLTYPE get_HasPosition(BOOL* value) override { return Answer(value, TRUE); }
  HRESULT STDMETHODCALLTYPE get_HasSize(BOOL* value) override { return Answer(value, TRUE); }
  HRESULT STDMETHODCALLTYPE get_Top(UINT32* value) override { return Answer(value, 20u); }
  HRESULT STDMETHODCALLTYPE get_Width(UINT32* value) override { return Answer(value, 300u); }
  HRESULT STDMETHODCALLTYPE get_Height(UINT32* value) override { return Answer(value, 200u); }
  HRESULT STDMETHODCALLTYPE get_ShouldDisplayMenuBar(BOOL* value) override { return Answer(value, TRUE); }
  HRESULT STDMETHODCALLTYPE get_ShouldDisplayToolbar(BOOL* value) override { return Answer(value, TRUE); }
  HRESULT STDMETHODCALLTYPE get_ShouldDisplayScrollBars(BOOL* value) override { return Answer(value, TRUE); }

private:
  // T is deduced from both arguments, so the literal must match the out-type exactly, hence 20u
  // for UINT32 and TRUE for BOOL.
  template <class T>
  static HRESULT Answer(T* out, T value) {
    *out = value;
    return S_OK;
  }
};

using EventArgsWrapper = StandinWrapperTest;

TEST_F(EventArgsWrapper, WebMessageAsStringIsEmptyForAnythingButAString) {
  // A nullopt string part makes the message a non-string, so WebMessageAsString is empty while the
  // JSON form is still given in full.
  auto object = Make<qh::standin::WebMessageReceivedArgs>(L"file:///index.html", LR"({"type":"web.x"})", std::nullopt);
  TCoreWebView2WebMessageReceivedEventArgs posted(object.get());
  EXPECT_EQ(L"", posted.WebMessageAsString());
  EXPECT_EQ(LR"({"type":"web.x"})", posted.WebMessageAsJson());
  EXPECT_EQ(L"file:///index.html", posted.Source());
  EXPECT_FALSE(posted.AdditionalObjects()) << "the stand-in passes no objects";

  // For a string message the JSON form keeps its quotes and the string form drops them.
  auto text = Make<qh::standin::WebMessageReceivedArgs>(L"file:///index.html", LR"("close")", L"close");
  TCoreWebView2WebMessageReceivedEventArgs string(text.get());
  EXPECT_EQ(L"close", string.WebMessageAsString());
  EXPECT_EQ(LR"("close")", string.WebMessageAsJson());
}

TEST_F(EventArgsWrapper, ContextMenuLocationAndCommandDefaultWhenTheEngineGivesNone) {
  // Arguments over null and arguments whose every getter fails must give the same defaults: the
  // smallest coordinates, command id -1, not handled and no menu items.
  for (bool initialized : {false, true}) {
    SCOPED_TRACE(initialized ? "the engine refuses" : "no arguments");
    auto refusing = Make<RefusingContextMenuArgs>();
    TCoreWebView2ContextMenuRequestedEventArgs args(initialized ? refusing.get() : nullptr);
    EXPECT_EQ(kNoCoordinate, args.Location().x);
    EXPECT_EQ(kNoCoordinate, args.Location().y);
    EXPECT_EQ(-1, args.SelectedCommandId());
    EXPECT_FALSE(args.Handled());
    EXPECT_FALSE(args.MenuItems());
  }

  // Built from an empty item collection, a target and the point {3, 4}. Even an empty collection
  // counts as present for MenuItems().
  auto object = Make<qh::standin::ContextMenuRequestedArgs>(
      Make<qh::standin::ContextMenuItemCollection>(std::vector<ComPtr<ICoreWebView2ContextMenuItem>>{}),
      Make<qh::standin::ContextMenuTarget>(L"file:///index.html", false, L""), POINT{3, 4});
  TCoreWebView2ContextMenuRequestedEventArgs args(object.get());
  EXPECT_EQ(3, args.Location().x);
  EXPECT_EQ(4, args.Location().y);
  EXPECT_EQ(-1, args.SelectedCommandId());
  // The selected id starts at -1 and reads back what was set; Handled goes through to the engine
  // object.
  args.SetSelectedCommandId(5);
  EXPECT_EQ(5, args.SelectedCommandId());
  args.SetHandled(true);
  EXPECT_TRUE(object->handled());
  EXPECT_TRUE(args.MenuItems());
  EXPECT_TRUE(args.ContextMenuTarget());
  EXPECT_TRUE(args.Deferral());
}

TEST_F(EventArgsWrapper, PermissionWithoutItsSecondVersionIgnoresHandled) {
  auto object = Make<qh::standin::PermissionRequestedArgs>(L"https://a.example", COREWEBVIEW2_PERMISSION_KIND_CAMERA,
                                                           true);
  // The refusal is set before the wrapper is built, so version 2 cannot be had. SetHandled then
  // changes nothing on either side, and version 3 is never queried. State and kind come from
  // version 1 and still work.
  control->RefuseInterface(L"ICoreWebView2PermissionRequestedEventArgs2");
  TCoreWebView2PermissionRequestedEventArgs args(static_cast<ICoreWebView2PermissionRequestedEventArgs*>(object.get()));
  args.SetHandled(true);
  EXPECT_FALSE(args.Handled());
  EXPECT_FALSE(object->handled());
  EXPECT_FALSE(args.SavesInProfile()) << "version 3 is never asked for past a refused 2";
  args.SetState(COREWEBVIEW2_PERMISSION_STATE_ALLOW);
  EXPECT_EQ(static_cast<uint32_t>(COREWEBVIEW2_PERMISSION_STATE_ALLOW), args.State());
  EXPECT_EQ(COREWEBVIEW2_PERMISSION_STATE_ALLOW, object->state());
  EXPECT_EQ(static_cast<uint32_t>(COREWEBVIEW2_PERMISSION_KIND_CAMERA), args.PermissionKind());

  // A frame hands out the second version; the first and third are asked for.
  control->Reset();
  ComPtr<ICoreWebView2PermissionRequestedEventArgs2> second = object.query<ICoreWebView2PermissionRequestedEventArgs2>();
  TCoreWebView2PermissionRequestedEventArgs fromFrame(second.get());
  EXPECT_TRUE(fromFrame.Initialized());
  EXPECT_EQ(L"https://a.example", fromFrame.URI());
  fromFrame.SetHandled(true);
  EXPECT_TRUE(object->handled());
  EXPECT_TRUE(fromFrame.SavesInProfile());
  EXPECT_TRUE(fromFrame.IsUserInitiated());
}

TEST_F(EventArgsWrapper, WindowFeaturesCopyFieldByFieldKeepingDefaultsForRefusedOnes) {
  // The record is first filled with non-defaults; copying from no features resets Left to 0 and
  // ShouldDisplayStatus to false, so every field is written even then.
  TWVWindowFeatures record;
  record.Left = 99;
  record.ShouldDisplayStatus = true;
  TCoreWebView2WindowFeatures(nullptr).CopyToRecord(record);
  EXPECT_FALSE(record.HasPosition);
  EXPECT_EQ(0u, record.Left);
  EXPECT_FALSE(record.ShouldDisplayStatus);

  qh::standin::WindowFeatureValues values;
  values.hasPosition = true;
  values.hasSize = true;
  values.left = 10;
  values.top = 20;
  values.width = 300;
  values.height = 200;
  values.menuBar = false;
  values.status = true;
  values.toolbar = false;
  values.scrollBars = true;
  auto features = Make<qh::standin::WindowFeatures>(values);
  // With every value given, each field is copied as is, false values included.
  TCoreWebView2WindowFeatures(features.get()).CopyToRecord(record);
  EXPECT_TRUE(record.HasPosition);
  EXPECT_TRUE(record.HasSize);
  EXPECT_EQ(10u, record.Left);
  EXPECT_EQ(20u, record.Top);
  EXPECT_EQ(300u, record.Width);
  EXPECT_EQ(200u, record.Height);
  EXPECT_FALSE(record.ShouldDisplayMenuBar);
  EXPECT_TRUE(record.ShouldDisplayStatus);
  EXPECT_FALSE(record.ShouldDisplayToolbar);
  EXPECT_TRUE(record.ShouldDisplayScrollBars);

  auto partial = Make<PartialWindowFeatures>();
  // The refused Left and status fields are reset to 0 and false even though the record held 10 and
  // true; the accepted fields are copied.
  TCoreWebView2WindowFeatures(partial.get()).CopyToRecord(record);
  EXPECT_EQ(0u, record.Left);
  EXPECT_FALSE(record.ShouldDisplayStatus);
  EXPECT_EQ(20u, record.Top);
  EXPECT_TRUE(record.ShouldDisplayMenuBar);
}

TEST_F(EventArgsWrapper, ThePhysicalKeyPropertiesReadOneRecordAndNothingIsCached) {
  // The status fields run in order: repeat count 3, scan code 0x1E, extended key, menu key down,
  // was key down, key released. The properties below read them back from that one record.
  COREWEBVIEW2_PHYSICAL_KEY_STATUS status{3, 0x1E, TRUE, FALSE, TRUE, FALSE};
  auto object = Make<qh::standin::AcceleratorKeyPressedArgs>(COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN, 'A', 0x001E0001,
                                                             status);
  TCoreWebView2AcceleratorKeyPressedEventArgs args(object.get());
  EXPECT_EQ(static_cast<uint32_t>(COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN), args.KeyEventKind());
  EXPECT_EQ(static_cast<uint32_t>('A'), args.VirtualKey());
  // The lParam is passed through unchanged.
  EXPECT_EQ(0x001E0001, args.KeyEventLParam());
  EXPECT_EQ(3u, args.RepeatCount());
  EXPECT_EQ(0x1Eu, args.ScanCode());
  EXPECT_TRUE(args.IsExtendedKey());
  EXPECT_FALSE(args.IsMenuKeyDown());
  EXPECT_TRUE(args.WasKeyDown());
  EXPECT_FALSE(args.IsKeyReleased());
  EXPECT_TRUE(args.IsBrowserAcceleratorKeyEnabled());
  args.SetHandled(true);
  EXPECT_TRUE(object->handled());

  // What the engine (or another handler) changes is read afresh.
  auto navigation = Make<qh::standin::NavigationStartingArgs>(L"https://a.example/", 17,
                                                              COREWEBVIEW2_NAVIGATION_KIND_RELOAD, true);
  TCoreWebView2NavigationStartingEventArgs starting(navigation.get());
  EXPECT_FALSE(starting.Cancel());
  // The cancel flag is changed on the engine object directly, and the wrapper sees it on its next
  // read, so it caches nothing.
  navigation->put_Cancel(TRUE);
  EXPECT_TRUE(starting.Cancel());
  starting.SetAdditionalAllowedFrameAncestors(L"https://b.example");
  EXPECT_EQ(L"https://b.example", starting.AdditionalAllowedFrameAncestors());
  EXPECT_EQ(L"https://a.example/", starting.URI());
  EXPECT_EQ(17u, starting.NavigationID());
  EXPECT_TRUE(starting.IsUserInitiated());
  EXPECT_FALSE(starting.IsRedirected());
  EXPECT_TRUE(starting.RequestHeaders());
  EXPECT_EQ(static_cast<uint32_t>(COREWEBVIEW2_NAVIGATION_KIND_RELOAD), starting.NavigationKind());

  // A wrapper over the same object with the version capped at 2 answers 0 for NavigationKind.
  control->SetVersionCap(L"ICoreWebView2NavigationStartingEventArgs", 2);
  EXPECT_EQ(0u, TCoreWebView2NavigationStartingEventArgs(navigation.get()).NavigationKind());
}

TEST_F(EventArgsWrapper, NewWindowResourceAndDownloadArgumentsReachTheEngine) {
  BrowserSession& browser = Browser();
  ASSERT_TRUE(browser.ready());

  auto request = Make<qh::standin::NewWindowRequestedArgs>(L"https://a.example/popup", L"popup", true,
                                                           qh::standin::WindowFeatureValues{});
  TCoreWebView2NewWindowRequestedEventArgs newWindow(request.get());
  EXPECT_EQ(L"https://a.example/popup", newWindow.URI());
  EXPECT_EQ(L"popup", newWindow.Name());
  EXPECT_TRUE(newWindow.IsUserInitiated());
  EXPECT_TRUE(newWindow.WindowFeatures());
  EXPECT_FALSE(newWindow.OriginalSourceFrameInfo()) << "the stand-in keeps no frames";
  // The new window is stored on the engine object and read back through the wrapper as the same
  // pointer.
  newWindow.SetNewWindow(browser.webView.get());
  EXPECT_EQ(browser.webView.get(), request->newWindow().get());
  EXPECT_EQ(browser.webView.get(), newWindow.NewWindow().get());
  newWindow.SetHandled(true);
  EXPECT_TRUE(request->handled());

  ComPtr<ICoreWebView2WebResourceRequest> resourceRequest;
  browser.environment.query<ICoreWebView2Environment2>()->CreateWebResourceRequest(
      L"file:///index.html", L"GET", nullptr, L"Accept: text/html", resourceRequest.put());
  ASSERT_TRUE(resourceRequest);
  // The static_cast holds only because the request was made by the same engine, whose requests are
  // of that class.
  auto resource = Make<qh::standin::WebResourceRequestedArgs>(
      ComPtr<qh::standin::WebResourceRequest>(static_cast<qh::standin::WebResourceRequest*>(resourceRequest.get())),
      COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE);
  TCoreWebView2WebResourceRequestedEventArgs requested(resource.get());
  EXPECT_EQ(static_cast<uint32_t>(COREWEBVIEW2_WEB_RESOURCE_CONTEXT_IMAGE), requested.ResourceContext());
  // The source kind was not passed in; DOCUMENT is what the arguments object reports by default.
  EXPECT_EQ(static_cast<uint32_t>(COREWEBVIEW2_WEB_RESOURCE_REQUEST_SOURCE_KINDS_DOCUMENT),
            requested.RequestedSourceKind());
  TCoreWebView2WebResourceRequestRef ref(requested.Request().get());
  EXPECT_EQ(L"file:///index.html", ref.URI());
  EXPECT_EQ(L"GET", ref.Method());
  EXPECT_TRUE(ref.Headers());
  // The reference wrapper writes through to the request itself, as the fresh wrappers over
  // resourceRequest show.
  ref.SetURI(L"file:///other.html");
  ref.SetMethod(L"POST");
  EXPECT_EQ(L"file:///other.html", TCoreWebView2WebResourceRequestRef(resourceRequest.get()).URI());
  EXPECT_EQ(L"POST", TCoreWebView2WebResourceRequestRef(resourceRequest.get()).Method());
  // A response with body "hi", status 200, reason OK and no headers; SetResponse stores it on the
  // arguments, and Response() returns it.
  ComPtr<ICoreWebView2WebResourceResponse> response = MakeResponse(browser.environment.get(), "hi", 200, L"OK", L"");
  requested.SetResponse(response.get());
  EXPECT_EQ(response.get(), resource->response().get());
  EXPECT_EQ(response.get(), requested.Response().get());

  auto operation = Make<qh::standin::DownloadOperation>(L"https://a.example/f.zip", L"application/zip", 10, L"");
  auto download = Make<qh::standin::DownloadStartingArgs>(operation, L"C:\\Downloads\\f.zip");
  TCoreWebView2DownloadStartingEventArgs starting(download.get());
  EXPECT_TRUE(starting.DownloadOperation());
  EXPECT_EQ(L"C:\\Downloads\\f.zip", starting.ResultFilePath());
  // The path, cancel and handled setters all land on the engine's arguments object.
  starting.SetResultFilePath(L"C:\\Elsewhere\\f.zip");
  starting.SetCancel(true);
  starting.SetHandled(true);
  EXPECT_EQ(L"C:\\Elsewhere\\f.zip", download->resultFilePath());
  EXPECT_TRUE(download->cancelled());
  EXPECT_TRUE(download->handled());
  EXPECT_TRUE(starting.Deferral());
}

TEST_F(EventArgsWrapper, DeferralsCompleteOnlyWhenAsked) {
  auto request = Make<qh::standin::NewWindowRequestedArgs>(L"https://a.example/", L"", false,
                                                           qh::standin::WindowFeatureValues{});
  // The ComPtr keeps the deferral alive after the temporary arguments wrapper is gone.
  ComPtr<ICoreWebView2Deferral> raw = TCoreWebView2NewWindowRequestedEventArgs(request.get()).Deferral();
  ASSERT_TRUE(raw);
  { TCoreWebView2Deferral dropped(raw.get()); }
  TCoreWebView2Deferral deferral(raw.get());
  EXPECT_TRUE(deferral.Complete()) << "freeing a wrapper completed nothing";
  EXPECT_FALSE(deferral.Complete()) << "the engine refuses a second completion";
  EXPECT_FALSE(TCoreWebView2Deferral(nullptr).Complete());
}

TEST_F(EventArgsWrapper, WrappersOverNothingAnswerTheirDefaults) {
  // Over null, every getter answers zero, an empty string, false or a null object instead of
  // calling the engine.
  TCoreWebView2AcceleratorKeyPressedEventArgs key(nullptr);
  EXPECT_EQ(0u, key.VirtualKey());
  EXPECT_EQ(0u, key.RepeatCount());
  EXPECT_FALSE(key.IsExtendedKey());
  EXPECT_FALSE(key.Handled());
  TCoreWebView2NavigationStartingEventArgs navigation(nullptr);
  EXPECT_EQ(L"", navigation.URI());
  EXPECT_EQ(0u, navigation.NavigationID());
  EXPECT_FALSE(navigation.RequestHeaders());
  TCoreWebView2NewWindowRequestedEventArgs newWindow(nullptr);
  EXPECT_FALSE(newWindow.Deferral());
  EXPECT_FALSE(newWindow.NewWindow());
  TCoreWebView2PermissionRequestedEventArgs permission(static_cast<ICoreWebView2PermissionRequestedEventArgs*>(nullptr));
  EXPECT_EQ(0u, permission.State());
  TCoreWebView2WebMessageReceivedEventArgs message(nullptr);
  EXPECT_EQ(L"", message.WebMessageAsJson());
  TCoreWebView2WebResourceRequestedEventArgs resource(nullptr);
  EXPECT_FALSE(resource.Request());
  EXPECT_EQ(0u, resource.ResourceContext());
  TCoreWebView2WebResourceResponseReceivedEventArgs received(nullptr);
  EXPECT_FALSE(received.Response());
  TCoreWebView2DownloadStartingEventArgs download(nullptr);
  EXPECT_FALSE(download.DownloadOperation());
  EXPECT_EQ(L"", download.ResultFilePath());
  TCoreWebView2WebResourceRequestRef request(nullptr);
  EXPECT_EQ(L"", request.Method());
  EXPECT_FALSE(request.Content());
  TCoreWebView2WindowFeatures features(nullptr);
  EXPECT_EQ(0u, features.Width());
}

}  // namespace
}  // namespace qh::test

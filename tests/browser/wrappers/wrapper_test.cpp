// The wrapper pattern every engine wrapper shares, seen through the web view
// and a few others: the version cascade, the defaults, the engine's strings.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "browser/standin_wrapper_fixture.h"
#include "browser/wrappers/controller.h"
#include "browser/wrappers/controller_options.h"
#include "common/co_task_string.h"
#include "browser/wrappers/core_webview2.h"
#include "browser/wrappers/event_args.h"
#include "browser/wrappers/profile.h"
#include "browser/wrappers/settings.h"
#include "standin/engine/com_object.h"

namespace qh::test {
namespace {

using qh::standin::ComObject;
using qh::standin::EngineStub;

// The versions a wrapper holds, by number.
template <class Wrapper>
std::vector<size_t> HeldVersions(const Wrapper& wrapper) {
  // A template lambda is expanded over 0 to VersionCount - 1. A comma fold asks Intf<I + 1>() for
  // each version in order and records the number when the pointer is non-null. A web view capped
  // at 13 gives 1 through 13.
  std::vector<size_t> held;
  [&]<size_t... I>(std::index_sequence<I...>) {
    ((wrapper.template Intf<I + 1>() ? held.push_back(I + 1) : void()), ...);
  }(std::make_index_sequence<Wrapper::VersionCount>{});
  return held;
}

std::vector<size_t> UpTo(size_t last) {
  std::vector<size_t> versions;
  // UpTo(3) gives {1, 2, 3}, and UpTo(0) gives an empty list.
  for (size_t v = 1; v <= last; ++v) versions.push_back(v);
  return versions;
}

// A web view whose every member the engine refuses.
class RefusingWebView : public ComObject<EngineStub<ICoreWebView2_28>> {};

// A web view that answers a null text as its title, as a careless engine might.
class NullTitleWebView : public ComObject<EngineStub<ICoreWebView2>> {
public:
  // Returns success but leaves the out-string null. Only a wrapper that checks for null before
  // copying reads the title as empty.
  HRESULT STDMETHODCALLTYPE get_DocumentTitle(LPWSTR* title) override {
    *title = nullptr;
    return S_OK;
  }
};

using WrapperTest = StandinWrapperTest;

TEST_F(WrapperTest, CascadeStopsAtTheFirstVersionTheObjectRefuses) {
  struct Case {
    const char* trace;
    const wchar_t* family;  // capped at `cap`, or one interface refused when cap is 0
    unsigned cap;
    std::function<std::vector<size_t>(BrowserSession&)> held;
    std::vector<size_t> expected;
  };
  // Each lambda builds a fresh wrapper, so its versions are queried after the case's cap or
  // refusal has been set.
  auto webView = [](BrowserSession& b) { return HeldVersions(TCoreWebView2(b.webView.get())); };
  auto controller = [](BrowserSession& b) { return HeldVersions(TCoreWebView2Controller(b.controller.get())); };
  auto settings = [](BrowserSession& b) {
    ComPtr<ICoreWebView2Settings> raw;
    b.webView->get_Settings(raw.put());
    return HeldVersions(TCoreWebView2Settings(raw.get()));
  };
  auto profile = [](BrowserSession& b) {
    ComPtr<ICoreWebView2Profile> raw;
    b.webView.query<ICoreWebView2_13>()->get_Profile(raw.put());
    return HeldVersions(TCoreWebView2Profile(raw.get()));
  };
  const Case cases[] = {
      {"every web view version", nullptr, 0, webView, UpTo(28)},
      {"web view version 1 only", L"ICoreWebView2", 1, webView, UpTo(1)},
      {"web view capped at a middle version", L"ICoreWebView2", 13, webView, UpTo(13)},
      {"a refused version hides the newer ones it would offer", L"ICoreWebView2_11", 0, webView, UpTo(10)},
      {"settings capped", L"ICoreWebView2Settings", 5, settings, UpTo(5)},
      {"profile with version 3 refused", L"ICoreWebView2Profile3", 0, profile, UpTo(2)},
      // Last: destroying a controller wrapper closes the browser.
      {"controller capped", L"ICoreWebView2Controller", 2, controller, UpTo(2)},
  };
  BrowserSession& browser = Browser();
  ASSERT_TRUE(browser.ready());
  for (const Case& test : cases) {
    SCOPED_TRACE(test.trace);
    // Reset clears the previous case's cap or refusal so each case starts from the full engine.
    control->Reset();
    // A case with no family runs against the unrestricted engine; a zero cap means refusing one
    // interface instead.
    if (test.family && test.cap) control->SetVersionCap(test.family, test.cap);
    if (test.family && !test.cap) control->RefuseInterface(test.family);
    EXPECT_EQ(test.expected, test.held(browser));
  }
}

TEST_F(WrapperTest, NoInterfaceMeansNotInitializedAndEveryMemberAtItsDefault) {
  // A wrapper given no interface holds no version, and every member answers its default or false.
  TCoreWebView2 webView(nullptr);
  EXPECT_FALSE(webView.Initialized());
  EXPECT_EQ(nullptr, webView.BaseIntf());
  EXPECT_TRUE(HeldVersions(webView).empty());
  EXPECT_EQ(L"", webView.Source());
  EXPECT_FALSE(webView.CanGoBack());
  EXPECT_FALSE(webView.Navigate(L"file:///index.html"));
  EXPECT_FALSE(webView.AddAllBrowserEvents(&component));
  EXPECT_FALSE(webView.SubscribeToDevToolsProtocolEvent(L"Network.requestWillBeSent", 1, &component));
  EXPECT_EQ(0u, webView.FrameId());

  // A frame's permission request comes as the second version; nil stays nil.
  TCoreWebView2PermissionRequestedEventArgs permission(static_cast<ICoreWebView2PermissionRequestedEventArgs2*>(nullptr));
  EXPECT_FALSE(permission.Initialized());
  EXPECT_TRUE(HeldVersions(permission).empty());
}

TEST_F(WrapperTest, MembersOfAMissingVersionAnswerTheirDefaultWithoutAnEngineCall) {
  BrowserSession& browser = Browser();
  ASSERT_TRUE(browser.ready());
  // Only version 1 of the web view is offered to wrappers made after this line.
  control->SetVersionCap(L"ICoreWebView2", 1);
  TCoreWebView2 webView(browser.webView.get());
  ASSERT_TRUE(webView.Initialized());
  // The log is emptied so the check below proves that no member call reached the engine.
  ClearCalls();

  // The settings come through the first version, which offers them.
  EXPECT_TRUE(webView.Settings());
  EXPECT_FALSE(webView.CookieManager());
  EXPECT_FALSE(webView.Environment());
  EXPECT_FALSE(webView.IsSuspended());
  // Writing a member of a missing version is dropped, so the read after it still gives the
  // default.
  webView.SetIsMuted(true);
  EXPECT_FALSE(webView.IsMuted());
  webView.SetDefaultDownloadDialogMargin(POINT{10, 20});
  EXPECT_EQ(0, webView.DefaultDownloadDialogMargin().x);
  EXPECT_EQ(L"", webView.StatusBarText());
  EXPECT_FALSE(webView.Profile());
  EXPECT_EQ(L"", webView.FaviconURI());
  EXPECT_EQ(0u, webView.MemoryUsageTargetLevel());
  EXPECT_EQ(0u, webView.FrameId());
  EXPECT_FALSE(webView.Find());
  EXPECT_FALSE(webView.TrySuspend(nullptr));
  EXPECT_FALSE(webView.SetVirtualHostNameToFolderMapping(L"app.example", L"C:\\", 0));
  EXPECT_FALSE(webView.OpenTaskManagerWindow());
  EXPECT_FALSE(webView.CallDevToolsProtocolMethodForSession(L"s", L"Page.reload", L"{}", 1, &component));
  EXPECT_FALSE(webView.ExecuteScriptWithResult(L"1", 1, &component));
  EXPECT_FALSE(webView.ShowPrintUI(0));
  EXPECT_FALSE(webView.ShowSaveAsUI(&component));
  // Every member above belongs to a missing version and was answered by the wrapper alone, so
  // nothing was logged.
  EXPECT_EQ(std::vector<std::wstring>{}, Calls());

  // The first version still works.
  EXPECT_TRUE(webView.Navigate(L"about:blank"));
  // Navigate belongs to version 1 and still reaches the engine, logged under the first interface's
  // name.
  EXPECT_EQ(1u, CallsTo(L"ICoreWebView2::Navigate").size());
}

TEST_F(WrapperTest, AnEngineThatRefusesEveryCallGivesDefaultsAndFalse) {
  // The object answers every version query, so the wrapper holds all 28 versions, yet each member
  // the engine offers fails.
  auto raw = qh::standin::Make<RefusingWebView>();
  TCoreWebView2 webView(raw.get());
  ASSERT_EQ(UpTo(28), HeldVersions(webView));

  // Every read gets the engine's failure and falls back to its default.
  EXPECT_FALSE(webView.Settings());
  EXPECT_EQ(0u, webView.BrowserProcessID());
  EXPECT_FALSE(webView.CanGoBack());
  EXPECT_FALSE(webView.CanGoForward());
  EXPECT_FALSE(webView.ContainsFullScreenElement());
  EXPECT_EQ(L"", webView.DocumentTitle());
  EXPECT_EQ(L"", webView.Source());
  EXPECT_FALSE(webView.CookieManager());
  EXPECT_FALSE(webView.Environment());
  EXPECT_FALSE(webView.IsSuspended());
  EXPECT_FALSE(webView.IsMuted());
  EXPECT_FALSE(webView.IsDocumentPlayingAudio());
  EXPECT_FALSE(webView.IsDefaultDownloadDialogOpen());
  EXPECT_EQ(0u, webView.DefaultDownloadDialogCornerAlignment());
  EXPECT_EQ(0, webView.DefaultDownloadDialogMargin().y);
  EXPECT_EQ(L"", webView.StatusBarText());
  EXPECT_FALSE(webView.Profile());
  EXPECT_EQ(L"", webView.FaviconURI());
  EXPECT_EQ(0u, webView.MemoryUsageTargetLevel());
  EXPECT_EQ(0u, webView.FrameId());
  EXPECT_FALSE(webView.Find());

  // An empty VARIANT is passed for the host object; it only has to exist for the call to be made.
  VARIANT object;
  VariantInit(&object);
  const std::pair<const char*, std::function<bool()>> operations[] = {
      {"ExecuteScript", [&] { return webView.ExecuteScript(L"1", 1, &component); }},
      {"ExecuteScriptWithResult", [&] { return webView.ExecuteScriptWithResult(L"1", 1, &component); }},
      {"Navigate", [&] { return webView.Navigate(L"about:blank"); }},
      {"NavigateToString", [&] { return webView.NavigateToString(L"<p>"); }},
      {"NavigateWithWebResourceRequest", [&] { return webView.NavigateWithWebResourceRequest(nullptr); }},
      {"Reload", [&] { return webView.Reload(); }},
      {"Stop", [&] { return webView.Stop(); }},
      {"OpenDevToolsWindow", [&] { return webView.OpenDevToolsWindow(); }},
      {"TrySuspend", [&] { return webView.TrySuspend(nullptr); }},
      {"Resume", [&] { return webView.Resume(); }},
      {"SetVirtualHostNameToFolderMapping", [&] { return webView.SetVirtualHostNameToFolderMapping(L"h", L"C:\\", 0); }},
      {"ClearVirtualHostNameToFolderMapping", [&] { return webView.ClearVirtualHostNameToFolderMapping(L"h"); }},
      {"OpenTaskManagerWindow", [&] { return webView.OpenTaskManagerWindow(); }},
      {"PostWebMessageAsJson", [&] { return webView.PostWebMessageAsJson(L"{}"); }},
      {"PostWebMessageAsString", [&] { return webView.PostWebMessageAsString(L"x"); }},
      {"CallDevToolsProtocolMethod", [&] { return webView.CallDevToolsProtocolMethod(L"Page.reload", L"{}", 1, &component); }},
      {"CallDevToolsProtocolMethodForSession",
       [&] { return webView.CallDevToolsProtocolMethodForSession(L"s", L"Page.reload", L"{}", 1, &component); }},
      {"AddWebResourceRequestedFilter", [&] { return webView.AddWebResourceRequestedFilter(L"*", 0); }},
      {"RemoveWebResourceRequestedFilter", [&] { return webView.RemoveWebResourceRequestedFilter(L"*", 0); }},
      {"AddWebResourceRequestedFilterWithRequestSourceKinds",
       [&] { return webView.AddWebResourceRequestedFilterWithRequestSourceKinds(L"*", 0, 1); }},
      {"RemoveWebResourceRequestedFilterWithRequestSourceKinds",
       [&] { return webView.RemoveWebResourceRequestedFilterWithRequestSourceKinds(L"*", 0, 1); }},
      {"AddHostObjectToScript", [&] { return webView.AddHostObjectToScript(L"host", object); }},
      {"RemoveHostObjectFromScript", [&] { return webView.RemoveHostObjectFromScript(L"host"); }},
      {"AddScriptToExecuteOnDocumentCreated", [&] { return webView.AddScriptToExecuteOnDocumentCreated(L"1", &component); }},
      {"RemoveScriptToExecuteOnDocumentCreated", [&] { return webView.RemoveScriptToExecuteOnDocumentCreated(L"1"); }},
      {"OpenDefaultDownloadDialog", [&] { return webView.OpenDefaultDownloadDialog(); }},
      {"CloseDefaultDownloadDialog", [&] { return webView.CloseDefaultDownloadDialog(); }},
      {"ClearServerCertificateErrorActions", [&] { return webView.ClearServerCertificateErrorActions(&component); }},
      {"GetFavicon", [&] { return webView.GetFavicon(0, &component); }},
      {"Print", [&] { return webView.Print(nullptr, nullptr); }},
      {"ShowPrintUI", [&] { return webView.ShowPrintUI(0); }},
      {"PrintToPdfStream", [&] { return webView.PrintToPdfStream(nullptr, nullptr); }},
      {"PostSharedBufferToScript", [&] { return webView.PostSharedBufferToScript(nullptr, 0, L"{}"); }},
      {"PostWebMessageAsJsonWithAdditionalObjects",
       [&] { return webView.PostWebMessageAsJsonWithAdditionalObjects(L"{}", nullptr); }},
      {"ShowSaveAsUI", [&] { return webView.ShowSaveAsUI(&component); }},
      {"CapturePreview", [&] { return webView.CapturePreview(0, nullptr, &component); }},
      {"AddAllBrowserEvents", [&] { return webView.AddAllBrowserEvents(&component); }},
      {"SubscribeToDevToolsProtocolEvent",
       [&] { return webView.SubscribeToDevToolsProtocolEvent(L"Network.dataReceived", 1, &component); }},
  };
  // For each operation the log is emptied first. The false result must then come with at least one
  // logged engine call, so the refusal came from the engine and not from the wrapper.
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    ClearCalls();
    EXPECT_FALSE(operation());
    EXPECT_FALSE(Calls().empty()) << "the engine was not asked";
  }
  // Nothing the engine refused is left to remove.
  EXPECT_EQ(0, LiveSubscriptions());
}

TEST_F(WrapperTest, EngineStringsAreFreedWithTheTaskAllocatorAndNullReadsEmpty) {
  BrowserSession& browser = Browser();
  ASSERT_TRUE(browser.ready());
  TCoreWebView2 webView(browser.webView.get());
  {
    // The watch counts task-allocator allocations made while it lives, and the ones not yet freed.
    TaskMemoryWatch watch;
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(L"about:blank", webView.Source());
      EXPECT_EQ(L"about:blank", webView.DocumentTitle());
      EXPECT_EQ(L"", webView.StatusBarText());
    }
    // Five rounds of three string reads make at least 15 engine allocations, including the empty
    // status text.
    EXPECT_GE(watch.Allocated(), 15);
    // None is left outstanding: the wrapper frees every string it receives with the task
    // allocator.
    EXPECT_EQ(0, watch.Outstanding());
  }

  auto careless = qh::standin::Make<NullTitleWebView>();
  TCoreWebView2 nullTitle(careless.get());
  // A null string returned with success reads as empty rather than failing.
  EXPECT_EQ(L"", nullTitle.DocumentTitle());
}

// Controller options that say when they are gone.
class WatchedOptions : public ComObject<EngineStub<ICoreWebView2ControllerOptions>> {
public:
  // The flag is held by reference, so it must outlive this object.
  explicit WatchedOptions(bool& gone) : gone_(gone) {}
  // Sets the flag when the last reference goes and the object is destroyed.
  ~WatchedOptions() override { gone_ = true; }
  // The name is allocated with the task allocator, for the caller to free.
  HRESULT STDMETHODCALLTYPE get_ProfileName(LPWSTR* name) override {
    *name = CoTaskStringCopy(L"Work");
    return S_OK;
  }

private:
  bool& gone_;
};

// Given the object it already holds, and holds alone, a wrapper keeps it: the
// new reference is taken before the old ones go.
TEST(WrapperAssignment, TheObjectAlreadyHeldSurvivesBeingGivenAgain) {
  bool gone = false;
  ICoreWebView2ControllerOptions* options = nullptr;
  {
    auto made = qh::standin::Make<WatchedOptions>(gone);
    options = made.get();
    TCoreWebView2ControllerOptions wrapper(options);
    // Dropping the test's own reference leaves the wrapper's references as the only ones keeping
    // the object alive.
    made = nullptr;
    ASSERT_FALSE(gone) << "the wrapper holds it";
    // The same pointer is given again. Were the old references released before the new one was
    // taken, the count would reach zero here and the flag would be set.
    wrapper.SetBaseIntf(options);
    EXPECT_FALSE(gone) << "let go of while it was given again";
    // The object is still alive and answers through the rebound wrapper.
    EXPECT_EQ(wrapper.ProfileName(), L"Work");
  }
  // Destroying the wrapper releases its references, and the object's destructor runs.
  EXPECT_TRUE(gone) << "the wrapper lets it go at its end";
}

}  // namespace
}  // namespace qh::test

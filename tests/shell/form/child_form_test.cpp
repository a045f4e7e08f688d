#include <gtest/gtest.h>

#include <span>

#include "browser/component/window_parent.h"
#include "shell/form/child_form.h"
#include "shell/form/main_form_fixture.h"
#include "support/standin_deliveries.h"
#include "support/standin_run.h"

namespace qh {
namespace {

// The main form on the stand-in with its pop-up action "5": its own
// new-window handler opens each pop-up.
class ChildFormTest : public test::MainFormTest {
protected:
  ChildFormTest() {
    // The record is changed before StartMain calls Create; "Pop-up test" is the caption expected
    // below for title type "0" and for a new pop-up.
    record().FPopupAction = L"5";
    record().FAppTitle = L"Pop-up test";
  }

  bool StartMain() {
    Create();
    // Stored before the browser is created, so the first navigation already finds index.html, and
    // popup.html is served from the store later.
    form->FContentStore->Store(L"index.html", "<title>Home</title>");
    form->FContentStore->Store(L"popup.html", "<title>Popped</title>");
    if (!ShowAndCreateBrowser()) return false;
    // Taken while the main web view is the newest, so later pop-ups get other indexes to compare
    // against.
    main = IndexOfNewest();
    // A fixed owner rectangle for the placement test: four fifths of 800 by 600 is 640 by 480,
    // centred at 100 + (800 - 640) / 2 = 180 and 100 + (600 - 480) / 2 = 160.
    form->SetBounds(100, 100, 800, 600);
    return true;
  }

  // Raises the page's request and waits until the engine has its outcome;
  // `popup` is then the main form's newest pop-up.
  std::wstring Request(int webView, const std::wstring& arguments) {
    // Counting first means the wait ends only on a line this request added, not on one left by an
    // earlier request.
    size_t before = Lines("newWindow").size();
    control->RaiseEvent(webView, L"NewWindowRequested", arguments.c_str());
    // "(none)" stands for no outcome within the pump's wait; popup is then left as it was.
    if (!test::PumpUntil([&] { return Lines("newWindow").size() > before; })) return L"(none)";
    popup = nullptr;
    std::span<ui::Component* const> owned = form->Components();
    // Walks from the back so the most recently added TChildForm wins; popup stays null only if the
    // form owns no TChildForm at all.
    for (auto it = owned.rbegin(); it != owned.rend() && !popup; ++it) popup = dynamic_cast<TChildForm*>(*it);
    // The weak pointer expires when the pop-up is destroyed, which is how the close test sees it
    // go.
    if (popup) popupLife = popup->LifeToken();
    // The outcome of this request's line, such as "newWindow" or "handled".
    return Lines("newWindow").back().Find("outcome")->WideText();
  }

  std::vector<json::Value> Lines(std::string_view event) const { return test::RecordLines(recordFile_, event); }

  int IndexOfNewest() {
    // State for -1 carries the index of the newest web view; a missing or non-numeric index fails
    // the test and returns -1.
    json::Value state = StateOf(-1);
    const json::Value* index = state.Find("index");
    if (!index || !index->IsNumber()) {
      ADD_FAILURE() << "no web view index in " << json::Write(state);
      return -1;
    }
    return std::stoi(std::string(index->Text()));
  }

  std::wstring SourceOf(int webView) {
    json::Value state = StateOf(webView);
    const json::Value* source = state.Find("source");
    // An empty string when the view has no source yet, so a pump on SourceOf simply keeps waiting.
    return source ? source->WideText() : L"";
  }

  bool PumpUntilDelivered() { return test::PumpUntilDelivered(*control); }

  json::Value StateOf(int webView) {
    CoTaskString text;
    control->GetState(webView, text.put());
    // Unparsable state text gives a default json::Value rather than an error.
    return json::Parse(WideToUtf8(text.str())).value_or(json::Value());
  }

  // Members initialise in declaration order: the folder exists before recordFile_ is built from
  // it, and the variable then names that file.
  test::ScratchFolder recordFolder_;
  std::filesystem::path recordFile_ = recordFolder_.path() / L"record.jsonl";
  test::ScopedEnvironment record_{L"QUILLHAVEN_STANDIN_RECORD", recordFile_.c_str()};
  int main = -1;  // the main web view's index (they count on through the process)
  TChildForm* popup = nullptr;
  std::weak_ptr<const void> popupLife;
};

TEST_F(ChildFormTest, BecomesTheNewWindowServedFromTheStoreAndClosesOnRequest) {
  ASSERT_TRUE(StartMain());
  // The requested 400 by 300 becomes the pop-up's client size, checked below.
  EXPECT_EQ(Request(main, LR"({"uri": "file:///popup.html", "width": 400, "height": 300})"), L"newWindow");
  ASSERT_NE(popup, nullptr);
  int view = IndexOfNewest();
  ASSERT_NE(view, main);
  EXPECT_EQ(std::make_pair(popup->ClientWidth(), popup->ClientHeight()), std::make_pair(400, 300));
  ASSERT_TRUE(test::PumpUntil([&] { return SourceOf(view) == L"file:///popup.html"; }));
  json::Value state = StateOf(view);
  ASSERT_NE(state.Find("answers"), nullptr);
  ASSERT_FALSE(state.Find("answers")->Items().empty());
  // Status "200" on the first answer shows the pop-up's page was served from the content store.
  EXPECT_EQ(state.Find("answers")->Items()[0].Find("status")->WideText(), L"200");
  // No bridge in a pop-up.
  EXPECT_TRUE(state.Find("documentScripts")->Items().empty());
  // The title type "0" captions it with the application's title.
  struct TitleCase {
    const wchar_t* titleType;
    const wchar_t* title;
    const wchar_t* caption;
  };
  // Each row changes the title type on the live record and raises a title change; type "7" has no
  // row, so the caption stays as the previous row left it.
  const TitleCase titles[] = {
      {L"0", L"Page", L"Pop-up test"},
      {L"1", L"Page one", L"Page one"},
      {L"2", L"Page two", L"Form test : Page two"},
      {L"7", L"Page three", L"Form test : Page two"},  // no such row: unchanged
  };
  for (const TitleCase& t : titles) {
    SCOPED_TRACE(t.titleType);
    record().FTitleType = t.titleType;
    control->RaiseEvent(view, L"DocumentTitleChanged", (L"{\"title\": \"" + std::wstring(t.title) + L"\"}").c_str());
    // Waits for the event to be delivered before the caption is read.
    EXPECT_TRUE(PumpUntilDelivered());
    EXPECT_EQ(popup->Caption(), t.caption);
  }

  control->RaiseEvent(view, L"WindowCloseRequested", L"{}");
  // A close request from the page destroys the pop-up, seen by its life token expiring.
  EXPECT_TRUE(test::PumpUntil([&] { return popupLife.expired(); }));
}

TEST_F(ChildFormTest, PlacesItselfFromTheWindowFeaturesOrAtFourFifthsOfItsOwner) {
  ASSERT_TRUE(StartMain());
  RECT desktop{};
  // The work area bounds every pop-up in the loop below.
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);
  struct Case {
    const char* what;
    std::wstring features;
    int left, top, width, height;  // -1: not checked
    bool clientSize;               // width and height are the client's
  };
  // Asked for near the right edge and wider than the pop-up's first size: held
  // to the desktop before it was sized, it grew past the edge.
  const std::wstring nearTheRightEdge =
      L", \"left\": " + std::to_wstring(desktop.right - 100) + L", \"top\": 40, \"width\": 900, \"height\": 300";
  // A width of -1 expects the size clamped to the system's maximum tracking size; position only,
  // or no features, gives the four-fifths placement on the owner.
  const Case cases[] = {
      {"no features", L"", 180, 160, 640, 480, false},
      {"size only", LR"(, "width": 400, "height": 300)", -1, -1, 400, 300, true},
      {"position only", LR"(, "left": 30, "top": 40)", 180, 160, 640, 480, false},
      {"both", LR"(, "left": 30, "top": 40, "width": 400, "height": 300)", 30, 40, 400, 300, true},
      {"off the desktop", LR"(, "left": 30000, "top": 30000, "width": 400, "height": 300)", -1, -1, 400, 300, true},
      {"near the right edge, wider than the first size", nearTheRightEdge, -1, 40, 900, 300, true},
      {"a size near 2^31", LR"(, "left": 30, "top": 40, "width": 2147483647, "height": 2147483600)", -1, -1, -1, -1,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Features are appended after the uri, so an empty string asks with the uri alone.
    EXPECT_EQ(Request(main, L"{\"uri\": \"file:///popup.html\"" + c.features + L"}"), L"newWindow");
    ASSERT_NE(popup, nullptr);
    if (c.left >= 0) EXPECT_EQ(popup->Left(), c.left);
    if (c.top >= 0) EXPECT_EQ(popup->Top(), c.top);
    if (c.width < 0) {
      EXPECT_EQ(std::make_pair(popup->Width(), popup->Height()),
                std::make_pair(GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)));
    } else if (c.clientSize) {
      EXPECT_EQ(std::make_pair(popup->ClientWidth(), popup->ClientHeight()), std::make_pair(c.width, c.height));
    } else {
      EXPECT_EQ(std::make_pair(popup->Width(), popup->Height()), std::make_pair(c.width, c.height));
    }
    // The whole of it on the work area, unless it is larger: then its top-left
    // is, where its caption is.
    EXPECT_GE(popup->Left(), desktop.left);
    EXPECT_GE(popup->Top(), desktop.top);
    // The right and bottom edges are checked only when the pop-up fits the work area; a larger one
    // only keeps its top-left on it.
    if (popup->Width() <= desktop.right - desktop.left) EXPECT_LE(popup->Left() + popup->Width(), desktop.right);
    if (popup->Height() <= desktop.bottom - desktop.top) EXPECT_LE(popup->Top() + popup->Height(), desktop.bottom);
    // Deleted so no pop-up from an earlier case is left owned by the form.
    delete popup;
    popup = nullptr;
  }
}

// A pop-up's own page asks for a window: the main project's action decides.
TEST_F(ChildFormTest, NestedRequestsFollowTheMainProjectsAction) {
  record().FTitleType = L"9";  // no title table row: captions stay as set
  ASSERT_TRUE(StartMain());
  ASSERT_EQ(Request(main, LR"({"uri": "file:///popup.html"})"), L"newWindow");
  TChildForm* first = popup;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Caption(), L"Pop-up test");
  // The pop-up's browser must be initialised before it can raise its own request, and only then is
  // its view the newest.
  ASSERT_TRUE(test::PumpUntil([&] { return first->WVBrowser1->Initialized(); }));
  int view = IndexOfNewest();

  EXPECT_EQ(Request(view, LR"({"uri": "file:///nested.html"})"), L"newWindow");
  // A nested pop-up is owned by the pop-up that asked for it, not by the main form.
  TChildForm* nested = dynamic_cast<TChildForm*>(first->Components().back());
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->Caption(), L"Pop-up test : file:///nested.html");

  record().FPopupAction = L"2";
  // Action "2" handles the request by navigating the asking view to the uri, checked next.
  EXPECT_EQ(Request(view, LR"({"uri": "file:///index.html"})"), L"handled");
  EXPECT_TRUE(test::PumpUntil([&] { return SourceOf(view) == L"file:///index.html"; }));
  for (const wchar_t* action : {L"3", L"4", L""}) {
    record().FPopupAction = action;
    // Actions "3", "4" and an empty one each end the request as handled.
    EXPECT_EQ(Request(view, LR"({"uri": "file:///blocked.html"})"), L"handled");
  }
}

// The page's window.open ends with no window rather than waiting for ever.
TEST_F(ChildFormTest, WithoutItsBrowserTheRequestEndsHandled) {
  ASSERT_TRUE(StartMain());
  LONG liveBefore = 0;
  // The baseline that the final wait compares against, to show nothing the failed pop-ups held
  // stays alive.
  control->GetLiveObjectCount(&liveBefore);
  // With controller creation failing, the request still ends handled instead of waiting on a
  // browser that never comes.
  control->FailCompletion(L"CreateCoreWebView2Controller", E_FAIL);
  EXPECT_EQ(Request(main, LR"({"uri": "file:///popup.html"})"), L"handled");
  // Deletes the form made for the failed request; deleting a null pointer is harmless.
  delete popup;
  control->FailCompletion(L"CreateCoreWebView2Controller", S_OK);

  // Closed before its browser exists.
  form->WVBrowser1->OnNewWindowRequested = [this](TWVBrowserBase*, ICoreWebView2*,
                                                  ICoreWebView2NewWindowRequestedEventArgs* args) {
    // A pop-up destroyed right after construction, before its browser exists, must still let the
    // request end handled.
    delete new TChildForm(form.get(), args);
  };
  EXPECT_EQ(Request(main, LR"({"uri": "file:///popup.html"})"), L"handled");
  LONG liveAfter = 0;
  // Pumps until the live object count falls back to its baseline.
  EXPECT_TRUE(test::PumpUntil([&] {
    control->GetLiveObjectCount(&liveAfter);
    return liveAfter <= liveBefore;
  }));
}

}  // namespace
}  // namespace qh

// The packaged program on the stand-in engine: which document a reply reaches
// when the page is being replaced, when it navigates without being replaced,
// and when a page on disk pretends to be the application's; and where the
// pop-up action "open here" may take the main window.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "common/text.h"
#include "startup/project_ids.h"
#include "support/app_user_state.h"
#include "support/child_process.h"
#include "support/exclusive_resource.h"
#include "support/fake_runtime.h"
#include "support/http_test_server.h"
#include "support/packaged_app.h"
#include "support/page_play.h"
#include "support/scratch.h"
#include "support/standin_run.h"

namespace qh {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A wait that nothing answers: the page lets that much time pass.
constexpr const char* kPause = "pause: nothing runs this";

// Writes the text as a JSON string literal, so quotes and backslashes in addresses and messages
// survive inside the page steps.
std::string Quote(std::wstring_view text) { return json::Write(json::Value::String(text)); }

using test::FileAddress;
using test::RequestText;

// Builds the getTitle request for the given callbackId. Its reply shows up as a call to
// window.<callbackId>(, which is what the rows look for.
std::string Title(const char* callbackId) { return RequestText("web.window.getTitle", callbackId); }

std::string Post(const std::string& message) { return R"({"post": )" + Quote(Utf8ToWide(message)) + "}"; }

// A navigation step. delayMs keeps the navigation pending for that long, so requests posted
// meanwhile meet a page in transit.
std::string Navigate(std::wstring_view address, int delayMs = 0) {
  return R"({"navigate": )" + Quote(address) + R"(, "delayMs": )" + std::to_string(delayMs) + "}";
}

// A step that waits for a script holding fragment to run, for at most timeoutMs. Play counts every
// timeout as a failure unless it was waiting on kPause.
std::string Wait(std::string_view fragment, int timeoutMs = 10000) {
  return R"({"waitScript": )" + json::Write(json::Value::String(std::string(fragment))) + R"(, "timeoutMs": )" +
         std::to_string(timeoutMs) + "}";
}

// Waits on a fragment that no script holds, so it always times out and simply lets ms pass.
std::string Pause(int ms) { return Wait(kPause, ms); }

// Closes through the page's own web.app.close message, which lets the program exit so Play's wait
// for exit can return.
std::string Close() { return Post("web.app.close"); }

// A message that the engine delivers late: it says it came from `source`.
std::string LateMessage(const std::string& message, std::wstring_view source) {
  // The source given here is reported as the sender's address, and it need not be the document now
  // shown.
  return R"({"raise": "WebMessageReceived", "args": {"string": )" + Quote(Utf8ToWide(message)) +
         R"(, "source": )" + Quote(source) + "}}";
}

// Makes requests for address receive the given JSON answer, such as a status, or headers and a
// body.
std::string Serve(std::wstring_view address, const std::string& answerJson) {
  return R"({"serve": )" + Quote(address) + R"(, "args": )" + answerJson + "}";
}

// Raises a new-window request for address, as if a frame had asked to open it.
std::string NewWindow(std::wstring_view address) {
  return R"({"raise": "NewWindowRequested", "args": {"uri": )" + Quote(address) + "}}";
}

struct Entry {
  const char* match;
  std::vector<std::string> steps;
};

// Ends each of an entry's steps with a comma and a newline, then wraps the steps through
// test::PageEntry and test::PageScript into the script the run uses.
std::string PageScript(const std::vector<Entry>& entries) {
  std::vector<std::string> page;
  for (const Entry& entry : entries) {
    std::string steps;
    for (const std::string& step : entry.steps) steps += step + ",\n  ";
    page.push_back(test::PageEntry(entry.match, steps));
  }
  return test::PageScript(page);
}

// Collects what one run recorded: each script with the document it ran in, the host's navigations,
// completed navigations, downloads, drops and the program log.
struct Outcome {
  std::vector<std::wstring> scripts;
  std::vector<std::wstring> scriptDocuments;  // where each of them ran
  std::vector<std::wstring> navigated;  // what the host navigated to
  std::vector<std::wstring> completed;
  size_t downloads = 0;
  std::vector<std::wstring> drops;  // whether each drop reached the window
  std::wstring log;

  // Counts the scripts that hold fragment. The rows expect 1 for a reply delivered once and 0 for
  // a reply that must never arrive.
  size_t Ran(std::wstring_view fragment) const { return test::ScriptsHolding(scripts, fragment); }
  bool Logged(std::wstring_view text) const { return log.find(text) != std::wstring::npos; }
  // The documents in which a statement holding `fragment` ran.
  std::vector<std::wstring> RanIn(std::wstring_view fragment) const {
    std::vector<std::wstring> documents;
    // Play fills scripts and scriptDocuments together, so one index names both a script and its
    // document.
    for (size_t i = 0; i < scripts.size(); ++i)
      if (scripts[i].find(fragment) != std::wstring::npos) documents.push_back(scriptDocuments[i]);
    return documents;
  }
};

// Each test packs one application with Pack and then runs it one or more times with Play. state_
// and runtime_ last for the whole test, and folder_ holds the package, the record and the log.
class DocumentRoutingProgramTest : public testing::Test {
protected:
  // `projectMembers`: more members of the project, each followed by a comma.
  void Pack(const std::string& projectMembers = {}) {
    // The project takes its guid from state_, which was made fresh for this fixture.
    const std::string json = test::ProjectJson("Routing", state_.guid(), projectMembers);
    // The package holds index.html and second.html, titled Home and Second, plus data.zip, which
    // the rows navigate to as a download.
    test::TestApplication app{json,
                              {{L"index.html", "<title>Home</title>"},
                               {L"second.html", "<title>Second</title>"},
                               {L"data.zip", std::string("PK\x05\x06", 4) + std::string(18, '\0')}},
                              {}};
    program_ = test::PackTestApplication(folder_.path() / L"package", L"program.exe", app);
    // other.html is written outside the package folder, so navigating there leaves the
    // application's pages.
    outside_ = folder_.path() / L"outside" / L"other.html";
    fs::create_directories(outside_.parent_path());
    std::ofstream(outside_, std::ios::binary) << "<title>Other</title>";
  }

  Outcome Play(const std::vector<Entry>& entries) {
    // The record and the log are removed before each run, so lines from one run never count in the
    // next.
    const fs::path record = folder_.path() / L"record.jsonl";
    fs::remove(record);
    fs::remove(folder_.path() / L"program.log");
    test::WritePageScript(folder_.path(), PageScript(entries));
    {
      // The child exists only inside this block. It must exit with code 0 within sixty seconds
      // before the record is read.
      test::ChildProcess child(program_, {}, test::StandinProgramEnvironment(folder_.path()));
      EXPECT_TRUE(child.started());
      EXPECT_EQ(child.WaitForExit(60s), std::optional<unsigned long>(0));
    }
    Outcome outcome;
    for (const json::Value& line : test::RecordLines(record, "script")) {
      outcome.scripts.push_back(test::RecordMember(line, "text"));
      outcome.scriptDocuments.push_back(test::RecordMember(line, "document"));
    }
    for (const json::Value& line : test::RecordLines(record, "navigate"))
      outcome.navigated.push_back(test::RecordMember(line, "uri"));
    for (const json::Value& line : test::RecordLines(record, "navigationCompleted"))
      outcome.completed.push_back(test::RecordMember(line, "uri"));
    outcome.downloads = test::RecordLines(record, "download").size();
    // Each drop becomes its effect and its underCursor value joined by a space, for example 1
    // true.
    for (const json::Value& line : test::RecordLines(record, "drop"))
      outcome.drops.push_back(test::RecordMember(line, "effect") + L" " + test::RecordMember(line, "underCursor"));
    // Every wait that timed out fails the test, except the pauses, which are meant to time out.
    for (const json::Value& line : test::RecordLines(record, "scriptTimeout"))
      if (test::RecordMember(line, "fragment") != Utf8ToWide(kPause)) ADD_FAILURE() << json::Write(line);
    outcome.log = test::ProgramLog(folder_.path());
    return outcome;
  }

  test::ScopedAppUserState state_{NewGuidString()};
  test::FakeRuntime runtime_;
  test::ScratchFolder folder_;
  fs::path program_;
  fs::path outside_;
};

// Each row: what the pages do, which replies must reach the page (once) and
// which must not, and a line the program must log.
TEST_F(DocumentRoutingProgramTest, AReplyReachesTheDocumentThatAskedAndNoOther) {
  Pack(R"("browser":{"disableWebSecurity":"True"},)");
  // A request whose reply comes about a second later (its transfer runs out).
  test::HttpTestServer server{{{"/never", {200, "OK", "text/plain", "", test::HttpAnswer::Kind::NoAnswer}}},
                              std::chrono::seconds(300)};
  ASSERT_TRUE(server.started());
  const std::string slow = RequestText("web.files.fetchToBase64", "slow", {{"url", server.Url("/never")}});
  // The fetch text has its closing brace replaced by a timeout of 1000 ms, so its reply comes due
  // about a second later, when the transfer runs out.
  const std::string slowRequest = slow.substr(0, slow.size() - 1) + R"(,"timeout":1000})";
  const fs::path written = folder_.path() / L"outside" / L"written.txt";
  const fs::path spoofed = folder_.path() / L"outside" / L"spoofed.txt";
  const std::wstring outside = FileAddress(outside_);
  const std::wstring empty = L"https://site.example/empty";
  const std::wstring attachment = L"https://site.example/report.txt";

  struct Row {
    const char* name;
    std::vector<Entry> pages;
    std::vector<const wchar_t*> answered;
    std::vector<const wchar_t*> unanswered;
    const wchar_t* logged;
    const wchar_t* notLogged = nullptr;
  };
  // Each row runs the program anew through Play, and its name labels any failure through
  // SCOPED_TRACE.
  const Row rows[] = {
      {"a late message of the page before is not answered into the next",
       {{"index.html", {Navigate(L"file:///second.html")}},
        {"second.html", {LateMessage(Title("late"), L"file:///index.html"), Post(Title("own")), Wait("window.own("), Close()}}},
       {L"window.own("},
       {L"window.late("},
       L"it came from a document no longer shown: file:///index.html"},
      {"a reply that comes due while the navigation is pending goes when the next page comes",
       {{"index.html", {Navigate(L"file:///second.html", 1500), Pause(300), Post(Title("pending"))}},
        {"second.html", {Post(Title("own")), Wait("window.own("), Close()}}},
       {L"window.own("},
       {L"window.pending("},
       L"Replies dropped: the page that asked has been left"},
      {"a reply that comes due while the navigation is pending runs when it ends in a download",
       {{"index.html", {Navigate(L"file:///data.zip", 1500), Pause(300), Post(Title("pending")), Wait("window.pending("), Close()}}},
       {L"window.pending("},
       {},
       nullptr},
      {"a download link leaves the running request its reply",
       {{"index.html", {Post(slowRequest), Navigate(L"file:///data.zip"), Wait("window.slow("), Close()}}},
       {L"window.slow("},
       {},
       nullptr},
      {"so does an answer 204",
       {{"index.html", {Serve(empty, R"({"status": 204})"), Post(slowRequest), Navigate(empty), Wait("window.slow("), Close()}}},
       {L"window.slow("},
       {},
       nullptr},
      {"so does an attachment",
       {{"index.html",
         {Serve(attachment, R"({"headers": {"Content-Type": "text/plain", "Content-Disposition": "attachment; filename=r.txt"}, "body": "x"})"),
          Post(slowRequest), Navigate(attachment), Wait("window.slow("), Close()}}},
       {L"window.slow("},
       {},
       nullptr},
      {"so does a link to a part of the page, whose messages say its new address",
       {{"index.html", {Post(slowRequest), Navigate(L"file:///index.html#part"), Wait("window.slow("),
                        Post(Title("moved")), Wait("window.moved("), Close()}}},
       {L"window.slow(", L"window.moved("},
       {},
       nullptr},
      {"a page on disk that takes the application's address is still a stranger",
       {{"index.html", {Navigate(outside)}},
        {"other.html",
         {R"({"replaceState": "file:///index.html"})",
          Post(RequestText("web.files.writeTextFile", "spoof", {{"filePath", spoofed.wstring()}, {"contents", L"x"}})),
          Post(Title("spoofTitle")), Navigate(L"file:///second.html")}},
        {"second.html", {Post(Title("own")), Wait("window.own("), Close()}}},
       {L"window.own("},
       {L"window.spoof(", L"window.spoofTitle("},
       L"its document is not one of the application's pages: file:///index.html"},
      {"requests still queued when their page is left never run: no question over the next, no write",
       {{"index.html",
         {Post(slowRequest),
          Post(RequestText("web.dialogs.message", "asked", {{"title", L"Left behind"}, {"content", L"?"}})),
          Post(RequestText("web.files.writeTextFile", "wrote", {{"filePath", written.wstring()}, {"contents", L"x"}})),
          Navigate(L"file:///second.html")}},
        {"second.html", {Post(Title("own")), Wait("window.own("), Close()}}},
       {L"window.own("},
       {L"window.slow(", L"window.asked(", L"window.wrote("},
       L"Requests dropped: the page that asked has been left (2)",
       L"TASKDIALOG: Left behind"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome outcome = Play(row.pages);
    // Answered callbacks must run exactly once, so a reply delivered twice also fails.
    for (const wchar_t* callback : row.answered) EXPECT_EQ(outcome.Ran(callback), 1u) << WideToUtf8(callback);
    for (const wchar_t* callback : row.unanswered) EXPECT_EQ(outcome.Ran(callback), 0u) << WideToUtf8(callback);
    // Rows with nothing particular to log pass nullptr and skip the log check.
    if (row.logged) {
      EXPECT_TRUE(outcome.Logged(row.logged)) << WideToUtf8(outcome.log);
    }
    // A queued message dialog that ran anyway would leave its title in the log, and this check
    // catches that.
    if (row.notLogged) {
      EXPECT_FALSE(outcome.Logged(row.notLogged)) << WideToUtf8(outcome.log);
    }
  }

  // Across all the rows, neither the spoofed page's write nor the queued write may have created
  // its file.
  EXPECT_FALSE(fs::exists(spoofed));
  EXPECT_FALSE(fs::exists(written));
}

// What the navigations that leave the page as it was look like from outside.
TEST_F(DocumentRoutingProgramTest, ADownloadOrA204LeavesThePageAsItWas) {
  Pack();
  const std::wstring empty = L"https://site.example/empty";
  // The page first downloads data.zip and then navigates to an address that answers 204. Each
  // pause gives a navigation time to finish before the next step.
  const Outcome outcome =
      Play({{"index.html", {Serve(empty, R"({"status": 204})"), Navigate(L"file:///data.zip"), Pause(500),
                            Navigate(empty), Pause(500), Post(Title("after")), Wait("window.after("), Close()}}});
  EXPECT_EQ(outcome.downloads, 1u);
  // The page's project scripts ran once (one document), and still answer.
  EXPECT_EQ(outcome.Ran(L"function showAbout()"), 1u);
  EXPECT_EQ(outcome.Ran(L"window.after("), 1u);
  // Three navigations complete: the first load, then the download and the 204. The last two are
  // both reported at index.html because that document stays.
  ASSERT_EQ(outcome.completed.size(), 3u);
  EXPECT_EQ(outcome.completed[1], L"file:///index.html");
  EXPECT_EQ(outcome.completed[2], L"file:///index.html");
}

// Files dropped while the page is on its way elsewhere: the engine would run
// the host's statement in whatever document comes next, where another site
// could take the page's hooks and read the paths.
TEST_F(DocumentRoutingProgramTest, WhatTheHostSendsOnItsOwnReachesOnlyTheApplicationsPage) {
  test::ExclusiveInput input;  // the page drops a file
  Pack(R"("browser":{"allowExternalDrop":"false"},)");
  const std::wstring site = L"https://site.example/page";
  const std::wstring empty = L"https://site.example/empty";
  const std::string drop = R"({"dropFiles": ["C:\\a\\dropped.txt"]})";
  // The statement the host would run for the dropped file, with its backslashes doubled by JSON
  // escaping.
  const std::wstring dropped = L"onFileDrop([\"C:\\\\a\\\\dropped.txt\"]);";

  // Another site's page comes: the drop is not run there, nor anywhere later.
  Outcome outcome = Play(
      {{"index.html",
        {Serve(site, R"({"headers": {"Content-Type": "text/html"}, "body": "<title>Site</title>"})"),
         Navigate(site, 1500), Pause(300), drop}},
       {"site.example/page", {Navigate(L"file:///second.html")}},
       {"second.html", {Post(Title("own")), Wait("window.own("), Close()}}});
  // The drop reached the window once, with effect 1 under the cursor, yet its statement ran in no
  // document.
  EXPECT_EQ(outcome.drops, std::vector<std::wstring>{L"1 true"});
  EXPECT_TRUE(outcome.RanIn(dropped).empty());
  // No script of any kind ran in the other site's document.
  EXPECT_TRUE(std::find(outcome.scriptDocuments.begin(), outcome.scriptDocuments.end(), site) ==
              outcome.scriptDocuments.end())
      << "nothing the host sends runs in another site's page";
  // The page's own request after the other site still gets its reply, and only in second.html.
  EXPECT_EQ(outcome.RanIn(L"window.own("), std::vector<std::wstring>{L"file:///second.html"});

  // The navigation ends without a new document (an answer 204): the drop runs
  // in the page still shown.
  outcome = Play({{"index.html",
                   {Serve(empty, R"({"status": 204})"), Navigate(empty, 1500), Pause(300), drop,
                    Wait("onFileDrop("), Close()}}});
  EXPECT_EQ(outcome.drops, std::vector<std::wstring>{L"1 true"});
  // Here the same drop statement runs exactly once, in index.html.
  EXPECT_EQ(outcome.RanIn(dropped), std::vector<std::wstring>{L"file:///index.html"}) << WideToUtf8(outcome.log);
}

// Any frame can ask for a window; "open here" takes the main window only to
// the web and to the application's own pages.
TEST_F(DocumentRoutingProgramTest, OpenHereFollowsOnlyWebAddressesAndTheAppsOwnPages) {
  // With popupAction set to 2, new-window requests are meant to open in the main window, subject
  // to the address checks below.
  Pack(R"("advanced":{"popupAction":"2"},)");
  const struct {
    const wchar_t* address;
    bool followed;
  } cases[] = {
      {L"https://site.example/a", true},
      {L"http://site.example/b", true},
      {L"data:text/html,<script>x()</script>", false},
      {L"javascript:alert(1)", false},
      {L"ftp://site.example/c", false},
      {L"about:blank", false},
      {nullptr, false},  // the page on disk
      {L"file:///second.html", true},
  };
  std::vector<std::string> asks;
  std::vector<std::wstring> expected;
  // Each address becomes a new-window request, in order, and a null address becomes the outside
  // page's file address. The followed addresses are expected as host navigations in the same
  // order.
  for (const auto& c : cases) {
    const std::wstring address = c.address ? c.address : FileAddress(outside_);
    asks.push_back(NewWindow(address));
    if (c.followed) expected.push_back(address);
  }
  const Outcome outcome = Play({{"index.html", asks}, {"second.html", {Close()}}});
  // The first recorded navigation is left out, so that only the navigations caused by the requests
  // are compared.
  std::vector<std::wstring> followed(outcome.navigated.begin() + 1, outcome.navigated.end());
  EXPECT_EQ(followed, expected);
  // Each refused address must be named in the log with the exact text used here.
  for (const auto& c : cases)
    if (!c.followed) {
      const std::wstring address = c.address ? c.address : FileAddress(outside_);
      EXPECT_TRUE(outcome.Logged(L"refused to open here: " + address)) << WideToUtf8(address);
    }
}

}  // namespace
}  // namespace qh

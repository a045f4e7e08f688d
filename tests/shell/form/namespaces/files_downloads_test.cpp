#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <windows.h>
#include <winhttp.h>

#include "shell/form/namespaces/bridge_requests.h"
#include "bridge/http_transfer.h"
#include "common/failure.h"
#include "common/json.h"
#include "common/text.h"
#include "support/answering_dialogs.h"
#include "support/http_test_server.h"
#include "support/import_patch.h"
#include "support/scratch.h"
#include "support/stop_without_event.h"

namespace qh::bridge {
namespace {

using test::Dispatch;
using qh::test::FileBytes;
using test::Escaped;
using test::Reply;
using test::Raw;
using test::Request;
using qh::test::HttpAnswer;
namespace fs = std::filesystem;

// Files in the folder (names only): a replacing write leaves no temporary file.
std::vector<std::wstring> Names(const fs::path& folder) {
  std::vector<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().wstring());
  return names;
}

class DownloadsTest : public testing::Test {
protected:
  qh::test::ScratchFolder scratch;
  qh::test::HttpTestServer server{{
      {"/hello", {200, "OK", "text/plain", "hello"}},
      {"/three", {200, "OK", "application/octet-stream", "\x01\x02\x03"}},
      {"/cut", {200, "OK", "text/plain", "partial", HttpAnswer::Kind::CutBody}},
      {"/hang", {200, "OK", "text/plain", "", HttpAnswer::Kind::NoAnswer}},
  }};
  std::wstring Path(std::wstring_view name) const { return (scratch.path() / name).wstring(); }
};

TEST_F(DownloadsTest, OneAddressIntoOneFile) {
  ASSERT_TRUE(server.started());
  const std::wstring target = Path(L"sub\\hello.txt");
  EXPECT_EQ(Dispatch(Request("web.files.downloadFromUrl", {{"url", server.Url("/hello")}, {"filePath", target}})),
            std::vector{Reply(L"{success: true, filePath: \"" + Escaped(target) +
                              L"\", size: 5, contentType: \"text/plain\"}")});
  EXPECT_EQ(FileBytes(target), "hello");
  EXPECT_EQ(Names(scratch.path() / L"sub"), std::vector<std::wstring>{L"hello.txt"});

  // Kept: not to be replaced, or replaced only by a whole 200 answer.
  struct Case {
    const char* name;
    std::wstring url;
    const char* overwrite;
    const char* timeout;
    std::wstring errorStart;
  };
  const Case cases[] = {
      {"exists", server.Url("/hello"), "false", nullptr, L"File already exists\""},
      {"404", server.Url("/missing"), "true", nullptr, L"HTTP 404: Not Found\""},
      {"cut body", server.Url("/cut"), "true", nullptr, L"The transfer broke off"},
      {"time-out", server.Url("/hang"), "true", "300", L"No answer"},
      {"not http", L"ftp://127.0.0.1/x", "true", nullptr, L"Only http and https addresses can be fetched: ftp:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<test::Member> members = {{"url", c.url}, {"filePath", target}, test::Raw("overwrite", Utf8ToWide(c.overwrite))};
    if (c.timeout) members.push_back(test::Raw("timeout", Utf8ToWide(c.timeout)));
    const std::vector<std::wstring> statements = Dispatch(Request("web.files.downloadFromUrl", members));
    ASSERT_EQ(statements.size(), 1u);
    EXPECT_TRUE(statements[0].starts_with(L"window.cb({success: false, error: \"" + c.errorStart)) << statements[0];
    EXPECT_EQ(FileBytes(target), "hello");
    EXPECT_EQ(Names(scratch.path() / L"sub"), std::vector<std::wstring>{L"hello.txt"});
  }

  // Nothing is made for a request that cannot be fetched, nor without a callback.
  EXPECT_EQ(Dispatch(Request("web.files.downloadFromUrl", {{"url", L"file:///C:/x"}, {"filePath", Path(L"new\\x")}})),
            std::vector{Reply(L"{success: false, error: \"Only http and https addresses can be fetched: file:///C:/x\"}")});
  EXPECT_TRUE(Dispatch(Request("web.files.downloadFromUrl", {{"url", server.Url("/hello")}, {"filePath", Path(L"new\\x")}}, "")).empty());
  EXPECT_EQ(Dispatch(Request("web.files.downloadFromUrl", {{"url", server.Url("/hello")}})),
            std::vector{Reply(L"{success: false, error: \"Missing required parameters\"}")});
  EXPECT_FALSE(fs::exists(scratch.path() / L"new"));
}

TEST_F(DownloadsTest, ARefusedConnectionKeepsTheOldFile) {
  std::wstring url;
  {
    qh::test::HttpTestServer gone({});
    url = gone.Url("/x");
  }
  const std::wstring target = Path(L"kept.txt");
  std::ofstream(fs::path(target)) << "old";
  const auto statements = Dispatch(Request("web.files.downloadFromUrl", {{"url", url}, {"filePath", target}, Raw("overwrite", L"true"), Raw("timeout", L"2000")}));
  ASSERT_EQ(statements.size(), 1u);
  EXPECT_TRUE(statements[0].starts_with(L"window.cb({success: false, error: \"")) << statements[0];
  EXPECT_EQ(FileBytes(target), "old");
  EXPECT_EQ(Names(scratch.path()), std::vector<std::wstring>{L"kept.txt"});
}

// The file names handed to FlushFileBuffers while a recorder is installed.
std::vector<std::wstring> flushedNames;
void* originalFlush = nullptr;
BOOL WINAPI RecordingFlush(HANDLE file) {
  wchar_t name[MAX_PATH * 4] = {};
  const DWORD length = GetFinalPathNameByHandleW(file, name, MAX_PATH * 4, FILE_NAME_NORMALIZED);
  const std::wstring path(name, length < MAX_PATH * 4 ? length : 0);
  flushedNames.push_back(path.substr(path.find_last_of(L'\\') + 1));
  return reinterpret_cast<decltype(&FlushFileBuffers)>(originalFlush)(file);
}

// A power loss right after the replace must not leave an empty file where the
// old one was: what came over the wire is on the disk before it takes the old
// file's place (flushed under the temporary name, so before the replace).
TEST_F(DownloadsTest, TheNewFileIsFlushedBeforeItReplacesTheOldOne) {
  const std::wstring target = Path(L"flushed.txt");
  std::ofstream(fs::path(target)) << "old";
  flushedNames.clear();
  qh::test::ScopedImportPatch patch("kernel32.dll", "FlushFileBuffers", reinterpret_cast<void*>(RecordingFlush),
                                    &originalFlush);
  ASSERT_TRUE(patch.patched());
  EXPECT_EQ(Dispatch(Request("web.files.downloadFromUrl",
                             {{"url", server.Url("/hello")}, {"filePath", target}, Raw("overwrite", L"true")})),
            std::vector{Reply(L"{success: true, filePath: \"" + Escaped(target) +
                              L"\", size: 5, contentType: \"text/plain\"}")});
  ASSERT_EQ(flushedNames.size(), 1u);
  EXPECT_TRUE(flushedNames[0].starts_with(L"flushed.txt.qh-") && flushedNames[0].ends_with(L".tmp")) << flushedNames[0];
  EXPECT_EQ(FileBytes(target), "hello");
}

// The id of a process that has come and gone.
DWORD EndedProcessId() {
  STARTUPINFOW startup{sizeof(startup)};
  PROCESS_INFORMATION process{};
  std::wstring line = L"cmd.exe /c exit 0";
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                      &process))
    return 0;
  WaitForSingleObject(process.hProcess, 30000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return process.dwProcessId;
}

// A process killed in the middle of a download leaves its temporary file; the
// next download into that folder takes it away. One of a process still at work
// (this one) stays, and so does a file that only looks a little like one.
TEST_F(DownloadsTest, TheNextDownloadRemovesTemporaryFilesOfEndedProcesses) {
  const DWORD ended = EndedProcessId();
  ASSERT_NE(ended, 0u);
  const std::wstring own = std::to_wstring(GetCurrentProcessId());
  scratch.Write(L"sub\\old.bin.qh-" + std::to_wstring(ended) + L"-3.tmp", "left behind");
  scratch.Write(L"sub\\busy.bin.qh-" + own + L"-9.tmp", "being written");
  scratch.Write(L"sub\\notes.qh-draft.tmp", "the user's");
  scratch.Write(L"other\\far.bin.qh-" + std::to_wstring(ended) + L"-4.tmp", "another folder");
  const std::wstring statement = Dispatch(Request("web.files.downloadFromUrl",
                                                  {{"url", server.Url("/hello")}, {"filePath", Path(L"sub\\new.txt")}}))
                                     .at(0);
  EXPECT_TRUE(statement.starts_with(L"window.cb({success: true")) << statement;
  std::vector<std::wstring> names = Names(scratch.path() / L"sub");
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"busy.bin.qh-" + own + L"-9.tmp", L"new.txt", L"notes.qh-draft.tmp"}));
  EXPECT_EQ(Names(scratch.path() / L"other").size(), 1u);
}

TEST_F(DownloadsTest, FetchesIntoThePageAsBase64) {
  EXPECT_EQ(Dispatch(Request("web.files.fetchToBase64", {{"url", server.Url("/three")}})),
            std::vector<std::wstring>{L"if (window.cb) {   window.cb(\"AQID\", null); }"});
  EXPECT_EQ(Dispatch(Request("web.files.fetchToBase64", {{"url", server.Url("/nothing")}})),
            std::vector<std::wstring>{L"if (window.cb) {   window.cb(null, \"HTTP 404: Not Found\"); }"});
  EXPECT_EQ(Dispatch(Request("web.files.fetchToBase64")), std::vector{Reply(L"null, \"Missing required parameters\"")});
  const auto failed = Dispatch(Request("web.files.fetchToBase64", {{"url", server.Url("/hang")}, Raw("timeout", L"300")}));
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_TRUE(failed[0].starts_with(L"if (window.cb) {   window.cb(null, \"No answer: ")) << failed[0];
  EXPECT_EQ(failed[0].find_first_of(L"\r\n"), std::wstring::npos);
}

json::Value Item(const std::wstring& url, const std::wstring& filePath) {
  json::Value item = json::Value::Object();
  if (!url.empty()) item.Add("url", json::Value::String(url));
  item.Add("filePath", json::Value::String(filePath));
  return item;
}

json::Value Items(std::initializer_list<json::Value> items) {
  json::Value array = json::Value::Array();
  for (const json::Value& item : items) array.Push(item);
  return array;
}

TEST_F(DownloadsTest, ABatchReportsProgressInOrder) {
  const std::wstring a = Path(L"a.txt"), c = Path(L"it's.bin");
  const auto statements = Dispatch(Request("web.files.downloadBatch", {{"progressCallbackId", L"cb_progress"}, Raw("downloads", Utf8ToWide(json::Write(Items({Item(server.Url("/hello"), a), Item(L"", L"x"),
                                                            Item(server.Url("/three"), c),
                                                            Item(server.Url("/hello"), L"q\"x")}))))}));
  const std::wstring progress = L"if (window.cb_progress) window.cb_progress(";
  ASSERT_EQ(statements.size(), 4u);
  EXPECT_EQ(statements[0], progress + L"1, 4, {filename: \"a.txt\", success: true});");
  EXPECT_EQ(statements[1], progress + L"2, 4, {filename: \"it's.bin\", success: true});");
  EXPECT_EQ(statements[2], progress + L"3, 4, {filename: \"q\\\"x\", success: false});");
  EXPECT_EQ(statements[3],
            Reply(L"[{\"success\":true,\"filePath\":\"" + Escaped(a) + L"\",\"size\":5,\"contentType\":\"text/plain\"},"
                  L"{\"success\":false,\"filePath\":\"x\",\"error\":\"Missing url or filePath\"},"
                  L"{\"success\":true,\"filePath\":\"" + Escaped(c) +
                  L"\",\"size\":3,\"contentType\":\"application/octet-stream\"},"
                  L"{\"success\":false,\"filePath\":\"q\\\"x\",\"error\":\"Illegal characters in path: q\\\"x\"}]"));
  EXPECT_EQ(FileBytes(c), "\x01\x02\x03");
}

TEST_F(DownloadsTest, ABatchStopsOnErrorAndRefusesABadElementBeforeAnyTransfer) {
  EXPECT_EQ(Dispatch(Request("web.files.downloadBatch", {{"progressCallbackId", L"p"}, Raw("stopOnError", L"true"), Raw("downloads", Utf8ToWide(json::Write(Items({Item(server.Url("/missing"), Path(L"m")), Item(server.Url("/hello"), Path(L"h"))}))))})),
            std::vector{Reply(L"[{\"success\":false,\"filePath\":\"" + Escaped(Path(L"m")) +
                              L"\",\"error\":\"HTTP 404: Not Found\"}]")});
  const size_t asked = server.requests().size();
  EXPECT_EQ(Dispatch(Request("web.files.downloadBatch", {Raw("downloads", Utf8ToWide(json::Write(Items({Item(server.Url("/hello"), Path(L"h")), json::Value::Number("7")}))))})),
            std::vector{Reply(L"[{success: false, error: \"An element of \\\"downloads\\\" is not an object\"}]")});
  EXPECT_EQ(server.requests().size(), asked);
  EXPECT_EQ(Dispatch(Request("web.files.downloadBatch")), std::vector{Reply(L"[]")});
  EXPECT_EQ(Names(scratch.path()), std::vector<std::wstring>{});
}

TEST_F(DownloadsTest, SavesDataThePageHolds) {
  qh::test::AnsweringDialogs dialogs;
  const std::wstring folder = scratch.str();
  EXPECT_EQ(Dispatch(Request("web.files.download", {{"data", L"AQID"}, {"filename", L"d.bin"}, {"path", folder}})),
            std::vector{Reply(L"{success: true, path: \"" + Escaped(folder + L"\\d.bin") + L"\"}")});
  EXPECT_EQ(FileBytes(scratch.path() / L"d.bin"), "\x01\x02\x03");

  // Asked before replacing; No keeps the file.
  dialogs.onMessage = [](std::wstring_view, std::wstring_view, UINT) { return IDNO; };
  EXPECT_EQ(Dispatch(Request("web.files.download", {{"data", L"AAAA"}, {"filename", L"d.bin"}, {"path", folder}})),
            std::vector{Reply(L"{success: false, error: \"Download cancelled - file exists\"}")});
  EXPECT_EQ(FileBytes(scratch.path() / L"d.bin"), "\x01\x02\x03");

  // Without a folder the page is asked for one.
  EXPECT_EQ(Dispatch(Request("web.files.download", {{"data", L"AQID"}})),
            std::vector{Reply(L"{success: false, error: \"Download cancelled by user\"}")});
  EXPECT_EQ(dialogs.asked.back(), L"FOLDERDIALOG: Select Download Folder");
  dialogs.onSelectFolder = [&](const FolderDialogRequest&) { return std::optional<std::wstring>(folder); };
  EXPECT_EQ(Dispatch(Request("web.files.download", {{"data", L"AQID"}})),
            std::vector{Reply(L"{success: true, path: \"" + Escaped(folder + L"\\download.bin") + L"\"}")});

  EXPECT_EQ(Dispatch(Request("web.files.download", {{"data", L"!!"}, {"path", folder}})),
            std::vector{Reply(L"{success: false, error: \"Invalid base64 data: the text is no valid Base64\"}")});
  EXPECT_EQ(Dispatch(Request("web.files.download", {{"data", L"AQID"}, {"path", folder}, {"filename", L"CON"}})),
            std::vector{Reply(L"{success: false, error: \"Path not allowed: " + Escaped(folder) + L"\\\\CON\"}")});
  EXPECT_EQ(Dispatch(Request("web.files.download", {{"data", L"AQID"}, Raw("overwrite", L"null")})),
            std::vector{Reply(L"{success: false, error: \"The member \\\"overwrite\\\" is not a Boolean\"}")});
}

// WinHTTP takes a time-out of 0 as none at all: a page's 0 or a negative one is
// the default instead; one past the longest is the longest.
TEST(TransferTimeoutTest, APositiveTimeOutIsTakenUpToTheLongest) {
  const std::pair<int64_t, int> cases[] = {
      {1, 1},       {300, 300},   {kLongestTransferMs, kLongestTransferMs}, {kLongestTransferMs + 1, kLongestTransferMs},
      {INT32_MAX, kLongestTransferMs}, {INT64_MAX, kLongestTransferMs}, {0, 30000}, {-1, 30000}, {INT64_MIN, 30000},
  };
  for (const auto& [requested, used] : cases) EXPECT_EQ(TransferTimeout(requested), used) << requested;
}

// A server that sends a byte now and then cannot stretch a transfer past its
// time-out: it is one deadline for the whole transfer, and for a whole batch.
TEST(TransferDeadlineTest, ATricklingServerEndsAtTheDeadline) {
  qh::test::ScratchFolder scratch;
  qh::test::HttpTestServer server{{
      {"/slow", {200, "OK", "text/plain", "", HttpAnswer::Kind::Trickle}},
      {"/hang", {200, "OK", "text/plain", "", HttpAnswer::Kind::NoAnswer}},
  }};
  ASSERT_TRUE(server.started());
  const auto elapsed = [start = std::chrono::steady_clock::now()] { return std::chrono::steady_clock::now() - start; };
  const std::wstring target = (scratch.path() / L"slow.txt").wstring();
  const auto one = Dispatch(Request("web.files.downloadFromUrl", {{"url", server.Url("/slow")}, {"filePath", target}, Raw("timeout", L"1200")}));
  const auto oneTook = elapsed();
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], Reply(L"{success: false, error: \"The transfer broke off: The operation timed out\"}"));
  EXPECT_GE(oneTook, std::chrono::milliseconds(1100));
  EXPECT_LT(oneTook, std::chrono::seconds(12));  // a trickle would last for ever
  EXPECT_FALSE(fs::exists(target));

  // Three items that would each take the whole time-out share one.
  const auto batchStart = std::chrono::steady_clock::now();
  const auto batch = Dispatch(Request("web.files.downloadBatch", {Raw("timeout", L"1500"), Raw("downloads", Utf8ToWide(json::Write(Items({Item(server.Url("/slow"), (scratch.path() / L"a").wstring()), Item(server.Url("/hang"), (scratch.path() / L"b").wstring()), Item(server.Url("/slow"), (scratch.path() / L"c").wstring())}))))}));
  const auto batchTook = std::chrono::steady_clock::now() - batchStart;
  ASSERT_EQ(batch.size(), 1u);
  const std::optional<json::Value> results = json::Parse(WideToUtf8(batch[0].substr(10, batch[0].size() - 12)));
  ASSERT_TRUE(results && results->IsArray()) << batch[0];
  ASSERT_EQ(results->Items().size(), 3u);
  for (const json::Value& result : results->Items()) {
    EXPECT_EQ(result.Find("success")->kind(), json::Kind::False);
    EXPECT_NE(result.Find("error")->WideText().find(L"The operation timed out"), std::wstring::npos)
        << result.Find("error")->WideText();
  }
  EXPECT_LT(batchTook, std::chrono::seconds(15));  // not three time-outs of the hang's after another
  EXPECT_TRUE(Names(scratch.path()).empty());
}

// The body limit holds whether the server announces the length (refused before
// any of it is read) or not (refused once it passes the limit).
TEST(TransferBodyLimitTest, AtUnderAndOverTheLimit) {
  constexpr uint64_t kLimit = 100000;
  const auto answer = [](uint64_t size, bool announced) {
    HttpAnswer made{200, "OK", "application/octet-stream", "",
                    announced ? HttpAnswer::Kind::Whole : HttpAnswer::Kind::Unannounced};
    made.madeBodySize = size;
    return made;
  };
  qh::test::HttpTestServer server{{
      {"/under", answer(kLimit - 1, true)},
      {"/at", answer(kLimit, true)},
      {"/over", answer(kLimit + 1, true)},
      {"/under-unannounced", answer(kLimit - 1, false)},
      {"/at-unannounced", answer(kLimit, false)},
      {"/over-unannounced", answer(kLimit + 1, false)},
  }};
  ASSERT_TRUE(server.started());
  struct Case {
    const char* path;
    bool taken;
    uint64_t mostSunk;  // what the sink may have seen
  } cases[] = {
      {"/under", true, kLimit - 1},          {"/at", true, kLimit},
      {"/over", false, 0},                   {"/under-unannounced", true, kLimit - 1},
      {"/at-unannounced", true, kLimit},     {"/over-unannounced", false, kLimit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    uint64_t sunk = 0;
    std::wstring failure;
    try {
      const HttpResponse response = HttpGet(server.Url(c.path), DeadlineAfter(30000),
                                            [&](std::string_view bytes) { sunk += bytes.size(); },
                                            {.longestBody = kLimit});
      EXPECT_EQ(response.bodySize, sunk);
    } catch (const Failure& error) {
      failure = error.message();
    }
    if (c.taken) {
      EXPECT_EQ(failure, L"");
      EXPECT_EQ(sunk, c.mostSunk);
    } else {
      EXPECT_EQ(failure, L"The answer is larger than the limit of 100000 bytes");
      EXPECT_LE(sunk, c.mostSunk);
    }
  }
}

// A page's fetch over 64 MiB gets the error that names the limit and no data.
TEST(TransferBodyLimitTest, AFetchIntoThePageStopsAt64MiB) {
  HttpAnswer announced{200, "OK", "application/octet-stream", ""};
  announced.madeBodySize = kLongestBodyForPage + 1;
  HttpAnswer unannounced = announced;
  unannounced.kind = HttpAnswer::Kind::Unannounced;
  qh::test::HttpTestServer server{{{"/announced", announced}, {"/unannounced", unannounced}}};
  ASSERT_TRUE(server.started());
  for (const char* path : {"/announced", "/unannounced"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(Dispatch(Request("web.files.fetchToBase64", {{"url", server.Url(path)}})),
              std::vector{GuardedReply(L"cb", L"null, \"The answer is larger than the limit of 64 MiB\"")});
  }
}

// A redirect does not restart the clock: two answers that each come within the
// time-out but not together end at the one deadline. The answers are slow
// enough that the deadline and the two answers' end lie seconds apart, which a
// busy machine does not blur.
TEST(TransferDeadlineTest, RedirectsShareTheOneDeadline) {
  HttpAnswer first{302, "Found", "text/plain", ""};
  first.headDelay = std::chrono::milliseconds(3000);
  first.location = "/second";
  HttpAnswer second{200, "OK", "text/plain", "done"};
  second.headDelay = std::chrono::milliseconds(3000);
  qh::test::HttpTestServer server{{{"/first", first}, {"/second", second}}};
  ASSERT_TRUE(server.started());
  // Each wait alone is within the time-out: with time to spare it arrives.
  std::string body;
  EXPECT_EQ(HttpGet(server.Url("/first"), DeadlineAfter(60000), [&](std::string_view bytes) { body += bytes; }).status,
            200);
  EXPECT_EQ(body, "done");

  const auto start = std::chrono::steady_clock::now();
  std::wstring failure;
  try {
    HttpGet(server.Url("/first"), DeadlineAfter(4000), [](std::string_view) {});
  } catch (const Failure& error) {
    failure = error.message();
  }
  const auto took = std::chrono::steady_clock::now() - start;
  // Each answer alone comes within the four seconds: only a deadline the
  // redirect did not restart fails the transfer. The upper bound guards against
  // a hang only; a busy machine delays the end of the wait by whole seconds.
  EXPECT_EQ(failure, L"No answer: The operation timed out");
  EXPECT_GE(took, std::chrono::milliseconds(3950));
  EXPECT_LT(took, std::chrono::seconds(40));
}

// A stop ends a transfer at once, whether it waits for the answer's head or
// for the next byte of a trickling body, also when its signal could not make
// its event.
TEST(TransferStopTest, AStoppedTransferEndsAtOnce) {
  qh::test::HttpTestServer server{{
      {"/hang", {200, "OK", "text/plain", "", HttpAnswer::Kind::NoAnswer}},
      {"/slow", {200, "OK", "text/plain", "", HttpAnswer::Kind::Trickle}},
  }};
  ASSERT_TRUE(server.started());
  for (const bool withEvent : {true, false}) {
    for (const char* path : {"/hang", "/slow"}) {
      SCOPED_TRACE(testing::Message() << path << (withEvent ? ", with its event" : ", without an event"));
      std::optional<StopSignal> stop;
      if (withEvent) {
        stop.emplace();
      } else {
        qh::test::MakeStopWithoutEvent(stop);
      }
      ASSERT_EQ(stop->handle() != nullptr, withEvent);
      std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        stop->Stop();
      });
      const auto start = std::chrono::steady_clock::now();
      std::wstring failure;
      try {
        HttpGet(server.Url(path), DeadlineAfter(60000), [](std::string_view) {}, {.stop = &*stop});
      } catch (const Failure& error) {
        failure = error.message();
      }
      const auto took = std::chrono::steady_clock::now() - start;
      stopper.join();
      EXPECT_EQ(failure, kTransferStopped);
      EXPECT_LT(took, std::chrono::seconds(10));  // not the minute of the deadline
    }
  }
}

// A wait that WinHTTP ends with the socket's own time-out (Wine's does so on a
// busy machine) is told to the page as the operation timed out, as WinHTTP's
// own time-out is, not as a bare error number.
namespace socket_timeout {
BOOL WINAPI ReceiveResponse(HINTERNET, LPVOID) {
  SetLastError(10060);
  return FALSE;
}
decltype(&WinHttpReceiveResponse) original = nullptr;
}  // namespace socket_timeout

TEST(TransferDeadlineTest, TheSocketsTimeOutReadsAsTheOperationTimedOut) {
  qh::test::HttpTestServer server{{{"/any", {200, "OK", "text/plain", "done"}}}};
  ASSERT_TRUE(server.started());
  const qh::test::ScopedImportPatch receive("winhttp.dll", "WinHttpReceiveResponse",
                                            reinterpret_cast<void*>(socket_timeout::ReceiveResponse),
                                            reinterpret_cast<void**>(&socket_timeout::original));
  ASSERT_TRUE(receive.patched());
  std::wstring failure;
  try {
    HttpGet(server.Url("/any"), DeadlineAfter(60000), [](std::string_view) {});
  } catch (const Failure& error) {
    failure = error.message();
  }
  EXPECT_EQ(failure, L"No answer: The operation timed out");
}

// What the transfer's WinHTTP calls did with which request handle, on which
// thread. Lives for the program: a thread given up on may call after the test.
namespace watched {

struct Use {
  const char* call;
  HINTERNET handle;
  DWORD thread;
};

std::mutex lock;
std::vector<Use> uses;
decltype(&WinHttpCloseHandle) closeHandle = nullptr;
decltype(&WinHttpQueryDataAvailable) queryDataAvailable = nullptr;
decltype(&WinHttpReceiveResponse) receiveResponse = nullptr;

void Note(const char* call, HINTERNET handle) {
  std::lock_guard held(lock);
  uses.push_back({call, handle, GetCurrentThreadId()});
}

BOOL WINAPI Close(HINTERNET handle) {
  Note("close", handle);
  return closeHandle(handle);
}
BOOL WINAPI QueryDataAvailable(HINTERNET handle, LPDWORD available) {
  Note("query", handle);
  return queryDataAvailable(handle, available);
}
BOOL WINAPI ReceiveResponse(HINTERNET handle, LPVOID reserved) {
  Note("receive", handle);
  return receiveResponse(handle, reserved);
}

// The uses of the request handle that the transfer passed to its calls.
std::vector<Use> OfRequest() {
  std::lock_guard held(lock);
  const auto request = std::ranges::find_if(uses, [](const Use& use) { return std::string_view(use.call) != "close"; });
  if (request == uses.end()) return {};
  std::vector<Use> found;
  for (const Use& use : uses)
    if (use.handle == request->handle) found.push_back(use);
  return found;
}

}  // namespace watched

// The watchdog never closes a request handle that the transfer's thread may be
// about to pass to a call (the value could by then name the next transfer's
// request): whether the deadline or a stop gives the transfer up, the handle is
// closed once, by the thread that makes the calls, after its last call.
TEST(TransferWatchdogTest, OnlyTheTransfersThreadClosesItsRequest) {
  qh::test::HttpTestServer server{{{"/slow", {200, "OK", "text/plain", "", HttpAnswer::Kind::Trickle}}}};
  ASSERT_TRUE(server.started());
  using qh::test::ScopedImportPatch;
  // A transfer thread given up on by an earlier test may call at once.
  const ScopedImportPatch close("winhttp.dll", "WinHttpCloseHandle", reinterpret_cast<void*>(watched::Close),
                                reinterpret_cast<void**>(&watched::closeHandle));
  const ScopedImportPatch query("winhttp.dll", "WinHttpQueryDataAvailable",
                                reinterpret_cast<void*>(watched::QueryDataAvailable),
                                reinterpret_cast<void**>(&watched::queryDataAvailable));
  const ScopedImportPatch receive("winhttp.dll", "WinHttpReceiveResponse",
                                  reinterpret_cast<void*>(watched::ReceiveResponse),
                                  reinterpret_cast<void**>(&watched::receiveResponse));
  ASSERT_TRUE(close.patched() && query.patched() && receive.patched());

  for (const bool stopped : {false, true}) {
    SCOPED_TRACE(stopped ? "stopped" : "past its deadline");
    {
      std::lock_guard held(watched::lock);
      watched::uses.clear();
    }
    StopSignal stop;
    std::thread stopper([&stop, stopped] {
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      if (stopped) stop.Stop();
    });
    EXPECT_THROW(HttpGet(server.Url("/slow"), DeadlineAfter(stopped ? 60000 : 600), [](std::string_view) {},
                         {.stop = &stop}),
                 Failure);
    stopper.join();
    // The thread sees at its next step (the next trickled byte) that it was
    // given up, and closes the request then.
    std::vector<watched::Use> uses;
    for (int i = 0; i < 100; ++i, Sleep(50)) {
      uses = watched::OfRequest();
      if (!uses.empty() && std::string_view(uses.back().call) == "close") break;
    }
    ASSERT_FALSE(uses.empty());
    ASSERT_STREQ(uses.back().call, "close") << "the request was never closed";
    EXPECT_NE(uses.back().thread, GetCurrentThreadId()) << "the watchdog closed the request";
    for (size_t i = 0; i + 1 < uses.size(); ++i) {
      EXPECT_STRNE(uses[i].call, "close") << "a call passed the request after it was closed";
      EXPECT_EQ(uses[i].thread, uses.back().thread);
    }
  }
}

}  // namespace
}  // namespace qh::bridge

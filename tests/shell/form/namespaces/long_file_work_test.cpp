// Long file work runs on a worker: the window's thread goes on answering while
// a large copy runs, a close's cancel stops the work promptly, and nothing half
// made is left behind.
#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bridge/dispatcher.h"
#include "bridge/variable_table.h"
#include "common/text.h"
#include "common/text_file.h"
#include "shell/form/namespaces/bridge_requests.h"
#include "shell/form/namespaces/namespace_list.h"
#include "shell/form/namespaces/worker_reply.h"
#include "support/pump.h"
#include "support/scratch.h"
#include "ui/ui_thread.h"

namespace qh::bridge {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
using test::Reply;
using test::Request;

struct Outcome {
  std::vector<std::wstring> statements;
  bool finished = false;
};

// One request, without waiting for its reply.
std::shared_ptr<Outcome> Send(const std::wstring& message) {
  auto outcome = std::make_shared<Outcome>();
  DispatchWebMessage(
      test::FromIndexPage(message), test::TestPages(), MainBridgeTables(), nullptr,
      [outcome](const std::wstring& statement) { outcome->statements.push_back(statement); },
      [outcome] { outcome->finished = true; });
  return outcome;
}

std::wstring CancelledReply(std::wstring_view before) {
  return Reply(std::wstring(before) + L"\"" + std::wstring(kWorkCancelled) + L"\"");
}

// Names only: the large file is never read.
std::vector<std::wstring> NamesIn(const fs::path& folder) {
  std::vector<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().wstring());
  return names;
}

// A worker's reply comes in well under a second; a minute is the bound of one
// that does not come at all.
constexpr std::chrono::seconds kReplyWait(60);

TEST(LongFileWorkTest, EveryLongOperationRepliesFromAWorkerThroughTheWindowsQueue) {
  qh::test::ScratchFolder scratch;
  scratch.Write(L"a.txt", "text");
  scratch.Write(L"t\\1\\x.txt", "x");
  const std::wstring a = (scratch.path() / L"a.txt").wstring();
  const std::wstring in = (scratch.path() / L"t").wstring();
  const struct {
    const char* type;
    std::vector<test::Member> members;
    std::wstring reply;
  } cases[] = {
      {"web.files.writeTextFile", {{"filePath", in + L"\\w.txt"}, {"contents", L"w"}}, Reply(L"true")},
      {"web.files.readTextFile", {{"filePath", a}}, Reply(L"\"text\"")},
      {"web.files.fileCopy", {{"sourceFile", a}, {"destinationFile", in + L"\\c.txt"}}, Reply(L"true")},
      {"web.files.readFileAsBase64", {{"filePath", a}}, L"if (window.cb) {   window.cb(\"dGV4dA==\", null); }"},
      {"web.files.writeFileAsBase64", {{"filePath", in + L"\\b.bin"}, {"data", L"AQID"}}, Reply(L"true, null")},
      {"web.files.fileRename", {{"oldFileName", in + L"\\b.bin"}, {"newFileName", in + L"\\r.bin"}}, Reply(L"true")},
      {"web.directory.listFiles", {{"dirPath", in + L"\\1"}}, Reply(L"[\"" + test::Escaped(in + L"\\1\\x.txt") + L"\"]")},
      {"web.directory.deleteDirRecursively", {{"dirPath", in}}, Reply(L"true")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const std::shared_ptr<Outcome> outcome = Send(Request(c.type, c.members));
    // Nothing yet: the reply comes once the window's thread takes it up.
    EXPECT_FALSE(outcome->finished);
    EXPECT_TRUE(outcome->statements.empty());
    ASSERT_TRUE(qh::test::PumpUntil([&] { return outcome->finished; }, kReplyWait));
    EXPECT_EQ(outcome->statements, std::vector{c.reply});
  }
  EXPECT_FALSE(fs::exists(in));
}

TEST(LongFileWorkTest, TheWindowAnswersWhileALargeCopyRunsAndACancelStopsItLeavingNoCopy) {
  qh::test::ScratchFolder scratch;
  // 8 GiB that take no room: its copy would take many seconds.
  const fs::path source = qh::test::SparseFile(scratch.path() / L"big.bin", uint64_t{8} << 30);
  const auto start = Clock::now();
  const std::shared_ptr<Outcome> copy = Send(Request(
      "web.files.fileCopy", {{"sourceFile", source.wstring()}, {"destinationFile", (scratch.path() / L"copy.bin").wstring()}}));

  auto answered = std::make_shared<bool>(false);
  ui::PostToUiThread([answered] { *answered = true; });
  // Long before the copy could have ended, however busy the machine is.
  ASSERT_TRUE(qh::test::PumpUntil([&] { return *answered; }, 3s));
  EXPECT_LT(Clock::now() - start, 3s);
  qh::test::PumpFor(300ms);
  ASSERT_FALSE(copy->finished) << "the copy ended too soon to show anything";

  const auto cancelled = Clock::now();
  CancelWorkerRequests();
  ASSERT_TRUE(qh::test::PumpUntil([&] { return copy->finished; }, kReplyWait));
  // Removing what was written so far takes a moment on a busy disk; the rest of
  // the copy would take many seconds.
  EXPECT_LT(Clock::now() - cancelled, 5s);
  EXPECT_EQ(copy->statements, std::vector{CancelledReply(L"false, ")});
  // Neither the copy nor its temporary file is left.
  EXPECT_EQ(NamesIn(scratch.path()), std::vector<std::wstring>{L"big.bin"});
}

// A rename across volumes is such a copy: cancelled, it leaves the source whole
// and nothing at the destination.
TEST(LongFileWorkTest, ACancelledMoveAcrossVolumesLeavesTheSourceWholeAndNothingAtTheDestination) {
  qh::test::ScratchFolder scratch;
  const qh::test::OtherVolumeFolder other;
  if (!other.OtherThan(scratch.path())) GTEST_SKIP() << "no second volume at " << other.path().string();
  const fs::path source = qh::test::SparseFile(scratch.path() / L"big.bin", uint64_t{8} << 30);
  const std::shared_ptr<Outcome> move = Send(Request(
      "web.files.fileRename", {{"oldFileName", source.wstring()}, {"newFileName", (other.path() / L"big.bin").wstring()}}));
  // At once: each moment the copy runs fills the memory file system further.
  CancelWorkerRequests();
  ASSERT_TRUE(qh::test::PumpUntil([&] { return move->finished; }, kReplyWait));
  EXPECT_EQ(move->statements, std::vector{CancelledReply(L"false, ")});
  EXPECT_EQ(NamesIn(scratch.path()), std::vector<std::wstring>{L"big.bin"});
  EXPECT_EQ(fs::file_size(source), uintmax_t{8} << 30);
  EXPECT_TRUE(NamesIn(other.path()).empty());
}

TEST(LongFileWorkTest, ACancelledListingAnswersItsFailureAndACancelledDeletionLeavesTheRest) {
  qh::test::ScratchFolder scratch;
  constexpr int kFiles = 2000;
  for (int folder = 0; folder < 20; ++folder)
    for (int file = 0; file < kFiles / 20; ++file)
      scratch.Write(L"t\\" + std::to_wstring(folder) + L"\\" + std::to_wstring(file), "");
  const std::wstring tree = (scratch.path() / L"t").wstring();

  const std::shared_ptr<Outcome> listing =
      Send(Request("web.directory.listFiles", {{"dirPath", tree}, test::Raw("allDirs", L"true")}));
  CancelWorkerRequests();
  ASSERT_TRUE(qh::test::PumpUntil([&] { return listing->finished; }, kReplyWait));
  EXPECT_EQ(listing->statements, std::vector{CancelledReply(L"[], ")});

  const std::shared_ptr<Outcome> deletion = Send(Request("web.directory.deleteDirRecursively", {{"dirPath", tree}}));
  CancelWorkerRequests();
  ASSERT_TRUE(qh::test::PumpUntil([&] { return deletion->finished; }, kReplyWait));
  EXPECT_EQ(deletion->statements, std::vector{CancelledReply(L"false, ")});
  // Stopped at once, not after the whole tree: most of it is still there.
  EXPECT_GT(qh::test::FilesUnder(scratch.path()).size(), size_t{kFiles / 2});
}

// Saving the variables writes what the page named on a worker: a close's cancel
// stops it there, and the file saved before stays whole, not replaced behind
// the failure the page is told.
TEST(LongFileWorkTest, ACancelledSaveOfTheVariablesLeavesTheFileSavedBefore) {
  qh::test::ScratchFolder scratch;
  scratch.Write(L"v.txt", "kept=1\n");
  VariableTable table;
  ScopedVariableTable scoped(table);
  // Tens of megabytes, so that the write is still going when the cancel comes.
  for (int i = 0; i < 32; ++i) table[L"v" + std::to_wstring(i)] = std::wstring(size_t{1} << 20, L'x');
  const std::shared_ptr<Outcome> save =
      Send(Request("web.variables.saveVariables", {{"fileName", (scratch.path() / L"v.txt").wstring()}}));
  CancelWorkerRequests();
  ASSERT_TRUE(qh::test::PumpUntil([&] { return save->finished; }, 10s));
  EXPECT_EQ(save->statements, std::vector{CancelledReply(L"false, ")});
  // Compared whole but never printed: a replaced file is tens of megabytes.
  const std::string kept = ReadFileBytes(scratch.path() / L"v.txt").value_or("(missing)");
  EXPECT_TRUE(kept == "kept=1\n") << "the file was replaced (" << kept.size() << " bytes)";
  EXPECT_EQ(NamesIn(scratch.path()), std::vector<std::wstring>{L"v.txt"});
}

}  // namespace
}  // namespace qh::bridge

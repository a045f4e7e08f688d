#include <gtest/gtest.h>

#include <windows.h>
#include <winternl.h>

#include <chrono>
#include <functional>
#include <string>

#include "common/command_line.h"
#include "common/module_path.h"
#include "common/text.h"
#include "common/unique_handle.h"
#include "shell/services/process_tree.h"
#include "support/child_process.h"
#include "support/import_patch.h"
#include "support/scratch.h"

namespace qh {
namespace {

// The helpers below are this test program again; they find their shared names
// and their level through these variables.
constexpr const wchar_t* kNameVariable = L"QH_TREE_HELPER";
constexpr const wchar_t* kLevelVariable = L"QH_TREE_LEVEL";
constexpr int kLevels = 3;

std::wstring LevelName(const std::wstring& tree, int level) { return tree + L"Level" + std::to_wstring(level); }

using test::NamedMutexExists;

bool Within(std::chrono::milliseconds wait, const std::function<bool()>& holds) {
  for (auto end = std::chrono::steady_clock::now() + wait; std::chrono::steady_clock::now() < end; Sleep(25))
    if (holds()) return true;
  return holds();
}

// Starts this program as the helper of `level`, which starts the next level.
UniqueHandle StartLevel(int level) {
  SetEnvironmentVariableW(kLevelVariable, std::to_wstring(level).c_str());
  std::wstring line = QuoteCommandLineArgument(RunningExecutablePath()) +
                      L" --gtest_also_run_disabled_tests --gtest_filter=ProcessTreeHelper.DISABLED_Level";
  STARTUPINFOW startup{sizeof(startup)};
  PROCESS_INFORMATION info{};
  const BOOL started =
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                     &info);
  SetEnvironmentVariableW(kLevelVariable, nullptr);
  if (!started) return UniqueHandle();
  CloseHandle(info.hThread);
  return UniqueHandle(info.hProcess);
}

// Without a job, a process's children and grandchildren are found by their
// parent's id and ended with it; a process beside the tree (here another
// child of the test) runs on.
TEST(ProcessTreeTest, EndsThreeLevelsAndNothingBeside) {
  const std::wstring tree = L"QhProcessTree" + std::to_wstring(GetCurrentProcessId());
  const std::wstring besideTree = tree + L"Beside";
  const std::wstring last = LevelName(tree, kLevels), beside = LevelName(besideTree, kLevels);
  UniqueHandle top, besideProcess;
  {
    test::ScopedEnvironment name(kNameVariable, tree.c_str());
    top = StartLevel(1);
  }
  {
    test::ScopedEnvironment name(kNameVariable, besideTree.c_str());
    besideProcess = StartLevel(kLevels);
  }
  ASSERT_TRUE(top && besideProcess);
  const bool started =
      Within(std::chrono::seconds(20), [&] { return NamedMutexExists(last) && NamedMutexExists(beside); });
  EndProcessTree(top.get());
  const bool besideRan = NamedMutexExists(beside);
  TerminateProcess(besideProcess.get(), 1);
  WaitForSingleObject(besideProcess.get(), 5000);

  ASSERT_TRUE(started) << "the helpers never all ran";
  for (int level = 1; level <= kLevels; ++level) {
    SCOPED_TRACE(level);
    EXPECT_TRUE(Within(std::chrono::seconds(3), [&] { return !NamedMutexExists(LevelName(tree, level)); }))
        << "still runs";
  }
  EXPECT_TRUE(besideRan) << "a process beside the tree was ended";
}

namespace another_parent {

decltype(&NtQueryInformationProcess) query = nullptr;

// Every process says another started it: as one does that took over the id
// of a listed child between the snapshot and its opening.
NTSTATUS NTAPI Query(HANDLE process, PROCESSINFOCLASS kind, PVOID info, ULONG size, PULONG returned) {
  const NTSTATUS status = query(process, kind, info, size, returned);
  if (NT_SUCCESS(status) && kind == ProcessBasicInformation)
    static_cast<PROCESS_BASIC_INFORMATION*>(info)->InheritedFromUniqueProcessId += 4;
  return status;
}

}  // namespace another_parent

// A process the snapshot lists under a member's id is ended only when it names
// that member as its parent itself: by then its id may be another process's.
// The top, ended first, is never in doubt.
TEST(ProcessTreeTest, AListedChildThatNamesAnotherParentIsSpared) {
  const std::wstring tree = L"QhProcessTreeOther" + std::to_wstring(GetCurrentProcessId());
  UniqueHandle top;
  {
    test::ScopedEnvironment name(kNameVariable, tree.c_str());
    top = StartLevel(1);
  }
  ASSERT_TRUE(top);
  ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return NamedMutexExists(LevelName(tree, kLevels)); }))
      << "the helpers never all ran";
  EXPECT_EQ(ParentProcessId(top.get()), GetCurrentProcessId());
  {
    test::ScopedImportPatch otherParent("ntdll.dll", "NtQueryInformationProcess",
                                        reinterpret_cast<void*>(another_parent::Query),
                                        reinterpret_cast<void**>(&another_parent::query));
    ASSERT_TRUE(otherParent.patched());
    EndProcessTree(top.get());
  }
  EXPECT_TRUE(Within(std::chrono::seconds(3), [&] { return !NamedMutexExists(LevelName(tree, 1)); }));
  for (int level = 2; level <= kLevels; ++level) {
    SCOPED_TRACE(level);
    EXPECT_TRUE(NamedMutexExists(LevelName(tree, level))) << "ended though it named another parent";
  }
  // They do name the top, truly: ended now.
  EndProcessTree(top.get());
  for (int level = 2; level <= kLevels; ++level)
    EXPECT_TRUE(Within(std::chrono::seconds(3), [&] { return !NamedMutexExists(LevelName(tree, level)); }));
}

// A process names its parent only by id, which the system gives again once
// that process has gone: only one begun while the parent lived (and by the
// snapshot that lists it) is its child.
TEST(ProcessTreeTest, AChildBegunOutsideItsParentsLifeIsSpared) {
  auto at = [](DWORD seconds) {
    const ULONGLONG ticks = ULONGLONG{seconds} * 10'000'000;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  };
  const FILETIME running{};
  struct Case {
    const char* name;
    ProcessLife parent;
    FILETIME begun;
    bool child;
  } cases[] = {
      {"begun while the parent runs", {at(100), running}, at(150), true},
      {"begun while the parent lived", {at(100), at(200)}, at(150), true},
      {"begun as the parent began", {at(100), at(200)}, at(100), true},
      {"begun before the parent: the id's earlier owner", {at(100), running}, at(50), false},
      {"begun after the parent ended: the id given again", {at(100), at(200)}, at(250), false},
      {"begun after the listing: another process under the listed id", {at(100), running}, at(400), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BegunAsChildOf(c.parent, c.begun, at(300)), c.child);
  }
}

// Holds its name until ended, after starting the next level; ends by itself
// after a minute should the test fail.
TEST(ProcessTreeHelper, DISABLED_Level) {
  const int level = std::stoi(GetEnvironmentText(kLevelVariable));
  const UniqueHandle alive(CreateMutexW(nullptr, FALSE, LevelName(GetEnvironmentText(kNameVariable), level).c_str()));
  UniqueHandle next;
  if (level < kLevels) next = StartLevel(level + 1);
  Sleep(60000);
}

}  // namespace
}  // namespace qh

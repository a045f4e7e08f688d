#include <gtest/gtest.h>

#include <ole2.h>

#include <chrono>
#include <string>

#include "common/module_path.h"
#include "common/text.h"
#include "shell/form/brindle_drop_target.h"
#include "shell/form/main_form_fixture.h"
#include "shell/services/shell_routines.h"
#include "browser/component/window_parent.h"
#include "standin/engine/drag_drop.h"
#include "support/child_process.h"
#include "support/exclusive_resource.h"

namespace qh {
namespace {

using MainFormDropTest = test::MainFormTest;

std::vector<std::wstring> ExecutedScripts(const json::Value& state) {
  std::vector<std::wstring> scripts;
  if (const json::Value* items = state.Find("executedScripts"))
    for (const json::Value& item : items->Items()) scripts.push_back(item.WideText());
  return scripts;
}

TEST_F(MainFormDropTest, DroppedFilesReachThePageUntilTheTargetIsRevoked) {
  test::ExclusiveInput input;  // the drop moves the cursor
  record().FAllowExternalDrop = L"False";
  Create();
  form->FContentStore->Store(L"index.html", "<p>x</p>");
  ASSERT_TRUE(ShowAndCreateBrowser());
  HWND window = form->FDropTargetHWND;
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window, FindDeepestChildWindow(form->WVWindowParent1->Handle()));

  standin::DropOutcome outcome = standin::DragAndDropOnto(window, standin::MakeFileListData({L"C:\\a\\b.txt"}).get());
  EXPECT_TRUE(outcome.underCursor);
  EXPECT_EQ(outcome.effect, DROPEFFECT_COPY);
  std::vector<std::wstring> scripts = ExecutedScripts(State());
  ASSERT_FALSE(scripts.empty());
  EXPECT_NE(scripts.back().find(LR"(window.web.events.onFileDrop(["C:\\a\\b.txt"]);)"), std::wstring::npos);
  outcome = standin::DragAndDropOnto(window, standin::MakeTextData(L"C:\\a\\b.txt").get());
  EXPECT_EQ(outcome.effect, DROPEFFECT_COPY);
  EXPECT_EQ(ExecutedScripts(State()).size(), scripts.size());

  form->RevokeFileDropTarget();
  EXPECT_EQ(form->FDropTargetHWND, nullptr);
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  ComPtr<IDropTarget> other = ComPtr<IDropTarget>::Adopt(new TBrindleDropTarget({}));
  EXPECT_EQ(RegisterDragDrop(window, other.get()), S_OK);
  EXPECT_EQ(RevokeDragDrop(window), S_OK);
  OleUninitialize();
}

// The helper program below is this test program again, running one disabled
// test; it finds the window to live in through this variable.
constexpr const wchar_t* kParentVariable = L"QH_FOREIGN_PARENT";

// A real engine's input window lives in the engine's own process, below the
// browser's windows: the target goes on the deepest window of ours, and a drop
// on the engine's window still reaches the page through it.
TEST_F(MainFormDropTest, AnEngineWindowOfAnotherProcessLeavesTheTargetOnItsParent) {
  using namespace std::chrono_literals;
  test::ExclusiveInput input;
  record().FAllowExternalDrop = L"False";
  Create();
  form->FContentStore->Store(L"index.html", "<p>x</p>");
  ASSERT_TRUE(ShowAndCreateBrowser());
  HWND ours = form->FDropTargetHWND;
  ASSERT_NE(ours, nullptr);
  test::ChildProcess engine(RunningExecutablePath(),
                            {L"--gtest_also_run_disabled_tests", L"--gtest_filter=ForeignWindowHelper.DISABLED_LiveIn"},
                            {{kParentVariable, std::to_wstring(reinterpret_cast<uintptr_t>(ours))}});
  ASSERT_TRUE(engine.started());
  HWND foreign = nullptr;
  ASSERT_TRUE(test::PumpUntil([&] { return (foreign = GetWindow(ours, GW_CHILD)) != nullptr; }, 30s));
  DWORD process = 0;
  GetWindowThreadProcessId(foreign, &process);
  ASSERT_NE(process, GetCurrentProcessId());

  form->RegisterFileDropTarget();
  EXPECT_EQ(form->FDropTargetHWND, ours);
  standin::DropOutcome outcome = standin::DragAndDropOnto(foreign, standin::MakeFileListData({L"C:\\a\\b.txt"}).get());
  EXPECT_EQ(outcome.effect, DROPEFFECT_COPY);
  std::vector<std::wstring> scripts = ExecutedScripts(State());
  ASSERT_FALSE(scripts.empty());
  EXPECT_NE(scripts.back().find(LR"(window.web.events.onFileDrop(["C:\\a\\b.txt"]);)"), std::wstring::npos);
}

// Run by the test above as a process of its own: a window filling the window
// the variable names, alive until the test ends the process (a minute at most).
TEST(ForeignWindowHelper, DISABLED_LiveIn) {
  auto parent = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(GetEnvironmentText(kParentVariable))));
  RECT area{};
  ASSERT_TRUE(GetClientRect(parent, &area));
  HWND window = CreateWindowExW(WS_EX_NOPARENTNOTIFY, L"STATIC", L"engine", WS_CHILD | WS_VISIBLE, 0, 0, area.right,
                                area.bottom, parent, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  SetTimer(nullptr, 0, 60000, nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0 && message.message != WM_TIMER) DispatchMessageW(&message);
}

TEST_F(MainFormDropTest, BrowserTakesDroppedFilesItselfWhenTheProjectSaysSo) {
  record().FAllowExternalDrop = L"TRUE";
  Create();
  form->FContentStore->Store(L"index.html", "<p>x</p>");
  ASSERT_TRUE(ShowAndCreateBrowser());
  EXPECT_EQ(form->FDropTargetHWND, nullptr);
  EXPECT_FALSE(form->FDropTarget);
}

}  // namespace
}  // namespace qh

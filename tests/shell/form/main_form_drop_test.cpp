#include <gtest/gtest.h>

#include <ole2.h>

#include "shell/form/brindle_drop_target.h"
#include "shell/form/main_form_fixture.h"
#include "shell/services/shell_routines.h"
#include "browser/component/window_parent.h"
#include "standin/engine/drag_drop.h"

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
  ComPtr<IDropTarget> other = ComPtr<IDropTarget>::Adopt(new TBrindleDropTarget(nullptr));
  EXPECT_EQ(RegisterDragDrop(window, other.get()), S_OK);
  EXPECT_EQ(RevokeDragDrop(window), S_OK);
  OleUninitialize();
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

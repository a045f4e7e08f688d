#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include "browser/component/browser_standin_fixture.h"
#include "shell/form/brindle_drop_target.h"
#include "standin/engine/drag_drop.h"
#include "support/exclusive_resource.h"

namespace qh {
namespace {

std::wstring Statement(const std::wstring& array) {
  return L"if (window.web && window.web.events &&     typeof window.web.events.onFileDrop === \"function\") {"
         L"  window.web.events.onFileDrop(" +
         array + L");}";
}

// The target as a bare browser's: every statement runs in the page.
TBrindleDropTarget::RunStatement RunIn(TWVBrowser* browser) {
  return [browser](const std::wstring& statement) { browser->ExecuteScript(statement); };
}

const std::wstring kLongPath = L"C:\\deep\\" + std::wstring(300, L'n') + L".txt";

// What a file list gives the page: its paths, whole and in order, as string
// literals that the page reads back unchanged.
struct DropCase {
  const char* what;
  std::vector<std::wstring> paths;
  std::wstring array;
};
const DropCase kDropCases[] = {
    {"one path", {L"C:\\a\\b.txt"}, LR"(["C:\\a\\b.txt"])"},
    {"several", {L"C:\\a.txt", L"D:\\b c\\d.png"}, LR"(["C:\\a.txt","D:\\b c\\d.png"])"},
    {"a folder", {L"C:\\Users\\me\\Documents"}, LR"(["C:\\Users\\me\\Documents"])"},
    {"longer than MAX_PATH", {kLongPath}, L"[\"C:\\\\deep\\\\" + std::wstring(300, L'n') + L".txt\"]"},
    {"non-ASCII", {L"C:\\\u00dcbersicht\\na\u00efve \u65e5\u672c.txt"},
     L"[\"C:\\\\\u00dcbersicht\\\\na\u00efve \u65e5\u672c.txt\"]"},
};

TEST(DroppedFilePathsTest, ReadsAFileListWholeAndNothingElse) {
  for (const DropCase& c : kDropCases) {
    SCOPED_TRACE(c.what);
    ComPtr<IDataObject> data = standin::MakeFileListData(c.paths);
    EXPECT_EQ(DroppedFilePaths(data.get()), std::optional(c.paths));
    EXPECT_EQ(FileDropStatement(c.paths), Statement(c.array));
  }
  EXPECT_EQ(DroppedFilePaths(standin::MakeFileListData({}).get()), std::nullopt);
  EXPECT_EQ(DroppedFilePaths(standin::MakeTextData(L"C:\\a.txt").get()), std::nullopt);
  EXPECT_EQ(DroppedFilePaths(nullptr), std::nullopt);
}

class DropTargetTest : public BrowserWithEngine {
protected:
  std::vector<std::wstring> ExecutedScripts() {
    CoTaskString text;
    control->GetState(-1, text.put());
    std::vector<std::wstring> scripts;
    auto state = json::Parse(WideToUtf8(text.str()));
    if (const json::Value* list = state ? state->Find("executedScripts") : nullptr)
      for (const json::Value& item : list->Items()) scripts.push_back(item.WideText());
    return scripts;
  }
};

TEST_F(DropTargetTest, AFileListReachesThePageAsOneStatementAndAnythingElseAsNone) {
  ASSERT_TRUE(CreateAndWait());
  ComPtr<IDropTarget> target = ComPtr<IDropTarget>::Adopt(new TBrindleDropTarget(RunIn(browser)));
  POINTL point{10, 10};
  for (const DropCase& c : kDropCases) {
    SCOPED_TRACE(c.what);
    DWORD effect = DROPEFFECT_NONE;
    EXPECT_EQ(target->Drop(standin::MakeFileListData(c.paths).get(), 0, point, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_EQ(ExecutedScripts().back(), Statement(c.array));
  }
  size_t ran = ExecutedScripts().size();
  // Dragging shows the copy cursor whatever is dragged; dropping text or an
  // empty list succeeds and gives the page nothing.
  for (ComPtr<IDataObject> data : {standin::MakeTextData(L"C:\\a.txt"), standin::MakeFileListData({})}) {
    DWORD effect = DROPEFFECT_NONE;
    EXPECT_EQ(target->DragEnter(data.get(), 0, point, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    effect = DROPEFFECT_MOVE;
    EXPECT_EQ(target->DragOver(0, point, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_EQ(target->DragLeave(), S_OK);
    effect = DROPEFFECT_NONE;
    EXPECT_EQ(target->Drop(data.get(), 0, point, &effect), S_OK);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
  }
  EXPECT_EQ(ExecutedScripts().size(), ran);
}

// Through the system's own drag and drop onto the window it is registered on:
// the registration replaces an earlier one there, and once revoked the window
// takes another.
TEST_F(DropTargetTest, TheSystemDropsOnTheRegisteredWindow) {
  test::ExclusiveInput input;  // the drop moves the cursor
  ASSERT_TRUE(CreateAndWait());
  HWND window = host->Handle();
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  ComPtr<IDropTarget> earlier = ComPtr<IDropTarget>::Adopt(new TBrindleDropTarget({}));
  ASSERT_EQ(RegisterDragDrop(window, earlier.get()), S_OK);
  ComPtr<IDropTarget> target = ComPtr<IDropTarget>::Adopt(new TBrindleDropTarget(RunIn(browser)));
  ASSERT_TRUE(RegisterDropTarget(window, target.get()));
  standin::DropOutcome outcome = standin::DragAndDropOnto(window, standin::MakeFileListData({kLongPath}).get());
  EXPECT_TRUE(outcome.underCursor);
  EXPECT_EQ(outcome.effect, DROPEFFECT_COPY);
  EXPECT_EQ(ExecutedScripts().back(), Statement(kDropCases[3].array));
  RevokeDropTarget(window);

  EXPECT_EQ(RegisterDragDrop(window, earlier.get()), S_OK);
  EXPECT_EQ(RevokeDragDrop(window), S_OK);
  OleUninitialize();
}

}  // namespace
}  // namespace qh

// The page's requests run one at a time in the order they came, and a close
// never runs under one that waits for its reply: with the browser freed at
// close and without.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/form/main_form_fixture.h"
#include "ui/ui_thread.h"

namespace qh {
namespace {

using namespace std::chrono_literals;

class PageRequestsTest : public test::MainFormTest, public testing::WithParamInterface<bool> {
protected:
  ~PageRequestsTest() override { ReallyCloseFlag = false; }

  void SetUp() override {
    record().FDelUserDataFolder = GetParam() ? L"true" : L"false";
    Create();
    form->FContentStore->Store(L"index.html", "<title>Start</title>");
    ASSERT_TRUE(ShowAndCreateBrowser());
    // What the page had been answered when the window closed.
    form->OnClose = [this, previous = form->OnClose](ui::Form& closing, ui::CloseAction& action) {
      repliesAtClose.push_back(Replies());
      if (previous) previous(closing, action);
    };
  }

  void Post(const std::wstring& text) { control->PostWebMessageFromPage(-1, text.c_str(), FALSE); }

  // The replies to the page's callbacks (cb1, cb2, ...), in the order they ran.
  std::vector<std::wstring> Replies() {
    std::vector<std::wstring> replies;
    const json::Value state = State();
    if (const json::Value* list = state.Find("executedScripts"))
      for (const json::Value& item : list->Items())
        if (item.WideText().starts_with(L"window.cb")) replies.push_back(item.WideText());
    return replies;
  }

  std::vector<std::vector<std::wstring>> repliesAtClose;
};

const std::wstring kPrompt = LR"({"type":"web.dialogs.prompt","callbackId":"cb1","message":"Name?"})";
const std::wstring kTitle = LR"({"type":"web.window.getTitle","callbackId":"cb2"})";

TEST_P(PageRequestsTest, ARequestAndACloseWaitBehindAnOpenPrompt) {
  std::vector<std::wstring> repliedWhileOpen;
  size_t closesWhileOpen = 1;
  dialogs.onModalForm = [&](ui::Form&) {
    // The engine delivers both while the prompt's own loop runs.
    Post(kTitle);
    Post(L"web.app.close");
    test::PumpFor(800ms);
    repliedWhileOpen = Replies();
    closesWhileOpen = repliesAtClose.size();
    return ui::mrOk;
  };
  Post(kPrompt);
  ASSERT_TRUE(test::PumpUntil([&] { return !repliesAtClose.empty(); }));

  EXPECT_TRUE(repliedWhileOpen.empty());
  EXPECT_EQ(closesWhileOpen, 0u);
  ASSERT_EQ(repliesAtClose.size(), 1u);
  const std::vector<std::wstring>& replies = repliesAtClose[0];
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_EQ(replies[0], LR"(window.cb1(JSON.stringify({"button":"ok","value":""}));)");
  EXPECT_EQ(replies[1], L"window.cb2(\"Form test\");");
  EXPECT_EQ(form->WVBrowser1 == nullptr, GetParam());

  // What is still on its way reaches nothing that is gone.
  test::PumpFor(300ms);
  form.reset();
  test::PumpFor(100ms);
}

// The tray's Exit while the prompt is open: the prompt is cancelled, replies,
// and only then does the window close.
TEST_P(PageRequestsTest, AnExitFromOutsideCancelsTheOpenPromptFirst) {
  int promptResult = 0;
  dialogs.onModalForm = [&](ui::Form& prompt) {
    Post(kTitle);
    ui::PostToUiThread([&] { form->Exit1Click(); });
    promptResult = prompt.ShowModal();
    return promptResult;
  };
  Post(kPrompt);
  ASSERT_TRUE(test::PumpUntil([&] { return !repliesAtClose.empty(); }));

  EXPECT_EQ(promptResult, ui::mrCancel);
  ASSERT_EQ(repliesAtClose.size(), 1u);
  ASSERT_FALSE(repliesAtClose[0].empty());
  EXPECT_EQ(repliesAtClose[0][0], LR"(window.cb1(JSON.stringify({"button":"cancel","value":""}));)");
  EXPECT_EQ(form->WVBrowser1 == nullptr, GetParam());
  test::PumpFor(300ms);
  form.reset();
  test::PumpFor(100ms);
}

INSTANTIATE_TEST_SUITE_P(DeleteUserData, PageRequestsTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Deleted" : "Kept"; });

}  // namespace
}  // namespace qh

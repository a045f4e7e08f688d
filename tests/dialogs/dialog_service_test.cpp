#include <gtest/gtest.h>

#include "dialogs/dialog_service.h"
#include "dialogs/file_dialog_buffer.h"
#include "dialogs/file_dialog_text.h"
#include "support/answering_dialogs.h"
#include "support/log_capture.h"
#include "ui/button.h"
#include "ui/form.h"
#include "ui/ui_thread.h"

namespace qh {
namespace {

TEST(DialogServiceTest, ReplacementAnswersWhileInstalled) {
  DialogService* before = &Dialogs();
  {
    test::AnsweringDialogs answers;
    answers.onSaveFile = [](const FileDialogRequest& request) { return L"C:\\shots\\" + request.fileName; };
    answers.onModalForm = [](ui::Form& form) {
      form.SetCaption(L"filled by the test");
      return ui::mrOk;
    };
    EXPECT_EQ(&Dialogs(), &answers);
    EXPECT_EQ(Dialogs().ShowMessage(nullptr, L"Exit Sample ?", L"Sample Closing", MB_OKCANCEL | MB_DEFBUTTON2),
              IDCANCEL);
    EXPECT_EQ(Dialogs().SaveFile({.title = L"Save File As", .fileName = L"a.png"}), L"C:\\shots\\a.png");
    EXPECT_TRUE(Dialogs().OpenFiles({.title = L"Open File"}).empty());
    ui::Form form(nullptr);
    EXPECT_EQ(Dialogs().ShowModal(form), ui::mrOk);
    EXPECT_EQ(form.Caption(), L"filled by the test");
    EXPECT_EQ(answers.asked, (std::vector<std::wstring>{L"MESSAGEBOX: Sample Closing: Exit Sample ?",
                                                        L"SAVEDIALOG: Save File As", L"OPENDIALOG: Open File",
                                                        L"MODALFORM: "}));
  }
  EXPECT_EQ(&Dialogs(), before);
}

TEST(DialogServiceTest, LoggingServiceAnswersWithDefaultsAndWritesEachDialog) {
  auto service = CreateLoggingDialogService();
  test::LogCapture log;
  TaskDialogRequest yesNo{.caption = L"Question", .content = L"Go on?",
                          .commonButtons = TDCBF_YES_BUTTON | TDCBF_NO_BUTTON, .defaultButton = IDNO};
  EXPECT_EQ(service->ShowTaskDialog(yesNo), (TaskDialogResult{IDNO, false}));
  TaskDialogRequest links{.caption = L"Links", .customButtons = {{10, L"First"}, {101, L"Second"}}};
  EXPECT_EQ(service->ShowTaskDialog(links).button, 10);
  EXPECT_EQ(service->SelectFolder({.title = L"Select Folder"}), std::nullopt);
  ui::Form form(nullptr);
  form.SetCaption(L"WebView2 Runtime Required");
  EXPECT_EQ(service->ShowModal(form), ui::mrCancel);
  auto* install = new ui::Button(&form);
  install->SetParent(&form);
  install->SetDefault(true);
  install->SetModalResult(ui::mrOk);
  EXPECT_EQ(service->ShowModal(form), ui::mrOk);
  EXPECT_FALSE(form.Visible());
  EXPECT_TRUE(log.Contains(L"TASKDIALOG: Question: : Go on?"));
  EXPECT_TRUE(log.Contains(L"FOLDERDIALOG: Select Folder"));
  EXPECT_TRUE(log.Contains(L"MODALFORM: WebView2 Runtime Required"));
}

TEST(DialogServiceTest, DefaultButtonOfTaskDialogs) {
  struct Case {
    TaskDialogRequest request;
    int expected;
  };
  const Case cases[] = {
      {{.commonButtons = TDCBF_OK_BUTTON | TDCBF_CANCEL_BUTTON}, IDOK},
      {{.commonButtons = TDCBF_RETRY_BUTTON | TDCBF_CANCEL_BUTTON}, IDCANCEL},
      {{.commonButtons = TDCBF_YES_BUTTON | TDCBF_NO_BUTTON | TDCBF_CANCEL_BUTTON}, IDYES},
      {{.commonButtons = TDCBF_OK_BUTTON, .defaultButton = IDCLOSE}, IDCLOSE},
      {{.customButtons = {{100, L"A"}}}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(DefaultButtonOf(c.request), c.expected);
  }
}

// Answers the task dialog from a task that the dialog's own loop runs, posted
// again until the dialog is there. The budget (about five seconds) keeps a
// dialog that never comes from spinning for ever, and closes whatever did open
// so that the test ends with a failure instead of waiting.
void AnswerTaskDialog(int triesLeft) {
  HWND dialog = FindWindowW(nullptr, L"Task dialog under test");
  if (dialog) {
    SendMessageW(dialog, TDM_CLICK_VERIFICATION, TRUE, FALSE);
    SendMessageW(dialog, TDM_CLICK_BUTTON, 101, 0);
    return;
  }
  if (triesLeft > 0) {
    Sleep(5);
    ui::PostToUiThread([triesLeft] { AnswerTaskDialog(triesLeft - 1); });
    return;
  }
  ADD_FAILURE() << "the task dialog never appeared";
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM) -> BOOL {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return TRUE;
      },
      0);
}

// The real task dialog, answered by a task that the dialog's own loop runs.
TEST(DialogServiceTest, Win32TaskDialogReturnsTheButtonAndTheCheckBox) {
  auto service = CreateWin32DialogService();
  ui::PostToUiThread([] { AnswerTaskDialog(1000); });
  TaskDialogRequest request{.caption = L"Task dialog under test", .heading = L"Heading",
                            .content = L"Pick one", .verificationText = L"Remember",
                            .commonButtons = TDCBF_OK_BUTTON | TDCBF_CANCEL_BUTTON,
                            .customButtons = {{100, L"First"}, {101, L"Second"}}, .commandLinks = true};
  EXPECT_EQ(service->ShowTaskDialog(request), (TaskDialogResult{101, true}));
}

TEST(DialogServiceTest, Win32ServiceShowsOurFormsModally) {
  auto service = CreateWin32DialogService();
  ui::Form form(nullptr);
  ui::PostToUiThread([&] { form.SetModalResult(ui::mrRetry); });
  EXPECT_EQ(service->ShowModal(form), ui::mrRetry);
}

template <size_t N>
std::wstring WithZeros(const wchar_t (&text)[N]) {
  return std::wstring(text, N - 1);
}

TEST(FileDialogTextTest, FiltersBecomeZeroSeparatedLists) {
  EXPECT_EQ(FilterToList(L"PNG files (*.png)|*.png"), WithZeros(L"PNG files (*.png)\0*.png\0\0"));
  EXPECT_EQ(FilterToList(L"A|*.a|B|*.b;*.c"), WithZeros(L"A\0*.a\0B\0*.b;*.c\0\0"));
}

TEST(FileDialogTextTest, SelectionsSplitIntoFullPaths) {
  const wchar_t single[] = L"C:\\a\\x.txt\0";
  EXPECT_EQ(SplitSelection(single), (std::vector<std::wstring>{L"C:\\a\\x.txt"}));
  const wchar_t several[] = L"C:\\b\0x.txt\0y's.txt\0";
  EXPECT_EQ(SplitSelection(several), (std::vector<std::wstring>{L"C:\\b\\x.txt", L"C:\\b\\y's.txt"}));
  const wchar_t root[] = L"C:\\\0x.txt\0y.txt\0";
  EXPECT_EQ(SplitSelection(root), (std::vector<std::wstring>{L"C:\\x.txt", L"C:\\y.txt"}));
  EXPECT_TRUE(SplitSelection(L"").empty());
}

// The dialog reports the low 16 bits of the size it needs.
TEST(FileDialogBufferTest, GrowsToTheReportedSizeAndAtLeastDoubles) {
  struct Case {
    size_t current;
    unsigned reported;
    size_t grown;
  };
  const Case cases[] = {
      {1040, 60000, 60000},
      {1040, 2000, 2080},
      {65536, 70000 - 65536, 131072},
      {65536, 0, 131072},
      {131072, 200000 % 65536, 262144},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.current << " " << c.reported);
    EXPECT_EQ(GrownChoiceBuffer(c.current, c.reported), c.grown);
  }
}

// A dialog that holds a chosen list and answers as the common dialog does: when
// the list does not fit, it reports the size it needs in the first 16 bits.
struct ChoosingDialog {
  std::wstring list;  // the folder, then the names, each ended by a zero; one zero more
  std::vector<size_t> askedWith;
  std::vector<std::wstring> suggested;  // what the buffer held when asked
  bool cancelled = false;
  // A buffer that never grows enough would be asked for again without end: the
  // test fails and the dialog is cancelled instead of the run waiting for its
  // time-out.
  static constexpr size_t kMostAsks = 50;

  FileDialogAnswer operator()(std::vector<wchar_t>& buffer) {
    if (askedWith.size() == kMostAsks) {
      ADD_FAILURE() << "asked " << kMostAsks << " times and the choice of " << list.size()
                    << " characters still did not fit " << buffer.size();
      return FileDialogAnswer::Cancelled;
    }
    askedWith.push_back(buffer.size());
    suggested.emplace_back(buffer.data());
    if (cancelled) return FileDialogAnswer::Cancelled;
    if (buffer.size() < list.size()) {
      buffer[0] = static_cast<wchar_t>(list.size() & 0xFFFF);
      return FileDialogAnswer::BufferTooSmall;
    }
    std::copy(list.begin(), list.end(), buffer.begin());
    return FileDialogAnswer::Chosen;
  }
};

TEST(FileDialogBufferTest, AChoiceTooBigForTheBufferIsAskedForAgainAndComesWhole) {
  ChoosingDialog dialog;
  dialog.list = std::wstring(L"C:\\many") + L'\0';
  std::vector<std::wstring> expected;
  for (int i = 0; i < 800; ++i) {
    std::wstring name = L"file-" + std::to_wstring(i) + std::wstring(90, L'x') + L".txt";
    dialog.list += name + L'\0';
    expected.push_back(L"C:\\many\\" + name);
  }
  dialog.list += L'\0';
  ASSERT_GT(dialog.list.size(), 65536u);

  std::vector<wchar_t> buffer(65536);
  ASSERT_TRUE(AskUntilChoiceFits(buffer, L"", std::ref(dialog)));
  EXPECT_EQ(dialog.askedWith, (std::vector<size_t>{65536, 131072}));
  EXPECT_EQ(SplitSelection(buffer.data()), expected);

  ChoosingDialog cancelling{.cancelled = true};
  std::vector<wchar_t> unused(65536);
  EXPECT_FALSE(AskUntilChoiceFits(unused, L"", std::ref(cancelling)));
  EXPECT_EQ(cancelling.askedWith.size(), 1u);
}

// The save dialog's one path, in a buffer that started at 1,040 characters: a
// longer chosen path was answered as a cancel, and a longer suggested name cut.
TEST(FileDialogBufferTest, ALongSuggestedNameAndALongChosenPathComeWhole) {
  const std::wstring suggested = std::wstring(1200, L's') + L".txt";
  const std::wstring chosen = L"C:\\" + std::wstring(1500, L'p') + L".txt";
  ChoosingDialog dialog;
  dialog.list = chosen + L'\0';
  std::vector<wchar_t> buffer(1040);
  ASSERT_TRUE(AskUntilChoiceFits(buffer, suggested, std::ref(dialog)));
  EXPECT_EQ(std::wstring(buffer.data()), chosen);
  EXPECT_EQ(dialog.askedWith, (std::vector<size_t>{1205, 2410}));
  EXPECT_EQ(dialog.suggested, (std::vector<std::wstring>{suggested, suggested}));

  // A short name in the first buffer, as before.
  ChoosingDialog cancelling{.cancelled = true};
  std::vector<wchar_t> first(1040);
  EXPECT_FALSE(AskUntilChoiceFits(first, L"notes.txt", std::ref(cancelling)));
  EXPECT_EQ(cancelling.askedWith, std::vector<size_t>{1040});
  EXPECT_EQ(cancelling.suggested, std::vector<std::wstring>{L"notes.txt"});
}

}  // namespace
}  // namespace qh

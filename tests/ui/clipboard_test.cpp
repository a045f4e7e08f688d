/*
 * Checks that SetClipboardText and the two readers round-trip text. On a clipboard without text
 * they differ: ReadClipboardText gives an empty string and ClipboardText gives no value. The
 * fixture holds the clipboard exclusively and empties it when the test ends. Tests that need other
 * formats put their data there with the Win32 calls, on the fixture's window.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <optional>
#include <string>

#include "support/exclusive_resource.h"
#include "ui/clipboard.h"

namespace qh::ui {
namespace {

// The window owns what a test puts on the clipboard itself; every test leaves
// the clipboard empty.
class ClipboardTest : public testing::Test {
protected:
  ClipboardTest()
      : owner_(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr)) {}
  ~ClipboardTest() override {
    if (OpenClipboard(owner_)) {
      EmptyClipboard();
      CloseClipboard();
    }
    DestroyWindow(owner_);
  }
  test::ExclusiveClipboard clipboard_;
  HWND owner_;
};

TEST_F(ClipboardTest, TextRoundTripsUnchanged) {
  // The empty string, mixed line ends and a character outside the basic plane (a surrogate pair)
  // must all come back unchanged.
  const wchar_t* texts[] = {L"abc", L"a \"quoted\" C:\\path\\", L"one\r\ntwo\rthree\nfour", L"",
                            L"\u00e9\u4e2d\U0001F600"};
  for (const wchar_t* text : texts) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
    ASSERT_TRUE(SetClipboardText(text));
    EXPECT_EQ(ReadClipboardText(), text);
    EXPECT_EQ(ClipboardText(), std::optional<std::wstring>(text));
  }
}

TEST_F(ClipboardTest, EightBitTextIsReadToo) {
  ASSERT_TRUE(OpenClipboard(owner_));
  EmptyClipboard();
  // Four bytes: the three characters and the terminating zero.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 4);
  std::memcpy(GlobalLock(memory), "ab\n", 4);
  GlobalUnlock(memory);
  SetClipboardData(CF_TEXT, memory);
  CloseClipboard();
  EXPECT_EQ(ReadClipboardText(), L"ab\n");
}

TEST_F(ClipboardTest, APictureOnlyReadsAsEmptyText) {
  ASSERT_TRUE(SetClipboardText(L"before", owner_));
  ASSERT_TRUE(OpenClipboard(owner_));
  EmptyClipboard();
  const DWORD pixel = 0x00FF0000;
  SetClipboardData(CF_BITMAP, CreateBitmap(1, 1, 1, 32, &pixel));
  CloseClipboard();
  EXPECT_EQ(ReadClipboardText(), L"");
  EXPECT_EQ(ClipboardText(), std::nullopt);
}

}  // namespace
}  // namespace qh::ui

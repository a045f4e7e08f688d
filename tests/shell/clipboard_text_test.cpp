/*
 * Checks the clipboard's text reading and writing, with the clipboard held exclusively for each
 * test. Tests that put data there directly open it with a hidden window of their own as owner.
 * They cover round trips, 8-bit text, a clipboard with no text, and a refused write that leaves
 * the old content in place.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "common/failure.h"
#include "shell/clipboard_text.h"
#include "support/exclusive_clipboard.h"

namespace qh {
namespace {

// The window owns what a test puts on the clipboard itself.
class ClipboardTest : public testing::Test {
protected:
  // A hidden pop-up window owns the clipboard whenever a test opens it itself.
  ClipboardTest()
      : owner_(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr)) {}
  ~ClipboardTest() override { DestroyWindow(owner_); }
  test::ExclusiveClipboard clipboard_;
  HWND owner_;
};

TEST_F(ClipboardTest, TextRoundTripsUnchanged) {
  // Mixed line breaks must come back exactly as written, the empty text included, and so must a
  // character outside the basic plane, which takes two UTF-16 units.
  const wchar_t* texts[] = {L"abc", L"a \"quoted\" C:\\path\\", L"one\r\ntwo\rthree\nfour", L"",
                            L"\u00e9\u4e2d\U0001F600"};
  for (const wchar_t* text : texts) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
    WriteClipboardText(text);
    EXPECT_EQ(ReadClipboardText(), text);
  }
}

TEST_F(ClipboardTest, EightBitTextIsReadToo) {
  ASSERT_TRUE(OpenClipboard(owner_));
  EmptyClipboard();
  // Four bytes: the three characters and their terminator.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 4);
  std::memcpy(GlobalLock(memory), "ab\n", 4);
  GlobalUnlock(memory);
  SetClipboardData(CF_TEXT, memory);
  CloseClipboard();
  EXPECT_EQ(ReadClipboardText(), L"ab\n");
}

TEST_F(ClipboardTest, APictureOnlyReadsAsEmptyText) {
  // Text is written first, so an empty result shows that the old text was not read back.
  WriteClipboardText(L"before");
  ASSERT_TRUE(OpenClipboard(owner_));
  EmptyClipboard();
  const DWORD pixel = 0x00FF0000;
  SetClipboardData(CF_BITMAP, CreateBitmap(1, 1, 1, 32, &pixel));
  CloseClipboard();
  EXPECT_EQ(ReadClipboardText(), L"");
}

TEST_F(ClipboardTest, TextWithNulIsRefusedAndTheClipboardKept) {
  WriteClipboardText(L"kept");
  try {
    WriteClipboardText(std::wstring(L"a\0b", 3));
    // Reached only when the write did not throw.
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.message(), L"Invalid NUL character in text");
  }
  // The refused write left the clipboard as it was.
  EXPECT_EQ(ReadClipboardText(), L"kept");
}

}  // namespace
}  // namespace qh

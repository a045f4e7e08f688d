/*
 * Checks that an exception escaping a form's window procedure, even one not derived from
 * std::exception, is logged with the message number and its text, and that the window keeps
 * answering messages afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/log_capture.h"
#include "ui/form.h"

namespace qh::ui {
namespace {

// App-range numbers, clear of any system message.
constexpr UINT kThrow = WM_APP + 7;
constexpr UINT kAnswer = WM_APP + 8;

class ThrowingForm : public Form {
public:
  using Form::Form;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == kThrow) throw std::wstring(L"thrown text");  // no std::exception
    if (message == kAnswer) return 7;
    return Form::WindowProc(message, wParam, lParam);
  }
};

TEST(WindowProcedureTest, WhateverAHandlerThrowsIsLoggedWithItsTextAndTheWindowGoesOn) {
  ThrowingForm form(nullptr);
  test::LogCapture log;
  SendMessageW(form.Handle(), kThrow, 0, 0);
  EXPECT_TRUE(log.Contains(L"WindowProc: message " + std::to_wstring(kThrow) + L" failed: thrown text"));
  EXPECT_EQ(SendMessageW(form.Handle(), kAnswer, 0, 0), 7);
}

}  // namespace
}  // namespace qh::ui

/*
 * Tests Failure, whose what() gives its wide message as narrow text. It also tests
 * DescribeCurrentException, which turns whatever is being thrown into wide text that can be
 * logged.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "common/failure.h"

namespace qh {
namespace {

TEST(FailureTest, WhatGivesTheMessage) {
  Failure failure(L"caf\u00e9 closed");
  const std::exception& general = failure;
  // The wide message comes back from what() in UTF-8, so a non-ASCII letter becomes two bytes.
  EXPECT_STREQ(general.what(), "caf\xC3\xA9 closed");
}

// The text a boundary logs for whatever was thrown through it.
TEST(FailureTest, TheCurrentExceptionIsDescribedWhateverWasThrown) {
  struct Case {
    const char* what;
    std::function<void()> thrower;
    std::wstring described;
  };
  // Failures, standard exceptions and wide or narrow strings and literals each give their own
  // text. Anything else, like the int here, gives the fixed text "unknown exception".
  const Case cases[] = {
      {"failure", [] { throw Failure(L"no archive"); }, L"no archive"},
      {"standard exception", [] { throw std::runtime_error("disk full"); }, L"disk full"},
      {"wide text", [] { throw L"wide text"; }, L"wide text"},
      {"wide string", [] { throw std::wstring(L"wide string"); }, L"wide string"},
      {"narrow text", [] { throw "narrow text"; }, L"narrow text"},
      {"narrow string", [] { throw std::string("narrow string"); }, L"narrow string"},
      {"number", [] { throw 42; }, L"unknown exception"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // This starting text stays only if the thrower returns without throwing, so the check then
    // fails with a clear value.
    std::wstring described = L"(nothing thrown)";
    try {
      c.thrower();
    } catch (...) {
      described = DescribeCurrentException();
    }
    EXPECT_EQ(described, c.described);
  }
}

}  // namespace
}  // namespace qh

/*
 * Collects every request type and command text from the namespace table into one set, dispatches
 * the close-query command with no form, and generates the page script twice; each test stands
 * alone and shares no state with the others.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "bridge/dispatcher.h"
#include "shell/form/namespaces/namespace_list.h"
#include "shell/form/namespaces/web_api_script.h"

// The main window's bridge as a whole: every namespace file in one table, and
// the page script made from it.
namespace qh::bridge {
namespace {

TEST(DispatcherTest, RegisteredTypesAndCommandsAreUnique) {
  // Request types and command texts share this one set, so a command spelled like a request type
  // also fails as a duplicate.
  std::set<std::wstring_view> seen;
  for (const NamespaceFile* file : NamespaceFiles()) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(file->name)));
    for (const OperationRow& row : file->operations) {
      EXPECT_TRUE(row.type.starts_with(L"web.")) << testing::PrintToString(std::wstring(row.type));
      EXPECT_TRUE(seen.insert(row.type).second) << testing::PrintToString(std::wstring(row.type));
      EXPECT_NE(row.operation, nullptr);
    }
    for (const CommandRow& row : file->commands)
      EXPECT_TRUE(seen.insert(row.text).second) << testing::PrintToString(std::wstring(row.text));
  }
  // A set holds each text at most once, so this only checks that the close-query command is
  // registered somewhere.
  EXPECT_EQ(seen.count(L"web.events.triggerCloseQuery"), 1u);
}

TEST(DispatcherTest, TriggerCloseQueryCallsThePagesHookWhenItHasOne) {
  std::vector<std::wstring> statements;
  // The form argument is null, yet the hook statement must still come out through the callback.
  DispatchWebMessage(L"web.events.triggerCloseQuery", MainBridgeTables(), nullptr,
                     [&](const std::wstring& statement) { statements.push_back(statement); });
  const std::vector<std::wstring> expected = {
      L"if (typeof window.web !== \"undefined\" && typeof window.web.events !== \"undefined\" && "
      L"typeof window.web.events.onCloseQuery === \"function\") { window.web.events.onCloseQuery(); }"};
  EXPECT_EQ(statements, expected);
}

TEST(ScriptGeneratorTest, TheMainScriptIsTheSameEveryTime) {
  const std::wstring script = GenerateWebAPIJavaScript();
  // Comparing two runs catches any output that differs from call to call.
  EXPECT_EQ(script, GenerateWebAPIJavaScript());
  // The CRLF ending is part of the expected text.
  EXPECT_NE(script.find(L"window.web.window.getTitle = function() {\r\n"), std::wstring::npos);
}

}  // namespace
}  // namespace qh::bridge

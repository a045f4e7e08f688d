/*
 * Sends "web.variables" requests through the bridge and checks the replies against a VariableTable
 * that the fixture installs for its lifetime with ScopedVariableTable. The tests cover setting,
 * reading, listing and clearing names, and the variables file. Saving writes a mark, a comment
 * header and name=value lines, and loading reads lines back into the table by rules checked line
 * by line. Saving and loading take absolute paths in a scratch folder, and one test drives
 * DispatchWebMessage directly to show that a save answers later, from a worker.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bridge/variable_table.h"
#include "bridge/variables_file.h"
#include "bridge/escaping.h"
#include "bridge_requests.h"
#include "common/text.h"
#include "shell/form/namespaces/namespace_list.h"
#include "support/pump.h"
#include "support/scratch.h"
#include "common/text_file.h"

namespace qh::bridge {
namespace {

using test::Answer;
using test::Raw;
using test::Request;

class VariablesTest : public ::testing::Test {
protected:
  // Gives an absolute path, so the request does not depend on the current folder.
  std::wstring File(std::wstring_view name) const { return (scratch_.path() / name).wstring(); }
  std::string Bytes(std::wstring_view name) const {
    return ReadFileBytes(scratch_.path() / name).value_or("(missing)");
  }
  std::wstring Save(std::wstring_view name) {
    return Answer(Request("web.variables.saveVariables", {{"fileName", File(name)}}));
  }
  std::wstring Load(std::wstring_view name) {
    return Answer(Request("web.variables.loadVariables", {{"fileName", File(name)}}));
  }

  qh::test::ScratchFolder scratch_;
  VariableTable table_;
  // Built after table_, so the bridge sees this fixture's table from the first request.
  ScopedVariableTable scoped_{table_};
};

TEST_F(VariablesTest, SetGetAndList) {
  const std::wstring tricky = std::wstring(L"q\"b\\c\r\nd") + L'\0';
  struct Case {
    std::wstring message;
    std::wstring reply;
  };
  // Names are compared case-sensitively, a missing value stores an empty text, and an empty name
  // counts as missing.
  const Case cases[] = {
      {Request("web.variables.setVar", {{"varName", L"a"}, {"varValue", L"1"}}), L"window.cb(true);"},
      {Request("web.variables.getVar", {{"varName", L"A"}}), L"window.cb(null);"},
      {Request("web.variables.getVar", {{"varName", L"a"}}), L"window.cb(\"1\");"},
      {Request("web.variables.setVar", {{"varName", L"e"}}), L"window.cb(true);"},
      {Request("web.variables.getVar", {{"varName", L"e"}}), L"window.cb(\"\");"},
      {Request("web.variables.setVar", {{"varName", L"t"}, {"varValue", tricky}}), L"window.cb(true);"},
      {Request("web.variables.getVar", {{"varName", L"t"}}), L"window.cb(\"q\\\"b\\\\c\\r\\nd\\u0000\");"},
      {Request("web.variables.setVar", {{"varName", L""}, {"varValue", L"x"}}),
       L"window.cb(false, \"Missing required parameters\");"},
      {Request("web.variables.getVar", {}), L"window.cb(null, \"Missing required parameters\");"},
      // Member text: a number as written, false as "false".
      {Request("web.variables.setVar", {{"varName", L"n"}, Raw("varValue", L"0")}), L"window.cb(true);"},
      {Request("web.variables.getVar", {{"varName", L"n"}}), L"window.cb(\"0\");"},
      {Request("web.variables.setVar", {{"varName", L"f"}, Raw("varValue", L"false")}), L"window.cb(true);"},
      {Request("web.variables.getVar", {{"varName", L"f"}}), L"window.cb(\"false\");"},
      {Request("web.variables.setVar", {{"varName", L"x"}, {"varValue", L"1"}}, nullptr), L"(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(Answer(c.message), c.reply);
  }
  // The request with no callback changed nothing.
  EXPECT_EQ(table_.count(L"x"), 0u);
  table_ = {{L"t", tricky}};
  // The list is a JSON array sent as a single JSON string, so its own escapes are escaped again.
  EXPECT_EQ(Answer(Request("web.variables.getAllVars")),
            L"window.cb(\"[{\\\"key\\\":\\\"t\\\",\\\"value\\\":\\\"q\\\\\\\"b\\\\\\\\c\\\\r\\\\nd\\\\u0000\\\"}]\");");
  table_.clear();
  EXPECT_EQ(Answer(Request("web.variables.getAllVars")), L"window.cb(\"[]\");");
}

TEST_F(VariablesTest, SaveAndLoad) {
  table_ = {{L"one", L"1"}, {L"two", L"  leading blanks stay"}};
  // Folders along the path are created.
  EXPECT_EQ(Save(L"sub\\deeper\\vars.txt"), L"window.cb(true, \"2 variables saved\");");
  const std::string bytes = Bytes(L"sub\\deeper\\vars.txt");
  const std::string head = "\xEF\xBB\xBF# Brindlecart Variables File\r\n# Generated: ";
  ASSERT_EQ(bytes.substr(0, head.size()), head);
  // Skips the generated line, whose text changes with each run.
  const std::string rest = bytes.substr(bytes.find("\r\n", head.size()) + 2);
  // The lines may come in either order, so both are accepted, and the count line and a blank line
  // come first.
  EXPECT_TRUE(rest == "# Variable Count: 2\r\n\r\none=1\r\ntwo=  leading blanks stay\r\n" ||
              rest == "# Variable Count: 2\r\n\r\ntwo=  leading blanks stay\r\none=1\r\n")
      << rest;
  const VariableTable saved = table_;
  table_ = {{L"one", L"changed"}, {L"kept", L"k"}};
  // A load overwrites the names it holds and leaves others, such as "kept", in place.
  EXPECT_EQ(Load(L"sub\\deeper\\vars.txt"), L"window.cb(true, \"2 variables loaded\");");
  EXPECT_EQ(table_, (VariableTable{{L"one", L"1"}, {L"two", L"  leading blanks stay"}, {L"kept", L"k"}}));

  EXPECT_EQ(Load(L"missing.txt"),
            L"window.cb(false, \"Variable file not found: " + Escape(File(L"missing.txt")) + L"\");");
  EXPECT_EQ(Answer(Request("web.variables.loadVariables", {})), L"window.cb(false, \"Missing required parameters\");");
  EXPECT_EQ(Answer(Request("web.variables.saveVariables", {{"fileName", std::wstring(L"a\0b", 3)}})),
            L"window.cb(false, \"Invalid NUL character in fileName\");");
}

// A file holds at most 100000 variables: past that the load is refused and the
// table stays as it was, however small the file.
TEST_F(VariablesTest, ALoadTakesAtMost100000Variables) {
  std::string lines;
  // Names repeat v0 to v6, so the file has kMostVariablesInFile lines but only seven distinct
  // names.
  for (size_t i = 0; i < kMostVariablesInFile; ++i) lines += "v" + std::to_string(i % 7) + "=\r\n";
  scratch_.Write(L"most.txt", lines);
  // One line more than the cap.
  scratch_.Write(L"more.txt", lines + "one=more\r\n");
  table_ = {{L"kept", L"k"}};
  // The cap counts lines read, not distinct names, and a refused load changes nothing.
  EXPECT_EQ(Load(L"more.txt"), L"window.cb(false, \"The file holds more than 100000 variables\");");
  EXPECT_EQ(table_, (VariableTable{{L"kept", L"k"}}));
  EXPECT_EQ(Load(L"most.txt"), L"window.cb(true, \"100000 variables loaded\");");
  // The seven loaded names plus "kept" make 8.
  EXPECT_EQ(table_.size(), 8u);
}

// The page names where the file goes, perhaps a share that does not answer:
// the request answers from a worker, after the message's own turn has ended.
TEST_F(VariablesTest, SaveWritesOnAWorker) {
  table_ = {{L"one", L"1"}};
  std::vector<std::wstring> statements;
  bool finished = false;
  // Statements go to the vector, and the last lambda runs when the request is finished.
  DispatchWebMessage(test::FromIndexPage(Request("web.variables.saveVariables", {{"fileName", File(L"w.txt")}})),
                     test::TestPages(), MainBridgeTables(), nullptr,
                     [&](const std::wstring& statement) { statements.push_back(statement); },
                     [&] { finished = true; });
  // Dispatch has returned, but the answer has not come yet.
  EXPECT_FALSE(finished);
  // Runs the message loop until finished is set, and gives up if it never is.
  ASSERT_TRUE(qh::test::PumpUntil([&] { return finished; }));
  EXPECT_EQ(statements, std::vector<std::wstring>{L"window.cb(true, \"1 variables saved\");"});
  EXPECT_NE(Bytes(L"w.txt").find("one=1\r\n"), std::string::npos);
}

TEST_F(VariablesTest, ReadingRules) {
  scratch_.Write(L"hand.txt",
                 "\xEF\xBB\xBF"
                 "# comment\r\n"
                 "  key =  value  \n"
                 "=no name\r"
                 "no equals\r\n"
                 "\r\n"
                 "\t\x01tabbed=a=b\x01\r\n"
                 "key=second\n"
                 "empty=\n"
                 "caf\xC3\xA9=\xE2\x82\xAC");
  // The comment, "=no name", "no equals" and the blank line are skipped. The two "key" lines,
  // "tabbed", "empty" and the last line give 5 loaded lines, and the second "key" replaces the
  // first.
  EXPECT_EQ(Load(L"hand.txt"), L"window.cb(true, \"5 variables loaded\");");
  // The tab and control characters around the line are trimmed, and only the first "=" splits the
  // name from the value.
  EXPECT_EQ(table_, (VariableTable{{L"key", L"second"}, {L"tabbed", L"a=b"}, {L"empty", L""}, {L"caf\u00E9", L"\u20AC"}}));
  // Blanks around the name and after the value are dropped, but those at the start of the value
  // stay.
  EXPECT_EQ(ReadVariableLines(L"  key =  value  "),
            (std::vector<std::pair<std::wstring, std::wstring>>{{L"key", L"  value"}}));
}

TEST_F(VariablesTest, VariablesThatWouldNotReadBackAreNotSaved) {
  struct Case {
    std::wstring name;
    std::wstring value;
  };
  // Names with a line break, "=", a leading "#" or a blank at either end. Values with a line
  // break, a trailing blank or a trailing U+0000. Halves of surrogate pairs.
  const Case cases[] = {
      {L"line\nbreak", L"v"}, {L"a=b", L"v"},  {L"#hash", L"v"},       {L" blank", L"v"},
      {L"blank ", L"v"},      {L"v", L"a\r\nb"}, {L"v", L"trailing "}, {L"v", std::wstring(L"nul\0", 4)},
      // Half a surrogate pair is written as U+FFFD: another name or value loads.
      {L"half\xD800", L"v"}, {L"\xDC00low", L"v"}, {L"v", L"\xD83D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + L"=" + c.value);
    table_ = {{L"fine", L"f"}, {c.name, c.value}};
    // One bad variable refuses the whole save, with the reply naming it, and no file is written,
    // not even for "fine".
    EXPECT_EQ(Save(L"refused.txt"), L"window.cb(false, " + Quoted(L"Variable cannot be saved: " + c.name) + L");");
    EXPECT_EQ(Bytes(L"refused.txt"), "(missing)");
  }
  // What does read back is saved: inner blanks, "#" and "=" after the start of a value, U+0000 inside,
  // a whole surrogate pair.
  table_ = {{L"a b#", L" x=#y"}, {std::wstring(L"n\0m", 3), std::wstring(L"v\0w", 3)}, {L"\U0001F600", L"\U0001F600"}};
  EXPECT_EQ(Save(L"fine.txt"), L"window.cb(true, \"3 variables saved\");");
  const VariableTable saved = table_;
  table_.clear();
  EXPECT_EQ(Load(L"fine.txt"), L"window.cb(true, \"3 variables loaded\");");
  // The round trip restores every name and value exactly.
  EXPECT_EQ(table_, saved);
}

TEST_F(VariablesTest, ClearVariables) {
  const VariableTable full = {{L"a", L"1"}, {L"b", L"2"}, {L"c", L"3"}, {L"d", L"4"}};
  struct Case {
    std::wstring message;
    std::wstring reply;
    VariableTable left;
  };
  // The text form splits on "|" and ",", trims each name and counts only names that existed: a, b
  // and c are cleared, and zz is not counted. Missing or blank text clears everything and reports
  // the total.
  const Case cases[] = {
      {Request("web.variables.clearVariables", {{"variableNames", L"a|b, c ,zz"}}),
       L"window.cb(true, \"3 variables cleared\");", {{L"d", L"4"}}},
      {Request("web.variables.clearVariables", {}), L"window.cb(true, \"All 4 variables cleared\");", {}},
      {Request("web.variables.clearVariables", {{"variableNames", L"  "}}),
       L"window.cb(true, \"All 4 variables cleared\");", {}},
      {Request("web.variables.clearVariables", {Raw("variableNames", L"[\"a\",\" d \",\"zz\"]")}),
       L"window.cb(true, \"2 variables cleared\");", {{L"b", L"2"}, {L"c", L"3"}}},
      {Request("web.variables.clearVariables", {Raw("variableNames", L"[]")}),
       L"window.cb(true, \"0 variables cleared\");", full},
      {Request("web.variables.clearVariables", {Raw("variableNames", L"{}")}),
       L"window.cb(false, \"The member \\\"variableNames\\\" is not a text or a list of names\");", full},
      {Request("web.variables.clearVariables", {Raw("variableNames", L"[\"a\",{}]")}),
       L"window.cb(false, \"The member \\\"variableNames\\\" is not a text or a list of names\");", full},
      {Request("web.variables.clearVariables", {Raw("variableNames", L"true")}),
       L"window.cb(false, \"The member \\\"variableNames\\\" is not a text or a list of names\");", full},
      {Request("web.variables.clearVariables", {}, nullptr), L"(none)", full},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Each case starts from the same four variables.
    table_ = full;
    EXPECT_EQ(Answer(c.message), c.reply);
    // The refused forms and the missing callback leave the table full.
    EXPECT_EQ(table_, c.left);
  }
}

}  // namespace
}  // namespace qh::bridge

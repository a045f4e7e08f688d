#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bridge/variable_table.h"

namespace qh::bridge {

// The variables file: UTF-8 with a byte-order mark, CR LF lines, three comment
// lines (the second says when: `generated`), an empty line, then "name=value"
// per variable in the table's order, nothing escaped.
std::string VariablesFileBytes(const VariableTable& table, std::wstring_view generated);

// The first variable whose line would not read back as itself (a line break,
// "=" or a leading "#" in its name, blanks at the ends of its name or its value,
// a line break in its value, half a surrogate pair in either); nothing when
// every one would.
std::optional<std::wstring> UnsaveableVariable(const VariableTable& table);

// The most "name=value" lines a file may hold: far beyond any page's
// variables, and a bound on what a load puts into the window's table (a file
// of the page's 64 MiB limit could otherwise hold millions of empty values).
inline constexpr size_t kMostVariablesInFile = 100000;

// The "name=value" lines of a file's text, in order, by the reading rules: any
// line ending, lines trimmed, empty and "#" lines skipped, a line counting only
// when its first "=" has something before it. More than kMostVariablesInFile
// throws qh::Failure.
std::vector<std::pair<std::wstring, std::wstring>> ReadVariableLines(std::wstring_view text);

// The user's short date and long time, a blank between.
std::wstring LocalDateTimeText();

}  // namespace qh::bridge

/*
 * Applies "Name=value" lines to a record, setting the internet flag directly and looking up every
 * other name in the project text-field table.
 */
#include "startup/project_field_text.h"

#include "common/text.h"

namespace qh {

void ApplyProjectFieldText(std::wstring_view text, TProjectItem& record) {
  while (!text.empty()) {
    // CR and LF each end a line, so CR LF yields an empty line that has no '=' and is skipped.
    size_t end = text.find_first_of(L"\r\n");
    std::wstring_view line = text.substr(0, end);
    text = end == std::wstring_view::npos ? std::wstring_view() : text.substr(end + 1);
    size_t equals = line.find(L'=');
    if (equals == std::wstring_view::npos) continue;
    std::wstring_view name = TrimView(line.substr(0, equals));
    // Only the name is trimmed: "X= a=b " stores " a=b ". A repeated name overwrites the earlier
    // value.
    std::wstring_view value = line.substr(equals + 1);
    if (name == L"FRequireInternet") {
      record.FRequireInternet = EqualsIgnoreAsciiCase(TrimView(value), L"True");
    } else if (const ProjectTextField* field = FindProjectTextField(name)) {
      record.*field->member = std::wstring(value);
    }
  }
}

}  // namespace qh

#pragma once
#include <string>
#include <string_view>

#include "common/json.h"
#include "startup/project_record.h"

namespace qh {

// The name of a section object under "project"; nullptr for the record's
// identity keys, which sit in "project" itself, and for fields the JSON lacks.
const char* JsonSectionName(ProjectSection section);

// A text key of the project JSON: the first member of exactly that name; a
// missing member or null gives Default; a string its characters, a number its
// text as written, true/false "true"/"false", an object or array the empty text.
std::wstring GetJSONString(const json::Value& Obj, std::wstring_view Name, std::wstring_view Default);

}  // namespace qh

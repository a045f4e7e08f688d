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

// A home page read with the project file `projectFilePath` (empty: none): a
// relative path becomes absolute against that file's folder; a web address and
// an empty text stay. Throws qh::Failure when the path is invalid.
std::wstring HomePageFromProjectFile(std::wstring_view projectFilePath, std::wstring homePage);

// Fills `record` from the "project" object. A relative home page is made absolute
// against `projectFilePath` when that is not empty. Throws qh::Failure for a
// "project" or section that is not an object and for an invalid home-page path;
// the fields read before the error keep their new values.
void ReadProjectObject(const json::Value& project, TProjectItem& record,
                       std::wstring_view projectFilePath);

}  // namespace qh

#pragma once
#include <string>
#include <vector>

#include "tools/packer.h"

namespace qh {

inline constexpr const wchar_t* kPackUsage =
    L"usage: qhpack.exe --runtime <exe> --app <folder> --project <json> --out <exe> [--encrypt <pattern>]...\n"
    L"       qhpack.exe --runtime <exe> --project <file.web> [--app <folder>] [--out <exe>] "
    L"[--encrypt <pattern>]...\n"
    L"       qhpack.exe --project <project file> --save-project <file.web>";

// Whether the command line asks for the usage: nothing at all, or a help option.
bool AsksForUsage(const std::vector<std::wstring>& args);

// The packer's command line (the arguments after the program's path). Throws
// qh::Failure naming what is wrong.
PackRequest ParsePackArguments(const std::vector<std::wstring>& args);

}  // namespace qh

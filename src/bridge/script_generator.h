#pragma once
#include <span>
#include <string>

#include "bridge/operation_rows.h"

namespace qh::bridge {

// The page script of `window.web` from the namespace files' script rows, in the
// order of the sections and, within a section, of the files. Lines are joined by
// CR LF, the last one ended too.
std::wstring GenerateScript(std::span<const NamespaceFile* const> files);

// A page function's callback prefix: "files.fileExists" -> "webFilesFileExistsCallback_".
std::wstring CallbackPrefix(std::wstring_view name);

}  // namespace qh::bridge

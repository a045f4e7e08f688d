#pragma once
#include <string>
#include <string_view>

namespace qh::bridge {

// A path sent by the page, made full: a relative path (one character or more, not
// beginning with a separator, no drive) counts from `exeFolder`, which ends with a
// separator; "." and ".." segments go. Throws qh::Failure for an empty or blank
// path, characters invalid in paths, or a path too long.
std::wstring ResolveBridgePath(std::wstring_view path, std::wstring_view exeFolder);

// The same from the running executable's folder.
std::wstring ResolveBridgePath(std::wstring_view path);

}  // namespace qh::bridge

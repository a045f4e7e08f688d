#pragma once
#include <string>
#include <string_view>

namespace qh::bridge {

// Paths that reach something other than a file of a folder: a device name as
// any part (CON, NUL.txt, COM1, CONIN$, ...), a ":" other than the drive's (a
// stream), the \\.\ and \\?\ prefixes, and a network name's pipes and
// mailslots (\\host\pipe\...). Throws qh::Failure("Path not
// allowed: " + the path as given).
void RefuseDevicePath(std::wstring_view path);

// A path sent by the page, made full: a relative path (one character or more, not
// beginning with a separator, no drive) counts from `exeFolder`, which ends with a
// separator; "." and ".." segments go. Throws qh::Failure for an empty or blank
// path, characters invalid in paths, a path too long, or one RefuseDevicePath
// refuses.
std::wstring ResolveBridgePath(std::wstring_view path, std::wstring_view exeFolder);

// The same from the running executable's folder.
std::wstring ResolveBridgePath(std::wstring_view path);

}  // namespace qh::bridge

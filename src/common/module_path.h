#pragma once
#include <string>
#include <string_view>

namespace qh {

// The running executable's full path as the system reports it (no length limit).
std::wstring RunningExecutablePath();

// A program of the system folder ("cmd.exe", "timeout.exe") or of the Windows
// folder ("explorer.exe") by its full path: started by bare name, a program of
// that name planted in the current folder or on the search path would run
// instead. Throws qh::Failure when the system does not name the folder.
std::wstring SystemProgramPath(std::wstring_view name);
std::wstring WindowsProgramPath(std::wstring_view name);

}  // namespace qh

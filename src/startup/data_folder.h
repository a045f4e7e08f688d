#pragma once
#include <string>

namespace qh {

// The running executable's folder, with a trailing delimiter.
std::wstring GetExeFolder();

bool IsFolderWritable(const std::wstring& Folder);

// Portable mode: a writable "Data" folder beside the executable. Decided once per
// process, at the first call of either routine.
void InitPortableMode();
bool IsPortableMode();

// The application's data folder for SubFolder (the project GUID); not created here.
std::wstring GetAppDataPath(const std::wstring& SubFolder);

}  // namespace qh

#pragma once
#include <string>
#include <string_view>

// File steps the bridge's file operations share.
namespace qh::bridge {

// Creates the folder `path` lies in, with its missing parents. Throws qh::Failure.
void CreateParentFolders(const std::wstring& path);

// Throws qh::Failure with the system's wording of the last error, after `what`.
[[noreturn]] void FailWithLastError(std::wstring_view what);

}  // namespace qh::bridge

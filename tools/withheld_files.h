#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace qh {

// Whether `file` is a package the packer made: an executable that carries the
// program's settings resource, whatever it is named.
bool IsPackage(const std::filesystem::path& file);

// Why a file of the application folder must not ship, in words for the user,
// or nothing for a file of the application: a temporary file of an unfinished
// save or pack, a project file of any name (read as --project reads one), or a
// package of any name. Each holds the content password of a project.
std::optional<std::wstring> WhyWithheld(const std::filesystem::path& file);

}  // namespace qh

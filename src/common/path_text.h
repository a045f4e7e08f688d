#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace qh {

// Path texts as the platform reads them: "\" between folders, a drive as "C:".

// The platform's joining rule: a rooted second part (a drive, "\" or "/") stands
// alone; otherwise one "\" is put between the parts unless the first ends with
// "\" or ":". An empty part gives the other.
std::wstring CombinePath(std::wstring_view first, std::wstring_view second);

// The full path by the system's rule. Throws qh::Failure for an empty text, a
// character that no path may hold, or a path the system refuses.
std::wstring ExpandFullPath(std::wstring_view path);

// The full path by the system's rule, its characters left to the system: one
// written "\\?\C:\..." stays as it is, where std::filesystem::absolute puts
// the current drive before it. The path as given when the system refuses it.
std::filesystem::path AbsolutePath(const std::filesystem::path& path);

// The path with "." and ".." taken out by their text, as lexically_normal does,
// keeping what leads a path written "\\server\share\..." or "\\?\C:\...":
// the standard library here folds that "\\" into one separator, which names a
// folder of the current drive instead.
std::filesystem::path LexicallyNormal(const std::filesystem::path& path);

// Up to and including the last "\" or ":"; empty when there is none.
std::wstring_view FolderPartOf(std::wstring_view path);
// After the last "\" or ":".
std::wstring_view FileNameOf(std::wstring_view path);
// FileNameOf without its extension (from the last ".").
std::wstring_view FileNameWithoutExtension(std::wstring_view path);
// From the last "." of the file name on ("" when it has none).
std::wstring_view FileExtensionOf(std::wstring_view path);
// The path with its extension (from the last "." of the file name) replaced.
std::wstring ChangeFileExtension(std::wstring_view path, std::wstring_view extension);

bool FileExists(std::wstring_view path);
bool DirectoryExists(std::wstring_view path);

// True when `name` can stand as one file or folder name, meaning the same thing
// wherever it is used: not empty, no folder separators, not "." or "..", no
// character a file name cannot hold, no trailing dot or blank (the system drops
// them, so "a." would be "a"), no device name ("CON", "nul.txt") and at most
// 255 characters.
bool IsPlainFileName(std::wstring_view name);

// The device names the system answers in every folder, with or without an
// extension: "CON", "nul.txt", "COM1", "CONIN$".
bool IsDeviceName(std::wstring_view name);

// Compared as the file system compares names: ordinal, without regard to case.
bool SameTextIgnoreCase(std::wstring_view a, std::wstring_view b);
bool StartsWithIgnoreCase(std::wstring_view text, std::wstring_view prefix);

}  // namespace qh

#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qh {

// Decodes a whole text file's bytes: a leading byte-order mark selects UTF-8,
// UTF-16 LE or UTF-16 BE; without one the bytes are UTF-8 when they are valid
// UTF-8, else the system's ANSI code page.
std::wstring DecodeTextBytes(std::string_view bytes);

std::optional<std::string> ReadFileBytes(const std::filesystem::path& path);
std::optional<std::wstring> ReadTextFile(const std::filesystem::path& path);

// A small text file that someone else may have written (the page's files that
// the start reads): nothing when it is missing, unreadable or longer than
// `longest` bytes, so that no such file can slow or end the start.
std::optional<std::wstring> ReadShortTextFile(const std::wstring& path, uint64_t longest) noexcept;

}  // namespace qh

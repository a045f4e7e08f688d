#pragma once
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

}  // namespace qh

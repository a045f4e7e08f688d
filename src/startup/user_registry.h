#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace qh {

// Single values under HKEY_CURRENT_USER; Key is relative to it. A read gives
// Default when the key or value is missing or the value has another type; a write
// creates the key with its parents and never reports failure to the caller.
// Booleans are stored as 32-bit integers (1 or 0) and read as true when non-zero.
bool RegReadBool(const std::wstring& Key, const std::wstring& Name, bool Default);
std::wstring RegReadString(const std::wstring& Key, const std::wstring& Name, const std::wstring& Default);
int32_t RegReadInteger(const std::wstring& Key, const std::wstring& Name, int32_t Default);
// The same without a default: nothing when the value is missing or of another type.
std::optional<int32_t> RegReadOptionalInteger(const std::wstring& Key, const std::wstring& Name);

void RegWriteBool(const std::wstring& Key, const std::wstring& Name, bool Value);
void RegWriteString(const std::wstring& Key, const std::wstring& Name, const std::wstring& Value);
void RegWriteInteger(const std::wstring& Key, const std::wstring& Name, int32_t Value);

}  // namespace qh

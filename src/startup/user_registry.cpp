#include "startup/user_registry.h"

#include <windows.h>

#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "common/log.h"
#include "common/unique_handle.h"

namespace qh {
namespace {

struct RawValue {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

std::wstring Where(const std::wstring& key, const std::wstring& name) {
  return L"\"" + name + L"\" under HKEY_CURRENT_USER\\" + key;
}

// Nothing when the key cannot be opened or the value does not exist: both simply
// mean "use the default", so only other errors leave a debug line.
std::optional<RawValue> ReadRawValue(const wchar_t* routine, const std::wstring& key,
                                     const std::wstring& name) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
    return std::nullopt;
  UniqueRegKey holder(opened);
  RawValue value;
  DWORD size = 0;
  LSTATUS status = RegQueryValueExW(opened, name.c_str(), nullptr, &value.type, nullptr, &size);
  // The value may grow between asking its size and reading it: ask again then.
  while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
    value.data.resize(size);
    status = RegQueryValueExW(opened, name.c_str(), nullptr, &value.type, value.data.data(), &size);
    if (status == ERROR_SUCCESS) {
      value.data.resize(size);
      return value;
    }
  }
  if (status != ERROR_FILE_NOT_FOUND)
    DebugLog(std::wstring(routine) + L": cannot read " + Where(key, name) + L" (error " +
             std::to_wstring(status) + L"); the default is used");
  return std::nullopt;
}

// A value of another type gives the default with a debug line instead of an
// error: the main window reads these while it starts, where an error would end it.
void ReportWrongType(const wchar_t* routine, const std::wstring& key, const std::wstring& name,
                     DWORD type) {
  DebugLog(std::wstring(routine) + L": " + Where(key, name) + L" has registry type " +
           std::to_wstring(type) + L", not the type read; the default is used");
}

std::optional<int32_t> ReadDword(const wchar_t* routine, const std::wstring& key,
                                 const std::wstring& name) {
  auto value = ReadRawValue(routine, key, name);
  if (!value) return std::nullopt;
  if (value->type != REG_DWORD || value->data.size() != sizeof(int32_t)) {
    ReportWrongType(routine, key, name, value->type);
    return std::nullopt;
  }
  int32_t number = 0;
  std::memcpy(&number, value->data.data(), sizeof number);
  return number;
}

// Failures stay inside: the callers (saving settings while the window closes)
// carry on with their next value whatever happens to this one.
void WriteRawValue(const wchar_t* routine, const std::wstring& key, const std::wstring& name,
                   DWORD type, const void* data, size_t size) {
  HKEY opened = nullptr;
  LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                   KEY_WRITE, nullptr, &opened, nullptr);
  if (status != ERROR_SUCCESS) {
    DebugLog(std::wstring(routine) + L": cannot open HKEY_CURRENT_USER\\" + key + L" (error " +
             std::to_wstring(status) + L"); nothing written");
    return;
  }
  UniqueRegKey holder(opened);
  status = RegSetValueExW(opened, name.c_str(), 0, type, static_cast<const BYTE*>(data),
                          static_cast<DWORD>(size));
  if (status != ERROR_SUCCESS)
    DebugLog(std::wstring(routine) + L": cannot write " + Where(key, name) + L" (error " +
             std::to_wstring(status) + L")");
}

}  // namespace

bool RegReadBool(const std::wstring& Key, const std::wstring& Name, bool Default) {
  auto number = ReadDword(L"RegReadBool", Key, Name);
  return number ? *number != 0 : Default;
}

int32_t RegReadInteger(const std::wstring& Key, const std::wstring& Name, int32_t Default) {
  return ReadDword(L"RegReadInteger", Key, Name).value_or(Default);
}

std::optional<int32_t> RegReadOptionalInteger(const std::wstring& Key, const std::wstring& Name) {
  return ReadDword(L"RegReadOptionalInteger", Key, Name);
}

std::wstring RegReadString(const std::wstring& Key, const std::wstring& Name, const std::wstring& Default) {
  auto value = ReadRawValue(L"RegReadString", Key, Name);
  if (!value) return Default;
  // An expandable string is a string too; it is returned as stored.
  if (value->type != REG_SZ && value->type != REG_EXPAND_SZ) {
    ReportWrongType(L"RegReadString", Key, Name, value->type);
    return Default;
  }
  std::wstring text(value->data.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), value->data.data(), text.size() * sizeof(wchar_t));
  // Stored data need not end with a terminator; the text ends at the first one.
  if (size_t end = text.find(L'\0'); end != std::wstring::npos) text.resize(end);
  return text;
}

void RegWriteBool(const std::wstring& Key, const std::wstring& Name, bool Value) {
  int32_t number = Value ? 1 : 0;
  WriteRawValue(L"RegWriteBool", Key, Name, REG_DWORD, &number, sizeof number);
}

void RegWriteInteger(const std::wstring& Key, const std::wstring& Name, int32_t Value) {
  WriteRawValue(L"RegWriteInteger", Key, Name, REG_DWORD, &Value, sizeof Value);
}

void RegWriteString(const std::wstring& Key, const std::wstring& Name, const std::wstring& Value) {
  WriteRawValue(L"RegWriteString", Key, Name, REG_SZ, Value.c_str(), (Value.size() + 1) * sizeof(wchar_t));
}

}  // namespace qh

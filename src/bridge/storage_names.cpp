#include "bridge/storage_names.h"

#include "common/text.h"

namespace qh::bridge {
namespace {

constexpr std::wstring_view kDeviceNames[] = {
    L"CON",  L"PRN",  L"AUX",  L"NUL",  L"CONIN$", L"CONOUT$", L"COM1", L"COM2", L"COM3", L"COM4", L"COM5",
    L"COM6", L"COM7", L"COM8", L"COM9", L"LPT1",   L"LPT2",    L"LPT3", L"LPT4", L"LPT5", L"LPT6", L"LPT7",
    L"LPT8", L"LPT9",
};

void ReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to) {
  for (size_t at = text.find(from); at != text.npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The system takes "CON.txt" and "con .log" for the device as well.
bool IsDeviceName(std::wstring_view name) {
  std::wstring_view base = name.substr(0, name.find(L'.'));
  while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
  for (std::wstring_view device : kDeviceNames)
    if (EqualsIgnoreAsciiCase(base, device)) return true;
  return false;
}

}  // namespace

std::wstring SanitizeStorageName(std::wstring_view name) {
  std::wstring text(name);
  ReplaceAll(text, L"/", L"_");
  ReplaceAll(text, L"\\", L"_");
  ReplaceAll(text, L"..", L"");
  return Trim(text);
}

bool IsRefusedStorageName(std::wstring_view name) {
  for (wchar_t c : name)
    if (c < L' ' || std::wstring_view(L"<>:\"/\\|?*").find(c) != std::wstring_view::npos) return true;
  return (!name.empty() && (name.back() == L'.' || name.back() == L' ')) || IsDeviceName(name);
}

}  // namespace qh::bridge

/*
 * Turns the project record's text settings and the start arguments into the plain values the main
 * form acts on: switches, margin, shadow look, style choice, start address and browser switches,
 * plus a folder-name check. Numbers that do not parse whole fall back to fixed defaults.
 */
#include <string>

#include "common/file_url.h"
#include "common/text.h"
#include "shell/services/shell_routines.h"
#include "shell/form/main_form_internal.h"
#include "startup/project_record.h"

namespace qh {

bool SwitchIsTrue(std::wstring_view value) { return EqualsIgnoreAsciiCase(value, L"true"); }
// Empty or any text other than "false" counts as on.
bool SwitchIsNotFalse(std::wstring_view value) { return !EqualsIgnoreAsciiCase(value, L"false"); }

int IntegerOr(const std::wstring& text, int fallback) {
  try {
    size_t used = 0;
    int value = std::stoi(text, &used);
    // "12" gives 12, while "12px" stops at 2 of 4 characters and gives the fallback; empty,
    // non-numeric or out-of-range text throws and is caught below.
    return used == text.size() ? value : fallback;
  } catch (...) {
    return fallback;
  }
}

int AppMarginOf(const TProjectItem& record) { return IntegerOr(record.FAppMargin, 30); }

ShadowLook ShadowLookOf(const TProjectItem& record) {
  ShadowLook look;
  look.visible = SwitchIsTrue(record.FUseShadow);
  // A hidden shadow keeps ShadowLook's own defaults for every other field.
  if (!look.visible) return look;
  ui::Color color = 0;
  if (TryStrToColor(record.FShadowColor, color)) look.color = color;
  look.opacity = IntegerOr(record.FShadowAlpha, 200);
  look.offsetX = IntegerOr(record.FShadowOffsetX, 10);
  look.offsetY = IntegerOr(record.FShadowOffsetY, 10);
  look.blur = IntegerOr(record.FShadowBlur, 5);
  return look;
}

StyleChoice StyleChoiceOf(const std::vector<std::wstring>& args, const std::wstring& storedStyle,
                          const std::wstring& projectStyle) {
  StyleChoice choice;
  // A style file passed on the restart line wins outright, with no names to try.
  if (args.size() >= 2 && args[0] == L"--STYLE-FILE") {
    choice.file = args[1];
    return choice;
  }
  if (args.size() >= 2 && args[0] == L"--STYLE") {
    if (!args[1].empty()) choice.names.push_back(args[1]);
    return choice;
  }
  std::wstring stored = Trim(storedStyle);
  // Style resource names are passed in capitals; the system compares them without case anyway.
  if (!stored.empty()) choice.names.push_back(AsciiUpper(stored));
  // The project's style is always the last name tried, after any stored one.
  choice.names.push_back(AsciiUpper(projectStyle));
  return choice;
}

std::wstring StartAddressOf(const std::vector<std::wstring>& args, const TProjectItem& record) {
  bool restartSwitch = !args.empty() && (args[0] == L"--STYLE-FILE" || args[0] == L"--STYLE");
  if (restartSwitch && args.size() >= 4 && args[2] == L"--URL" && !args[3].empty()) return args[3];
  if (IsWebUrl(record.FHomePage)) return record.FHomePage;
  // A home page that is not a web address is opened as a local file.
  return L"file:///" + std::wstring(HomePageFileName(record.FHomePage));
}

std::wstring BrowserSwitchesOf(const TProjectItem& record) {
  std::wstring joined;
  auto add = [&joined](const std::wstring& part) {
    if (!joined.empty()) joined += L' ';
    joined += part;
  };
  if (SwitchIsTrue(record.FAutoPlay)) add(L"--autoplay-policy=no-user-gesture-required");
  if (SwitchIsTrue(record.FDisableWebSecurity)) add(L"--disable-web-security");
  if (!record.FBrowserArgs.empty()) add(record.FBrowserArgs);
  return joined;
}

bool IsPlainFolderName(std::wstring_view name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  if (name.find_first_of(L"\\/:*?\"<>|") != std::wstring_view::npos) return false;
  for (wchar_t c : name)
    if (c < 32) return false;
  // The system drops trailing dots and blanks, which would name another folder.
  return name.back() != L'.' && name.back() != L' ';
}

}  // namespace qh

#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qh {

// What a second instance hands to the running one.
struct HandOverRequest {
  enum class Kind { Close, OpenFile, Activate };
  Kind kind = Kind::Activate;
  std::wstring path;  // for OpenFile
};

// `args` are the command-line arguments after the program's own path.
bool HasNewWindowSwitch(std::span<const std::wstring> args);
// "--STYLE" or "--STYLE-FILE" as the first argument: the restart command line.
bool IsRestartCommandLine(std::span<const std::wstring> args);
bool IsCloseRequest(std::span<const std::wstring> args);

// "single" or "multi" (any letter case, blanks and line ends around it); any other
// text says nothing.
std::optional<bool> InstanceModeFromText(std::wstring_view fileText);

// The one-instance decision: the project's switch (exactly "True"), then the page's
// instance-mode file, then the command line.
bool DecideOneInstance(std::wstring_view oneInstanceSwitch,
                       const std::optional<std::wstring>& instanceModeFileText,
                       std::span<const std::wstring> args);

HandOverRequest ChooseHandOver(std::span<const std::wstring> args);

std::wstring SingleInstanceMutexName(std::wstring_view projectGuid);

}  // namespace qh

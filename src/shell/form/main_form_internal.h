#pragma once
// Declarations shared by the main form's files: the start-up steps each file
// contributes, and the decisions they take from the record without a window.
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/color.h"

namespace qh {

class TfrmMain;
class TProjectItem;

// The record's two switch readings: on only for "true", and on unless "false".
bool SwitchIsTrue(std::wstring_view value);
bool SwitchIsNotFalse(std::wstring_view value);
// An integer text, else `fallback`.
int IntegerOr(const std::wstring& text, int fallback);

// The room around the page, at 96 DPI: the window's size adds it on each side.
int AppMarginOf(const TProjectItem& record);

struct ShadowLook {
  bool visible = false;
  std::optional<ui::Color> color;  // none: the shadow box's own default
  int opacity = 200;
  int offsetX = 10;
  int offsetY = 10;
  int blur = 5;
};
ShadowLook ShadowLookOf(const TProjectItem& record);

// Which style start-up applies: a style file, resource names tried in turn, or none.
struct StyleChoice {
  std::wstring file;                // "--STYLE-FILE"
  std::vector<std::wstring> names;  // resource names, the first that loads wins
};
StyleChoice StyleChoiceOf(const std::vector<std::wstring>& args, const std::wstring& storedStyle,
                          const std::wstring& projectStyle);

std::wstring StartAddressOf(const std::vector<std::wstring>& args, const TProjectItem& record);
std::wstring BrowserSwitchesOf(const TProjectItem& record);
// A GUID usable as one plain folder name inside the temporary folder, or empty.
bool IsPlainFolderName(std::wstring_view name);

// The window menu's "About" item. Commands the system sends are $F000 and
// above (the keyboard's way into the menus is $F100); the low four bits of a
// command are the system's own.
inline constexpr unsigned kSystemMenuAboutCommand = 0x0010;

// Posted to the main window at a cancelled navigation end, with the wait's
// number: it comes behind the engine's messages queued by then.
inline constexpr UINT kNavigationTurnMessage = WM_APP + 0x3B0;
// How long a navigation the host asked for counts as pending without the
// engine's start: the engine tells it within a turn or two of the call, and a
// call it accepted but never starts must not hold the page's replies for long.
inline constexpr unsigned kNavigationStartBoundMs = 2000;

// Start-up steps, one per concern file, run in order by main_form_startup.cpp.
// A step returns false when start-up ends there.
namespace form_steps {
void Shadow(TfrmMain& form);                // main_form_frame.cpp
void FrameAndBorder(TfrmMain& form);
void TrayIconLook(TfrmMain& form);
void TrayIconShown(TfrmMain& form);
void Style(TfrmMain& form);                 // main_form_style.cpp
bool EngineLoader(TfrmMain& form);          // main_form_engine.cpp
void LoaderSettings(TfrmMain& form);
void BrowserSwitches(TfrmMain& form);
void StartEngine(TfrmMain& form);
void StartAddress(TfrmMain& form);
void AcceleratorKeys(TfrmMain& form);
void ContentStoreLoad(TfrmMain& form);      // main_form_resources.cpp
void ProgressBar(TfrmMain& form);           // main_form_reveal.cpp
void MenuContainers(TfrmMain& form);        // main_form_pictures.cpp
void ScriptTrayMenu(TfrmMain& form);

}  // namespace form_steps

}  // namespace qh

#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/file_url.h"  // IsWebUrl, FileUrlToPath
#include "ui/color.h"

namespace qh {

namespace ui {
class ComboBox;
}

// Small routines the main window and its neighbours share.

// A zoom factor from project text, kept within 0.1 to 5.0. "." is always a
// decimal separator and the user's own is accepted too; text that is no finite
// decimal number gives 1.0.
double StrToZoomFactor(std::wstring_view text);
// The same with the user's separator given.
double StrToZoomFactor(std::wstring_view text, wchar_t decimalSeparator);
// The shortest text that reads back as the same number, with ".".
std::wstring ZoomFactorToStr(double factor);

// Removes the folder with everything in it, ignoring every error. A link inside
// it is removed itself, never what it points to; an empty path or a drive root
// is refused.
void DeleteFolderQuietly(const std::wstring& folder);

// The link time of the running executable as a local date-time (days since
// 1899-12-30); 0 when its headers carry no signature or end before the stamp.
double GetExeLinkTime();
// The same for the headers of an image (at least its first bytes).
double LinkTimeOfImage(std::string_view image);

void Rot13InPlace(std::wstring& text);
std::wstring Rot13(std::wstring_view text);


// A colour name ("clRed"), a decimal or "$"-hexadecimal number, or hexadecimal
// digits alone ("FF8000").
bool TryStrToColor(std::wstring_view text, ui::Color& color);

// Selects the first item equal to `text` (exact case), or none.
void SelectComboItemByText(ui::ComboBox& combo, std::wstring_view text);

enum TEdgePosition { epLeft, epTop, epRight, epBottom };
// Any text other than the four names (any letter case) gives epLeft.
TEdgePosition StrToEdgePosition(std::wstring_view text);
std::wstring EdgePositionToStr(TEdgePosition position);

// The program of the user's default web browser, or empty.
std::wstring GetDefaultBrowserPath();
// The same, reading the user's choice under `userRoot` and the command under
// `classesRoot` (the current user's and the classes' root keys).
std::wstring GetDefaultBrowserPathFrom(HKEY userRoot, HKEY classesRoot);

// Opens an http, https, ftp or mailto address; others are refused with a debug
// line. The first asks the default browser for a new window, falling back to the
// shell; the second opens the address with the shell and answers the shell's
// error code when that failed, for the caller to report where a dialog may show.
void OpenUrlInNewBrowserWindow(std::wstring_view address);
std::optional<INT_PTR> OpenUrlInDefaultBrowser(std::wstring_view address);
// The box that reports a failed OpenUrlInDefaultBrowser, owned by `owner`.
void ReportOpenUrlFailure(HWND owner, INT_PTR errorCode);

bool IsInternetAvailable();

// Follows the first child down until a window has none, or its first child
// belongs to another process.
HWND FindDeepestChildWindow(HWND window);

}  // namespace qh

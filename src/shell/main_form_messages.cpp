/*
 * Answers the messages a second instance sends to the main form. WindowProc looks each message up
 * in a table of routes; a route that returns a value ends the handling with that result. A route
 * that returns nothing, or a message with no route, goes on to the form's own handling.
 */
#include <windows.h>

#include <array>
#include <optional>

#include "common/log.h"
#include "shell/main_form.h"
#include "startup/instance_handover.h"
#include "startup/instance_messages.h"

namespace qh {
namespace {

void BringUp(HWND window) {
  // The window is restored first because SetForegroundWindow alone leaves a minimized window
  // minimized.
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  SetForegroundWindow(window);
}

using Route = std::optional<LRESULT> (*)(TfrmMain&, WPARAM, LPARAM);

// A second instance's hand-over: come to the front, close, or a file path.
std::optional<LRESULT> ActivateInstance(TfrmMain& form, WPARAM, LPARAM) {
  DebugLog(L"WMActivateInstance: bringing the window up");
  BringUp(form.Handle());
  return 0;
}

std::optional<LRESULT> CloseInstance(TfrmMain& form, WPARAM, LPARAM) {
  DebugLog(L"WMCloseInstance: closing");
  // The close is posted rather than done here, so this message returns to its sender before the
  // window starts closing.
  PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
  return 0;
}

std::optional<LRESULT> CopyData(TfrmMain& form, WPARAM, LPARAM lParam) {
  const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  // Copied data with another tag gets no result here and falls through to ui::Form::WindowProc.
  if (!data || data->dwData != kCopyDataFileTag) return std::nullopt;
  DebugLog(L"WMCopyData: " + FilePathFromCopyData(*data));
  BringUp(form.Handle());
  // Returning 1 tells the sending instance that the file path was taken.
  return 1;
}

struct RouteEntry {
  UINT message;
  Route route;
};
constexpr std::array kRoutes = {
    RouteEntry{WM_QH_ACTIVATE_INSTANCE, ActivateInstance},
    RouteEntry{WM_QH_CLOSE_INSTANCE, CloseInstance},
    RouteEntry{WM_COPYDATA, CopyData},
};

}  // namespace

LRESULT TfrmMain::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  for (const RouteEntry& entry : kRoutes)
    if (entry.message == message)
      if (std::optional<LRESULT> result = entry.route(*this, wParam, lParam)) return *result;
  return ui::Form::WindowProc(message, wParam, lParam);
}

}  // namespace qh

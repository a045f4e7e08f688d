/*
 * Finds up to four nested engine windows under the parent handle and swaps each one's window
 * procedure for one shared static procedure. UpdateChildWindows re-walks the chain and subclasses
 * again only the slots whose window changed. Subclass stores the component and the slot as window
 * properties. CompWndProc reads them back, so CompWndProcFor can fire the slot's event, pass the
 * message to the saved procedure and undo the subclass on WM_DESTROY.
 */
#include <exception>

#include "browser/component/browser_base.h"
#include "browser/routines.h"

namespace qh {
namespace {

// The component and the slot a subclassed engine window belongs to, kept on
// the window itself so one procedure serves every browser.
const wchar_t kComponentProperty[] = L"QhBrowserComponent";
const wchar_t kSlotProperty[] = L"QhBrowserChildSlot";

// Indexed by slot, in the same order as CompMsgEvent and the windows UpdateChildWindows finds.
const wchar_t* const kProcedureNames[] = {L"TWVBrowserBase.Widget0CompWndProc", L"TWVBrowserBase.Widget1CompWndProc",
                                          L"TWVBrowserBase.RenderCompWndProc",
                                          L"TWVBrowserBase.D3DWindowCompWndProc"};

// A null parent gives null without a search, so one missing link leaves every window below it
// null.
HWND FindChild(HWND aParent, const wchar_t* aClass, const wchar_t* aTitle) {
  return aParent ? FindWindowExW(aParent, nullptr, aClass, aTitle) : nullptr;
}

}  // namespace

// There is no range check, so aIndex must be 0 to 3.
TWVBrowserBase::TWVCompMsgEvent& TWVBrowserBase::CompMsgEvent(int aIndex) {
  TWVCompMsgEvent* events[] = {&OnWidget0CompMsg, &OnWidget1CompMsg, &OnRenderCompMsg, &OnD3DWindowCompMsg};
  return *events[aIndex];
}

void TWVBrowserBase::UpdateChildWindows() {
  HWND widget0 = FindChild(FWindowParentHandle, L"Chrome_WidgetWin_0", L"");
  HWND widget1 = FindChild(widget0, L"Chrome_WidgetWin_1", nullptr);
  HWND found[4] = {widget0, widget1, FindChild(widget1, L"Chrome_RenderWidgetHostHWND", L"Chrome Legacy Window"),
                   FindChild(widget1, L"Intermediate D3D Window", nullptr)};
  for (int i = 0; i < 4; ++i) {
    // Slots whose window is unchanged are left alone. The handle is stored even when Subclass
    // declines, so a declined slot is not retried until its window changes.
    if (found[i] == FChildWindows[i].handle) continue;
    Unsubclass(i);
    FChildWindows[i].handle = found[i];
    Subclass(i, found[i]);
  }
}

void TWVBrowserBase::Subclass(int aIndex, HWND aHandle) {
  ChildWindow& child = FChildWindows[aIndex];
  if (!CompMsgEvent(aIndex) || !aHandle || child.oldProc) return;
  SetPropW(aHandle, kComponentProperty, this);
  // Stored as the index plus one because a missing property also reads as zero. CompWndProc
  // subtracts one, so a missing property gives -1.
  SetPropW(aHandle, kSlotProperty, reinterpret_cast<HANDLE>(static_cast<intptr_t>(aIndex + 1)));
  child.oldProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(aHandle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TWVBrowserBase::CompWndProc)));
}

void TWVBrowserBase::Unsubclass(int aIndex) {
  ChildWindow& child = FChildWindows[aIndex];
  if (!child.oldProc || !child.handle) return;
  // If the window is already destroyed, only the slot's bookkeeping is cleared.
  if (IsWindow(child.handle)) {
    SetWindowLongPtrW(child.handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(child.oldProc));
    RemovePropW(child.handle, kComponentProperty);
    RemovePropW(child.handle, kSlotProperty);
  }
  child.oldProc = nullptr;
  child.handle = nullptr;
}

LRESULT CALLBACK TWVBrowserBase::CompWndProc(HWND aWindow, UINT aMessage, WPARAM wParam, LPARAM lParam) {
  auto* self = static_cast<TWVBrowserBase*>(GetPropW(aWindow, kComponentProperty));
  int slot = static_cast<int>(reinterpret_cast<intptr_t>(GetPropW(aWindow, kSlotProperty))) - 1;
  // Without both properties there is no saved procedure to hand the message to, so the default
  // procedure answers it.
  if (!self || slot < 0 || slot > 3) return DefWindowProcW(aWindow, aMessage, wParam, lParam);
  return self->CompWndProcFor(slot, aWindow, aMessage, wParam, lParam);
}

LRESULT TWVBrowserBase::CompWndProcFor(int aIndex, HWND aWindow, UINT aMessage, WPARAM wParam, LPARAM lParam) {
  ChildWindow& child = FChildWindows[aIndex];
  LRESULT result = 0;
  try {
    MSG message{aWindow, aMessage, wParam, lParam};
    bool handled = false;
    if (TWVCompMsgEvent& event = CompMsgEvent(aIndex)) event(this, message, result, handled);
    if (!handled && child.oldProc && child.handle)
      result = CallWindowProcW(child.oldProc, aWindow, aMessage, wParam, lParam);
  } catch (...) {
    // Nothing may leave a window procedure; the log keeps what happened.
    LogWrapperException(kProcedureNames[aIndex]);
  }
  // Runs after the original procedure has seen WM_DESTROY and outside the try. It restores that
  // procedure and frees the slot.
  if (aMessage == WM_DESTROY) Unsubclass(aIndex);
  return result;
}

}  // namespace qh

/*
 * Implements the composition controller's members as recorded calls. Each member that takes input
 * first logs itself and its arguments through ControlState::Enter. If a test set a failure for
 * that member, that result is returned before any state changes. Two pieces of state live here:
 * the visual target, and whether a drag carrying data is in progress. DragEnter sets the drag,
 * DragOver reads it, and DragLeave and Drop clear it. get_Cursor and GetNonClientRegionAtPoint
 * record nothing.
 */
#include "standin/engine/composition_controller.h"

namespace qh::standin {

// The target is stored only after a successful entry; a failure set for this member leaves the
// earlier target in place.
HRESULT CompositionController::put_RootVisualTarget(IUnknown* target) {
  HRESULT entered = ControlState::Get().Enter(L"ICoreWebView2CompositionController::put_RootVisualTarget",
                                              {CallArgument(target)});
  if (FAILED(entered)) return entered;
  target_ = ComPtr<IUnknown>(target);
  return S_OK;
}

// The input is only recorded; the result is the configured failure, or S_OK.
HRESULT CompositionController::SendMouseInput(COREWEBVIEW2_MOUSE_EVENT_KIND eventKind,
                                              COREWEBVIEW2_MOUSE_EVENT_VIRTUAL_KEYS virtualKeys, UINT32 mouseData,
                                              POINT point) {
  return ControlState::Get().Enter(L"ICoreWebView2CompositionController::SendMouseInput",
                                   {CallArgument(eventKind), CallArgument(virtualKeys), CallArgument(mouseData),
                                    CallArgument(point)});
}

HRESULT CompositionController::SendPointerInput(COREWEBVIEW2_POINTER_EVENT_KIND eventKind,
                                                ICoreWebView2PointerInfo* pointerInfo) {
  HRESULT entered = ControlState::Get().Enter(L"ICoreWebView2CompositionController::SendPointerInput",
                                              {CallArgument(eventKind), CallArgument(pointerInfo)});
  if (FAILED(entered)) return entered;
  // A null pointer info is still recorded first, and only afterwards refused with E_INVALIDARG.
  return pointerInfo ? S_OK : E_INVALIDARG;
}

// Not recorded and never failed by a test: always the system arrow.
HRESULT CompositionController::get_Cursor(HCURSOR* cursor) { return CopyOut(LoadCursorW(nullptr, IDC_ARROW), cursor); }

HRESULT CompositionController::DragEnter(IDataObject* dataObject, DWORD keyState, POINT point, DWORD* effect) {
  HRESULT entered = ControlState::Get().Enter(L"ICoreWebView2CompositionController3::DragEnter",
                                              {CallArgument(dataObject), CallArgument(keyState), CallArgument(point)});
  if (FAILED(entered)) return entered;
  if (!effect) return E_POINTER;
  // An enter without a data object answers no effect, and later DragOver calls keep answering none
  // until another DragEnter brings data.
  dragging_ = dataObject != nullptr;
  *effect = dragging_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  return S_OK;
}

HRESULT CompositionController::DragLeave() {
  HRESULT entered = ControlState::Get().Enter(L"ICoreWebView2CompositionController3::DragLeave", {});
  // A failed DragLeave keeps the drag in progress.
  if (SUCCEEDED(entered)) dragging_ = false;
  return entered;
}

HRESULT CompositionController::DragOver(DWORD keyState, POINT point, DWORD* effect) {
  HRESULT entered = ControlState::Get().Enter(L"ICoreWebView2CompositionController3::DragOver",
                                              {CallArgument(keyState), CallArgument(point)});
  if (FAILED(entered)) return entered;
  if (!effect) return E_POINTER;
  *effect = dragging_ ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  return S_OK;
}

HRESULT CompositionController::Drop(IDataObject* dataObject, DWORD keyState, POINT point, DWORD* effect) {
  HRESULT entered = ControlState::Get().Enter(L"ICoreWebView2CompositionController3::Drop",
                                              {CallArgument(dataObject), CallArgument(keyState), CallArgument(point)});
  if (FAILED(entered)) return entered;
  // A null effect returns E_POINTER before the drag is cleared, so a later DragOver still answers
  // copy.
  if (!effect) return E_POINTER;
  *effect = dragging_ && dataObject ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  dragging_ = false;
  return S_OK;
}

// The stand-in's page has no title bar or caption buttons: every point is client area.
HRESULT CompositionController::GetNonClientRegionAtPoint(POINT, COREWEBVIEW2_NON_CLIENT_REGION_KIND* value) {
  return CopyOut(COREWEBVIEW2_NON_CLIENT_REGION_KIND_CLIENT, value);
}

}  // namespace qh::standin

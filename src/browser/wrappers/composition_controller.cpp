/*
 * Wraps the composition controller across its four versions, each member going through the version
 * that offers it. Mouse and pointer input and the cursor properties use the first version, the
 * automation provider the second, drag-and-drop the third and the non-client region queries the
 * fourth. The drag calls share one helper that answers success and no drop effect when the third
 * version is missing. Subscriptions made by AddAllBrowserEvents are removed when the wrapper is
 * destroyed.
 */
#include "browser/wrappers/composition_controller.h"

namespace qh {
namespace {

// Without version 3 a drag answers success with no drop effect, as a window
// that takes no drops does.
template <class Call>
HRESULT Drag(const ComPtr<ICoreWebView2CompositionController3>& aIntf, uint32_t& effect, Call aCall) {
  // Cleared first, so an early return, or an engine call that leaves its output untouched, hands
  // back 0.
  effect = 0;
  if (!aIntf) return S_OK;
  // The engine writes a DWORD, so it gets its own variable rather than the caller's uint32_t
  // reference.
  DWORD engineEffect = 0;
  HRESULT result = aCall(aIntf.get(), &engineEffect);
  // Copied whether or not the call succeeded; the result code tells the caller which it was.
  effect = engineEffect;
  return result;
}

}  // namespace

TCoreWebView2CompositionController::TCoreWebView2CompositionController(ICoreWebView2CompositionController* aBaseIntf)
    : TCoreWebView2CompositionControllerVersions(aBaseIntf) {}

TCoreWebView2CompositionController::~TCoreWebView2CompositionController() { FEvents.RemoveAll(*this); }

QH_WV_PROPERTY(TCoreWebView2CompositionController, ComPtr<IUnknown>, RootVisualTarget, 1)
QH_WV_READ(TCoreWebView2CompositionController, HCURSOR, Cursor, 1)
QH_WV_READ(TCoreWebView2CompositionController, ComPtr<IUnknown>, AutomationProvider, 2)

QH_WV_READ_FROM(TCoreWebView2CompositionController, uint32_t, SystemCursorID, 1, get_SystemCursorId)

bool TCoreWebView2CompositionController::AddAllBrowserEvents(IWVBrowserEvents* aBrowserComponent) {
  return FEvents.AddAll(*this, aBrowserComponent);
}

bool TCoreWebView2CompositionController::SendMouseInput(TWVMouseEventKind aEventKind,
                                                        TWVMouseEventVirtualKeys aVirtualKeys, uint32_t aMouseData,
                                                        POINT aPoint) {
  return EngineCall(Intf<1>(), &ICoreWebView2CompositionController::SendMouseInput, aEventKind, aVirtualKeys,
                    aMouseData, aPoint);
}

bool TCoreWebView2CompositionController::SendPointerInput(TWVPointerEventKind aEventKind,
                                                          ICoreWebView2PointerInfo* aPointerInfo) {
  return EngineCall(Intf<1>(), &ICoreWebView2CompositionController::SendPointerInput, aEventKind, aPointerInfo);
}

HRESULT TCoreWebView2CompositionController::DragEnter(IDataObject* dataObject, uint32_t keyState, POINT point,
                                                      uint32_t& effect) {
  return Drag(Intf<3>(), effect, [&](ICoreWebView2CompositionController3* intf, DWORD* engineEffect) {
    return intf->DragEnter(dataObject, keyState, point, engineEffect);
  });
}

HRESULT TCoreWebView2CompositionController::DragLeave() {
  // As with the other drag members, a missing third version answers S_OK.
  return Intf<3>() ? Intf<3>()->DragLeave() : S_OK;
}

HRESULT TCoreWebView2CompositionController::DragOver(uint32_t keyState, POINT point, uint32_t& effect) {
  return Drag(Intf<3>(), effect, [&](ICoreWebView2CompositionController3* intf, DWORD* engineEffect) {
    return intf->DragOver(keyState, point, engineEffect);
  });
}

HRESULT TCoreWebView2CompositionController::Drop(IDataObject* dataObject, uint32_t keyState, POINT point,
                                                 uint32_t& effect) {
  return Drag(Intf<3>(), effect, [&](ICoreWebView2CompositionController3* intf, DWORD* engineEffect) {
    return intf->Drop(dataObject, keyState, point, engineEffect);
  });
}

TWVNonClientRegionKind TCoreWebView2CompositionController::GetNonClientRegionAtPoint(POINT point) const {
  COREWEBVIEW2_NON_CLIENT_REGION_KIND kind{};
  // On failure 0 is answered, even if the engine wrote a kind before failing.
  if (!EngineCall(Intf<4>(), &ICoreWebView2CompositionController4::GetNonClientRegionAtPoint, point, &kind)) return 0;
  return kind;
}

ComPtr<ICoreWebView2RegionRectCollectionView> TCoreWebView2CompositionController::QueryNonClientRegion(
    TWVNonClientRegionKind Kind) const {
  ComPtr<ICoreWebView2RegionRectCollectionView> rects;
  // Reset so that a failed call never hands back whatever the engine may have put there.
  if (!EngineCall(Intf<4>(), &ICoreWebView2CompositionController4::QueryNonClientRegion, Kind, rects.put()))
    rects = nullptr;
  return rects;
}

}  // namespace qh

/*
 * Windowless-mode members of TWVBrowserBase, each forwarding to the composition controller that
 * Windowless() returns. Without a controller, each gives a neutral result: getters return null or
 * 0, the input senders return false, and the drag-and-drop calls return S_OK with no effect.
 * Windowless() yields the controller only when FUseCompositionController is set and Initialized()
 * is true, so these members may be called before initialization or in windowed mode.
 */
#include "browser/component/browser_base.h"

namespace qh {

// The returned pointer is borrowed from FCoreWebView2CompositionController and must not be kept
// beyond that smart pointer's life.
TCoreWebView2CompositionController* TWVBrowserBase::Windowless() const {
  return FUseCompositionController && Initialized() ? FCoreWebView2CompositionController.get() : nullptr;
}

ComPtr<IUnknown> TWVBrowserBase::RootVisualTarget() const {
  auto* composition = Windowless();
  return composition ? composition->RootVisualTarget() : nullptr;
}
void TWVBrowserBase::SetRootVisualTarget(IUnknown* aValue) {
  if (auto* composition = Windowless()) composition->SetRootVisualTarget(aValue);
}
HCURSOR TWVBrowserBase::Cursor() const {
  auto* composition = Windowless();
  return composition ? composition->Cursor() : nullptr;
}
uint32_t TWVBrowserBase::SystemCursorID() const {
  auto* composition = Windowless();
  return composition ? composition->SystemCursorID() : 0;
}
ComPtr<IUnknown> TWVBrowserBase::AutomationProvider() const {
  auto* composition = Windowless();
  return composition ? composition->AutomationProvider() : nullptr;
}
bool TWVBrowserBase::SendMouseInput(TWVMouseEventKind aEventKind, TWVMouseEventVirtualKeys aVirtualKeys,
                                    uint32_t aMouseData, POINT aPoint) {
  auto* composition = Windowless();
  return composition && composition->SendMouseInput(aEventKind, aVirtualKeys, aMouseData, aPoint);
}
bool TWVBrowserBase::SendPointerInput(TWVPointerEventKind aEventKind, ICoreWebView2PointerInfo* aPointerInfo) {
  auto* composition = Windowless();
  return composition && composition->SendPointerInput(aEventKind, aPointerInfo);
}
// effect is cleared first so that, without a controller, the caller receives "no effect" alongside
// S_OK rather than whatever it passed in. DragOver and Drop do the same.
HRESULT TWVBrowserBase::DragEnter(IDataObject* dataObject, uint32_t keyState, POINT point, uint32_t& effect) {
  effect = 0;
  auto* composition = Windowless();
  return composition ? composition->DragEnter(dataObject, keyState, point, effect) : S_OK;
}
HRESULT TWVBrowserBase::DragOver(uint32_t keyState, POINT point, uint32_t& effect) {
  effect = 0;
  auto* composition = Windowless();
  return composition ? composition->DragOver(keyState, point, effect) : S_OK;
}
HRESULT TWVBrowserBase::DragLeave() {
  auto* composition = Windowless();
  return composition ? composition->DragLeave() : S_OK;
}
HRESULT TWVBrowserBase::Drop(IDataObject* dataObject, uint32_t keyState, POINT point, uint32_t& effect) {
  effect = 0;
  auto* composition = Windowless();
  return composition ? composition->Drop(dataObject, keyState, point, effect) : S_OK;
}
TWVNonClientRegionKind TWVBrowserBase::GetNonClientRegionAtPoint(POINT point) const {
  auto* composition = Windowless();
  // Without a controller the result is the raw value 0 of TWVNonClientRegionKind.
  return composition ? composition->GetNonClientRegionAtPoint(point) : 0;
}
ComPtr<ICoreWebView2RegionRectCollectionView> TWVBrowserBase::QueryNonClientRegion(TWVNonClientRegionKind Kind) const {
  auto* composition = Windowless();
  return composition ? composition->QueryNonClientRegion(Kind) : nullptr;
}

}  // namespace qh

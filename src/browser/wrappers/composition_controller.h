#pragma once
#include <windows.h>
#include <objidl.h>

#include <cstdint>

#include "browser/events.h"
#include "browser/handlers.h"
#include "browser/wrappers/wrapper.h"

namespace qh {

using TCoreWebView2CompositionControllerVersions =
    TWVWrapper<ICoreWebView2CompositionController, ICoreWebView2CompositionController2,
               ICoreWebView2CompositionController3, ICoreWebView2CompositionController4>;

// The controller of a browser drawn into a visual tree: the host forwards
// mouse, pointer and drag-and-drop input to it.
class TCoreWebView2CompositionController : public TCoreWebView2CompositionControllerVersions {
public:
  explicit TCoreWebView2CompositionController(ICoreWebView2CompositionController* aBaseIntf);
  ~TCoreWebView2CompositionController();

  ComPtr<IUnknown> RootVisualTarget() const;
  void SetRootVisualTarget(IUnknown* aValue);
  HCURSOR Cursor() const;
  uint32_t SystemCursorID() const;
  ComPtr<IUnknown> AutomationProvider() const;

  bool AddAllBrowserEvents(IWVBrowserEvents* aBrowserComponent);
  bool SendMouseInput(TWVMouseEventKind aEventKind, TWVMouseEventVirtualKeys aVirtualKeys, uint32_t aMouseData,
                      POINT aPoint);
  bool SendPointerInput(TWVPointerEventKind aEventKind, ICoreWebView2PointerInfo* aPointerInfo);
  // The drag-and-drop members answer the engine's own result code, as a drop
  // target must; `effect` is 0 (no drop) unless the engine sets another.
  HRESULT DragEnter(IDataObject* dataObject, uint32_t keyState, POINT point, uint32_t& effect);
  HRESULT DragLeave();
  HRESULT DragOver(uint32_t keyState, POINT point, uint32_t& effect);
  HRESULT Drop(IDataObject* dataObject, uint32_t keyState, POINT point, uint32_t& effect);
  TWVNonClientRegionKind GetNonClientRegionAtPoint(POINT point) const;
  ComPtr<ICoreWebView2RegionRectCollectionView> QueryNonClientRegion(TWVNonClientRegionKind Kind) const;

private:
  using TEvents = TWVEventTable<
      QH_WV_EVENT(TCoreWebView2CompositionControllerVersions, 1, TCoreWebView2CursorChangedEventHandler,
                  CursorChanged),
      QH_WV_EVENT(TCoreWebView2CompositionControllerVersions, 4, TCoreWebView2NonClientRegionChangedEventHandler,
                  NonClientRegionChanged)>;

  TEvents FEvents;
};

}  // namespace qh

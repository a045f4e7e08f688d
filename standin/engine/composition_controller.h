#pragma once
// The controller of a browser drawn into a visual tree. The stand-in draws no
// visual tree: it keeps the target the host gives it, takes the host's input
// and answers drags as a page that accepts dropped data by copy.
#include "standin/engine/event_list.h"
#include "standin/engine/properties.h"

namespace qh::standin {

// Built on the stub of the newest chain member, so QueryInterface can answer each earlier version
// of the controller unless a test capped the family or refused that version.
class CompositionController : public ComObject<EngineStub<ICoreWebView2CompositionController4>> {
public:
  HRESULT STDMETHODCALLTYPE get_RootVisualTarget(IUnknown** target) override { return CopyOut(target_, target); }
  HRESULT STDMETHODCALLTYPE put_RootVisualTarget(IUnknown* target) override;
  HRESULT STDMETHODCALLTYPE SendMouseInput(COREWEBVIEW2_MOUSE_EVENT_KIND eventKind,
                                           COREWEBVIEW2_MOUSE_EVENT_VIRTUAL_KEYS virtualKeys, UINT32 mouseData,
                                           POINT point) override;
  HRESULT STDMETHODCALLTYPE SendPointerInput(COREWEBVIEW2_POINTER_EVENT_KIND eventKind,
                                             ICoreWebView2PointerInfo* pointerInfo) override;
  HRESULT STDMETHODCALLTYPE get_Cursor(HCURSOR* cursor) override;
  QH_STANDIN_GET(SystemCursorId, UINT32, 32512)  // the arrow
  HRESULT STDMETHODCALLTYPE add_CursorChanged(ICoreWebView2CursorChangedEventHandler* handler,
                                              EventRegistrationToken* token) override {
    return cursorChanged_.Add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_CursorChanged(EventRegistrationToken token) override {
    return cursorChanged_.Remove(token);
  }
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* dataObject, DWORD keyState, POINT point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE DragLeave() override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINT point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* dataObject, DWORD keyState, POINT point, DWORD* effect) override;
  HRESULT STDMETHODCALLTYPE GetNonClientRegionAtPoint(POINT point, COREWEBVIEW2_NON_CLIENT_REGION_KIND* value) override;
  HRESULT STDMETHODCALLTYPE add_NonClientRegionChanged(ICoreWebView2NonClientRegionChangedEventHandler* handler,
                                                       EventRegistrationToken* token) override {
    return nonClientRegionChanged_.Add(handler, token);
  }
  HRESULT STDMETHODCALLTYPE remove_NonClientRegionChanged(EventRegistrationToken token) override {
    return nonClientRegionChanged_.Remove(token);
  }

private:
  // Kept only to be handed back by get_RootVisualTarget; a null target passed in replaces the
  // earlier one.
  ComPtr<IUnknown> target_;
  // Set by DragEnter when it brings data, and cleared by DragLeave and Drop. It decides whether
  // DragOver answers copy or none.
  bool dragging_ = false;
  EventList<ICoreWebView2CursorChangedEventHandler> cursorChanged_;
  EventList<ICoreWebView2NonClientRegionChangedEventHandler> nonClientRegionChanged_;
};

}  // namespace qh::standin

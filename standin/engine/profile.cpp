/*
 * Profile's three ways of clearing browsing data share one path: the call and its arguments go to
 * ControlState's Enter, and the completion handler is then called later through Dispatcher with a
 * result that ControlState supplies, never inside the call itself.
 */
#include "standin/engine/profile.h"

namespace qh::standin {

HRESULT Profile::CompleteClear(const wchar_t* member, CallArguments arguments,
                               ICoreWebView2ClearBrowsingDataCompletedHandler* handler) {
  // Enter sees the call before the handler is checked, so a call with a null handler still reaches
  // it; if Enter fails, its HRESULT is returned and the handler is never called.
  HRESULT entered = ControlState::Get().Enter(member, arguments);
  if (FAILED(entered)) return entered;
  if (!handler) return E_POINTER;
  // The added reference keeps the handler alive until the posted callback has run, even if the
  // caller lets go of it at once.
  ComPtr<ICoreWebView2ClearBrowsingDataCompletedHandler> keep(handler);
  // All three clear methods look up their completion result under the same key.
  HRESULT result = ControlState::Get().CompletionResult(L"ClearBrowsingData");
  Dispatcher::Post([keep, result] { keep->Invoke(result); });
  return S_OK;
}

HRESULT Profile::ClearBrowsingData(COREWEBVIEW2_BROWSING_DATA_KINDS dataKinds,
                                   ICoreWebView2ClearBrowsingDataCompletedHandler* handler) {
  return CompleteClear(L"ICoreWebView2Profile2::ClearBrowsingData", {CallArgument(dataKinds), CallArgument(handler)},
                       handler);
}

// The range is logged as the engine got it, so a test can check the host's
// conversion to seconds.
HRESULT Profile::ClearBrowsingDataInTimeRange(COREWEBVIEW2_BROWSING_DATA_KINDS dataKinds, double startTime,
                                              double endTime,
                                              ICoreWebView2ClearBrowsingDataCompletedHandler* handler) {
  return CompleteClear(L"ICoreWebView2Profile2::ClearBrowsingDataInTimeRange",
                       {CallArgument(dataKinds), CallArgument(startTime),
                        CallArgument(endTime), CallArgument(handler)},
                       handler);
}

HRESULT Profile::ClearBrowsingDataAll(ICoreWebView2ClearBrowsingDataCompletedHandler* handler) {
  return CompleteClear(L"ICoreWebView2Profile2::ClearBrowsingDataAll", {CallArgument(handler)}, handler);
}

}  // namespace qh::standin

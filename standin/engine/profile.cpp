#include "standin/engine/profile.h"

namespace qh::standin {

HRESULT Profile::CompleteClear(const wchar_t* member, ICoreWebView2ClearBrowsingDataCompletedHandler* handler) {
  HRESULT entered = ControlState::Get().Enter(member, {CallArgument(handler)});
  if (FAILED(entered)) return entered;
  if (!handler) return E_POINTER;
  ComPtr<ICoreWebView2ClearBrowsingDataCompletedHandler> keep(handler);
  HRESULT result = ControlState::Get().CompletionResult(L"ClearBrowsingData");
  Dispatcher::Post([keep, result] { keep->Invoke(result); });
  return S_OK;
}

HRESULT Profile::ClearBrowsingData(COREWEBVIEW2_BROWSING_DATA_KINDS,
                                   ICoreWebView2ClearBrowsingDataCompletedHandler* handler) {
  return CompleteClear(L"ICoreWebView2Profile2::ClearBrowsingData", handler);
}

HRESULT Profile::ClearBrowsingDataInTimeRange(COREWEBVIEW2_BROWSING_DATA_KINDS, double, double,
                                              ICoreWebView2ClearBrowsingDataCompletedHandler* handler) {
  return CompleteClear(L"ICoreWebView2Profile2::ClearBrowsingDataInTimeRange", handler);
}

HRESULT Profile::ClearBrowsingDataAll(ICoreWebView2ClearBrowsingDataCompletedHandler* handler) {
  return CompleteClear(L"ICoreWebView2Profile2::ClearBrowsingDataAll", handler);
}

}  // namespace qh::standin

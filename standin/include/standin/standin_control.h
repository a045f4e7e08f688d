#pragma once
// How a test drives the stand-in engine. The engine library exports
// "QuillhavenStandinControl" to hand it out; a test that links the stand-in's
// library directly calls qh::standin::GetControl.
#include "engine_api/iid.h"
#include "engine_api/types.h"

// Our own interface, so its identity is ours: a fixed random IID.
inline constexpr IID kStandinControlIid = {0xd1ae02c1, 0xeaa8, 0x4e87, {0x81, 0xc7, 0xdf, 0xa7, 0x36, 0x77, 0xf0, 0xa8}};

// Web views are named by index in creation order; -1 names the newest.
QH_COM_INTERFACE(IQuillhavenStandinControl, IUnknown, kStandinControlIid) {
  // Interfaces of the chain beginning with `family` (for example
  // L"ICoreWebView2") answer QueryInterface only up to version `maxVersion`;
  // 0 lifts the cap.
  virtual HRESULT STDMETHODCALLTYPE SetVersionCap(LPCWSTR family, UINT32 maxVersion) = 0;
  // That one interface (for example L"ICoreWebView2_11") is refused.
  virtual HRESULT STDMETHODCALLTYPE RefuseInterface(LPCWSTR name) = 0;
  // The member (L"ICoreWebView2::Navigate") answers `result`; S_OK clears.
  virtual HRESULT STDMETHODCALLTYPE FailCall(LPCWSTR member, HRESULT result) = 0;
  // The completion of `operation` (L"CreateCoreWebView2Environment",
  // L"CreateCoreWebView2Controller", L"ExecuteScript", ...) carries `result`.
  virtual HRESULT STDMETHODCALLTYPE FailCompletion(LPCWSTR operation, HRESULT result) = 0;
  // ExecuteScript of a text containing `fragment` completes with `resultJson`.
  virtual HRESULT STDMETHODCALLTYPE SetScriptResult(LPCWSTR fragment, LPCWSTR resultJson) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDevToolsResult(LPCWSTR methodName, LPCWSTR resultJson) = 0;
  // The page posts `message`: JSON text when `asJson`, else a string.
  virtual HRESULT STDMETHODCALLTYPE PostWebMessageFromPage(INT32 webView, LPCWSTR message, BOOL asJson) = 0;
  // Raises `eventName` with arguments given as a JSON object (see standin/README.md).
  virtual HRESULT STDMETHODCALLTYPE RaiseEvent(INT32 webView, LPCWSTR eventName, LPCWSTR argumentsJson) = 0;
  // Every call the host made, one per line: L"ICoreWebView2::Navigate(\"file:///x\")".
  virtual HRESULT STDMETHODCALLTYPE GetCalls(LPWSTR* lines) = 0;
  // What the web view holds, as a JSON object (see standin/README.md).
  virtual HRESULT STDMETHODCALLTYPE GetState(INT32 webView, LPWSTR* json) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetLiveObjectCount(LONG* count) = 0;
  // Event handlers registered with live stand-in objects and not yet removed.
  virtual HRESULT STDMETHODCALLTYPE GetLiveSubscriptionCount(LONG* count) = 0;
  // Back to no caps, no failures, no configured results and an empty call log.
  virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
  // Completions and events delivered through the caller's message loop since the
  // library was loaded (Reset leaves it), and those still on their way (queued
  // or timed): a test that shows that nothing happens first waits for the
  // deliveries it expects to be ignored.
  virtual HRESULT STDMETHODCALLTYPE GetDeliveryCounts(LONG* delivered, LONG* pending) = 0;
};

using GetStandinControlFunction = HRESULT(STDAPICALLTYPE*)(IQuillhavenStandinControl** control);
inline constexpr char kStandinControlExportName[] = "QuillhavenStandinControl";

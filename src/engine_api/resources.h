/*
 * Declares the engine's interfaces for reading and editing web resource requests and responses,
 * and for objects shared between host and page. A request or response hands out a headers object,
 * headers are walked through one shared iterator interface, and bodies travel as IStream.
 * ICoreWebView2ObjectCollection is the only interface here that derives from another: it extends
 * the read-only view, so a mutable collection can be passed wherever a view is expected, such as
 * to PostWebMessageAsJsonWithAdditionalObjects.
 */
#pragma once
// Web resource requests and responses with their headers, and the objects the
// host and the page share (buffers, object collections, file-system handles).
#include "engine_api/forward.h"

// To walk the headers, read get_HasCurrentHeader, take the name and value together with
// GetCurrentHeader, then call MoveNext, which reports through hasNext whether another pair
// follows. Request and response headers both return this same iterator type.
QH_ENGINE_INTERFACE(ICoreWebView2HttpHeadersCollectionIterator, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_HasCurrentHeader(BOOL* hasCurrent) = 0;
  virtual HRESULT STDMETHODCALLTYPE MoveNext(BOOL* hasNext) = 0;
};

// GetHeader answers with a single string, while GetHeaders answers with an iterator restricted to
// one name. GetIterator covers every header.
QH_ENGINE_INTERFACE(ICoreWebView2HttpRequestHeaders, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** iterator) = 0;
  virtual HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* contains) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetHeader(LPCWSTR name, LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE RemoveHeader(LPCWSTR name) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** iterator) = 0;
};

// Response headers have AppendHeader but no SetHeader or RemoveHeader, and their slot order
// differs from the request headers. The two interfaces are not interchangeable even where method
// names match.
QH_ENGINE_INTERFACE(ICoreWebView2HttpResponseHeaders, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE AppendHeader(LPCWSTR name, LPCWSTR value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Contains(LPCWSTR name, BOOL* contains) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR name, LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR name, ICoreWebView2HttpHeadersCollectionIterator** iterator) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetIterator(ICoreWebView2HttpHeadersCollectionIterator** iterator) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2WebResourceRequest, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR uri) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* method) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR method) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Content(IStream** content) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Content(IStream* content) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpRequestHeaders** headers) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2WebResourceResponse, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Content(IStream** content) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_Content(IStream* content) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders** headers) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_StatusCode(int* statusCode) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_StatusCode(int statusCode) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reasonPhrase) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR reasonPhrase) = 0;
};

// A read-only view of a response the engine received.
QH_ENGINE_INTERFACE(ICoreWebView2WebResourceResponseView, IUnknown) {
  // Unlike ICoreWebView2WebResourceResponse, this view has no put_ methods. Its body is fetched
  // through GetContent with a handler rather than through an IStream getter.
  virtual HRESULT STDMETHODCALLTYPE get_Headers(ICoreWebView2HttpResponseHeaders** headers) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_StatusCode(int* statusCode) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR* reasonPhrase) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetContent(ICoreWebView2WebResourceResponseViewGetContentCompletedHandler* handler) = 0;
};

// get_Size is a UINT64, so on a 32-bit build the value must be checked against the address range
// before it is used as a length or an offset into the bytes from get_Buffer.
QH_ENGINE_INTERFACE(ICoreWebView2SharedBuffer, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Size(UINT64* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Buffer(BYTE** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenStream(IStream** value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_FileMappingHandle(HANDLE* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2ObjectCollectionView, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Count(UINT32* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetValueAtIndex(UINT32 index, IUnknown** value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2ObjectCollection, ICoreWebView2ObjectCollectionView) {
  virtual HRESULT STDMETHODCALLTYPE RemoveValueAtIndex(UINT32 index) = 0;
  // Insert and remove use the same UINT32 index type as the view's GetValueAtIndex and get_Count.
  virtual HRESULT STDMETHODCALLTYPE InsertValueAtIndex(UINT32 index, IUnknown* value) = 0;
};

QH_ENGINE_INTERFACE(ICoreWebView2FileSystemHandle, IUnknown) {
  virtual HRESULT STDMETHODCALLTYPE get_Kind(COREWEBVIEW2_FILE_SYSTEM_HANDLE_KIND* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Path(LPWSTR* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Permission(COREWEBVIEW2_FILE_SYSTEM_HANDLE_PERMISSION* value) = 0;
};

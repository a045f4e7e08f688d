#include "standin/engine/drag_drop.h"

#include <shlobj.h>

#include <cstring>

#include "common/com_object.h"

namespace qh::standin {
namespace {

// One format, its bytes copied into fresh global memory for every GetData: the
// receiver releases what it gets.
class OneFormatData : public TWVInterfacedObject<IDataObject> {
public:
  OneFormatData(CLIPFORMAT format, std::string bytes) : format_(format), bytes_(std::move(bytes)) {}

  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* wanted, STGMEDIUM* medium) noexcept override {
    if (!wanted || !medium) return E_INVALIDARG;
    HRESULT offered = QueryGetData(wanted);
    if (offered != S_OK) return offered;
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes_.size());
    void* data = memory ? GlobalLock(memory) : nullptr;
    if (!data) {
      if (memory) GlobalFree(memory);
      return E_OUTOFMEMORY;
    }
    std::memcpy(data, bytes_.data(), bytes_.size());
    GlobalUnlock(memory);
    *medium = STGMEDIUM{};
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) noexcept override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* wanted) noexcept override {
    if (!wanted) return E_INVALIDARG;
    if (wanted->cfFormat != format_ || !(wanted->tymed & TYMED_HGLOBAL)) return DV_E_FORMATETC;
    return wanted->dwAspect == DVASPECT_CONTENT ? S_OK : DV_E_DVASPECT;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) noexcept override {
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) noexcept override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** formats) noexcept override {
    if (direction != DATADIR_GET) return E_NOTIMPL;
    FORMATETC format{format_, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return SHCreateStdEnumFmtEtc(1, &format, formats);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) noexcept override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) noexcept override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) noexcept override { return OLE_E_ADVISENOTSUPPORTED; }

private:
  CLIPFORMAT format_;
  std::string bytes_;
};

// Lets go of the button at once: the drop happens where the cursor is.
class ImmediateDropSource : public TWVInterfacedObject<IDropSource> {
public:
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD) noexcept override {
    return escape ? DRAGDROP_S_CANCEL : DRAGDROP_S_DROP;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) noexcept override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

std::string WideBytes(const std::wstring& text) {
  return std::string(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * sizeof(wchar_t));
}

}  // namespace

ComPtr<IDataObject> MakeFileListData(const std::vector<std::wstring>& paths) {
  DROPFILES header{};
  header.pFiles = sizeof(DROPFILES);
  header.fWide = TRUE;
  std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
  for (const std::wstring& path : paths) bytes += WideBytes(path);
  bytes += WideBytes(L"");  // the list ends with an empty name
  if (paths.empty()) bytes += WideBytes(L"");  // and is never shorter than two terminators
  return ComPtr<IDataObject>::Adopt(new OneFormatData(CF_HDROP, std::move(bytes)));
}

ComPtr<IDataObject> MakeTextData(const std::wstring& text) {
  return ComPtr<IDataObject>::Adopt(new OneFormatData(CF_UNICODETEXT, WideBytes(text)));
}

DropOutcome DragAndDropOnto(HWND window, IDataObject* data) {
  DropOutcome outcome;
  RECT bounds{};
  if (!GetWindowRect(window, &bounds)) return outcome;
  POINT middle{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
  // The drop lands on whatever window is under the cursor: another program's
  // window shown over this one meanwhile would take it. So the window stays
  // above every other for the drop (raised without being activated, which
  // would move the focus and the host's state with it), and the cursor is put
  // there until the window is found under it, a bounded number of times.
  HWND top = GetAncestor(window, GA_ROOT);
  const bool wasTopmost = GetWindowLongPtrW(top, GWL_EXSTYLE) & WS_EX_TOPMOST;
  constexpr UINT kKeepPlace = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  POINT cursor{};
  for (int tries = 0; tries < 100 && !outcome.underCursor; ++tries) {
    if (tries > 0) Sleep(20);
    SetWindowPos(top, HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace);
    SetCursorPos(middle.x, middle.y);
    GetCursorPos(&cursor);
    HWND under = WindowFromPoint(cursor);
    outcome.underCursor = under == window || IsChild(window, under);
  }
  ComPtr<IDropSource> source = ComPtr<IDropSource>::Adopt(new ImmediateDropSource());
  if (DoDragDrop(data, source.get(), DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &outcome.effect) !=
      DRAGDROP_S_DROP)
    outcome.effect = DROPEFFECT_NONE;
  if (!wasTopmost) SetWindowPos(top, HWND_NOTOPMOST, 0, 0, 0, 0, kKeepPlace);
  return outcome;
}

}  // namespace qh::standin

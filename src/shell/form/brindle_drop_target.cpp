#include "shell/form/brindle_drop_target.h"

#include <shellapi.h>

#include "bridge/escaping.h"
#include "browser/component/browser.h"
#include "common/failure.h"
#include "common/log.h"
#include "common/text.h"

namespace qh {
namespace {

// Releases what GetData handed over, whatever kind of storage it is.
class StorageMedium {
public:
  StorageMedium() = default;
  StorageMedium(const StorageMedium&) = delete;
  StorageMedium& operator=(const StorageMedium&) = delete;
  STGMEDIUM* put() { return &medium_; }
  const STGMEDIUM& get() const { return medium_; }
  ~StorageMedium() {
    if (medium_.tymed != TYMED_NULL) ReleaseStgMedium(&medium_);
  }

private:
  STGMEDIUM medium_{};
};

}  // namespace

std::optional<std::vector<std::wstring>> DroppedFilePaths(IDataObject* dataObject) {
  if (!dataObject) return std::nullopt;
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  StorageMedium medium;
  if (FAILED(dataObject->GetData(&format, medium.put())) || medium.get().tymed != TYMED_HGLOBAL)
    return std::nullopt;
  HDROP drop = static_cast<HDROP>(medium.get().hGlobal);
  UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  std::vector<std::wstring> paths;
  for (UINT i = 0; i < count; ++i) {
    // Asked for its length first: a path may well be longer than MAX_PATH.
    std::wstring path(DragQueryFileW(drop, i, nullptr, 0), L'\0');
    UINT copied = DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size() + 1));
    path.resize(copied);
    // Some readers count the terminator of an empty list as one empty name.
    if (!path.empty()) paths.push_back(std::move(path));
  }
  if (paths.empty()) return std::nullopt;
  return paths;
}

bool RegisterDropTarget(HWND window, IDropTarget* target) {
  HRESULT initialized = OleInitialize(nullptr);
  if (FAILED(initialized)) {
    DebugLog(L"RegisterDropTarget: OleInitialize failed with " + Hex8(static_cast<uint32_t>(initialized)));
    return false;
  }
  RevokeDragDrop(window);
  HRESULT registered = RegisterDragDrop(window, target);
  if (SUCCEEDED(registered)) return true;
  DebugLog(L"RegisterDropTarget: RegisterDragDrop failed with " + Hex8(static_cast<uint32_t>(registered)));
  OleUninitialize();
  return false;
}

void RevokeDropTarget(HWND window) {
  RevokeDragDrop(window);
  OleUninitialize();
}

std::wstring FileDropStatement(const std::vector<std::wstring>& paths) {
  std::wstring array = L"[";
  for (size_t i = 0; i < paths.size(); ++i) array += (i ? L"," : L"") + bridge::Quoted(paths[i]);
  array += L"]";
  return L"if (window.web && window.web.events &&     typeof window.web.events.onFileDrop === \"function\") {"
         L"  window.web.events.onFileDrop(" +
         array + L");" + L"}";
}

// Dragging shows the copy cursor for anything, also what a drop will ignore.
HRESULT TBrindleDropTarget::DragEnter(IDataObject*, DWORD, POINTL, DWORD* effect) noexcept {
  if (effect) *effect = DROPEFFECT_COPY;
  return S_OK;
}

HRESULT TBrindleDropTarget::DragOver(DWORD, POINTL, DWORD* effect) noexcept {
  if (effect) *effect = DROPEFFECT_COPY;
  return S_OK;
}

HRESULT TBrindleDropTarget::DragLeave() noexcept { return S_OK; }

// Whatever fails, the system hears success: the page simply gets no event.
HRESULT TBrindleDropTarget::Drop(IDataObject* dataObject, DWORD, POINTL, DWORD* effect) noexcept {
  if (effect) *effect = DROPEFFECT_COPY;
  try {
    std::optional<std::vector<std::wstring>> paths = DroppedFilePaths(dataObject);
    if (paths && FBrowser) FBrowser->ExecuteScript(FileDropStatement(*paths));
  } catch (...) {
    DebugLog(L"TBrindleDropTarget.Drop: " + DescribeCurrentException());
  }
  return S_OK;
}

}  // namespace qh

#pragma once
#include <windows.h>
#include <ole2.h>

#include <optional>
#include <string>
#include <vector>

#include "common/com_object.h"

namespace qh {

class TWVBrowser;

// Takes files dropped on the browser's input window and hands their paths to
// the page as web.events.onFileDrop([...]); anything else dropped is ignored.
// Lives on the thread that registered it.
class TBrindleDropTarget : public TWVInterfacedObject<IDropTarget> {
public:
  // The browser is not owned: the form revokes the target before it frees the browser.
  explicit TBrindleDropTarget(TWVBrowser* aBrowser) : FBrowser(aBrowser) {}

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* dataObject, DWORD keyState, POINTL point,
                                      DWORD* effect) noexcept override;
  HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD* effect) noexcept override;
  HRESULT STDMETHODCALLTYPE DragLeave() noexcept override;
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* dataObject, DWORD keyState, POINTL point,
                                 DWORD* effect) noexcept override;

private:
  TWVBrowser* FBrowser;
};

// The paths of a file list (CF_HDROP) at full length, in the order given;
// nothing when the data holds no file list or the list is empty.
std::optional<std::vector<std::wstring>> DroppedFilePaths(IDataObject* dataObject);

// Registers the target on the window, replacing any earlier registration there.
// The thread has OLE initialized while the registration lasts (COM alone does
// not carry drag and drop). False, with nothing held, when it fails.
bool RegisterDropTarget(HWND window, IDropTarget* target);
// Ends a registration RegisterDropTarget made.
void RevokeDropTarget(HWND window);

// The statement that gives the page the dropped paths.
std::wstring FileDropStatement(const std::vector<std::wstring>& paths);

}  // namespace qh

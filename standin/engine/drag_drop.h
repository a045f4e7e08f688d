#pragma once
// What the page's user drags onto the browser window: a file list or a text,
// dropped at once through the system's drag and drop, so the host's drop target
// is reached the way a file manager reaches it.
#include <windows.h>
#include <ole2.h>

#include <string>
#include <vector>

#include "common/com_ptr.h"

namespace qh::standin {

// Data objects offering one format in global memory: CF_HDROP (wide paths) or
// CF_UNICODETEXT. Tests use them too.
ComPtr<IDataObject> MakeFileListData(const std::vector<std::wstring>& paths);
ComPtr<IDataObject> MakeTextData(const std::wstring& text);

struct DropOutcome {
  DWORD effect = DROPEFFECT_NONE;
  bool underCursor = false;  // the window was the one under the cursor when dropped
};

// Puts the cursor over the middle of the window and drags the data there,
// dropping it at once. The thread must have OLE initialized.
DropOutcome DragAndDropOnto(HWND window, IDataObject* data);

}  // namespace qh::standin

/*
 * Limits library lookup to System32 and added folders; on failure it only logs the system's error
 * text.
 */
#include "startup/library_search.h"

#include <windows.h>

#include "common/log.h"
#include "common/system_error.h"

namespace qh {

void RestrictLibrarySearch() {
  if (!SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_USER_DIRS))
    DebugLog(L"RestrictLibrarySearch: the library folders stay the system's default: " +
             SystemErrorText(GetLastError()));
}

}  // namespace qh

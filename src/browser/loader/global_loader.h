#pragma once
#include <string_view>

namespace qh {

// What the layer's free routines need of the process's one loader, without
// depending on the loader's header. Without a loader nothing is raised again
// and the log line goes to the debug output instead.
bool GlobalLoaderReRaisesExceptions();
void AppendGlobalLoaderErrorLog(std::wstring_view aText);

}  // namespace qh

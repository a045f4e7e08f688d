#pragma once
#include <string_view>

namespace qh {

// What the layer's free routines need of the process's one loader, without
// depending on the loader itself. Both do nothing sensible-but-harmless when no
// loader exists: no re-raising, and the log line goes to the debug output.
bool GlobalLoaderReRaisesExceptions();
void AppendGlobalLoaderErrorLog(std::wstring_view aText);

}  // namespace qh

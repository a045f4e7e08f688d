// window.web.shell, window.web.clipboard and window.web.system.
#include "bridge/namespaces/namespace_files.h"

namespace qh::bridge {

extern const NamespaceFile kShellClipboardSystemNamespace{L"shell.clipboard.system", {}, {}, {}};

}  // namespace qh::bridge

// window.web.app: the application and the main window as a whole.
#include "bridge/namespaces/namespace_files.h"

namespace qh::bridge {

extern const NamespaceFile kAppNamespace{L"app", {}, {}, {}};

}  // namespace qh::bridge

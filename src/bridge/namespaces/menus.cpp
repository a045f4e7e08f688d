// window.web.appMenu and window.web.trayMenu.
#include "bridge/namespaces/namespace_files.h"

namespace qh::bridge {

extern const NamespaceFile kMenusNamespace{L"menus", {}, {}, {}};

}  // namespace qh::bridge

// window.web.styles: the visual style of the main window.
#include "bridge/namespaces/namespace_files.h"

namespace qh::bridge {

extern const NamespaceFile kStylesNamespace{L"styles", {}, {}, {}};

}  // namespace qh::bridge

// window.web.files: local files.
#include "bridge/namespaces/namespace_files.h"

namespace qh::bridge {

extern const NamespaceFile kFilesLocalNamespace{L"files.local", {}, {}, {}};

}  // namespace qh::bridge

// window.web.directory: well-known folders and folder operations.
#include "bridge/namespaces/namespace_files.h"

namespace qh::bridge {

extern const NamespaceFile kDirectoryNamespace{L"directory", {}, {}, {}};

}  // namespace qh::bridge

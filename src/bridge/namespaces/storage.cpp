// window.web.storage: the per-application store in the data folder.
#include "bridge/namespaces/namespace_files.h"

namespace qh::bridge {

extern const NamespaceFile kStorageNamespace{L"storage", {}, {}, {}};

}  // namespace qh::bridge

// window.web.registry: values under the current user's hive.
#include "bridge/namespaces/namespace_files.h"

namespace qh::bridge {

extern const NamespaceFile kRegistryNamespace{L"registry", {}, {}, {}};

}  // namespace qh::bridge

// window.web.variables: named texts held by the host.
#include "bridge/namespaces/namespace_files.h"

namespace qh::bridge {

extern const NamespaceFile kVariablesNamespace{L"variables", {}, {}, {}};

}  // namespace qh::bridge

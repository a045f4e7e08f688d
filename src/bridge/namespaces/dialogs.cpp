// window.web.dialogs: file, folder, message and prompt dialogs.
#include "bridge/namespaces/namespace_files.h"

namespace qh::bridge {

extern const NamespaceFile kDialogsNamespace{L"dialogs", {}, {}, {}};

}  // namespace qh::bridge

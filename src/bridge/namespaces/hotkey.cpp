// window.web.hotkey: system-wide hotkeys.
#include "bridge/namespaces/namespace_files.h"

namespace qh::bridge {

extern const NamespaceFile kHotkeyNamespace{L"hotkey", {}, {}, {}};

}  // namespace qh::bridge

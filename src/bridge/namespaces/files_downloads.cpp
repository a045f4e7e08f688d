// window.web.files: downloads and fetches.
#include "bridge/namespaces/namespace_files.h"

namespace qh::bridge {

extern const NamespaceFile kFilesDownloadsNamespace{L"files.downloads", {}, {}, {}};

}  // namespace qh::bridge

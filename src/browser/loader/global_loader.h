#pragma once
#include <string_view>

namespace qh {

// What the layer's free routines need of the process's one loader, without
// depending on the loader's header. Without a loader nothing is raised again.
bool GlobalLoaderReRaisesExceptions();

}  // namespace qh

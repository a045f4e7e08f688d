#pragma once

namespace qh {

// Where the process looks for a library it names without a full path: the
// system's folders and those the program adds itself, never the current folder
// or the program's own (a planted copy there would run as part of it). Called
// first thing in the entry, before anything loads a library on demand.
void RestrictLibrarySearch();

}  // namespace qh

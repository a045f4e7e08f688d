#include "bridge/storage_names.h"

#include "common/text.h"

namespace qh::bridge {

// One pass, left to right: erasing each ".." in place moved the rest of the
// name every time, so a name of a million pairs held the window for a minute.
// A dot that stays is followed by something other than a dot, so the result
// holds no ".." either.
std::wstring SanitizeStorageName(std::wstring_view name) {
  std::wstring text;
  text.reserve(name.size());
  for (size_t at = 0; at < name.size(); ++at) {
    const wchar_t c = name[at];
    if (c == L'.' && at + 1 < name.size() && name[at + 1] == L'.') {
      ++at;
      continue;
    }
    text += (c == L'/' || c == L'\\') ? L'_' : c;
  }
  return Trim(text);
}

}  // namespace qh::bridge

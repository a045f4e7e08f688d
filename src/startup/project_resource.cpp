#include <memory>

#include "common/log.h"
#include "startup/project_manager.h"

namespace qh {

// The enciphered settings resource cannot be read by this build yet: loading
// fails the way a missing resource does, and the entry ends with its message.
bool TProjectManager::LoadProjectFromResource(const std::wstring& ResourceName) {
  ReplaceCurrent(std::make_unique<TProjectItem>(L"New Project", L"1.0", L""));
  DebugLog(L"LoadProjectFromResource: no readable resource " + ResourceName);
  return false;
}

}  // namespace qh

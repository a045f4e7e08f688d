#pragma once
#include <string>

namespace qh::bridge {

// The page's storage folder: AppDataFolder's "storage", with a trailing
// separator, as it is at the time of the call.
std::wstring StorageFolder();

// Tests only: while it lives, AppDataFolder is `dataFolder`.
class ScopedStorageDataFolder {
public:
  explicit ScopedStorageDataFolder(std::wstring dataFolder);
  ~ScopedStorageDataFolder();
  ScopedStorageDataFolder(const ScopedStorageDataFolder&) = delete;
  ScopedStorageDataFolder& operator=(const ScopedStorageDataFolder&) = delete;

private:
  std::wstring previous_;
};

}  // namespace qh::bridge

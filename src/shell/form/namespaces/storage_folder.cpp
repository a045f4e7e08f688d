#include "shell/form/namespaces/storage_folder.h"

#include <utility>

#include "common/failure.h"
#include "shell/form/main_form_globals.h"

namespace qh::bridge {

std::wstring StorageFolder() {
  // Empty before the main form made it: the storage folder alone would be one
  // at the root of the current drive.
  if (AppDataFolder.empty()) throw Failure(L"The data folder is not available");
  return AppDataFolder + L"\\storage\\";
}

ScopedStorageDataFolder::ScopedStorageDataFolder(std::wstring dataFolder)
    : previous_(std::exchange(AppDataFolder, std::move(dataFolder))) {}
ScopedStorageDataFolder::~ScopedStorageDataFolder() { AppDataFolder = std::move(previous_); }

}  // namespace qh::bridge

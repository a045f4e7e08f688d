#include "bridge/storage_folder.h"

#include <utility>

#include "common/failure.h"

namespace qh::bridge {
namespace {

std::wstring replacement;

}  // namespace

std::wstring StorageFolder() {
  // The main form's data folder arrives with the main form.
  if (replacement.empty()) throw Failure(L"The data folder is not available");
  return replacement + L"\\storage\\";
}

ScopedStorageDataFolder::ScopedStorageDataFolder(std::wstring dataFolder)
    : previous_(std::exchange(replacement, std::move(dataFolder))) {}
ScopedStorageDataFolder::~ScopedStorageDataFolder() { replacement = std::move(previous_); }

}  // namespace qh::bridge

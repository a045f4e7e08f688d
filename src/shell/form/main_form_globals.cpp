/*
 * Defines the per-process values declared in the header, each starting empty, null, false or zero.
 * EnsureDataFolders builds AppDataFolder from CurrentProjectGuid, so the GUID must be set before
 * it is called.
 */
#include "shell/form/main_form_globals.h"

#include <filesystem>

#include "startup/data_folder.h"

namespace qh {

TProjectManager* GlobalProjectManager = nullptr;
TfrmMain* HookTargetForm = nullptr;
std::wstring AppExeFolder;
std::wstring SystemTempFolder;
std::wstring TempWorkFolder;
std::wstring CurrentProjectGuid;
std::wstring ContentPassword;
std::wstring AppDataFolder;
std::wstring EdgeCacheFolder;
std::wstring SettingsRegistryKey;
bool ReallyCloseFlag = false;
bool MinimizeToTrayFlag = false;
bool StartMinimizedFlag = false;
bool StartMaximizedFlag = false;
bool AutoRunFlag = false;
bool UsePopoutFlag = false;
uint32_t EngineStartTick = 0;
uint32_t FadeStartTick = 0;

void EnsureDataFolders() {
  AppDataFolder = GetAppDataPath(CurrentProjectGuid);
  std::error_code error;
  // The error_code overload reports a failure there instead of throwing, and the result is not
  // checked.
  std::filesystem::create_directories(std::filesystem::path(AppDataFolder) / L"storage", error);
}

}  // namespace qh

#pragma once
#include <cstdint>
#include <string>

namespace qh {

class TfrmMain;
class TProjectManager;

// Values of the main window shared with the bridge and the later window
// features; one each per process, set during the main form's start-up.
extern TProjectManager* GlobalProjectManager;
extern TfrmMain* HookTargetForm;
extern std::wstring AppExeFolder;        // with a trailing delimiter
extern std::wstring SystemTempFolder;    // with a trailing delimiter
extern std::wstring TempWorkFolder;      // empty when the GUID is no plain folder name
extern std::wstring CurrentProjectGuid;
extern std::wstring ContentPassword;
extern std::wstring AppDataFolder;
extern std::wstring EdgeCacheFolder;
extern std::wstring SettingsRegistryKey;
extern bool ReallyCloseFlag;
extern bool MinimizeToTrayFlag;
// The user's start-up choices (loaded and saved with the per-user settings).
extern bool StartMinimizedFlag;
extern bool StartMaximizedFlag;
extern bool AutoRunFlag;
extern bool UsePopoutFlag;
extern uint32_t EngineStartTick;
extern uint32_t FadeStartTick;

// Sets AppDataFolder for CurrentProjectGuid and creates it with its "storage".
void EnsureDataFolders();

}  // namespace qh

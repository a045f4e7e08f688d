#include <memory>

#include "common/failure.h"
#include "common/log.h"
#include "common/text.h"
#include "content/html_encryption.h"
#include "startup/project_ids.h"
#include "startup/project_manager.h"
#include "startup/settings_text.h"

namespace qh {
namespace {

std::string_view ResourceBytes(HMODULE module, const std::wstring& name) {
  HRSRC resource = FindResourceW(module, name.c_str(), RT_RCDATA);
  if (!resource) throw Failure(L"Resource not found: " + name);
  DWORD size = SizeofResource(module, resource);
  HGLOBAL loaded = LoadResource(module, resource);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) throw Failure(L"Resource cannot be read: " + name);
  return std::string_view(static_cast<const char*>(data), size);
}

std::unique_ptr<TProjectItem> FailedLoadRecord() {
  return std::make_unique<TProjectItem>(L"New Project", L"1.0", L"");
}

}  // namespace

bool TProjectManager::LoadProjectFromResource(const std::wstring& ResourceName) {
  return LoadProjectFromModule(nullptr, ResourceName);
}

bool TProjectManager::LoadProjectFromModule(HMODULE module, const std::wstring& ResourceName) {
  std::string deciphered;
  try {
    std::string_view stored = ResourceBytes(module, ResourceName);
    deciphered = THTMLEncryption::DecryptBytes(stored, THTMLEncryption::GetPassword(module));
  } catch (const Failure& failure) {
    ReplaceCurrent(FailedLoadRecord());
    DebugLog(L"LoadProjectFromResource Error: " + failure.message());
    return false;
  }
  return LoadProjectFromSettingsText(deciphered, ResourceName);
}

// The cipher has no integrity check: a wrong password or damaged data deciphers
// to noise. Noise is refused here, as is anything that is neither JSON nor the
// older record; taking it for an older record would start the program with a
// new random GUID, so a new data folder, registry key and content password, on
// every run.
bool TProjectManager::LoadProjectFromSettingsText(std::string_view deciphered,
                                                  const std::wstring& ResourceName) {
  ReplaceCurrent(std::make_unique<TProjectItem>(L"", L"Version: 1.00", L""));
  try {
    if (deciphered.starts_with("\xEF\xBB\xBF")) deciphered.remove_prefix(3);
    std::optional<std::wstring> text = Utf8ToWideStrict(deciphered);
    if (!text) throw Failure(L"The settings text is not valid UTF-8");
    switch (ClassifySettingsText(*text)) {
      case SettingsTextForm::Empty:
        return false;
      case SettingsTextForm::Legacy:
        return LoadLegacyProjectFromResource();
      case SettingsTextForm::Unrecognised:
        throw Failure(L"The settings text is neither JSON nor a project record");
      case SettingsTextForm::Json:
        break;
    }
    // Line ends inside JSON are white space, so the bytes parse as the lines would.
    std::optional<json::Value> root = json::Parse(deciphered);
    if (!root) return false;
    if (!root->IsObject()) throw Failure(L"Invalid class typecast: the settings root is not an object");
    if (!JSONToProject(*root, *FCurrent)) return false;
    FCurrent->FName = FCurrent->FAppTitle;
    FCurrent->FValue = 1;
    FCurrent->FContent.clear();
    DebugLog(L"LoadProjectFromResource: Loaded JSON resource: " + ResourceName);
    return true;
  } catch (const Failure& failure) {
    ReplaceCurrent(FailedLoadRecord());
    DebugLog(L"LoadProjectFromResource Error: " + failure.message());
    return false;
  }
}

bool TProjectManager::LoadLegacyProjectFromResource() {
  if (FCurrent->FGUID.empty()) FCurrent->FGUID = NewGuidString();
  if (FCurrent->FStyle.empty()) FCurrent->FStyle = L"Charcoal Dark Slate";
  FCurrent->FName = FCurrent->FAppTitle;
  FCurrent->FValue = 1;
  FCurrent->FContent.clear();
  return true;
}

}  // namespace qh

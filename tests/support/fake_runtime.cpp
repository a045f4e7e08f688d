#include "support/fake_runtime.h"

#include <optional>
#include <stdexcept>

#include "shell/services/run_at_startup.h"

namespace qh::test {
namespace {

std::optional<std::wstring> ReadString(const std::wstring& key, const std::wstring& name) {
  wchar_t buffer[1024];
  DWORD size = sizeof(buffer);
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, buffer, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(buffer);
}

}  // namespace

const wchar_t FakeRuntime::kClientStateKey[] =
    L"Software\\Microsoft\\EdgeUpdate\\ClientState\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
const wchar_t FakeRuntime::kClientsKey[] =
    L"Software\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";

FakeRuntime::FakeRuntime(RuntimeReach reach, std::wstring version) {
  if (reach == RuntimeReach::SharedRegistry) lock_.emplace(L"QuillhavenTestsFakeRuntime", LockRank::SharedRuntimeRegistry);
  if (reach == RuntimeReach::ThisProcess) {
    redirect_.emplace();
    if (!redirect_->active()) throw std::runtime_error("no private registry for the fake runtime");
    // A key every system has, which the program opens without creating it.
    HKEY run = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &run, nullptr) ==
        ERROR_SUCCESS)
      RegCloseKey(run);
  }
  versionFolder_ = root_.path() / version;
  std::filesystem::path target = libraryPath();
  std::filesystem::create_directories(target.parent_path());
  std::filesystem::copy_file(ProgramFolder() / L"EmbeddedBrowserWebView.dll", target,
                             std::filesystem::copy_options::overwrite_existing);
  RegisterVersion(version);
  if (reach == RuntimeReach::Programs)
    folderVariable_.emplace(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", versionFolder_.c_str());
  else
    WriteFolderKeys();
}

// The program's start-up asks only the updater's "pv" value whether a runtime
// is installed, before the loader reads its environment override. Every fake
// runtime has the one version, so the value is written where it is missing and
// never taken away by a test: one that did would take it from another test
// program's running program. ./qh test removes it after the run.
void FakeRuntime::RegisterVersion(const std::wstring& version) {
  if (ReadString(kClientsKey, L"pv")) return;
  RegSetKeyValueW(HKEY_CURRENT_USER, kClientsKey, L"pv", REG_SZ, version.c_str(),
                  static_cast<DWORD>((version.size() + 1) * sizeof(wchar_t)));
}

void FakeRuntime::WriteFolderKeys() {
  // Created level by level so that exactly the keys made here are removed
  // again; not the updater's key above them, under which another test program
  // may be creating the version's key.
  for (const wchar_t* key : {L"Software\\Microsoft\\EdgeUpdate\\ClientState", kClientStateKey}) {
    HKEY handle = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_WRITE, nullptr, &handle, &disposition) ==
        ERROR_SUCCESS) {
      RegCloseKey(handle);
      if (disposition == REG_CREATED_NEW_KEY) createdKeys_.push_back(key);
    }
  }
  SetValue(kClientStateKey, L"EBWebView", versionFolder_.wstring());
}

FakeRuntime::~FakeRuntime() {
  for (auto saved = savedValues_.rbegin(); saved != savedValues_.rend(); ++saved) {
    if (saved->existed) {
      RegSetKeyValueW(HKEY_CURRENT_USER, saved->key.c_str(), saved->name.c_str(), REG_SZ, saved->previous.c_str(),
                      static_cast<DWORD>((saved->previous.size() + 1) * sizeof(wchar_t)));
    } else {
      RegDeleteKeyValueW(HKEY_CURRENT_USER, saved->key.c_str(), saved->name.c_str());
    }
  }
  for (auto key = createdKeys_.rbegin(); key != createdKeys_.rend(); ++key) {
    RegDeleteKeyW(HKEY_CURRENT_USER, key->c_str());
  }
}

std::filesystem::path FakeRuntime::libraryPath() const {
  return versionFolder_ / L"EBWebView" / L"x64" / L"EmbeddedBrowserWebView.dll";
}

void FakeRuntime::SetValue(const std::wstring& key, const std::wstring& name, const std::wstring& value) {
  std::optional<std::wstring> previous = ReadString(key, name);
  savedValues_.push_back({key, name, previous.has_value(), previous.value_or(L"")});
  RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name.c_str(), REG_SZ, value.c_str(),
                  static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

}  // namespace qh::test

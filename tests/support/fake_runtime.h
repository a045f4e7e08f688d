#pragma once
#include <windows.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/exclusive_resource.h"
#include "support/registry_redirect.h"
#include "support/scratch.h"

namespace qh::test {

// Who is to find the fake runtime, and so how it is made known.
enum class RuntimeReach {
  // Programs the test starts (and this process): the loader's environment
  // override names the runtime's folder, inherited by every child process.
  Programs,
  // This process only: its registry, redirected to a scratch key of its own,
  // holds the updater keys the runtime's locator reads.
  ThisProcess,
  // Everyone on the prefix: the prefix's own updater keys. They are one for the
  // whole run, so one such runtime exists at a time (others wait), and a test
  // takes it only when the shared registry path is what it checks.
  SharedRegistry,
};

// An installed engine runtime as the runtime locator finds one: a version folder
// holding "EBWebView\x64\EmbeddedBrowserWebView.dll" (the stand-in engine built
// beside the tests), made known as `reach` says, and the updater's version
// value that tells the program a runtime is installed. Everything but that
// shared value goes again with the object; only the shared registry's runtime
// is one at a time.
class FakeRuntime {
public:
  explicit FakeRuntime(RuntimeReach reach = RuntimeReach::Programs, std::wstring version = L"139.0.3405.78");
  ~FakeRuntime();
  FakeRuntime(const FakeRuntime&) = delete;
  FakeRuntime& operator=(const FakeRuntime&) = delete;

  const std::filesystem::path& versionFolder() const { return versionFolder_; }
  std::filesystem::path libraryPath() const;

  static const wchar_t kClientStateKey[];  // value "EBWebView": the version folder
  static const wchar_t kClientsKey[];      // value "pv": the version

private:
  struct SavedValue {
    std::wstring key;
    std::wstring name;
    bool existed;
    std::wstring previous;
  };
  void RegisterVersion(const std::wstring& version);
  void WriteFolderKeys();
  void SetValue(const std::wstring& key, const std::wstring& name, const std::wstring& value);

  std::optional<ExclusiveResource> lock_;
  std::optional<ScopedRegistryRedirect> redirect_;
  ScratchFolder root_;
  std::filesystem::path versionFolder_;
  std::optional<ScopedEnvironment> folderVariable_;
  std::vector<std::wstring> createdKeys_;
  std::vector<SavedValue> savedValues_;
};

}  // namespace qh::test

#pragma once
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/unique_handle.h"
#include "support/scratch.h"

namespace qh::test {

// An installed engine runtime as the runtime locator finds one: a version folder
// holding "EBWebView\x64\EmbeddedBrowserWebView.dll" (the stand-in engine built
// beside the tests), named in the current user's updater keys of the stable
// channel. Everything goes again with the object. The keys are shared by the
// whole Wine prefix, so one fake runtime exists at a time (others wait).
class FakeRuntime {
public:
  explicit FakeRuntime(std::wstring version = L"139.0.3405.78");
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
  void SetValue(const std::wstring& key, const std::wstring& name, const std::wstring& value);

  UniqueHandle lock_;
  ScratchFolder root_;
  std::filesystem::path versionFolder_;
  std::vector<std::wstring> createdKeys_;
  std::vector<SavedValue> savedValues_;
};

}  // namespace qh::test

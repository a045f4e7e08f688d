#pragma once
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "browser/engine/engine_api.h"
#include "browser/fake_library/fake_library.h"
#include "dialogs/dialog_service.h"

namespace qh::test {

// The test library loaded from a fake runtime folder, as the scripted engine.
class FakeEngine {
public:
  explicit FakeEngine(const std::filesystem::path& runtimeFolder);
  ~FakeEngine();
  FakeEngine(const FakeEngine&) = delete;
  FakeEngine& operator=(const FakeEngine&) = delete;

  void Script(std::vector<FakeEngineAnswer> answers);
  // The number of creation calls since the script, and the last one's arguments.
  int Calls(FakeEngineCall* last = nullptr) const;

private:
  HMODULE module_ = nullptr;
  FakeEngineScriptFunction script_ = nullptr;
  FakeEngineCallsFunction calls_ = nullptr;
};

// Answers every message box with its default button and keeps what it showed.
class RecordingDialogs final : public DialogService {
public:
  struct Box {
    std::wstring text;
    std::wstring caption;
    UINT flags;
  };
  int ShowMessage(HWND, std::wstring_view text, std::wstring_view caption, UINT flags) override {
    boxes.push_back({std::wstring(text), std::wstring(caption), flags});
    return DefaultButtonOf(flags);
  }
  std::vector<Box> boxes;
};

}  // namespace qh::test

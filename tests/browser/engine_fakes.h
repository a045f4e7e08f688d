#pragma once
#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include "browser/fake_library/fake_library.h"
#include "dialogs/dialog_service.h"
#include "engine_api/engine_api.h"
#include "support/answering_dialogs.h"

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

// Answers every dialog without showing it and keeps the message boxes it was
// asked for, with their flags. Installed for as long as it lives.
class RecordingDialogs {
public:
  struct Box {
    std::wstring text;
    std::wstring caption;
    UINT flags;
  };
  RecordingDialogs() {
    answers_.onMessage = [this](std::wstring_view text, std::wstring_view caption, UINT flags) {
      boxes.push_back({std::wstring(text), std::wstring(caption), flags});
      return DefaultButtonOf(flags);
    };
  }
  std::vector<Box> boxes;

private:
  AnsweringDialogs answers_;
};

}  // namespace qh::test

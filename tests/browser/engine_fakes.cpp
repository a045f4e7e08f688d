/*
 * Wraps the test library loaded from a runtime folder's engine path. The constructor binds its
 * script and call-count exports; each wrapper does nothing, or reports -1 calls, when loading or
 * binding failed.
 */
#include "browser/engine_fakes.h"

namespace qh::test {

FakeEngine::FakeEngine(const std::filesystem::path& runtimeFolder) {
  std::filesystem::path library = runtimeFolder / L"EBWebView\\x64\\EmbeddedBrowserWebView.dll";
  module_ = LoadLibraryW(library.c_str());
  if (!module_) return;
  script_ = LookUpExport<FakeEngineScriptFunction>(module_, kFakeEngineScriptExport);
  calls_ = LookUpExport<FakeEngineCallsFunction>(module_, kFakeEngineCallsExport);
}

FakeEngine::~FakeEngine() {
  if (module_) FreeLibrary(module_);
}

void FakeEngine::Script(std::vector<FakeEngineAnswer> answers) {
  if (script_) script_(answers.data(), static_cast<int>(answers.size()));
}

int FakeEngine::Calls(FakeEngineCall* last) const { return calls_ ? calls_(last) : -1; }

}  // namespace qh::test

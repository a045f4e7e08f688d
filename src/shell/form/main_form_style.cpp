#include <windows.h>

#include "common/log.h"
#include "shell/form/main_form.h"
#include "shell/form/main_form_internal.h"
#include "startup/data_folder.h"
#include "startup/project_record.h"
#include "ui/style_manager.h"

namespace qh {

bool TfrmMain::ApplyResourceStyle(const std::wstring& name) {
  try {
    if (name.empty()) return false;
    return ui::Styles().LoadFromResource(GetModuleHandleW(nullptr), name) != nullptr;
  } catch (...) {
    return false;
  }
}

namespace form_steps {

// The restart switches name a style (or a style file) and nothing else is
// tried; otherwise the style the page stored, else the project's.
void Style(TfrmMain& form) {
  std::wstring stored;
  bool restart = !form.FArguments.empty() &&
                 (form.FArguments[0] == L"--STYLE-FILE" || form.FArguments[0] == L"--STYLE") &&
                 form.FArguments.size() >= 2;
  if (!restart) stored = ReadStoredChoice(form.Project().FGUID, L"vcltheme.txt").value_or(std::wstring());
  StyleChoice choice = StyleChoiceOf(form.FArguments, stored, form.Project().FStyle);
  if (!choice.file.empty()) {
    std::wstring error;
    if (!ui::Styles().LoadFromFile(choice.file, &error)) DebugLog(L"Style file " + choice.file + L": " + error);
    return;
  }
  for (const std::wstring& name : choice.names)
    if (TfrmMain::ApplyResourceStyle(name)) return;
}

}  // namespace form_steps
}  // namespace qh

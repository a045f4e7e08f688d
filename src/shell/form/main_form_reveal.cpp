#include <cmath>

#include "common/log.h"
#include "content/content_store.h"
#include "shell/form/main_form.h"
#include "shell/form/main_form_globals.h"
#include "shell/form/main_form_internal.h"
#include "startup/project_record.h"
#include "ui/clock.h"
#include "ui/image.h"
#include "ui/panel.h"
#include "ui/range_controls.h"
#include "ui/timer.h"

namespace qh {
namespace {

constexpr uint32_t kFadeMs = 500;

void SetPanelMargins(TfrmMain& form) {
  const int margin = form.Scaled(AppMarginOf(form.Project()));
  form.WebPanel->SetMargins({margin, margin, margin, margin});
  form.WebPanel->Parent()->Realign();
}

std::wstring FileNamePart(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/:");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring ExtensionOf(const std::wstring& name) {
  size_t dot = name.find_last_of(L'.');
  return dot == std::wstring::npos ? std::wstring() : name.substr(dot);
}

}  // namespace

namespace form_steps {

void ProgressBar(TfrmMain& form) {
  ui::ProgressBar& bar = *form.ProgressBar1;
  bar.SetRange(0, 100);
  bar.SetPosition(0);
  bar.SetSmooth(true);
  bar.SetBounds((form.ClientWidth() - bar.Width()) / 2, (form.ClientHeight() - bar.Height()) / 2, bar.Width(),
                bar.Height());
  form.Timer2->SetInterval(20);
  form.Timer2->SetEnabled(true);
}

}  // namespace form_steps

void TfrmMain::Timer2Timer() {
  int position = ProgressBar1->Position() + 1;
  ProgressBar1->SetPosition(position >= ProgressBar1->Max() ? ProgressBar1->Min() : position);
}

// Once, a second after showing: the background picture when the project has
// one, else the fade-in.
void TfrmMain::ApplyBackgroundImage() {
  startTimer->SetEnabled(false);
  bool shown = false;
  const std::wstring& background = Project().FBackgroundImg;
  if (!background.empty() && FContentStore) {
    try {
      std::wstring name = L"appback-" + FileNamePart(background);
      if (std::optional<std::string> bytes = FContentStore->GetMemoryFileStream(name)) {
        BackgroundImage = CreateImageFromStream(&*bytes, this, ExtensionOf(name));
        shown = true;
      }
    } catch (...) {
      shown = false;
    }
  }
  if (shown) {
    SetAlphaBlendValue(255);
    SetAlphaBlend(false);
    SetPanelMargins(*this);
    Invalidate();
    return;
  }
  // The margins are laid while the window is still clear, once: left to the
  // fade's first 50 ms, a first tick that came later on a busy machine never
  // laid them, and the page filled the window edge to edge.
  SetPanelMargins(*this);
  FadeStartTick = ui::CurrentClock().TickCount();
  startTimer->SetInterval(16);
  startTimer->SetOnTimer([this](ui::Timer&) { FadeInTimerTick(); });
  startTimer->SetEnabled(true);
}

void TfrmMain::FadeInTimerTick() {
  uint32_t elapsed = ui::CurrentClock().TickCount() - FadeStartTick;
  if (elapsed < kFadeMs) {
    double share = static_cast<double>(elapsed) / kFadeMs;
    SetAlphaBlendValue(static_cast<BYTE>(std::trunc(share * share * share * 255.0)));
    return;
  }
  SetAlphaBlendValue(255);
  startTimer->SetEnabled(false);
  SetAlphaBlend(false);
}

}  // namespace qh

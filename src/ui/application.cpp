#include "ui/application.h"

#include <algorithm>

#include "ui/form.h"
#include "ui/message_loop.h"
#include "ui/style_manager.h"
#include "ui/ui_thread.h"

namespace qh::ui {

Application& App() {
  static Application application;
  return application;
}

void Application::RegisterForm(Form& form) {
  MessageWindow();  // made on the thread of the forms, before any other thread posts
  forms_.push_back(&form);
  if (!styleListener_) {
    // Every form repaints in the new style.
    styleListener_ = Styles().AddChangeListener([this] {
      for (Form* each : std::vector<Form*>(forms_)) each->ApplyActiveStyle();
    });
  }
}

void Application::UnregisterForm(Form& form) {
  std::erase(forms_, &form);
  if (mainForm_ == &form) mainForm_ = nullptr;
}

int Application::Run() {
  MessageWindow();
  if (mainForm_ && showMainForm_) mainForm_->Show();
  MSG message;
  BOOL got;
  while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
    if (!PreTranslateMessage(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  terminated_ = true;
  return got == 0 ? static_cast<int>(message.wParam) : 0;
}

void Application::Terminate(int exitCode) {
  terminated_ = true;
  PostQuitMessage(exitCode);
}

void Application::ProcessMessages() { ProcessPendingMessages(); }

void Application::Minimize() {
  if (mainForm_ && mainForm_->HandleAllocated() && mainForm_->Visible())
    mainForm_->SetWindowState(WindowState::Minimized);
  if (OnMinimize) OnMinimize();
}

void Application::BringToFront() {
  HWND active = GetActiveWindow();
  Form* form = FormOfWindow(active);
  if (!form) form = mainForm_;
  if (form && form->HandleAllocated()) SetForegroundWindow(form->HandleIfAllocated());
}

}  // namespace qh::ui

#include "ui/application.h"

#include <algorithm>

#include "common/log.h"
#include "ui/form.h"
#include "ui/message_loop.h"
#include "ui/style_manager.h"
#include "ui/system_loops.h"
#include "ui/ui_thread.h"

namespace qh::ui {
namespace {

constexpr UINT kEndMessage = WM_APP + 0x3A2;

// A loop that took the end from the queue is given a beat to return before the
// end is posted again, so that a loop which goes on a while is not spun; after
// the last post the end goes as a quit, which a dialog's loop passes on.
constexpr UINT kEndBeatMs = 50;
constexpr int kEndPosts = 100;

UINT_PTR endBeat = 0;

void CALLBACK PostEndAgain(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (endBeat == id) endBeat = 0;
  PostMessageW(MessageWindow(), kEndMessage, 0, 0);
}

void StopEndBeat() {
  if (endBeat) KillTimer(nullptr, endBeat);
  endBeat = 0;
}

void LogWaitFor(const std::wstring& loop) {
  DebugLog(L"Terminate: the program ends once the " + loop + L" has returned");
}

}  // namespace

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

// The loop looks at the terminating flag after every message, so that an end
// asked from inside a loop of the system holds as soon as that loop has
// returned here, whatever became of the message that told it.
int Application::Run() {
  SetMessageWindowHandler(kEndMessage, [this](WPARAM, LPARAM) -> LRESULT {
    EndFromAnotherLoop();
    return 0;
  });
  running_ = true;
  terminated_ = false;
  endPosts_ = 0;
  loggedWait_.clear();
  if (mainForm_ && showMainForm_) mainForm_->Show();
  MSG message{};
  while (!terminated_) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      if (!terminated_) exitCode_ = got == 0 ? static_cast<int>(message.wParam) : 0;
      break;
    }
    if (terminated_ || IsEndMessage(message)) break;
    if (!PreTranslateMessage(message)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  running_ = false;
  terminated_ = true;
  StopEndBeat();
  SetMessageWindowHandler(kEndMessage, nullptr);
  // An end the loop did not need to take stays out of a later run's way.
  MSG left;
  while (PeekMessageW(&left, MessageWindow(), kEndMessage, kEndMessage, PM_REMOVE)) {
  }
  return exitCode_;
}

// A loop of the system swallows a quit posted while it runs, or ends on it and
// loses it, or goes on over a hidden window: the menu or the move ends first,
// and the end is a message of our own that only Run and the layer's loops take
// as such. Before Run (a start-up that gives up) and after it, a quit ends
// whatever loop there is, as it always did.
void Application::Terminate(int exitCode) {
  if (!running_) {
    terminated_ = true;
    PostQuitMessage(exitCode);
    return;
  }
  if (terminated_) return;  // the end under way holds for this one too
  terminated_ = true;
  exitCode_ = exitCode;
  if (std::wstring loop = SystemLoopOfThisThread(); !loop.empty()) {
    LogWaitFor(loop);
    loggedWait_ = loop;
    EndSystemLoops();
  }
  PostMessageW(MessageWindow(), kEndMessage, 0, 0);
}

bool Application::IsEndMessage(const MSG& message) const {
  return message.message == kEndMessage && message.hwnd && message.hwnd == MessageWindow();
}

void Application::PassOnEnd() { PostMessageW(MessageWindow(), kEndMessage, 0, 0); }

// Only a loop that is not ours dispatches the end: a menu's that has not yet
// seen its end, a move's, a drag's or a dialog's of the system.
void Application::EndFromAnotherLoop() {
  if (!running_ || !terminated_) return;
  std::wstring loop = SystemLoopOfThisThread();
  if (loop.empty()) loop = L"loop that took the end from the queue";
  if (loop != loggedWait_) {
    LogWaitFor(loop);
    loggedWait_ = loop;
  }
  EndSystemLoops();
  if (++endPosts_ < kEndPosts && !endBeat) endBeat = SetTimer(nullptr, 0, kEndBeatMs, PostEndAgain);
  if (endBeat) return;
  DebugLog(L"Terminate: the " + loop + L" did not return in time; the end goes as a quit");
  PostQuitMessage(exitCode_);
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

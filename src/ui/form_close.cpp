// The close road of a form and its modal loop.
#include <vector>

#include "common/failure.h"
#include "ui/application.h"
#include "ui/form.h"
#include "ui/message_loop.h"
#include "ui/ui_thread.h"

namespace qh::ui {
namespace {

// While a form is modal, every other visible window of the thread is disabled.
class DisabledWindows {
public:
  // Each visible, enabled window of the thread except `except` is disabled now and recorded, so
  // the destructor re-enables only the windows it disabled itself.
  explicit DisabledWindows(HWND except) : except_(except) {
    EnumThreadWindows(GetCurrentThreadId(), &DisabledWindows::Visit, reinterpret_cast<LPARAM>(this));
  }
  ~DisabledWindows() {
    // A recorded window may have been destroyed while the form was modal, so each is checked
    // before it is enabled.
    for (HWND window : windows_)
      if (IsWindow(window)) EnableWindow(window, TRUE);
  }
  DisabledWindows(const DisabledWindows&) = delete;
  DisabledWindows& operator=(const DisabledWindows&) = delete;

private:
  static BOOL CALLBACK Visit(HWND window, LPARAM self) {
    auto* list = reinterpret_cast<DisabledWindows*>(self);
    if (window != list->except_ && IsWindowVisible(window) && IsWindowEnabled(window)) {
      EnableWindow(window, FALSE);
      list->windows_.push_back(window);
    }
    return TRUE;
  }

  HWND except_;
  std::vector<HWND> windows_;
};

}  // namespace

bool Form::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(*this, canClose);
  return canClose;
}

void Form::Close() {
  // A modal form only sets its result here; the modal loop then runs CloseModal.
  if (modal_) {
    modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  DoClose();
}

void Form::DoClose() {
  bool isMain = App().MainForm() == this;
  CloseAction action = CloseAction::Hide;
  if (OnClose) OnClose(*this, action);
  if (action == CloseAction::None) return;
  // Unless OnClose chose None, the main form ends the application whatever action was chosen.
  if (isMain) {
    // Closing the main form ends the application; the form goes with its owner.
    Hide();
    App().Terminate();
    return;
  }
  switch (action) {
    case CloseAction::Hide:
      Hide();
      break;
    case CloseAction::Minimize:
      SetWindowState(WindowState::Minimized);
      break;
    case CloseAction::Free:
      Hide();
      Release();
      break;
    case CloseAction::None:
      break;
  }
}

void Form::CloseModal() {
  // Resetting the result to mrNone keeps the modal loop running.
  if (!CloseQuery()) {
    modalResult_ = mrNone;
    return;
  }
  CloseAction action = CloseAction::Hide;
  if (OnClose) OnClose(*this, action);
  if (action == CloseAction::None) modalResult_ = mrNone;
}

int Form::ShowModal() {
  if (modal_ || Visible()) throw Failure(L"Cannot make a visible window modal");
  HWND previous = GetActiveWindow();
  modal_ = true;
  modalResult_ = mrNone;
  auto life = LifeToken();
  int result = mrCancel;
  {
    DisabledWindows disabled(Handle());
    Show();
    // The life token expires if the form is deleted during a message; after that no member is
    // touched and the result stays mrCancel.
    while (!life.expired()) {
      // When the loop ends with no result set, the form returns mrCancel.
      if (!PumpOneMessage()) break;  // the application is quitting
      if (life.expired()) break;
      if (modalResult_ != mrNone) CloseModal();
      if (modalResult_ != mrNone) break;
    }
    if (!life.expired()) result = modalResult_ != mrNone ? modalResult_ : mrCancel;
  }
  if (!life.expired()) {
    Hide();
    modal_ = false;
  }
  // Activation goes back to the window that was active before, if it still exists.
  if (previous && IsWindow(previous)) SetActiveWindow(previous);
  return result;
}

void Form::Release() {
  std::weak_ptr<const void> life = LifeToken();
  // Deletion is posted to the UI thread and skipped if the form was already destroyed by then.
  PostToUiThread([life, this] {
    if (!life.expired()) delete this;
  });
}

}  // namespace qh::ui

#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace qh::ui {

class Form;

// The process's user-interface state: the main form, every live form, the
// message loop and minimising the application as a whole.
class Application {
public:
  Form* MainForm() const { return mainForm_; }
  void SetMainForm(Form* form) { mainForm_ = form; }
  const std::wstring& Title() const { return title_; }
  void SetTitle(std::wstring title) { title_ = std::move(title); }
  // When false, Run does not show the main form (it starts in the tray).
  bool ShowMainForm() const { return showMainForm_; }
  void SetShowMainForm(bool show) { showMainForm_ = show; }

  // Shows the main form (unless told not to) and runs the message loop until
  // Terminate; the exit code that Terminate (or a quit) carried.
  int Run();
  // The one place the program ends: every road to the end comes here. While
  // Run runs, the end reaches it from whatever loop the thread is in.
  void Terminate(int exitCode = 0);
  bool Terminated() const { return terminated_; }
  // The message by which Terminate tells Run, and each loop of the layer
  // inside it, to end: such a loop takes it without dispatching it and passes
  // it on to the loop around it (PassOnEnd).
  bool IsEndMessage(const MSG& message) const;
  void PassOnEnd();
  void ProcessMessages();
  // Minimises the main form and raises OnMinimize.
  void Minimize();
  // Brings the active form of the application, else the main form, to the front.
  void BringToFront();

  std::function<void()> OnMinimize;

  const std::vector<Form*>& Forms() const { return forms_; }
  void RegisterForm(Form& form);
  void UnregisterForm(Form& form);

private:
  void EndFromAnotherLoop();

  Form* mainForm_ = nullptr;
  std::wstring title_;
  bool showMainForm_ = true;
  bool terminated_ = false;
  bool running_ = false;
  int exitCode_ = 0;
  int endPosts_ = 0;
  std::wstring loggedWait_;
  std::vector<Form*> forms_;
  int styleListener_ = 0;
};

Application& App();

}  // namespace qh::ui

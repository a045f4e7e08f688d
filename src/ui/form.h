#pragma once
#include <windows.h>

#include <functional>

#include "ui/win_control.h"

namespace qh::ui {

class MainMenu;
class Button;

enum class BorderStyle { None, Single, Sizeable, Dialog, ToolWindow, SizeToolWin };
enum BorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
inline constexpr unsigned kAllBorderIcons = biSystemMenu | biMinimize | biMaximize;
enum class WindowState { Normal, Minimized, Maximized };
enum class Placement {
  Designed, Default, DefaultPosOnly, ScreenCenter, DesktopCenter, MainFormCenter, OwnerFormCenter
};
enum class FormStyle { Normal, StayOnTop };
enum class CloseAction { None, Hide, Free, Minimize };

enum ModalResult : int {
  mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL, mrAbort = IDABORT, mrRetry = IDRETRY,
  mrIgnore = IDIGNORE, mrYes = IDYES, mrNo = IDNO, mrClose = 8
};

// A top-level window: frame, caption, placement, state, transparency, menu bar,
// key preview, and the close road (close query, close action) for modeless and
// modal use. Bounds are the outer rectangle in screen coordinates.
class Form : public WinControl {
public:
  explicit Form(Component* owner);
  ~Form() override;

  BorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(BorderStyle style);
  unsigned BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(unsigned icons);
  FormStyle GetFormStyle() const { return formStyle_; }
  void SetFormStyle(FormStyle style);
  WindowState GetWindowState() const;
  void SetWindowState(WindowState state);
  Placement GetPlacement() const { return placement_; }
  // Applied now when the form shows, else the next time it is shown.
  void SetPlacement(Placement placement);
  bool AlphaBlend() const { return alphaBlend_; }
  void SetAlphaBlend(bool on);
  BYTE AlphaBlendValue() const { return alphaBlendValue_; }
  void SetAlphaBlendValue(BYTE value);
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool on) { keyPreview_ = on; }
  bool ShowInTaskbar() const { return showInTaskbar_; }
  void SetShowInTaskbar(bool on);
  // The icon set, else the program's own.
  HICON Icon() const;
  void SetIcon(HICON icon);
  MainMenu* Menu() const { return menu_; }
  void SetMenu(MainMenu* menu);
  // The menu bar's items changed: show the bar only while it has items.
  void MenuChanged();

  // The DPI of the monitor the form lies on: its bounds and every size inside
  // are measured for it. Before its window exists, the screen's (the primary
  // monitor's, where a new form's window is made).
  int Dpi() const override { return dpi_; }

  // Held while the form moves its own window (bounds set, a window placement
  // or a full-screen step applied by a caller): a change of scale the move
  // brings lays out what is inside for the new scale and leaves the rectangle
  // asked for as it is. When the last one ends, a hidden form, which the
  // system may not tell, compares its window's scale with its own.
  class OwnMove {
  public:
    explicit OwnMove(Form& form);
    ~OwnMove();
    OwnMove(const OwnMove&) = delete;
    OwnMove& operator=(const OwnMove&) = delete;

  private:
    Form& form_;
  };

  // Moves the window where the user's drag takes it (a drag of our own, by a
  // panel over a frameless window, by keys, or by the page's title bar): a
  // change of scale it brings takes the system's suggested rectangle, as a drag
  // of the caption does, rather than keeping the pixel size a move of the
  // form's own keeps.
  void MoveByUser(int left, int top);

  // Shows the form and brings it to the front.
  void Show();
  void Close();
  bool CloseQuery();
  // Runs the form's own message loop until a modal result is set; the result.
  int ShowModal();
  bool Modal() const { return modal_; }
  int GetModalResult() const { return modalResult_; }
  void SetModalResult(int result) { modalResult_ = result; }
  // Deletes the form from the message loop, once no message of it is running.
  // Only for a form that nobody else holds: owned by a component, or by nobody.
  void Release();

  // Default and cancel buttons answer Enter and Esc.
  Button* DefaultButton() const;
  Button* CancelButton() const;

  // Runs once, the first time the form is shown, before it appears.
  std::function<void(Form&)> OnShow;
  std::function<void(Form&, bool& canClose)> OnCloseQuery;
  std::function<void(Form&, CloseAction& action)> OnClose;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
  void FillCreateParams(CreateParams& params) override;
  void ApplyBounds() override;
  void HandleCreated() override;
  HWND ParentWindowForHandle() override;
  void VisibleChanged() override;
  void ComponentRemoved(Component& component) override;
  // What is inside was laid out again for a new scale: what the form keeps at
  // a size of its own (pictures made for a scale) is made again for it.
  virtual void ScaleChanged() {}

private:
  // Lays what is inside out again for `dpi`: every size scaled from the DPI it
  // was measured for, fonts made anew. The form's own rectangle stays.
  void ScaleContentsTo(int dpi);
  // The system's WM_DPICHANGED: see the definition for who moves the window.
  void DpiChanged(int dpi, const RECT& suggested);
  // The form's own size scaled from `oldDpi` to its DPI, in place: a size it
  // was designed with rather than one a caller asked for.
  void ScaleOwnSize(int oldDpi);
  void ApplyFrame();
  void ApplyAlpha();
  void ApplyPlacement();
  void PlaceOnce();
  void DoClose();
  void CloseModal();
  std::pair<DWORD, DWORD> FrameStyles() const;

  int dpi_;
  int ownMoves_ = 0;
  bool takingSuggestion_ = false;
  bool userMoving_ = false;
  BorderStyle borderStyle_ = BorderStyle::Sizeable;
  unsigned borderIcons_ = kAllBorderIcons;
  FormStyle formStyle_ = FormStyle::Normal;
  WindowState state_ = WindowState::Normal;
  Placement placement_ = Placement::Designed;
  bool placementPending_ = false;
  bool alphaBlend_ = false;
  BYTE alphaBlendValue_ = 255;
  bool keyPreview_ = false;
  bool showInTaskbar_ = false;
  bool shownOnce_ = false;
  bool modal_ = false;
  int modalResult_ = mrNone;
  HICON icon_ = nullptr;
  MainMenu* menu_ = nullptr;
  HWND lastFocus_ = nullptr;
};

Form* FormOfWindow(HWND window);

}  // namespace qh::ui

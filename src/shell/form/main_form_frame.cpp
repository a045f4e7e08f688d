/*
 * Start-up steps that set the window's outer look from the project record. Shadow creates the
 * form's FShadow1 box around WebPanel and scales its offsets and blur. FrameAndBorder sets the
 * stay-on-top style, the border icons, the border style and the window state. The two tray steps
 * set the tray icon's hint and balloon text, then its icon and whether it shows.
 */
#include "dialogs/shadow_box.h"
#include "ui/panel.h"
#include "shell/form/main_form.h"
#include "shell/form/main_form_internal.h"
#include "startup/project_record.h"
#include "ui/menu.h"
#include "ui/tray_icon.h"

namespace qh::form_steps {

// The shadow behind the page's panel; the box's own defaults stay while it is hidden.
void Shadow(TfrmMain& form) {
  ShadowLook look = ShadowLookOf(form.Project());
  form.FShadow1 = new TShadowBox(&form);
  form.FShadow1->SetName(L"FShadow1");
  form.FShadow1->SetControl(form.WebPanel);
  form.FShadow1->SetShadowVisible(look.visible);
  if (!look.visible) return;
  if (look.color) form.FShadow1->SetShadowColor(*look.color);
  form.FShadow1->SetShadowOpacity(look.opacity);
  // The project's offsets and blur count at 96 DPI, as its margin does.
  form.FShadow1->SetShadowOffsetX(form.Scaled(look.offsetX));
  form.FShadow1->SetShadowOffsetY(form.Scaled(look.offsetY));
  form.FShadow1->SetShadowBlur(form.Scaled(look.blur));
}

void FrameAndBorder(TfrmMain& form) {
  const TProjectItem& record = form.Project();
  if (SwitchIsTrue(record.FWinStayOnTop)) form.SetFormStyle(ui::FormStyle::StayOnTop);
  unsigned icons = form.BorderIcons();
  // SwitchIsNotFalse keeps a button unless the record says "false", so an empty value leaves the
  // minimise and maximise buttons in place.
  if (!SwitchIsNotFalse(record.FWinShowMinBtn)) icons &= ~ui::biMinimize;
  if (!SwitchIsNotFalse(record.FWinShowMaxBtn)) icons &= ~ui::biMaximize;
  form.SetBorderIcons(icons);
  bool resizable = SwitchIsNotFalse(record.FWinResizable);
  form.SetBorderStyle(resizable ? ui::BorderStyle::Sizeable : ui::BorderStyle::Single);
  form.SetWindowState(SwitchIsTrue(record.FWinFullScreen) ? ui::WindowState::Maximized : ui::WindowState::Normal);
  // A frameless but resizable window keeps the sizeable border set above and loses only its icons;
  // a frameless fixed one gets no border and no style elements.
  if (SwitchIsTrue(record.FWinFrameless)) {
    if (!resizable) {
      form.SetBorderStyle(ui::BorderStyle::None);
      form.SetStyleElements(0);
    }
    // This clears every icon, including any kept at the earlier SetBorderIcons call.
    form.SetBorderIcons(0);
  }
}

void TrayIconLook(TfrmMain& form) {
  form.TrayIcon1->SetHint(form.Project().FWinTitle);
  form.TrayIcon1->balloonTitle = L"Restoring the window.";
  form.TrayIcon1->balloonHint = L"Double click the system tray icon to restore the window.";
  form.TrayIcon1->balloonIcon = ui::BalloonIcon::Info;
}

void TrayIconShown(TfrmMain& form) {
  form.TrayIcon1->SetIcon(form.Icon());
  bool useTray = SwitchIsTrue(form.Project().FUseTrayIcon);
  form.TrayIcon1->SetVisible(useTray);
  // Without the tray the menu item is relabelled, since the window then only minimises normally.
  if (!useTray) form.MinimizetoTray1->SetCaption(L"Minimize Window");
}

}  // namespace qh::form_steps

/*
 * Shows each balloon notification on a tray icon of its own, owned by this component and kept in
 * shown_ oldest first with the tick it showed at. Show adds an icon and trims the list to
 * kMostAlive. The one timer, removal_, is set for the oldest icon's end; RemoveDue deletes every
 * icon past kLifetime and sets the timer again. RemoveAll, also run by the destructor, deletes
 * them all and stops it.
 */
#include "shell/services/system_notifications.h"

#include <windows.h>

#include "ui/clock.h"
#include "ui/timer.h"
#include "ui/tray_icon.h"

namespace qh {

SystemNotifications::SystemNotifications(ui::Component* owner)
    : ui::Component(owner), removal_(new ui::Timer(this, kLifetime)) {
  removal_->SetOnTimer([this](ui::Timer&) { RemoveDue(); });
}

SystemNotifications::~SystemNotifications() { RemoveAll(); }

bool SystemNotifications::Show(std::wstring_view appTitle, const std::wstring& name, const std::wstring& title,
                               const std::wstring& body) {
  auto* icon = new ui::TrayIcon(this);
  icon->SetIcon(LoadIconW(nullptr, IDI_INFORMATION));
  icon->SetHint(std::wstring(appTitle) + L" Notification");
  icon->balloonTitle = title;
  icon->balloonHint = body;
  icon->balloonIcon = ui::BalloonIcon::Info;
  icon->SetVisible(true);
  // An icon without its balloon shows the user nothing: it is no notification.
  if (!icon->Added() || !icon->ShowBalloonHint()) {
    delete icon;
    return false;
  }
  icon->OnBalloonClick = [this, name](ui::TrayIcon&) {
    if (OnClick) OnClick(name);
  };
  shown_.push_back({icon, ui::CurrentClock().TickCount()});
  while (shown_.size() > kMostAlive) {
    delete shown_.front().icon;
    shown_.erase(shown_.begin());
  }
  Schedule();
  return true;
}

std::vector<ui::TrayIcon*> SystemNotifications::Icons() const {
  std::vector<ui::TrayIcon*> icons;
  for (const Shown& shown : shown_) icons.push_back(shown.icon);
  return icons;
}

void SystemNotifications::RemoveAll() {
  for (const Shown& shown : shown_) delete shown.icon;
  shown_.clear();
  removal_->SetEnabled(false);
}

void SystemNotifications::RemoveDue() {
  const uint32_t now = ui::CurrentClock().TickCount();
  // Unsigned subtraction keeps the age right across the tick counter's wrap: shown at 0xFFFFF000
  // and now 0x00000800 gives 0x1800, 6144 ms, so the icon goes.
  while (!shown_.empty() && now - shown_.front().shownAt >= kLifetime) {
    delete shown_.front().icon;
    shown_.erase(shown_.begin());
  }
  Schedule();
}

// One timer, set for the oldest icon's end.
void SystemNotifications::Schedule() {
  if (shown_.empty()) {
    removal_->SetEnabled(false);
    return;
  }
  const uint32_t age = ui::CurrentClock().TickCount() - shown_.front().shownAt;
  // Age 2000 gives an interval of 4000. An icon already due, at age 6000 or more, gets 1, a
  // positive interval, where kLifetime - age would wrap to a huge number.
  removal_->SetInterval(age < kLifetime ? kLifetime - age : 1);
  removal_->SetEnabled(true);
}

}  // namespace qh

#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/component.h"

namespace qh::ui {
class Timer;
class TrayIcon;
}  // namespace qh::ui

namespace qh {

// The page's balloon notifications. Each has a tray icon of its own, so that
// removing one never takes a newer one with it and a click on a balloon names
// its own notification; each icon goes six seconds after it came, or with this
// component.
class SystemNotifications : public ui::Component {
public:
  static constexpr uint32_t kLifetime = 6000;
  // Icons alive at once; a page that notifies in a loop would otherwise fill the
  // notification area. A new one past this takes the oldest one's place.
  static constexpr size_t kMostAlive = 5;

  explicit SystemNotifications(ui::Component* owner);
  ~SystemNotifications() override;

  // Called with the notification's name when its balloon is clicked.
  std::function<void(const std::wstring& name)> OnClick;

  // Shows the balloon; false when the shell did not take the icon or its balloon.
  bool Show(std::wstring_view appTitle, const std::wstring& name, const std::wstring& title,
            const std::wstring& body);
  // The icons shown now, oldest first.
  std::vector<ui::TrayIcon*> Icons() const;
  void RemoveAll();

private:
  struct Shown {
    ui::TrayIcon* icon;
    uint32_t shownAt;
  };
  void RemoveDue();
  void Schedule();

  std::vector<Shown> shown_;
  ui::Timer* removal_;
};

}  // namespace qh

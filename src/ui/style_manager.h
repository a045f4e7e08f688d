#pragma once
#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/style.h"

namespace qh::ui {

// The styles known to the process and the one that is active. The unstyled
// system look is always registered (as "Windows") and active at first.
class StyleManager {
public:
  static constexpr const wchar_t* kResourceType = L"VCLSTYLE";

  StyleManager();
  StyleManager(const StyleManager&) = delete;
  StyleManager& operator=(const StyleManager&) = delete;

  const Style& Active() const { return *active_; }
  bool IsCustomStyleActive() const { return !active_->IsSystem(); }
  // Registered names, case-insensitively.
  const Style* Find(std::wstring_view name) const;
  std::vector<std::wstring> StyleNames() const;

  // Each loader parses a style, registers it and makes it active. A style whose
  // name is registered already is not registered twice: the registered one is
  // made active again, so applying the same style a second time succeeds.
  // Failure: nullptr, with the reason in `error`.
  const Style* LoadFromText(std::wstring_view text, std::wstring* error = nullptr);
  // A resource of type "VCLSTYLE"; the system matches its name without case.
  const Style* LoadFromResource(HMODULE module, std::wstring_view name,
                                std::wstring* error = nullptr);
  const Style* LoadFromFile(const std::filesystem::path& path, std::wstring* error = nullptr);
  // A style parsed already (on a worker, say), registered and made active as
  // the loaders do.
  const Style* Activate(Style style);

  // Makes a registered style active; false for a name nobody registered.
  bool TrySetStyle(std::wstring_view name);

  // Called after the active style changed, so that windows repaint.
  int AddChangeListener(std::function<void()> listener);
  void RemoveChangeListener(int id);

private:
  void SetActive(const Style& style);

  std::vector<std::unique_ptr<Style>> styles_;
  const Style* active_;
  std::vector<std::pair<int, std::function<void()>>> listeners_;
  int nextListener_ = 1;
};

// The process's style manager (user-interface thread only).
StyleManager& Styles();

}  // namespace qh::ui

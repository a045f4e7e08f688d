/*
 * Keeps each registered Style in heap storage owned by the manager, so pointers handed out and
 * held in active_ stay valid as more styles are added. Every loader ends in Activate. If a style
 * with the same name is already registered, ignoring case, Activate reuses that style instead of
 * the new one. SetActive then notifies listeners only when the active style actually changes.
 */
#include "ui/style_manager.h"

#include "common/failure.h"
#include "common/text.h"
#include "common/text_file.h"

namespace qh::ui {

StyleManager::StyleManager() {
  styles_.push_back(std::make_unique<Style>(Style::System()));
  active_ = styles_.front().get();
}

const Style* StyleManager::Find(std::wstring_view name) const {
  for (const auto& style : styles_)
    if (EqualsIgnoreAsciiCase(style->Name(), name)) return style.get();
  return nullptr;
}

std::vector<std::wstring> StyleManager::StyleNames() const {
  std::vector<std::wstring> names;
  for (const auto& style : styles_) names.push_back(style->Name());
  return names;
}

const Style* StyleManager::LoadFromText(std::wstring_view text, std::wstring* error) {
  try {
    // ParseStyle reports bad text by throwing Failure. This catch turns it into nullptr and a
    // message.
    return Activate(ParseStyle(text));
  } catch (const Failure& failure) {
    if (error) *error = failure.message();
    return nullptr;
  }
}

const Style* StyleManager::LoadFromResource(HMODULE module, std::wstring_view name,
                                            std::wstring* error) {
  std::wstring resourceName(name);
  HRSRC resource = FindResourceW(module, resourceName.c_str(), kResourceType);
  HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (!data) {
    if (error) *error = L"No style resource " + resourceName;
    return nullptr;
  }
  // The view's length comes from SizeofResource rather than from a terminator.
  std::string_view bytes(static_cast<const char*>(data), SizeofResource(module, resource));
  return LoadFromText(DecodeTextBytes(bytes), error);
}

const Style* StyleManager::LoadFromFile(const std::filesystem::path& path, std::wstring* error) {
  auto text = ReadTextFile(path);
  if (!text) {
    if (error) *error = L"Cannot read " + path.wstring();
    return nullptr;
  }
  return LoadFromText(*text, error);
}

bool StyleManager::TrySetStyle(std::wstring_view name) {
  const Style* style = Find(name);
  if (!style) return false;
  SetActive(*style);
  return true;
}

const Style* StyleManager::Activate(Style style) {
  // If this name is already registered, the newly parsed colours are discarded and the earlier
  // style is made active again.
  const Style* registered = Find(style.Name());
  if (!registered) {
    styles_.push_back(std::make_unique<Style>(std::move(style)));
    registered = styles_.back().get();
  }
  SetActive(*registered);
  return registered;
}

void StyleManager::SetActive(const Style& style) {
  if (active_ == &style) return;
  active_ = &style;
  // A listener may add or remove listeners while it runs.
  auto listeners = listeners_;
  for (auto& [id, listener] : listeners) listener();
}

int StyleManager::AddChangeListener(std::function<void()> listener) {
  listeners_.emplace_back(nextListener_, std::move(listener));
  return nextListener_++;
}

void StyleManager::RemoveChangeListener(int id) {
  std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

StyleManager& Styles() {
  static StyleManager manager;
  return manager;
}

}  // namespace qh::ui

/*
 * Keeps each owner's list of owned components, tears a component down by deleting what it owns
 * last-first, and keeps two-way links between a component and the ones it hears from. Every owned
 * component records its index in the owner's list (slot_), so Release clears its entry without a
 * search and leaves a hole that CloseHoles removes later, renumbering the survivors.
 * FreeNotification links both sides (listeners_ here, watched_ there), and the destructor unlinks
 * both before the memory goes.
 */
#include "ui/component.h"

#include <algorithm>

#include "common/failure.h"

namespace qh::ui {
namespace {

// Removes every occurrence of item and keeps the rest in their order.
void Erase(std::vector<Component*>& list, Component* item) {
  list.erase(std::remove(list.begin(), list.end(), item), list.end());
}

}  // namespace

Component::Component(Component* owner) : owner_(owner) {
  if (!owner_) return;
  // The index is taken before push_back, so components_[slot_] is this component.
  slot_ = owner_->components_.size();
  owner_->components_.push_back(this);
}

std::span<Component* const> Component::Components() const {
  // Compacting first means the span holds no null entries; it views components_ directly, so it is
  // only valid until the list changes.
  CloseHoles();
  return components_;
}

void Component::CloseHoles() const {
  if (!holes_) return;
  // Survivors move down and get their new index, keeping slot_ equal to their place: [A, null, B]
  // becomes [A, B] with A at 0 and B at 1.
  size_t kept = 0;
  for (Component* component : components_)
    if (component) {
      component->slot_ = kept;
      components_[kept++] = component;
    }
  components_.resize(kept);
  holes_ = 0;
}

// Holes at the end go at once, so the list's last entry is always a component.
void Component::Release(Component& owned) {
  // Ignores a component that is not at its recorded slot, such as one already released.
  if (owned.slot_ >= components_.size() || components_[owned.slot_] != &owned) return;
  components_[owned.slot_] = nullptr;
  ++holes_;
  while (!components_.empty() && !components_.back()) {
    components_.pop_back();
    --holes_;
  }
  // For example, 3 holes in a list of 5 gives 6 > 5, so the list is compacted.
  if (holes_ * 2 > components_.size()) CloseHoles();
}

Component::~Component() {
  // Expiring the token first means deferred work sees the component as gone before any of the
  // teardown below runs.
  life_.reset();
  // Set before deleting the owned components, so their destructors skip calling ComponentRemoved
  // on this owner.
  destroying_ = true;
  // Reverse order of creation; each one takes itself out of the list.
  while (!components_.empty()) delete components_.back();
  // Iterates a copy because ComponentRemoved may change listeners_.
  for (Component* listener : std::vector<Component*>(listeners_)) {
    Erase(listener->watched_, this);
    listener->ComponentRemoved(*this);
  }
  // Removes this from the listener lists of everything it watched, so none of them calls back into
  // it later.
  for (Component* watched : watched_) Erase(watched->listeners_, this);
  if (owner_) {
    owner_->Release(*this);
    if (!owner_->destroying_) owner_->ComponentRemoved(*this);
  }
}

void Component::SetName(std::wstring name) {
  if (name == name_) return;
  if (!name.empty() && owner_ && owner_->FindComponent(name))
    throw Failure(L"A component named " + name + L" already exists");
  name_ = std::move(name);
}

int Component::ComponentIndex() const {
  if (!owner_) return -1;
  // Compacting first makes slot_ the index among live components only.
  owner_->CloseHoles();
  return static_cast<int>(slot_);
}

Component* Component::FindComponent(std::wstring_view name) const {
  if (name.empty()) return nullptr;
  for (Component* component : components_)
    if (component && component->name_ == name) return component;
  return nullptr;
}

void Component::FreeNotification(Component& listener) {
  if (&listener == this) return;
  // A listener registered twice is kept once.
  if (std::find(listeners_.begin(), listeners_.end(), &listener) != listeners_.end()) return;
  listeners_.push_back(&listener);
  listener.watched_.push_back(this);
}

std::weak_ptr<const void> Component::LifeToken() const {
  // Created on first request only; it lives until the destructor resets it.
  if (!life_) life_ = std::make_shared<const char>(0);
  return life_;
}

void Component::RemoveFreeNotification(Component& listener) { Unlink(listener); }

void Component::Unlink(Component& other) {
  Erase(listeners_, &other);
  Erase(other.watched_, this);
}

}  // namespace qh::ui

#pragma once
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qh::ui {

// Something with a name that an owner keeps in a list and destroys with itself.
// An owned component is always created with `new` and belongs to its owner from
// the constructor on; deleting it early takes it out of the owner's list. A
// component without an owner belongs to whoever made it (normally a unique_ptr).
class Component {
public:
  explicit Component(Component* owner);
  virtual ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Component* Owner() const { return owner_; }
  const std::wstring& Name() const { return name_; }
  // Names are unique among the owner's components (an empty name never clashes).
  void SetName(std::wstring name);
  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }

  // Owned components in index order: the order of creation.
  std::span<Component* const> Components() const;
  int ComponentIndex() const;
  // Exact, case-sensitive name match among the owned components.
  Component* FindComponent(std::wstring_view name) const;
  template <class T>
  T* FindComponentOf(std::wstring_view name) const {
    return dynamic_cast<T*>(FindComponent(name));
  }

  // `listener` hears ComponentRemoved(*this) when this component is destroyed.
  void FreeNotification(Component& listener);
  void RemoveFreeNotification(Component& listener);

  // Expires when this component is destroyed: deferred work holds it instead of
  // a bare pointer and checks it before touching the component.
  std::weak_ptr<const void> LifeToken() const;

protected:
  // Another component this one listens to (or owns) is going away.
  virtual void ComponentRemoved(Component&) {}
  bool Destroying() const { return destroying_; }

private:
  void Unlink(Component& other);
  void Release(Component& owned);
  void CloseHoles() const;

  Component* owner_;
  // A component that goes leaves a hole in its owner's list, closed when the
  // holes are half the list or the list is read: a form that drops thousands of
  // menu items, in any order, pays for none of them a search of the list.
  mutable std::vector<Component*> components_;
  mutable size_t holes_ = 0;
  mutable size_t slot_ = 0;  // where this component is in its owner's list
  std::vector<Component*> listeners_;  // told when this goes
  std::vector<Component*> watched_;    // this is told when they go
  std::wstring name_;
  int tag_ = 0;
  mutable std::shared_ptr<const char> life_;
  bool destroying_ = false;
};

}  // namespace qh::ui

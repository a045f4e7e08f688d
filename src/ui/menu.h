#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "ui/component.h"
#include "ui/shortcut.h"

namespace qh::ui {

class Menu;
class Form;
class ImageList;

// How many more menu items can be made now: each holds a command id of its own
// from a fixed range for its life, and a new item with none left throws
// qh::Failure.
size_t FreeMenuCommands();

// One menu entry. Items form a tree (an item's sub-items are its pop-up); who
// owns an item as a component is separate from where it hangs. An item's
// command id is fixed for its life, so the id a click reports always finds it.
class MenuItem : public Component {
public:
  explicit MenuItem(Component* owner, std::wstring caption = L"");
  // Deletes the sub-items and unhooks the item from its parent.
  ~MenuItem() override;

  MenuItem* ParentItem() const { return parent_; }
  std::span<MenuItem* const> Items() const { return items_; }
  int Count() const { return static_cast<int>(items_.size()); }
  MenuItem* Item(int index) const { return items_.at(static_cast<size_t>(index)); }
  int IndexOf(const MenuItem& item) const;
  void Add(MenuItem& item);
  void Insert(int index, MenuItem& item);
  void Remove(MenuItem& item);
  // Deletes every sub-item.
  void Clear();
  // The sub-items at every depth.
  size_t CountBelow() const;

  const std::wstring& Caption() const { return caption_; }
  void SetCaption(std::wstring caption);
  bool IsSeparator() const { return caption_ == L"-"; }
  ShortCut GetShortCut() const { return shortcut_; }
  void SetShortCut(ShortCut shortcut);
  bool Checked() const { return checked_; }
  // A checked radio item unchecks the radio items of its group beside it.
  void SetChecked(bool checked);
  bool RadioItem() const { return radioItem_; }
  void SetRadioItem(bool on);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int group) { groupIndex_ = group; }
  bool AutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool on) { autoCheck_ = on; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int index);
  const std::wstring& Hint() const { return hint_; }
  void SetHint(std::wstring hint) { hint_ = std::move(hint); }

  UINT Command() const { return command_; }
  // Depth-first search of this item's sub-tree.
  MenuItem* FindByCommand(UINT command);
  MenuItem* FindByShortCut(ShortCut shortcut);
  // The item whose built sub-menu is `menu`.
  MenuItem* FindBySubMenu(HMENU menu);

  std::function<void(MenuItem&)> OnClick;
  // Checks automatically when asked to, then OnClick.
  virtual void Click();

private:
  friend class Menu;
  void Changed();
  Menu* OwningMenu() const;
  void AppendTo(HMENU menu, const ImageList* images);
  void DestroyBuilt();
  void ForgetBuiltBelow();
  void DeleteItems();
  HMENU SubMenu(const ImageList* images);

  Menu* menu_ = nullptr;  // set on a menu's root item only
  MenuItem* parent_ = nullptr;
  std::vector<MenuItem*> items_;
  std::wstring caption_;
  ShortCut shortcut_ = scNone;
  bool checked_ = false;
  bool radioItem_ = false;
  bool autoCheck_ = false;
  bool enabled_ = true;
  bool visible_ = true;
  int groupIndex_ = 0;
  int imageIndex_ = -1;
  std::wstring hint_;
  UINT command_;
  HMENU subMenu_ = nullptr;
};

// A menu bar or pop-up menu: the tree of items below its root and the Win32
// menu made from it (rebuilt on first use after a change).
class Menu : public Component {
public:
  explicit Menu(Component* owner);
  ~Menu() override;

  MenuItem& Items() { return *root_; }
  const MenuItem& Items() const { return *root_; }
  HMENU Handle();
  ImageList* Images() const { return images_; }
  void SetImages(ImageList* images);
  bool HasVisibleItems() const;

  // Holds the menu's change notices back while it lives and gives one at its
  // end, when anything changed: building or clearing many items then costs one
  // rebuild of the shown menu, not one per item (which grows with the square of
  // their number).
  class ChangeBatch {
  public:
    explicit ChangeBatch(Menu& menu) : menu_(menu) { ++menu_.batches_; }
    ~ChangeBatch();
    ChangeBatch(const ChangeBatch&) = delete;
    ChangeBatch& operator=(const ChangeBatch&) = delete;

  private:
    Menu& menu_;
  };

  MenuItem* FindItem(UINT command) { return root_->FindByCommand(command); }
  // Clicks the item of that command; false when there is none.
  bool DispatchCommand(UINT command);
  // Clicks the enabled, visible item with that shortcut; false when none.
  bool ClickShortCut(ShortCut shortcut);

protected:
  virtual HMENU CreateHandle() = 0;
  virtual void Changed() {}
  void ComponentRemoved(Component& component) override;

private:
  friend class MenuItem;
  friend class ImageList;
  void ItemChanged();
  // Its image list was made anew: the menu is built again with its bitmaps.
  void ImagesChanged() { ItemChanged(); }

  std::unique_ptr<MenuItem> root_;
  HMENU handle_ = nullptr;
  ImageList* images_ = nullptr;
  bool dirty_ = true;
  bool closing_ = false;
  int batches_ = 0;
  bool heldChange_ = false;
};

// The menu bar of a form (Form::SetMenu); the bar shows only while it has items.
class MainMenu : public Menu {
public:
  using Menu::Menu;
  void AttachTo(Form* form) { form_ = form; }

protected:
  HMENU CreateHandle() override { return CreateMenu(); }
  void Changed() override;

private:
  Form* form_ = nullptr;
};

class PopupMenu : public Menu {
public:
  using Menu::Menu;
  ~PopupMenu() override;
  // Shows the menu at a screen point and runs the chosen item's click after the
  // menu has closed; an item with sub-items is clicked when its sub-menu opens.
  // `owner` receives the menu's messages; by default the form that owns the
  // menu, else a hidden window of the layer.
  void Popup(int x, int y, HWND owner = nullptr);
  std::function<void(PopupMenu&)> OnPopup;

protected:
  HMENU CreateHandle() override { return CreatePopupMenu(); }

private:
  HWND hearing_ = nullptr;  // the owner whose messages come here while the menu is open
};

}  // namespace qh::ui

/*
 * Checks the owner model. An owner lists the components made with it in creation order, whatever
 * their parents. It finds them by exact, case-sensitive name and rejects a name already taken.
 * Deleting a component takes it out of its owner's list and tells the listener registered through
 * FreeNotification; a listener asked twice is told only once. Destroying the owner destroys what
 * is left in reverse creation order. LifeToken gives a token that expires when its component is
 * destroyed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "common/failure.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/label.h"
#include "ui/panel.h"

namespace qh::ui {
namespace {

TEST(ComponentTest, OwnerKeepsItsComponentsInCreationOrderAndFindsThemByExactName) {
  Form form(nullptr);
  auto* panel = new Panel(&form);
  panel->SetName(L"pnlMain");
  auto* edit = new Edit(&form);
  edit->SetName(L"edtAppTitle");
  auto* check = new CheckBox(&form);
  check->SetName(L"chkResizable");
  // Parenting does not change the owner's order.
  check->SetParent(panel);
  edit->SetParent(panel);

  ASSERT_EQ(form.Components().size(), 3u);
  EXPECT_EQ(form.Components()[0], panel);
  EXPECT_EQ(form.Components()[1], edit);
  EXPECT_EQ(form.Components()[2], check);
  EXPECT_EQ(edit->ComponentIndex(), 1);

  EXPECT_EQ(form.FindComponent(L"edtAppTitle"), edit);
  // Lookup is case-sensitive, so the lowercase spelling finds nothing.
  EXPECT_EQ(form.FindComponent(L"edtapptitle"), nullptr);
  EXPECT_EQ(form.FindComponentOf<Edit>(L"edtAppTitle"), edit);
  // FindComponentOf also checks the type: the name belongs to an Edit, so asking for a CheckBox
  // gives null.
  EXPECT_EQ(form.FindComponentOf<CheckBox>(L"edtAppTitle"), nullptr);
  EXPECT_EQ(form.FindComponent(L""), nullptr);
  // Names are unique within one owner, and a name already taken throws Failure.
  EXPECT_THROW(check->SetName(L"pnlMain"), Failure);
}

TEST(ComponentTest, DeletingAComponentTakesItOutOfItsOwnerAndTellsListeners) {
  struct Listener : Component {
    using Component::Component;
    std::vector<Component*> removed;
    void ComponentRemoved(Component& component) override { removed.push_back(&component); }
  };
  Form form(nullptr);
  // The listener has no owner, so it stays out of the form's list and outlives the deleted label.
  Listener listener(nullptr);
  auto* first = new Label(&form);
  auto* second = new Label(&form);
  second->FreeNotification(listener);
  second->FreeNotification(listener);  // asked twice, told once

  delete second;
  ASSERT_EQ(listener.removed.size(), 1u);
  EXPECT_EQ(listener.removed[0], second);
  ASSERT_EQ(form.Components().size(), 1u);
  EXPECT_EQ(form.Components()[0], first);
}

// A component that goes leaves a hole in its owner's list rather than a search
// of it: whatever goes, in whatever order, the list, the indices, the names and
// the owner's own end (the rest in reverse order of creation) stay as they were.
TEST(ComponentTest, ComponentsGoingInAnyOrderLeaveTheOwnersListInOrder) {
  struct Recorded : Component {
    Recorded(Component* owner, int number, std::vector<int>& ended) : Component(owner), number(number), ended(ended) {
      SetName(L"c" + std::to_wstring(number));
    }
    ~Recorded() override { ended.push_back(number); }
    int number;
    std::vector<int>& ended;
  };
  // Which of the ten components are deleted, in deletion order: one, the last two, scattered ones,
  // a leading run, and shuffled sets.
  const std::vector<std::vector<int>> cases = {
      {3}, {9, 8}, {1, 3, 5}, {0, 1, 2, 3, 4, 5, 6}, {4, 9, 0, 7}, {6, 2, 8, 0, 4, 1, 9}};
  for (const std::vector<int>& deleted : cases) {
    SCOPED_TRACE(testing::PrintToString(deleted));
    std::vector<int> ended;
    {
      auto owner = std::make_unique<Component>(nullptr);
      std::vector<Recorded*> made;
      for (int number = 0; number < 10; ++number) made.push_back(new Recorded(owner.get(), number, ended));
      std::vector<int> left;
      for (int number = 0; number < 10; ++number)
        if (std::find(deleted.begin(), deleted.end(), number) == deleted.end()) left.push_back(number);
      for (size_t step = 0; step < deleted.size(); ++step) {
        delete made[deleted[step]];
        // Asked by name before the list is read, which closes the holes.
        EXPECT_EQ(owner->FindComponent(L"c" + std::to_wstring(deleted[step])), nullptr);
      }
      // Every survivor must still be found by its own name.
      for (int number : left) EXPECT_EQ(owner->FindComponent(L"c" + std::to_wstring(number)), made[number]);
      // Indices close up: with {3} deleted, component 4 reports index 3.
      for (size_t index = 0; index < left.size(); ++index)
        EXPECT_EQ(made[left[index]]->ComponentIndex(), static_cast<int>(index));
      std::vector<int> listed;
      for (Component* component : owner->Components()) listed.push_back(static_cast<Recorded*>(component)->number);
      EXPECT_EQ(listed, left);
      // A component made after the deletions goes after all the survivors.
      new Recorded(owner.get(), 10, ended);
      EXPECT_EQ(owner->Components().back()->Name(), L"c10");
      // Only the owner's teardown is checked from here. For {3}, the expected order is 10, 9, 8,
      // 7, 6, 5, 4, 2, 1, 0.
      ended.clear();
      left.push_back(10);
      std::reverse(left.begin(), left.end());
      owner.reset();
      EXPECT_EQ(ended, left);
    }
  }
}

TEST(ComponentTest, LifeTokenExpiresWithTheComponent) {
  Form form(nullptr);
  auto* label = new Label(&form);
  auto token = label->LifeToken();
  EXPECT_FALSE(token.expired());
  delete label;
  EXPECT_TRUE(token.expired());
}

TEST(ComponentTest, OwnedComponentsGoWithTheirOwner) {
  auto form = std::make_unique<Form>(nullptr);
  auto* panel = new Panel(form.get());
  auto* label = new Label(form.get());
  label->SetParent(panel);
  auto panelToken = panel->LifeToken();
  auto labelToken = label->LifeToken();
  // The form's handle is taken first, so the teardown also runs with windows made.
  form->Handle();
  form.reset();
  EXPECT_TRUE(panelToken.expired());
  EXPECT_TRUE(labelToken.expired());
}

}  // namespace
}  // namespace qh::ui

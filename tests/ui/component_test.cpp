#include <gtest/gtest.h>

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
  EXPECT_EQ(form.FindComponent(L"edtapptitle"), nullptr);
  EXPECT_EQ(form.FindComponentOf<Edit>(L"edtAppTitle"), edit);
  EXPECT_EQ(form.FindComponentOf<CheckBox>(L"edtAppTitle"), nullptr);
  EXPECT_EQ(form.FindComponent(L""), nullptr);
  EXPECT_THROW(check->SetName(L"pnlMain"), Failure);
}

TEST(ComponentTest, DeletingAComponentTakesItOutOfItsOwnerAndTellsListeners) {
  struct Listener : Component {
    using Component::Component;
    std::vector<Component*> removed;
    void ComponentRemoved(Component& component) override { removed.push_back(&component); }
  };
  Form form(nullptr);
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
  form->Handle();
  form.reset();
  EXPECT_TRUE(panelToken.expired());
  EXPECT_TRUE(labelToken.expired());
}

}  // namespace
}  // namespace qh::ui

#include <gtest/gtest.h>

#include "shell/rules/form_position.h"

namespace qh {
namespace {

using Where = FormPlacement::Where;

UserSettingValues Stored(int left, int top, int width, int height, int maximized = 0) {
  UserSettingValues values;
  values.left = left;
  values.top = top;
  values.width = width;
  values.height = height;
  values.maximized = maximized;
  return values;
}

TEST(FormPlacementTest, ProjectRulesAndStoredValuesDecideThePlacement) {
  const RECT monitors[] = {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}};
  FormPositionRules keeps;
  keeps.saveUserPos = true;
  FormPositionRules fixedSize = keeps;
  fixedSize.resizable = false;
  FormPositionRules centred = keeps;
  centred.center = true;
  FormPositionRules systemDefault;
  systemDefault.systemPlacement = true;
  FormPositionRules fullScreen = keeps;
  fullScreen.fullScreen = true;
  FormPositionRules neither;  // neither "true" nor "false": the form's own centring

  struct Case {
    const char* name;
    FormPositionRules rules;
    UserSettingValues stored;
    Where where;
    bool storedSize;
    bool maximized;
  };
  const Case cases[] = {
      {"stored place and size", keeps, Stored(100, 50, 800, 600), Where::Stored, true, false},
      {"on the second monitor", keeps, Stored(2000, 50, 800, 600), Where::Stored, true, false},
      {"partly off the left edge", keeps, Stored(-500, 50, 800, 600), Where::Stored, true, false},
      {"first start: nothing stored", keeps, UserSettingValues{}, Where::Centered, false, false},
      {"on no monitor any more", keeps, Stored(5000, 50, 800, 600), Where::Centered, true, false},
      {"fixed size opens centred at its own size", fixedSize, Stored(100, 50, 800, 600), Where::Centered, false,
       false},
      {"centred keeps the stored size", centred, Stored(100, 50, 800, 600), Where::Centered, true, false},
      {"system default", systemDefault, Stored(100, 50, 800, 600), Where::SystemDefault, false, false},
      {"neither switch", neither, Stored(100, 50, 800, 600), Where::Centered, false, false},
      {"stored maximized", keeps, Stored(100, 50, 800, 600, 1), Where::Stored, true, true},
      {"maximized other than 1", keeps, Stored(100, 50, 800, 600, 2), Where::Stored, true, false},
      {"full screen reads nothing", fullScreen, Stored(100, 50, 800, 600, 1), Where::Centered, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FormPlacement placement = DecideFormPlacement(c.rules, c.stored, monitors);
    EXPECT_EQ(placement.where, c.where);
    EXPECT_EQ(placement.outerSize.has_value(), c.storedSize);
    EXPECT_EQ(placement.maximized, c.maximized);
    EXPECT_EQ(placement.clientSize.has_value(), !c.rules.fullScreen);
    if (c.where == Where::Stored) {
      EXPECT_EQ(placement.position.x, *c.stored.left);
      EXPECT_EQ(placement.position.y, *c.stored.top);
    }
    if (placement.outerSize) {
      EXPECT_EQ(placement.outerSize->cx, *c.stored.width);
    }
  }
}

TEST(FormPlacementTest, ClientSizeComesFromTheProject) {
  FormPositionRules rules;
  rules.clientSize = SIZE{640, 480};
  FormPlacement placement = DecideFormPlacement(rules, UserSettingValues{}, {});
  ASSERT_TRUE(placement.clientSize);
  EXPECT_EQ(placement.clientSize->cx, 640);
  EXPECT_EQ(placement.clientSize->cy, 480);
}

}  // namespace
}  // namespace qh

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "shell/form/namespaces/web_message.h"
#include "shell/form/main_form_fixture.h"
#include "shell/form/main_form_globals.h"
#include "support/exclusive_resource.h"

namespace qh {
namespace {

class MainFormNamespaces : public test::MainFormTest {
protected:
  MainFormNamespaces() : MainFormTest(false) {}

  std::vector<std::wstring> Send(std::initializer_list<std::wstring_view> messages) {
    std::vector<std::wstring> ran;
    for (std::wstring_view message : messages)
      bridge::HandleWebMessage(*form, {std::wstring(message), L"file:///index.html"},
                               [&](const std::wstring& statement) { ran.push_back(statement); });
    return ran;
  }
};

// The page's hotkeys and variables are the form's; its hotkeys and hook go with it.
TEST_F(MainFormNamespaces, HotkeysAndVariablesLiveOnTheFormAndGoWithIt) {
  test::ExclusiveHotkeys hotkeys;
  Create();
  // Start-up stops before the store when it finds no runtime, and whether it
  // finds one depends on the other test programs running beside this one: the
  // page's own store is all this test needs.
  if (!form->FContentStore) form->FContentStore = std::make_unique<ContentStore>(ContentPassword);
  form->FContentStore->Store(L"index.html", "<p>home</p>");
  EXPECT_EQ(Send({LR"({"type":"web.hotkey.register","callbackId":"h","id":1,"key":"F11","modifiers":"ctrl+alt"})",
                  LR"({"type":"web.hotkey.register","callbackId":"p","id":2,"key":"J","passthrough":true})",
                  LR"({"type":"web.variables.setVar","callbackId":"v","varName":"a","varValue":"1"})"}),
            (std::vector<std::wstring>{L"window.h(true, \"\");", L"window.p(true, \"\");", L"window.v(true);"}));
  EXPECT_EQ(form->FRegisteredHotkeys, std::vector<int>{1});
  EXPECT_EQ(form->FPassthroughKeys, (std::map<uint32_t, int>{{'J', 2}}));
  EXPECT_NE(form->FKBHook, nullptr);
  EXPECT_EQ(form->FGlobalVariables, (std::unordered_map<std::wstring, std::wstring>{{L"a", L"1"}}));

  HWND other = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  EXPECT_FALSE(RegisterHotKey(other, 9, MOD_CONTROL | MOD_ALT, VK_F11));
  form.reset();
  EXPECT_EQ(HookTargetForm, nullptr);
  EXPECT_TRUE(RegisterHotKey(other, 9, MOD_CONTROL | MOD_ALT, VK_F11));
  UnregisterHotKey(other, 9);
  DestroyWindow(other);
}

}  // namespace
}  // namespace qh

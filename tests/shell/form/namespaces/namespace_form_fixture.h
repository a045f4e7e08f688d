#pragma once
// A main form on the stand-in engine with its browser created, and requests
// handed to the bridge as the form's web-message handler hands them, the reply
// statements recorded instead of run.
#include <string>
#include <vector>

#include "shell/form/namespaces/web_message.h"
#include "shell/form/main_form_fixture.h"

namespace qh::test {

class NamespaceFormTest : public MainFormTest {
protected:
  void SetUp() override {
    Create();
    form->FContentStore->Store(L"index.html", "<title>Start</title>");
    ASSERT_TRUE(ShowAndCreateBrowser());
  }

  // The statements the request's operation ran in the page.
  std::vector<std::wstring> Send(const std::wstring& message) {
    std::vector<std::wstring> statements;
    bridge::HandleWebMessage(*form, message, [&](const std::wstring& statement) { statements.push_back(statement); });
    return statements;
  }

  // One request of `type` with the callback "cb" and `members` (",..." JSON).
  std::vector<std::wstring> Request(const std::wstring& type, const std::wstring& members = L"") {
    return Send(L"{\"type\":\"" + type + L"\",\"callbackId\":\"cb\"" + members + L"}");
  }

  std::wstring Calls() {
    CoTaskString text;
    control->GetCalls(text.put());
    return text.str();
  }
};

}  // namespace qh::test

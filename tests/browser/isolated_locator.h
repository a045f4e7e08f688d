#pragma once
#include "browser/app_model.h"
#include "browser/registry_redirect.h"
#include "support/scratch.h"

namespace qh::test {

// What every test of the runtime's locator starts from: an empty private
// registry, no overrides from the environment and a system without the
// application-model functions, whatever the machine running the tests has.
struct IsolatedLocator {
  ScopedRegistryRedirect registry;
  ScopedEnvironment noFolder{L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", nullptr};
  ScopedEnvironment noUserData{L"WEBVIEW2_USER_DATA_FOLDER", nullptr};
  ScopedEnvironment noChannel{L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", nullptr};
  ScopedAppModelFunctions noAppModel{AppModelFunctions{true, true}};
};

}  // namespace qh::test

#pragma once
#include "browser/loader/app_model.h"
#include "browser/registry_redirect.h"
#include "support/scratch.h"

namespace qh::test {

// No override of the runtime's locator from the environment, and a system
// without the application-model functions, whatever the machine running the
// tests has.
struct NoLocatorOverrides {
  ScopedEnvironment noFolder{L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", nullptr};
  ScopedEnvironment noUserData{L"WEBVIEW2_USER_DATA_FOLDER", nullptr};
  ScopedEnvironment noChannel{L"WEBVIEW2_RELEASE_CHANNEL_PREFERENCE", nullptr};
  ScopedAppModelFunctions noAppModel{AppModelFunctions{true, true}};
};

// What most tests of the locator start from: that, and an empty private registry.
struct IsolatedLocator {
  ScopedRegistryRedirect registry;
  NoLocatorOverrides noOverrides;
};

}  // namespace qh::test

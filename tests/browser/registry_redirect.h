#pragma once
// Moved to the shared test support: the fake runtime redirects with it too.
#include "support/registry_redirect.h"

#pragma once
// The engine's COM interfaces as this program declares them. Everything outside
// the engine layer includes only this header.
#include "engine_api/forward.h"
#include "engine_api/handlers.h"
#include "engine_api/environment.h"
#include "engine_api/webview.h"
#include "engine_api/profile.h"
#include "engine_api/resources.h"
#include "engine_api/event_args.h"
#include "engine_api/entry.h"

#pragma once
// The engine's COM interfaces as this program declares them. Everything outside
// the engine layer includes only this header.
#include "browser/engine/engine_forward.h"
#include "browser/engine/engine_handlers.h"
#include "browser/engine/engine_environment.h"
#include "browser/engine/engine_webview.h"
#include "browser/engine/engine_profile.h"
#include "browser/engine/engine_resources.h"
#include "browser/engine/engine_event_args.h"
#include "browser/engine/engine_entry.h"

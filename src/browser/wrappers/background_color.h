#pragma once
#include <optional>

#include "browser/wrappers/wrapper.h"

namespace qh {

// The background colour a controller (or its options) hands the engine. The
// engine draws only fully opaque or fully transparent backgrounds, so any alpha
// between the two is sent as opaque; a colour whose highest byte is 0 is sent as
// transparent.
COREWEBVIEW2_COLOR BackgroundColorToEngine(TColor aColor);
TColor EngineToBackgroundColor(COREWEBVIEW2_COLOR aColor);

// The engine's background colour as a framework colour; "no colour" when the
// version is missing or the engine refuses.
template <class Intf, class Owner>
TColor ReadBackgroundColor(const ComPtr<Intf>& aIntf,
                           HRESULT (STDMETHODCALLTYPE Owner::*aGetter)(COREWEBVIEW2_COLOR*)) {
  auto color = EngineRead<std::optional<COREWEBVIEW2_COLOR>>(aIntf, aGetter, std::nullopt);
  return color ? EngineToBackgroundColor(*color) : clNone;
}

}  // namespace qh

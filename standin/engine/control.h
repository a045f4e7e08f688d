#pragma once
#include "standin/standin_control.h"

namespace qh::standin {

HRESULT GetControl(IQuillhavenStandinControl** control);
// S_OK once no stand-in object is alive and the dispatcher window is gone.
HRESULT CanUnloadNow();

}  // namespace qh::standin

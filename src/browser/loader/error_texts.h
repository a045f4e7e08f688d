#pragma once
#include <windows.h>

#include "browser/types.h"

namespace qh {

// Explanations of the engine's failure codes for the start-up messages; any code
// a table does not know is "Unexpected error result.".
wvstring EnvironmentErrorText(HRESULT aErrorCode);
wvstring ControllerErrorText(HRESULT aErrorCode);
wvstring ControllerOptionsErrorText(HRESULT aErrorCode);
wvstring CompositionControllerErrorText(HRESULT aErrorCode);

// "Error code : 0x" and the code as eight upper-case hexadecimal digits.
wvstring ErrorCodeLine(HRESULT aErrorCode);

}  // namespace qh

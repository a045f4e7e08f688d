#pragma once
// The browser component's own texts and numbers: the zoom steps, the results of
// its internal scripts and DevTools calls, and the DevTools parameters it
// builds. Free of any engine object, so each can be checked on its own.
#include <array>
#include <cstdint>
#include <string_view>

#include "browser/types.h"

namespace qh {

// The zoom steps in percent; step 6 is 100 %. A step of 16 means "between steps".
inline constexpr std::array<double, 16> kZoomSteps = {25,  33,  50,  67,  75,  90,  100, 110,
                                                      125, 150, 175, 200, 250, 300, 400, 500};
inline constexpr uint8_t kDefaultZoomStep = 6;
inline constexpr uint8_t kZoomBetweenSteps = 16;

// A zoom factor the engine may be given: above 0 and finite.
bool IsSendableZoomFactor(double aZoomFactor);
// The nearest step to a percentage; on equal distances the lower step.
uint8_t NearestZoomStep(double aPct);
// The step equal to a percentage (within rounding of the engine's factor), or 16.
uint8_t ZoomStepEqualTo(double aPct);
// The step one up or down from a percentage between steps; 16 when there is none.
uint8_t ZoomStepAbove(double aPct);
uint8_t ZoomStepBelow(double aPct);

// A script result that is a percent-encoded JSON string, decoded and unquoted.
wvstring DecodeScriptResult(std::wstring_view aResult);
// The "data" member of a DevTools result object, as text.
bool ExtractJsonData(std::wstring_view aJson, wvstring& aData);

struct TWVKeyEvent {
  TWV2KeyEventType type_ = ketKeyDown;
  int32_t modifiers = 0;
  int32_t windowsVirtualKeyCode = 0;
  int32_t nativeVirtualKeyCode = 0;
  int32_t timestamp = 0;
  int32_t location = 0;
  bool autoRepeat = false;
  bool isKeypad = false;
  bool isSystemKey = false;
  wvstring text, unmodifiedtext, keyIdentifier, code, key;
};
// The parameters of "Input.dispatchKeyEvent": only the members that are set.
wvstring KeyEventParameters(const TWVKeyEvent& aEvent);
wvstring ClearDataForOriginParameters(std::wstring_view aOrigin, TWVClearDataStorageTypes aStorageTypes);
// The characters a profile folder may be named with, at most 64, without
// trailing spaces and periods.
wvstring FilterProfileName(std::wstring_view aName);

}  // namespace qh

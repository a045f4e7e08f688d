/*
 * Pure helpers for the browser component: zoom-step lookups over kZoomSteps, decoding of script
 * and DevTools results, building DevTools JSON parameters, and filtering profile names. The zoom
 * functions share kZoomTolerance and the bracket helpers. BracketOf places a percentage strictly
 * inside one gap between steps, and ZoomStepAbove and ZoomStepBelow turn that gap into the step on
 * either side. Nothing here touches an engine object or keeps state between calls.
 */
#include "browser/component/browser_texts.h"

#include <cmath>
#include <optional>

#include "browser/routines.h"
#include "common/file_url.h"
#include "common/json.h"
#include "common/text.h"

namespace qh {
namespace {

// The engine keeps the factor as a double, so 110 % may read back as
// 110.00000000000001: steps are compared with this much room.
constexpr double kZoomTolerance = 0.01;

// KeyEventParameters indexes this array by the event's type_, so the order of these names is tied
// to the values of the key event type enum.
const wchar_t* const kKeyEventTypes[] = {L"keyDown", L"keyUp", L"rawKeyDown", L"char"};

// ClearDataForOriginParameters indexes this by the storage type, clamping anything past cdstAll to
// cdstAll, so the order must follow that enum.
const wchar_t* const kStorageTypes[] = {L"appcache",      L"cookies",         L"file_systems",
                                        L"indexeddb",     L"local_storage",   L"shader_cache",
                                        L"websql",        L"service_workers", L"cache_storage",
                                        L"all"};

// The brackets between steps: (0, S0), (S0, S1) ... (S15, 2 x S15).
double BracketLow(size_t i) { return i == 0 ? 0 : kZoomSteps[i - 1]; }
// The last bracket, past the final step, reaches to twice 500, that is 1000. A percentage of 600
// therefore still has step 15 below it but no step above.
double BracketHigh(size_t i) { return i < kZoomSteps.size() ? kZoomSteps[i] : 2 * kZoomSteps.back(); }

// The loop runs to kZoomSteps.size() inclusive to reach that last open bracket. A value within the
// tolerance of a step lies in no bracket and gives nullopt. For example, 110.000001 fits neither
// (100, 110) nor (110, 125). The same happens for 0, negatives, NaN and anything from 1000 up.
std::optional<size_t> BracketOf(double aPct) {
  for (size_t i = 0; i <= kZoomSteps.size(); ++i)
    if (BracketLow(i) + kZoomTolerance < aPct && aPct < BracketHigh(i) - kZoomTolerance) return i;
  return std::nullopt;
}

}  // namespace

bool IsSendableZoomFactor(double aZoomFactor) { return std::isfinite(aZoomFactor) && aZoomFactor > 0; }

// The steps ascend, so distances fall and then rise, and the loop stops once a distance exceeds
// the best by more than the tolerance. A tie within the tolerance keeps the earlier, lower step.
// For 29: step 0 gives 4, step 1 also gives 4 and is not kept, and step 2 gives 21 and stops the
// loop, so the result is 0. NaN fails every comparison and yields kDefaultZoomStep.
uint8_t NearestZoomStep(double aPct) {
  double best = 10000;
  uint8_t step = kDefaultZoomStep;
  for (size_t i = 0; i < kZoomSteps.size(); ++i) {
    double distance = std::fabs(kZoomSteps[i] - aPct);
    if (distance > best + kZoomTolerance) break;
    if (distance < best - kZoomTolerance) {
      best = distance;
      step = static_cast<uint8_t>(i);
    }
  }
  return step;
}

// The first step within the tolerance wins. Any other value, NaN included, gives
// kZoomBetweenSteps.
uint8_t ZoomStepEqualTo(double aPct) {
  for (size_t i = 0; i < kZoomSteps.size(); ++i)
    if (std::fabs(kZoomSteps[i] - aPct) <= kZoomTolerance) return static_cast<uint8_t>(i);
  return kZoomBetweenSteps;
}

uint8_t ZoomStepAbove(double aPct) {
  auto bracket = BracketOf(aPct);
  // A value on a step, outside (0, 1000), or in the top bracket (500, 1000) has no step above it.
  if (!bracket || *bracket >= kZoomSteps.size()) return kZoomBetweenSteps;
  return static_cast<uint8_t>(*bracket);
}

uint8_t ZoomStepBelow(double aPct) {
  auto bracket = BracketOf(aPct);
  // Bracket i lies between steps i-1 and i. For example, 105 falls in bracket 7, (100, 110), so
  // the step above is 7 and the step below is 6. The first bracket, (0, 25), has nothing below it.
  if (!bracket || *bracket == 0) return kZoomBetweenSteps;
  return static_cast<uint8_t>(*bracket - 1);
}

// Plus signs become spaces before PercentDecode runs, so an encoded %2B still comes out as a plus.
// After decoding, one pair of enclosing quotation marks is stripped.
wvstring DecodeScriptResult(std::wstring_view aResult) {
  wvstring plus(aResult);
  for (wchar_t& c : plus)
    if (c == L'+') c = L' ';
  wvstring decoded = PercentDecode(plus);
  if (decoded.size() >= 2 && decoded.front() == L'"' && decoded.back() == L'"')
    return decoded.substr(1, decoded.size() - 2);
  // A lone quotation mark is both the first and the last character.
  if (decoded == L"\"") return {};
  return decoded;
}

// Returns false and leaves aData untouched on empty text, unparsable JSON, a root that is not an
// object, or a missing "data" member. An array or object value is written back out as JSON text,
// and any other value goes through WideText.
bool ExtractJsonData(std::wstring_view aJson, wvstring& aData) {
  if (aJson.empty()) return false;
  auto parsed = json::Parse(WideToUtf8(aJson));
  if (!parsed || !parsed->IsObject()) return false;
  const json::Value* data = parsed->Find("data");
  if (!data) return false;
  aData = data->IsArray() || data->IsObject() ? Utf8ToWide(json::Write(*data)) : data->WideText();
  return true;
}

wvstring KeyEventParameters(const TWVKeyEvent& e) {
  wvstring out = L"{\"type\": \"";
  // A type past ketChar falls back to "keyDown".
  out += kKeyEventTypes[e.type_ <= ketChar ? e.type_ : ketKeyDown];
  out += L"\"";
  // Zero numbers, empty texts and false flags are left out, so a member that really is 0, empty or
  // false cannot be told apart from one that was never set.
  auto number = [&](const wchar_t* name, int32_t value) {
    if (value != 0) out += wvstring(L", \"") + name + L"\": " + std::to_wstring(value);
  };
  // EscapeJsonText keeps a quotation mark or backslash in key text from ending the JSON string
  // early.
  auto text = [&](const wchar_t* name, const wvstring& value) {
    if (!value.empty()) out += wvstring(L", \"") + name + L"\": \"" + EscapeJsonText(value) + L"\"";
  };
  auto flag = [&](const wchar_t* name, bool value) {
    if (value) out += wvstring(L", \"") + name + L"\": true";
  };
  number(L"modifiers", e.modifiers);
  number(L"timestamp", e.timestamp);
  text(L"text", e.text);
  text(L"unmodifiedtext", e.unmodifiedtext);
  text(L"keyIdentifier", e.keyIdentifier);
  text(L"code", e.code);
  text(L"key", e.key);
  number(L"windowsVirtualKeyCode", e.windowsVirtualKeyCode);
  number(L"nativeVirtualKeyCode", e.nativeVirtualKeyCode);
  flag(L"autoRepeat", e.autoRepeat);
  flag(L"isKeypad", e.isKeypad);
  flag(L"isSystemKey", e.isSystemKey);
  number(L"location", e.location);
  return out + L"}";
}

wvstring ClearDataForOriginParameters(std::wstring_view aOrigin, TWVClearDataStorageTypes aStorageTypes) {
  // The origin is escaped: pasted in raw, a quotation mark in it would break
  // the parameters or smuggle in members of its own.
  return L"{\"origin\": " + Utf8ToWide(json::Write(json::Value::String(aOrigin))) + L", \"storageTypes\": \"" +
         kStorageTypes[aStorageTypes <= cdstAll ? aStorageTypes : cdstAll] + L"\"}";
}

// Only ASCII letters, digits and kAllowed survive, so non-ASCII letters are dropped. Truncation to
// 64 happens before trimming, so the result can be shorter than 64. For example, " my.profile. "
// becomes " my.profile". Input made only of spaces and periods gives empty text.
wvstring FilterProfileName(std::wstring_view aName) {
  static constexpr std::wstring_view kAllowed = L" #$()+-.@_~";
  wvstring out;
  for (wchar_t c : aName) {
    bool alnum = (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
    if (alnum || kAllowed.find(c) != std::wstring_view::npos) out += c;
  }
  if (out.size() > 64) out.resize(64);
  while (!out.empty() && (out.back() == L' ' || out.back() == L'.')) out.pop_back();
  return out;
}

}  // namespace qh

/*
 * Forwards Complete to the engine deferral's version-1 interface and returns EngineCall's answer.
 */
#include "browser/wrappers/deferral.h"

namespace qh {

TCoreWebView2Deferral::TCoreWebView2Deferral(ICoreWebView2Deferral* aBaseIntf) : TWVWrapper(aBaseIntf) {}

bool TCoreWebView2Deferral::Complete() { return EngineCall(Intf<1>(), &ICoreWebView2Deferral::Complete); }

}  // namespace qh

#pragma once
#include "browser/wrappers/wrapper.h"

namespace qh {

// A deferral with which a handler finishes its event later.
class TCoreWebView2Deferral : public TWVWrapper<ICoreWebView2Deferral> {
public:
  explicit TCoreWebView2Deferral(ICoreWebView2Deferral* aBaseIntf);

  // Freeing the wrapper never completes the deferral: only this does.
  bool Complete();
};

}  // namespace qh

#pragma once
#include <cstdint>

#include "browser/wrappers/wrapper.h"

namespace qh {

// The window a page asked for when it opened a new one.
struct TWVWindowFeatures {
  bool HasPosition = false;
  bool HasSize = false;
  uint32_t Left = 0;
  uint32_t Top = 0;
  uint32_t Width = 0;
  uint32_t Height = 0;
  bool ShouldDisplayMenuBar = false;
  bool ShouldDisplayStatus = false;
  bool ShouldDisplayToolbar = false;
  bool ShouldDisplayScrollBars = false;
};

class TCoreWebView2WindowFeatures : public TWVWrapper<ICoreWebView2WindowFeatures> {
public:
  explicit TCoreWebView2WindowFeatures(ICoreWebView2WindowFeatures* aBaseIntf);

  bool HasPosition() const;
  bool HasSize() const;
  uint32_t Left() const;
  uint32_t Top() const;
  uint32_t Width() const;
  uint32_t Height() const;
  bool ShouldDisplayMenuBar() const;
  bool ShouldDisplayStatus() const;
  bool ShouldDisplayToolbar() const;
  bool ShouldDisplayScrollBars() const;

  // Every field from its own read; one the engine refuses keeps its default.
  void CopyToRecord(TWVWindowFeatures& aWindowFeatures) const;
};

}  // namespace qh

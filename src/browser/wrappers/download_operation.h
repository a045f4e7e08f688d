#pragma once
#include <cstdint>

#include "browser/events.h"
#include "browser/handlers.h"
#include "browser/wrappers/wrapper.h"

namespace qh {

// One download with its progress events. Each event reaches the browser
// component with the id given at creation, which tells the downloads apart.
class TCoreWebView2DownloadOperation : public TWVWrapper<ICoreWebView2DownloadOperation> {
public:
  TCoreWebView2DownloadOperation(ICoreWebView2DownloadOperation* aBaseIntf, int32_t aDownloadID);
  ~TCoreWebView2DownloadOperation();

  int32_t DownloadID() const { return FDownloadID; }
  wvstring URI() const;
  wvstring ContentDisposition() const;
  wvstring MimeType() const;
  int64_t TotalBytesToReceive() const;
  int64_t BytesReceived() const;
  // The engine's estimate as a local date-time; 0 when there is none.
  TDateTime EstimatedEndTime() const;
  wvstring ResultFilePath() const;
  TWVDownloadState State() const;
  TWVDownloadInterruptReason InterruptReason() const;
  bool CanResume() const;

  bool AddAllBrowserEvents(IWVBrowserEvents* aBrowserComponent);
  bool Cancel();
  bool Pause();
  bool Resume();

private:
  using TVersions = TWVWrapper<ICoreWebView2DownloadOperation>;
  using TEvents = TWVEventTable<
      QH_WV_EVENT(TVersions, 1, TCoreWebView2BytesReceivedChangedEventHandler, BytesReceivedChanged),
      QH_WV_EVENT(TVersions, 1, TCoreWebView2EstimatedEndTimeChangedEventHandler, EstimatedEndTimeChanged),
      QH_WV_EVENT(TVersions, 1, TCoreWebView2StateChangedEventHandler, StateChanged)>;

  TEvents FEvents;
  int32_t FDownloadID;
};

}  // namespace qh

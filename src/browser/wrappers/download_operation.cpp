/*
 * Implements the wrapper for a single download. Most properties come from QH_WV_READ macros on
 * interface version 1; URI uses get_Uri under another name, and the end-time text is turned into a
 * local date-time. Event subscription hands the download id to the event table, so the component
 * can tell this download's callbacks apart. The destructor unsubscribes before the interfaces are
 * released.
 */
#include "browser/wrappers/download_operation.h"

#include "browser/date_time.h"

namespace qh {

TCoreWebView2DownloadOperation::TCoreWebView2DownloadOperation(ICoreWebView2DownloadOperation* aBaseIntf,
                                                               int32_t aDownloadID)
    : TWVWrapper(aBaseIntf), FDownloadID(aDownloadID) {}

TCoreWebView2DownloadOperation::~TCoreWebView2DownloadOperation() {
  // Runs before ReleaseVersions, because removing a subscription needs the interface that made it.
  FEvents.RemoveAll(*this);
  ReleaseVersions();
  FDownloadID = 0;
}

QH_WV_READ(TCoreWebView2DownloadOperation, wvstring, ContentDisposition, 1)
QH_WV_READ(TCoreWebView2DownloadOperation, wvstring, MimeType, 1)
QH_WV_READ(TCoreWebView2DownloadOperation, int64_t, TotalBytesToReceive, 1)
QH_WV_READ(TCoreWebView2DownloadOperation, int64_t, BytesReceived, 1)
QH_WV_READ(TCoreWebView2DownloadOperation, wvstring, ResultFilePath, 1)
QH_WV_READ(TCoreWebView2DownloadOperation, TWVDownloadState, State, 1)
QH_WV_READ(TCoreWebView2DownloadOperation, TWVDownloadInterruptReason, InterruptReason, 1)
QH_WV_READ(TCoreWebView2DownloadOperation, bool, CanResume, 1)

QH_WV_READ_FROM(TCoreWebView2DownloadOperation, wvstring, URI, 1, get_Uri)

TDateTime TCoreWebView2DownloadOperation::EstimatedEndTime() const {
  // The engine gives the estimate as ISO 8601 text, and ISO8601ToLocalDateTime converts it to
  // local time.
  return ISO8601ToLocalDateTime(EngineRead<wvstring>(Intf<1>(), &ICoreWebView2DownloadOperation::get_EstimatedEndTime));
}

bool TCoreWebView2DownloadOperation::AddAllBrowserEvents(IWVBrowserEvents* aBrowserComponent) {
  // The table subscribes the three version-1 events in declaration order, each carrying
  // FDownloadID.
  return FEvents.AddAll(*this, aBrowserComponent, FDownloadID);
}

bool TCoreWebView2DownloadOperation::Cancel() {
  return EngineCall(Intf<1>(), &ICoreWebView2DownloadOperation::Cancel);
}

bool TCoreWebView2DownloadOperation::Pause() { return EngineCall(Intf<1>(), &ICoreWebView2DownloadOperation::Pause); }

bool TCoreWebView2DownloadOperation::Resume() {
  return EngineCall(Intf<1>(), &ICoreWebView2DownloadOperation::Resume);
}

}  // namespace qh

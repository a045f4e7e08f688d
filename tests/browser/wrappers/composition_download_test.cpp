// The composition-controller, shared-buffer and download-operation wrappers
// against the stand-in.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/com_object.h"
#include "browser/date_time.h"
#include "browser/standin_wrapper_fixture.h"
#include "browser/wrappers/composition_controller.h"
#include "browser/wrappers/download_operation.h"
#include "browser/wrappers/shared_buffer.h"
#include "standin/engine/composition_controller.h"
#include "standin/engine/event_args.h"

namespace qh::test {
namespace {

// Dragged data that nobody reads: the stand-in only asks whether there is any.
class NoData final : public TWVInterfacedObject<IDataObject> {
public:
  // Each method refuses; the object also serves below as a root visual target, where only its
  // identity is compared.
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
};

using CompositionControllerWrapper = StandinWrapperTest;

// With every version the drag calls pass on the engine's code and effect; under a cap of 2 they
// succeed with effect 0 and record nothing.
TEST_F(CompositionControllerWrapper, DragsAnswerTheEnginesCodeAndEffect) {
  auto raw = qh::standin::Make<qh::standin::CompositionController>();
  auto data = MakeComObject<NoData>();
  TCoreWebView2CompositionController controller(raw.get());
  // Preset to 99 so each check shows the wrapper wrote the effect rather than left it.
  uint32_t effect = 99;
  EXPECT_EQ(S_OK, controller.DragEnter(data.get(), MK_LBUTTON, POINT{5, 5}, effect));
  EXPECT_EQ(static_cast<uint32_t>(DROPEFFECT_COPY), effect);
  effect = 99;
  EXPECT_EQ(S_OK, controller.DragOver(MK_LBUTTON, POINT{6, 6}, effect));
  EXPECT_EQ(static_cast<uint32_t>(DROPEFFECT_COPY), effect);
  EXPECT_EQ(S_OK, controller.Drop(data.get(), 0, POINT{6, 6}, effect));
  EXPECT_EQ(static_cast<uint32_t>(DROPEFFECT_COPY), effect);
  EXPECT_EQ(S_OK, controller.DragLeave());

  // The engine's own failure comes back unchanged.
  control->FailCall(L"ICoreWebView2CompositionController3::DragOver", E_UNEXPECTED);
  effect = 99;
  EXPECT_EQ(E_UNEXPECTED, controller.DragOver(0, POINT{}, effect));
  // Even on failure the wrapper writes 0 into the effect.
  EXPECT_EQ(0u, effect);

  // Without version 3: success with no drop effect, and no engine call.
  control->Reset();
  // The cap hides version 3; a new wrapper is made after it so its queries see only version 2.
  control->SetVersionCap(L"ICoreWebView2CompositionController", 2);
  TCoreWebView2CompositionController old(raw.get());
  // Cleared after the wrapper is built, so the check at the end covers only the four drag calls.
  ClearCalls();
  effect = 99;
  EXPECT_EQ(S_OK, old.DragOver(0, POINT{1, 1}, effect));
  EXPECT_EQ(0u, effect);
  effect = 99;
  EXPECT_EQ(S_OK, old.DragEnter(data.get(), 0, POINT{1, 1}, effect));
  EXPECT_EQ(0u, effect);
  EXPECT_EQ(S_OK, old.Drop(data.get(), 0, POINT{1, 1}, effect));
  EXPECT_EQ(S_OK, old.DragLeave());
  // An empty list shows none of the four calls reached the engine.
  EXPECT_EQ(std::vector<std::wstring>{}, Calls());
}

TEST_F(CompositionControllerWrapper, InputTargetAndEventsReachTheEngine) {
  auto raw = qh::standin::Make<qh::standin::CompositionController>();
  // A baseline, so only the subscriptions this wrapper adds are measured.
  const long before = LiveSubscriptions();
  {
    TCoreWebView2CompositionController controller(raw.get());
    auto target = MakeComObject<NoData>();
    controller.SetRootVisualTarget(target.get());
    EXPECT_EQ(static_cast<IUnknown*>(target.get()), controller.RootVisualTarget().get());
    EXPECT_NE(nullptr, controller.Cursor());
    EXPECT_EQ(32512u, controller.SystemCursorID());
    // 0x0201 is recorded in decimal as 513, with the point written as (7,8).
    EXPECT_TRUE(controller.SendMouseInput(0x0201, 1, 0, POINT{7, 8}));
    EXPECT_EQ(1u, CallsTo(L"ICoreWebView2CompositionController::SendMouseInput(513, 1, 0, (7,8))").size());
    // A null pointer-info argument makes the call report failure.
    EXPECT_FALSE(controller.SendPointerInput(1, nullptr));
    EXPECT_EQ(1u, controller.GetNonClientRegionAtPoint(POINT{1, 1}));
    EXPECT_FALSE(controller.QueryNonClientRegion(2)) << "the stand-in keeps no regions";
    EXPECT_FALSE(controller.AutomationProvider());

    // The first call adds two subscriptions; the second reports false and the count at the next
    // line shows it added none.
    EXPECT_TRUE(controller.AddAllBrowserEvents(&component));
    EXPECT_FALSE(controller.AddAllBrowserEvents(&component));
    EXPECT_EQ(before + 2, LiveSubscriptions());
  }
  // Destroying the wrapper removes both subscriptions.
  EXPECT_EQ(before, LiveSubscriptions());

  // Under a cap of 3 only one subscription is made, the call reports false, and the region lookup
  // answers 0.
  control->SetVersionCap(L"ICoreWebView2CompositionController", 3);
  {
    TCoreWebView2CompositionController controller(raw.get());
    EXPECT_FALSE(controller.AddAllBrowserEvents(&component)) << "the region event needs version 4";
    EXPECT_EQ(before + 1, LiveSubscriptions());
    EXPECT_EQ(0u, controller.GetNonClientRegionAtPoint(POINT{1, 1}));
  }
  EXPECT_EQ(before, LiveSubscriptions());
}

using SharedBufferWrapper = StandinWrapperTest;

TEST_F(SharedBufferWrapper, GivesTheMemoryTheEngineShares) {
  BrowserSession& browser = Browser();
  ASSERT_TRUE(browser.ready());
  ComPtr<ICoreWebView2SharedBuffer> raw;
  // Asks the environment for a 64-byte buffer through version 12, then wraps it.
  ASSERT_EQ(S_OK, browser.environment.query<ICoreWebView2Environment12>()->CreateSharedBuffer(64, raw.put()));
  TCoreWebView2SharedBuffer buffer(raw.get());
  EXPECT_EQ(64u, buffer.Size());
  EXPECT_NE(nullptr, buffer.FileMappingHandle());
  BYTE* memory = buffer.Buffer();
  ASSERT_NE(nullptr, memory);
  // Six bytes with no terminator; the read below is sized to match and the string is built from
  // the returned count.
  std::memcpy(memory, "shared", 6);
  ComPtr<IStream> stream = buffer.OpenStream();
  ASSERT_TRUE(stream);
  char read[6] = {};
  ULONG count = 0;
  stream->Read(read, sizeof read, &count);
  EXPECT_EQ("shared", std::string(read, count));

  // After Close the size reads 0, the memory is null and no stream opens.
  EXPECT_TRUE(buffer.Close());
  EXPECT_EQ(0u, buffer.Size());
  EXPECT_EQ(nullptr, buffer.Buffer());
  EXPECT_FALSE(buffer.OpenStream());
}

using DownloadOperationWrapper = StandinWrapperTest;

TEST_F(DownloadOperationWrapper, KeepsItsIdAndRemovesItsSubscriptions) {
  auto raw = qh::standin::Make<qh::standin::DownloadOperation>(L"https://example.com/a.zip", L"application/zip",
                                                               2048, L"C:\\Downloads\\a.zip");
  const long before = LiveSubscriptions();
  {
    // The id is passed to the wrapper, not read from the engine.
    TCoreWebView2DownloadOperation download(raw.get(), 7);
    EXPECT_EQ(7, download.DownloadID());
    EXPECT_TRUE(download.AddAllBrowserEvents(&component));
    EXPECT_FALSE(download.AddAllBrowserEvents(&component));
    // Three subscriptions; the repeated call reports false without adding more.
    EXPECT_EQ(before + 3, LiveSubscriptions());
    EXPECT_EQ(7, download.DownloadID());

    EXPECT_EQ(L"https://example.com/a.zip", download.URI());
    EXPECT_EQ(L"application/zip", download.MimeType());
    EXPECT_EQ(2048, download.TotalBytesToReceive());
    EXPECT_EQ(L"C:\\Downloads\\a.zip", download.ResultFilePath());
    EXPECT_EQ(static_cast<uint32_t>(COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS), download.State());
    // Cancelling leaves the download interrupted by the user and not resumable.
    EXPECT_TRUE(download.Cancel());
    EXPECT_EQ(static_cast<uint32_t>(COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED), download.State());
    EXPECT_EQ(static_cast<uint32_t>(COREWEBVIEW2_DOWNLOAD_INTERRUPT_REASON_USER_CANCELED), download.InterruptReason());
    EXPECT_FALSE(download.CanResume());
  }
  EXPECT_EQ(before, LiveSubscriptions());
}

TEST_F(DownloadOperationWrapper, EstimatedEndTimeIsLocalTimeOrZeroWithoutAReadableEstimate) {
  auto raw = qh::standin::Make<qh::standin::DownloadOperation>(L"https://example.com/a.zip", L"", 0, L"");
  TCoreWebView2DownloadOperation download(raw.get(), 1);
  struct Case {
    const wchar_t* text;
    bool readable;
  };
  const Case cases[] = {
      {L"2024-05-01T10:00:00Z", true},
      {L"2024-05-01T10:00:00.5+02:00", true},
      {L"", false},
      {L"soon", false},
      {L"2024-05-01", false},
  };
  for (const Case& test : cases) {
    // Each wide character is copied into a char, which keeps these plain texts readable in failure
    // output.
    SCOPED_TRACE(testing::Message() << std::string(test.text, test.text + wcslen(test.text)));
    raw->SetEstimatedEndTime(test.text);
    // The expected value comes from the same conversion the wrapper uses; an unreadable text must
    // give 0.
    TDateTime expected = test.readable ? ISO8601ToLocalDateTime(test.text) : 0;
    EXPECT_EQ(expected, download.EstimatedEndTime());
    // A readable estimate gives a value above 40000 and an unreadable one 0, so the two cases
    // cannot be confused.
    EXPECT_EQ(test.readable, expected > 40000);
  }
  // A wrapper over no download also answers 0.
  EXPECT_EQ(0.0, TCoreWebView2DownloadOperation(nullptr, 2).EstimatedEndTime());
}

}  // namespace
}  // namespace qh::test

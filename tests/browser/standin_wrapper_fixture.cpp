#include "browser/standin_wrapper_fixture.h"

#include <algorithm>
#include <atomic>
#include <sstream>

#include "common/com_object.h"
#include "standin/engine/control_state.h"
#include "standin/engine/environment.h"

namespace qh::test {

bool RecordingBrowserComponent::Heard(const std::wstring& name) const {
  return std::find(calls.begin(), calls.end(), name) != calls.end();
}

class TaskMemoryWatch::Spy final : public TWVInterfacedObject<IMallocSpy> {
public:
  SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T request) override { return request; }
  // Counts only successful allocations; a failed one passes its null result through.
  void* STDMETHODCALLTYPE PostAlloc(void* actual) override {
    if (actual) {
      ++allocated;
      ++outstanding;
    }
    return actual;
  }
  void* STDMETHODCALLTYPE PreFree(void* request, BOOL spyed) override {
    // spyed is true only for blocks allocated while a spy was registered, so frees of older blocks
    // leave the count alone; reallocations pass through uncounted.
    if (request && spyed) --outstanding;
    return request;
  }
  void STDMETHODCALLTYPE PostFree(BOOL) override {}
  SIZE_T STDMETHODCALLTYPE PreRealloc(void* request, SIZE_T size, void** newRequest, BOOL) override {
    *newRequest = request;
    return size;
  }
  void* STDMETHODCALLTYPE PostRealloc(void* actual, BOOL) override { return actual; }
  void* STDMETHODCALLTYPE PreGetSize(void* request, BOOL) override { return request; }
  SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T actual, BOOL) override { return actual; }
  void* STDMETHODCALLTYPE PreDidAlloc(void* request, BOOL) override { return request; }
  int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int actual) override { return actual; }
  void STDMETHODCALLTYPE PreHeapMinimize() override {}
  void STDMETHODCALLTYPE PostHeapMinimize() override {}

  std::atomic<long> allocated{0};
  std::atomic<long> outstanding{0};
};

TaskMemoryWatch::TaskMemoryWatch() : spy_(new Spy) {
  // A failed registration is only a non-fatal expectation, so the test carries on with both counts
  // left at zero.
  EXPECT_EQ(S_OK, CoRegisterMallocSpy(spy_));
}

TaskMemoryWatch::~TaskMemoryWatch() {
  // Revoked before the release so the allocator stops calling into the spy first.
  CoRevokeMallocSpy();
  spy_->Release();
}

long TaskMemoryWatch::Outstanding() const { return spy_->outstanding; }
long TaskMemoryWatch::Allocated() const { return spy_->allocated; }

void StandinWrapperTest::SetUp() {
  ASSERT_EQ(S_OK, qh::standin::GetControl(control.put()));
  control->Reset();
}

void StandinWrapperTest::TearDown() {
  // The browser goes first so its shutdown runs before the control is reset for the next test.
  browser_.reset();
  control->Reset();
}

BrowserSession& StandinWrapperTest::Browser() {
  if (!browser_) browser_ = NewBrowser();
  return *browser_;
}

std::unique_ptr<BrowserSession> StandinWrapperTest::NewBrowser() {
  auto browser = std::make_unique<BrowserSession>(&qh::standin::StartEnvironmentCreation, scratch_.str());
  // Only an expectation, so callers still check ready() before using the browser.
  EXPECT_TRUE(browser->ready());
  return browser;
}

long StandinWrapperTest::LiveSubscriptions() const {
  // Stays -1 if the control does not write a count.
  LONG count = -1;
  control->GetLiveSubscriptionCount(&count);
  return count;
}

std::vector<std::wstring> StandinWrapperTest::Calls() const {
  LPWSTR text = nullptr;
  control->GetCalls(&text);
  std::wistringstream lines(TakeString(text));
  std::vector<std::wstring> calls;
  // Empty lines, such as the one after a trailing newline, are dropped.
  for (std::wstring line; std::getline(lines, line);)
    if (!line.empty()) calls.push_back(line);
  return calls;
}

std::vector<std::wstring> StandinWrapperTest::CallsTo(const std::wstring& prefix) const {
  std::vector<std::wstring> calls = Calls();
  // rfind at position 0 only matches a prefix; an empty prefix keeps every call.
  std::erase_if(calls, [&](const std::wstring& call) { return call.rfind(prefix, 0) != 0; });
  return calls;
}

// Clears through the in-process ControlState rather than through the control interface.
void StandinWrapperTest::ClearCalls() { qh::standin::ControlState::Get().ClearCalls(); }

}  // namespace qh::test

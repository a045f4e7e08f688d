#pragma once
// What the engine wrappers' tests share: a browser of the stand-in engine made
// in-process, the stand-in's control, a browser component that notes which of
// its methods the engine reached, and a watch on the COM task allocator.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "browser/events.h"
#include "common/com_ptr.h"
#include "standin/browser_session.h"
#include "standin/engine/control.h"
#include "support/scratch.h"

namespace qh::test {

// A browser component that only notes which of its methods were called.
class RecordingBrowserComponent : public IWVBrowserEvents {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  TWVEventsLinkRef<IWVBrowserEvents> EventsLink() override { return link_.Link(); }

// The event table names every parameter; only the method's name is noted.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define QH_NOTE_BROWSER_EVENT(name, parameters) \
  HRESULT STDMETHODCALLTYPE name parameters override { return Note(L"" #name); }
  QH_WV_BROWSER_EVENTS(QH_NOTE_BROWSER_EVENT)
#undef QH_NOTE_BROWSER_EVENT
#pragma GCC diagnostic pop

  bool Heard(const std::wstring& name) const;
  std::vector<std::wstring> calls;

private:
  HRESULT Note(const wchar_t* name) {
    calls.push_back(name);
    return S_OK;
  }
  TWVEventsLinkOwner<IWVBrowserEvents> link_{this};
};

// Counts the blocks of the COM task allocator allocated and not yet freed while
// it watches.
class TaskMemoryWatch {
public:
  TaskMemoryWatch();
  ~TaskMemoryWatch();
  TaskMemoryWatch(const TaskMemoryWatch&) = delete;
  TaskMemoryWatch& operator=(const TaskMemoryWatch&) = delete;

  long Outstanding() const;
  long Allocated() const;

private:
  class Spy;
  Spy* spy_;
};

class StandinWrapperTest : public testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // The browser, made on first use; the control's caps apply to what the
  // wrappers ask for afterwards.
  BrowserSession& Browser();
  // Another browser of its own, for a test that closes it.
  std::unique_ptr<BrowserSession> NewBrowser();
  long LiveSubscriptions() const;
  // The calls the host made since the last Reset or ClearCalls, one per entry.
  std::vector<std::wstring> Calls() const;
  // Only the calls whose text begins with `prefix`.
  std::vector<std::wstring> CallsTo(const std::wstring& prefix) const;
  void ClearCalls();

  ComPtr<IQuillhavenStandinControl> control;
  RecordingBrowserComponent component;

private:
  ScratchFolder scratch_;
  std::unique_ptr<BrowserSession> browser_;
};

}  // namespace qh::test

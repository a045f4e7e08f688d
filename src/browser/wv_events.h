#pragma once
#include <windows.h>
#include <unknwn.h>

#include <memory>

// Engine interfaces named below (declared in the engine header set).
struct ICoreWebView2Environment;
struct ICoreWebView2BrowserProcessExitedEventArgs;

namespace qh {

// Handler objects reach their owner through this link instead of a plain
// pointer: the engine may call a handler after its owner is gone (a completion
// that arrives late), and the owner clears the link when it dies, so such a
// call finds nobody.
template <class Events>
class TWVEventsLink {
public:
  explicit TWVEventsLink(Events* target) : target_(target) {}
  Events* Target() const { return target_; }
  void Clear() { target_ = nullptr; }

private:
  Events* target_;
};

template <class Events>
using TWVEventsLinkRef = std::shared_ptr<TWVEventsLink<Events>>;

// Held by the owner of an events interface: makes the link, clears it on death.
template <class Events>
class TWVEventsLinkOwner {
public:
  explicit TWVEventsLinkOwner(Events* owner)
      : link_(std::make_shared<TWVEventsLink<Events>>(owner)) {}
  ~TWVEventsLinkOwner() { link_->Clear(); }
  TWVEventsLinkOwner(const TWVEventsLinkOwner&) = delete;
  TWVEventsLinkOwner& operator=(const TWVEventsLinkOwner&) = delete;
  const TWVEventsLinkRef<Events>& Link() const { return link_; }

private:
  TWVEventsLinkRef<Events> link_;
};

// How the environment's handler objects report back to the engine loader. Not
// reference counted: the loader's life belongs to its owner.
struct IWVLoaderEvents : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE EnvironmentCompleted(HRESULT aErrorCode,
                                                         ICoreWebView2Environment* aEnvironment) = 0;
  virtual HRESULT STDMETHODCALLTYPE NewBrowserVersionAvailable(ICoreWebView2Environment* aSender,
                                                               IUnknown* aArgs) = 0;
  virtual HRESULT STDMETHODCALLTYPE BrowserProcessExited(
      ICoreWebView2Environment* aSender, ICoreWebView2BrowserProcessExitedEventArgs* aArgs) = 0;
  virtual HRESULT STDMETHODCALLTYPE ProcessInfosChanged(ICoreWebView2Environment* aSender,
                                                        IUnknown* aArgs) = 0;
  // Not an engine call: the link that handler objects keep.
  virtual TWVEventsLinkRef<IWVLoaderEvents> EventsLink() = 0;
};

}  // namespace qh

__CRT_UUID_DECL(qh::IWVLoaderEvents, 0x7c4be0fc, 0xc9be, 0x4960, 0xb4, 0x56, 0x15, 0xff, 0x4c,
                0xf7, 0x85, 0xd0)

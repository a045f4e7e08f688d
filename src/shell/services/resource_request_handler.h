#pragma once
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

struct ICoreWebView2WebResourceRequestedEventArgs;

namespace qh {

class ContentStore;
class TCoreWebView2Environment;
class TWVBrowserBase;
struct ResourceAnswer;

// The main window's answers to the browser's "file:///" requests: from the
// content store, else from the disk beside the executable, made into the
// engine's response through the browser's environment. It needs no window, so
// tests and the bench drive it with the engine's arguments alone.
class ResourceRequestHandler {
public:
  // The environment is asked for at each request: the browser has one only
  // once it is created.
  using EnvironmentSource = std::function<TCoreWebView2Environment*()>;

  // The answer to one address: nothing leaves the request unanswered.
  using Answerer = std::function<std::optional<ResourceAnswer>(const std::wstring& uri)>;

  ResourceRequestHandler(const ContentStore& store, std::filesystem::path exeFolder,
                         EnvironmentSource environment);
  // Answers as `answerer` says (a pop-up's, from the main window's store).
  ResourceRequestHandler(Answerer answerer, EnvironmentSource environment);

  // Sets the answer on the arguments; leaves them alone for an address that is
  // not "file:///" or when no response can be made. Throws nothing.
  void Handle(ICoreWebView2WebResourceRequestedEventArgs* args) const noexcept;

private:
  Answerer answerer_;
  EnvironmentSource environment_;
};

// Brings every file address the page asks for to the handler: the local ones
// to be served, and those that name another machine to be refused before the
// engine would open them over the network.
void FilterFileAddresses(TWVBrowserBase& browser);

}  // namespace qh

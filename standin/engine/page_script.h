#pragma once
// The page's part in a whole-program test: the steps of the file that
// QUILLHAVEN_STANDIN_SCRIPT names, played after each completed navigation (or
// at a document's DOMContentLoaded).
#include <windows.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qh::standin {

class WebView;

class PageScript {
public:
  struct Step {
    std::string kind;      // "post", "postJson", "waitScript", "waitFile", "endLoad", "navigate", "replaceState",
                           // "serve", "raise", "dropFiles" or "dropText"
    std::wstring text;     // message, fragment, file, address, event name or dropped text
    std::vector<std::wstring> paths;  // the dropped files
    std::string json;      // the JSON message, or the event's or the served answer's arguments
    int timeoutMs = 10000;
    int delayMs = 0;       // a navigation's answer comes this much later
  };
  struct Entry {
    std::wstring match;    // played when the address contains this (empty: always)
    int webView = -1;      // only for this web view (-1: any)
    bool repeat = false;   // played again on later navigations
    bool atContentLoaded = false;  // played at the document's DOMContentLoaded, not at the load's end
    bool played = false;
    std::vector<Step> steps;
  };

  // Null when the variable names no file; a file that does not parse gives an
  // empty script (and a record line saying so).
  static std::unique_ptr<PageScript> FromEnvironment(int webViewIndex);
  static std::vector<Entry> Parse(const std::string& json, bool* valid);

  void OnContentLoaded(WebView& view, const std::wstring& uri);
  void OnNavigationCompleted(WebView& view, const std::wstring& uri);
  void OnScriptExecuted(WebView& view, const std::wstring& script);

private:
  // Queues the steps of the entries that play at this point of a load.
  void Play(WebView& view, const std::wstring& uri, bool contentLoaded);
  void Run(WebView& view);
  // Looks for the file again shortly, until it is there or the time has
  // passed; then plays on.
  void PollForFile(WebView& view, const std::wstring& file, ULONGLONG until);

  int webViewIndex_ = 0;
  std::vector<Entry> entries_;
  std::deque<Step> queue_;
  std::optional<std::wstring> waitingFor_;
  bool waitingForFile_ = false;
  // Scripts the host ran since the last wait: a host that answers a posted
  // message at once has run its reply before the next wait begins.
  std::vector<std::wstring> runSinceWait_;
  UINT_PTR timeout_ = 0;
};

}  // namespace qh::standin

/*
 * Plays a JSON script of page actions, named by QUILLHAVEN_STANDIN_SCRIPT, against one web view.
 * Parse turns the script into entries, each tied to DOMContentLoaded or NavigationCompleted and
 * optionally to a view index and a piece of URI text. OnContentLoaded and OnNavigationCompleted
 * call Play, which appends the matching entries' steps to queue_ and posts Run. Run performs steps
 * until it reaches a wait. A waitScript wait is released by OnScriptExecuted or by its timeout,
 * and a waitFile wait by PollForFile. Each resumption goes back through the dispatcher while
 * holding a ComPtr to the view.
 */
#include "standin/engine/page_script.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "common/text.h"
#include "common/text_file.h"
#include "standin/engine/drag_drop.h"
#include "standin/engine/record.h"
#include "standin/engine/web_view.h"

namespace qh::standin {
namespace {

// Compact JSON text of any value, used for postJson bodies and for the args of raise and serve
// steps.
std::string ValueAsJson(const rapidjson::Value& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  return std::string(buffer.GetString(), buffer.GetSize());
}

// An absent or non-string member reads as empty, and an empty match lets the entry fit any URI in
// Play.
std::wstring MemberText(const rapidjson::Value& object, const char* name) {
  auto member = object.FindMember(name);
  return member != object.MemberEnd() && member->value.IsString() ? Utf8ToWide(member->value.GetString()) : L"";
}

// Every kind in the list is checked, so an object that names two kinds keeps the later one. A kind
// whose value has the wrong type rejects the whole step, while postJson takes any JSON value.
// timeoutMs and delayMs are read only when they are integers; otherwise the Step keeps its own
// values.
std::optional<PageScript::Step> ParseStep(const rapidjson::Value& value) {
  if (!value.IsObject()) return std::nullopt;
  PageScript::Step step;
  for (const char* kind : {"post", "postJson", "waitScript", "waitFile", "endLoad", "navigate", "replaceState", "serve",
                           "raise", "dropFiles", "dropText"}) {
    auto member = value.FindMember(kind);
    if (member == value.MemberEnd()) continue;
    step.kind = kind;
    if (step.kind == "postJson") {
      step.json = ValueAsJson(member->value);
    } else if (step.kind == "dropFiles") {
      if (!member->value.IsArray()) return std::nullopt;
      for (const auto& path : member->value.GetArray()) {
        if (!path.IsString()) return std::nullopt;
        step.paths.push_back(Utf8ToWide(std::string_view(path.GetString(), path.GetStringLength())));
      }
    } else if (member->value.IsString()) {
      step.text = Utf8ToWide(member->value.GetString());
    } else {
      return std::nullopt;
    }
  }
  if (step.kind.empty()) return std::nullopt;
  auto arguments = value.FindMember("args");
  // A raise or serve step without args carries the empty object {}.
  if (step.kind == "raise" || step.kind == "serve") step.json = arguments != value.MemberEnd() ? ValueAsJson(arguments->value) : "{}";
  auto timeout = value.FindMember("timeoutMs");
  if (timeout != value.MemberEnd() && timeout->value.IsInt()) step.timeoutMs = timeout->value.GetInt();
  auto delay = value.FindMember("delayMs");
  if (delay != value.MemberEnd() && delay->value.IsInt()) step.delayMs = delay->value.GetInt();
  return step;
}

}  // namespace

// A parse error or a top-level non-array gives no entries and sets valid to false. Items that are
// not objects are skipped without marking the script invalid. An unknown at value such as "load",
// or a bad step, marks the script invalid, but the entry is still kept. In that case it plays at
// NavigationCompleted with its good steps.
std::vector<PageScript::Entry> PageScript::Parse(const std::string& json, bool* valid) {
  std::vector<Entry> entries;
  rapidjson::Document document;
  document.Parse(json.c_str());
  *valid = !document.HasParseError() && document.IsArray();
  if (!*valid) return entries;
  for (const auto& item : document.GetArray()) {
    if (!item.IsObject()) continue;
    Entry entry;
    entry.match = MemberText(item, "match");
    auto webView = item.FindMember("webView");
    if (webView != item.MemberEnd() && webView->value.IsInt()) entry.webView = webView->value.GetInt();
    auto repeat = item.FindMember("repeat");
    // Only a JSON true repeats the entry; any other value lets it play at most once.
    entry.repeat = repeat != item.MemberEnd() && repeat->value.IsBool() && repeat->value.GetBool();
    // A moment the engine does not know, or no text at all, would otherwise
    // play the entry at the default one and hide the test's mistake.
    auto at = item.FindMember("at");
    if (at != item.MemberEnd()) {
      const std::wstring moment = at->value.IsString() ? Utf8ToWide(at->value.GetString()) : L"";
      entry.atContentLoaded = moment == L"domContentLoaded";
      if (!entry.atContentLoaded && moment != L"navigationCompleted") *valid = false;
    }
    auto steps = item.FindMember("steps");
    if (steps != item.MemberEnd() && steps->value.IsArray()) {
      for (const auto& stepValue : steps->value.GetArray()) {
        if (auto step = ParseStep(stepValue)) {
          entry.steps.push_back(std::move(*step));
        } else {
          *valid = false;
        }
      }
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// No variable means no script object at all. An unreadable file or invalid JSON still produces a
// script, possibly with no entries, and writes a scriptError line naming the file.
std::unique_ptr<PageScript> PageScript::FromEnvironment(int webViewIndex) {
  std::wstring path = GetEnvironmentText(L"QUILLHAVEN_STANDIN_SCRIPT");
  if (path.empty()) return nullptr;
  auto script = std::make_unique<PageScript>();
  script->webViewIndex_ = webViewIndex;
  bool valid = false;
  if (auto bytes = ReadFileBytes(path)) script->entries_ = Parse(*bytes, &valid);
  if (!valid) RecordLine("scriptError").Add("file", path).Write();
  return script;
}

void PageScript::OnContentLoaded(WebView& view, const std::wstring& uri) { Play(view, uri, true); }

void PageScript::OnNavigationCompleted(WebView& view, const std::wstring& uri) { Play(view, uri, false); }

// An entry is queued when all of these hold: its moment matches, it has not played yet or may
// repeat, its webView is negative or equals this view's index, and its match text occurs in the
// URI. Its steps go after anything still queued, so a wait left over from an earlier load holds
// them back too.
void PageScript::Play(WebView& view, const std::wstring& uri, bool contentLoaded) {
  bool queued = false;
  for (Entry& entry : entries_) {
    if (entry.atContentLoaded != contentLoaded) continue;
    if (entry.played && !entry.repeat) continue;
    if (entry.webView >= 0 && entry.webView != webViewIndex_) continue;
    if (!entry.match.empty() && uri.find(entry.match) == std::wstring::npos) continue;
    entry.played = true;
    queue_.insert(queue_.end(), entry.steps.begin(), entry.steps.end());
    queued = true;
  }
  // Nothing new to play: the steps of a load keep their place behind the
  // host's handling of that load.
  if (!queued) return;
  // The posted callback holds the view and looks the script up again, and it runs nothing if
  // pageScript() is null by then.
  ComPtr<WebView> keep(&view);
  Dispatcher::Post([keep] {
    if (PageScript* script = keep->pageScript()) script->Run(*keep);
  });
}

// Checks every 50 ms until the file exists or until passes; with a timeoutMs of 2000 that is about
// 40 checks. A timeout writes a scriptTimeout line and the steps go on anyway. A poll that finds
// waitingForFile_ already cleared stops.
void PageScript::PollForFile(WebView& view, const std::wstring& file, ULONGLONG until) {
  ComPtr<WebView> keep(&view);
  Dispatcher::PostDelayed(std::chrono::milliseconds(50), [keep, file, until] {
    PageScript* script = keep->pageScript();
    if (!script || !script->waitingForFile_) return;
    const bool there = GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES;
    if (!there && GetTickCount64() < until) return script->PollForFile(*keep, file, until);
    if (!there) RecordLine("scriptTimeout").Add("webView", int64_t{keep->index()}).Add("file", file).Write();
    script->waitingForFile_ = false;
    script->Run(*keep);
  });
}

// Matching is by substring of the executed script's text. While no wait is pending, scripts run
// with steps still queued are kept in runSinceWait_. A later waitScript whose fragment has already
// run then does not block.
void PageScript::OnScriptExecuted(WebView& view, const std::wstring& script) {
  if (!waitingFor_) {
    if (!queue_.empty()) runSinceWait_.push_back(script);
    return;
  }
  if (script.find(*waitingFor_) == std::wstring::npos) return;
  waitingFor_.reset();
  // The timeout callback checks only that some wait is pending, so a stale one left scheduled
  // could end a later wait early.
  Dispatcher::Cancel(timeout_);
  // The host is still inside ExecuteScript: the next steps run from the loop.
  ComPtr<WebView> keep(&view);
  Dispatcher::Post([keep] {
    if (PageScript* pageScript = keep->pageScript()) pageScript->Run(*keep);
  });
}

// Performs steps in order until the queue empties, a wait begins or the view closes. Steps left
// behind stay queued for the next Run.
void PageScript::Run(WebView& view) {
  while (!queue_.empty() && !waitingFor_ && !waitingForFile_ && !view.closed()) {
    Step step = std::move(queue_.front());
    queue_.pop_front();
    if (step.kind == "post") {
      view.PostMessageFromPage(step.text, false);
    } else if (step.kind == "postJson") {
      view.PostMessageFromPage(Utf8ToWide(step.json), true);
    } else if (step.kind == "navigate") {
      view.NavigateFromPage(step.text, std::chrono::milliseconds(step.delayMs));
    } else if (step.kind == "replaceState") {
      view.ReplaceStateFromPage(step.text);
    } else if (step.kind == "serve") {
      view.ServeFromNetwork(step.text, step.json);
    } else if (step.kind == "raise") {
      if (FAILED(view.RaiseNamedEvent(step.text, step.json))) {
        RecordLine("scriptError").Add("webView", int64_t{webViewIndex_}).Add("event", step.text).Write();
      }
    } else if (step.kind == "dropFiles" || step.kind == "dropText") {
      // The data is dropped onto the view's window, and the outcome's effect and underCursor are
      // recorded as a drop line.
      ComPtr<IDataObject> data = step.kind == "dropFiles" ? MakeFileListData(step.paths) : MakeTextData(step.text);
      DropOutcome outcome = DragAndDropOnto(view.window(), data.get());
      RecordLine("drop")
          .Add("webView", int64_t{webViewIndex_})
          .Add("effect", int64_t{outcome.effect})
          .Add("underCursor", outcome.underCursor)
          .Write();
    } else if (step.kind == "endLoad") {
      view.EndHeldLoad();
    } else if (step.kind == "waitFile") {
      // A file the test makes once what it waits for has happened outside the
      // page: the page goes on at that event, not after a guessed time.
      if (GetFileAttributesW(step.text.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
      waitingForFile_ = true;
      PollForFile(view, step.text, GetTickCount64() + static_cast<ULONGLONG>(step.timeoutMs));
    } else if (step.kind == "waitScript") {
      // Scripts seen since the last wait are taken and cleared, so each wait looks back only as
      // far as the previous one.
      std::vector<std::wstring> alreadyRun = std::exchange(runSinceWait_, {});
      if (std::any_of(alreadyRun.begin(), alreadyRun.end(),
                      [&](const std::wstring& script) { return script.find(step.text) != std::wstring::npos; }))
        continue;
      waitingFor_ = step.text;
      ComPtr<WebView> keep(&view);
      std::wstring fragment = step.text;
      // On timeout a scriptTimeout line is written and the steps go on as if the fragment had run.
      timeout_ = Dispatcher::PostDelayed(std::chrono::milliseconds(step.timeoutMs), [keep, fragment] {
        PageScript* script = keep->pageScript();
        if (!script || !script->waitingFor_) return;
        RecordLine("scriptTimeout").Add("webView", int64_t{keep->index()}).Add("fragment", fragment).Write();
        script->waitingFor_.reset();
        script->Run(*keep);
      });
    }
  }
}

}  // namespace qh::standin

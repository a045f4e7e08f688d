// What tests and the page script make the stand-in's page do, and the state
// they read back.
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "common/text.h"
#include "standin/engine/controller.h"
#include "standin/engine/record.h"
#include "standin/engine/web_view.h"

namespace qh::standin {
namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Converts the wide text to UTF-8 and passes the byte length explicitly, so the whole converted
// string is written rather than stopping at a terminator.
void Text(JsonWriter& writer, std::wstring_view text) {
  std::string utf8 = WideToUtf8(text);
  writer.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
}

void Key(JsonWriter& writer, const char* name) { writer.Key(name); }

// Writes a named array member with the items in their stored order; an empty vector still produces
// the key with an empty array.
void TextList(JsonWriter& writer, const char* name, const std::vector<std::wstring>& items) {
  Key(writer, name);
  writer.StartArray();
  for (const auto& item : items) Text(writer, item);
  writer.EndArray();
}

// Serializes one answer as an object. Headers become an object keyed by header name, written in
// list order without merging, so two headers with the same name give two equal keys. "length" and
// "sha256" describe the raw body bytes, while "body" is that text after conversion to wide and
// back.
void Answer(JsonWriter& writer, const ResourceAnswer& answer) {
  writer.StartObject();
  Key(writer, "uri");
  Text(writer, answer.uri);
  Key(writer, "source");
  Text(writer, answer.source);
  Key(writer, "status");
  writer.Int(answer.status);
  Key(writer, "reason");
  Text(writer, answer.reason);
  Key(writer, "headers");
  writer.StartObject();
  for (const auto& [name, value] : answer.headers) {
    Text(writer, name);
    Text(writer, value);
  }
  writer.EndObject();
  Key(writer, "length");
  writer.Uint64(answer.body.size());
  Key(writer, "sha256");
  writer.String(Sha256Hex(answer.body).c_str());
  Key(writer, "body");
  Text(writer, Utf8ToWide(answer.body));
  writer.EndObject();
}

// Reads members of a test's JSON arguments with defaults.
class Arguments {
public:
  // An empty string is parsed as "{}", so no arguments counts as a valid empty object. Malformed
  // JSON or a non-object such as an array leaves valid_ false, and then every getter returns its
  // fallback through Find.
  explicit Arguments(const std::string& json) {
    document_.Parse(json.empty() ? "{}" : json.c_str());
    valid_ = !document_.HasParseError() && document_.IsObject();
  }
  bool valid() const { return valid_; }
  // The fallback is used when the member is missing or is not a string; for example, {"uri": 5}
  // with Text("uri") yields an empty string.
  std::wstring Text(const char* name, std::wstring fallback = {}) const {
    auto member = Find(name);
    return member && member->IsString() ? Utf8ToWide(member->GetString()) : fallback;
  }
  int64_t Number(const char* name, int64_t fallback = 0) const {
    auto member = Find(name);
    return member && member->IsNumber() ? member->GetInt64() : fallback;
  }
  // Only a JSON true or false counts; a member such as "repeat": 1 is not a bool, so the fallback
  // is returned.
  bool Flag(const char* name, bool fallback = false) const {
    auto member = Find(name);
    return member && member->IsBool() ? member->GetBool() : fallback;
  }
  // A member as JSON text (objects and arrays included).
  std::string Json(const char* name, const char* fallback) const {
    auto member = Find(name);
    if (!member) return fallback;
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    member->Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
  }
  // Non-string elements are skipped silently, so ["a", 1, "b"] yields {a, b}. A missing member or
  // a non-array member yields an empty vector.
  std::vector<std::wstring> TextArray(const char* name) const {
    std::vector<std::wstring> items;
    auto member = Find(name);
    if (member && member->IsArray()) {
      for (const auto& item : member->GetArray()) {
        if (item.IsString()) items.push_back(Utf8ToWide(item.GetString()));
      }
    }
    return items;
  }

private:
  // Every getter goes through this check, so none of them reads the document when parsing failed.
  const rapidjson::Value* Find(const char* name) const {
    if (!valid_) return nullptr;
    auto member = document_.FindMember(name);
    return member == document_.MemberEnd() ? nullptr : &member->value;
  }
  rapidjson::Document document_;
  bool valid_ = false;
};

// Produces the JSON string literal for text, with quotes and escapes, as wide text. For example,
// he said "hi" becomes "he said \"hi\"". The qualified name selects the writer helper above rather
// than anything else named Text.
std::wstring JsonQuoted(std::wstring_view text) {
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  qh::standin::Text(writer, text);
  return Utf8ToWide(std::string(buffer.GetString(), buffer.GetSize()));
}

}  // namespace

// A closed view drops the message without recording it. An open view records it before the
// settings check, so a message blocked by a disabled web-message setting still appears in the
// record.
void WebView::PostMessageFromPage(const std::wstring& message, bool asJson, std::optional<std::wstring> source) {
  if (closed_) return;
  RecordLine("pageMessage").Add("webView", int64_t{index_}).Add(asJson ? "json" : "string", message).Write();
  // A page whose web messages are switched off cannot reach the host.
  if (!settings_->values().webMessageEnabled) return;
  // JSON messages are passed on as given, and string messages are quoted first. Only string
  // messages get a plain text form in the args. The source falls back to the view's current
  // source_.
  std::wstring json = asJson ? message : JsonQuoted(message);
  std::optional<std::wstring> text;
  if (!asJson) text = message;
  WebMessageReceived_.Raise(static_cast<ICoreWebView2*>(this),
                            Make<WebMessageReceivedArgs>(source.value_or(source_), json, text).get());
}

// Raises the event, then finishes once the host's deferral completes. If the host supplied a new
// window that resolves to one of these views, that view navigates to the uri and the outcome is
// "newWindow". Otherwise the outcome is "handled" when the host set Handled, else "default".
void WebView::RequestNewWindow(const std::wstring& uri, const std::wstring& name, bool userInitiated,
                               WindowFeatureValues features) {
  if (closed_) return;
  auto args = Make<NewWindowRequestedArgs>(uri, name, userInitiated, features);
  NewWindowRequested_.Raise(static_cast<ICoreWebView2*>(this), args.get());
  // Holds a reference so the view stays alive until the deferred callback has run, even if every
  // other reference is released meanwhile.
  ComPtr<WebView> self(this);
  // The host may keep the request open (a deferral) until its new window exists.
  args->deferral().ContinueWhenDone([self, args] {
    std::wstring outcome = L"default";
    if (WebView* target = args->newWindow() ? WebView::FromInterface(args->newWindow().get()) : nullptr) {
      outcome = L"newWindow";
      RecordLine("navigate").Add("webView", int64_t{target->index()}).Add("uri", args->uri()).Write();
      target->StartNavigation(args->uri(), COREWEBVIEW2_NAVIGATION_KIND_NEW_DOCUMENT, std::nullopt);
    } else if (args->handled()) {
      outcome = L"handled";
    }
    RecordLine("newWindow").Add("webView", int64_t{self->index_}).Add("uri", args->uri()).Add("outcome", outcome).Write();
  });
}

// Stores a canned answer under the exact uri, replacing any earlier one; Fetch falls back to it
// later. The status defaults to 200. The reason is "No Content" only for 204 and "OK" for every
// other status. For example, {"status":204,"headers":{"X":"1","Y":2}} gives 204 with the reason No
// Content and one header, X: 1.
void WebView::ServeFromNetwork(const std::wstring& uri, const std::string& argumentsJson) {
  Arguments arguments(argumentsJson);
  ResourceAnswer answer{uri, L"network", static_cast<int>(arguments.Number("status", 200)), L"", {},
                        WideToUtf8(arguments.Text("body"))};
  answer.reason = answer.status == 204 ? L"No Content" : L"OK";
  rapidjson::Document headers;
  headers.Parse(arguments.Json("headers", "{}").c_str());
  // Headers whose values are not strings are skipped, and a "headers" member that is not an object
  // adds none.
  if (!headers.HasParseError() && headers.IsObject())
    for (auto header = headers.MemberBegin(); header != headers.MemberEnd(); ++header)
      if (header->value.IsString())
        answer.headers.emplace_back(Utf8ToWide(header->name.GetString()), Utf8ToWide(header->value.GetString()));
  network_[uri] = std::move(answer);
}

// Once the host is done, records whether it cancelled or handled the download and the result path
// it left on the args, which may differ from the path passed in.
void WebView::RaiseDownload(const std::wstring& uri, const std::wstring& mimeType, INT64 totalBytes,
                            const std::wstring& resultFilePath) {
  auto download = Make<DownloadOperation>(uri, mimeType, totalBytes, resultFilePath);
  auto args = Make<DownloadStartingArgs>(download, resultFilePath);
  DownloadStarting_.Raise(static_cast<ICoreWebView2*>(this), args.get());
  ComPtr<WebView> self(this);
  args->deferral().ContinueWhenDone([self, args] {
    RecordLine("download")
        .Add("webView", int64_t{self->index_})
        .Add("cancel", args->cancelled())
        .Add("handled", args->handled())
        .Add("resultFilePath", args->resultFilePath())
        .Write();
  });
}

// Each name is compared against every event independently, and a name that matches none raises
// nothing.
void WebView::RaiseEmptyEvent(const std::wstring& name) {
  ICoreWebView2* sender = this;
  // A single ComPtr keeps one reference to the args alive across whichever raise calls run.
  auto args = ComPtr<IUnknown>(Make<EmptyArgs>().get());
  if (name == L"HistoryChanged") HistoryChanged_.Raise(sender, args.get());
  if (name == L"DocumentTitleChanged") DocumentTitleChanged_.Raise(sender, args.get());
  if (name == L"ContainsFullScreenElementChanged") ContainsFullScreenElementChanged_.Raise(sender, args.get());
  if (name == L"WindowCloseRequested") WindowCloseRequested_.Raise(sender, args.get());
  if (name == L"IsMutedChanged") IsMutedChanged_.Raise(sender, args.get());
  if (name == L"IsDocumentPlayingAudioChanged") IsDocumentPlayingAudioChanged_.Raise(sender, args.get());
  if (name == L"IsDefaultDownloadDialogOpenChanged") IsDefaultDownloadDialogOpenChanged_.Raise(sender, args.get());
  if (name == L"StatusBarTextChanged") StatusBarTextChanged_.Raise(sender, args.get());
  if (name == L"FaviconChanged") FaviconChanged_.Raise(sender, args.get());
}

// Returns E_INVALIDARG for unparsable arguments or a closed view and E_NOTIMPL for an unknown
// name. Otherwise it returns S_OK, even when the handler it reaches then does nothing. Branch
// order matters: a controller-dependent name with no controller_ falls through every later branch
// and ends in E_NOTIMPL.
HRESULT WebView::RaiseNamedEvent(const std::wstring& name, const std::string& argumentsJson) {
  Arguments arguments(argumentsJson);
  if (!arguments.valid() || closed_) return E_INVALIDARG;
  ICoreWebView2* sender = this;
  ComPtr<WebView> self(this);
  if (name == L"WebMessageReceived") {
    // The JSON form is chosen when "json" is a non-empty string. Otherwise "string" is used, and
    // an absent "string" posts an empty message.
    bool asJson = !arguments.Text("json").empty();
    PostMessageFromPage(asJson ? arguments.Text("json") : arguments.Text("string"), asJson,
                        arguments.Text("source", source_));
  } else if (name == L"WebResourceRequested") {
    // The context defaults to 1, cast directly to the enum.
    RequestResource(arguments.Text("uri"),
                    static_cast<COREWEBVIEW2_WEB_RESOURCE_CONTEXT>(arguments.Number("context", 1)));
  } else if (name == L"NewWindowRequested") {
    WindowFeatureValues features;
    // A position counts only when left and top are both present and non-negative, since -1 marks a
    // missing value. A size counts only when width and height are both positive. For example,
    // {"left":10,"width":300} gives no position because top defaults to -1, and no size because
    // height defaults to 0, yet left is still stored as 10.
    features.hasPosition = arguments.Number("left", -1) >= 0 && arguments.Number("top", -1) >= 0;
    features.hasSize = arguments.Number("width", 0) > 0 && arguments.Number("height", 0) > 0;
    features.left = static_cast<UINT32>(std::max<int64_t>(0, arguments.Number("left")));
    features.top = static_cast<UINT32>(std::max<int64_t>(0, arguments.Number("top")));
    features.width = static_cast<UINT32>(arguments.Number("width"));
    features.height = static_cast<UINT32>(arguments.Number("height"));
    // An absent isUserInitiated is treated as true.
    RequestNewWindow(arguments.Text("uri"), arguments.Text("name"), arguments.Flag("isUserInitiated", true), features);
  } else if (name == L"PermissionRequested") {
    // The uri defaults to the current source, and the kind defaults to 0.
    auto args = Make<PermissionRequestedArgs>(arguments.Text("uri", source_),
                                              static_cast<COREWEBVIEW2_PERMISSION_KIND>(arguments.Number("kind")),
                                              arguments.Flag("isUserInitiated", true));
    PermissionRequested_.Raise(sender, args.get());
    args->deferral().ContinueWhenDone([self, args] {
      RecordLine("permission")
          .Add("webView", int64_t{self->index_})
          .Add("state", int64_t{args->state()})
          .Add("handled", args->handled())
          .Write();
    });
  } else if (name == L"ContextMenuRequested") {
    std::vector<ComPtr<ICoreWebView2ContextMenuItem>> items;
    // Command ids start at 1 and follow the array order, and each name serves as both name and
    // label. For example, ["Copy","Paste"] gives Copy the id 1 and Paste the id 2.
    int commandId = 1;
    for (const std::wstring& itemName : arguments.TextArray("items")) {
      items.push_back(ComPtr<ICoreWebView2ContextMenuItem>(
          Make<ContextMenuItem>(itemName, itemName, commandId++, COREWEBVIEW2_CONTEXT_MENU_ITEM_KIND_COMMAND).get()));
    }
    auto args = Make<ContextMenuRequestedArgs>(
        Make<ContextMenuItemCollection>(std::move(items)),
        Make<ContextMenuTarget>(source_, arguments.Flag("editable"), arguments.Text("selection")),
        POINT{static_cast<LONG>(arguments.Number("x")), static_cast<LONG>(arguments.Number("y"))});
    ContextMenuRequested_.Raise(sender, args.get());
    args->deferral().ContinueWhenDone([self, args] {
      std::wstring names;
      // Reads the collection as it stands after the host's handlers, joined with commas, for
      // example "Copy,Paste"; an empty collection records an empty string.
      for (const auto& itemName : args->items().Names()) names += (names.empty() ? L"" : L",") + itemName;
      RecordLine("contextMenu")
          .Add("webView", int64_t{self->index_})
          .Add("handled", args->handled())
          .Add("items", names)
          .Write();
    });
  } else if (name == L"DownloadStarting") {
    RaiseDownload(arguments.Text("uri"), arguments.Text("mimeType"), arguments.Number("totalBytes"),
                  arguments.Text("resultFilePath"));
  } else if (name == L"DevToolsProtocolEventReceived") {
    // The params are passed on as JSON text and default to "{}" when absent.
    RaiseDevToolsEvent(arguments.Text("name"), Utf8ToWide(arguments.Json("params", "{}")));
  } else if (name == L"ProcessFailed") {
    ProcessFailed_.Raise(sender, Make<ProcessFailedArgs>(static_cast<COREWEBVIEW2_PROCESS_FAILED_KIND>(
                                                             arguments.Number("kind"))).get());
  } else if (name == L"ScriptDialogOpening") {
    auto args = Make<ScriptDialogOpeningArgs>(source_,
                                              static_cast<COREWEBVIEW2_SCRIPT_DIALOG_KIND>(arguments.Number("kind")),
                                              arguments.Text("message"), arguments.Text("defaultText"));
    ScriptDialogOpening_.Raise(sender, args.get());
  } else if (name == L"DocumentTitleChanged" && !arguments.Text("title").empty()) {
    SetDocumentTitle(arguments.Text("title"));
  } else if (name == L"StatusBarTextChanged") {
    // The text is stored before the event is raised, so handlers that read the status bar text see
    // the new value.
    statusBarText_ = arguments.Text("text");
    RaiseEmptyEvent(name);
  } else if (name == L"AcceleratorKeyPressed" && controller_) {
    controller_->RaiseAcceleratorKey(static_cast<COREWEBVIEW2_KEY_EVENT_KIND>(arguments.Number("kind")),
                                     static_cast<UINT>(arguments.Number("virtualKey")), arguments.Text("modifiers"),
                                     arguments.Flag("repeat"));
  } else if (name == L"ZoomFactorChanged" && controller_) {
    // The percentage is converted to a factor: 150 gives 1.5, and the default of 100 gives 1.0.
    controller_->ZoomByUser(static_cast<double>(arguments.Number("zoomPercent", 100)) / 100);
  } else if (name == L"MoveFocusRequested" && controller_) {
    controller_->RaiseMoveFocusRequested(static_cast<COREWEBVIEW2_MOVE_FOCUS_REASON>(arguments.Number("reason")));
  } else if (name == L"NewBrowserVersionAvailable") {
    // The environment-level events are raised on the shared environment, with the environment
    // rather than this view as the sender.
    environment_->newBrowserVersionEvent().Raise(static_cast<ICoreWebView2Environment*>(environment_.get()),
                                                 Make<EmptyArgs>().get());
  } else if (name == L"BrowserProcessExited") {
    environment_->processExitedEvent().Raise(
        static_cast<ICoreWebView2Environment*>(environment_.get()),
        Make<BrowserProcessExitedArgs>(static_cast<COREWEBVIEW2_BROWSER_PROCESS_EXIT_KIND>(arguments.Number("kind")))
            .get());
  } else if (name == L"ProcessInfosChanged") {
    environment_->processInfosEvent().Raise(static_cast<ICoreWebView2Environment*>(environment_.get()),
                                            Make<EmptyArgs>().get());
  } else if (name == L"HistoryChanged" || name == L"DocumentTitleChanged" ||
             name == L"ContainsFullScreenElementChanged" || name == L"WindowCloseRequested" ||
             name == L"IsMutedChanged" || name == L"IsDocumentPlayingAudioChanged" ||
             name == L"IsDefaultDownloadDialogOpenChanged" || name == L"FaviconChanged") {
    RaiseEmptyEvent(name);
  } else {
    return E_NOTIMPL;
  }
  return S_OK;
}

// The zoom, visibility and bounds keys appear only when a controller exists. The bounds are
// written as [left, top, right, bottom].
std::string WebView::StateJson() const {
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  writer.StartObject();
  Key(writer, "index");
  writer.Int(index_);
  Key(writer, "closed");
  writer.Bool(closed_);
  Key(writer, "source");
  Text(writer, source_);
  Key(writer, "title");
  Text(writer, title_);
  TextList(writer, "history", history_);
  Key(writer, "historyIndex");
  writer.Uint64(historyIndex_);
  if (controller_) {
    RECT bounds = controller_->bounds();
    Key(writer, "zoom");
    writer.Double(controller_->zoom());
    Key(writer, "visible");
    writer.Bool(controller_->visible());
    Key(writer, "bounds");
    writer.StartArray();
    for (LONG value : {bounds.left, bounds.top, bounds.right, bounds.bottom}) writer.Int(value);
    writer.EndArray();
  }
  const SettingValues& settings = settings_->values();
  Key(writer, "settings");
  writer.StartObject();
  // Pairs each setting with its JSON key. Comparing against FALSE below makes any nonzero BOOL
  // read as true.
  const std::pair<const char*, BOOL> flags[] = {
      {"isScriptEnabled", settings.scriptEnabled},
      {"isWebMessageEnabled", settings.webMessageEnabled},
      {"areDefaultScriptDialogsEnabled", settings.defaultScriptDialogsEnabled},
      {"isStatusBarEnabled", settings.statusBarEnabled},
      {"areDevToolsEnabled", settings.devToolsEnabled},
      {"areDefaultContextMenusEnabled", settings.defaultContextMenusEnabled},
      {"areHostObjectsAllowed", settings.hostObjectsAllowed},
      {"isZoomControlEnabled", settings.zoomControlEnabled},
      {"isBuiltInErrorPageEnabled", settings.builtInErrorPageEnabled},
      {"areBrowserAcceleratorKeysEnabled", settings.browserAcceleratorKeysEnabled},
      {"isPasswordAutosaveEnabled", settings.passwordAutosaveEnabled},
      {"isGeneralAutofillEnabled", settings.generalAutofillEnabled},
      {"isPinchZoomEnabled", settings.pinchZoomEnabled},
      {"isSwipeNavigationEnabled", settings.swipeNavigationEnabled},
      {"isReputationCheckingRequired", settings.reputationCheckingRequired},
      {"isNonClientRegionSupportEnabled", settings.nonClientRegionSupportEnabled},
  };
  for (const auto& [flagName, value] : flags) {
    Key(writer, flagName);
    writer.Bool(value != FALSE);
  }
  Key(writer, "userAgent");
  Text(writer, settings.userAgent);
  writer.EndObject();
  Key(writer, "profile");
  writer.StartObject();
  Key(writer, "name");
  Text(writer, profile_->name());
  Key(writer, "colorScheme");
  writer.Int(profile_->colorScheme());
  writer.EndObject();
  Key(writer, "documentScripts");
  writer.StartArray();
  // Only each script's text is written; nothing else about a document script is included.
  for (const auto& script : documentScripts_) Text(writer, script.script);
  writer.EndArray();
  Key(writer, "filters");
  writer.StartArray();
  for (const auto& filter : filters_) {
    writer.StartObject();
    Key(writer, "uri");
    Text(writer, filter.pattern);
    Key(writer, "context");
    writer.Int(filter.context);
    Key(writer, "sourceKinds");
    // The source kinds are written as the raw unsigned bitmask.
    writer.Uint(static_cast<UINT32>(filter.sourceKinds));
    writer.EndObject();
  }
  writer.EndArray();
  Key(writer, "virtualHosts");
  writer.StartArray();
  for (const auto& mapping : mappings_) {
    writer.StartObject();
    Key(writer, "host");
    Text(writer, mapping.host);
    Key(writer, "folder");
    Text(writer, mapping.folder);
    Key(writer, "access");
    writer.Int(mapping.access);
    writer.EndObject();
  }
  writer.EndArray();
  TextList(writer, "executedScripts", executedScripts_);
  TextList(writer, "messagesToPage", messagesToPage_);
  TextList(writer, "devToolsCalls", devToolsCalls_);
  TextList(writer, "hostObjects", hostObjects_);
  Key(writer, "answers");
  writer.StartArray();
  // Every remembered answer is written in the order it arrived, each with its full body.
  for (const auto& answer : answers_) Answer(writer, answer);
  writer.EndArray();
  Key(writer, "muted");
  writer.Bool(muted_);
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace qh::standin

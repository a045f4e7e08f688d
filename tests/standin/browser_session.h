/*
 * Test helpers around the engine API. NavigationWatch catches the NavigationCompleted arguments,
 * and BrowserSession builds environment, controller and web view in order, pumping messages until
 * each completion callback runs. Free functions build web resource responses, read a JSON-lines
 * record file, and turn members and returned strings into comparable text. A session that fails at
 * any step is left with ready() false instead of throwing.
 */
#pragma once
// One browser made the way the runtime makes one: environment, controller in a
// real parent window, web view; each step waited for through the message loop.
#include <shlwapi.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "engine_api/engine_api.h"
#include "engine_api/callback.h"
#include "common/co_task_string.h"
#include "common/com_ptr.h"
#include "common/text.h"
#include "support/pump.h"

namespace qh::test {

using qh::engine::MakeCallback;

// Keeps the arguments of the next NavigationCompleted of a web view for as long
// as it lives.
class NavigationWatch {
public:
  // Registers on construction and unregisters by token on destruction. The handler captures this,
  // so copying is deleted.
  explicit NavigationWatch(ICoreWebView2* webView) : webView_(webView) {
    handler_ = MakeCallback<ICoreWebView2NavigationCompletedEventHandler>(
        [this](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) {
          // Each completion overwrites completed, so after several navigations it holds the latest
          // one.
          completed = ComPtr<ICoreWebView2NavigationCompletedEventArgs>(args);
          return S_OK;
        });
    webView_->add_NavigationCompleted(handler_.get(), &token_);
  }
  ~NavigationWatch() { webView_->remove_NavigationCompleted(token_); }
  NavigationWatch(const NavigationWatch&) = delete;
  NavigationWatch& operator=(const NavigationWatch&) = delete;

  // Pumps messages until a completion arrives and returns PumpUntil's result.
  bool Wait() { return PumpUntil([&] { return static_cast<bool>(completed); }); }

  ComPtr<ICoreWebView2NavigationCompletedEventArgs> completed;

private:
  // Not owned: the web view must outlive the watch.
  ICoreWebView2* webView_;
  ComPtr<ICoreWebView2NavigationCompletedEventHandler> handler_;
  EventRegistrationToken token_{};
};

class BrowserSession {
public:
  // Each step returns early on failure and leaves the later members null, so ready() is false and
  // callers must check it.
  BrowserSession(CreateWebViewEnvironmentWithOptionsInternalFunction create, const std::wstring& userDataFolder) {
    parent_ = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                              nullptr, nullptr);
    // E_PENDING marks a callback that has not run yet; the pump waits for any other value.
    HRESULT environmentResult = E_PENDING;
    auto environmentDone = MakeCallback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        [&](HRESULT result, ICoreWebView2Environment* created) {
          environmentResult = result;
          environment = ComPtr<ICoreWebView2Environment>(created);
          return S_OK;
        });
    if (FAILED(create(TRUE, FALSE, userDataFolder.c_str(), nullptr, environmentDone.get()))) return;
    // A success result with a null environment also stops here.
    if (!PumpUntil([&] { return environmentResult != E_PENDING; }) || !environment) return;
    HRESULT controllerResult = E_PENDING;
    auto controllerDone = MakeCallback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        [&](HRESULT result, ICoreWebView2Controller* created) {
          controllerResult = result;
          controller = ComPtr<ICoreWebView2Controller>(created);
          return S_OK;
        });
    // The controller is hosted in the parent window made above.
    if (FAILED(environment->CreateCoreWebView2Controller(parent_, controllerDone.get()))) return;
    if (!PumpUntil([&] { return controllerResult != E_PENDING; }) || !controller) return;
    controller->get_CoreWebView2(webView.put());
  }
  ~BrowserSession() {
    // Closes the controller before dropping references. It then releases web view, controller and
    // environment in that order, and destroys the parent window that hosted the controller last.
    if (controller) controller->Close();
    webView = nullptr;
    controller = nullptr;
    environment = nullptr;
    if (parent_) DestroyWindow(parent_);
  }
  BrowserSession(const BrowserSession&) = delete;
  BrowserSession& operator=(const BrowserSession&) = delete;

  bool ready() const { return static_cast<bool>(webView); }
  HWND parent() const { return parent_; }

  // Navigates and waits for the completion; the arguments of NavigationCompleted.
  ComPtr<ICoreWebView2NavigationCompletedEventArgs> NavigateAndWait(const std::wstring& uri) {
    // The watch is registered before Navigate, so a fast completion is not missed.
    NavigationWatch watch(webView.get());
    if (SUCCEEDED(webView->Navigate(uri.c_str()))) watch.Wait();
    // Null if Navigate failed or no completion came while the pump waited.
    return std::move(watch.completed);
  }

  ComPtr<ICoreWebView2Environment> environment;
  ComPtr<ICoreWebView2Controller> controller;
  ComPtr<ICoreWebView2> webView;

private:
  HWND parent_ = nullptr;
};

// A response the way the host makes one: its content, status and header text.
inline ComPtr<ICoreWebView2WebResourceResponse> MakeResponse(ICoreWebView2Environment* environment,
                                                            const std::string& body, int status,
                                                            const wchar_t* reason, const wchar_t* headers) {
  // The body is wrapped in an in-memory IStream, which becomes the response content.
  ComPtr<IStream> content = ComPtr<IStream>::Adopt(
      SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()), static_cast<UINT>(body.size())));
  ComPtr<ICoreWebView2WebResourceResponse> response;
  // If creation fails, response stays null and the caller gets a null pointer.
  environment->CreateWebResourceResponse(content.get(), status, reason, headers, response.put());
  return response;
}

// The record file's lines, each parsed as one JSON object.
inline std::vector<rapidjson::Document> ReadRecord(const std::filesystem::path& path) {
  std::vector<rapidjson::Document> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  // Binary mode keeps a trailing '\r' on each line, which the JSON parser treats as whitespace.
  // Lines that fail to parse, empty ones included, are dropped, so indexes count only parsed
  // lines.
  while (std::getline(in, line)) {
    rapidjson::Document document;
    document.Parse(line.c_str());
    if (!document.HasParseError()) lines.push_back(std::move(document));
  }
  return lines;
}

// Renders a member as text for comparison: strings as they are, integers that fit int64 in
// decimal, bools as true or false. An absent member gives "<missing>", and anything else, such as
// a double, an array or null, gives "<other>".
inline std::string Member(const rapidjson::Value& object, const char* name) {
  auto member = object.FindMember(name);
  if (member == object.MemberEnd()) return "<missing>";
  if (member->value.IsString()) return member->value.GetString();
  if (member->value.IsInt64()) return std::to_string(member->value.GetInt64());
  if (member->value.IsBool()) return member->value.GetBool() ? "true" : "false";
  return "<other>";
}

// Turns a string returned by an engine getter into a std::wstring by way of CoTaskString.
inline std::wstring TakeString(LPWSTR text) { return CoTaskString(text).str(); }

}  // namespace qh::test

/*
 * Answers the browser's file-address requests. The handler holds an answer function, built from
 * the content store and the executable's folder or passed in whole. Handle reads the request's
 * address, asks that function, and turns any answer into the engine's response through an
 * environment fetched at that moment, then sets it on the event's arguments. FilterFileAddresses
 * registers the two file filters that route these requests to Handle. Every failure is logged or
 * silently skipped, so nothing escapes into the engine.
 */
#include "shell/services/resource_request_handler.h"

#include "browser/component/browser_base.h"
#include "browser/wrappers/environment.h"
#include "browser/wrappers/event_args.h"
#include "browser/wrappers/web_resource_request.h"
#include "common/log.h"
#include "content/resource_answer.h"

namespace qh {
namespace {

constexpr TWVWebResourceContext kAllResourceContexts = 0;  // COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL
constexpr TWVWebResourceRequestSourceKind kAllSourceKinds = 0xFFFFFFFF;
// The first is what the application's own pages ask for; the second adds the
// addresses with a host, which "file:///*" leaves to the engine.
constexpr const wchar_t* kFileFilters[] = {L"file:///*", L"file://*"};

}  // namespace

ResourceRequestHandler::ResourceRequestHandler(const ContentStore& store, std::filesystem::path exeFolder,
                                               EnvironmentSource environment)
    : answerer_([&store, exeFolder = std::move(exeFolder)](const std::wstring& uri) {
        return AnswerMainWindowRequest(uri, store, exeFolder);
      }),
      environment_(std::move(environment)) {}

ResourceRequestHandler::ResourceRequestHandler(Answerer answerer, EnvironmentSource environment)
    : answerer_(std::move(answerer)), environment_(std::move(environment)) {}

void ResourceRequestHandler::Handle(ICoreWebView2WebResourceRequestedEventArgs* args) const noexcept {
  try {
    if (!args) return;
    TCoreWebView2WebResourceRequestedEventArgs arguments(args);
    ComPtr<ICoreWebView2WebResourceRequest> request = arguments.Request();
    if (!request) return;
    std::wstring uri = TCoreWebView2WebResourceRequestRef(request.get()).URI();
    std::optional<ResourceAnswer> answer = answerer_(uri);
    if (!answer) return;
    // A missing source and a source that returns null are treated alike: the request is logged and
    // left for the engine.
    TCoreWebView2Environment* environment = environment_ ? environment_() : nullptr;
    if (!environment) {
      DebugLog(L"ERROR: No browser environment to answer " + PageTextForLog(uri));
      return;
    }
    // The response takes its own reference to the stream; ours goes with `answer`.
    ComPtr<ICoreWebView2WebResourceResponse> response;
    // When the response cannot be made, the arguments get no response, just as for an address the
    // answerer declines.
    if (environment->CreateWebResourceResponse(answer->Content.get(), answer->StatusCode, answer->ReasonPhrase,
                                               answer->Headers, response))
      arguments.SetResponse(response.get());
  } catch (...) {
    DebugLog(L"ERROR: A resource request could not be answered");
  }
}

void FilterFileAddresses(TWVBrowserBase& browser) {
  // Each filter is registered for every resource context and every request source kind, so no file
  // request slips past by its origin.
  for (const wchar_t* filter : kFileFilters)
    browser.AddWebResourceRequestedFilterWithRequestSourceKinds(filter, kAllResourceContexts, kAllSourceKinds);
}

}  // namespace qh

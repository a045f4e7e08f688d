// Answers a 1 MiB text entry of the content store to the stand-in engine's
// resource-request arguments, through the main window's handler, until the
// engine has read the response's content into one fresh buffer; compares the
// median with allocating a buffer and copying the same bytes once. The last
// line is the ratio of the two medians.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "browser/wrappers/environment.h"
#include "common/log.h"
#include "content/content_store.h"
#include "shell/services/resource_request_handler.h"
#include "standin/engine/environment.h"
#include "standin/engine/event_args.h"
#include "standin/engine/resources.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 301;
constexpr size_t kEntrySize = 1 << 20;

double Median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

}  // namespace

int main() {
  using namespace qh;
  // Text of 1 MiB: lines of letters, as a large script would be.
  std::string text;
  text.reserve(kEntrySize);
  while (text.size() < kEntrySize) text += "const value = \"abcdefghijklmnopqrstuvwxyz0123456789\";\n";
  text.resize(kEntrySize);
  ContentStore store;
  store.Store(L"big.js", text);

  auto engineEnvironment = standin::Make<standin::Environment>(L"", standin::EnvironmentOptionValues{});
  TCoreWebView2Environment environment(engineEnvironment.get());
  ResourceRequestHandler handler(store, L"C:\\", [&environment] { return &environment; });

  std::vector<double> answered;
  std::vector<double> copied;
  size_t checksum = 0;
  for (int round = 0; round < kRounds; ++round) {
    auto request = standin::Make<standin::WebResourceRequest>(L"file:///big.js", L"GET", nullptr,
                                                              standin::HeaderList{});
    auto args = standin::Make<standin::WebResourceRequestedArgs>(request, COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT);
    Clock::time_point start = Clock::now();
    handler.Handle(args.get());
    auto* response = static_cast<standin::WebResourceResponse*>(args->response().get());
    std::string body = response ? response->ReadContent() : std::string();
    answered.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    if (body.size() != kEntrySize) {
      std::printf("the answer had %zu bytes instead of %zu\n", body.size(), kEntrySize);
      return 1;
    }
    checksum += static_cast<unsigned char>(body[round % body.size()]);

    start = Clock::now();
    std::unique_ptr<char[]> buffer(new char[kEntrySize]);
    std::memcpy(buffer.get(), store.Find(L"big.js")->bytes.data(), kEntrySize);
    copied.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    checksum += static_cast<unsigned char>(buffer[round % kEntrySize]);
  }
  double answer = Median(answered);
  double copy = Median(copied);
  std::printf("rounds: %d, entry: %zu bytes (checksum %zu)\n", kRounds, kEntrySize, checksum);
  std::printf("answered and read: median %.1f us\n", answer);
  std::printf("allocated and copied: median %.1f us\n", copy);
  std::printf("resource answer ratio: %.3f\n", answer / copy);
  return 0;
}

// The memory a parsed JSON tree takes against its text: a megabyte of small
// numbers (the worst ordinary case: one value per two bytes) and a message of
// one long string (the bridge's largest ordinary kind). The last line is the
// tree's bytes over the text's bytes for the array.
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>

#include "common/json.h"
#include "heap_accounting.h"

namespace {

struct Cost {
  double tree;  // what the parsed tree keeps, over the text
  double peak;  // the most held while parsing, over the text
};

Cost Measure(const std::string& text) {
  int64_t before = g_heapNow.load();
  g_heapPeak = before;
  std::optional<qh::json::Value> tree = qh::json::Parse(text);
  if (!tree) {
    std::printf("the text did not parse\n");
    std::exit(1);
  }
  double size = static_cast<double>(text.size());
  return {(g_heapNow.load() - before) / size, (g_heapPeak.load() - before) / size};
}

}  // namespace

int main() {
  constexpr size_t kSize = 1 << 20;
  std::string zeros = "[0";
  while (zeros.size() < kSize - 1) zeros += ",0";
  zeros += "]";
  std::string message = R"({"id":"17","namespace":"files","data":")";
  while (message.size() < kSize - 2) message += "abcdefghijklmnopqrstuvwxyz0123456789 ";
  message += "\"}";
  Cost array = Measure(zeros);
  Cost text = Measure(message);
  std::printf("one long string: tree %.2f times its text (%.2f at the peak of parsing)\n", text.tree, text.peak);
  std::printf("array of small numbers: peak of parsing %.1f times its text\n", array.peak);
  std::printf("json tree ratio: %.1f\n", array.tree);
  return 0;
}

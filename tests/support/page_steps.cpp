/*
 * Writes single page-script steps as JSON objects, each followed by a comma and a newline so they
 * can be joined, with strings escaped by the JSON writer.
 */
#include "support/page_steps.h"

#include "common/json.h"

namespace qh::test {

std::string PostStep(std::string_view message) {
  return R"({"post": )" + json::Write(json::Value::String(std::string(message))) + "},\n";
}

std::string WaitScriptStep(std::string_view fragment, int timeoutMs) {
  return R"({"waitScript": )" + json::Write(json::Value::String(std::string(fragment))) +
         R"(, "timeoutMs": )" + std::to_string(timeoutMs) + "},\n";
}

}  // namespace qh::test

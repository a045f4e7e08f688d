#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace qh::bridge::test {

// A request as the page posts it: JSON text with `type`, `callbackId` "cb" (or
// none) and the members set.
class Request {
public:
  explicit Request(std::wstring_view type, std::wstring_view callbackId = L"cb");
  Request& Set(std::string name, std::wstring_view text);
  // A member as JSON text: Raw("contents", "{}"), Raw("allDirs", "null").
  Request& Raw(std::string name, std::string_view jsonText);
  Request& Set(std::string name, json::Value value);
  std::wstring Text() const;

private:
  json::Value object_ = json::Value::Object();
};

// The statements the main window's bridge (without a form) runs in the page for
// one message.
std::vector<std::wstring> Post(std::wstring_view message);
inline std::vector<std::wstring> Post(const Request& request) { return Post(request.Text()); }

// "window.cb(" + arguments + ");"
std::wstring Reply(std::wstring_view arguments);

}  // namespace qh::bridge::test

#pragma once
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/json.h"

namespace qh {
class TfrmMain;
}

namespace qh::bridge::test {

// One request member: a text, or (raw) JSON text such as 5, null or [1].
struct Member {
  std::string name;
  std::wstring value;
  bool raw = false;
};
inline Member Raw(std::string name, std::wstring json) { return {std::move(name), std::move(json), true}; }

// The JSON text the page posts for `type` with the callbackId "cb" (none when
// `callbackId` is null) and the members in order.
std::wstring Request(std::string_view type, std::initializer_list<Member> members = {},
                     const char* callbackId = "cb");
// The same from members gathered at run time.
std::wstring Request(std::string_view type, const std::vector<Member>& members, const char* callbackId = "cb");

// Every statement the main bridge runs for one message, in order (no main form).
std::vector<std::wstring> Dispatch(std::wstring_view message);
// The same with a main form, for operations that act on it.
std::vector<std::wstring> Dispatch(std::wstring_view message, TfrmMain* form);

// The one statement a message gives, or "(none)" / "(several)".
std::wstring Answer(std::wstring_view message);

// A path as a reply writes it: every backslash doubled.
std::wstring Escaped(const std::filesystem::path& path);

// The plain reply to "cb": "window.cb(" + arguments + ");".
std::wstring Reply(std::wstring_view arguments);

}  // namespace qh::bridge::test

/*
 * Rejects member text holding an embedded U+0000 by throwing a Failure naming the member;
 * TextWithoutNul reads a member and applies that check.
 */
#include "bridge/member_text.h"

#include "common/failure.h"
#include "common/text.h"

namespace qh::bridge {

void RefuseNul(std::wstring_view text, std::string_view member) {
  if (text.find(L'\0') != std::wstring_view::npos)
    throw Failure(L"Invalid NUL character in " + Utf8ToWide(member));
}

std::wstring TextWithoutNul(const BridgeCall& call, std::string_view name) {
  std::wstring text = call.Text(name);
  RefuseNul(text, name);
  return text;
}

}  // namespace qh::bridge

#include "bridge/member_text.h"

#include "common/failure.h"
#include "common/text.h"

namespace qh::bridge {

std::wstring TextWithoutNul(const BridgeCall& call, std::string_view name) {
  std::wstring text = call.Text(name);
  if (text.find(L'\0') != std::wstring::npos) throw Failure(L"Invalid NUL character in " + Utf8ToWide(name));
  return text;
}

}  // namespace qh::bridge

#pragma once
#include <string>
#include <string_view>

#include "common/failure.h"
#include "common/text.h"

namespace qh::bridge {

// Names, paths and keys end at the first U+0000 once they reach the system, so
// one holding it would act on some other name: such a member fails the request.
inline void RefuseNul(std::wstring_view text, std::string_view member) {
  if (text.find(L'\0') != std::wstring_view::npos)
    throw Failure(L"Invalid NUL character in " + Utf8ToWide(member));
}

}  // namespace qh::bridge

#pragma once

namespace qh {

// What identifies the packaging tool in a record's "builder" key: its version
// only, since the about box puts the tool's name in front of it.
inline constexpr const wchar_t* kBuilderText = L"1.0";

}  // namespace qh

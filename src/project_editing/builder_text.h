#pragma once

namespace qh {

// What identifies the packaging tool in a record's "builder" key.
inline constexpr const wchar_t* kBuilderText = L"Quillhaven packer 1.0";

}  // namespace qh

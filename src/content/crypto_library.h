#pragma once
#include <string>
#include <string_view>

namespace qh {

// libgcrypt must be set up once before its first use; every user calls this.
void EnsureCryptoLibrary();

// The MD5 digest of `bytes` as 32 lower-case hexadecimal digits.
std::wstring Md5Hex(std::string_view bytes);

}  // namespace qh

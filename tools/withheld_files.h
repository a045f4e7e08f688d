#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace qh {

// Whether `file` is a package the packer made: an executable that carries the
// program's settings resource, whatever it is named, known from its own bytes.
// False as well when it cannot be read to tell.
bool IsPackage(const std::filesystem::path& file);

// Why a file of the application folder must not ship, in words for the user,
// or nothing for a file of the application. Left out is only what is
// certainly the packing side's: a temporary file of an unfinished save or
// pack, a JSON project of any name (its "project" object holds the record's
// own members), an older text project (".web", with the record's identity
// lines) and a package of any name. It reads no more than a file's first
// megabytes, and of an executable its headers and resource directory. Throws
// qh::Failure, naming the file, when it cannot tell whether a content password
// would ship: a file that cannot be read, an executable whose headers cannot
// be followed, a JSON object that does not parse, or is too large to, and
// holds a content hash.
std::optional<std::wstring> WhyWithheld(const std::filesystem::path& file);

}  // namespace qh

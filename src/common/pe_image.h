#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace qh {

// The layout of a Portable Executable file as far as finding appended data,
// checking a library's processor, dating the running program and telling a
// package by its resources need it. The packer writes its archive at `end` and
// the runtime reads it from there, so both take it from this one reader, as do
// the engine loader's check of its library and the about box's link time.
struct PeImage {
  // Both read even when a later part of the headers is unsound.
  std::optional<uint16_t> machine;
  std::optional<uint32_t> timeDateStamp;  // seconds since 1970-01-01 UTC, as the linker wrote it
  std::optional<uint16_t> sectionCount;
  std::optional<uint16_t> optionalHeaderSize;
  uint64_t end = 0;  // the largest end of a section's raw data; 0 without sections
  bool namesResources = false;  // the optional header names a resource directory
  std::optional<uint64_t> resourceOffset;  // where it starts in the file, by the section that holds it
  // Why the file is not a usable PE image, as the debug line says it; null when it is.
  const wchar_t* problem = nullptr;
};

// Every field is checked against the file and every sum is 64-bit, so a damaged or
// hostile header gives a problem, never a read outside the file or a wrapped end.
// The headers are all it reads, so the first bytes of a large file will do:
// a header past them reads as one outside the file.
PeImage ReadPeImage(std::string_view file);

// Whether a resource directory holds a resource of `type` (a number) named
// `name`, compared without regard to ASCII case as the system's lookup does.
// `directory` holds the directory's bytes from its first, as far as they were
// read: a table or a name that lies past them cannot tell.
enum class ResourceLookup { Found, Absent, CannotTell };
ResourceLookup FindNamedResource(std::string_view directory, uint16_t type, std::wstring_view name);

}  // namespace qh

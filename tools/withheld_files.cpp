#include "tools/withheld_files.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <array>
#include <string_view>

#include "common/failure.h"
#include "common/json.h"
#include "common/little_endian.h"
#include "common/path_text.h"
#include "common/pe_image.h"
#include "common/replacing_file.h"
#include "common/system_error.h"
#include "common/text.h"
#include "common/text_file.h"
#include "common/unique_handle.h"
#include "startup/project_manager.h"
#include "startup/project_record.h"
#include "startup/settings_text.h"

namespace qh {
namespace {

namespace fs = std::filesystem;

// The most of a file read to tell whether it is a project. A project file is
// kilobytes: its record with its page scripts stays well within, as does a
// list of several thousand files (some 450 bytes each, as a save indents
// them). A larger file is the application's, read only as far as this for the
// one sign of a project's record, its content hash.
constexpr uint64_t kProjectFileBound = uint64_t{4} << 20;
// An executable's headers lie in its first kilobytes; a file whose headers lie
// past this cannot be told from a package.
constexpr uint64_t kHeaderBound = uint64_t{64} << 10;
// A resource directory's tables and names come before the data they lead to.
constexpr uint64_t kResourceDirectoryBound = uint64_t{1} << 20;
constexpr uint16_t kRcData = 10;

[[noreturn]] void CannotRead(const fs::path& file, DWORD error) {
  throw Failure(L"Cannot tell whether an application file holds a project's content password: it cannot be read (" +
                SystemErrorText(error) + L"): " + file.wstring() +
                L". Close what holds it, or move it out of the application folder.");
}

// A file of the folder opened once and read only where asked, by its absolute
// path. Others may go on reading or writing it meanwhile: a package open in
// another program is read all the same.
class FilePieces {
public:
  explicit FilePieces(const fs::path& file)
      : file_(file),
        handle_(CreateFileW(AbsolutePath(file).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {
    LARGE_INTEGER size{};
    if (!handle_ || !GetFileSizeEx(handle_.get(), &size)) CannotRead(file_, GetLastError());
    size_ = static_cast<uint64_t>(size.QuadPart);
  }

  uint64_t size() const { return size_; }

  // Up to `length` bytes from `offset`; fewer where the file ends.
  std::string Read(uint64_t offset, uint64_t length) const {
    if (offset >= size_) return {};
    std::string bytes(static_cast<size_t>(std::min(length, size_ - offset)), '\0');
    size_t at = 0;
    while (at < bytes.size()) {
      const uint64_t where = offset + at;
      OVERLAPPED position{};
      position.Offset = static_cast<DWORD>(where);
      position.OffsetHigh = static_cast<DWORD>(where >> 32);
      DWORD read = 0;
      if (!ReadFile(handle_.get(), bytes.data() + at, static_cast<DWORD>(bytes.size() - at), &read, &position)) {
        if (GetLastError() == ERROR_HANDLE_EOF) break;  // shorter now than when it was opened
        CannotRead(file_, GetLastError());
      }
      if (read == 0) break;
      at += read;
    }
    bytes.resize(at);
    return bytes;
  }

private:
  fs::path file_;
  UniqueHandle handle_;
  uint64_t size_ = 0;
};

enum class PackageCheck { Package, NotPackage, CannotTell };

// Whether the executable whose first bytes are `head` carries the settings
// resource, from its headers and resource directory alone: the file is
// neither loaded nor read whole.
PackageCheck CheckPackage(const FilePieces& file, std::string_view head) {
  const PeImage image = ReadPeImage(head);
  if (!image.machine) {
    // No image where the DOS header points, unless it points past what was read.
    const int64_t signature = LittleEndianAt<int32_t>(head, 60).value_or(-1);
    const bool pastHead = signature >= 0 && static_cast<uint64_t>(signature) + 4 > head.size() &&
                          static_cast<uint64_t>(signature) + 4 <= file.size();
    return pastHead ? PackageCheck::CannotTell : PackageCheck::NotPackage;
  }
  if (image.problem) return PackageCheck::CannotTell;
  if (!image.namesResources) return PackageCheck::NotPackage;
  if (!image.resourceOffset) return PackageCheck::CannotTell;
  const std::string directory = file.Read(*image.resourceOffset, kResourceDirectoryBound);
  switch (FindNamedResource(directory, kRcData, kSettingsResourceName)) {
    case ResourceLookup::Found: return PackageCheck::Package;
    case ResourceLookup::Absent: return PackageCheck::NotPackage;
    case ResourceLookup::CannotTell: break;
  }
  return PackageCheck::CannotTell;
}

PackageCheck CheckPackage(const FilePieces& file) { return CheckPackage(file, file.Read(0, kHeaderBound)); }

std::wstring_view LeadingBlanksSkipped(std::wstring_view text) {
  return text.substr(std::min(text.size(), text.find_first_not_of(L" \t\r\n")));
}

// Whether the bytes open as a JSON object does, with "{": a UTF-16 text is
// decoded, any other is taken byte for byte past a UTF-8 mark.
bool OpensAsObject(std::string_view bytes) {
  if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))
    return LeadingBlanksSkipped(DecodeTextBytes(bytes)).starts_with(L'{');
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  const size_t first = bytes.find_first_not_of(" \t\r\n");
  return first != std::string_view::npos && bytes[first] == '{';
}

// A "contentHash" member, as a project's record has: the name followed by a
// colon. Found in a file that does not parse, it marks a damaged project.
bool HoldsContentHashMember(std::wstring_view text) {
  constexpr std::wstring_view kName = L"\"contentHash\"";
  for (size_t at = text.find(kName); at != std::wstring_view::npos; at = text.find(kName, at + 1))
    if (LeadingBlanksSkipped(text.substr(at + kName.size())).starts_with(L':')) return true;
  return false;
}

// Whether the object's first member is "project", as in every project file
// the packing side saves: the record comes before its list of files.
bool OpensWithProjectMember(std::wstring_view text) {
  std::wstring_view rest = LeadingBlanksSkipped(text);
  if (rest.starts_with(L'\xFEFF')) rest = LeadingBlanksSkipped(rest.substr(1));
  if (!rest.starts_with(L'{')) return false;
  rest = LeadingBlanksSkipped(rest.substr(1));
  constexpr std::wstring_view kName = L"\"project\"";
  return rest.starts_with(kName) && LeadingBlanksSkipped(rest.substr(kName.size())).starts_with(L':');
}

enum class JsonProject { None, WithPassword, WithoutPassword };

// A JSON project is one whose "project" object holds the record's own
// members: a title, a GUID, a home page or a content hash. An object of that
// name in an application's own data holds other things. The content password
// is the hash, or the GUID while the hash is blank.
JsonProject JsonProjectOf(const json::Value& root) {
  const json::Value* project = root.Find("project");
  if (!project || !project->IsObject()) return JsonProject::None;
  const auto member = [&](std::wstring TProjectItem::*field) -> const json::Value* {
    for (const ProjectTextField& f : ProjectTextFields())
      if (f.member == field && f.jsonKey) return project->Find(WideToUtf8(f.jsonKey));
    return nullptr;
  };
  const json::Value* hash = member(&TProjectItem::FContentHash);
  const json::Value* guid = member(&TProjectItem::FGUID);
  if (!hash && !guid && !member(&TProjectItem::FAppTitle) && !member(&TProjectItem::FHomePage))
    return JsonProject::None;
  const auto filled = [](const json::Value* value) {
    return value && value->IsString() && !TrimView(value->WideText()).empty();
  };
  return filled(hash) || filled(guid) ? JsonProject::WithPassword : JsonProject::WithoutPassword;
}

// An older text project read as its loader reads it, with one of the lines
// that make its identity: the GUID or the application's title. Pages and
// drawings may well have a line of one of the record's other keys ("style=",
// "version=").
bool IsOlderTextProject(const fs::path& file, std::wstring_view text) {
  if (!SameTextIgnoreCase(file.extension().wstring(), L".web") || !LooksLikeLegacyProjectText(text)) return false;
  constexpr std::array<std::wstring_view, 3> kIdentityKeys = {L"GUID", L"AppTitle", L"AppProject"};
  bool identity = false;
  ForEachLine(text, [&](std::wstring_view line) {
    const size_t equals = line.find(L'=');
    if (equals == std::wstring_view::npos) return;
    const std::wstring_view key = TrimView(line.substr(0, equals));
    for (std::wstring_view name : kIdentityKeys) identity = identity || EqualsIgnoreAsciiCase(key, name);
  });
  return identity;
}

constexpr const wchar_t* kPasswordReason = L"a project file, which holds its content password";

std::optional<std::wstring> WhyProject(const fs::path& path, const FilePieces& file, std::string_view head) {
  const bool object = OpensAsObject(head);
  const bool webFile = SameTextIgnoreCase(path.extension().wstring(), L".web");
  if (!object && !webFile) return std::nullopt;
  const bool whole = file.size() <= kProjectFileBound;
  std::string bytes(head);
  if (bytes.size() < std::min(file.size(), kProjectFileBound))
    bytes += file.Read(bytes.size(), kProjectFileBound - bytes.size());
  const std::wstring text = DecodeTextBytes(bytes);
  if (object) {
    if (whole) {
      if (const std::optional<json::Value> root = json::Parse(WideToUtf8(text))) {
        switch (JsonProjectOf(*root)) {
          case JsonProject::WithPassword: return kPasswordReason;
          case JsonProject::WithoutPassword: return L"a project file of the packing side, not of the application";
          case JsonProject::None: return std::nullopt;
        }
      }
    }
    // Past the bound only a file that opens as a project's record does, with
    // its "project" object, is held to be one: an application's large data
    // (a manifest of files and their hashes) may well name a "contentHash".
    if ((whole || OpensWithProjectMember(text)) && HoldsContentHashMember(text))
      throw Failure(std::wstring(whole ? L"The application folder holds a damaged project file: it is not valid JSON"
                                       : L"An application file is too large to be told from a project file") +
                    L", and holds a \"contentHash\", which would ship a content password: " + path.wstring() +
                    L". Mend it or move it out of the application folder.");
    return std::nullopt;
  }
  if (whole && IsOlderTextProject(path, text)) return L"an older text project file of the packing side";
  return std::nullopt;
}

}  // namespace

bool IsPackage(const fs::path& file) {
  try {
    return CheckPackage(FilePieces(file)) == PackageCheck::Package;
  } catch (const Failure&) {
    return false;
  }
}

std::optional<std::wstring> WhyWithheld(const fs::path& path) {
  if (IsReplacingTemporary(path)) return L"a temporary file of an unfinished save or pack";
  const FilePieces file(path);
  const std::string head = file.Read(0, kHeaderBound);
  if (head.starts_with("MZ")) {
    switch (CheckPackage(file, head)) {
      case PackageCheck::Package: return L"a package, which holds its project's record";
      case PackageCheck::NotPackage: break;
      case PackageCheck::CannotTell:
        throw Failure(L"Cannot tell whether an executable in the application folder is a package, which holds its "
                      L"project's record: its headers are damaged or lie past what the packer reads: " +
                      path.wstring() + L". Move it out of the application folder.");
    }
  }
  return WhyProject(path, file, head);
}

}  // namespace qh

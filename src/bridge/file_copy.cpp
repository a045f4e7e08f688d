#include "bridge/file_copy.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

#include "common/file_deletion.h"
#include "common/log.h"
#include "common/replacing_file.h"
#include "common/system_error.h"
#include "common/unique_handle.h"

namespace qh::bridge {
namespace {

// How a file system says that it keeps no named streams.
constexpr DWORD kNoStreams[] = {ERROR_HANDLE_EOF, ERROR_INVALID_FUNCTION, ERROR_NOT_SUPPORTED,
                                ERROR_INVALID_PARAMETER, ERROR_CALL_NOT_IMPLEMENTED};

struct FindCloser {
  void operator()(HANDLE find) const { FindClose(find); }
};

// The named streams of `path` as ":<name>:$DATA", without the unnamed one, which
// is the content. Among them the download mark, by which the system warns
// before a file from the internet is opened.
std::vector<std::wstring> NamedStreams(const std::wstring& path, std::wstring_view what) {
  WIN32_FIND_STREAM_DATA data{};
  const HANDLE first = FindFirstStreamW(path.c_str(), FindStreamInfoStandard, &data, 0);
  if (first == INVALID_HANDLE_VALUE) {
    if (std::ranges::find(kNoStreams, GetLastError()) != std::end(kNoStreams)) return {};
    FailWithLastError(what);
  }
  const std::unique_ptr<void, FindCloser> find(first);
  std::vector<std::wstring> names;
  do {
    if (std::wstring_view(data.cStreamName) != L"::$DATA") names.emplace_back(data.cStreamName);
  } while (FindNextStreamW(find.get(), &data));
  if (GetLastError() != ERROR_HANDLE_EOF) FailWithLastError(what);
  return names;
}

// Asked of the target, not assumed: on a file system without streams (and
// under Wine) a "file:name" path is an ordinary file of that name.
bool KeepsNamedStreams(HANDLE file) {
  DWORD flags = 0;
  return GetVolumeInformationByHandleW(file, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0) &&
         (flags & FILE_NAMED_STREAMS);
}

// How a source is held while it is read. A copy lets others go on writing it,
// as the system's copy does. A move holds it from its first byte read to its
// deletion: no one may write it (the copy would miss what was written, and the
// deletion take it away) nor rename or replace it (another file would be
// deleted), so it shares reading only.
struct Holding {
  DWORD access;
  DWORD share;
};
constexpr Holding kToCopy{GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE};
constexpr Holding kToMove{GENERIC_READ | DELETE | FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ};

UniqueHandle OpenToRead(const std::wstring& path, const Holding& holding) {
  return UniqueHandle(CreateFileW(path.c_str(), holding.access, holding.share, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
}

UniqueHandle CreateToWrite(const std::wstring& path) {
  return UniqueHandle(
      CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
}

void CopyPieces(HANDLE from, HANDLE to, std::vector<char>& buffer, const StopCheck& stop, std::wstring_view what) {
  for (;;) {
    ThrowIfStopped(stop);
    DWORD read = 0;
    if (!ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr)) FailWithLastError(what);
    if (read == 0) return;
    DWORD written = 0;
    if (!WriteFile(to, buffer.data(), read, &written, nullptr) || written != read) FailWithLastError(what);
  }
}

// A stream is opened beside the file's own handle, whose deletion access it
// must share where a file system counts the streams of a file together.
void CopyStream(const std::wstring& source, const std::wstring& target, const Holding& holding,
                std::vector<char>& buffer, const StopCheck& stop, std::wstring_view what) {
  const UniqueHandle from = OpenToRead(source, {GENERIC_READ, holding.share | FILE_SHARE_DELETE});
  if (!from) FailWithLastError(what);
  const UniqueHandle to = CreateToWrite(target);
  if (!to) FailWithLastError(what);
  CopyPieces(from.get(), to.get(), buffer, stop, what);
  if (!FlushFileBuffers(to.get())) FailWithLastError(what);
}

// CopyFileInPieces from `from`, the source opened as `holding` says.
uint32_t CopyOpenFile(HANDLE from, const Holding& holding, const std::wstring& source, const std::wstring& target,
                      const StopCheck& stop) {
  const std::wstring what = L"Cannot copy " + source;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(from, &info)) FailWithLastError(what);
  struct Unfinished {
    const std::wstring& path;
    UniqueHandle file;
    bool done = false;
    ~Unfinished() {
      file.reset();
      if (!done) DeleteFileW(path.c_str());
    }
  } to{target, CreateToWrite(target)};
  if (!to.file) {
    to.done = true;  // nothing was made
    FailWithLastError(what);
  }
  std::vector<char> buffer(kFilePiece);
  CopyPieces(from, to.file.get(), buffer, stop, what);
  if (KeepsNamedStreams(to.file.get()))
    for (const std::wstring& stream : NamedStreams(source, what))
      CopyStream(source + stream, target + stream, holding, buffer, stop, what);
  // Through to the disk before the copy may take another file's place; the
  // time last, as writing a stream would change it.
  if (!FlushFileBuffers(to.file.get()) || !SetFileTime(to.file.get(), nullptr, nullptr, &info.ftLastWriteTime))
    FailWithLastError(what);
  to.file.reset();
  to.done = true;
  constexpr DWORD kKept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                          FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  return info.dwFileAttributes & kKept;
}

}  // namespace

uint32_t CopyFileInPieces(const std::wstring& source, const std::wstring& target, const StopCheck& stop) {
  const UniqueHandle from = OpenToRead(source, kToCopy);
  if (!from) FailWithLastError(L"Cannot copy " + source);
  return CopyOpenFile(from.get(), kToCopy, source, target, stop);
}

void PutKeptAttributes(HANDLE file, uint32_t attributes, std::wstring_view what) {
  if (!attributes) return;
  // Times of zero stay as they are.
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = attributes;
  if (!SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof(basic))) FailWithLastError(what);
}

void CopyFileWhole(const std::wstring& source, const std::wstring& destination, const StopCheck& stop) {
  ReplacingFile copy(destination);
  // The kept attributes wait until the copy is in place: a read-only temporary
  // file could not be removed should the replacing fail.
  const uint32_t kept = CopyFileInPieces(source, copy.temporary().wstring(), stop);
  ThrowIfStopped(stop);
  copy.Commit();
  // The copy has replaced the destination, whose old content is gone: it is
  // done, whatever becomes of the attributes.
  if (kept && !SetFileAttributesW(destination.c_str(), kept))
    DebugLog(L"Copy: the attributes of " + source + L" could not be put on " + destination + L": " +
             SystemErrorText(GetLastError()));
}

void MoveFileAcrossVolumes(const std::wstring& source, const std::wstring& destination, const StopCheck& stop) {
  const std::wstring what = L"Cannot rename " + source;
  // A name already taken would refuse the copy only once all of it was made;
  // placing it still refuses one that comes meanwhile.
  if (GetFileAttributesW(destination.c_str()) != INVALID_FILE_ATTRIBUTES) {
    SetLastError(ERROR_ALREADY_EXISTS);
    FailWithLastError(what);
  }
  const UniqueHandle held = OpenToRead(source, kToMove);
  if (!held) FailWithLastError(what);
  ReplacingFile moved(destination);
  const uint32_t kept = CopyOpenFile(held.get(), kToMove, source, moved.temporary().wstring(), stop);
  ThrowIfStopped(stop);
  // The copy is undone through this handle and never by the destination's
  // name, which another program may have given a file of its own by then.
  const UniqueHandle placed = moved.PlaceIfFree();
  if (!placed) FailWithLastError(what);
  // Two whole files now: the source goes, or else the copy goes again.
  try {
    PutKeptAttributes(placed.get(), kept, what);
    // Through the handle held since the copy began, never by name; a
    // read-only mark does not keep it, as a rename on one volume moves it too.
    if (!DeleteOpenFileEvenIfReadOnly(held.get())) FailWithLastError(what);
  } catch (...) {
    if (!DeleteOpenFileEvenIfReadOnly(placed.get()))
      DebugLog(L"Move: the copy at " + destination + L" could not be taken back: " + SystemErrorText(GetLastError()));
    throw;
  }
}

}  // namespace qh::bridge

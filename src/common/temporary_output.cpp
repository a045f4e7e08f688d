/*
 * Writes output beside its target under a temporary name ending ".tmp" and moves it over the
 * target once complete, deleting the temporary file when no commit took place. ReplaceFileContents
 * creates, writes, flushes and closes the temporary file, then commits it in one move.
 */
#include "common/temporary_output.h"

#include <windows.h>
#include <objbase.h>

#include "common/failure.h"
#include "common/text.h"
#include "common/unique_handle.h"

namespace qh {
namespace {

std::wstring SystemMessage(DWORD error) { return L" (system error " + std::to_wstring(error) + L")"; }

// Eight hexadecimal digits from a new GUID: two writers of one target at the
// same time do not share a temporary name.
std::wstring UniqueSuffix() {
  GUID guid{};
  // Without a GUID, the tick count mixed with the process id still varies the name.
  if (FAILED(CoCreateGuid(&guid))) guid.Data1 = GetTickCount() ^ GetCurrentProcessId();
  return Hex8(guid.Data1);
}

}  // namespace

TemporaryOutput::TemporaryOutput(const std::filesystem::path& target) {
  path_ = std::filesystem::absolute(target);
  path_ += L".qh-" + UniqueSuffix() + L".tmp";
}

TemporaryOutput::~TemporaryOutput() {
  // A failed write or commit throws before committed_ is set, so the leftover temporary file is
  // removed here.
  if (!committed_) DeleteFileW(path_.c_str());
}

void TemporaryOutput::CommitTo(const std::filesystem::path& target) {
  if (!MoveFileExW(path_.c_str(), std::filesystem::absolute(target).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    throw Failure(L"Cannot write the output: " + target.wstring() + SystemMessage(GetLastError()));
  committed_ = true;
}

void ReplaceFileContents(const std::filesystem::path& target, std::string_view bytes) {
  TemporaryOutput temporary(target);
  {
    // The handle closes at the end of this block, before the move, since a file held open without
    // sharing would stop the move from replacing it.
    UniqueHandle handle(CreateFileW(temporary.path().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!handle || !WriteFile(handle.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size() || !FlushFileBuffers(handle.get()))
      throw Failure(L"Cannot write " + temporary.path().wstring() + SystemMessage(GetLastError()));
  }
  temporary.CommitTo(target);
}

}  // namespace qh

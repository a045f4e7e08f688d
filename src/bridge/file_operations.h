#pragma once
#include <string>
#include <string_view>

#include "common/file_read.h"
#include "common/system_error.h"

// File steps the bridge's file operations share.
namespace qh::bridge {

// The whole-file reader, with the stop asked between its pieces and the failure
// in the system's words, is the common layer's: the window's own pictures read
// through it as well.
using qh::FailWithLastError;
using qh::FileTooLarge;
using qh::kFilePiece;
using qh::ReadWholeFile;
using qh::StopCheck;
using qh::ThrowIfStopped;

// Creates the folder `path` lies in, with its missing parents. Throws qh::Failure.
void CreateParentFolders(const std::wstring& path);

// New content takes the old one's place whole, or not at all: a failure or a
// stop on the way leaves the old file as it was. Creates the missing folders.
// Throws qh::Failure.
void WriteWholeFile(const std::wstring& path, std::string_view bytes, const StopCheck& stop = {});

}  // namespace qh::bridge

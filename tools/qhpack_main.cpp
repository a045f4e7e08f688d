#include <windows.h>

#include <string>
#include <vector>

#include "common/failure.h"
#include "common/text.h"
#include "tools/pack_arguments.h"

namespace {

// A console shows the text as it is; a pipe or a file gets UTF-8.
void Print(DWORD stream, const std::wstring& line) {
  HANDLE handle = GetStdHandle(stream);
  std::wstring text = line + L"\n";
  DWORD mode = 0, written = 0;
  if (GetConsoleMode(handle, &mode)) {
    WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  } else {
    std::string bytes = qh::WideToUtf8(text);
    WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::wstring> args(argv + 1, argv + argc);
  qh::PackRequest request;
  try {
    request = qh::ParsePackArguments(args);
  } catch (const qh::Failure& failure) {
    Print(STD_ERROR_HANDLE, L"qhpack: " + failure.message());
    Print(STD_ERROR_HANDLE, qh::kPackUsage);
    return 2;
  }
  try {
    qh::PackSummary summary = qh::PackApplication(request);
    Print(STD_OUTPUT_HANDLE, L"qhpack: wrote " + request.out.wstring() + L" (" +
                                 std::to_wstring(summary.files) + L" files, " +
                                 std::to_wstring(summary.enciphered) + L" enciphered)");
    return 0;
  } catch (...) {
    Print(STD_ERROR_HANDLE, L"qhpack: error: " + qh::DescribeCurrentException());
  }
  return 1;
}

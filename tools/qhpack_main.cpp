#include <windows.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "common/failure.h"
#include "common/text.h"
#include "tools/pack_arguments.h"
#include "tools/pack_project.h"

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

int UsageError(const std::wstring& message) {
  Print(STD_ERROR_HANDLE, L"qhpack: " + message);
  Print(STD_ERROR_HANDLE, qh::kPackUsage);
  return 2;
}

// Ctrl+C, Ctrl+Break or a closed console: the work stops at its next step and
// unwinds, removing the temporary file it was writing, while the handler
// holds the process open. A closed console ends the process once the handler
// returns, so the handler waits for the unwinding, as long as the system lets it.
std::atomic<bool> gStopAsked{false};
HANDLE gUnwound = nullptr;  // set once the work has ended, whichever way

BOOL WINAPI OnConsoleControl(DWORD) noexcept {
  gStopAsked = true;
  WaitForSingleObject(gUnwound, INFINITE);
  return TRUE;
}

int SaveProject(const qh::PackRequest& request) {
  Print(STD_OUTPUT_HANDLE, L"qhpack: saved " + qh::SaveProjectAs(request.project, request.saveProject).wstring());
  return 0;
}

// A ".web" project is read first: it may give the folder and the output.
int Pack(qh::PackRequest& request) {
  std::optional<qh::PackProject> project;
  if (qh::IsWebProjectFile(request.project)) {
    project = qh::LoadPackProject(request.project);
    try {
      qh::CompleteFromProject(request, *project);
    } catch (const qh::Failure& failure) {
      return UsageError(failure.message());
    }
  }
  qh::PackSummary summary =
      project ? qh::PackApplication(request, *project) : qh::PackApplication(request);
  for (const qh::LeftOutFile& file : summary.leftOut)
    Print(STD_OUTPUT_HANDLE, L"qhpack: left out " + file.path.wstring() + L", " + file.why);
  Print(STD_OUTPUT_HANDLE, L"qhpack: wrote " + request.out.wstring() + L" (" + std::to_wstring(summary.files) +
                               L" files, " + std::to_wstring(summary.enciphered) + L" enciphered)");
  return 0;
}

int Run(const std::vector<std::wstring>& args) {
  if (qh::AsksForUsage(args)) {
    Print(args.empty() ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE, qh::kPackUsage);
    return args.empty() ? 2 : 0;
  }
  qh::PackRequest request;
  try {
    request = qh::ParsePackArguments(args);
  } catch (const qh::Failure& failure) {
    return UsageError(failure.message());
  }
  request.stop = [] { return gStopAsked.load(); };
  try {
    return request.saveProject.empty() ? Pack(request) : SaveProject(request);
  } catch (...) {
    Print(STD_ERROR_HANDLE, gStopAsked ? std::wstring(L"qhpack: stopped; the output was left as it was")
                                       : L"qhpack: error: " + qh::DescribeCurrentException());
  }
  return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  gUnwound = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  const int code = Run(std::vector<std::wstring>(argv + 1, argv + argc));
  SetEvent(gUnwound);
  return code;
}

#include <windows.h>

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
  for (const std::filesystem::path& file : summary.leftOut)
    Print(STD_OUTPUT_HANDLE,
          L"qhpack: left out " + file.wstring() + L", a temporary file of an unfinished save or pack");
  Print(STD_OUTPUT_HANDLE, L"qhpack: wrote " + request.out.wstring() + L" (" + std::to_wstring(summary.files) +
                               L" files, " + std::to_wstring(summary.enciphered) + L" enciphered)");
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::wstring> args(argv + 1, argv + argc);
  qh::PackRequest request;
  try {
    request = qh::ParsePackArguments(args);
  } catch (const qh::Failure& failure) {
    return UsageError(failure.message());
  }
  try {
    return request.saveProject.empty() ? Pack(request) : SaveProject(request);
  } catch (...) {
    Print(STD_ERROR_HANDLE, L"qhpack: error: " + qh::DescribeCurrentException());
  }
  return 1;
}

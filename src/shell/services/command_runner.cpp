#include "shell/services/command_runner.h"

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "common/failure.h"
#include "common/module_path.h"
#include "common/system_error.h"
#include "common/text.h"
#include "common/unique_handle.h"

namespace qh {
namespace {

constexpr DWORD kChunk = 4095;
constexpr std::wstring_view kTimedOutLine = L"\r\n[Command timed out after 30 seconds]";

void RefuseNul(std::wstring_view text, std::wstring_view member) {
  if (text.find(L'\0') != std::wstring_view::npos)
    throw Failure(L"Invalid NUL character in " + std::wstring(member));
}

[[noreturn]] void FailToStart(DWORD error) {
  std::wstring text = SystemErrorText(error);
  while (!text.empty() && (text.back() == L'.' || text.back() <= L' ')) text.pop_back();
  throw Failure(L"Failed to execute command: " + text);
}

struct Started {
  UniqueHandle process;
  UniqueHandle thread;
};

// The handles the child may inherit, as a start attribute: only these, not
// every inheritable handle the host holds at that moment (another thread's
// pipes, files the host has open).
class InheritedHandles {
public:
  explicit InheritedHandles(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
    SIZE_T size = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (!InitializeProcThreadAttributeList(list_, 1, 0, &size)) FailToStart(GetLastError());
    if (!UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                   handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
      const DWORD error = GetLastError();
      DeleteProcThreadAttributeList(list_);
      FailToStart(error);
    }
  }
  ~InheritedHandles() { DeleteProcThreadAttributeList(list_); }
  InheritedHandles(const InheritedHandles&) = delete;
  InheritedHandles& operator=(const InheritedHandles&) = delete;

  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

private:
  std::vector<HANDLE> handles_;  // the attribute points into it
  std::vector<BYTE> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

// The interpreter of the system folder, never one that happens to lie in the
// current folder or on the search path. With `startup` extended, the child
// inherits only the handles its attribute list names.
Started Start(const ShellCommand& request, DWORD flags, bool inherit, STARTUPINFOW& startup) {
  std::wstring commandLine = ShellCommandLine(request.command, request.showWindow, request.windowBehavior);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(SystemProgramPath(L"cmd.exe").c_str(), commandLine.data(), nullptr, nullptr, inherit, flags,
                      nullptr, request.workingDir.empty() ? nullptr : request.workingDir.c_str(), &startup, &info))
    FailToStart(GetLastError());
  return {UniqueHandle(info.hProcess), UniqueHandle(info.hThread)};
}

// Takes what the pipe holds now without ever waiting for more; false once
// the pipe is broken (every writer gone and nothing left).
bool TakeAvailable(HANDLE pipe, std::string& bytes) {
  DWORD available = 0;
  if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return false;
  while (available > 0) {
    char chunk[kChunk];
    DWORD read = 0;
    if (!ReadFile(pipe, chunk, available < kChunk ? available : kChunk, &read, nullptr) || read == 0) return false;
    bytes.append(chunk, read);
    available -= read < available ? read : available;
  }
  return true;
}

std::wstring RunHidden(const ShellCommand& request, std::chrono::milliseconds limit) {
  SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0)) throw Failure(L"Failed to create pipe");
  UniqueHandle reader(readEnd);
  UniqueHandle writer(writeEnd);
  // The child gets the write end only: with the read end too, the pipe would
  // never break while the command runs on.
  SetHandleInformation(reader.get(), HANDLE_FLAG_INHERIT, 0);

  const InheritedHandles inherited({writer.get()});
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof(startup);
  startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
  startup.StartupInfo.wShowWindow = SW_HIDE;
  startup.StartupInfo.hStdOutput = writer.get();
  startup.StartupInfo.hStdError = writer.get();
  startup.lpAttributeList = inherited.get();

  // The command's whole tree goes into a job, so the time-out ends what the
  // command started as well. Programs it starts may outlive a command that
  // ended by itself: the job does not kill on close.
  UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  const ULONGLONG startTime = GetTickCount64();
  Started child =
      Start(request, CREATE_NO_WINDOW | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, true, startup.StartupInfo);
  bool inJob = job && AssignProcessToJobObject(job.get(), child.process.get());
  ResumeThread(child.thread.get());
  writer.reset();

  std::string bytes;
  bool timedOut = false;
  for (;;) {
    if (GetTickCount64() - startTime > static_cast<ULONGLONG>(limit.count())) {
      if (!inJob || !TerminateJobObject(job.get(), 1)) TerminateProcess(child.process.get(), 1);
      WaitForSingleObject(child.process.get(), 5000);
      TakeAvailable(reader.get(), bytes);
      timedOut = true;
      break;
    }
    if (WaitForSingleObject(child.process.get(), 0) == WAIT_OBJECT_0) {
      // What is in the pipe now is the command's; a program it left running
      // may hold the write end open for ever, so nothing more is waited for.
      TakeAvailable(reader.get(), bytes);
      break;
    }
    size_t before = bytes.size();
    if (!TakeAvailable(reader.get(), bytes) || bytes.size() == before)
      WaitForSingleObject(child.process.get(), 10);
  }

  // Converted once at the end: a character split across two reads stays whole.
  std::wstring output = AnsiToWide(bytes);
  if (timedOut) return output + std::wstring(kTimedOutLine);
  DWORD exitCode = 0;
  GetExitCodeProcess(child.process.get(), &exitCode);
  if (output.empty())
    output = L"Command executed successfully but produced no output. Exit code: " + std::to_wstring(exitCode);
  return output;
}

// A program's path in the interpreter's line. Quotes only where a blank needs
// them: with /C, a line that begins with a quote (the page's command may) loses
// its first and last quote, and the last one would then be the program's.
std::wstring PathInLine(const std::wstring& path) {
  return path.find(L' ') == std::wstring::npos ? path : L"\"" + path + L"\"";
}

}  // namespace

std::wstring ShellCommandLine(std::wstring_view command, bool showWindow, int windowBehavior) {
  const std::wstring text(command);
  if (!showWindow || windowBehavior == 0) return L"cmd.exe /C " + text;
  if (windowBehavior == -1) return L"cmd.exe /K " + text + L" & pause & exit";
  return L"cmd.exe /C " + text + L" & " + PathInLine(SystemProgramPath(L"timeout.exe")) + L" /t " +
         std::to_wstring(windowBehavior) + L" /nobreak & exit";
}

std::wstring RunShellCommand(const ShellCommand& request, std::chrono::milliseconds limit) {
  RefuseNul(request.command, L"command");
  RefuseNul(request.workingDir, L"workingDir");
  if (!request.showWindow) return RunHidden(request, limit);
  STARTUPINFOW startup{sizeof(startup)};
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  // A console of its own, nothing inherited: the host keeps no tie to it.
  Start(request, CREATE_NEW_CONSOLE, false, startup);
  return L"Command window opened successfully";
}

}  // namespace qh

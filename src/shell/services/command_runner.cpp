#include "shell/services/command_runner.h"

#include <windows.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "common/failure.h"
#include "common/log.h"
#include "common/module_path.h"
#include "common/system_error.h"
#include "common/text.h"
#include "common/unique_handle.h"
#include "shell/services/process_tree.h"

namespace qh {
namespace {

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

// The command's output pipe: the host reads its end with overlapped reads, so
// a read can be waited on together with the command's end, the time limit and
// the stop; the command gets a plain end it writes to.
struct OutputPipe {
  UniqueHandle reader;
  UniqueHandle writer;
};

OutputPipe MakeOutputPipe() {
  static std::atomic<unsigned> serial{0};
  const std::wstring name = L"\\\\.\\pipe\\Quillhaven.Command." + std::to_wstring(GetCurrentProcessId()) + L"." +
                            std::to_wstring(++serial) + L"." + std::to_wstring(GetTickCount64());
  constexpr DWORD kPipeBuffer = 1024 * 1024;
  OutputPipe pipe;
  pipe.reader.reset(CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                     PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
                                     kPipeBuffer, 0, nullptr));
  if (!pipe.reader) throw Failure(L"Failed to create pipe");
  SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
  pipe.writer.reset(CreateFileW(name.c_str(), GENERIC_WRITE, 0, &inheritable, OPEN_EXISTING, 0, nullptr));
  if (!pipe.writer) throw Failure(L"Failed to create pipe");
  return pipe;
}

// What a hidden command wrote, up to the limit.
class Output {
public:
  explicit Output(size_t longest) : longest_(longest) {}
  void Take(const char* bytes, size_t count) {
    const size_t room = longest_ - bytes_.size();
    if (count > room) cut_ = true;
    bytes_.append(bytes, count < room ? count : room);
  }
  const std::string& bytes() const { return bytes_; }
  bool cut() const { return cut_; }

private:
  size_t longest_;
  std::string bytes_;
  bool cut_ = false;
};

// Reads the pipe as the command writes it, each read waited on together with
// the command's end, the time limit and the stop.
class PipeReading {
public:
  PipeReading(HANDLE pipe, Output& output) : pipe_(pipe), output_(output) {
    overlapped_.hEvent = done_.get();
    if (!done_) throw Failure(L"Failed to create pipe");
  }
  // A read still running is cancelled and waited for: it writes into this.
  ~PipeReading() {
    if (!pending_) return;
    CancelIoEx(pipe_, &overlapped_);
    DWORD read = 0;
    GetOverlappedResult(pipe_, &overlapped_, &read, TRUE);
  }
  PipeReading(const PipeReading&) = delete;
  PipeReading& operator=(const PipeReading&) = delete;

  // Starts a read unless one runs; false once every writer is gone. A read
  // that completes at once is told like one that waits: by the event.
  bool Start() {
    if (pending_) return true;
    DWORD read = 0;
    if (!ReadFile(pipe_, buffer_.data(), static_cast<DWORD>(buffer_.size()), &read, &overlapped_) &&
        GetLastError() != ERROR_IO_PENDING)
      return false;
    pending_ = true;
    return true;
  }
  // The running read's end: what it took; false once every writer is gone.
  bool Finish() {
    pending_ = false;
    DWORD read = 0;
    if (!GetOverlappedResult(pipe_, &overlapped_, &read, FALSE)) return false;
    output_.Take(buffer_.data(), read);
    return true;
  }
  HANDLE done() const { return done_.get(); }

private:
  HANDLE pipe_;
  Output& output_;
  UniqueHandle done_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  OVERLAPPED overlapped_{};
  bool pending_ = false;
  std::vector<char> buffer_ = std::vector<char>(256 * 1024);
};

// After the command's end, what it wrote is taken; a program it left running
// may hold the write end open for ever, so only this long is waited for more.
// A read of what is in the pipe already can itself come that late on a busy
// machine (Wine completes it through its server): a tenth of a second lost a
// command's whole output there.
constexpr DWORD kDrainAfterEndMs = 1000;

// Whether a program of the command's tree still runs and may hold the pipe's
// write end. With none left, the pipe breaks once what is in it has been read,
// however late that read comes; without the job, nobody can tell.
bool TreeMayHoldPipe(HANDLE job, bool inJob) {
  JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
  return !inJob ||
         !QueryInformationJobObject(job, JobObjectBasicAccountingInformation, &accounting, sizeof(accounting),
                                    nullptr) ||
         accounting.ActiveProcesses > 0;
}

// Without the job, the processes the command started are found one by one.
void EndTree(HANDLE job, bool inJob, HANDLE process) {
  if (!inJob || !TerminateJobObject(job, 1)) EndProcessTree(process);
  WaitForSingleObject(process, 5000);
}

std::wstring RunHidden(const ShellCommand& request, std::chrono::milliseconds limit, StopSignal* stop,
                       size_t longestOutput) {
  OutputPipe pipe = MakeOutputPipe();
  // The child gets the write end only: with the read end too, the pipe would
  // never break while the command runs on.
  const InheritedHandles inherited({pipe.writer.get()});
  STARTUPINFOEXW startup{};
  startup.StartupInfo.cb = sizeof(startup);
  startup.StartupInfo.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
  startup.StartupInfo.wShowWindow = SW_HIDE;
  startup.StartupInfo.hStdOutput = pipe.writer.get();
  startup.StartupInfo.hStdError = pipe.writer.get();
  startup.lpAttributeList = inherited.get();

  // The command's whole tree goes into a job, so the time-out and the stop end
  // what the command started as well. Programs it starts may outlive a command
  // that ended by itself: the job does not kill on close.
  UniqueHandle job(CreateJobObjectW(nullptr, nullptr));
  DWORD jobError = job ? ERROR_SUCCESS : GetLastError();
  const ULONGLONG endTime = GetTickCount64() + static_cast<ULONGLONG>(limit.count());
  Started child =
      Start(request, CREATE_NO_WINDOW | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, true, startup.StartupInfo);
  const bool inJob = job && AssignProcessToJobObject(job.get(), child.process.get());
  if (job && !inJob) jobError = GetLastError();
  if (!inJob)
    DebugLog(L"RunShellCommand: the command could not be put in a job (" + SystemErrorText(jobError) +
             L"); a stop or the time limit ends its processes one by one");
  ResumeThread(child.thread.get());
  pipe.writer.reset();

  Output output(longestOutput);
  bool timedOut = false;
  {
    PipeReading reading(pipe.reader.get(), output);
    bool ended = false;
    ULONGLONG drainEnd = 0;
    // The stop and the command's end come before the pipe, and the times are
    // read on every turn: a command that writes without pause is still ended.
    while (reading.Start()) {
      const ULONGLONG now = GetTickCount64();
      if (ended && now >= drainEnd) {
        if (TreeMayHoldPipe(job.get(), inJob) || now >= endTime) break;
        drainEnd = now + kDrainAfterEndMs;
      }
      if (!ended && now >= endTime) {
        // The limit: the tree ends, and what it wrote until then is taken.
        EndTree(job.get(), inJob, child.process.get());
        timedOut = ended = true;
        drainEnd = GetTickCount64() + kDrainAfterEndMs;
        continue;
      }
      std::vector<HANDLE> waits;
      if (!ended) waits.push_back(child.process.get());
      waits.push_back(reading.done());
      // The stop is heard while the pipe drains too: that may last until the limit.
      const DWORD woke = WaitUnlessStopped(waits, static_cast<DWORD>((ended ? drainEnd : endTime) - now), stop);
      if (woke == WAIT_TIMEOUT) continue;
      if (woke == kWaitStopped) {
        EndTree(job.get(), inJob, child.process.get());
        throw Failure(std::wstring(kCommandStopped));
      }
      if (woke == WAIT_FAILED || woke >= WAIT_OBJECT_0 + waits.size()) {
        // Nothing can be waited on: the command is ended rather than left unwatched.
        EndTree(job.get(), inJob, child.process.get());
        break;
      }
      if (waits[woke - WAIT_OBJECT_0] == reading.done()) {
        if (!reading.Finish()) break;
      } else {
        ended = true;
        drainEnd = GetTickCount64() + kDrainAfterEndMs;
      }
    }
  }

  // Converted once at the end: a character split across two reads stays whole.
  std::wstring text = AnsiToWide(output.bytes());
  if (output.cut()) text += L"\r\n[Output cut at " + ByteLimitText(longestOutput) + L"]";
  if (timedOut) return text + std::wstring(kTimedOutLine);
  DWORD exitCode = 0;
  GetExitCodeProcess(child.process.get(), &exitCode);
  if (text.empty())
    text = L"Command executed successfully but produced no output. Exit code: " + std::to_wstring(exitCode);
  return text;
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

std::wstring RunShellCommand(const ShellCommand& request, std::chrono::milliseconds limit, StopSignal* stop,
                             size_t longestOutput) {
  RefuseNul(request.command, L"command");
  RefuseNul(request.workingDir, L"workingDir");
  if (stop && stop->Stopped()) throw Failure(std::wstring(kCommandStopped));
  if (!request.showWindow) return RunHidden(request, limit, stop, longestOutput);
  STARTUPINFOW startup{sizeof(startup)};
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  // A console of its own, nothing inherited: the host keeps no tie to it.
  Start(request, CREATE_NEW_CONSOLE, false, startup);
  return L"Command window opened successfully";
}

}  // namespace qh

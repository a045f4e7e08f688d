#include "support/child_process.h"

#include <windows.h>
#include <tlhelp32.h>

#include <map>
#include <string>

#include "common/text.h"
#include "support/standin_run.h"

namespace qh::test {
namespace {

// The current environment with the overrides applied, as a sorted block.
std::wstring EnvironmentBlock(const std::vector<std::pair<std::wstring, std::wstring>>& overrides) {
  // A map keeps names in the sorted order the system expects, and an override replaces an
  // inherited value of the same name.
  std::map<std::wstring, std::wstring> variables;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
      std::wstring line(entry);
      // The search starts past the first character because some entries, such as "=C:=C:\dir",
      // have names that begin with an equals sign.
      size_t equals = line.find(L'=', 1);
      if (equals != std::wstring::npos) variables[line.substr(0, equals)] = line.substr(equals + 1);
    }
    FreeEnvironmentStringsW(block);
  }
  for (const auto& [name, value] : overrides) variables[name] = value;
  std::wstring result;
  for (const auto& [name, value] : variables) result += name + L"=" + value + L'\0';
  result += L'\0';
  return result;
}

}  // namespace

std::wstring QuoteArgument(const std::wstring& arg) {
  // An empty argument still gets quotes, "", so that it counts as one argument.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  // Backslashes are only counted until the next character shows whether a quote follows. Before a
  // quote they are doubled plus one to escape it, so a\"b becomes "a\\\"b"; elsewhere they stay as
  // they were.
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::wstring>& args,
                           const std::vector<std::pair<std::wstring, std::wstring>>& environment,
                           const std::filesystem::path& output)
    : standinRecord_(StandinRecordIn(environment)) {
  std::error_code error;
  if (!standinRecord_.empty()) recordStart_ = std::filesystem::file_size(standinRecord_, error);
  // file_size fails for a record that does not exist yet; starting from 0 then checks all of it.
  if (error) recordStart_ = 0;
  std::wstring commandLine = QuoteArgument(program.wstring());
  for (const auto& arg : args) commandLine += L" " + QuoteArgument(arg);
  std::wstring block = EnvironmentBlock(environment);
  STARTUPINFOW startup{sizeof(startup)};
  PROCESS_INFORMATION info{};
  UniqueHandle outputFile;
  if (!output.empty()) {
    // The handle must be inheritable for the child to write through it, and handles are inherited
    // only when an output file is named.
    SECURITY_ATTRIBUTES inherited{sizeof(inherited), nullptr, TRUE};
    outputFile.reset(CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    // If the file cannot be made, the program is not started and started() is false.
    if (!outputFile) return;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = startup.hStdError = outputFile.get();
  }
  if (CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, outputFile ? TRUE : FALSE,
                     CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr, &startup, &info)) {
    process_.reset(info.hProcess);
    CloseHandle(info.hThread);
  }
}

ChildProcess::~ChildProcess() {
  if (Running()) {
    TerminateProcess(process_.get(), 1);
    // Waiting, for at most five seconds, lets the process end before its record is read.
    WaitForSingleObject(process_.get(), 5000);
  }
  if (process_ && !standinRecord_.empty()) ExpectNoWrongThreadLines(standinRecord_, recordStart_);
}

bool ChildProcess::WaitForInputIdle(std::chrono::milliseconds timeout) {
  return process_ && ::WaitForInputIdle(process_.get(), static_cast<DWORD>(timeout.count())) == 0;
}

bool ChildProcess::Running() const {
  return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

std::optional<unsigned long> ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
  if (!process_) return std::nullopt;
  // A time-out or a failed wait leaves the process as it was and gives no code.
  if (WaitForSingleObject(process_.get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
    return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_.get(), &code);
  return code;
}

std::vector<UniqueHandle> ProcessesOf(const std::filesystem::path& program) {
  std::vector<UniqueHandle> processes;
  UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return processes;
  const std::wstring wanted = program.wstring();
  const std::wstring name = program.filename().wstring();
  auto same = [](const wchar_t* text, int length, const std::wstring& other) {
    return CompareStringOrdinal(text, length, other.c_str(), static_cast<int>(other.size()), TRUE) == CSTR_EQUAL;
  };
  PROCESSENTRY32W entry{sizeof(entry)};
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    // The snapshot's file name narrows the search cheaply and skips the test itself; the full path
    // below then tells apart same-named programs in other folders.
    if (entry.th32ProcessID == GetCurrentProcessId() || !same(entry.szExeFile, -1, name)) continue;
    UniqueHandle process(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE,
                                     entry.th32ProcessID));
    if (!process) continue;
    wchar_t path[MAX_PATH * 2];
    DWORD length = MAX_PATH * 2;
    if (!QueryFullProcessImageNameW(process.get(), 0, path, &length)) continue;
    if (same(path, static_cast<int>(length), wanted)) processes.push_back(std::move(process));
  }
  return processes;
}

// One being ended may just have started another: a few rounds, until none is left.
ScopedProgramEnd::~ScopedProgramEnd() {
  // At most five rounds, so a program that keeps starting itself cannot hold up the test forever.
  for (int round = 0; round < 5; ++round) {
    std::vector<UniqueHandle> processes = ProcessesOf(program_);
    if (processes.empty()) return;
    for (const UniqueHandle& process : processes) {
      TerminateProcess(process.get(), 1);
      WaitForSingleObject(process.get(), 5000);
    }
  }
}

DWORD ProcessOf(HWND window) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  return process;
}

std::vector<HWND> TopWindowsOf(DWORD process, const wchar_t* windowClass, Shown shown) {
  struct Search {
    DWORD process;
    const wchar_t* windowClass;
    Shown shown;
    std::vector<HWND> found;
  } search{process, windowClass, shown, {}};
  EnumWindows(
      [](HWND window, LPARAM address) -> BOOL {
        auto& search = *reinterpret_cast<Search*>(address);
        wchar_t name[64] = {};
        GetClassNameW(window, name, 64);
        if (ProcessOf(window) == search.process && (search.shown == Shown::Any || IsWindowVisible(window)) &&
            (!search.windowClass || std::wstring_view(name) == search.windowClass))
          search.found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool NamedMutexExists(const std::wstring& name) {
  return static_cast<bool>(UniqueHandle(OpenMutexW(SYNCHRONIZE, FALSE, name.c_str())));
}

void WriteBytesToStandardError(const wchar_t* countVariable) {
  // The variable must hold a decimal count; std::stoull throws otherwise.
  size_t left = std::stoull(GetEnvironmentText(countVariable));
  const std::string piece(64 * 1024, 'x');
  for (HANDLE out = GetStdHandle(STD_ERROR_HANDLE); left > 0;) {
    DWORD written = 0;
    // Each write sends at most 64 KiB. A partial write lowers `left` by what went out, and a
    // failed write ends the loop.
    if (!WriteFile(out, piece.data(), static_cast<DWORD>(left < piece.size() ? left : piece.size()), &written, nullptr))
      return;
    left -= written;
  }
}

}  // namespace qh::test

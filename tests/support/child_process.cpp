#include "support/child_process.h"

#include <windows.h>

#include <map>

namespace qh::test {
namespace {

// The current environment with the overrides applied, as a sorted block.
std::wstring EnvironmentBlock(const std::vector<std::pair<std::wstring, std::wstring>>& overrides) {
  std::map<std::wstring, std::wstring> variables;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1) {
      std::wstring line(entry);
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
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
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
                           const std::vector<std::pair<std::wstring, std::wstring>>& environment) {
  std::wstring commandLine = QuoteArgument(program.wstring());
  for (const auto& arg : args) commandLine += L" " + QuoteArgument(arg);
  std::wstring block = EnvironmentBlock(environment);
  STARTUPINFOW startup{sizeof(startup)};
  PROCESS_INFORMATION info{};
  if (CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                     CREATE_UNICODE_ENVIRONMENT, block.data(), nullptr, &startup, &info)) {
    process_.reset(info.hProcess);
    CloseHandle(info.hThread);
  }
}

ChildProcess::~ChildProcess() {
  if (Running()) {
    TerminateProcess(process_.get(), 1);
    WaitForSingleObject(process_.get(), 5000);
  }
}

bool ChildProcess::Running() const {
  return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

std::optional<unsigned long> ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
  if (!process_) return std::nullopt;
  if (WaitForSingleObject(process_.get(), static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0)
    return std::nullopt;
  DWORD code = 0;
  GetExitCodeProcess(process_.get(), &code);
  return code;
}

}  // namespace qh::test

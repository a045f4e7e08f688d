/*
 * Splits the process command line into arguments, drops the program's own path, and passes the
 * rest to RunEntry.
 */
#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

#include "shell/entry.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> args;
  for (int i = 1; argv && i < count; ++i) args.emplace_back(argv[i]);
  LocalFree(argv);
  return qh::RunEntry(args);
}

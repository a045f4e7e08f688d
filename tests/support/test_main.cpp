#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

// Every test program: COM on the main thread (as the runtime has it), and no
// Windows error box may ever wait for a person.
int main(int argc, char** argv) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  CoUninitialize();
  return result;
}

#include <windows.h>

// A library with a version resource and nothing else: the loader's file checks
// and the locator's version read are tried on copies of it.
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

// What the dependent engine library needs from beside it.
#include <windows.h>

// A code no locator or system answer has, so the test knows it came from here.
extern "C" __declspec(dllexport) HRESULT EngineDependencyAnswer() { return 0x20045150; }

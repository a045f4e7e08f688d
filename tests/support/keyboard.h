#pragma once
#include <windows.h>

#include <initializer_list>

namespace qh::test {

// Presses the keys in order through the system's input, as a person holding
// each down in turn, then lets them go in reverse order.
void PressKeys(std::initializer_list<WORD> keys);

}  // namespace qh::test

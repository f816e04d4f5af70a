// Execute doubles its value; IsInterPretting answers 1 for 9.
#include <cstdint>

extern "C" {

std::int32_t __stdcall Execute(std::intptr_t value) {
  return static_cast<std::int32_t>(value * 2);
}

std::uint8_t __stdcall IsInterPretting(std::intptr_t value) { return value == 9 ? 1 : 0; }

}  // extern "C"

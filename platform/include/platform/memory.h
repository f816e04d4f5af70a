// Memory figures the diagnostics report.
#pragma once
#include <cstdint>

namespace platform {

// Bytes currently held through this module's operator new.
std::uint64_t allocated_bytes();

// Bytes of virtual address space still available to the process.
std::uint64_t available_virtual_bytes();

}  // namespace platform

#pragma once

#include <cstdint>
#include <optional>

namespace ns {

// The machine's physical memory in bytes; 0 when it cannot be read.
std::uint64_t physicalMemory();

// The process's resident size in bytes; all ones when it cannot be read.
std::uint64_t residentMemory();

// Tests: stand-in figures for either (nullopt reads the machine again), so a memory guard can be driven to its
// edge.
void setPhysicalMemoryForTesting(std::optional<std::uint64_t> bytes);
void setResidentMemoryForTesting(std::optional<std::uint64_t> bytes);

} // namespace ns

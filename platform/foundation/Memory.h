#pragma once

#include <cstdint>
#include <memory>

namespace ns {

// The machine's physical memory in bytes; 0 when it cannot be read.
std::uint64_t physicalMemory();

// The process's resident size in bytes; all ones when it cannot be read.
std::uint64_t residentMemory();

// Where the two figures come from: the machine unless another source is installed (a test drives a memory guard
// to its edge with ns::testing::MemoryFiguresScope).
class MemoryProvider {
public:
    virtual ~MemoryProvider() = default;
    virtual std::uint64_t physicalMemory() const = 0;
    virtual std::uint64_t residentMemory() const = 0;
};

// Installs the source of the figures; nullptr puts back the machine's.
void setMemoryProvider(std::shared_ptr<const MemoryProvider> provider);

} // namespace ns

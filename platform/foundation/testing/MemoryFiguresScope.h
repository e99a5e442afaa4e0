#pragma once

#include "platform/foundation/Memory.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace ns::testing {

// For a test's lifetime: fixed memory figures in place of the machine's, changeable meanwhile; the machine's
// come back when the scope ends.
class MemoryFiguresScope {
public:
    MemoryFiguresScope(std::uint64_t physical, std::uint64_t resident);
    ~MemoryFiguresScope();
    MemoryFiguresScope(const MemoryFiguresScope&) = delete;
    MemoryFiguresScope& operator=(const MemoryFiguresScope&) = delete;

    void setPhysical(std::uint64_t bytes);
    void setResident(std::uint64_t bytes);

private:
    class Figures;
    std::shared_ptr<Figures> figures_;
};

} // namespace ns::testing

/*
 * Puts a provider with settable figures in place for the scope's lifetime; the setters write
 * straight to the object that was installed.
 */
#include "platform/foundation/testing/MemoryFiguresScope.h"

namespace ns::testing {

class MemoryFiguresScope::Figures final : public MemoryProvider {
public:
    std::uint64_t physicalMemory() const override { return physical; }
    std::uint64_t residentMemory() const override { return resident; }

    // Atomic, so a figure can change while another thread reads it.
    std::atomic<std::uint64_t> physical{0};
    std::atomic<std::uint64_t> resident{0};
};

MemoryFiguresScope::MemoryFiguresScope(std::uint64_t physical, std::uint64_t resident)
    : figures_(std::make_shared<Figures>())
{
    // Both figures are set before the provider is installed, so no reader sees the initial zeros.
    figures_->physical = physical;
    figures_->resident = resident;
    setMemoryProvider(figures_);
}

MemoryFiguresScope::~MemoryFiguresScope()
{
    setMemoryProvider(nullptr);
}

void MemoryFiguresScope::setPhysical(std::uint64_t bytes)
{
    figures_->physical = bytes;
}

void MemoryFiguresScope::setResident(std::uint64_t bytes)
{
    figures_->resident = bytes;
}

} // namespace ns::testing

#include "engine/arrangement/SkipList.h"

#include <atomic>

namespace basic {

std::int32_t minimal_standard_next(std::int32_t state)
{
    // Schrage's factorisation keeps 16807 * state mod (2^31 - 1) inside 32 bits.
    const std::int32_t hi = state / 127773;
    const std::int32_t lo = state % 127773;
    std::int32_t next = 16807 * lo - 2836 * hi;
    if (next <= 0)
        next += 2147483647;
    return next;
}

namespace {
std::atomic<std::int32_t> generatorState{1};
}

std::int32_t skip_list_draw()
{
    // Atomic so that lists used on different threads never race on the shared state.
    std::int32_t current = generatorState.load(std::memory_order_relaxed);
    std::int32_t next;
    do {
        next = minimal_standard_next(current);
    } while (!generatorState.compare_exchange_weak(current, next, std::memory_order_relaxed));
    return next;
}

} // namespace basic

#pragma once

#include "platform/foundation/objects/SharedSlot.h"

#include <memory>
#include <utility>

namespace ns::testing {

// Drops or replaces a class's shared instance between tests. T names it as a friend and keeps its slot in
// `static SharedSlot<T>& sharedSlot()`; an instance with work of its own to stop (timers, queues) has a
// private `stopShared()` that runs once it has left the slot.
template <class T> struct SharedInstance {
    static void drop() { set(nullptr); }
    static void set(std::shared_ptr<T> next)
    {
        std::shared_ptr<T> old = T::sharedSlot().exchange(std::move(next));
        if constexpr (requires(T & t) { t.stopShared(); }) {
            if (old)
                old->stopShared();
        }
    }
};

} // namespace ns::testing

#pragma once

#include <memory>
#include <mutex>
#include <utility>

namespace ns {

namespace testing {
template <class T> struct SharedInstance;
} // namespace testing

// The one instance of T a process shares, made on first use. A class keeps its slot private, reached by its
// `shared…()` accessor and by the test support that drops or replaces it (ns::testing::SharedInstance); the
// slot outlives main(), since workers may still reach it.
template <class T> class SharedSlot {
public:
    // The instance, made by `make` under the slot's lock on first use, so it is made once.
    template <class Make> std::shared_ptr<T> get(Make&& make)
    {
        std::lock_guard lock(mutex_);
        if (!instance_)
            instance_ = make();
        return instance_;
    }

    // The instance if one was made or installed, else null; makes nothing.
    std::shared_ptr<T> current()
    {
        std::lock_guard lock(mutex_);
        return instance_;
    }
    // Puts `instance` in an empty slot; false (and nothing changes) when the slot holds one or `instance` is null.
    bool install(std::shared_ptr<T> instance)
    {
        std::lock_guard lock(mutex_);
        if (instance_ || !instance)
            return false;
        instance_ = std::move(instance);
        return true;
    }

private:
    template <class> friend struct testing::SharedInstance;

    // Puts `next` in the slot and hands back what was there, to be let go outside the lock.
    std::shared_ptr<T> exchange(std::shared_ptr<T> next)
    {
        std::lock_guard lock(mutex_);
        instance_.swap(next);
        return next;
    }

    std::mutex mutex_; // guards instance_
    std::shared_ptr<T> instance_;
};

} // namespace ns

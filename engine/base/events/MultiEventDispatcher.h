#pragma once

#include "engine/base/events/Closure.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace base {

// Placeholders for the unused positions of a MultiEventDispatcher.
struct NullEvent2 {};
struct NullEvent3 {};
struct NullEvent4 {};
struct NullEvent5 {};
struct NullEvent6 {};

class NullEventDispatcher {
public:
    virtual ~NullEventDispatcher() = default;
};

template <class E>
inline constexpr bool isNullEvent =
    std::is_same_v<E, NullEvent2> || std::is_same_v<E, NullEvent3> || std::is_same_v<E, NullEvent4> ||
    std::is_same_v<E, NullEvent5> || std::is_same_v<E, NullEvent6>;

// The ordered listener list of one event type. The list is copy-on-write: a delivery holds a reference to
// the storage it started with, so listeners may change the list, or destroy the source, while it runs.
// Main thread only: the count is a plain integer.
template <class E> class SingleEventDispatcherImpl {
public:
    struct Storage {
        std::uint32_t count = 1;
        std::vector<closure<E>> closures;

        // Makes `storage` exclusively owned, copying the list if a delivery shares it.
        static void unique(Storage*& storage)
        {
            if (storage->count >= 2) {
                Storage* copy = new Storage;
                try {
                    copy->closures = storage->closures;
                } catch (...) {
                    delete copy;
                    throw;
                }
                release(storage);
                storage = copy;
            }
        }

        static void release(Storage* storage)
        {
            if (--storage->count == 0) {
                delete storage;
            }
        }
    };

    SingleEventDispatcherImpl() : storage_(new Storage) {}
    SingleEventDispatcherImpl(const SingleEventDispatcherImpl&) = delete;
    SingleEventDispatcherImpl& operator=(const SingleEventDispatcherImpl&) = delete;
    ~SingleEventDispatcherImpl() { Storage::release(storage_); }

    void addEventListener(const closure<E>& listener) const
    {
        Storage::unique(storage_);
        auto& closures = storage_->closures;
        if (std::find(closures.begin(), closures.end(), listener) == closures.end()) {
            closures.push_back(listener);
        }
    }

    void removeEventListener(const closure<E>& listener) const
    {
        Storage::unique(storage_);
        auto& closures = storage_->closures;
        auto found = std::find(closures.begin(), closures.end(), listener);
        if (found != closures.end()) {
            closures.erase(found);
        }
    }

    void _dispatchEvent(const E& event) const
    {
        // Only the local storage is touched after the first call: a listener may destroy this list.
        Storage* storage = storage_;
        ++storage->count;
        struct Hold {
            Storage* storage;
            ~Hold() { Storage::release(storage); }
        } hold{storage};
        for (const closure<E>& listener : storage->closures) {
            (*listener.value())(event);
        }
    }

private:
    mutable Storage* storage_;
};

template <class E>
requires isNullEvent<E>
class SingleEventDispatcherImpl<E> : public NullEventDispatcher {
};

// The dispatcher an event source derives from: one listener list per event type, created with the first
// listener. It never owns its listeners; a listener removes itself before it goes away.
template <class E1, class E2 = NullEvent2, class E3 = NullEvent3, class E4 = NullEvent4, class E5 = NullEvent5,
          class E6 = NullEvent6>
class MultiEventDispatcher {
public:
    class Impl : public SingleEventDispatcherImpl<E1>,
                 public SingleEventDispatcherImpl<E2>,
                 public SingleEventDispatcherImpl<E3>,
                 public SingleEventDispatcherImpl<E4>,
                 public SingleEventDispatcherImpl<E5>,
                 public SingleEventDispatcherImpl<E6> {
    public:
        Impl() = default;
        virtual ~Impl() = default;
    };

    MultiEventDispatcher() = default;
    MultiEventDispatcher(const MultiEventDispatcher&) = delete;
    MultiEventDispatcher& operator=(const MultiEventDispatcher&) = delete;
    virtual ~MultiEventDispatcher() = default;

    template <class Listener, class E>
    void addEventListener(std::type_identity_t<Listener>& listener, void (Listener::*operation)(const E&)) const
    {
        list<E>(impl()).addEventListener(closure<E>(Closure<Listener, E, E>(&listener, operation)));
    }

    template <class Listener, class E>
    void removeEventListener(std::type_identity_t<Listener>& listener, void (Listener::*operation)(const E&)) const
    {
        if (impl_) {
            list<E>(*impl_).removeEventListener(closure<E>(Closure<Listener, E, E>(&listener, operation)));
        }
    }

    // A platform object with the method that takes a pointer to the event; the object is held only for
    // the duration of the call.
    template <class E, class T>
    void addEventListener(const EventName<E>&, std::shared_ptr<std::type_identity_t<T>> object,
                          void (T::*selector)(const E*)) const
    {
        list<E>(impl()).addEventListener(closure<E>(Closure<NSObject, E, E>::make(object.get(), selector)));
    }

    template <class E, class T>
    void removeEventListener(const EventName<E>&, std::shared_ptr<std::type_identity_t<T>> object,
                             void (T::*selector)(const E*)) const
    {
        if (impl_) {
            list<E>(*impl_).removeEventListener(closure<E>(Closure<NSObject, E, E>::make(object.get(), selector)));
        }
    }

    // Delivers to the listeners of the event's exact type; `this` may be destroyed by a listener.
    virtual void dispatchEvent(const Event& event) const
    {
        if (!impl_) {
            return;
        }
        const std::type_info& type = typeid(event);
        deliver<E1>(type, event) || deliver<E2>(type, event) || deliver<E3>(type, event) || deliver<E4>(type, event) ||
            deliver<E5>(type, event) || deliver<E6>(type, event);
    }

    Impl& impl() const
    {
        if (!impl_) {
            impl_.reset(new Impl);
        }
        return *impl_;
    }

private:
    template <class E> static const SingleEventDispatcherImpl<E>& list(const Impl& impl)
    {
        static_assert(!isNullEvent<E>, "not an event type of this dispatcher");
        return impl;
    }

    template <class E> bool deliver(const std::type_info& type, const Event& event) const
    {
        if constexpr (isNullEvent<E>) {
            return false;
        } else {
            if (type != typeid(E)) {
                return false;
            }
            static_cast<const SingleEventDispatcherImpl<E>&>(*impl_)._dispatchEvent(static_cast<const E&>(event));
            return true;
        }
    }

    mutable std::unique_ptr<Impl> impl_;
};

} // namespace base

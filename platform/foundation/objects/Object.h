#pragma once

#include "platform/foundation/objects/Connection.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ns {

namespace detail {
// Names a key for matching, with its length: up to eight bytes the bytes themselves (exact), longer keys their
// first and last eight mixed, which a byte compare confirms. No loop over the bytes: a notice needs it on every
// set.
[[gnu::always_inline]] inline std::uint64_t kvoKeyMatchWord(std::string_view key)
{
    const char* bytes = key.data();
    const std::size_t size = key.size();
    const auto load8 = [](const char* at) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        return word;
    };
    const auto load4 = [](const char* at) {
        std::uint32_t word;
        std::memcpy(&word, at, 4);
        return std::uint64_t(word);
    };
    if (size > 8)
        return load8(bytes) ^ (load8(bytes + size - 8) * 0x9e3779b97f4a7c15ull);
    if (size == 8)
        return load8(bytes);
    if (size >= 4) // two overlapping reads put each byte at its own place; where they overlap they agree
        return load4(bytes) | (load4(bytes + size - 4) << (8 * (size - 4)));
    if (size == 0)
        return 0;
    const auto byte = [&](std::size_t i) { return std::uint64_t(static_cast<unsigned char>(bytes[i])) << (8 * i); };
    return byte(0) | byte(size / 2) | byte(size - 1);
}
} // namespace detail

// Told after each change of an observed key path: the path as registered and the object it was
// registered on. Runs synchronously on the thread that made the change.
using ObserverCallback = std::function<void(const std::string& keyPath, class Object& object)>;

// Base of the interface and kit objects: key-value observing by key path. A property setter
// notifies on every set, also when the value does not change:
//     void setCount(long v) { setObservedValue("count", count_, v); }
// Dotted key paths follow each hop through objectValueForKey() and re-bind when an object on the
// way is replaced. No internal lock is held while an observer or a getter runs.
class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    void addObserver(const void* observer, const std::string& keyPath, ObserverCallback callback);
    // Observes for as long as the connection lives; its end removes exactly this registration. The object must
    // be held by a shared pointer (std::logic_error otherwise).
    [[nodiscard]] Connection addObserver(const std::string& keyPath, ObserverCallback callback);
    // Removes the latest registration of `observer` for `keyPath`; an unknown pair is ignored.
    void removeObserver(const void* observer, const std::string& keyPath);
    // Removes every registration of `observer` on this object.
    void removeObserver(const void* observer);

    // Observers are registered without the prior option: only the did-change notice reaches them.
    void willChangeValueForKey(std::string_view) {}
    // Inline up to the hop list, so that a set with nobody watching the object costs a load and a test, and a
    // setter's literal key reaches the notice as its match word, folded where the setter is compiled.
    void didChangeValueForKey(std::string_view key)
    {
        const std::size_t word = hopCount_.load(std::memory_order_acquire);
        if (word != 0 && (word & kEmptyHopList) == 0)
            noticeHops(key, detail::kvoKeyMatchWord(key), word);
    }

    // The object held under `key`, for the hops of a dotted key path; nullptr when the key holds no
    // object. Classes with object-valued observable properties override it.
    virtual std::shared_ptr<Object> objectValueForKey(const std::string& key) const;

protected:
    template <class Field, class V> void setObservedValue(std::string_view key, Field& field, V&& value)
    {
        willChangeValueForKey(key);
        field = std::forward<V>(value);
        didChangeValueForKey(key);
    }

private:
    struct Observation;
    struct Hop;
    friend struct Observation;

    // Tells the observers of `key`, whose match word is `match`, among the hops listed at `word`, the address of a
    // list with hops.
    void noticeHops(std::string_view key, std::uint64_t match, std::size_t word);
    // The notice's rare paths, out of line: with the hops copied under the lock, and freeing the lists an observer
    // replaced while the notice read them.
    void noticeCopiedHops(std::string_view key);
    void freeUnreadHopLists();
    void attachHop(const std::shared_ptr<Hop>& hop);
    void detachHop(const std::shared_ptr<Hop>& hop);

    std::mutex kvoMutex_;
    std::vector<std::shared_ptr<Observation>> observations_; // rooted here
    std::vector<std::shared_ptr<Hop>> hops_;                 // keys watched on this object
    // The address of the hop list notices read now (its readers marked in hazard slots, not counted here): a notice
    // takes no lock and copies no handle.
    std::atomic<std::size_t> hopCount_{0};
    // The low bit of the word: the list holds no hops. A word of 0 was never watched.
    static constexpr std::size_t kEmptyHopList = 1;
};

// A class in a key path: "instance.appMode" observed on ClassObject::named("Model") follows the
// class's registered singleton accessor. The class announces a new singleton with will/did
// notices for "instance" on its class object.
class ClassObject : public Object {
public:
    static std::shared_ptr<ClassObject> named(const std::string& className);

    const std::string& className() const { return className_; }
    // Registers the accessor of an object-valued class property; observers already registered
    // re-bind to it.
    void setObjectGetter(const std::string& key, std::function<std::shared_ptr<Object>()> getter);
    std::shared_ptr<Object> objectValueForKey(const std::string& key) const override;

    explicit ClassObject(std::string className) : className_(std::move(className)) {}

private:
    const std::string className_;
    mutable std::mutex gettersMutex_;
    std::map<std::string, std::function<std::shared_ptr<Object>()>> getters_;
};

// Registers a class property accessor at static-initialisation time:
//     static ns::ClassKeyRegistration gInstanceKey("Model", "instance", [] { return Model::instance(); });
struct ClassKeyRegistration {
    ClassKeyRegistration(const std::string& className, const std::string& key,
                         std::function<std::shared_ptr<Object>()> getter)
    {
        ClassObject::named(className)->setObjectGetter(key, std::move(getter));
    }
};

} // namespace ns

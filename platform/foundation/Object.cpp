#include "platform/foundation/Object.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace ns {

// One key watched on one object for one hop of an observation. It holds its observation, so a notice
// that holds the hop needs no second reference; the observation drops its hops when torn down.
struct Object::Hop {
    std::string key;
    std::shared_ptr<Observation> owner;
    std::size_t index = 0;
    std::atomic<bool> alive{true};
};

// A registered key path: hop i watches keys[i] on the i-th object of the chain.
struct Object::Observation : std::enable_shared_from_this<Observation> {
    const void* observer = nullptr;
    std::string keyPath;
    std::vector<std::string> keys;
    ObserverCallback callback;
    Object* root = nullptr;
    std::atomic<bool> alive{true};

    std::mutex mutex;
    std::vector<std::weak_ptr<Object>> targets; // targets[0] unused: the root
    std::vector<std::shared_ptr<Hop>> hops;

    std::shared_ptr<Hop> makeHop(std::size_t index)
    {
        auto hop = std::make_shared<Hop>();
        hop->key = keys[index];
        hop->owner = shared_from_this();
        hop->index = index;
        return hop;
    }

    // Re-resolves the objects after hop `from` and moves the later hops onto them.
    void rebindAfter(std::size_t from)
    {
        if (keys.size() <= from + 1) {
            return;
        }
        std::shared_ptr<Object> object;
        {
            std::lock_guard lock(mutex);
            object = from == 0 ? nullptr : targets[from].lock();
        }
        std::vector<std::shared_ptr<Object>> chain(keys.size());
        Object* current = from == 0 ? root : object.get();
        for (std::size_t i = from + 1; i < keys.size() && current; ++i) {
            chain[i] = current->objectValueForKey(keys[i - 1]);
            current = chain[i].get();
        }

        std::vector<std::pair<std::weak_ptr<Object>, std::shared_ptr<Hop>>> detach;
        std::vector<std::pair<std::shared_ptr<Object>, std::shared_ptr<Hop>>> attach;
        {
            std::lock_guard lock(mutex);
            if (!alive) {
                return;
            }
            for (std::size_t i = from + 1; i < keys.size(); ++i) {
                if (hops[i]) {
                    detach.emplace_back(targets[i], hops[i]);
                    hops[i]->alive = false;
                    hops[i].reset();
                }
                targets[i] = chain[i];
                if (chain[i]) {
                    hops[i] = makeHop(i);
                    attach.emplace_back(chain[i], hops[i]);
                }
            }
        }
        for (auto& [weakTarget, hop] : detach) {
            if (auto target = weakTarget.lock()) {
                target->detachHop(hop);
            }
        }
        for (auto& [target, hop] : attach) {
            target->attachHop(hop);
        }
    }

    void tearDown()
    {
        std::vector<std::pair<std::weak_ptr<Object>, std::shared_ptr<Hop>>> detach;
        std::shared_ptr<Hop> rootHop;
        {
            std::lock_guard lock(mutex);
            alive = false;
            for (std::size_t i = 0; i < hops.size(); ++i) {
                if (!hops[i]) {
                    continue;
                }
                hops[i]->alive = false;
                if (i == 0) {
                    rootHop = hops[i];
                } else {
                    detach.emplace_back(targets[i], hops[i]);
                }
                hops[i].reset();
            }
        }
        if (rootHop) {
            root->detachHop(rootHop);
        }
        for (auto& [weakTarget, hop] : detach) {
            if (auto target = weakTarget.lock()) {
                target->detachHop(hop);
            }
        }
    }
};

namespace {

// The word in `hopCount_` holds the address of the hop list notices read now (low 48 bits) and the number of
// notices holding it (high 16 bits): one atomic add takes the list and a reference to it together, so a notice
// copies no handle and takes no lock. A list with no hops carries the empty tag; a word of 0 was never watched.
static_assert(sizeof(std::size_t) == sizeof(std::uint64_t));
constexpr std::uint64_t kObjectReaderOne = std::uint64_t{1} << 48;
constexpr std::uint64_t kObjectListBits = kObjectReaderOne - 1;
constexpr std::uint64_t kObjectEmptyTag = 1;

// The length and the first eight bytes of a key, so that matching a key costs two compares.
std::uint64_t objectKeyHead(std::string_view key)
{
    std::uint64_t head = 0;
    if (key.size() >= 8) {
        std::memcpy(&head, key.data(), 8);
        return head;
    }
    for (std::size_t i = 0; i < key.size(); ++i) {
        head |= std::uint64_t(static_cast<unsigned char>(key[i])) << (8 * i);
    }
    return head;
}

// The hops of one object as a notice reads them: made anew for every attach or detach, never changed, freed by
// whoever lets go of it last (the change that replaced it, or the last notice still reading it).
template <class HopType> struct ObjectHopList {
    struct Entry {
        std::uint64_t head;
        std::size_t size;
        const HopType* hop;
    };
    std::vector<Entry> entries;
    std::vector<std::shared_ptr<HopType>> held;
    // Notices that took this list and had not let go when it was replaced, less those that have let go since.
    std::atomic<std::int64_t> readers{0};

    explicit ObjectHopList(const std::vector<std::shared_ptr<HopType>>& hops) : held(hops)
    {
        entries.reserve(hops.size());
        for (const auto& hop : hops) {
            entries.push_back({objectKeyHead(hop->key), hop->key.size(), hop.get()});
        }
    }

    static ObjectHopList* of(std::uint64_t word)
    {
        return reinterpret_cast<ObjectHopList*>(word & kObjectListBits & ~kObjectEmptyTag);
    }

    // Publishes the list of `hops` in `word`; answers the list it replaced when nobody reads that one any more.
    static std::unique_ptr<ObjectHopList> publish(std::atomic<std::size_t>& word,
                                                  const std::vector<std::shared_ptr<HopType>>& hops)
    {
        auto* list = new ObjectHopList(hops);
        const std::uint64_t next = reinterpret_cast<std::uint64_t>(list) | (hops.empty() ? kObjectEmptyTag : 0);
        const std::uint64_t previous = word.exchange(next, std::memory_order_acq_rel);
        ObjectHopList* old = of(previous);
        if (!old) {
            return nullptr;
        }
        // The notices still reading the old list go with it: it is freed when the last of them lets go.
        const auto reading = std::int64_t(previous >> 48);
        if (reading == 0 || old->readers.fetch_add(reading, std::memory_order_acq_rel) + reading == 0) {
            return std::unique_ptr<ObjectHopList>(old);
        }
        return nullptr;
    }

    // A notice lets go of the list it took with `taken`.
    static void release(std::atomic<std::size_t>& word, std::uint64_t taken)
    {
        std::uint64_t current = word.load(std::memory_order_relaxed);
        while ((current & kObjectListBits) == (taken & kObjectListBits)) {
            if (word.compare_exchange_weak(current, current - kObjectReaderOne, std::memory_order_acq_rel,
                                           std::memory_order_relaxed)) {
                return;
            }
        }
        // Replaced meanwhile: this notice's hold moved onto the list itself.
        ObjectHopList* list = of(taken);
        if (list->readers.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            delete list;
        }
    }
};

std::vector<std::string> splitKeyPath(const std::string& keyPath)
{
    std::vector<std::string> keys;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = keyPath.find('.', start);
        keys.push_back(keyPath.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) {
            return keys;
        }
        start = dot + 1;
    }
}

} // namespace

Object::Object() = default;

Object::~Object()
{
    std::vector<std::shared_ptr<Observation>> observations;
    {
        std::lock_guard lock(kvoMutex_);
        observations.swap(observations_);
    }
    for (auto& observation : observations) {
        observation->tearDown();
    }
    // Hops of observations rooted elsewhere may still sit here; no notice reads a dying object.
    delete ObjectHopList<Hop>::of(hopCount_.load(std::memory_order_acquire));
}

void Object::addObserver(const void* observer, const std::string& keyPath, ObserverCallback callback)
{
    if (keyPath.empty() || !callback) {
        return;
    }
    auto observation = std::make_shared<Observation>();
    observation->observer = observer;
    observation->keyPath = keyPath;
    observation->keys = splitKeyPath(keyPath);
    observation->callback = std::move(callback);
    observation->root = this;
    observation->targets.resize(observation->keys.size());
    observation->hops.resize(observation->keys.size());
    auto rootHop = observation->makeHop(0);
    observation->hops[0] = rootHop;
    {
        std::lock_guard lock(kvoMutex_);
        observations_.push_back(observation);
    }
    attachHop(rootHop);
    observation->rebindAfter(0);
}

Connection Object::addObserver(const std::string& keyPath, ObserverCallback callback)
{
    std::weak_ptr<Object> weakSelf = weak_from_this();
    if (weakSelf.expired())
        throw std::logic_error("a connection observes only an object held by a shared pointer");
    // The token is the registration's identity, held by the connection alone. Once it has gone the callback
    // is inert, also where the registration cannot be removed: an object observing itself through a member
    // connection is past its last shared hold when the member ends, and its bases may still send notices.
    auto token = std::make_shared<char>();
    std::weak_ptr<char> live = token;
    addObserver(token.get(), keyPath, [live, callback = std::move(callback)](const std::string& path, Object& object) {
        if (!live.expired())
            callback(path, object);
    });
    return Connection([weakSelf, token, keyPath] {
        if (auto self = weakSelf.lock())
            self->removeObserver(token.get(), keyPath);
    });
}

void Object::removeObserver(const void* observer, const std::string& keyPath)
{
    std::shared_ptr<Observation> removed;
    {
        std::lock_guard lock(kvoMutex_);
        for (auto it = observations_.rbegin(); it != observations_.rend(); ++it) {
            if ((*it)->observer == observer && (*it)->keyPath == keyPath) {
                removed = *it;
                observations_.erase(std::next(it).base());
                break;
            }
        }
    }
    if (removed) {
        removed->tearDown();
    }
}

void Object::removeObserver(const void* observer)
{
    std::vector<std::shared_ptr<Observation>> removed;
    {
        std::lock_guard lock(kvoMutex_);
        auto keep = std::stable_partition(observations_.begin(), observations_.end(),
                                          [&](const auto& o) { return o->observer != observer; });
        removed.assign(keep, observations_.end());
        observations_.erase(keep, observations_.end());
    }
    for (auto& observation : removed) {
        observation->tearDown();
    }
}

void Object::willChangeValueForKey(std::string_view)
{
    // Observers are registered without the prior option: only the did-change notice reaches them.
}

void Object::didChangeValueForKey(std::string_view key)
{
    const std::uint64_t seen = hopCount_.load(std::memory_order_acquire);
    if (seen == 0 || (seen & kObjectEmptyTag)) {
        return;
    }
    using List = ObjectHopList<Hop>;
    const std::uint64_t taken = hopCount_.fetch_add(kObjectReaderOne, std::memory_order_acq_rel);
    // Let go also when an observer throws.
    struct Release {
        std::atomic<std::size_t>& word;
        std::uint64_t taken;
        ~Release() { List::release(word, taken); }
    } release{hopCount_, taken};

    const List& list = *List::of(taken);
    const std::uint64_t head = objectKeyHead(key);
    const std::size_t size = key.size();
    for (const List::Entry& entry : list.entries) {
        if (entry.head != head || entry.size != size ||
            (size > 8 && std::memcmp(entry.hop->key.data() + 8, key.data() + 8, size - 8) != 0)) {
            continue;
        }
        const Hop& hop = *entry.hop;
        if (!hop.alive) {
            continue;
        }
        Observation& observation = *hop.owner;
        if (!observation.alive) {
            continue;
        }
        if (hop.index + 1 < observation.keys.size()) {
            observation.rebindAfter(hop.index);
        }
        if (observation.alive) {
            observation.callback(observation.keyPath, *observation.root);
        }
    }
}

std::shared_ptr<Object> Object::objectValueForKey(const std::string&) const
{
    return nullptr;
}

void Object::attachHop(const std::shared_ptr<Hop>& hop)
{
    std::unique_ptr<ObjectHopList<Hop>> replaced;
    {
        std::lock_guard lock(kvoMutex_);
        hops_.push_back(hop);
        replaced = ObjectHopList<Hop>::publish(hopCount_, hops_);
    }
    // Freed without the lock: the last hold on an observation may end here, and with it what its callback holds.
}

void Object::detachHop(const std::shared_ptr<Hop>& hop)
{
    std::unique_ptr<ObjectHopList<Hop>> replaced;
    {
        std::lock_guard lock(kvoMutex_);
        hops_.erase(std::remove(hops_.begin(), hops_.end(), hop), hops_.end());
        replaced = ObjectHopList<Hop>::publish(hopCount_, hops_);
    }
}

std::shared_ptr<ClassObject> ClassObject::named(const std::string& className)
{
    static auto* mutex = new std::mutex;
    static auto* classes = new std::map<std::string, std::shared_ptr<ClassObject>>;
    std::lock_guard lock(*mutex);
    auto& slot = (*classes)[className];
    if (!slot) {
        slot = std::make_shared<ClassObject>(className);
    }
    return slot;
}

void ClassObject::setObjectGetter(const std::string& key, std::function<std::shared_ptr<Object>()> getter)
{
    willChangeValueForKey(key);
    {
        std::lock_guard lock(gettersMutex_);
        getters_[key] = std::move(getter);
    }
    didChangeValueForKey(key);
}

std::shared_ptr<Object> ClassObject::objectValueForKey(const std::string& key) const
{
    std::function<std::shared_ptr<Object>()> getter;
    {
        std::lock_guard lock(gettersMutex_);
        auto it = getters_.find(key);
        if (it == getters_.end()) {
            return nullptr;
        }
        getter = it->second;
    }
    return getter ? getter() : nullptr;
}

} // namespace ns

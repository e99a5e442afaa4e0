#include "platform/foundation/objects/Object.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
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

// Each thread marks the hop lists its notices read in slots of its own record, one slot per nested notice.
// Publishing a list stores it seq_cst and then scans the slots; a notice stores its slot seq_cst and then reads the
// word again. Either the notice sees the new list, or the scan sees the notice: a marked list is kept for later.
constexpr std::size_t kObjectHazardSlots = 32;

struct ObjectHazardRecord {
    std::atomic<std::uint64_t> slots[kObjectHazardSlots] = {};
    std::atomic<std::size_t> used{0}; // slots ever taken: how far a scan looks
    std::size_t depth = 0;            // the owning thread's notices in progress
    std::atomic<bool> taken{true};
    ObjectHazardRecord* next = nullptr; // set once, before the record is linked
};

// Records are never freed: a thread's record is given back when it ends and taken by the next new thread.
std::atomic<ObjectHazardRecord*> gObjectHazardRecords{nullptr};
thread_local ObjectHazardRecord* tObjectHazardRecord = nullptr;
thread_local bool tObjectHazardGone = false;

struct ObjectHazardRelease {
    ~ObjectHazardRelease()
    {
        if (tObjectHazardRecord) {
            tObjectHazardRecord->taken.store(false, std::memory_order_release);
            tObjectHazardRecord = nullptr;
        }
        // Notices from later thread-exit code take the copying path.
        tObjectHazardGone = true;
    }
};

ObjectHazardRecord* objectHazardRecordForThread()
{
    if (tObjectHazardGone) {
        return nullptr;
    }
    ObjectHazardRecord* record = nullptr;
    for (auto* r = gObjectHazardRecords.load(std::memory_order_acquire); r; r = r->next) {
        bool taken = false;
        if (r->taken.compare_exchange_strong(taken, true, std::memory_order_acq_rel)) {
            record = r;
            break;
        }
    }
    if (!record) {
        record = new ObjectHazardRecord;
        record->next = gObjectHazardRecords.load(std::memory_order_relaxed);
        while (!gObjectHazardRecords.compare_exchange_weak(record->next, record, std::memory_order_acq_rel)) {
        }
    }
    tObjectHazardRecord = record;
    static thread_local ObjectHazardRelease release;
    (void)release; // only its destructor matters: it gives the record back when the thread ends
    return record;
}

bool objectHazardMarks(std::uint64_t list)
{
    for (auto* r = gObjectHazardRecords.load(std::memory_order_acquire); r; r = r->next) {
        const std::size_t used = r->used.load(std::memory_order_seq_cst);
        for (std::size_t i = 0; i < used; ++i) {
            if (r->slots[i].load(std::memory_order_seq_cst) == list) {
                return true;
            }
        }
    }
    return false;
}

// The word in `hopCount_` holds only the address of the hop list notices read now (its readers are marked in hazard
// slots, not counted in it); its low bit says the list is empty, and a word of 0 was never watched.
static_assert(sizeof(std::size_t) == sizeof(std::uint64_t));
constexpr std::uint64_t kObjectEmptyTag = 1;

// The hops of one object as a notice reads them: made anew for every attach or detach and never changed. The entries
// follow the list in one block and carry what a notice reads, so a notice chases few pointers. The lists it replaced
// and a notice may still read hang from it until no hazard slot marks them.
template <class HopType, class ObservationType> struct ObjectHopList {
    struct Entry {
        std::uint64_t match;
        std::size_t size;
        const HopType* hop;
        ObservationType* observation;
        bool rebinds; // a later hop follows this one
    };
    std::vector<std::shared_ptr<HopType>> held;
    std::size_t count = 0;
    ObjectHopList* retired = nullptr; // guarded by the object's kvoMutex_; notices never read it

    const Entry* begin() const { return reinterpret_cast<const Entry*>(this + 1); }
    const Entry* end() const { return begin() + count; }

    static ObjectHopList* of(std::uint64_t word) { return reinterpret_cast<ObjectHopList*>(word & ~kObjectEmptyTag); }

    static std::unique_ptr<ObjectHopList> make(const std::vector<std::shared_ptr<HopType>>& hops)
    {
        static_assert(sizeof(ObjectHopList) % alignof(Entry) == 0 && alignof(ObjectHopList) >= alignof(Entry));
        std::unique_ptr<ObjectHopList> list(new (::operator new(sizeof(ObjectHopList) + hops.size() * sizeof(Entry)))
                                                ObjectHopList);
        list->held = hops;
        auto* entries = reinterpret_cast<Entry*>(list.get() + 1);
        for (const auto& hop : hops) {
            new (&entries[list->count++]) Entry{detail::kvoKeyMatchWord(hop->key), hop->key.size(), hop.get(),
                                                hop->owner.get(), hop->index + 1 < hop->owner->keys.size()};
        }
        return list;
    }
    // Entries are trivial: the block goes as it came.
    static void operator delete(void* block) { ::operator delete(block); }

    // Unlinks the replaced lists no notice marks any more; the caller frees them without the lock, since the last
    // hold on an observation may end there, and with it what its callback holds. A list marked by a notice on another
    // thread that let go just before the scan stays until the next change of the object's hops, or its end.
    [[nodiscard]] std::vector<std::unique_ptr<ObjectHopList>> takeUnreadRetired()
    {
        std::vector<std::unique_ptr<ObjectHopList>> unread;
        ObjectHopList** link = &retired;
        while (ObjectHopList* list = *link) {
            const auto address = reinterpret_cast<std::uint64_t>(list);
            if (objectHazardMarks(address) || objectHazardMarks(address | kObjectEmptyTag)) {
                link = &list->retired;
                continue;
            }
            *link = list->retired;
            list->retired = nullptr;
            unread.emplace_back(list);
        }
        return unread;
    }

    // Publishes `hops` in `word` (under the object's lock); answers the replaced lists nobody reads.
    [[nodiscard]] static std::vector<std::unique_ptr<ObjectHopList>>
    publish(std::atomic<std::size_t>& word, const std::vector<std::shared_ptr<HopType>>& hops)
    {
        ObjectHopList* list = make(hops).release();
        const std::uint64_t next = reinterpret_cast<std::uint64_t>(list) | (hops.empty() ? kObjectEmptyTag : 0);
        list->retired = of(word.exchange(next, std::memory_order_seq_cst));
        return list->takeUnreadRetired();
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
    using List = ObjectHopList<Hop, Observation>;
    for (List* list = List::of(hopCount_.load(std::memory_order_acquire)); list;) {
        List* older = list->retired;
        delete list;
        list = older;
    }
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

namespace {

// Tells one observation of the hop it matched, unless either has gone. Out of line, with the re-binding, so that the
// notice's own path stays small.
template <class HopType, class ObservationType>
[[gnu::noinline]] void objectTellRebinding(const HopType& hop, ObservationType& observation)
{
    if (!hop.alive || !observation.alive) {
        return;
    }
    observation.rebindAfter(hop.index);
    if (!observation.alive) {
        return;
    }
    observation.callback(observation.keyPath, *observation.root);
}

} // namespace

void Object::noticeCopiedHops(std::string_view key)
{
    // Nested deeper than the slots, or at thread exit: the hops copied under the lock.
    std::vector<std::shared_ptr<Hop>> hops;
    {
        std::lock_guard lock(kvoMutex_);
        hops = hops_;
    }
    for (const auto& hop : hops) {
        if (hop->key != key) {
            continue;
        }
        if (hop->index + 1 < hop->owner->keys.size()) {
            objectTellRebinding(*hop, *hop->owner);
        } else if (hop->alive && hop->owner->alive) {
            hop->owner->callback(hop->owner->keyPath, *hop->owner->root);
        }
    }
}

void Object::freeUnreadHopLists()
{
    using List = ObjectHopList<Hop, Observation>;
    std::vector<std::unique_ptr<List>> unread;
    {
        std::lock_guard lock(kvoMutex_);
        unread = List::of(hopCount_.load(std::memory_order_relaxed))->takeUnreadRetired();
    }
    // Freed without the lock: the last hold on an observation may end here, and with it what its callback holds.
}

void Object::noticeHops(std::string_view key, std::uint64_t match, std::size_t seenWord)
{
    static_assert(kEmptyHopList == kObjectEmptyTag);
    std::uint64_t word = seenWord;
    using List = ObjectHopList<Hop, Observation>;
    const std::size_t size = key.size();

    ObjectHazardRecord* record = tObjectHazardRecord;
    if (!record) {
        record = objectHazardRecordForThread();
    }
    if (!record || record->depth == kObjectHazardSlots) [[unlikely]] {
        noticeCopiedHops(key);
        return;
    }

    std::atomic<std::uint64_t>& slot = record->slots[record->depth];
    if (record->used.load(std::memory_order_relaxed) <= record->depth) {
        record->used.store(record->depth + 1, std::memory_order_seq_cst);
    }
    for (;;) {
        slot.store(word, std::memory_order_seq_cst);
        const std::uint64_t again = hopCount_.load(std::memory_order_seq_cst);
        if (again == word) {
            break;
        }
        word = again;
    }
    ++record->depth;
    // Let go also when an observer throws. An observer that removed itself (or another) replaced the list this
    // notice read: the notice that lets go of a replaced list frees it.
    struct Release {
        Object& object;
        ObjectHazardRecord& record;
        std::atomic<std::uint64_t>& slot;
        std::uint64_t word;
        ~Release()
        {
            slot.store(0, std::memory_order_release);
            --record.depth;
            if (object.hopCount_.load(std::memory_order_acquire) != word) [[unlikely]] {
                object.freeUnreadHopLists();
            }
        }
    } release{*this, *record, slot, word};
    if (word & kObjectEmptyTag) {
        return;
    }

    for (const List::Entry& entry : *List::of(word)) {
        if (entry.match != match || entry.size != size ||
            (size > 8 && std::memcmp(entry.hop->key.data(), key.data(), size) != 0)) {
            continue;
        }
        if (entry.rebinds) [[unlikely]] {
            objectTellRebinding(*entry.hop, *entry.observation);
        } else if (entry.hop->alive && entry.observation->alive) {
            entry.observation->callback(entry.observation->keyPath, *entry.observation->root);
        }
    }
}

std::shared_ptr<Object> Object::objectValueForKey(const std::string&) const
{
    return nullptr;
}

void Object::attachHop(const std::shared_ptr<Hop>& hop)
{
    std::vector<std::unique_ptr<ObjectHopList<Hop, Observation>>> replaced;
    {
        std::lock_guard lock(kvoMutex_);
        hops_.push_back(hop);
        replaced = ObjectHopList<Hop, Observation>::publish(hopCount_, hops_);
    }
    // Freed without the lock: the last hold on an observation may end here, and with it what its callback holds.
}

void Object::detachHop(const std::shared_ptr<Hop>& hop)
{
    std::vector<std::unique_ptr<ObjectHopList<Hop, Observation>>> replaced;
    {
        std::lock_guard lock(kvoMutex_);
        hops_.erase(std::remove(hops_.begin(), hops_.end(), hop), hops_.end());
        replaced = ObjectHopList<Hop, Observation>::publish(hopCount_, hops_);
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

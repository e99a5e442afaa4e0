#include "platform/foundation/Object.h"

#include <algorithm>
#include <atomic>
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
    if (hopCount_.load(std::memory_order_acquire) == 0) {
        return;
    }
    // The matching hops are held for the calls, which run without the lock; a few fit inline.
    constexpr std::size_t kInline = 4;
    std::shared_ptr<Hop> inlineHops[kInline];
    std::vector<std::shared_ptr<Hop>> moreHops;
    std::size_t count = 0;
    {
        std::lock_guard lock(kvoMutex_);
        for (const auto& hop : hops_) {
            if (hop->key == key) {
                if (count < kInline) {
                    inlineHops[count] = hop;
                } else {
                    moreHops.push_back(hop);
                }
                ++count;
            }
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        const Hop& hop = i < kInline ? *inlineHops[i] : *moreHops[i - kInline];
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
    std::lock_guard lock(kvoMutex_);
    hops_.push_back(hop);
    hopCount_.store(hops_.size(), std::memory_order_release);
}

void Object::detachHop(const std::shared_ptr<Hop>& hop)
{
    std::lock_guard lock(kvoMutex_);
    hops_.erase(std::remove(hops_.begin(), hops_.end(), hop), hops_.end());
    hopCount_.store(hops_.size(), std::memory_order_release);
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

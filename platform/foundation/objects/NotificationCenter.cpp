#include "platform/foundation/objects/NotificationCenter.h"

#include <algorithm>

namespace ns {

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Never destroyed: a worker still running at exit may drop the last hold on an observer, whose
    // destructor removes itself after the statics are gone.
    static NotificationCenter* center = new NotificationCenter;
    return *center;
}

void NotificationCenter::addObserver(const void* observer, const std::string& name, const void* object,
                                     NotificationBlock block)
{
    auto entry = std::make_shared<Entry>(Entry{observer, name, object, std::move(block)});
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
}

const void* NotificationCenter::addObserverForName(const std::string& name, const void* object, NotificationBlock block)
{
    auto entry = std::make_shared<Entry>(Entry{nullptr, name, object, std::move(block)});
    entry->observer = entry.get(); // the token is the entry's own address
    std::lock_guard lock(mutex_);
    entries_.push_back(entry);
    return entry.get();
}

Connection NotificationCenter::addObserver(const std::string& name, const void* object, NotificationBlock block)
{
    const void* token = addObserverForName(name, object, std::move(block));
    return Connection([this, token] { removeObserver(token); });
}

void NotificationCenter::removeObserver(const void* observer)
{
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
        if (e->observer != observer) {
            return false;
        }
        e->removed = true;
        return true;
    });
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name, const void* object)
{
    std::lock_guard lock(mutex_);
    std::erase_if(entries_, [&](const std::shared_ptr<Entry>& e) {
        if (e->observer != observer || (!name.empty() && e->name != name) || (object && e->object != object)) {
            return false;
        }
        e->removed = true;
        return true;
    });
}

void NotificationCenter::postNotification(const Notification& notification)
{
    std::vector<std::shared_ptr<Entry>> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& e : entries_) {
            if ((e->name.empty() || e->name == notification.name) && (!e->object || e->object == notification.object)) {
                matching.push_back(e);
            }
        }
    }
    for (const auto& e : matching) {
        bool removed;
        {
            std::lock_guard lock(mutex_);
            removed = e->removed;
        }
        if (!removed && e->block) {
            e->block(notification);
        }
    }
}

void NotificationCenter::postNotificationName(const std::string& name, const void* object, DictionaryPtr userInfo)
{
    postNotification(Notification{name, object, std::move(userInfo)});
}

} // namespace ns

#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/foundation/objects/Value.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ns {

// A posted notice: its name, the identity of the object that posted it (or nullptr) and its user info.
struct Notification {
    std::string name;
    const void* object = nullptr;
    DictionaryPtr userInfo;
};

using NotificationBlock = std::function<void(const Notification&)>;

// Synchronous notices: post() calls every matching observer on the posting thread, in order of
// registration, with no lock held, so an observer may add or remove observers while it runs.
class NotificationCenter {
public:
    static NotificationCenter& defaultCenter();

    // An empty name matches every name; a null object matches every poster.
    void addObserver(const void* observer, const std::string& name, const void* object, NotificationBlock block);
    // Block observers without an observer identity; the returned token removes it.
    const void* addObserverForName(const std::string& name, const void* object, NotificationBlock block);
    // Observes for as long as the connection lives. The center must outlive it (the default center always does).
    [[nodiscard]] Connection addObserver(const std::string& name, const void* object, NotificationBlock block);
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const std::string& name, const void* object = nullptr);

    void postNotification(const Notification& notification);
    void postNotificationName(const std::string& name, const void* object = nullptr, DictionaryPtr userInfo = nullptr);

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

private:
    struct Entry {
        const void* observer;
        std::string name;
        const void* object;
        NotificationBlock block;
        bool removed = false;
    };

    std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
};

} // namespace ns

#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the two sync controllers share: their notices, the background task's end and their id lists.
namespace voruzadcx {

struct ControllerNotices {
    std::function<void(std::int64_t status)> networkStatus;
    std::function<void()> enteredBackground;
    std::function<void()> willEnterForeground;
};
// Observes reachability and the application's background and foreground under the observer's identity;
// removeObserver(observer) on the default centre ends it.
void observeControllerNotices(const void* observer, ControllerNotices notices);

// The same for a controller with onNetworkStatus, onEnterBackground and onEnterForeground, held weakly.
template <class Controller> void observeControllerNotices(const std::shared_ptr<Controller>& controller)
{
    std::weak_ptr<Controller> weak = controller;
    observeControllerNotices(controller.get(), {[weak](std::int64_t status) {
                                                    if (auto self = weak.lock())
                                                        self->onNetworkStatus(status);
                                                },
                                                [weak] {
                                                    if (auto self = weak.lock())
                                                        self->onEnterBackground();
                                                },
                                                [weak] {
                                                    if (auto self = weak.lock())
                                                        self->onEnterForeground();
                                                }});
}

// Begins a background task whose expiry runs `expired` on the main thread.
unsigned long beginBackgroundTask(std::function<void()> expired);

// Ends a background task on the main thread, which owns the application object.
void endBackgroundTaskOnMainThread(unsigned long task);

namespace lists {

inline bool contains(const std::vector<std::string>& list, const std::string& id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}
inline void removeAll(std::vector<std::string>& list, const std::string& id)
{
    list.erase(std::remove(list.begin(), list.end(), id), list.end());
}
inline void addIfAbsent(std::vector<std::string>& list, const std::string& id)
{
    if (!contains(list, id))
        list.push_back(id);
}

} // namespace lists
} // namespace voruzadcx

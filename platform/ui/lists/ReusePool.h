#pragma once

#include "platform/ui/kernel/View.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ui {

// The reuse engine of the lists: a maker per kind of view and reuse identifier (a class or a nib), and the
// views that left the screen waiting to be shown again. A reused view is prepared before it is given out.
class ReusePool {
public:
    using Maker = std::function<std::shared_ptr<View>()>;
    using Prepare = std::function<void(View&)>;

    void registerMaker(const std::string& kind, const std::string& identifier, Maker maker);
    bool isRegistered(const std::string& kind, const std::string& identifier) const;
    // A waiting view, prepared, or a new one; null when the identifier has no maker and none waits.
    std::shared_ptr<View> dequeue(const std::string& kind, const std::string& identifier, const Prepare& prepare);
    void enqueue(const std::string& kind, const std::string& identifier, std::shared_ptr<View> view);
    std::size_t waiting() const;

private:
    using Key = std::pair<std::string, std::string>;
    std::map<Key, Maker> makers_;
    std::map<Key, std::vector<std::shared_ptr<View>>> waiting_;
};

} // namespace ui

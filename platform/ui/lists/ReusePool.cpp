/*
 * Gives out views by kind and identifier, keeping the used ones for another turn. enqueue() fills
 * the queues that dequeue() empties from the back, and a maker runs only when no view waits under
 * its key.
 */
#include "platform/ui/lists/ReusePool.h"

namespace ui {

void ReusePool::registerMaker(const std::string& kind, const std::string& identifier, Maker maker)
{
    if (maker) {
        makers_[{kind, identifier}] = std::move(maker);
    } else {
        makers_.erase({kind, identifier});
    }
}

bool ReusePool::isRegistered(const std::string& kind, const std::string& identifier) const
{
    return makers_.count({kind, identifier}) > 0;
}

std::shared_ptr<View> ReusePool::dequeue(const std::string& kind, const std::string& identifier, const Prepare& prepare)
{
    // The subscript makes an empty queue for a key met for the first time, which waiting() counts
    // as zero.
    auto& queue = waiting_[{kind, identifier}];
    if (!queue.empty()) {
        auto view = std::move(queue.back());
        queue.pop_back();
        if (prepare) {
            prepare(*view);
        }
        return view;
    }
    auto maker = makers_.find({kind, identifier});
    return maker == makers_.end() ? nullptr : maker->second();
}

void ReusePool::enqueue(const std::string& kind, const std::string& identifier, std::shared_ptr<View> view)
{
    if (view) {
        waiting_[{kind, identifier}].push_back(std::move(view));
    }
}

std::size_t ReusePool::waiting() const
{
    std::size_t n = 0;
    for (const auto& [key, queue] : waiting_) {
        n += queue.size();
    }
    return n;
}

} // namespace ui

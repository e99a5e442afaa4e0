#pragma once

#include "platform/foundation/runloop/RunLoop.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace voruzacolor {

// A delayed perform on the main run loop under the target's identity (so cancelling its performs drops
// it), running `body` only while the target lives.
template <class T>
void performLater(const std::shared_ptr<T>& target, const std::string& name, double seconds,
                  std::function<void(T&)> body)
{
    std::weak_ptr<T> weak = target;
    ns::RunLoop::main().performSelector(
        ns::Selector(target.get(), name,
                     [weak, body = std::move(body)] {
                         if (auto self = weak.lock()) {
                             body(*self);
                         }
                     }),
        std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(seconds)));
}

} // namespace voruzacolor

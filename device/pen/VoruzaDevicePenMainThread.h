#pragma once

#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/runloop/RunLoop.h"

#include <functional>
#include <memory>

// How pen code handles a call that may come from a kit's thread: on main it runs at once, elsewhere it goes
// to the main queue and runs there while the object still lives.
template <class T> void voruzaRunOnMain(const std::shared_ptr<T>& object, std::function<void(T&)> handler)
{
    if (ns::RunLoop::isMainThread()) {
        handler(*object);
        return;
    }
    std::weak_ptr<T> weak = object;
    ns::dispatch::async(ns::dispatch::mainQueue(), [weak, handler = std::move(handler)] {
        if (auto strong = weak.lock())
            handler(*strong);
    });
}

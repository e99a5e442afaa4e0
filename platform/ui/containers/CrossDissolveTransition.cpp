#include "platform/ui/containers/CrossDissolveTransition.h"

#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/ui/kernel/View.h"

#include <algorithm>
#include <chrono>

namespace ui {

void crossDissolveTransition(const std::shared_ptr<View>& view, double duration, const std::function<void()>& changes,
                             std::function<void(bool)> completion)
{
    View* holder = view ? view->superview() : nullptr;
    if (!holder || duration <= 0) {
        if (changes)
            changes();
        if (completion)
            completion(false);
        return;
    }
    // The old picture sits just above the view, where the view's frame is, and takes no touches; it is faded frame
    // by frame on the clock, so every picture drawn meanwhile shows both.
    auto old = view->snapshotViewAfterScreenUpdates(false);
    holder->insertSubviewAbove(old, view.get());
    if (changes)
        changes();
    const auto start = ns::Clock::currentNow();
    constexpr auto frameInterval = std::chrono::nanoseconds(1'000'000'000 / 60);
    ns::Timer::scheduledTimer(
        frameInterval, true, [old, start, duration, completion = std::move(completion)](ns::Timer& timer) {
            const double elapsed = std::chrono::duration<double>(ns::Clock::currentNow() - start).count();
            const double progress = std::min(1.0, elapsed / duration);
            old->setAlpha(1 - progress);
            if (progress < 1)
                return;
            timer.invalidate();
            old->removeFromSuperview();
            if (completion)
                completion(true);
        });
}

} // namespace ui

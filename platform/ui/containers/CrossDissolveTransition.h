#pragma once

#include <functional>
#include <memory>

namespace ui {

class View;

// Changes a view inside a cross-dissolve: its picture as it is now is laid over it, `changes` run at once, and the
// old picture fades out over `duration` on the clock, so the old fades into the new. The completion runs once, on
// the clock, after the fade (true when it ran to its end), or at once with false when there is no fade: no superview
// to hold the picture, or no duration.
void crossDissolveTransition(const std::shared_ptr<View>& view, double duration, const std::function<void()>& changes,
                             std::function<void(bool)> completion = nullptr);

} // namespace ui

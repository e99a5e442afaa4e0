/*
 * Reduces sets of touches to the few numbers a gesture decision needs, taken in window coordinates
 * and turned into a view's own only by the last two helpers.
 */
#include "platform/ui/kernel/GestureTouches.h"

#include "platform/ui/kernel/View.h"

#include <algorithm>

namespace ui::gesture {

bool isOver(const Touch& t)
{
    return t.phase() == TouchPhase::Ended || t.phase() == TouchPhase::Cancelled;
}

Point centroidOf(const TouchSet& touches, bool activeOnly)
{
    Point sum;
    int n = 0;
    for (const auto& t : touches) {
        if (activeOnly && isOver(*t)) {
            continue;
        }
        sum.x += t->windowLocation().x;
        sum.y += t->windowLocation().y;
        ++n;
    }
    return n ? Point{sum.x / n, sum.y / n} : sum;
}

double latestStamp(const TouchSet& touches)
{
    double latest = 0;
    for (const auto& touch : touches) {
        latest = std::max(latest, touch->timestamp());
    }
    return latest;
}

std::size_t activeCount(const TouchSet& touches)
{
    return static_cast<std::size_t>(
        std::count_if(touches.begin(), touches.end(), [](const auto& t) { return !isOver(*t); }));
}

Point toView(Point p, const View* view)
{
    if (!view) {
        return p;
    }
    // Null: from the coordinates of the view's own window.
    return view->convertPointFromView(p, nullptr);
}

// Maps both ends and subtracts, so the view's offset cancels and only scale or rotation remains.
// For an unscaled view at (10, 20), the vector (3, 4) stays (3, 4), where mapping it as a point
// would give (-7, -16).
Point vectorToView(Point v, const View* view)
{
    Point a = toView({0, 0}, view), b = toView(v, view);
    return {b.x - a.x, b.y - a.y};
}

} // namespace ui::gesture

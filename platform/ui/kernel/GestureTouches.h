#pragma once

#include "platform/ui/kernel/Geometry.h"
#include "platform/ui/kernel/Touch.h"

#include <cstddef>

namespace ui {
class View;
}

// What the gesture recognisers read off their touches.
namespace ui::gesture {

bool isOver(const Touch& touch);
// In window coordinates; (0, 0) without touches.
Point centroidOf(const TouchSet& touches, bool activeOnly);
// Touches not yet ended or cancelled.
std::size_t activeCount(const TouchSet& touches);
// When the touches changed, by their own stamps: a loaded program may handle them well after, or many at once.
double latestStamp(const TouchSet& touches);
// A window-space point in a view's coordinates (the window itself when null).
Point toView(Point p, const View* view);
Point vectorToView(Point v, const View* view);

} // namespace ui::gesture

#pragma once

#include "platform/graphics/Image.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {
class View;
} // namespace ui

namespace ui::testing {

// One line per view, indented by depth: class, frame, and hidden / alpha / tag when not the default.
std::string describeViewTree(const View& root);
std::vector<std::shared_ptr<View>> allSubviews(const View& root);
// What the screen shows, composited as the desktop host presents it: every visible window by its level
// (alerts and popovers included) over the key window's area, or else the topmost one's, at `scale`; an empty image
// when no window shows.
cg::Image screenPicture(double scale = 1);

} // namespace ui::testing

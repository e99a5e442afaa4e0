#pragma once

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

} // namespace ui::testing

#pragma once

#include <memory>

namespace ui {
class View;
class ViewController;
} // namespace ui

class GXViewUtilities {
public:
    // The first view controller on the view's responder chain (its own, or a superview's), or none.
    [[nodiscard]] static std::shared_ptr<ui::ViewController> viewControllerForView(const ui::View& view);
};

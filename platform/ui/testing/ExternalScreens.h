#pragma once

#include "platform/graphics/Image.h"
#include "platform/ui/kernel/Geometry.h"

#include <memory>
#include <vector>

namespace ui {
class Screen;
}

namespace ui::testing {

// Second screens for a test: attached as a host would attach one (the did-connect notice posted), detached
// again, and their windows composited into pictures. Whatever is still attached goes when the double ends.
class ExternalScreens {
public:
    ExternalScreens() = default;
    ~ExternalScreens();
    ExternalScreens(const ExternalScreens&) = delete;
    ExternalScreens& operator=(const ExternalScreens&) = delete;

    std::shared_ptr<Screen> attach(const Rect& bounds, double scale = 1);
    void detach(const std::shared_ptr<Screen>& screen);
    // What the screen shows, at its own scale.
    [[nodiscard]] cg::Image picture(const std::shared_ptr<Screen>& screen) const;

private:
    std::vector<std::shared_ptr<Screen>> attached_;
};

} // namespace ui::testing

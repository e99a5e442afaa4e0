#pragma once

#include "platform/foundation/objects/Selector.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>

namespace ui {
class Button;
class View;
} // namespace ui

// Whether a button's images take the tint of the button (template images) or keep their own colours.
enum class MYRButtonImages { Original, Tinted };

// Image buttons of the image panel and the tool bar.
class MYRUIButtonHelpers {
public:
    // A custom button with the named images for the normal and highlighted states, its action on
    // touch-up-inside and, when given, added to the parent. A selector without a target of its own is sent
    // on behalf of the parent, as the parent is the target when none is named.
    static std::shared_ptr<ui::Button>
    createButtonWithFrame(const cg::Rect& frame, const std::optional<std::string>& normalImageName,
                          const std::optional<std::string>& highlightedImageName, ns::Selector selector,
                          const std::shared_ptr<ui::View>& parentView, MYRButtonImages images,
                          const std::optional<std::string>& bundleName);
    // The same, grown around its image so that the touch area covers the hit size; the image keeps its place
    // and size on screen.
    static std::shared_ptr<ui::Button>
    createButtonWithFrame(const cg::Rect& frame, cg::Size hitSize, const std::optional<std::string>& normalImageName,
                          const std::optional<std::string>& highlightedImageName, ns::Selector selector,
                          const std::shared_ptr<ui::View>& parentView, MYRButtonImages images,
                          const std::optional<std::string>& bundleName);
    // Grows a button with its normal image around that image so that it covers the hit size, the image keeping
    // its place and size on screen; a button without an image is left alone.
    static void growToHitSize(ui::Button& button, cg::Size hitSize);
};

#include "imagepanel/MYRUIButtonHelpers.h"

#include "imagepanel/MYRUIImageHelpers.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"

#include <algorithm>
#include <cmath>

namespace {

cg::Image buttonImage(const std::string& name, MYRButtonImages images, const std::optional<std::string>& bundleName)
{
    return images == MYRButtonImages::Tinted ? MYRUIImageHelpers::templateImageNamed(name, bundleName)
                                             : MYRUIImageHelpers::imageNamed(name, bundleName);
}

} // namespace

std::shared_ptr<ui::Button>
MYRUIButtonHelpers::createButtonWithFrame(const cg::Rect& frame, const std::optional<std::string>& normalImageName,
                                          const std::optional<std::string>& highlightedImageName, ns::Selector selector,
                                          const std::shared_ptr<ui::View>& parentView, MYRButtonImages images,
                                          const std::optional<std::string>& bundleName)
{
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(frame);
    if (normalImageName)
        button->setImage(buttonImage(*normalImageName, images, bundleName), ui::ControlStateNormal);
    if (highlightedImageName)
        button->setImage(buttonImage(*highlightedImageName, images, bundleName), ui::ControlStateHighlighted);
    if (selector) {
        if (!selector.target() && parentView) {
            auto call = selector;
            selector = ns::Selector(parentView.get(), selector.name(), [call] { call(); });
        }
        button->addTarget(std::move(selector), ui::ControlEventTouchUpInside);
    }
    if (parentView)
        parentView->addSubview(button);
    return button;
}

std::shared_ptr<ui::Button> MYRUIButtonHelpers::createButtonWithFrame(
    const cg::Rect& frame, cg::Size hitSize, const std::optional<std::string>& normalImageName,
    const std::optional<std::string>& highlightedImageName, ns::Selector selector,
    const std::shared_ptr<ui::View>& parentView, MYRButtonImages images, const std::optional<std::string>& bundleName)
{
    auto button = createButtonWithFrame(frame, normalImageName, highlightedImageName, std::move(selector), parentView,
                                        images, bundleName);
    growToHitSize(*button, hitSize);
    return button;
}

void MYRUIButtonHelpers::growToHitSize(ui::Button& button, cg::Size hitSize)
{
    const cg::Image image = button.imageForState(ui::ControlStateNormal);
    if (!image)
        return;
    const cg::Rect frame = button.frame();
    const double w = std::max(image.size().width, frame.width());
    const double h = std::max(image.size().height, frame.height());
    const double left = std::max(0.0, double(std::ceil(float((hitSize.width - w) / 2))));
    const double top = std::max(0.0, double(std::ceil(float((hitSize.height - h) / 2))));
    button.setImageEdgeInsets({top, left, top, left});
    button.setFrame({frame.origin.x - left, frame.origin.y - top, frame.width() + 2 * left, frame.height() + 2 * top});
}

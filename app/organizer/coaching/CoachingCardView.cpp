/*
 * Supplies the shared look, text layout, bottom bar and closing step from which a concrete
 * coaching card is assembled. The derived card calls applyLook(), adds its own top part, then
 * passes the y for the heading; the description reads the heading's frame, so the heading must
 * come first. The divider and button are placed from the card's fixed height and don't depend on
 * the text. Closing goes through the current root view, whose completion runs the stored
 * continuation.
 */
#include "app/organizer/coaching/CoachingCardView.h"

#include "app/core/base/RootViewHost.h"
#include "app/model/ViewConstants.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/Label.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr double kTextWidth = 535;
constexpr double kButtonHeight = 75;

// The smaller of the bounded and the natural size, rounded up.
cg::Size measured(const cg::AttributedString& text, cg::Size bound, unsigned long options)
{
    // Width and height are compared separately. Rounding up leaves room for fractions, so 301.2 x
    // 41.5 becomes 302 x 42, and the cast to float first drops tiny double errors that would
    // otherwise add a whole point.
    const cg::Size box = text.boundingRectWithSize(bound, options).size;
    const cg::Size natural = text.size();
    return {std::ceil(float(std::min(box.width, natural.width))),
            std::ceil(float(std::min(box.height, natural.height)))};
}

cg::ParagraphStyle centredParagraph()
{
    cg::ParagraphStyle centre;
    centre.alignment = cg::TextAlignment::Center;
    return centre;
}

} // namespace

void CoachingCardView::applyLook()
{
    setBackgroundColor(ui::Color{1, 1, 1, 1});
    layer()->setCornerRadius(3);
    // Clips the subviews to the rounded corners, which matters for art that reaches the top edge
    // and for the full-width button at the bottom.
    layer()->setMasksToBounds(true);
    layer()->setShadowColor(cg::Color{0, 0, 0, 1});
    layer()->setShadowOffset({1, 1});
    layer()->setShadowOpacity(0.3);
    layer()->setShadowRadius(5);
}

double CoachingCardView::centred(double width)
{
    // Rounds down to a whole coordinate: a width of 535 gives 32.5, so x is 32.
    return std::floor(float((kWidth - width) / 2));
}

cg::Image CoachingCardView::named(const std::string& name)
{
    cg::Image image = ui::imageNamed(name);
    // A missing image is only logged. The empty image still goes back to the caller, which must
    // cope with its size.
    if (!image)
        ns::logError("missing image " + name);
    return image;
}

void CoachingCardView::addHeading(const std::string& text, std::optional<cg::Color> colour, double y)
{
    cg::TextAttributes heading;
    heading.font = ViewConstants::uiLightFontWithSize(32.5);
    heading.paragraphStyle = centredParagraph();
    if (colour)
        heading.foregroundColor = *colour;
    cg::AttributedString headingText(text, heading);
    // FLT_MAX leaves the height unbounded, so only the width limits the heading.
    const cg::Size size = measured(headingText, {kTextWidth, FLT_MAX}, 0);
    headingLabel_ = ui::Label::create();
    headingLabel_->setAttributedText(headingText);
    headingLabel_->setFrame({centred(size.width), y, size.width, size.height});
    addSubview(headingLabel_);
}

void CoachingCardView::addDescription(const std::string& text)
{
    cg::ParagraphStyle spaced = centredParagraph();
    spaced.lineHeightMultiple = 1.3;
    cg::TextAttributes description;
    description.font = ViewConstants::uiNormalFontWithSize(16);
    description.paragraphStyle = spaced;
    description.foregroundColor = ViewConstants::tourDescriptionColor();
    cg::AttributedString descriptionText(text, description);
    // The height bound is 680 - 75 - 10 = 595, the space above the button less a margin of 10.
    const cg::Size size =
        measured(descriptionText, {kTextWidth, kHeight - kButtonHeight - 10}, cg::StringDrawingUsesLineFragmentOrigin);
    descriptionLabel_ = ui::Label::create();
    // Zero lifts the line limit, which the line breaks inside the descriptions need.
    descriptionLabel_->setNumberOfLines(0);
    descriptionLabel_->setAttributedText(descriptionText);
    // Without a heading the text starts at the card's top edge.
    const double top = headingLabel_ ? headingLabel_->frame().maxY() + 8 : 0;
    descriptionLabel_->setFrame({centred(size.width), top, size.width, size.height});
    addSubview(descriptionLabel_);
}

void CoachingCardView::addDivider()
{
    // Shares its top edge, y = 605, with the continue button, which is added after it.
    divider_ = ui::View::create({0, kHeight - kButtonHeight, kWidth, ViewConstants::dividerSize()});
    divider_->setBackgroundColor(ViewConstants::dividerColor());
    addSubview(divider_);
}

void CoachingCardView::addContinueButton(const std::string& title, ns::Selector action)
{
    continueButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    continueButton_->setFrame({0, kHeight - kButtonHeight, kWidth, kButtonHeight});
    continueButton_->setTitle(title, ui::ControlStateNormal);
    continueButton_->setTitleColor(ViewConstants::accentColor(), ui::ControlStateNormal);
    const cg::Image chevron = named("btn_chevron_right_blue");
    // As a template the chevron is drawn in the tint colour, not in its own pixels.
    continueButton_->setImage(chevron.imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate),
                              ui::ControlStateNormal);
    const cg::Font font = ViewConstants::uiNormalFontWithSize(17);
    continueButton_->titleLabel()->setFont(font);
    continueButton_->titleLabel()->sizeToFit();
    cg::TextAttributes titleAttributes;
    // Measured with the same font as the title label, because the insets below rely on this width.
    titleAttributes.font = font;
    // The chevron stands to the right of the title.
    const double t = cg::AttributedString(title, titleAttributes).size().width;
    const double i = chevron.size().width;
    // Opposite left and right insets shift an element without resizing it. By default the image
    // precedes the title: with i = 10 and t = 150 they span 0 to 10 and 10 to 160. The title moves
    // left by 6 to 4..154 and the chevron right by 165 to 165..175, so the gap is 11 whatever the
    // widths.
    continueButton_->setTitleEdgeInsets({0, 4 - i, 0, i - 4});
    continueButton_->setImageEdgeInsets({0, t + 15, 0, -15 - t});
    continueButton_->addTarget(std::move(action), ui::ControlEventTouchUpInside);
    addSubview(continueButton_);
}

void CoachingCardView::hideOverlay(bool animated)
{
    auto root = RootViewHost::current();
    // With no root view nothing closes and the continuation doesn't run.
    if (!root)
        return;
    // The completion captures a copy, not the card, so it still works if the card is gone by then.
    // A continuation set after this point doesn't affect this close.
    auto onContinue = onContinue_;
    root->hideModalViewAnimated(animated, [onContinue] {
        if (onContinue)
            onContinue();
    });
}

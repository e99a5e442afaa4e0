/*
 * Builds a fixed 600 by 680 card: a picture, comment bubbles, a heading and a description from the
 * top down, and a full-width button at the foot. The bubbles, heading and description each take
 * their vertical position from the part before, so build has to lay them out in this order. A tap
 * on the button asks the root view to close the card and passes it the stored continuation to run
 * afterwards.
 */
#include "app/organizer/CoachingWIPView.h"

#include "app/core/base/RootViewHost.h"
#include "app/model/ViewConstants.h"
#include "kit/Localization.h"
#include "platform/ca/Layer.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr double kWidth = 600;
constexpr double kHeight = 680;
constexpr double kTextWidth = 535;
constexpr double kButtonHeight = 75;

cg::Image named(const std::string& name)
{
    cg::Image image = ui::imageNamed(name);
    // A missing picture is logged but not replaced; the caller gets the empty image.
    if (!image)
        ns::logError("missing image " + name);
    return image;
}

double centred(double width)
{
    // Rounds down to a whole point: a width of 535 leaves 65, half of which is 32.5, so x is 32. A
    // width above 600 gives a negative x.
    return std::floor(float((kWidth - width) / 2));
}

// The smaller of the bounded and the natural size, rounded up.
cg::Size measured(const cg::AttributedString& text, cg::Size bound, unsigned long options)
{
    const cg::Size box = text.boundingRectWithSize(bound, options).size;
    const cg::Size natural = text.size();
    // Width and height are picked separately: 300.2 by 40.1 bounded against 310 by 44 natural
    // gives 301 by 41.
    return {std::ceil(float(std::min(box.width, natural.width))),
            std::ceil(float(std::min(box.height, natural.height)))};
}

} // namespace

std::shared_ptr<CoachingWIPView> CoachingWIPView::coachingWIPView()
{
    auto card = make<CoachingWIPView>();
    card->setFrame({0, 0, kWidth, kHeight});
    // Building calls shared_from_this, which needs a shared pointer that already owns the card, so
    // it runs here and not in the constructor.
    card->build();
    return card;
}

void CoachingWIPView::build()
{
    setBackgroundColor(ui::Color{1, 1, 1, 1});
    layer()->setCornerRadius(3);
    layer()->setMasksToBounds(true);
    layer()->setShadowColor(cg::Color{0, 0, 0, 1});
    layer()->setShadowOffset({1, 1});
    layer()->setShadowOpacity(0.3);
    layer()->setShadowRadius(5);

    const cg::Image picture = named("coaching_wip.jpg");
    pellocImageView_ = ui::ImageView::create(picture);
    pellocImageView_->setFrame({centred(picture.size().width), 0, picture.size().width, picture.size().height});
    addSubview(pellocImageView_);

    const cg::Image comments = named("coaching_wip_comments");
    commentsImageView_ = ui::ImageView::create(comments);
    // The bubbles start 56 above the lower edge of the picture, at 344 if it is 400 high. They are
    // added after it and so lie on top.
    commentsImageView_->setFrame({centred(comments.size().width), std::floor(float(picture.size().height - 56)),
                                  comments.size().width, comments.size().height});
    addSubview(commentsImageView_);

    cg::ParagraphStyle centre;
    centre.alignment = cg::TextAlignment::Center;
    // The heading keeps the label's own colour, unlike the other cards'.
    cg::TextAttributes heading;
    heading.font = ViewConstants::uiLightFontWithSize(32.5);
    heading.paragraphStyle = centre;
    cg::AttributedString headingText(twk::LocalizeZString("$$$/Coaching/WIPTitle=Get Feedback"), heading);
    const cg::Size headingSize = measured(headingText, {kTextWidth, FLT_MAX}, 0);
    headingLabel_ = ui::Label::create();
    headingLabel_->setAttributedText(headingText);
    headingLabel_->setFrame(
        {centred(headingSize.width), commentsImageView_->frame().maxY() + 10, headingSize.width, headingSize.height});
    addSubview(headingLabel_);

    cg::ParagraphStyle spaced = centre;
    spaced.lineHeightMultiple = 1.3;
    cg::TextAttributes description;
    description.font = ViewConstants::uiNormalFontWithSize(16);
    description.paragraphStyle = spaced;
    description.foregroundColor = ViewConstants::tourDescriptionColor();
    cg::AttributedString descriptionText(
        twk::LocalizeZString("$$$/Coaching/WIPDesc=Publish work to the creative community on Folivo.\nPromote your "
                             "work on Facebook and Twitter."),
        description);
    const cg::Size descriptionSize =
        measured(descriptionText, {kTextWidth, kHeight - kButtonHeight - 10}, cg::StringDrawingUsesLineFragmentOrigin);
    descriptionLabel_ = ui::Label::create();
    // Zero lifts the line limit; the text has a line break of its own and may wrap further.
    descriptionLabel_->setNumberOfLines(0);
    descriptionLabel_->setAttributedText(descriptionText);
    descriptionLabel_->setFrame({centred(descriptionSize.width), headingLabel_->frame().maxY() + 8,
                                 descriptionSize.width, descriptionSize.height});
    addSubview(descriptionLabel_);

    // The divider and the button share one top edge, 680 - 75 = 605.
    divider_ = ui::View::create({0, kHeight - kButtonHeight, kWidth, ViewConstants::dividerSize()});
    divider_->setBackgroundColor(ViewConstants::dividerColor());
    addSubview(divider_);

    continueButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    continueButton_->setFrame({0, kHeight - kButtonHeight, kWidth, kButtonHeight});
    const std::string title = twk::LocalizeZString("$$$/Coaching/ContinueText=Continue to share");
    continueButton_->setTitle(title, ui::ControlStateNormal);
    continueButton_->setTitleColor(ViewConstants::accentColor(), ui::ControlStateNormal);
    const cg::Image chevron = named("btn_chevron_right_blue");
    continueButton_->setImage(chevron.imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate),
                              ui::ControlStateNormal);
    const cg::Font font = ViewConstants::uiNormalFontWithSize(17);
    continueButton_->titleLabel()->setFont(font);
    continueButton_->titleLabel()->sizeToFit();
    cg::TextAttributes titleAttributes;
    titleAttributes.font = font;
    // Measured with the same font as the title label, because the insets below depend on the real
    // width of the title.
    const double t = cg::AttributedString(title, titleAttributes).size().width;
    const double i = chevron.size().width;
    // By default the image comes before the title. Equal and opposite insets move each one without
    // resizing it: with a title 160 wide and a chevron 12 wide, the title goes 8 left and the
    // chevron 175 right, which puts it behind the title with a gap of 11.
    continueButton_->setTitleEdgeInsets({0, 4 - i, 0, i - 4});
    continueButton_->setImageEdgeInsets({0, t + 15, 0, -15 - t});
    // The card owns the button and the button holds this handler, so a strong pointer here would
    // form a cycle and keep the card from being freed.
    std::weak_ptr<CoachingWIPView> weak = std::static_pointer_cast<CoachingWIPView>(shared_from_this());
    continueButton_->addTarget(ns::Selector(this, "hideOverlayAndNeverShowAgain",
                                            [weak] {
                                                if (auto card = weak.lock())
                                                    card->hideOverlayAndNeverShowAgain();
                                            }),
                               ui::ControlEventTouchUpInside);
    addSubview(continueButton_);
}

void CoachingWIPView::hideOverlayAndNeverShowAgain()
{
    auto root = RootViewHost::current();
    // Without a root view nothing is closed and the continuation does not run.
    if (!root)
        return;
    // Copied so that the completion does not depend on the card, which may be gone by then.
    auto onContinue = onContinue_;
    root->hideModalViewAnimated(true, [onContinue] {
        if (onContinue)
            onContinue();
    });
}

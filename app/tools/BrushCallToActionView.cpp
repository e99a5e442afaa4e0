/*
 * Builds a fixed 600 by 680 card that promotes the brush capture application and takes a tap on
 * its store badge to the store page. The layout works inward from both ends: the art sits at the
 * top, the badge near the bottom, the heading hangs below the art, and the description is measured
 * against the space left between heading and badge. The build steps therefore depend on their
 * order, since later frames are read from earlier ones. A tap is reported to analytics, then
 * closes the modal view, then opens the store page.
 */
#include "app/tools/BrushCallToActionView.h"

#include "app/analytics/AnalyticConstants.h"
#include "app/analytics/AnalyticService.h"
#include "app/core/base/RootViewHost.h"
#include "app/model/ViewConstants.h"
#include "app/organizer/coaching/CoachingBrushesView.h"
#include "imagepanel/MYRUIImageHelpers.h"
#include "kit/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/AttributedString.h"
#include "platform/ui/controls/ImageNamed.h"

#include <algorithm>
#include <cmath>

namespace {
// Leaves (600 - 535) / 2 = 32.5 points free on either side of the widest text line.
constexpr float kTextWidth = 535;

cg::TextAttributes centred(const cg::Font& font, const cg::Color& colour, double lineHeightMultiple)
{
    cg::TextAttributes attributes;
    attributes.font = font;
    attributes.foregroundColor = colour;
    cg::ParagraphStyle style;
    style.alignment = cg::TextAlignment::Center;
    style.lineHeightMultiple = lineHeightMultiple;
    attributes.paragraphStyle = style;
    return attributes;
}
} // namespace

std::shared_ptr<BrushCallToActionView> BrushCallToActionView::brushCallToActionView()
{
    auto card = make<BrushCallToActionView>();
    card->setFrame({0, 0, kWidth, kHeight});
    // Runs after make has returned because build calls shared_from_this, which needs an owning
    // shared_ptr and so cannot work in the constructor.
    card->build();
    return card;
}

void BrushCallToActionView::build()
{
    setBackgroundColor(ui::Color{1, 1, 1, 1});
    layer()->setCornerRadius(3);
    layer()->setMasksToBounds(true);
    layer()->setShadowColor(cg::Color{0, 0, 0, 1});
    layer()->setShadowOffset({1, 1});
    layer()->setShadowOpacity(0.3);
    layer()->setShadowRadius(5);

    const cg::Image art = ui::imageNamed("brush_cta_art.jpg");
    // A missing picture is logged and the build goes on; the heading is then placed by whatever
    // size the empty image reports.
    if (!art)
        ns::logError("missing image brush_cta_art.jpg");
    artImageView_ = ui::ImageView::create(art);
    artImageView_->setFrame({0, 0, art.size().width, art.size().height});
    addSubview(artImageView_);

    const cg::Image badge = MYRUIImageHelpers::appStoreBadgeImage();
    appStoreButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    appStoreButton_->setBackgroundImage(badge, ui::ControlStateNormal);
    // Whole-point origins keep the badge sharp: a badge 135 by 40 gets x = floor(232.5) = 232 and
    // y = 680 - 40 - 29 = 611.
    appStoreButton_->setFrame({std::floor(float((kWidth - badge.size().width) / 2)),
                               std::floor(float(kHeight - badge.size().height - 29)), badge.size().width,
                               badge.size().height});
    appStoreButton_->setAccessibilityLabel(std::string("brushCallToActionStoreButton"));
    // The card owns the button, so a strong reference from the button's target back to the card
    // would keep both alive.
    auto self = std::static_pointer_cast<BrushCallToActionView>(shared_from_this());
    appStoreButton_->addTarget(ns::Selector::weak(self, "onAppStoreButton:", &BrushCallToActionView::onAppStoreButton),
                               ui::ControlEventTouchUpInside);
    addSubview(appStoreButton_);

    const cg::AttributedString heading(
        twk::LocalizeZString("$$$/Brushes/CallToAction/BrushTitle=Create Custom Brushes"),
        centred(ViewConstants::uiLightFontWithSize(32.5), ViewConstants::tourHeadingColor(), 0));
    const cg::Rect headingRect = heading.boundingRectWithSize({kTextWidth, 1e6}, 0);
    const cg::Size headingOwn = heading.size();
    // The smaller of the two measures is taken and then rounded up, so that a fraction of a point
    // cannot cut the text: 300.2 becomes 301.
    const float hw = std::ceil(float(std::min(headingRect.width(), headingOwn.width)));
    const float hh = std::ceil(float(std::min(headingRect.height(), headingOwn.height)));
    headingLabel_ = ui::Label::create({std::floor(float(kWidth - hw) / 2), artImageView_->frame().maxY() + 24, hw, hh});
    headingLabel_->setAttributedText(heading);
    addSubview(headingLabel_);

    const cg::AttributedString description(
        twk::LocalizeZString("$$$/Brushes/CallToAction/BrushesDesc=Use a new set of expressive brushes or create your "
                             "own\nusing the Setavo app."),
        centred(ViewConstants::uiNormalFontWithSize(16), ViewConstants::tourDescriptionColor(), 1.15));
    // Needs the frames of both badge and heading. With tall art the difference can turn negative,
    // which the clamp to zero below catches.
    const double room = appStoreButton_->frame().minY() - headingLabel_->frame().maxY();
    const cg::Rect measured =
        description.boundingRectWithSize({kTextWidth, std::max(0.0, room)}, cg::StringDrawingUsesLineFragmentOrigin);
    const float dw = std::ceil(float(measured.width())), dh = std::ceil(float(measured.height()));
    descriptionLabel_ =
        ui::Label::create({std::floor(float(kWidth - dw) / 2), headingLabel_->frame().maxY() + 2, dw, dh});
    // Zero lifts the line limit; the text holds a line break and may wrap further in translation.
    descriptionLabel_->setNumberOfLines(0);
    descriptionLabel_->setAttributedText(description);
    addSubview(descriptionLabel_);
}

void BrushCallToActionView::onAppStoreButton()
{
    AnalyticService::trackWorkflow(kAnalyticCrossAppWorkflow, kAnalyticCrossAppActionDownloadAppValue,
                                   std::string(kAnalyticCrossAppNameBrushValue),
                                   std::string(kAnalyticCrossAppAreaPlusButtonCTAValue));
    // Closing the modal view can drop the last outside reference to this card, so one is held
    // until the handler returns.
    auto keep = shared_from_this();
    closeOverlay();
    CoachingBrushesView::openBrushCaptureStorePage();
}

void BrushCallToActionView::closeOverlay()
{
    // The call names no view, so it hides whatever modal view the root host is showing; without a
    // root host nothing happens.
    if (auto root = RootViewHost::current())
        root->hideModalViewAnimated(false, nullptr);
}

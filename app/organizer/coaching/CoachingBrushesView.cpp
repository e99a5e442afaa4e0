/*
 * Lays out a coaching card top down and handles the taps on its store badge. The factory makes the
 * card, sizes it, then builds it; each part takes its position from the one above, so the art
 * height places the badge and the badge places the heading. Both buttons end in the base class's
 * hideOverlay(), which runs the continuation, but the badge also records an analytics event and
 * opens the store page.
 */
#include "app/organizer/coaching/CoachingBrushesView.h"

#include "app/analytics/AnalyticConstants.h"
#include "app/analytics/AnalyticService.h"
#include "app/model/ViewConstants.h"
#include "imagepanel/MYRUIImageHelpers.h"
#include "kit/Localization.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"

#include <cmath>

std::shared_ptr<CoachingBrushesView> CoachingBrushesView::coachingBrushesView()
{
    // build() calls shared_from_this(), which needs an owning shared_ptr, so it runs here after
    // make() and can't move into the constructor.
    auto card = make<CoachingBrushesView>();
    card->setFrame({0, 0, kWidth, kHeight});
    card->build();
    return card;
}

void CoachingBrushesView::build()
{
    applyLook();
    // The art fills the card's width.
    const cg::Image art = named("coaching_brush_art.jpg");
    // Scales the height by the same factor as the width: 1200 x 800 art gives 600 / 1200 * 800 =
    // 400. An image without width gives 0 instead of a division by zero.
    const double artHeight = art.size().width > 0 ? std::round(kWidth / art.size().width * art.size().height) : 0;
    artImageView_ = ui::ImageView::create(art);
    artImageView_->setFrame({0, 0, kWidth, artHeight});
    addSubview(artImageView_);

    const cg::Image badge = MYRUIImageHelpers::appStoreBadgeImage();
    if (!badge)
        ns::logError("missing the store badge");
    appStoreButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
    appStoreButton_->setBackgroundImage(badge, ui::ControlStateNormal);
    // Half the badge hangs below the art: with art 400 high and a badge 40 high, y is 380 and the
    // heading starts at 420 + 40 = 460.
    appStoreButton_->setFrame({centred(badge.size().width), std::floor(float(artHeight - badge.size().height / 2)),
                               badge.size().width, badge.size().height});
    auto self = std::static_pointer_cast<CoachingBrushesView>(shared_from_this());
    // The card owns this button through appStoreButton_, so a strong target would form a cycle and
    // keep the card alive.
    appStoreButton_->addTarget(ns::Selector::weak(self, "onAppStoreButton:", &CoachingBrushesView::onAppStoreButton),
                               ui::ControlEventTouchUpInside);
    addSubview(appStoreButton_);

    addHeading(twk::LocalizeZString("$$$/Coaching/Brushes/BrushTitle=Express yourself with Setavo"),
               ViewConstants::tourHeadingColor(), appStoreButton_->frame().maxY() + 40);
    addDescription(twk::LocalizeZString("$$$/Coaching/Brushes/BrushesDesc=Download Setavo and create your own "
                                        "expressive brushes\nfor use in Pelloc, Tamsor and Linovar"));
    addDivider();
    addContinueButton(twk::LocalizeZString("$$$/Coaching/Brushes/ContinueText=Continue to explore"),
                      ns::Selector::weak(self, "hideOverlayAndNeverShowAgainAnimated",
                                         &CoachingBrushesView::hideOverlayAndNeverShowAgainAnimated));
}

void CoachingBrushesView::onAppStoreButton()
{
    AnalyticService::trackWorkflow(kAnalyticCrossAppWorkflow, kAnalyticCrossAppActionDownloadAppValue,
                                   std::string(kAnalyticCrossAppNameBrushValue),
                                   std::string(kAnalyticCrossAppAreaOneTimeCoachingValue));
    // Keep the card alive through its own close.
    auto keep = shared_from_this();
    hideOverlayAndNeverShowAgain(false);
    openBrushCaptureStorePage();
}

void CoachingBrushesView::openBrushCaptureStorePage()
{
    const std::string link = ns::AppConfiguration::stringForKey(ns::AppConfiguration::kBrushCaptureStoreLink);
    // An empty link stops here, before openURL() is tried.
    if (link.empty()) {
        ns::logError("no store link for the brush capture application is configured");
        return;
    }
    if (!ui::Application::sharedApplication()->openURL(link))
        ns::logError("the store page did not open: " + link);
}

/*
 * Builds the feedback page's pictures and moves four of them on springs. Creation is a chain in
 * which later steps read what earlier ones set: the content frame gives the background height,
 * which places the gallery cell and the badges, and these are then handed to the animator.
 * Afterwards a caller sets offsets, which move only the springs' anchors; the animator carries the
 * pictures there. A display link tick snaps pictures that are close to their anchors and pauses
 * the link once the animator stops, and a moved anchor can start it again.
 */
#include "sharedui/tour/OGQTourFeedbackPageView.h"

#include "platform/ca/DisplayLink.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/ui/lists/DynamicAnimator.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "sharedui/base/OGQResources.h"
#include "sharedui/base/OGQUIUtilities.h"

#include <cmath>

namespace {
// Within this of its anchor a picture is put on it, ending the spring's last swings.
constexpr double kSettleDistance = 0.7;
// 47/27 in single precision.
constexpr float kBadgeDensity = 1.7407407f;

// In the library's bundle; the icons as the pad and the phone show them.
constexpr const char* kBackgroundImageName = "tour_feedback_bg.png";
// The two file names of one badge; the device kind decides which is loaded.
struct IconNames {
    const char* pad;
    const char* phone;
};
constexpr IconNames kFolivoIcon{"tour_feedback_folivo.png", "tour_feedback_folivo_iPhone.png"};
constexpr IconNames kFacebookIcon{"tour_feedback_facebook.png", "tour_feedback_facebook_iPhone.png"};
constexpr IconNames kTwitterIcon{"tour_feedback_twitter.png", "tour_feedback_twitter_iPhone.png"};
} // namespace

// Of the gallery cell pictures only the pad's is read ahead; on a phone just the background and
// the badges are.
void OGQTourFeedbackPageView::prefetchImages(const std::optional<std::string>& cellImageName)
{
    const bool pad = OGQUIDeviceCurrentDeviceIsPad();
    std::vector<std::string> names{kBackgroundImageName};
    for (const IconNames& icon : {kFolivoIcon, kFacebookIcon, kTwitterIcon})
        names.emplace_back(pad ? icon.pad : icon.phone);
    OGQResources::prefetchImagesNamed(names);
    if (pad && cellImageName)
        ui::prefetchImagesNamed({*cellImageName}, ns::Bundle::mainBundle());
}

std::shared_ptr<OGQTourFeedbackPageView>
OGQTourFeedbackPageView::initWithFrame(const ui::Rect& frame, const std::optional<std::string>& cellImageName,
                                       const std::optional<std::string>& cellShortPhoneImageName,
                                       const std::optional<std::string>& cellLargePhoneImageName,
                                       const std::optional<std::string>& cellNormalPhoneImageName)
{
    auto view = make<OGQTourFeedbackPageView>();
    // The page and the device fields must be set before the create calls below, which read them
    // without checking.
    view->setUpPageView(frame);
    view->isPad_ = OGQUIDeviceCurrentDeviceIsPad();
    view->isShortPhone_ = OGQUIDeviceCurrentDeviceIsShortPhone();
    view->isLargePhone_ = OGQUIDeviceCurrentDeviceIsLargePhone();
    view->socialIconSpacing_ = view->isPad_ ? 100 : 50;
    view->socialIconOffsetPhone_ = 70 - 24;
    view->centerX_ = std::round(frame.width() / 2);
    view->cellImageName_ = cellImageName;
    view->cellShortPhoneImageName_ = cellShortPhoneImageName;
    view->cellLargePhoneImageName_ = cellLargePhoneImageName;
    view->cellNormalPhoneImageName_ = cellNormalPhoneImageName;
    view->setLabelOffset(view->isPad_ ? 30 : 20);
    view->createContentView(frame);
    view->createBackgroundImageView();
    view->createGalleryCellImageView();
    view->createFolivoImageView();
    view->createFacebookImageView();
    view->createTwitterImageView();
    // Comes after all the pictures, since the springs attach to them, and before the display link,
    // whose tick uses the animator and the attachments.
    view->createDynamicAnimator();
    view->createDisplayLink();
    return view;
}

OGQTourFeedbackPageView::~OGQTourFeedbackPageView()
{
    if (displayLink_)
        displayLink_->invalidate();
}

void OGQTourFeedbackPageView::createContentView(const ui::Rect& frame)
{
    // The places below are taken from this first frame; the page's layout later gives the usual one.
    contentView()->setFrame({0, 0, frame.width(), isPad_ ? 494 : frame.height() - 140});
}

void OGQTourFeedbackPageView::createBackgroundImageView()
{
    const ui::Rect content = contentView()->frame();
    // On a phone 140 and then 24 points are taken off: a frame 568 high gives a content height of
    // 428 and a background height of 404.
    backgroundHeight_ = isPad_ ? 443 : content.height() - 24;
    backgroundImageView_ = ui::ImageView::create(OGQResources::imageNamed(kBackgroundImageName));
    if (isPad_) {
        const double h = backgroundImageView_->bounds().height();
        // Puts the picture's bottom edge at the background height, whatever the picture's own
        // height, give or take the rounding.
        backgroundImageView_->setCenter({std::round(content.width() / 2), std::round(backgroundHeight_ - h / 2)});
    } else {
        // A phone stretches the picture over the whole area, without keeping its proportions.
        backgroundImageView_->setFrame({0, 0, content.width(), backgroundHeight_});
        backgroundImageView_->setContentMode(ui::ViewContentMode::ScaleToFill);
    }
    contentView()->addSubview(backgroundImageView_);
}

void OGQTourFeedbackPageView::createGalleryCellImageView()
{
    // The tests are made in this order, and the normal phone's picture is what remains when none
    // of them holds.
    const std::optional<std::string>& name = isShortPhone_   ? cellShortPhoneImageName_
                                             : isLargePhone_ ? cellLargePhoneImageName_
                                             : isPad_        ? cellImageName_
                                                             : cellNormalPhoneImageName_;
    // Without a name the view is still made, with an empty image, because the spring and the
    // offset setter need it to exist.
    const cg::Image picture = name ? ui::imageNamed(*name) : cg::Image();
    galleryCellImageView_ = ui::ImageView::create(picture);
    const double h = galleryCellImageView_->bounds().height();
    // On a phone the cell's lower edge ends 46 points above the background's: with a height of 404
    // and a cell 200 high, the centre is at 404 - 100 - 46 = 258.
    galleryCellY_ = isPad_ ? 247 : backgroundImageView_->frame().height() - std::round(h / 2) - socialIconOffsetPhone_;
    galleryCellImageView_->setCenter({centerX_, galleryCellY_});
    galleryCellImageView_->setClipsToBounds(true);
    galleryCellImageView_->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    contentView()->addSubview(galleryCellImageView_);
}

// Takes both names and loads the one for this device. The badge is added to the page itself and
// not to the content view, so fading the content leaves it alone and it needs an alpha of its own.
std::shared_ptr<ui::ImageView>
OGQTourFeedbackPageView::createIcon(const std::string& padName, const std::string& phoneName, double x, double yOffset)
{
    auto icon = ui::ImageView::create(OGQResources::imageNamed(isPad_ ? padName : phoneName));
    const double y = backgroundHeight_ + yOffset - (isPad_ ? 0 : socialIconOffsetPhone_);
    icon->setCenter({x, y});
    // Over the artwork and the labels.
    addSubview(icon);
    return icon;
}

void OGQTourFeedbackPageView::createFolivoImageView()
{
    folivoImageView_ = createIcon(kFolivoIcon.pad, kFolivoIcon.phone, centerX_, folivoYOffset_);
}

void OGQTourFeedbackPageView::createFacebookImageView()
{
    facebookImageView_ =
        createIcon(kFacebookIcon.pad, kFacebookIcon.phone, centerX_ + socialIconSpacing_, facebookYOffset_);
}

void OGQTourFeedbackPageView::createTwitterImageView()
{
    twitterImageView_ =
        createIcon(kTwitterIcon.pad, kTwitterIcon.phone, centerX_ - socialIconSpacing_, twitterYOffset_);
}

void OGQTourFeedbackPageView::createDynamicAnimator()
{
    // The page is the animator's reference view. shared_from_this needs an owning pointer to exist
    // already, so this can't be moved into the constructor.
    dynamicAnimator_ = std::make_unique<ui::DynamicAnimator>(std::static_pointer_cast<ui::View>(shared_from_this()));
    const auto spring = [this](const std::shared_ptr<ui::ImageView>& item, ui::Point anchor, double damping,
                               double frequency) {
        auto attachment = ui::AttachmentBehavior::create(item, anchor);
        attachment->setDamping(damping);
        attachment->setFrequency(frequency);
        dynamicAnimator_->addBehavior(attachment);
        return attachment;
    };
    // The cell's spring is quicker and more strongly damped than the badges', so it swings less.
    // Each anchor must be the same resting point its offset setter starts from.
    galleryCellAttachment_ = spring(galleryCellImageView_, {centerX_, galleryCellY_}, 0.8, 7);
    facebookAttachment_ = spring(facebookImageView_, {centerX_ + socialIconSpacing_, backgroundHeight_}, 0.5, 4);
    folivoAttachment_ = spring(folivoImageView_, {centerX_, backgroundHeight_}, 0.5, 4);
    twitterAttachment_ = spring(twitterImageView_, {centerX_ - socialIconSpacing_, backgroundHeight_}, 0.5, 4);
    // Only the two outer badges are made denser; the middle one keeps its density, so equal
    // springs do not move all three alike.
    auto heavier = ui::DynamicItemBehavior::create({facebookImageView_, twitterImageView_});
    heavier->setDensity(heavier->density() * double(kBadgeDensity));
    dynamicAnimator_->addBehavior(heavier);
}

void OGQTourFeedbackPageView::createDisplayLink()
{
    // The link holds the view; prepForDealloc lets it go.
    displayLink_ = ca::DisplayLink::create(
        ns::Selector::make(std::static_pointer_cast<OGQTourFeedbackPageView>(shared_from_this()),
                           "displayLinkTick:", &OGQTourFeedbackPageView::displayLinkTick));
    displayLink_->addToRunLoop(ns::RunLoop::current(), ns::RunLoopMode::Common);
}

// May be called more than once: the pointer is cleared, and the other users of the link test it
// first.
void OGQTourFeedbackPageView::prepForDealloc()
{
    if (displayLink_)
        displayLink_->invalidate();
    displayLink_ = nullptr;
}

void OGQTourFeedbackPageView::displayLinkTick()
{
    // Pointers to the members are enough here and spare copying eight shared pointers on each
    // tick.
    const std::pair<const std::shared_ptr<ui::ImageView>*, const std::shared_ptr<ui::AttachmentBehavior>*> items[] = {
        {&galleryCellImageView_, &galleryCellAttachment_},
        {&folivoImageView_, &folivoAttachment_},
        {&facebookImageView_, &facebookAttachment_},
        {&twitterImageView_, &twitterAttachment_}};
    for (const auto& [view, attachment] : items) {
        const ui::Point anchor = (*attachment)->anchorPoint();
        // Closeness is judged by height alone, but the picture is put on the anchor in both
        // directions. Speed is not looked at, so a picture swinging through the band is caught
        // too. The second test skips pictures already in place, which would otherwise be reported
        // to the animator on each tick.
        if (std::fabs((*view)->center().y - anchor.y) <= kSettleDistance && (*view)->center() != anchor) {
            (*view)->setCenter(anchor);
            // The animator keeps its own state for an item, so it has to be told that the centre
            // was changed from outside.
            dynamicAnimator_->updateItemUsingCurrentState(**view);
        }
    }
    // With the springs at rest nothing is left to settle: the link sleeps until an anchor moves them again.
    if (!dynamicAnimator_->isRunning() && displayLink_)
        displayLink_->setPaused(true);
}

// Must follow the change of anchor, as it asks the animator whether there is motion. If nothing is
// running, the link stays asleep.
void OGQTourFeedbackPageView::resumeSettling()
{
    if (displayLink_ && dynamicAnimator_->isRunning())
        displayLink_->setPaused(false);
}

// Rounds halves away from zero: on a phone -200 becomes -100 and 25 becomes 13. The getters return
// this reduced value, not the one passed in.
double OGQTourFeedbackPageView::phoneHalved(double y) const
{
    return isPad_ ? y : std::round(y / 2);
}

void OGQTourFeedbackPageView::setBackgroundAlpha(double alpha)
{
    backgroundAlpha_ = alpha;
    backgroundImageView_->setAlpha(alpha);
}

void OGQTourFeedbackPageView::setFolivoAlpha(double alpha)
{
    folivoAlpha_ = alpha;
    folivoImageView_->setAlpha(alpha);
}

void OGQTourFeedbackPageView::setFacebookAlpha(double alpha)
{
    facebookAlpha_ = alpha;
    facebookImageView_->setAlpha(alpha);
}

void OGQTourFeedbackPageView::setTwitterAlpha(double alpha)
{
    twitterAlpha_ = alpha;
    twitterImageView_->setAlpha(alpha);
}

// Moves the anchor and not the picture, so the cell follows with a swing. Negative offsets lift
// it: on the pad -200 moves the anchor from 247 to 47.
void OGQTourFeedbackPageView::setGalleryCellYOffset(double y)
{
    galleryCellYOffset_ = phoneHalved(y);
    galleryCellAttachment_->setAnchorPoint({centerX_, galleryCellY_ + galleryCellYOffset_});
    resumeSettling();
}

// A positive offset holds the badge below its resting height: 50 puts the anchor at 493 on the pad
// and 25 points lower on a phone.
void OGQTourFeedbackPageView::setFolivoYOffset(double y)
{
    folivoYOffset_ = phoneHalved(y);
    folivoAttachment_->setAnchorPoint({centerX_, backgroundHeight_ + folivoYOffset_});
    resumeSettling();
}

void OGQTourFeedbackPageView::setFacebookYOffset(double y)
{
    facebookYOffset_ = phoneHalved(y);
    facebookAttachment_->setAnchorPoint({centerX_ + socialIconSpacing_, backgroundHeight_ + facebookYOffset_});
    resumeSettling();
}

void OGQTourFeedbackPageView::setTwitterYOffset(double y)
{
    twitterYOffset_ = phoneHalved(y);
    twitterAttachment_->setAnchorPoint({centerX_ - socialIconSpacing_, backgroundHeight_ + twitterYOffset_});
    resumeSettling();
}

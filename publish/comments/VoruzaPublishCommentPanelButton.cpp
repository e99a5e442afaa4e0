/*
 * Draws a badge button that shows an unread count and keeps it fresh by polling. Beginning to
 * track queues a start on the main run loop, the start creates a repeating timer, and each tick
 * asks the tracker to refresh the count for the current content id. The tracker's observers lead
 * back here, either to redraw the badge or to pause polling once comments are marked as read. Both
 * factories go through made, whose order of setup matters because tint changes and observers rely
 * on the tracker and the subviews.
 */
#include "publish/comments/VoruzaPublishCommentPanelButton.h"

#include "publish/comments/VoruzaPublishCommentsConstants.h"
#include "publish/comments/VoruzaPublishUnreadCommentsTrackers.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/people/VoruzaPublishColors.h"

#include <chrono>
#include <cmath>
#include <cstdint>

namespace {

// Queued starts are cancelled by target and this name, so scheduling and cancelling must share the
// constant.
constexpr const char kStartSelector[] = "startUnreadCommentTimer";

// Halves away from zero, as the platform's round does.
double roundPoint(double value)
{
    return std::round(value);
}

// Parts of a second survive, so 0.25 becomes 250 ms; only what is finer than a clock tick is cut
// off.
ns::Clock::Duration badgeSeconds(double s)
{
    return std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(s));
}

// The kit's picture by its file's path, its "@2x" file first on a double-density screen as the platform's file
// loader does; null when the bundle lacks it.
cg::Image kitImage(const char* name)
{
    auto bundle = GXKitBundle::bundle();
    if (!bundle)
        return {};
    // Scales above 2 take this branch too, and a missing "@2x" file falls through to the plain one
    // below.
    if (ui::Screen::mainScreen()->scale() >= 2) {
        if (auto path = bundle->pathForResource(std::string(name) + "@2x", "png"))
            return ui::imageWithContentsOfFile(*path);
    }
    if (auto path = bundle->pathForResource(name, "png"))
        return ui::imageWithContentsOfFile(*path);
    return {};
}

// The 32-bit value of a count, as the platform's intValue reads a number or a text; none is 0.
std::int32_t countValue(const ns::Value& count)
{
    return std::int32_t(VoruzaPublishIntegerValue(count));
}

} // namespace

// Differs from the work-in-progress factory only in the tracker wrapped around the delegate, so
// the kind of id passed must match the factory used.
std::shared_ptr<VoruzaPublishCommentPanelButton> VoruzaPublishCommentPanelButton::initWithOriginProjectId(
    ui::Point origin, const ns::Value& projectId, const std::shared_ptr<VoruzaPublishUnreadCommentsDelegate>& delegate)
{
    return made(origin, projectId,
                VoruzaPublishUnreadProjectCommentsDelegate::internalDelegateWithCommentsDelegate(delegate));
}

std::shared_ptr<VoruzaPublishCommentPanelButton> VoruzaPublishCommentPanelButton::initWithOriginWorkInProgressId(
    ui::Point origin, const ns::Value& workInProgressId,
    const std::shared_ptr<VoruzaPublishUnreadCommentsDelegate>& delegate)
{
    return made(origin, workInProgressId,
                VoruzaPublishUnreadWipCommentsDelegate::internalDelegateWithCommentsDelegate(delegate));
}

std::shared_ptr<VoruzaPublishCommentPanelButton>
VoruzaPublishCommentPanelButton::made(ui::Point origin, const ns::Value& contentId,
                                      std::shared_ptr<VoruzaPublishUnreadCommentsInternalDelegate> tracker)
{
    auto button = make<VoruzaPublishCommentPanelButton>();
    button->setFrame({origin.x, origin.y, kSize, kSize});
    button->contentId_ = contentId;
    // The tracker, initialFrame_ and the subviews must be in place before the tint is set: once
    // the square exists, tintColorDidChange reads the tracker's count, and the layout it starts
    // gives up while initialFrame_ is empty.
    button->tracker_ = std::move(tracker);
    button->animateLeft_ = true;
    button->initialFrame_ = button->frame();
    button->setAccessibilityLabel(std::string("CommentButton"));
    button->createButton({0, 0, button->frame().width(), button->frame().height()});
    button->setTintColor(VoruzaPublishUIColorWithHex(0x59B45B, 1));
    button->addObservers();
    return button;
}

VoruzaPublishCommentPanelButton::~VoruzaPublishCommentPanelButton()
{
    ns::RunLoop::main().cancelPreviousPerformRequests(this, kStartSelector);
    if (unreadCommentTimer_)
        unreadCommentTimer_->invalidate();
}

void VoruzaPublishCommentPanelButton::createButton(const ui::Rect& rect)
{
    const double w = rect.width(), h = rect.height();
    commentButtonBG_ =
        ui::View::create({roundPoint((w - kSquare) / 2), roundPoint((h - kSquare) / 2), kSquare, kSquare});
    commentButtonBG_->setBackgroundColor(ui::Color{0, 0, 0, 0});
    // Touches on the square reach the badge.
    commentButtonBG_->setUserInteractionEnabled(false);
    commentButtonBG_->setExclusiveTouch(false);
    commentButtonBG_->layer()->setCornerRadius(4);
    commentButtonBG_->layer()->setBorderWidth(0);
    addSubview(commentButtonBG_);

    // The unread icon keeps its own colours on the filled square, while the other is a template
    // that is drawn in the tint colour.
    iconUnreadComments_ =
        kitImage("wip_project_comment").imageWithRenderingMode(cg::ImageRenderingMode::AlwaysOriginal);
    iconNoComments_ = kitImage("wip_project_no_comment").imageWithRenderingMode(cg::ImageRenderingMode::AlwaysTemplate);

    commentImageView_ = ui::ImageView::create(iconNoComments_);
    commentButtonBG_->addSubview(commentImageView_);

    // Starts with no width at the icon's right edge; updateUnreadCommentCountLabel later widens it
    // to fit the text and leaves its origin alone.
    commentCountLabel_ = ui::Label::create({commentImageView_->frame().maxX(), 8, 0, 12});
    commentCountLabel_->setFont(VoruzaPublishViewConstants::uiNormalFontWithSize(12));
    commentCountLabel_->setTextColor(ui::Color{1, 1, 1, 1});
    commentCountLabel_->setTextAlignment(cg::TextAlignment::Left);
    commentButtonBG_->addSubview(commentCountLabel_);
}

void VoruzaPublishCommentPanelButton::addObservers()
{
    // The badge owns the tracker, so handlers that held the badge strongly would form a cycle.
    // shared_from_this also needs an owning shared_ptr, which is why this runs from made and not
    // from a constructor.
    std::weak_ptr<VoruzaPublishCommentPanelButton> weak =
        std::static_pointer_cast<VoruzaPublishCommentPanelButton>(shared_from_this());
    observers_.push_back(tracker_->addObserver("unreadCommentCount", [weak](const std::string&, ns::Object&) {
        if (auto self = weak.lock())
            self->updateUnreadCommentCount(true);
    }));
    observers_.push_back(tracker_->addObserver("commentsMarkedAsRead", [weak](const std::string&, ns::Object&) {
        if (auto self = weak.lock())
            self->resetUnreadCommentTimer(kMarkedReadPause);
    }));
}

void VoruzaPublishCommentPanelButton::setContentId(const ns::Value& contentId)
{
    // Ids are compared by their integer value, so the number 42 and the text "42" count as the
    // same content and leave the current count alone.
    if (countValue(contentId_) == countValue(contentId))
        return;
    contentId_ = contentId;
    tracker_->setUnreadCommentCount(contentId.isNull() ? ns::Value() : ns::Value(std::int64_t(0)));
}

void VoruzaPublishCommentPanelButton::beginTrackingUnreadComments()
{
    // A start that is already queued is left as it is, so a call during the pause after marking as
    // read does not cut that pause short.
    if (!startPending_)
        resetUnreadCommentTimer(0);
}

// A running timer and the badge hold each other, so the owner must call this before the badge can
// be freed.
void VoruzaPublishCommentPanelButton::endTrackingUnreadComments()
{
    stopUnreadCommentTimer();
}

void VoruzaPublishCommentPanelButton::tintColorDidChange()
{
    ui::Button::tintColorDidChange();
    if (!commentButtonBG_)
        return;
    commentButtonBG_->setBackgroundColor(tintColor());
    commentButtonBG_->layer()->setBorderColor(tintColor());
    // Runs after the fill above because it clears the background again when nothing is unread,
    // leaving only the tinted border.
    updateUnreadCommentCount(false);
}

void VoruzaPublishCommentPanelButton::resetUnreadCommentTimer(double delay)
{
    // Must come before the new request: it cancels any queued start and clears startPending_,
    // which is set again below.
    stopUnreadCommentTimer();
    auto self = std::static_pointer_cast<VoruzaPublishCommentPanelButton>(shared_from_this());
    ns::RunLoop::main().performSelector(
        ns::Selector::make(self, kStartSelector, &VoruzaPublishCommentPanelButton::startUnreadCommentTimer),
        badgeSeconds(delay));
    startPending_ = true;
}

void VoruzaPublishCommentPanelButton::startUnreadCommentTimer()
{
    if (contentId_.isNull()) {
        stopUnreadCommentTimer();
        return;
    }
    ns::RunLoop::main().cancelPreviousPerformRequests(this, kStartSelector);
    if (!unreadCommentTimer_) {
        // The running timer keeps the badge, as the platform's timer keeps its target.
        auto self = std::static_pointer_cast<VoruzaPublishCommentPanelButton>(shared_from_this());
        unreadCommentTimer_ = ns::Timer::scheduledTimer(badgeSeconds(kPollInterval), true,
                                                        [self](ns::Timer&) { self->handleUnreadCommentTimer(); });
    }
    // A repeating timer would first wait a whole interval, so it is fired by hand to refresh the
    // count at once.
    unreadCommentTimer_->fire();
    startPending_ = false;
}

void VoruzaPublishCommentPanelButton::stopUnreadCommentTimer()
{
    ns::RunLoop::main().cancelPreviousPerformRequests(this, kStartSelector);
    startPending_ = false;
    if (unreadCommentTimer_)
        unreadCommentTimer_->invalidate();
    unreadCommentTimer_.reset();
}

void VoruzaPublishCommentPanelButton::handleUnreadCommentTimer()
{
    // The id is read on each tick, so a change from one id to another is picked up without a new
    // timer.
    if (!contentId_.isNull())
        tracker_->refreshUnreadCommentCount(contentId_);
}

void VoruzaPublishCommentPanelButton::updateUnreadCommentCount(bool animated)
{
    updateUnreadCommentCountLabel(tracker_->unreadCommentCount(), animated);
}

void VoruzaPublishCommentPanelButton::updateUnreadCommentCountLabel(const ns::Value& count, bool animated)
{
    if (initialFrame_.width() == 0 || initialFrame_.height() == 0)
        return;
    const std::int32_t n = countValue(count);
    // Colours, icon and border are set before the text comparison returns early, so a tint change
    // repaints the badge even when the count is the same. Unread shows as a filled square, none as
    // a one-point outline.
    commentButtonBG_->setBackgroundColor(n > 0 ? tintColor() : ui::Color{0, 0, 0, 0});
    commentImageView_->setImage(n > 0 ? iconUnreadComments_ : iconNoComments_);
    commentButtonBG_->layer()->setBorderWidth(n < 1 ? 1 : 0);
    const std::string text = n > 0 ? count.description() : std::string();
    // Against the text the last layout will show, not the label's: that one is set only once its growth ends, and
    // a count that comes back meanwhile must still be laid out.
    if (text == pendingText_)
        return;
    pendingText_ = text;

    ui::Rect label = commentCountLabel_->frame();
    label.size.width = std::ceil(cg::measureText(text, {commentCountLabel_->font()}).width);
    commentCountLabel_->setFrame(label);
    // The 6 is added only beside a number. If "5" measures 6.7, the label is 7 wide and extra is
    // 13; with no unread comments the text is empty and the badge returns to its initial size.
    const double extra = label.width() + (n > 0 ? 6 : 0);
    ui::Rect square = commentButtonBG_->frame();
    square.size.width = kSquare + extra;
    ui::Rect badge = frame();
    badge.size.width = initialFrame_.width() + extra;
    // Both frames are worked out from fixed starting sizes, not the current ones, so repeated
    // updates do not add up. With extra at 13, growing left moves the origin by 13 and keeps the
    // right edge still; otherwise it moves by 7, half of 13 rounded, and the badge stays roughly
    // centred.
    badge.origin.x = animateLeft_ ? initialFrame_.origin.x - extra : initialFrame_.origin.x - roundPoint(extra / 2);

    std::weak_ptr<ui::View> background = commentButtonBG_;
    auto self = std::static_pointer_cast<VoruzaPublishCommentPanelButton>(shared_from_this());
    std::weak_ptr<ui::Label> weakLabel = commentCountLabel_;
    // A duration of 0 applies the frames without visible growth, as for tint changes. The text is
    // set in the completion handler, so the number appears only when there is room for it.
    ui::View::animateWithDuration(
        animated ? kGrowthDuration : 0, 0, 0,
        [background, self, square, badge] {
            if (auto bg = background.lock())
                bg->setFrame(square);
            self->setFrame(badge);
        },
        [weakLabel, text](bool) {
            if (auto l = weakLabel.lock())
                l->setText(text);
        });
}

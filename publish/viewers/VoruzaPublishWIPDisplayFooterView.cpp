/*
 * Builds the footer shown under a work in progress: a row of two buttons with a comment-count band
 * beneath it, and a second view that is the band alone. The create() functions make the subviews
 * up front, so the count setters and layout code use them without null checks. Button taps come
 * back to the footer, which passes them to its weakly held delegate. Both views share the label
 * placement below and take their heights from the same constants.
 */
#include "publish/viewers/VoruzaPublishWIPDisplayFooterView.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/viewers/GXProjectCommentsTableItem.h"
#include "publish/viewers/VoruzaPublishProjectDisplayFooterView.h"

namespace {

// Inside the band: 12 at the left, and at the right on a pad.
void wipFooterPlaceLabel(ui::Label& label, double width)
{
    // On a pad 320 wide the label runs from 12 to 308, so it is 296 wide; elsewhere the right
    // margin is 0 and it reaches the band's edge.
    const double left = isPad() ? kVoruzaPublishWIPViewDetailsWrapperHMargin : kGXProjectCommentsCellHMarginLeft;
    const double right = isPad() ? kVoruzaPublishWIPViewDetailsWrapperHMargin : 0;
    label.setFrame({left, 0, width - left - right, viewer_footer::kCommentBandHeight});
}

} // namespace

// build() has to follow make(), because it calls shared_from_this(), which needs a shared pointer
// already owning the view.
std::shared_ptr<VoruzaPublishWIPDisplayFooterView> VoruzaPublishWIPDisplayFooterView::create(const ui::Rect& frame)
{
    auto made = ui::View::make<VoruzaPublishWIPDisplayFooterView>();
    made->setFrame(frame);
    made->build();
    return made;
}

void VoruzaPublishWIPDisplayFooterView::build()
{
    const ui::Color background = viewer_footer::footerBackground();
    setBackgroundColor(background);
    // Taken once: a later background keeps these buttons.
    const bool light = viewer_footer::brightness(background) >= viewer_footer::kLightBrightness;
    auto self = std::static_pointer_cast<VoruzaPublishWIPDisplayFooterView>(shared_from_this());
    viewInfoButton_ = viewer_footer::makeFooterButton(
        "viewer_icon_info", "IDS_FOLIVOSDK_PROJECT_VIEW_COMPONENT_VIEW_INFO_BUTTON_TITLE", "View Info", light);
    viewInfoButton_->addAction(ui::ControlEventTouchUpInside, self, &VoruzaPublishWIPDisplayFooterView::goViewWIPInfo);
    addSubview(viewInfoButton_);
    viewer_footer::widenToFit(*viewInfoButton_);
    shareButton_ = viewer_footer::makeFooterButton(
        "viewer_icon_share", "IDS_FOLIVOSDK_PROJECT_VIEW_COMPONENT_SHARE_BUTTON_TITLE", "Share", light);
    // The negative top inset raises the share icon within its button.
    shareButton_->setImageEdgeInsets({-4, 0, 0, 0});
    shareButton_->addAction(ui::ControlEventTouchUpInside, self, &VoruzaPublishWIPDisplayFooterView::goShareWIP);
    addSubview(shareButton_);
    viewer_footer::widenToFit(*shareButton_);
    commentsHeaderView_ = ui::View::create();
    commentsHeaderView_->setBackgroundColor(FolivoColor::folivoContentBackgroundColor());
    commentsHeaderLabel_ = viewer_footer::makeCommentLabel();
    // The label belongs to the band, not the footer, so its frame is measured from the band's top
    // left corner.
    commentsHeaderView_->addSubview(commentsHeaderLabel_);
    addSubview(commentsHeaderView_);
}

// Changes only the text: the label's frame depends on the width alone, so no new layout is
// requested.
void VoruzaPublishWIPDisplayFooterView::setCommentCount(unsigned long count)
{
    commentsHeaderLabel_->setText(viewer_footer::commentCountText(long(count)));
}

// Locking the weak delegate keeps it alive for the length of the call; with none set, or one
// already destroyed, the tap does nothing.
void VoruzaPublishWIPDisplayFooterView::goViewWIPInfo()
{
    if (auto delegate = this->delegate())
        delegate->goViewWIPInfo(viewInfoButton_);
}

void VoruzaPublishWIPDisplayFooterView::goShareWIP()
{
    if (auto delegate = this->delegate())
        delegate->goShareWIP(shareButton_);
}

// Ignores the proposed size and reports the current width, so the frame's width must be set before
// this result is used.
ui::Size VoruzaPublishWIPDisplayFooterView::sizeThatFits(ui::Size) const
{
    return {bounds().width(), viewer_footer::kButtonRowHeight + viewer_footer::kCommentBandHeight};
}

// Uses the parts made by build(), so it must not run before that has finished.
void VoruzaPublishWIPDisplayFooterView::layoutSubviews()
{
    const double width = bounds().width();
    viewer_footer::layoutButtonRow(*viewInfoButton_, *shareButton_, width);
    commentsHeaderView_->setFrame({0, viewer_footer::kButtonRowHeight, width, viewer_footer::kCommentBandHeight});
    wipFooterPlaceLabel(*commentsHeaderLabel_, width);
}

// Needs no separate build step, since nothing here registers an action on the view itself.
std::shared_ptr<VoruzaPublishWIPDisplayFooterViewCommentHeaderView>
VoruzaPublishWIPDisplayFooterViewCommentHeaderView::create(const ui::Rect& frame)
{
    auto made = ui::View::make<VoruzaPublishWIPDisplayFooterViewCommentHeaderView>();
    made->setFrame(frame);
    made->setBackgroundColor(FolivoColor::folivoContentBackgroundColor());
    made->commentsHeaderLabel_ = viewer_footer::makeCommentLabel();
    made->addSubview(made->commentsHeaderLabel_);
    return made;
}

void VoruzaPublishWIPDisplayFooterViewCommentHeaderView::setCommentCount(unsigned long count)
{
    commentsHeaderLabel_->setText(viewer_footer::commentCountText(long(count)));
}

ui::Size VoruzaPublishWIPDisplayFooterViewCommentHeaderView::sizeThatFits(ui::Size) const
{
    return {bounds().width(), viewer_footer::kCommentBandHeight};
}

// This view is itself the band, so the shared placement works in its own coordinates.
void VoruzaPublishWIPDisplayFooterViewCommentHeaderView::layoutSubviews()
{
    wipFooterPlaceLabel(*commentsHeaderLabel_, bounds().width());
}

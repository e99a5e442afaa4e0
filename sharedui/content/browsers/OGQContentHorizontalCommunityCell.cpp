/*
 * Builds the community feed view when a delegate is first set, not when the cell is made, and from
 * then on lets the strip's scrolling notices switch the cell's touches off and on.
 */
#include "sharedui/content/browsers/OGQContentHorizontalCommunityCell.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "sharedui/content/community/OGQCommunityView.h"
#include "sharedui/content/OGQContentNotifications.h"

std::shared_ptr<OGQContentHorizontalCommunityCell>
OGQContentHorizontalCommunityCell::initWithFrame(const ui::Rect& frame)
{
    auto cell = make<OGQContentHorizontalCommunityCell>();
    cell->setUpCell();
    cell->setFrame(frame);
    // Kept with its origin at zero because the feed view is placed inside the content view.
    cell->subviewFrame_ = {0, 0, frame.width(), frame.height()};
    return cell;
}

void OGQContentHorizontalCommunityCell::setCommunityDelegate(std::weak_ptr<OGQCommunityDelegate> delegate)
{
    communityDelegate_ = std::move(delegate);
    // A refill ends here: it replaces the stored delegate, and the view is neither rebuilt nor
    // handed the new one.
    if (communityView_)
        return;
    communityView_ = OGQCommunityView::initWithFrame(subviewFrame_, communityDelegate_);
    contentView()->addSubview(communityView_);
    if (!observers_.empty())
        return;
    // The cell owns the observers, so a strong capture would keep it alive through its own
    // handlers.
    std::weak_ptr<OGQContentHorizontalCommunityCell> weak =
        std::static_pointer_cast<OGQContentHorizontalCommunityCell>(shared_from_this());
    auto& centre = ns::NotificationCenter::defaultCenter();
    for (const bool began : {true, false})
        observers_.push_back(
            centre.addObserver(began ? kOGQProjectScrollingBeganNotification : kOGQProjectScrollingEndedNotification,
                               nullptr, [weak, began](const ns::Notification&) {
                                   if (auto cell = weak.lock())
                                       cell->setUserInteractionEnabled(!began);
                               }));
}

/*
 * Sets up the community screen in layers: a root view, the background, then the panel inside the
 * host's insets. A background may be set before or after loading; one set earlier is only stored,
 * and loadView sizes it and adds it.
 */
#include "sharedui/content/community/OGQCommunityViewController.h"

#include "sharedui/base/OGQUIUtilities.h"
#include "sharedui/base/OGQViewConstants.h"
#include "sharedui/content/community/OGQCommunityDelegate.h"
#include "sharedui/content/community/OGQCommunityView.h"
#include "sharedui/content/OGQImageCache.h"

std::shared_ptr<OGQCommunityViewController>
OGQCommunityViewController::initWithCommunityDelegate(std::weak_ptr<OGQCommunityDelegate> communityDelegate)
{
    auto controller = make<OGQCommunityViewController>();
    controller->communityDelegate_ = std::move(communityDelegate);
    return controller;
}

void OGQCommunityViewController::loadView()
{
    const cg::Rect frame = OGQViewConstants::appFrame();
    const double w = frame.width(), h = frame.height();
    setView(ui::View::create(frame));
    if (backgroundView_) {
        backgroundView_->setFrame({0, 0, w, h});
    } else {
        // The default grey goes through the setter, so it gets the same resizing mask as a
        // background given from outside.
        auto background = ui::View::create({0, 0, w, h});
        background->setBackgroundColor(OGQUIColorWithHexGray(226, 1));
        setBackgroundView(background);
    }
    view()->addSubview(backgroundView_);
    const auto host = communityDelegate();
    // Without a host the insets are zero and the panel fills the screen. With a top inset of 20
    // alone, a 1024 by 768 frame gives a panel 748 high starting at 20.
    const cg::EdgeInsets insets = host ? host->viewInsets() : cg::EdgeInsets{};
    communityView_ = OGQCommunityView::initWithFrame(
        {insets.left, insets.top, w - insets.left - insets.right, h - insets.top - insets.bottom}, communityDelegate_);
    view()->addSubview(communityView_);
}

void OGQCommunityViewController::setBackgroundView(std::shared_ptr<ui::View> background)
{
    // The old background hands its frame to the new one before it leaves, so the replacement
    // covers the same area. Passing null just removes it.
    if (backgroundView_) {
        if (background)
            background->setFrame(backgroundView_->frame());
        backgroundView_->removeFromSuperview();
    }
    backgroundView_ = std::move(background);
    if (!backgroundView_)
        return;
    backgroundView_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    // Index 0 keeps the new background beneath the panel already there.
    if (isViewLoaded())
        view()->insertSubview(backgroundView_, 0);
}

void OGQCommunityViewController::didReceiveMemoryWarning()
{
    ui::ViewController::didReceiveMemoryWarning();
    auto images = OGQImageCache::instance();
    images->thumbnailImageCache()->flushCache();
    images->previewImageCache()->flushCache();
}

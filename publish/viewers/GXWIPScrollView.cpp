/*
 * Holds a paging strip at a horizontal inset and hands it the touches that land beside it. The
 * strip does not clip, so pages outside its frame stay visible, and the hit test covers the whole
 * container to match.
 */
#include "publish/viewers/GXWIPScrollView.h"

#include "platform/ui/lists/ScrollView.h"

std::shared_ptr<GXWIPScrollView> GXWIPScrollView::create(const ui::Rect& frame)
{
    auto made = ui::View::make<GXWIPScrollView>();
    made->setFrame(frame);
    made->scrollView_ = ui::ScrollView::create();
    made->scrollView_->setPagingEnabled(true);
    made->scrollView_->setShowsHorizontalScrollIndicator(false);
    made->scrollView_->setShowsVerticalScrollIndicator(false);
    made->scrollView_->setClipsToBounds(false);
    made->scrollView_->setScrollsToTop(false);
    made->addSubview(made->scrollView_);
    return made;
}

void GXWIPScrollView::setHorizontalInset(double inset)
{
    horizontalInset_ = inset;
    layoutSubviews();
}

void GXWIPScrollView::layoutSubviews()
{
    // Keeps the strip's current width; only its left edge, top and height are set here.
    scrollView_->setFrame({horizontalInset_, 0, scrollView_->frame().width(), bounds().height()});
}

std::shared_ptr<ui::View> GXWIPScrollView::hitTest(ui::Point point, ui::Event* event)
{
    if (!pointInside(point, event))
        return nullptr;
    // The strip's own indicators take no touches: only a page that answers its hit test does.
    for (const auto& page : scrollView_->subviews()) {
        const ui::Point local = page->convertPointFromView(point, this);
        if (page->pointInside(local, event))
            if (auto hit = page->hitTest(local, event))
                return hit;
    }
    // Reached when no page claimed the point, for example in the margin left of the inset.
    return scrollView_;
}

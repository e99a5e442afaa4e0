/*
 * Takes the view's rendition lock on construction and gives it back once, in invalidate, which the
 * destructor also calls. The view pointer doubles as the sign that the lock is held.
 */
#include "app/drawing/views/PageRenditionDataProvider.h"

#include "app/drawing/views/PageArtworkView.h"

std::shared_ptr<PageRenditionDataProvider>
PageRenditionDataProvider::initWithView(std::shared_ptr<PageArtworkView> view, const view::LayeredViewSource& strategy)
{
    return std::make_shared<PageRenditionDataProvider>(std::move(view), strategy);
}

PageRenditionDataProvider::PageRenditionDataProvider(std::shared_ptr<PageArtworkView> view,
                                                     const view::LayeredViewSource& strategy)
    : view_(std::move(view))
{
    groupProvider_.setView(&strategy);
    if (view_)
        view_->lockForRendition();
}

PageRenditionDataProvider::~PageRenditionDataProvider()
{
    invalidate();
}

artwork::Renditions::LayerGroupProvider* PageRenditionDataProvider::getViewData()
{
    return view_ ? &groupProvider_ : nullptr;
}

void PageRenditionDataProvider::invalidate()
{
    if (!view_)
        return;
    // Unlock first: the reset may release the last reference to the view.
    view_->unlockForRendition();
    view_.reset();
}

/*
 * Feeds the library bundle's frames to the inherited spinner through one cache that its instances
 * share.
 */
#include "sharedui/base/OGQActivityIndicatorView.h"

#include "sharedui/base/OGQResources.h"

std::shared_ptr<OGQActivityIndicatorView> OGQActivityIndicatorView::init()
{
    auto view = make<OGQActivityIndicatorView>();
    view->setUpSpinner(createAnimationImages());
    return view;
}

void OGQActivityIndicatorView::prefetchAnimationImages()
{
    OGQResources::prefetchImagesNamed(frameNames());
}

const std::vector<cg::Image>& OGQActivityIndicatorView::createAnimationImages()
{
    // Static, so the frames outlive the call that first loads them.
    static FrameCache cache;
    return cachedFrames(cache, [](const std::string& name) { return OGQResources::imageNamed(name); });
}

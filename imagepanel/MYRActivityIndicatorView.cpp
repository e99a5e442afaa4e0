/*
 * Builds spinners from bundle frames that MYRResources finds by name. The frames sit in one
 * function-static cache, so a prefetch can read them before the first spinner asks.
 */
#include "imagepanel/MYRActivityIndicatorView.h"

#include "imagepanel/MYRResources.h"

std::shared_ptr<MYRActivityIndicatorView> MYRActivityIndicatorView::init()
{
    auto view = make<MYRActivityIndicatorView>();
    view->setUpSpinner(createAnimationImages());
    return view;
}

void MYRActivityIndicatorView::prefetchAnimationImages()
{
    MYRResources::prefetchImagesNamed(frameNames());
}

const std::vector<cg::Image>& MYRActivityIndicatorView::createAnimationImages()
{
    static FrameCache cache;
    return cachedFrames(cache, [](const std::string& name) { return MYRResources::imageNamed(name); });
}

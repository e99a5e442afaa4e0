#include "publish/viewers/zoom/GXImagesViewController.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "publish/kit/base/GXViewUtilities.h"
#include "publish/viewers/zoom/GXZoomedImageViewController.h"

#include <algorithm>

const char* const GXZoomableImageDidChangeNotification = "GXZoomableImageDidChangeNotification";

std::shared_ptr<GXImagesViewController>
GXImagesViewController::create(ui::PageViewControllerTransitionStyle style,
                               ui::PageViewControllerNavigationOrientation orientation)
{
    return make<GXImagesViewController>(style, orientation);
}

GXImagesViewController::GXImagesViewController(ui::PageViewControllerTransitionStyle style,
                                               ui::PageViewControllerNavigationOrientation orientation)
    : PageViewController(style, orientation)
{
}

void GXImagesViewController::viewDidLoad()
{
    PageViewController::viewDidLoad();
    auto self = std::static_pointer_cast<GXImagesViewController>(shared_from_this());
    setDataSource(self);
    setDelegate(self);
    setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
    if (imageUrls_ || images_) {
        if (auto page = viewControllerAtIndex(currentIndex_)) {
            setViewControllers({page}, ui::PageViewControllerNavigationDirection::Forward, true);
        }
    }
}

void GXImagesViewController::viewWillAppear(bool animated)
{
    PageViewController::viewWillAppear(animated);
    GXViewUtilities::hideStatusBar();
}

void GXImagesViewController::viewWillDisappear(bool animated)
{
    PageViewController::viewWillDisappear(animated);
    GXViewUtilities::showStatusBar();
}

std::size_t GXImagesViewController::count() const
{
    if (imageUrls_) {
        return imageUrls_->size();
    }
    return images_ ? images_->size() : 0;
}

std::shared_ptr<GXZoomedImageViewController> GXImagesViewController::viewControllerAtIndex(std::size_t index)
{
    // Outside the list there is no page to make.
    if (index >= count()) {
        return nullptr;
    }
    auto page = GXZoomedImageViewController::create();
    page->setPageController(std::static_pointer_cast<GXImagesViewController>(shared_from_this()));
    if (imageUrls_) {
        page->setImageUrl((*imageUrls_)[index]);
    } else if (images_) {
        page->setImage((*images_)[index]);
    }
    return page;
}

std::size_t GXImagesViewController::indexOfViewController(const GXZoomedImageViewController& page) const
{
    if (imageUrls_) {
        if (!page.imageUrl()) {
            return kNotFound;
        }
        auto it = std::find(imageUrls_->begin(), imageUrls_->end(), *page.imageUrl());
        return it == imageUrls_->end() ? kNotFound : static_cast<std::size_t>(it - imageUrls_->begin());
    }
    if (images_) {
        auto it = std::find_if(images_->begin(), images_->end(),
                               // The same picture, not an equal one: the pixels it shares.
                               [&](const cg::Image& image) { return image && image.data() == page.image().data(); });
        return it == images_->end() ? kNotFound : static_cast<std::size_t>(it - images_->begin());
    }
    return kNotFound;
}

std::shared_ptr<GXZoomedImageViewController> GXImagesViewController::firstPage() const
{
    const auto& pages = viewControllers();
    if (pages.empty()) {
        return nullptr;
    }
    return std::dynamic_pointer_cast<GXZoomedImageViewController>(pages.front());
}

std::shared_ptr<ui::ViewController> GXImagesViewController::pageViewControllerBefore(ui::PageViewController&,
                                                                                     ui::ViewController& page)
{
    auto* zoomed = dynamic_cast<GXZoomedImageViewController*>(&page);
    const std::size_t index = zoomed ? indexOfViewController(*zoomed) : kNotFound;
    if (index == 0 || index == kNotFound) {
        return nullptr;
    }
    return viewControllerAtIndex(index - 1);
}

std::shared_ptr<ui::ViewController> GXImagesViewController::pageViewControllerAfter(ui::PageViewController&,
                                                                                    ui::ViewController& page)
{
    auto* zoomed = dynamic_cast<GXZoomedImageViewController*>(&page);
    const std::size_t index = zoomed ? indexOfViewController(*zoomed) : kNotFound;
    if (index == kNotFound || index + 1 == count()) {
        return nullptr;
    }
    return viewControllerAtIndex(index + 1);
}

void GXImagesViewController::pageViewControllerDidFinishAnimating(
    ui::PageViewController&, bool, const std::vector<std::shared_ptr<ui::ViewController>>& previous, bool)
{
    if (previous.empty()) {
        return;
    }
    if (auto* page = dynamic_cast<GXZoomedImageViewController*>(previous.front().get())) {
        ns::NotificationCenter::defaultCenter().postNotificationName(GXZoomableImageDidChangeNotification,
                                                                     page->imageView().get());
    }
}

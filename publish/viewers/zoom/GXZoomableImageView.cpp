/*
 * Opens a loaded image full screen when it is tapped. Each opening builds a new pager and a new
 * zoom transition, fills the pager from the data source's list or with this image alone, and
 * presents it from the view controller that the transition finds on this view's responder chain.
 * The view keeps both objects until the next opening replaces them.
 */
#include "publish/viewers/zoom/GXZoomableImageView.h"

#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "publish/kit/GXGalleryTableItemCell.h"
#include "publish/viewers/zoom/GXImagesViewController.h"
#include "publish/viewers/zoom/GXZoomableImageTransitionManager.h"

std::shared_ptr<GXZoomableImageView> GXZoomableImageView::create(const ui::Rect& frame, GXImageZoom zoom)
{
    auto view = make<GXZoomableImageView>();
    view->View::setFrame(frame);
    view->setUpImageView();
    // Comes after make, because attaching the tap calls shared_from_this, which needs a shared
    // pointer to own the view already.
    view->setZoomable(zoom == GXImageZoom::OnTap);
    return view;
}

GXZoomableImageView::~GXZoomableImageView() = default;

void GXZoomableImageView::registerCoverView()
{
    GXGalleryTableItemCell::registerCoverViewClass("GXZoomableImageView",
                                                   [] { return std::shared_ptr<GXImageView>(create()); });
}

void GXZoomableImageView::setZoomable(bool zoomable)
{
    zoomable_ = zoomable;
    // One tap only: a second would open again, replacing the transition the open full screen closes through.
    if (zoomable && !tap_) {
        auto tap = ui::TapGestureRecognizer::create();
        tap->addAction(std::static_pointer_cast<GXZoomableImageView>(shared_from_this()),
                       &GXZoomableImageView::showZoomedImage);
        addGestureRecognizer(tap);
        tap_ = tap;
    } else if (!zoomable && tap_) {
        removeGestureRecognizer(tap_.get());
        // Cleared so that a later setZoomable(true) makes and attaches a new recognizer.
        tap_ = nullptr;
    }
}

long GXZoomableImageView::numberOfImages()
{
    // The data source is held weakly, so one that has been destroyed counts as none and the answer
    // is 1. A count that is given is returned as it is, without comparing it to the list.
    if (auto source = zoomDataSource()) {
        if (auto n = source->numberOfImagesInZoomableImageView(*this)) {
            return *n;
        }
    }
    return 1;
}

long GXZoomableImageView::indexForCurrentImage()
{
    if (auto source = zoomDataSource()) {
        if (auto i = source->indexForCurrentImageInZoomableImageView(*this)) {
            return *i;
        }
    }
    return 0;
}

void GXZoomableImageView::showZoomedImage(ui::GestureRecognizer&)
{
    if (!isLoaded() || isFailed()) {
        return;
    }
    pager_ = GXImagesViewController::create(ui::PageViewControllerTransitionStyle::Scroll,
                                            ui::PageViewControllerNavigationOrientation::Horizontal);
    // A list that is missing or empty, or a position outside it, would leave the pager without a first page:
    // the tapped image then shows alone, as with no data source.
    bool fromList = false;
    if (auto source = zoomDataSource()) {
        auto urls = source->imageUrls();
        // Asked of the source directly, since indexForCurrentImage() turns a missing answer into 0
        // and would hide it.
        auto index = source->indexForCurrentImageInZoomableImageView(*this);
        // With three paths, positions 0 to 2 pass, while 3 and -1 fall back to the tapped image.
        if (urls && index && *index >= 0 && static_cast<std::size_t>(*index) < urls->size()) {
            pager_->setImageUrls(std::move(urls));
            pager_->setCurrentIndex(static_cast<std::size_t>(*index));
            fromList = true;
        }
    }
    if (!fromList) {
        pager_->setImages(std::vector<cg::Image>{image()});
        pager_->setCurrentIndex(0);
    }
    pager_->setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
    transition_ = GXZoomableImageTransitionManager::create();
    // Must come before viewController(), which starts its search from this view.
    transition_->setZoomableImageView(std::static_pointer_cast<GXZoomableImageView>(shared_from_this()));
    pager_->setTransitioningDelegate(transition_);
    if (auto presenter = transition_->viewController()) {
        presenter->presentViewController(pager_, true);
    }
}

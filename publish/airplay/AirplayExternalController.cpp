/*
 * Keeps the second screen's pictures as a list of layers, oldest first, that mirrors the order in
 * which they lie over each other. loadView must run before the spinner can be used. Each call that
 * shows an image adds one layer on top and, once that layer is opaque, takes one from the bottom,
 * so the list settles at a single layer when no fade is running.
 */
#include "publish/airplay/AirplayExternalController.h"

#include "platform/ui/controls/ActivityIndicatorView.h"
#include "publish/kit/images/GXImageView.h"

#include <algorithm>

std::shared_ptr<AirplayExternalController> AirplayExternalController::create()
{
    return make<AirplayExternalController>();
}

void AirplayExternalController::loadView()
{
    auto root = ui::View::create();
    root->setBackgroundColor(ui::Color{0, 0, 0, 1});
    root->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    spinner_ = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::WhiteLarge);
    spinner_->setHidesWhenStopped(true);
    spinner_->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                                  ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    root->addSubview(spinner_);
    spinner_->startAnimating();
    setView(root);
}

void AirplayExternalController::viewDidLayoutSubviews()
{
    GXViewController::viewDidLayoutSubviews();
    const ui::Rect b = view()->bounds();
    // The centre follows from the edges rather than the size, so bounds that don't start at 0 work
    // too: x from 0 to 1920 gives 960.
    spinner_->setCenter({(b.minX() + b.maxX()) / 2, (b.minY() + b.maxY()) / 2});
}

void AirplayExternalController::showImageWithURL(const std::optional<std::string>& url, AirplayAnimation animation)
{
    showImageWithURL(url, ui::Color{0, 0, 0, 1}, animation);
}

void AirplayExternalController::showImageWithURL(const std::optional<std::string>& url,
                                                 const ui::Color& backgroundColor, AirplayAnimation animation)
{
    // view() comes first: spinner_ exists only after loadView has run.
    auto root = view();
    spinner_->stopAnimating();
    const ui::Rect full = root->bounds();
    auto layer = ui::View::create(full);
    layer->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    layer->setBackgroundColor(backgroundColor);
    layer->setAlpha(0);
    // Without an address the layer still goes in, so plain colour replaces the previous picture.
    if (url && !url->empty()) {
        // Frames are relative to the parent, so the image starts at 0,0 whatever the origin of the
        // bounds.
        auto image = GXImageView::create({0, 0, full.width(), full.height()});
        image->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
        image->setImageContentMode(ui::ViewContentMode::ScaleAspectFit);
        image->setUrlPath(url);
        layer->addSubview(image);
    }
    root->addSubview(layer);
    imageViews_.push_back(layer);
    std::weak_ptr<AirplayExternalController> weak =
        std::static_pointer_cast<AirplayExternalController>(shared_from_this());
    // Once the new layer is in, the oldest goes.
    auto dropOldest = [weak](bool) {
        auto self = weak.lock();
        // The very first layer has no predecessor; dropping here would remove the picture just
        // shown.
        if (!self || self->imageViews_.size() <= 1)
            return;
        // Off the list first: a fade cut short by the removal ends here again.
        auto oldest = self->imageViews_.front();
        self->imageViews_.erase(self->imageViews_.begin());
        oldest->removeFromSuperview();
    };
    if (animation == AirplayAnimation::Immediate) {
        layer->setAlpha(1);
        dropOldest(true);
        return;
    }
    ui::View::animateWithDuration(
        1.0, [&] { layer->setAlpha(1); }, dropOldest);
}

void AirplayExternalController::reset()
{
    // A layer still fading in ends its fade as it goes, and that fade's end looks at the list: it finds it empty.
    std::vector<std::shared_ptr<ui::View>> layers;
    layers.swap(imageViews_);
    for (const auto& layer : layers)
        layer->removeFromSuperview();
    layers.clear();
    // The view may not have been loaded yet, and then there is no spinner.
    if (spinner_)
        spinner_->stopAnimating();
}

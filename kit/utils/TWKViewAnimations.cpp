#include "kit/utils/TWKViewAnimations.h"

#include "platform/ui/controls/ImageView.h"

namespace {

// The same image object: the same pixels buffer, not equal pixels.
bool sameImage(const cg::Image& a, const cg::Image& b)
{
    return a.data() == b.data() && a.width() == b.width() && a.height() == b.height();
}

} // namespace

void TWKViewAnimations::fadeInImageIfNeeded(const cg::Image& image, const std::shared_ptr<ui::ImageView>& imageView,
                                            const void* asset1, const void* asset2)
{
    if (!imageView || asset1 != asset2 || sameImage(imageView->image(), image))
        return;
    imageView->setImage(image);
    imageView->setAlpha(0);
    std::weak_ptr<ui::ImageView> weak = imageView;
    ui::View::animateWithDuration(
        0.5, 0, ui::ViewAnimationOptionCurveEaseIn,
        [weak] {
            if (auto view = weak.lock())
                view->setAlpha(1);
        },
        nullptr);
}

/*
 * Shows a busy sign: a dark rounded square with an animated wheel over it, both centred in a clear
 * view. create builds the two subviews hidden and keeps them in square_ and wheel_; startAnimating
 * and stopAnimating then run or halt the wheel and show or hide both together.
 */
#include "publish/kit/lists/GXActivityIndicatorView.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "publish/kit/base/GXLocalization.h"

#include <cstdio>

namespace {

// With all four margins flexible and the size fixed, a subview keeps its place in the middle when
// the parent is resized.
constexpr unsigned long kFlexibleMargins =
    ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
    ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin;

// The wheel's frames from the kit's bundle, in order; a frame whose file is missing is left out.
std::vector<cg::Image> wheelFrames()
{
    std::vector<cg::Image> frames;
    auto bundle = GXKitBundle::bundle();
    if (!bundle) {
        return frames;
    }
    for (int i = 1; i <= 12; ++i) {
        char name[32];
        // %02d pads the number to two digits, so the names run from loading_spinner_white01 to
        // loading_spinner_white12.
        std::snprintf(name, sizeof name, "loading_spinner_white%02d", i);
        auto path = bundle->pathForResource(name, "png");
        if (!path) {
            continue;
        }
        if (cg::Image frame = ui::imageWithContentsOfFile(*path)) {
            frames.push_back(std::move(frame));
        }
    }
    return frames;
}

} // namespace

std::shared_ptr<GXActivityIndicatorView> GXActivityIndicatorView::create(const ui::Rect& frame)
{
    auto view = make<GXActivityIndicatorView>();
    view->setFrame(frame);
    view->setBackgroundColor(cg::Color{0, 0, 0, 0});
    view->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);

    const ui::Point middle{frame.width() / 2, frame.height() / 2};
    auto square = ui::View::create({0, 0, 42, 41});
    square->setCenter(middle);
    square->setAutoresizingMask(kFlexibleMargins);
    square->setBackgroundColor(cg::Color{0, 0, 0, double(0.8f)});
    square->setClipsToBounds(true);
    square->layer()->setCornerRadius(4);
    square->setHidden(true);
    view->addSubview(square);

    auto wheel = ui::ImageView::create();
    wheel->setFrame({0, 0, 26, 26});
    // The wheel is a sibling of the square, not its child, so the square's centre can be used as
    // it is.
    wheel->setCenter(square->center());
    wheel->setAnimationImages(wheelFrames());
    wheel->setAnimationDuration(kFrameCycle);
    wheel->setAutoresizingMask(kFlexibleMargins);
    wheel->setHidden(true);
    // Added after the square, so that it lies on top.
    view->addSubview(wheel);

    // Moved only now, as both pointers are needed above.
    view->square_ = std::move(square);
    view->wheel_ = std::move(wheel);
    return view;
}

void GXActivityIndicatorView::startAnimating()
{
    animating_ = true;
    wheel_->startAnimating();
    square_->setHidden(false);
    wheel_->setHidden(false);
}

void GXActivityIndicatorView::stopAnimating()
{
    wheel_->stopAnimating();
    animating_ = false;
    square_->setHidden(true);
    wheel_->setHidden(true);
}

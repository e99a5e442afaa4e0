/*
 * Builds a footer with one centred spinner and turns it on or off as the loader state changes. The
 * spinner starts hidden to match the initial Idle state, which matters because setLoaderState
 * ignores a state it already has.
 */
#include "publish/kit/lists/GXInfiniteScrollFooterView.h"

#include "platform/ui/controls/ActivityIndicatorView.h"

std::shared_ptr<GXInfiniteScrollFooterView> GXInfiniteScrollFooterView::create(const ui::Rect& frame)
{
    auto footer = make<GXInfiniteScrollFooterView>();
    footer->setFrame(frame);
    auto spinner = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::Gray);
    spinner->setFrame({0, 0, kSpinnerSize, kSpinnerSize});
    // Margins flexible on all four sides let the spinner keep its size and relative place when the
    // footer is resized.
    spinner->setAutoresizingMask(ui::ViewAutoresizingFlexibleLeftMargin | ui::ViewAutoresizingFlexibleRightMargin |
                                 ui::ViewAutoresizingFlexibleTopMargin | ui::ViewAutoresizingFlexibleBottomMargin);
    // Centred across but a third of the way down: a 320 by 60 footer puts it at (160, 20). A list
    // that wants it elsewhere calls setLoaderCenter.
    spinner->setCenter({frame.width() / 2, frame.height() / 3});
    spinner->setHidden(true);
    footer->addSubview(spinner);
    footer->spinner_ = std::move(spinner);
    return footer;
}

void GXInfiniteScrollFooterView::setLoaderState(GXLoaderState state)
{
    // Repeating Loading does not start the animation again.
    if (state == state_) {
        return;
    }
    state_ = state;
    switch (state) {
    case GXLoaderState::Loading:
        spinner_->setHidden(false);
        spinner_->startAnimating();
        break;
    case GXLoaderState::Idle:
    case GXLoaderState::Stopped:
        spinner_->setHidden(true);
        spinner_->stopAnimating();
        break;
    default:
        // Another value is only kept: the spinner goes on as it was.
        break;
    }
}

ui::Point GXInfiniteScrollFooterView::loaderCenter() const
{
    return spinner_->center();
}

void GXInfiniteScrollFooterView::setLoaderCenter(ui::Point center)
{
    spinner_->setCenter(center);
}

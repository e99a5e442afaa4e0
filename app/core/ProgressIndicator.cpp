/*
 * Builds a translucent backdrop with a centred spinner over it, and ties the spinner's animation
 * to being on screen: show starts it and hide stops it before the view leaves its parent.
 */
#include "app/core/ProgressIndicator.h"

#include "app/model/ViewConstants.h"
#include "imagepanel/MYRActivityIndicatorView.h"

#include <cmath>

std::shared_ptr<ProgressIndicator> ProgressIndicator::initWithFrame(const ui::Rect& frame)
{
    auto indicator = make<ProgressIndicator>();
    indicator->setFrame(frame);
    indicator->setHidden(true);
    indicator->backdrop_ = ui::View::create({0, 0, frame.width(), frame.height()});
    indicator->backdrop_->setBackgroundColor(ui::Color{1, 1, 1, 0.3});
    indicator->backdrop_->setAutoresizingMask(ui::ViewAutoresizingFlexibleWidth | ui::ViewAutoresizingFlexibleHeight);
    indicator->addSubview(indicator->backdrop_);
    indicator->spinner_ = MYRActivityIndicatorView::init();
    indicator->spinner_->setAccentColor(ViewConstants::accentColor());
    indicator->addSubview(indicator->spinner_);
    // Run once by hand, now that the spinner exists, to centre it.
    indicator->layoutSubviews();
    return indicator;
}

void ProgressIndicator::layoutSubviews()
{
    ui::View::layoutSubviews();
    // A layout can come before initWithFrame has made the spinner.
    if (!spinner_)
        return;
    // Whole points: a spinner on a half point would be drawn blurred.
    const ui::Rect b = bounds();
    // A width of 375 gives 187.5, which rounds to 188.
    spinner_->setCenter({std::round(b.width() / 2), std::round(b.height() / 2)});
}

void ProgressIndicator::show(const std::shared_ptr<ui::View>& parent)
{
    // With a null parent it stays where it is but is still unhidden and animated.
    if (parent)
        parent->addSubview(std::static_pointer_cast<ui::View>(shared_from_this()));
    setHidden(false);
    spinner_->startAnimating();
}

void ProgressIndicator::hide()
{
    spinner_->stopAnimating();
    setHidden(true);
    removeFromSuperview();
}

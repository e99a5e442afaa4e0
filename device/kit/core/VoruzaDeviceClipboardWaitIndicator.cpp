/*
 * Shows a spinner in a rounded box that is built hidden. Both public start shortcuts go through
 * startActivityIndicatorAnimation and differ in the box colour alone. The spinner's own animating
 * flag decides whether a start does anything, so there is no second flag to keep in step.
 */
#include "device/kit/core/VoruzaDeviceClipboardWaitIndicator.h"

#include "device/kit/core/VoruzaDeviceColor.h"
#include "platform/ca/Layer.h"
#include "platform/ui/controls/ActivityIndicatorView.h"

std::shared_ptr<VoruzaDeviceClipboardWaitIndicator>
VoruzaDeviceClipboardWaitIndicator::initWithFrame(const ui::Rect& frame, std::int64_t andSize)
{
    auto view = make<VoruzaDeviceClipboardWaitIndicator>();
    view->setFrame(frame);
    view->size_ = andSize;
    view->setBackgroundColor(ui::Color{0, 0, 0, 0});
    view->layer()->setCornerRadius(12);
    view->indicator_ = ui::ActivityIndicatorView::create(andSize == 0 ? ui::ActivityIndicatorViewStyle::WhiteLarge
                                                                      : ui::ActivityIndicatorViewStyle::White);
    view->indicator_->setColor(*VoruzaDeviceColor::colorWithHexString(std::string("0xC0C0C0")));
    view->addSubview(view->indicator_);
    view->setHidden(true);
    return view;
}

bool VoruzaDeviceClipboardWaitIndicator::isAnimating() const
{
    return indicator_->isAnimating();
}

void VoruzaDeviceClipboardWaitIndicator::startAnimating()
{
    startActivityIndicatorAnimation(ui::Color{0, 0, 0, 0});
}

void VoruzaDeviceClipboardWaitIndicator::startAnimatingWithBackground()
{
    startActivityIndicatorAnimation(ui::Color{0, 0, 0, 0.7});
}

void VoruzaDeviceClipboardWaitIndicator::startActivityIndicatorAnimation(const ui::Color& color)
{
    // Without this return a repeated start would set alpha back to 0 and make the visible box
    // blink.
    if (indicator_->isAnimating())
        return;
    indicator_->startAnimating();
    setBackgroundColor(color);
    // Made transparent before it is unhidden, so the box does not flash at full strength ahead of
    // the fade.
    setAlpha(0);
    setHidden(false);
    // The block holds a strong reference, which keeps the view alive while the block exists.
    auto self = std::static_pointer_cast<ui::View>(shared_from_this());
    ui::View::animateWithDuration(0.25, [self] { self->setAlpha(1); });
}

void VoruzaDeviceClipboardWaitIndicator::stopAnimating()
{
    setHidden(true);
    indicator_->stopAnimating();
}

void VoruzaDeviceClipboardWaitIndicator::layoutSubviews()
{
    ui::View::layoutSubviews();
    // In a 60 by 60 box the large spinner gets {3, 1, 60, 60}: it is shifted, not shrunk.
    const ui::Size size = bounds().size;
    // The large spinner's drawing sits a little off its box's centre.
    indicator_->setFrame(size_ == 0 ? ui::Rect{3, 1, size.width, size.height}
                                    : ui::Rect{0, 0, size.width, size.height});
}

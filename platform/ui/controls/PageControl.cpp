/*
 * Draws the page row as plain layers rather than subviews, one for each page. A change to the
 * count or the hiding flag throws the layers away and makes new ones; a change of page or colour
 * only repaints those there are. Positions come later, in the layout pass that a rebuild asks for.
 */
#include "platform/ui/controls/PageControl.h"

#include "platform/ca/Layer.h"

#include <algorithm>

namespace ui {

std::shared_ptr<PageControl> PageControl::create(const Rect& frame)
{
    auto control = make<PageControl>();
    control->setFrame(frame);
    return control;
}

void PageControl::setNumberOfPages(long pages)
{
    // The count is stored first because the page is clamped against it: with index 4 of 5 pages
    // current, cutting to 2 pages leaves index 1. The inner max keeps the upper bound at 0 when
    // there are no pages.
    numberOfPages_ = std::max(0L, pages);
    currentPage_ = std::clamp(currentPage_, 0L, std::max(0L, numberOfPages_ - 1));
    rebuild();
}

void PageControl::setCurrentPage(long page)
{
    setObservedValue("currentPage", currentPage_, std::clamp(page, 0L, std::max(0L, numberOfPages_ - 1)));
    recolour();
}

void PageControl::setHidesForSinglePage(bool hides)
{
    hidesForSinglePage_ = hides;
    rebuild();
}

Color PageControl::pageIndicatorTintColor() const
{
    return dotColor_.value_or(Color{1, 1, 1, 1.0 / 3});
}

void PageControl::setPageIndicatorTintColor(std::optional<Color> color)
{
    dotColor_ = color;
    recolour();
}

Color PageControl::currentPageIndicatorTintColor() const
{
    return currentColor_.value_or(Color{1, 1, 1, 1});
}

void PageControl::setCurrentPageIndicatorTintColor(std::optional<Color> color)
{
    currentColor_ = color;
    recolour();
}

Size PageControl::sizeForNumberOfPages(long pages)
{
    if (pages <= 0)
        return {0, 0};
    // Gaps lie only between dots: 3 pages give 3 * 7 + 2 * 9 = 39 wide.
    return {pages * kDotDiameter + (pages - 1) * kDotSpacing, kDotDiameter};
}

void PageControl::rebuild()
{
    for (auto& dot : dots_)
        dot->removeFromSuperlayer();
    dots_.clear();
    // When the row is hidden dots_ stays empty, so the loops in recolour and layoutSubviews have
    // nothing to do.
    const bool shown = numberOfPages_ > 1 || (numberOfPages_ == 1 && !hidesForSinglePage_);
    if (shown) {
        for (long i = 0; i < numberOfPages_; ++i) {
            auto dot = ca::Layer::create();
            dot->setCornerRadius(kDotDiameter / 2);
            layer()->addSublayer(dot);
            dots_.push_back(dot);
        }
    }
    recolour();
    setNeedsLayout();
}

void PageControl::recolour()
{
    for (long i = 0; i < long(dots_.size()); ++i)
        dots_[i]->setBackgroundColor(i == currentPage_ ? currentPageIndicatorTintColor() : pageIndicatorTintColor());
}

void PageControl::layoutSubviews()
{
    Control::layoutSubviews();
    const Size row = sizeForNumberOfPages(long(dots_.size()));
    const Rect b = bounds();
    double x = b.minX() + (b.width() - row.width) / 2;
    const double y = b.minY() + (b.height() - kDotDiameter) / 2;
    for (auto& dot : dots_) {
        dot->setFrame({x, y, kDotDiameter, kDotDiameter});
        x += kDotDiameter + kDotSpacing;
    }
}

} // namespace ui

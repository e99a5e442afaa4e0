/*
 * Builds the menu popover's background from a shared body-and-arrow helper. viewClass hands out
 * the metrics and a maker, the maker creates the view with its parts, and each layout pass places
 * those parts for the current arrow direction and offset.
 */
#include "app/tools/base/BasePopoverMenuBackgroundView.h"

ui::PopoverBackgroundViewClass BasePopoverMenuBackgroundView::viewClass()
{
    ui::PopoverBackgroundViewClass viewClass;
    viewClass.name = "BasePopoverMenuBackgroundView";
    viewClass.make = [] { return create(); };
    viewClass.arrowBase = arrowBase();
    viewClass.arrowHeight = arrowHeight();
    viewClass.contentViewInsets = contentViewInsets();
    return viewClass;
}

std::shared_ptr<BasePopoverMenuBackgroundView> BasePopoverMenuBackgroundView::initWithFrame(const ui::Rect& frame)
{
    auto view = make<BasePopoverMenuBackgroundView>();
    view->setFrame(frame);
    // Set before build, and from the same functions viewClass reads, so the drawn arrow matches
    // the announced metrics.
    view->parts_.arrowHeight = arrowHeight();
    view->parts_.arrowBase = arrowBase();
    view->parts_.build(*view, backgroundColor());
    return view;
}

void BasePopoverMenuBackgroundView::layoutSubviews()
{
    PopoverBackgroundView::layoutSubviews();
    parts_.layOut(*this, static_cast<unsigned long>(arrowDirection()), arrowOffset());
}

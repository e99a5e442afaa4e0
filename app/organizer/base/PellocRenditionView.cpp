#include "app/organizer/base/PellocRenditionView.h"

std::shared_ptr<PellocRenditionView> PellocRenditionView::initWithFrame(const ui::Rect& frame)
{
    auto view = make<PellocRenditionView>();
    view->setFrame(frame);
    return view;
}

#include "app/tools/PellocToolsView.h"

std::shared_ptr<PellocToolsView> PellocToolsView::initWithFrame(const ui::Rect& frame,
                                                                std::shared_ptr<ShareMenuDelegate> shareMenuDelegate)
{
    auto view = make<PellocToolsView>();
    view->setFrame(frame);
    view->shareMenuDelegate_ = std::move(shareMenuDelegate);
    return view;
}

std::shared_ptr<ui::View> PellocToolsView::hitTest(ui::Point point, ui::Event* event)
{
    auto hit = ui::View::hitTest(point, event);
    return hit.get() == this ? nullptr : hit;
}

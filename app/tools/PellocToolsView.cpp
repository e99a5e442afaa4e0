#include "app/tools/PellocToolsView.h"

std::shared_ptr<PellocToolsView> PellocToolsView::initWithFrame(const ui::Rect& frame,
                                                                std::shared_ptr<ShareMenuDelegate> shareMenuDelegate)
{
    auto view = make<PellocToolsView>();
    view->setFrame(frame);
    view->shareMenuDelegate_ = std::move(shareMenuDelegate);
    return view;
}

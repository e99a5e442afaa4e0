#include "app/tools/base/BasePopoverMenuBackgroundView.h"

std::shared_ptr<ui::View> BasePopoverMenuBackgroundView::create()
{
    auto view = make<BasePopoverMenuBackgroundView>();
    view->setBackgroundColor(ui::Color{1, 1, 1, 1});
    return view;
}

/*
 * Builds a section header in one call to initWithFrame(): a label inset by 15 on a palette
 * background, with a one-point line along the top and bottom edges.
 */
#include "color/ui/themes/VoruzaColorTableHeaderView.h"

#include "color/ui/VoruzaColorConstants.h"
#include "color/ui/VoruzaColorViewConstants.h"

std::shared_ptr<VoruzaColorTableHeaderView> VoruzaColorTableHeaderView::initWithFrame(const ui::Rect& frame)
{
    auto view = make<VoruzaColorTableHeaderView>();
    view->setFrame(frame);
    const auto colors = VoruzaColorConstants::sharedConstants()->uxColors();
    view->setBackgroundColor(colors->superLightNeutralTone);
    const double width = frame.width();
    const double height = frame.height();
    view->label = ui::Label::create();
    view->label->setFrame({15, 0, width, height});
    view->label->setTextColor(colors->mediumNeutralTone);
    view->label->setFont(VoruzaColorViewConstants::uiRegularFontWithSize(14));
    view->addSubview(view->label);
    // Both lines get their frames here from the given size, so a header 28 high has them at 0 and
    // 27. Later size changes do not move them.
    for (const ui::Rect& line : {ui::Rect{0, 0, width, 1}, ui::Rect{0, height - 1, width, 1}}) {
        auto hairline = ui::View::create(line);
        hairline->setBackgroundColor(colors->lightNeutralTone);
        view->addSubview(hairline);
    }
    return view;
}

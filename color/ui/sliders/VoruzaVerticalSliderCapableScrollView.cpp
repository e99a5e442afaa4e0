/*
 * Overrides the two questions a scroll view asks about touches in its content, answering for
 * channel sliders itself and leaving other views to the base class.
 */
#include "color/ui/sliders/VoruzaVerticalSliderCapableScrollView.h"

#include "color/ui/sliders/VoruzaColorChannelSlider.h"

std::shared_ptr<VoruzaVerticalSliderCapableScrollView>
VoruzaVerticalSliderCapableScrollView::create(const ui::Rect& frame)
{
    auto view = make<VoruzaVerticalSliderCapableScrollView>();
    view->setUp();
    view->setFrame(frame);
    view->setCanCancelContentTouches(true);
    view->setDelaysContentTouches(false);
    return view;
}

bool VoruzaVerticalSliderCapableScrollView::touchesShouldBegin(const ui::TouchSet& touches, ui::Event* event,
                                                               ui::View& contentView)
{
    // The cast tests the touched view itself, so a view nested inside a slider would get the base
    // class's answer.
    if (dynamic_cast<VoruzaColorChannelSlider*>(&contentView)) {
        return true;
    }
    return ui::ScrollView::touchesShouldBegin(touches, event, contentView);
}

bool VoruzaVerticalSliderCapableScrollView::touchesShouldCancelInContentView(ui::View& view)
{
    // Returning false keeps a drag with the slider even though create() makes content touches
    // cancellable.
    if (dynamic_cast<VoruzaColorChannelSlider*>(&view)) {
        return false;
    }
    return ui::ScrollView::touchesShouldCancelInContentView(view);
}

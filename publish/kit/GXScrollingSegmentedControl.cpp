#include "publish/kit/GXScrollingSegmentedControl.h"

std::shared_ptr<GXScrollingSegmentedControl>
GXScrollingSegmentedControl::create(const ui::Rect& frame, const std::vector<std::string>& titles,
                                    std::weak_ptr<GXSegmentedControlDelegate> delegate,
                                    std::vector<std::string> selectorStrings)
{
    return create(frame, titles, GXSegmentedControl::defaultSegmentFont(), std::move(delegate),
                  std::move(selectorStrings));
}

std::shared_ptr<GXScrollingSegmentedControl>
GXScrollingSegmentedControl::create(const ui::Rect& frame, const std::vector<std::string>& titles,
                                    const cg::Font& segmentFont, std::weak_ptr<GXSegmentedControlDelegate> delegate,
                                    std::vector<std::string> selectorStrings)
{
    auto view = make<GXScrollingSegmentedControl>();
    view->setUp();
    view->setFrame(frame);
    view->setUserInteractionEnabled(true);
    view->setScrollsToTop(false);
    view->segmentedControl_ =
        GXSegmentedControl::create(frame, titles, segmentFont, std::move(delegate), std::move(selectorStrings));
    view->addSubview(view->segmentedControl_);
    for (const auto& button : view->segmentedControl_->buttons()) {
        button->addAction(ui::ControlEventTouchDragInside | ui::ControlEventTouchDragOutside, view,
                          &GXScrollingSegmentedControl::buttonDragged);
    }
    std::weak_ptr<GXScrollingSegmentedControl> weak = view;
    view->selectionWatch_ =
        view->segmentedControl_->addObserver("selectedIndex", [weak](const std::string&, ns::Object&) {
            auto self = weak.lock();
            if (!self) {
                return;
            }
            if (const auto& button = self->segmentedControl_->lastSelectedButton()) {
                self->scrollRectToVisible(button->frame(), true);
            }
        });
    view->setContentSize({view->segmentedControl_->frame().width(), view->bounds().height()});
    view->setShowsHorizontalScrollIndicator(false);
    return view;
}

void GXScrollingSegmentedControl::buttonDragged(GXSegmentButton& button)
{
    if (contentSize().width <= bounds().width()) {
        return;
    }
    const double moved = button.touchLocation().x - button.previousTouchLocation().x;
    const ui::Point offset = contentOffset();
    setContentOffset({offset.x - moved, offset.y});
}

/*
 * Turns a list of bar items into views and lays them out in a row. items_ and views_ run in
 * parallel, one view per item in the same order, and layoutSubviews indexes them together. New
 * items, a changed item and a new tint all go through rebuild, which remakes every view and asks
 * for layout.
 */
#include "platform/ui/containers/Toolbar.h"

#include <cmath>

namespace ui {

std::shared_ptr<Toolbar> Toolbar::create(const Rect& frame)
{
    auto bar = make<Toolbar>();
    bar->setFrame(frame);
    return bar;
}

void Toolbar::setItems(std::vector<BarButtonItemPtr> items, bool animated)
{
    items_ = std::move(items);
    rebuild();
    if (animated) {
        for (const auto& view : views_) {
            view->setAlpha(0);
        }
        // The animation holds its own copy of the list, as a rebuild may replace views_ meanwhile.
        auto shown = views_;
        View::animateWithDuration(0.25, [shown] {
            for (const auto& view : shown) {
                view->setAlpha(1);
            }
        });
    }
}

void Toolbar::setTranslucent(bool translucent)
{
    translucent_ = translucent;
    setOpaque(!translucent);
}

void Toolbar::rebuild()
{
    for (const auto& view : views_) {
        view->removeFromSuperview();
    }
    views_.clear();
    std::weak_ptr<View> sender = std::static_pointer_cast<View>(shared_from_this());
    for (const auto& item : items_) {
        auto view = BarButtonItem::makeView(item, tintColor(), sender);
        // The bar owns its items and they get this handler, so a strong pointer here could form a
        // cycle.
        std::weak_ptr<Toolbar> weak = std::static_pointer_cast<Toolbar>(shared_from_this());
        // A change of what an item shows makes the bar show it again.
        item->setChangeHandler([weak] {
            if (auto bar = weak.lock()) {
                bar->rebuild();
            }
        });
        views_.push_back(view);
        addSubview(view);
    }
    setNeedsLayout();
}

void Toolbar::tintColorDidChange()
{
    View::tintColorDidChange();
    // The tint is given to each view when it is made, so a new one means new views.
    rebuild();
}

void Toolbar::layoutSubviews()
{
    View::layoutSubviews();
    const Rect b = bounds();
    double fixed = 0;
    long flexible = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->systemItem() == BarButtonSystemItem::FlexibleSpace) {
            ++flexible;
        } else {
            fixed += views_[i]->frame().width();
        }
    }
    // One margin before each item and one after the last. For widths 40, flexible and 60 in a 320
    // wide bar, fixed is 100, gaps 32 and share 188, placing the items at x 8, 56 and 252 and
    // ending at 312. If the items don't fit, flexible spaces shrink to 0.
    const double gaps = items_.empty() ? 0 : kMargin * double(items_.size() + 1);
    const double share = flexible > 0 ? std::max(0.0, (b.width() - fixed - gaps) / double(flexible)) : 0;
    double x = kMargin;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const auto& view = views_[i];
        const bool flexes = items_[i]->systemItem() == BarButtonSystemItem::FlexibleSpace;
        const double width = flexes ? share : view->frame().width();
        const double height = flexes ? 1 : view->frame().height();
        // Only the placed origin is rounded; x keeps its fraction so that rounding errors don't
        // add up along the bar.
        view->setFrame({std::round(x), std::round((b.height() - height) / 2), width, height});
        x += width + kMargin;
    }
}

} // namespace ui

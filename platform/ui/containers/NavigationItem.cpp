/*
 * Stores what a navigation bar shows for one level and reports edits through a single change
 * handler, which is also handed down to the left and right bar button items. Setters write through
 * setObservedValue first and notify second, so a handler that reads the item sees the new value.
 * The view controller's half of the link is here too: its item is made lazily and then follows its
 * title.
 */
#include "platform/ui/containers/NavigationItem.h"

#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/ViewController.h"

namespace ui {

std::shared_ptr<NavigationItem> NavigationItem::create(std::string title)
{
    std::shared_ptr<NavigationItem> item(new NavigationItem);
    item->title_ = std::move(title);
    return item;
}

void NavigationItem::changed()
{
    if (changed_) {
        changed_();
    }
}

// Stored before the loop, so the items receive copies of the new handler. The braced list copies
// both vectors, but their elements are shared pointers, so the real items are reached.
void NavigationItem::setChangeHandler(std::function<void()> handler)
{
    changed_ = std::move(handler);
    for (const auto& items : {left_, right_}) {
        for (const auto& item : items) {
            item->setChangeHandler(changed_);
        }
    }
}

void NavigationItem::setTitle(std::string title)
{
    setObservedValue("title", title_, std::move(title));
    changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view)
{
    setObservedValue("titleView", titleView_, std::move(view));
    changed();
}

void NavigationItem::setLeftBarButtonItems(std::vector<BarButtonItemPtr> items)
{
    setObservedValue("leftBarButtonItems", left_, std::move(items));
    // Hands the current handler to the items just stored; without this, edits to a newly added
    // item would not reach the bar.
    setChangeHandler(changed_);
    changed();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItemPtr item)
{
    // Null becomes an empty list, not a list holding null, since setChangeHandler calls through
    // each element.
    setLeftBarButtonItems(item ? std::vector<BarButtonItemPtr>{item} : std::vector<BarButtonItemPtr>{});
}

void NavigationItem::setRightBarButtonItems(std::vector<BarButtonItemPtr> items)
{
    setObservedValue("rightBarButtonItems", right_, std::move(items));
    setChangeHandler(changed_);
    changed();
}

void NavigationItem::setRightBarButtonItem(BarButtonItemPtr item)
{
    setRightBarButtonItems(item ? std::vector<BarButtonItemPtr>{item} : std::vector<BarButtonItemPtr>{});
}

void NavigationItem::setBackBarButtonItem(BarButtonItemPtr item)
{
    setObservedValue("backBarButtonItem", back_, std::move(item));
    changed();
}

void NavigationItem::setHidesBackButton(bool hides)
{
    setObservedValue("hidesBackButton", hidesBackButton_, hides);
    changed();
}

void ViewController::setTitle(std::string title)
{
    setObservedValue("title", title_, std::move(title));
    // With no item yet there is nothing to update: navigationItem() starts a new one from title_.
    if (navigationItem_) {
        navigationItem_->setTitle(title_);
    }
}

std::shared_ptr<NavigationItem> ViewController::navigationItem()
{
    if (!navigationItem_) {
        navigationItem_ = NavigationItem::create(title_);
    }
    return navigationItem_;
}

} // namespace ui

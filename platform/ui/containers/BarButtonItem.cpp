/*
 * Builds bar items, turns each into the view a bar shows, and carries a tap on that view to the
 * item's action. The factories fill in an item, makeView reads its state into a fresh view, and
 * the button it makes calls back into sendAction. The setters here end in changed(), which lets
 * the holder of the item react, since a button already made is not updated in place. The
 * Appearance methods record closures that replay the same setters on an item. Presenting a popover
 * depends on the view that makeView last noted.
 */
#include "platform/ui/containers/BarButtonItem.h"

#include "platform/foundation/Log.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Responder.h"
#include "platform/ui/kernel/View.h"

namespace ui {

std::shared_ptr<BarButtonItem> BarButtonItem::createWithTitle(std::string title, BarButtonItemStyle style,
                                                              ns::Selector action)
{
    // The constructor is protected, so std::make_shared could not reach it; a static member can
    // call new itself.
    std::shared_ptr<BarButtonItem> item(new BarButtonItem);
    item->title_ = std::move(title);
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::createWithImage(cg::Image image, BarButtonItemStyle style,
                                                              ns::Selector action)
{
    std::shared_ptr<BarButtonItem> item(new BarButtonItem);
    item->image_ = std::move(image);
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::createWithCustomView(std::shared_ptr<View> view)
{
    std::shared_ptr<BarButtonItem> item(new BarButtonItem);
    item->customView_ = std::move(view);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::createWithBarButtonSystemItem(BarButtonSystemItem systemItem,
                                                                            ns::Selector action)
{
    // Stays null until a case creates the item, and is written through after the switch, so a new
    // enumerator needs a case of its own.
    std::shared_ptr<BarButtonItem> item;
    switch (systemItem) {
    case BarButtonSystemItem::Done:
        item = createWithTitle("Done", BarButtonItemStyle::Done, std::move(action));
        break;
    case BarButtonSystemItem::Cancel:
        item = createWithTitle("Cancel", BarButtonItemStyle::Plain, std::move(action));
        break;
    case BarButtonSystemItem::Add:
        // The platform draws a plus sign; its title stands in for it.
        item = createWithTitle("+", BarButtonItemStyle::Plain, std::move(action));
        break;
    case BarButtonSystemItem::FlexibleSpace:
    case BarButtonSystemItem::FixedSpace:
        item.reset(new BarButtonItem);
        item->action_ = std::move(action);
        // A disabled item makes sendAction return at once, so a space sends nothing even when it
        // was given an action.
        item->enabled_ = false;
        break;
    }
    // Set last because createWithTitle knows nothing of system items; isSpace() and makeView rely
    // on it.
    item->systemItem_ = systemItem;
    return item;
}

namespace {

constexpr double kBarItemFontSize = 17;

// Both the attributes and the colour in them are optional: attributes that bring just a font still
// give the fallback colour.
Color barItemForeground(const std::optional<cg::TextAttributes>& attributes, Color fallback)
{
    return attributes && attributes->foregroundColor ? *attributes->foregroundColor : fallback;
}

} // namespace

// The first match wins: custom view, then space, then image, then title. A custom view is returned
// untouched, without tint, width, enabled state, label or tap target. The item keeps just a weak
// reference to a view made here, so the caller must hold the result.
std::shared_ptr<View> BarButtonItem::makeView(const std::shared_ptr<BarButtonItem>& item, Color tint,
                                              std::weak_ptr<View> sender)
{
    if (item->customView()) {
        item->view_ = item->customView();
        return item->customView();
    }
    if (item->isSpace()) {
        // A fixed space of width 12 gets the frame {0, 0, 12, 1}; a flexible one starts at 0
        // whatever its width says, and any room it gets is the bar's to give.
        const double width = item->systemItem_ == BarButtonSystemItem::FixedSpace ? item->width() : 0;
        auto space = View::create({0, 0, width, 1});
        space->setUserInteractionEnabled(false);
        item->view_ = space;
        return space;
    }
    // The item's own tint replaces the bar's for both branches below.
    tint = item->tintColor().value_or(tint);
    auto button = Button::buttonWithType(ButtonType::Custom);
    auto attributes = item->titleTextAttributesForState(ControlStateNormal);
    if (item->image()) {
        // Bar images are templates in the tint, unless the image says it keeps its own colours.
        const bool own = item->image().renderingMode() == ImageRenderingMode::AlwaysOriginal;
        button->setImage(item->image(), ControlStateNormal,
                         own ? ImageRenderingMode::AlwaysOriginal : ImageRenderingMode::AlwaysTemplate);
        button->setTintColor(tint);
        button->setImageEdgeInsets(item->imageInsets());
        button->setAdjustsImageWhenHighlighted(false);
    } else {
        button->setTitle(item->title().value_or(""), ControlStateNormal);
        button->setTitleColor(barItemForeground(attributes, tint), ControlStateNormal);
        const cg::Font fallback = item->style() == BarButtonItemStyle::Done ? cg::Font::boldSystemFont(kBarItemFontSize)
                                                                            : cg::Font::systemFont(kBarItemFontSize);
        button->titleLabel()->setFont(attributes && attributes->font ? *attributes->font : fallback);
    }
    if (auto background = item->backgroundImageForState(ControlStateNormal, BarMetrics::Default)) {
        button->setBackgroundImage(background, ControlStateNormal);
    }
    button->setEnabled(item->isEnabled());
    button->setAccessibilityLabel(item->accessibilityLabel());
    // Measured after title, font, image and insets are in, as the fitted size depends on them. A
    // positive width then replaces the fitted one and keeps the height: 58 by 34 with a width of
    // 80 becomes 80 by 34.
    button->sizeToFit();
    if (item->width() > 0) {
        button->setFrame({0, 0, item->width(), button->frame().height()});
    }
    // The button's closure holds item and sender weakly. A strong sender would form a cycle once
    // the button sits inside it, and neither would be freed. If either is gone at the tap, nothing
    // is sent.
    std::weak_ptr<BarButtonItem> weakItem = item;
    button->addTarget(ns::Selector(item.get(), "barItemTapped",
                                   [weakItem, sender] {
                                       auto i = weakItem.lock();
                                       auto from = sender.lock();
                                       if (i && from) {
                                           i->sendAction(from.get());
                                       }
                                   }),
                      ControlEventTouchUpInside);
    item->view_ = button;
    return button;
}

// Runs the handler synchronously, even when a setter was given the value already held. A handler
// that calls one of these setters on the same item re-enters itself.
void BarButtonItem::changed()
{
    if (changed_) {
        changed_();
    }
}

void BarButtonItem::setTitle(std::optional<std::string> title)
{
    // The value goes in before changed(), so a handler that rebuilds the view reads the new title.
    setObservedValue("title", title_, std::move(title));
    changed();
}

void BarButtonItem::setImage(cg::Image image)
{
    setObservedValue("image", image_, std::move(image));
    changed();
}

void BarButtonItem::setCustomView(std::shared_ptr<View> view)
{
    setObservedValue("customView", customView_, std::move(view));
    changed();
}

void BarButtonItem::setStyle(BarButtonItemStyle style)
{
    setObservedValue("style", style_, style);
    changed();
}

void BarButtonItem::setEnabled(bool enabled)
{
    setObservedValue("enabled", enabled_, enabled);
    changed();
}

void BarButtonItem::setTintColor(std::optional<Color> color)
{
    // The same key that Appearance::setTintColor records under; change both together. The other
    // keyed setters pair up the same way.
    noteSet("tintColor");
    setObservedValue("tintColor", tintColor_, color);
    changed();
}

void BarButtonItem::setImageInsets(const EdgeInsets& insets)
{
    imageInsets_ = insets;
    changed();
}

void BarButtonItem::setTitleTextAttributes(std::optional<cg::TextAttributes> attributes, unsigned long state)
{
    // The state is part of the key, so state 1 is noted as "titleTextAttributes:1", apart from the
    // normal state's.
    noteSet("titleTextAttributes:" + std::to_string(state));
    if (attributes) {
        titleAttributes_[state] = *attributes;
    } else {
        titleAttributes_.erase(state);
    }
    changed();
}

std::optional<cg::TextAttributes> BarButtonItem::titleTextAttributesForState(unsigned long state) const
{
    // The fallback to state 0 is whole, not merged: if state 2 has just a font, the normal state's
    // colour is not added to it.
    auto it = titleAttributes_.find(state);
    if (it == titleAttributes_.end()) {
        it = titleAttributes_.find(0);
    }
    return it == titleAttributes_.end() ? std::nullopt : std::optional<cg::TextAttributes>(it->second);
}

void BarButtonItem::setBackgroundImage(cg::Image image, unsigned long state, BarMetrics metrics)
{
    noteSet("backgroundImage:" + std::to_string(state) + ":" + std::to_string(int(metrics)));
    if (image) {
        backgrounds_[{state, metrics}] = std::move(image);
    } else {
        backgrounds_.erase({state, metrics});
    }
    changed();
}

cg::Image BarButtonItem::backgroundImageForState(unsigned long state, BarMetrics metrics) const
{
    // Falls back across states but not across metrics. A lookup for {2, Compact} tries {0,
    // Compact} and then gives an empty image, even if one is set for Default.
    auto it = backgrounds_.find({state, metrics});
    if (it == backgrounds_.end()) {
        it = backgrounds_.find({0, metrics});
    }
    return it == backgrounds_.end() ? cg::Image() : it->second;
}

void BarButtonItem::setBackButtonTitlePositionAdjustment(Offset adjustment, BarMetrics metrics)
{
    noteSet("backButtonTitlePositionAdjustment:" + std::to_string(int(metrics)));
    backTitleAdjustments_[metrics] = adjustment;
    changed();
}

Offset BarButtonItem::backButtonTitlePositionAdjustmentForBarMetrics(BarMetrics metrics) const
{
    auto it = backTitleAdjustments_.find(metrics);
    return it == backTitleAdjustments_.end() ? Offset{} : it->second;
}

void BarButtonItem::setWidth(double width)
{
    width_ = width;
    changed();
}

void BarButtonItem::sendAction(View* from)
{
    if (!enabled_) {
        return;
    }
    // Keeps the item, and with it the running action_, alive if the handler drops the last other
    // reference.
    auto self = shared_from_this();
    // Without a view to start from there is no chain to climb, so the action is called directly
    // even when it has no target.
    if (action_.target() || !from) {
        action_();
        return;
    }
    // No target: the first responder on the way up from the bar that handles the action's name.
    Responder* first = Responder::firstResponder();
    // The climb starts at the current first responder when there is one, and at the bar otherwise.
    // With a text field focused, the bar is asked only if it lies on that field's chain. The first
    // responder to return true ends the search.
    for (Responder* r = first ? first : from; r; r = r->nextResponder()) {
        if (r->handleAction(action_.name())) {
            return;
        }
    }
    ns::logDebug("bar item: nothing on the responder chain handles " + action_.name());
}

void BarButtonItem::Appearance::setTintColor(std::optional<Color> color) const
{
    // The colour is captured by value, so the closure can outlive this call. Replaying it goes
    // through the ordinary setter, including noteSet and changed().
    record("tintColor", [color](BarButtonItem& item) { item.setTintColor(color); });
}

void BarButtonItem::Appearance::setTitleTextAttributes(std::optional<cg::TextAttributes> attributes,
                                                       unsigned long state) const
{
    record("titleTextAttributes:" + std::to_string(state),
           [attributes, state](BarButtonItem& item) { item.setTitleTextAttributes(attributes, state); });
}

void BarButtonItem::Appearance::setBackgroundImage(cg::Image image, unsigned long state, BarMetrics metrics) const
{
    record("backgroundImage:" + std::to_string(state) + ":" + std::to_string(int(metrics)),
           [image, state, metrics](BarButtonItem& item) { item.setBackgroundImage(image, state, metrics); });
}

void BarButtonItem::Appearance::setBackButtonTitlePositionAdjustment(Offset adjustment, BarMetrics metrics) const
{
    record(
        "backButtonTitlePositionAdjustment:" + std::to_string(int(metrics)),
        [adjustment, metrics](BarButtonItem& item) { item.setBackButtonTitlePositionAdjustment(adjustment, metrics); });
}

void PopoverController::presentPopoverFromBarButtonItem(const BarButtonItem& item,
                                                        unsigned long permittedArrowDirections, bool animated)
{
    // Null until makeView has run for the item, or once that view has been destroyed. A view can
    // also outlive its place on screen, hence the window check. The caller learns of a refusal
    // through the log alone.
    auto view = item.view();
    if (!view || !view->window()) {
        ns::logWarning("popover: the bar button item is in no bar on screen; nothing is shown");
        return;
    }
    // The bounds are in the view's own coordinates, which is why the same view is passed as the
    // one the rectangle belongs to.
    presentPopoverFromRect(view->bounds(), view, permittedArrowDirections, animated);
}

} // namespace ui

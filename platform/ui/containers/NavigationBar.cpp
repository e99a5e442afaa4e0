/*
 * Shows the top of a stack of navigation items as a title, item views and a back button, and draws
 * the bar behind them. Setters that affect those views only mark the bar dirty and ask for layout;
 * the next layoutSubviews then runs rebuild once, however many changes came before, and places the
 * new views. Setters that affect only the fill or background image ask for a redraw instead.
 * Accessors for the views on screen lay out first, so they never hand back views from before a
 * change. A tap on the back button asks the delegate before the item is popped.
 */
#include "platform/ui/containers/NavigationBar.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Used twice for the back button: it shifts the title away from the chevron, and it widens the
// button so the shifted title still fits.
constexpr double kBackTitleGap = 6;
constexpr double kItemFontSize = 17;

// The back chevron when no back indicator image is given: 13 x 21 points, a template in the tint.
cg::Image defaultChevron()
{
    // One image is cached and drawn again when the screen's scale differs from the cached one's.
    // At scale 2 the bitmap is 26 x 42 pixels, while the path below stays in points.
    static cg::Image chevron;
    const double scale = Screen::mainScreen()->scale();
    if (!chevron || chevron.scale() != scale) {
        auto context = cg::BitmapContext::create(int(13 * scale), int(21 * scale), cg::PixelFormat::BGRA8Premultiplied,
                                                 cg::Origin::TopLeft, scale);
        context->setStrokeColor({0, 0, 0, 1});
        context->setLineWidth(3);
        context->setLineCap(cg::LineCap::Round);
        context->setLineJoin(cg::LineJoin::Round);
        context->beginPath();
        // The ends lie 1.5 points from the top and bottom, half the line width, so the round caps
        // just fit: 19.5 + 1.5 = 21.
        context->moveTo(11, 1.5);
        context->lineTo(2.5, 10.5);
        context->lineTo(11, 19.5);
        context->strokePath();
        chevron = context->makeImage();
    }
    return chevron;
}

// The fallback serves both when there are no attributes and when they carry no foreground colour.
Color foregroundOf(const std::optional<cg::TextAttributes>& attributes, Color fallback)
{
    return attributes && attributes->foregroundColor ? *attributes->foregroundColor : fallback;
}

} // namespace

// A frame without a positive height gets the standard one: {0, 20, 320, 0} becomes {0, 20, 320,
// 44}. The bar is not opaque because its fill may let content through.
std::shared_ptr<NavigationBar> NavigationBar::create(const Rect& frame)
{
    auto bar = make<NavigationBar>();
    bar->setOpaque(false);
    bar->setFrame(frame.size.height > 0 ? frame : Rect{frame.origin.x, frame.origin.y, frame.size.width, kHeight});
    return bar;
}

// Cheap to call repeatedly: the views are not touched until the next layout pass.
void NavigationBar::itemsChanged()
{
    dirty_ = true;
    setNeedsLayout();
}

void NavigationBar::setItems(std::vector<NavigationItemPtr> items, bool)
{
    // Items that leave must stop reporting to this bar, so the old handlers go before the new list
    // comes in; items in both lists get a fresh one below.
    for (const auto& item : items_) {
        item->setChangeHandler(nullptr);
    }
    items_ = std::move(items);
    // Held weakly, since the bar owns its items and a strong hold in their handlers would be a
    // cycle that keeps both alive.
    std::weak_ptr<NavigationBar> weak = std::static_pointer_cast<NavigationBar>(shared_from_this());
    for (const auto& item : items_) {
        item->setChangeHandler([weak] {
            if (auto bar = weak.lock()) {
                bar->itemsChanged();
            }
        });
    }
    itemsChanged();
}

// Null and an item already in the stack are ignored, so an item has one place in it.
void NavigationBar::pushNavigationItem(const NavigationItemPtr& item, bool animated)
{
    if (!item || std::find(items_.begin(), items_.end(), item) != items_.end()) {
        return;
    }
    auto items = items_;
    items.push_back(item);
    setItems(std::move(items), animated);
}

NavigationItemPtr NavigationBar::popNavigationItemAnimated(bool animated)
{
    if (items_.size() < 2) {
        return nullptr;
    }
    // The stack is changed through setItems on a copy, so the popped item loses its change
    // handler. The local reference keeps that item alive for the delegate and the caller.
    auto items = items_;
    auto popped = items.back();
    items.pop_back();
    setItems(std::move(items), animated);
    if (auto d = delegate()) {
        d->navigationBarDidPopItem(*this, *popped);
    }
    return popped;
}

void NavigationBar::setBarTintColor(std::optional<Color> color)
{
    noteSet("barTintColor");
    barTint_ = color;
    setNeedsDisplay();
}

// The tint is handed to the item views and the back button when they are made, so a new tint needs
// a rebuild and not just a redraw.
void NavigationBar::setTintColor(std::optional<Color> color)
{
    noteSet("tintColor");
    View::setTintColor(color);
    itemsChanged();
}

void NavigationBar::setTranslucent(bool translucent)
{
    noteSet("translucent");
    setObservedValue("translucent", translucent_, translucent);
    setNeedsDisplay();
}

void NavigationBar::setTitleTextAttributes(std::optional<cg::TextAttributes> attributes)
{
    noteSet("titleTextAttributes");
    titleAttributes_ = std::move(attributes);
    itemsChanged();
}

cg::Image NavigationBar::backgroundImageForBarMetrics(BarMetrics metrics) const
{
    return metrics == BarMetrics::Default ? background_ : compactBackground_;
}

void NavigationBar::setBackgroundImage(cg::Image image, BarMetrics metrics)
{
    noteSet(metrics == BarMetrics::Default ? "backgroundImage" : "backgroundImageCompact");
    (metrics == BarMetrics::Default ? background_ : compactBackground_) = std::move(image);
    setNeedsDisplay();
}

// Needs a rebuild because the image decides whether the hairline is hidden and whether the shadow
// view exists.
void NavigationBar::setShadowImage(cg::Image image)
{
    noteSet("shadowImage");
    shadowImage_ = std::move(image);
    itemsChanged();
    setNeedsDisplay();
}

void NavigationBar::setBackIndicatorImage(cg::Image image)
{
    noteSet("backIndicatorImage");
    backIndicator_ = std::move(image);
    itemsChanged();
}

void NavigationBar::setBackIndicatorTransitionMaskImage(cg::Image image)
{
    noteSet("backIndicatorTransitionMaskImage");
    backIndicatorMask_ = std::move(image);
}

void NavigationBar::didMoveToWindow()
{
    // The items take their appearance in their bar each time it enters a window.
    if (window()) {
        for (const auto& item : items_) {
            for (const auto& list : {item->leftBarButtonItems(), item->rightBarButtonItems()}) {
                for (const auto& b : list) {
                    AppearanceRecorder::shared().applyTo(*b, this);
                }
            }
            if (item->backBarButtonItem()) {
                AppearanceRecorder::shared().applyTo(*item->backBarButtonItem(), this);
            }
        }
        // Views made before the appearance was applied show the old values, so they are made
        // again.
        itemsChanged();
    }
}

void NavigationBar::drawRect(const Rect&)
{
    auto* context = graphicsGetCurrentContext();
    if (!context) {
        return;
    }
    const Rect b = bounds();
    // An image replaces the fill altogether, so the bar tint and translucency have no effect on
    // it. Otherwise a translucent bar scales the colour's own alpha: 1 becomes 0.85, and 0.5
    // becomes 0.425.
    if (background_) {
        context->drawImage(background_, b);
    } else {
        Color fill = barTint_.value_or(Color{0.97, 0.97, 0.97, 1});
        if (translucent_) {
            fill.alpha *= 0.85;
        }
        context->setFillColor(fill);
        context->fillRect(b);
    }
}

// Made on first use together with the hairline, so hairline_ is set whenever backgroundView_ is.
// At scale 2 the line is 0.5 points high and sits at y 43.5 in a 44 point bar.
std::shared_ptr<View> NavigationBar::backgroundView()
{
    if (!backgroundView_) {
        backgroundView_ = View::create(bounds());
        backgroundView_->setUserInteractionEnabled(false);
        backgroundView_->setAutoresizingMask(ViewAutoresizingFlexibleWidth | ViewAutoresizingFlexibleHeight);
        const double pixel = 1 / Screen::mainScreen()->scale();
        hairline_ = ImageView::create();
        hairline_->setFrame({0, bounds().height() - pixel, bounds().width(), pixel});
        hairline_->setBackgroundColor(Color{0, 0, 0, 0.3});
        backgroundView_->addSubview(hairline_);
        // Index 0 keeps it behind the title and the item views, whichever were added first.
        insertSubview(backgroundView_, 0);
    }
    return backgroundView_;
}

std::shared_ptr<ImageView> NavigationBar::hairlineView()
{
    (void)backgroundView();
    return hairline_;
}

std::shared_ptr<View> NavigationBar::makeItemView(const BarButtonItemPtr& item)
{
    return BarButtonItem::makeView(item, tintColor(), std::static_pointer_cast<View>(shared_from_this()));
}

// Makes the views for the current top item from scratch; it sets no positions, which
// layoutSubviews does right after. The background view must exist before hairline_ is used, and
// the old item views go before new ones are listed.
void NavigationBar::rebuild()
{
    // Cleared first, so a change reported during the rebuild marks the bar again and is not lost.
    dirty_ = false;
    removeItemViews();
    (void)backgroundView();
    hairline_->setHidden(static_cast<bool>(shadowImage_));
    if (!title_) {
        title_ = Label::create();
        title_->setTextAlignment(cg::TextAlignment::Center);
        addSubview(title_);
    }
    showShadowImage();
    auto top = topItem();
    showTitle(top.get());
    if (!top) {
        return;
    }
    // Left items take the back button's place.
    auto below = backItem();
    if (below && !top->hidesBackButton() && top->leftBarButtonItems().empty()) {
        back_ = makeBackButton(*below);
        addSubview(back_);
    }
    for (const auto& item : top->leftBarButtonItems()) {
        auto view = makeItemView(item);
        // The item is kept beside its view so that viewForItem can find the view by item.
        leftViews_.emplace_back(item, view);
        addSubview(view);
    }
    for (const auto& item : top->rightBarButtonItems()) {
        auto view = makeItemView(item);
        rightViews_.emplace_back(item, view);
        addSubview(view);
    }
}

void NavigationBar::removeItemViews()
{
    // The braces copy both lists, but the copies point to the same views, so these leave the bar
    // here and the lists themselves are cleared afterwards.
    for (auto& list : {leftViews_, rightViews_}) {
        for (const auto& [item, view] : list) {
            view->removeFromSuperview();
        }
    }
    leftViews_.clear();
    rightViews_.clear();
    if (back_) {
        back_->removeFromSuperview();
        back_ = nullptr;
    }
}

// Keeps shadow_ set exactly while there is an image, which lets layoutSubviews read the image's
// size without a check.
void NavigationBar::showShadowImage()
{
    if (shadowImage_) {
        if (!shadow_) {
            shadow_ = ImageView::create();
            addSubview(shadow_);
        }
        shadow_->setImage(shadowImage_);
    } else if (shadow_) {
        shadow_->removeFromSuperview();
        shadow_ = nullptr;
    }
}

void NavigationBar::showTitle(NavigationItem* top)
{
    title_->setText(top ? top->title() : std::string());
    title_->setFont(titleAttributes_ && titleAttributes_->font ? *titleAttributes_->font
                                                               : cg::Font::boldSystemFont(kItemFontSize));
    title_->setTextColor(foregroundOf(titleAttributes_, Color{0, 0, 0, 1}));
    // The title view from the last rebuild may belong to another item, so it is taken out before
    // the present top's is put in.
    if (titleView_) {
        titleView_->removeFromSuperview();
        titleView_ = nullptr;
    }
    if (!top) {
        title_->setHidden(false);
        return;
    }
    titleView_ = top->titleView();
    // The label keeps its text but is hidden while a title view stands in its place.
    title_->setHidden(static_cast<bool>(titleView_));
    if (titleView_) {
        addSubview(titleView_);
    }
}

namespace {

// The back button's title: the item below's back item's, else its own title, else "Back".
std::string backTitleOf(const NavigationItem& below)
{
    std::string title = below.title().empty() ? "Back" : below.title();
    if (auto backItem = below.backBarButtonItem()) {
        // An empty title set on the back item counts and leaves the chevron alone; only a back
        // item with no title falls back. So \"Inbox\" below with a back item titled \"\" gives
        // \"\", and without a back item it gives \"Inbox\".
        title = backItem->title().value_or(title);
    }
    return title;
}

// The back item's adjustment (a proxy's, in this bar) moves the title from its place.
Offset backTitleAdjustment(const NavigationItem& below, const std::string& title, const NavigationBar& bar)
{
    if (auto backItem = below.backBarButtonItem()) {
        return backItem->backButtonTitlePositionAdjustmentForBarMetrics(BarMetrics::Default);
    }
    // Without a back item there is nothing to read an adjustment from, so a throwaway item takes
    // the appearance recorded for items in this bar and is asked instead.
    auto probe = BarButtonItem::createWithTitle(title, BarButtonItemStyle::Plain, {});
    AppearanceRecorder::shared().applyTo(*probe, &bar);
    return probe->backButtonTitlePositionAdjustmentForBarMetrics(BarMetrics::Default);
}

} // namespace

std::shared_ptr<Button> NavigationBar::makeBackButton(const NavigationItem& below)
{
    auto back = Button::buttonWithType(ButtonType::Custom);
    back->setAccessibilityLabel(std::string("Back"));
    // Drawn as a template, so the image supplies the shape and the tint set below supplies the
    // colour.
    back->setImage(backIndicator_ ? backIndicator_ : defaultChevron(), ControlStateNormal,
                   ImageRenderingMode::AlwaysTemplate);
    back->setTintColor(tintColor());
    back->setAdjustsImageWhenHighlighted(false);
    const std::string title = backTitleOf(below);
    if (!title.empty()) {
        back->setTitle(title, ControlStateNormal);
        back->setTitleColor(tintColor(), ControlStateNormal);
        back->titleLabel()->setFont(cg::Font::systemFont(kItemFontSize));
        const Offset adjust = backTitleAdjustment(below, title, *this);
        // Opposite insets move the title without changing the room it has: a horizontal adjustment
        // of 2 gives left 8 and right -8, a shift of 8 points to the right.
        back->setTitleEdgeInsets(
            {adjust.vertical, kBackTitleGap + adjust.horizontal, -adjust.vertical, -kBackTitleGap - adjust.horizontal});
    }
    back->sizeToFit();
    if (!title.empty()) {
        // sizeToFit has to come first, because the gap is added to the width it finds.
        const Rect f = back->frame();
        back->setFrame({f.minX(), f.minY(), f.width() + kBackTitleGap, f.height()});
    }
    // The bar holds the button, so the button's action holds the bar weakly to avoid a cycle.
    std::weak_ptr<NavigationBar> weak = std::static_pointer_cast<NavigationBar>(shared_from_this());
    back->addTarget(ns::Selector(this, "backTapped",
                                 [weak] {
                                     if (auto bar = weak.lock()) {
                                         bar->backTapped();
                                     }
                                 }),
                    ControlEventTouchUpInside);
    return back;
}

// Places the left side, then the right side, then fits the title between them, so the order
// matters: `left` and `right` end as the limits of the free space. In a 320 point bar, a back
// button 60 wide moves left to 76, and one right item 40 wide moves right to 264.
void NavigationBar::layoutSubviews()
{
    if (dirty_) {
        rebuild();
    }
    const Rect b = bounds();
    // Keeps the view's size and rounds y to a whole point: 21 high in a 44 point bar gives 11.5,
    // so 12.
    auto centredY = [&](const std::shared_ptr<View>& v, double x) {
        const Rect f = v->frame();
        v->setFrame({x, std::round((b.height() - f.height()) / 2), f.width(), f.height()});
    };
    double left = kItemMargin;
    if (back_) {
        centredY(back_, left);
        left = back_->frame().maxX() + kItemMargin;
    }
    for (const auto& [item, view] : leftViews_) {
        centredY(view, left);
        left = view->frame().maxX() + kItemMargin;
    }
    // The first right item sits at the edge, the next ones to its left.
    double right = b.width() - kItemMargin;
    for (const auto& [item, view] : rightViews_) {
        centredY(view, right - view->frame().width());
        right = view->frame().minX() - kItemMargin;
    }
    if (title_) {
        const Size text = title_->intrinsicContentSize();
        const double available = std::max(0.0, right - left);
        const double width = std::min(text.width, available);
        double x = std::round((b.width() - width) / 2);
        // Centred on the bar unless that would touch the items. Between 76 and 264 in a 320 point
        // bar, a title 100 wide stays at 110, while one 180 wide would start at 70 and is pushed
        // to 76. The inner max keeps the upper limit from falling below the lower one, which
        // std::clamp requires.
        x = std::clamp(x, left, std::max(left, right - width));
        title_->setFrame({x, std::round((b.height() - text.height) / 2), width, text.height});
    }
    if (titleView_) {
        // Its own size, centred on the bar where the items leave room.
        const Size size = titleView_->frame().size;
        double x = std::round((b.width() - size.width) / 2);
        // Unlike the label, a title view is not narrowed: when it is wider than the room, it
        // starts at `left` and runs past `right`.
        x = std::clamp(x, left, std::max(left, right - size.width));
        titleView_->setFrame({x, std::round((b.height() - size.height) / 2), size.width, size.height});
    }
    if (backgroundView_) {
        backgroundView_->setFrame(b);
        const double pixel = 1 / Screen::mainScreen()->scale();
        hairline_->setFrame({0, b.height() - pixel, b.width(), pixel});
    }
    if (shadow_) {
        const Size s = shadowImage_.size();
        // The shadow hangs below the bar, starting at its bottom edge and outside its bounds.
        shadow_->setFrame({0, b.height(), b.width(), s.height});
    }
}

// Finds views of the top item's bar items only; any other item gives null. The layout first
// carries out a pending rebuild.
std::shared_ptr<View> NavigationBar::viewForItem(const BarButtonItem* item)
{
    layoutIfNeeded();
    for (const auto& list : {leftViews_, rightViews_}) {
        for (const auto& [i, view] : list) {
            if (i.get() == item) {
                return view;
            }
        }
    }
    return nullptr;
}

std::shared_ptr<Button> NavigationBar::backButton()
{
    layoutIfNeeded();
    return back_;
}

std::shared_ptr<Label> NavigationBar::titleLabel()
{
    layoutIfNeeded();
    return title_;
}

void NavigationBar::backTapped()
{
    auto top = topItem();
    if (!top) {
        return;
    }
    // Keeps the bar alive to the end, as the delegate may let go of it during the call.
    auto self = shared_from_this();
    // A refusal ends the tap here; a delegate can therefore do the pop itself and answer no, as
    // the navigation controller's does.
    if (auto d = delegate(); d && !d->navigationBarShouldPopItem(*this, *top)) {
        return;
    }
    (void)popNavigationItemAnimated(true);
}

// Records the setter call to be replayed on bars. The name is the same one the bar's own setter
// passes to noteSet, and the two must stay equal; this holds for the setters below too.
void NavigationBar::Appearance::setBarTintColor(std::optional<Color> color) const
{
    record("barTintColor", [color](NavigationBar& bar) { bar.setBarTintColor(color); });
}

void NavigationBar::Appearance::setTintColor(std::optional<Color> color) const
{
    record("tintColor", [color](NavigationBar& bar) { bar.setTintColor(color); });
}

void NavigationBar::Appearance::setTitleTextAttributes(std::optional<cg::TextAttributes> attributes) const
{
    record("titleTextAttributes", [attributes](NavigationBar& bar) { bar.setTitleTextAttributes(attributes); });
}

void NavigationBar::Appearance::setBackgroundImage(cg::Image image, BarMetrics metrics) const
{
    // The default and compact images have names of their own, so recording one does not stand for
    // the other.
    record(metrics == BarMetrics::Default ? "backgroundImage" : "backgroundImageCompact",
           [image, metrics](NavigationBar& bar) { bar.setBackgroundImage(image, metrics); });
}

void NavigationBar::Appearance::setShadowImage(cg::Image image) const
{
    record("shadowImage", [image](NavigationBar& bar) { bar.setShadowImage(image); });
}

void NavigationBar::Appearance::setBackIndicatorImage(cg::Image image) const
{
    record("backIndicatorImage", [image](NavigationBar& bar) { bar.setBackIndicatorImage(image); });
}

void NavigationBar::Appearance::setBackIndicatorTransitionMaskImage(cg::Image image) const
{
    record("backIndicatorTransitionMaskImage",
           [image](NavigationBar& bar) { bar.setBackIndicatorTransitionMaskImage(image); });
}

} // namespace ui

/*
 * Builds the clipboard browser's bar and turns taps on its four buttons into delegate calls. Two
 * buttons choose the layout and two the mode; a tap first retints its pair and then tells the
 * delegate, while the plain setters only retint, so the browser can show a state without being
 * called back. The mode is remembered in mode_ because the favourites button is thrown away and
 * rebuilt for a gold flash and needs its tint again afterwards. A replaced button shows up only
 * once assignButtonsToNavBar has run.
 */
#include "device/clipboard/ui/VoruzaDeviceClipboardNavigationBar.h"

#include "device/clipboard/ui/VoruzaDeviceClipboardResources.h"
#include "device/kit/core/VoruzaDeviceColor.h"
#include "device/kit/core/VoruzaDeviceFont.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Path.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationItem.h"

#include <chrono>
#include <cmath>

using Bar = VoruzaDeviceClipboardNavigationBar;

namespace {
// The dark tint of the active button in each pair, also used for the title.
constexpr ui::Color kActive{0.2, 0.2, 0.2, 1};
constexpr ui::Color kGold{0.858, 0.773, 0.192, 1};
} // namespace

// Set up after construction, not in the constructor: setUp creates the button actions, and these
// need shared_from_this, which works only once a shared_ptr owns the bar.
std::shared_ptr<Bar> Bar::initWithFrame(const ui::Rect& frame)
{
    auto bar = make<Bar>();
    bar->setFrame(frame);
    bar->setUp(frame);
    return bar;
}

// `sender` points at the bar's own member, not at a button, and is read when the tap comes. That
// is why setUp can pass the address of a slot it has yet to fill. The pointer is good only while
// the bar lives, so the action locks the bar before it reads it.
ns::Selector Bar::action(const char* name, void (Bar::*method)(const ui::BarButtonItem*),
                         const std::shared_ptr<ui::BarButtonItem>* sender)
{
    // The sender is the item in its slot when the tap arrives: the favourites button is replaced by a flash.
    std::weak_ptr<Bar> weak = std::static_pointer_cast<Bar>(shared_from_this());
    return ns::Selector(this, name, [weak, method, sender] {
        if (auto self = weak.lock())
            ((*self).*method)(sender->get());
    });
}

void Bar::setUp(const ui::Rect& frame)
{
    const double W = frame.width(), H = frame.height();
    customNavBar_ = ui::NavigationBar::create(frame);
    customNavBar_->setTranslucent(false);
    customNavBar_->setBarTintColor(VoruzaDeviceColor::setupNavBarBackground());
    customNavBar_->setBackgroundImage(clipboardImage("navbar_background"), ui::BarMetrics::Default);
    customNavBar_->setTintColor(VoruzaDeviceColor::setupTintColorMedium());

    title_ = ui::Label::create();
    title_->setTextColor(kActive);
    if (auto font = VoruzaDeviceFont::standardFontLarge())
        title_->setFont(*font);
    title_->setText(clipboardText("IDS_CLIPBOARD_NAV_TITLE"));
    title_->sizeToFit();
    // Rounded down to whole points: a bar 513 by 45 has its title centred at 256, 22.
    title_->setCenter({std::floor(W / 2), std::floor(H / 2)});
    customNavBar_->addSubview(title_);

    waterfallLayoutButton_ = ui::BarButtonItem::createWithImage(
        clipboardImage("clipboardButtonWaterfallView"), ui::BarButtonItemStyle::Plain,
        action("toggleLayoutButtons:", &Bar::toggleLayoutButtons, &waterfallLayoutButton_));
    // Opposite insets left and right move the image without resizing it, here 10 points to the
    // left; the clippings button's are mirrored and move its image to the right.
    waterfallLayoutButton_->setImageInsets({0, -10, 0, 10});
    coverFlowLayoutButton_ = ui::BarButtonItem::createWithImage(
        clipboardImage("clipboardButton3dview"), ui::BarButtonItemStyle::Plain,
        action("toggleLayoutButtons:", &Bar::toggleLayoutButtons, &coverFlowLayoutButton_));
    coverFlowLayoutButton_->setImageInsets({0, 0, 0, 0});
    favoriteButton_ = createFavoritesButton(ClipboardFavoritesButton::Plain);
    clippingsButton_ =
        ui::BarButtonItem::createWithImage(clipboardImage("clipboardButtonClippings"), ui::BarButtonItemStyle::Plain,
                                           action("toggleModeButtons:", &Bar::toggleModeButtons, &clippingsButton_));
    clippingsButton_->setTintColor(VoruzaDeviceColor::setupTintColorLight());
    clippingsButton_->setImageInsets({0, 10, 0, -10});
    assignButtonsToNavBar();
    addSubview(customNavBar_);
}

// Makes a new navigation item from the buttons now in the slots. Call it after putting another
// button into a slot, or the bar goes on showing the old one.
void Bar::assignButtonsToNavBar()
{
    auto item = ui::NavigationItem::create();
    item->setLeftBarButtonItems({coverFlowLayoutButton_, waterfallLayoutButton_});
    item->setRightBarButtonItems({favoriteButton_, clippingsButton_});
    customNavBar_->setItems({item}, false);
}

// Returns the button without storing or showing it; the caller does both. Either look runs the
// same action, so a tap during the flash still picks the favourites.
std::shared_ptr<ui::BarButtonItem> Bar::createFavoritesButton(ClipboardFavoritesButton look)
{
    const bool highlighted = look == ClipboardFavoritesButton::Highlighted;
    auto item = ui::BarButtonItem::createWithImage(
        clipboardImage(highlighted ? "clipboardFavoritesIconSelected" : "clipboardButtonFavorites"),
        ui::BarButtonItemStyle::Plain, action("toggleModeButtons:", &Bar::toggleModeButtons, &favoriteButton_));
    item->setTintColor(highlighted ? kGold : VoruzaDeviceColor::setupTintColorLight());
    return item;
}

void Bar::layoutSubviews()
{
    ui::View::layoutSubviews();
    const ui::Rect f = frame();
    customNavBar_->setFrame({0, 0, f.width(), f.height()});
    const ui::Rect b = customNavBar_->bounds();
    // The mask is drawn anew for the current size on each layout pass, as its 12-point top corners
    // must sit at the bar's edges. The bottom radii are 0, which leaves those corners square.
    auto mask = ca::Layer::create();
    mask->setFrame(b);
    mask->setContents(createRoundedMask(b, 12, 12, 0, 0));
    customNavBar_->layer()->setMask(mask);
    customNavBar_->layer()->setMasksToBounds(true);
}

cg::Image Bar::createRoundedMask(const ui::Rect& rect, double radiusTL, double radiusTR, double radiusBL,
                                 double radiusBR)
{
    // The bitmap is rounded up to whole pixels while the path keeps the exact size: a width of
    // 100.5 gives 101 pixels, the last one partly covered. An empty rectangle gives a null image.
    const int w = int(std::ceil(rect.width())), h = int(std::ceil(rect.height()));
    if (w <= 0 || h <= 0)
        return {};
    auto context = cg::BitmapContext::create(w, h, cg::PixelFormat::RGBA8Premultiplied, cg::Origin::BottomLeft);
    if (!context)
        return {};
    // Bottom-up, from the middle of the left edge round the four corners.
    const double x0 = 0, y0 = 0, x1 = rect.width(), y1 = rect.height();
    const double mx = x1 / 2, my = y1 / 2;
    // The origin is at the bottom left, so y1 is the top edge and the top radii belong to the two
    // arcs drawn there. Starting halfway up the left edge, clear of the corners, lets each arc
    // join the next with a straight line.
    cg::Path path;
    path.moveTo(x0, my);
    path.addArcToPoint(x0, y0, mx, y0, radiusBL);
    path.addArcToPoint(x1, y0, x1, my, radiusBR);
    path.addArcToPoint(x1, y1, mx, y1, radiusTR);
    path.addArcToPoint(x0, y1, x0, my, radiusTL);
    path.closeSubpath();
    context->setFillColor({1, 1, 1, 1});
    context->fill(path);
    return context->makeImage();
}

void Bar::setCoverflowLayout()
{
    coverFlowLayoutButton_->setTintColor(kActive);
    waterfallLayoutButton_->setTintColor(VoruzaDeviceColor::setupTintColorMediumLight());
}

void Bar::setWaterfallLayout()
{
    waterfallLayoutButton_->setTintColor(kActive);
    coverFlowLayoutButton_->setTintColor(VoruzaDeviceColor::setupTintColorMediumLight());
}

// A sender other than the cover flow button, null included, picks the waterfall. The tints change
// before the delegate is told, so it finds the bar already in the new state.
void Bar::toggleLayoutButtons(const ui::BarButtonItem* sender)
{
    if (sender == coverFlowLayoutButton_.get()) {
        setCoverflowLayout();
        if (auto d = delegate())
            d->coverflowLayoutSelected();
    } else {
        setWaterfallLayout();
        if (auto d = delegate())
            d->waterfallLayoutSelected();
    }
}

// Reads mode_ and whichever buttons are in the slots now, so it also suits a favourites button
// that has just been rebuilt.
void Bar::applyModeTints()
{
    const bool clippings = mode_ == ClipboardBarMode::Clippings;
    (clippings ? clippingsButton_ : favoriteButton_)->setTintColor(kActive);
    (clippings ? favoriteButton_ : clippingsButton_)->setTintColor(VoruzaDeviceColor::setupTintColorMediumLight());
}

void Bar::setClippingsMode()
{
    mode_ = ClipboardBarMode::Clippings;
    applyModeTints();
}

void Bar::setFavoritesMode()
{
    mode_ = ClipboardBarMode::Favorites;
    applyModeTints();
}

void Bar::toggleModeButtons(const ui::BarButtonItem* sender)
{
    if (sender == clippingsButton_.get()) {
        setClippingsMode();
        if (auto d = delegate())
            d->clippingsModeSelected();
    } else {
        setFavoritesMode();
        if (auto d = delegate())
            d->favoritesModeSelected();
    }
}

// Swaps in a gold button and leaves mode_ alone, so a mode picked during the flash still holds
// when the plain button returns. The timer holds the bar weakly and does not keep it alive for the
// delay.
void Bar::flashHighlightsButton(double delay)
{
    favoriteButton_ = createFavoritesButton(ClipboardFavoritesButton::Highlighted);
    assignButtonsToNavBar();
    ns::RunLoop::main().performSelector(
        ns::Selector::weak(std::static_pointer_cast<Bar>(shared_from_this()), "finishHighlight", &Bar::finishHighlight),
        std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(delay)));
}

void Bar::finishHighlight()
{
    favoriteButton_ = createFavoritesButton(ClipboardFavoritesButton::Plain);
    // The plain button's light tint vanishes on the bar: the mode's own tints come back with it.
    applyModeTints();
    assignButtonsToNavBar();
}

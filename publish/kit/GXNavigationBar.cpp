/*
 * Builds a navigation bar with its own colour layer, progress line and placing of custom item
 * views. create sets the frame and then runs setUp, which refreshes the style shared by the class,
 * records the item appearance, applies the colours and adds the progress line. From then on
 * layoutSubviews puts the extra layer, the line and the item views back in place after each base
 * layout. setProgress and layoutSubviews use progressBar_ unchecked, so setUp must come before
 * both.
 */
#include "publish/kit/GXNavigationBar.h"

#include "platform/ca/Layer.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXKitConstants.h"
#include "publish/kit/base/GXLocalization.h"

#include <cmath>

namespace {

constexpr double kItemInset = 5;
constexpr double kItemGap = 8;
constexpr double kProgressHeight = 2;

// The three values every bar of the class shares, made again by each new bar.
struct KitStyle {
    cg::Color barTint{1, 1, 1, 0.33};
    // Falls back to the bold system font when the named one can't be had.
    cg::Font titleFont = cg::Font::fontWithName("HelveticaNeue-Medium", 17).value_or(cg::Font::boldSystemFont(17));
    cg::Color titleColor{24 / 255.0, 24 / 255.0, 24 / 255.0, 1};
};

KitStyle& kitStyle()
{
    // Created on first use and shared by all bars; setUp writes to it and resetColors reads it.
    static KitStyle style;
    return style;
}

} // namespace

std::shared_ptr<GXNavigationBar> GXNavigationBar::create(const ui::Rect& frame)
{
    auto bar = make<GXNavigationBar>();
    bar->setOpaque(false);
    // A frame without height takes the standard one. The frame is set before setUp because the
    // hairline search gives up on a bar of zero width.
    bar->setFrame(frame.size.height > 0 ? frame : ui::Rect{frame.origin.x, frame.origin.y, frame.size.width, kHeight});
    bar->setUp();
    return bar;
}

void GXNavigationBar::setUp(GXBarColors colors)
{
    // Must precede resetColors below, which reads these values.
    kitStyle() = KitStyle();
    // The back arrow keeps its whole width as the left cap, so it is never stretched.
    if (cg::Image back = ui::imageNamed("back", GXKitBundle::bundle())) {
        back = back.resizableImageWithCapInsets({0, back.size().width, 0, 0});
        setBackIndicatorImage(back);
        setBackIndicatorTransitionMaskImage(back);
    }
    // A bar of a class with a look of its own records neither the kit's item look nor takes the kit's colours: its
    // recording here would come after, and so win over, the look its class installed.
    if (colors == GXBarColors::Kit) {
        auto items = ui::BarButtonItem::appearanceWhenContainedIn<GXNavigationBar>();
        items.setBackgroundImage(ui::imageNamed("empty"), ui::ControlStateNormal, ui::BarMetrics::Default);
        cg::TextAttributes title;
        title.font = cg::Font::systemFont(14);
        items.setTitleTextAttributes(title, ui::ControlStateNormal);
        items.setBackButtonTitlePositionAdjustment({-5, -1.5}, ui::BarMetrics::Default);
        resetColors();
    }
    (void)backgroundView(); // the hairline is there from the start, for the walk below
    adjustHairlineForNavigationBar(*this);
    progressBar_ = ui::View::create();
    progressBar_->setBackgroundColor(cg::Color{43 / 255.0, 173 / 255.0, 25 / 255.0, 1});
    progressBar_->setUserInteractionEnabled(false);
    // The line starts without size: setProgress gives it a width, layoutSubviews its place and
    // height.
    addSubview(progressBar_);
}

std::shared_ptr<ca::Layer> GXNavigationBar::colorLayer()
{
    if (!colorLayer_) {
        colorLayer_ = ca::Layer::create();
    }
    return colorLayer_;
}

cg::Color GXNavigationBar::obscureLayerBackgroundColor()
{
    // A layer with no colour set reads as fully transparent black.
    return colorLayer()->backgroundColor().value_or(cg::Color{0, 0, 0, 0});
}

void GXNavigationBar::setObscureLayerBackgroundColor(cg::Color color)
{
    colorLayer()->setBackgroundColor(color);
}

double GXNavigationBar::obscureLayerOpacity()
{
    return colorLayer()->opacity();
}

void GXNavigationBar::setObscureLayerOpacity(double opacity)
{
    // Kept in single precision, as the layer's opacity is on the platform.
    colorLayer()->setOpacity(static_cast<float>(opacity));
}

void GXNavigationBar::setProgress(double progress)
{
    const ui::Rect f = progressBar_->frame();
    // Only the width changes. On a 320-point bar, 0.25 gives a line of 80 points.
    progressBar_->setFrame({f.minX(), f.minY(), bounds().width() * progress, f.height()});
}

void GXNavigationBar::resetColors()
{
    const KitStyle& style = kitStyle();
    cg::TextAttributes title;
    title.foregroundColor = style.titleColor;
    title.font = style.titleFont;
    setTitleTextAttributes(title);
    setBarTintColor(style.barTint);
    setObscureLayerBackgroundColor(cg::Color{1, 1, 1, 1});
    setObscureLayerOpacity(0.75);
    setTintColor(FolivoColor::folivoBlueColor());
}

void GXNavigationBar::adjustHairlineForNavigationBar(ui::NavigationBar& bar)
{
    setHairlineAlpha(kHairlineAlpha, bar);
}

void GXNavigationBar::setHairlineAlpha(double alpha, ui::NavigationBar& bar)
{
    const double width = bar.bounds().width();
    if (width == 0) {
        return;
    }
    auto top = bar.topItem();
    // The title view is ruled out by identity, since it could itself be a wide, flat image view.
    const ui::View* titleView = top ? top->titleView().get() : nullptr;
    for (const auto& child : bar.subviews()) {
        for (const auto& grandchild : child->subviews()) {
            auto* image = dynamic_cast<ui::ImageView*>(grandchild.get());
            if (!image || image == titleView) {
                continue;
            }
            const ui::Rect f = image->frame();
            // The hairline is recognised by shape alone: in a 320-point bar, an image view of 320
            // by 0.5 qualifies. The search stops at the first match.
            if (f.width() >= width && f.height() <= 1) {
                image->setAlpha(alpha);
                return;
            }
        }
    }
}

void GXNavigationBar::layoutSubviews()
{
    ui::NavigationBar::layoutSubviews();
    const ui::Rect b = bounds();
    const ui::Rect p = progressBar_->frame();
    // Keeps the width that setProgress left and pins the line to the bottom edge: in a 44-point
    // bar it sits at y 42.
    progressBar_->setFrame({0, b.height() - kProgressHeight, p.width(), kProgressHeight});
    bringSubviewToFront(progressBar_.get());
    const double status = GXStatusHeight();
    auto colour = colorLayer();
    // With a status height of 20 and a 44-point bar, the layer runs from y -20 and is 64 high, so
    // it fills the area behind the status bar too.
    colour->setFrame({0, -status, b.width(), b.height() + status});
    // The index is capped by the number of sublayers, so a layer that has none yet gets it at 0
    // instead of out of range.
    layer()->insertSublayer(colour, std::min<std::size_t>(1, layer()->sublayers().size()));
    auto top = topItem();
    if (!top) {
        return;
    }
    // Views 30 and 40 wide land at x 5 and x 43 (5 + 30 + 8). Items without a custom view are
    // skipped and use up no space.
    double x = kItemInset;
    for (const auto& item : top->leftBarButtonItems()) {
        const auto& view = item->customView();
        if (!view) {
            continue;
        }
        const ui::Rect f = view->frame();
        view->setFrame({x, f.minY(), f.width(), f.height()});
        x = view->frame().maxX() + kItemGap;
    }
    // Mirrored from the right edge, so the first item is the outermost. In a 320-point bar a
    // 30-point view sits at x 285, and the next one ends at 277.
    x = b.width() - kItemInset;
    for (const auto& item : top->rightBarButtonItems()) {
        const auto& view = item->customView();
        if (!view) {
            continue;
        }
        const ui::Rect f = view->frame();
        view->setFrame({x - f.width(), f.minY(), f.width(), f.height()});
        x = view->frame().minX() - kItemGap;
    }
}

#include "app/tools/base/BasePopoverMenuBackgroundView.h"

#include "app/drawing/tests/ImageFixtures.h"
#include "platform/ca/Compositor.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kW = 320, kH = 480;

struct Placement {
    const char* name;
    unsigned long direction;
    double offset;
    ui::Rect body;
    double rotation;
    ui::Point centre;
};

// Through the arrow's frame: where its unrotated 20 x 12 box is centred and how it is turned.
ui::Point centreOf(const ui::View& view)
{
    return view.center();
}

TEST(BasePopoverMenuBackgroundViewTest, BodyAndArrowFollowTheDirectionAndTheOffsetIsClampedByTheLeadingEdge)
{
    const Placement table[] = {
        {"up", 1, 0, {0, 12, 320, 468}, 0, {160, 6}},
        {"up, far left", 1, -200, {0, 12, 320, 468}, 0, {11 + 10, 6}},
        // The far clamp holds the arrow's far side 11 points from the body's end: the leading edge at W - 11 - 20.
        {"up, far right", 1, 400, {0, 12, 320, 468}, 0, {289 + 10, 6}},
        {"down", 2, 0, {0, 0, 320, 468}, std::numbers::pi, {160, 474}},
        {"left", 4, 0, {12, 0, 308, 480}, 3 * std::numbers::pi / 2, {6, 240}},
        {"right", 8, 0, {0, 0, 308, 480}, std::numbers::pi / 2, {314, 240}},
        {"none", 0, 0, {0, 0, 0, 0}, 0, {0, 0}},
        {"both up and down", 3, 0, {0, 0, 0, 0}, 0, {0, 0}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        auto view = BasePopoverMenuBackgroundView::initWithFrame({0, 0, kW, kH});
        view->setArrowDirection(static_cast<ui::PopoverArrowDirection>(row.direction));
        view->setArrowOffset(row.offset);
        view->layoutIfNeeded();
        EXPECT_EQ(view->body()->frame(), row.body);
        EXPECT_EQ(view->arrow()->transform(), ui::AffineTransform::rotation(row.rotation));
        EXPECT_NEAR(centreOf(*view->arrow()).x, row.centre.x, 1e-9);
        EXPECT_NEAR(centreOf(*view->arrow()).y, row.centre.y, 1e-9);
        EXPECT_EQ(view->arrow()->bounds().size, (ui::Size{20, 12}));
    }
    // The offset 0 places the arrow's left edge at 150.
    auto up = BasePopoverMenuBackgroundView::initWithFrame({0, 0, kW, kH});
    up->setArrowDirection(ui::PopoverArrowDirectionUp);
    up->layoutIfNeeded();
    EXPECT_EQ(up->arrow()->frame().origin.x, 150);

    const auto viewClass = BasePopoverMenuBackgroundView::viewClass();
    EXPECT_EQ(viewClass.name, "BasePopoverMenuBackgroundView");
    EXPECT_EQ(viewClass.arrowBase, 20);
    EXPECT_EQ(viewClass.arrowHeight, 12);
    EXPECT_EQ(viewClass.contentViewInsets, (ui::EdgeInsets{0, 0, 0, 0}));
    EXPECT_STREQ(viewClass.make()->className(), "BasePopoverMenuBackgroundView");
}

TEST(BasePopoverMenuBackgroundViewTest, TheVeilCoversTheTopMostControllersViewWhereverTheBackgroundSits)
{
    ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
    auto window = ui::Window::create({0, 0, 1024, 768});
    auto root = ui::ViewController::create();
    root->view()->setFrame({0, 0, 1024, 768});
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto holder = ui::View::create({100, 40, 600, 600});
    root->view()->addSubview(holder);
    auto view = BasePopoverMenuBackgroundView::initWithFrame({30, 50, kW, kH});
    holder->addSubview(view);
    EXPECT_EQ(view->background()->frame(), (ui::Rect{-30, -50, 1024, 768})) << "at creation: the screen";
    for (const ui::Point at : {ui::Point{30, 50}, ui::Point{-80, 300}}) {
        view->setFrame({at.x, at.y, kW, kH});
        view->setNeedsLayout();
        view->layoutIfNeeded();
        EXPECT_EQ(view->background()->frame(), (ui::Rect{-(at.x + 100), -(at.y + 40), 1024, 768}));
    }
    EXPECT_DOUBLE_EQ(view->background()->alpha(), 0.2);
    window->setHidden(true);
}

// Cairo alone: the veil, the rounded body and the round-tipped arrow turned onto its side.
cg::Image reference(unsigned long direction, double w, double h)
{
    auto context = cg::BitmapContext::create(int(w), int(h), cg::PixelFormat::BGRA8Premultiplied, cg::Origin::TopLeft);
    cairo_t* cr = context->cairo();
    cairo_set_source_rgba(cr, 0, 0, 0, 0.2);
    cairo_paint(cr);
    const double grey = 0xF1 / 255.0, arrowH = 12, base = 20, radius = 11;
    double bx = 0, by = 0, bw = w, bh = h;
    switch (direction) {
    case 1:
        by = arrowH, bh = h - arrowH;
        break;
    case 2:
        bh = h - arrowH;
        break;
    case 4:
        bx = arrowH, bw = w - arrowH;
        break;
    default:
        bw = w - arrowH;
        break;
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, bx + bw - radius, by + radius, radius, -std::numbers::pi / 2, 0);
    cairo_arc(cr, bx + bw - radius, by + bh - radius, radius, 0, std::numbers::pi / 2);
    cairo_arc(cr, bx + radius, by + bh - radius, radius, std::numbers::pi / 2, std::numbers::pi);
    cairo_arc(cr, bx + radius, by + radius, radius, std::numbers::pi, 3 * std::numbers::pi / 2);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, grey, grey, grey, 1);
    cairo_fill(cr);

    // The arrow's own box, centred where the layout puts it and turned about its centre.
    const double a = direction <= 2 ? std::round(w / 2 - base / 2) : std::round(h / 2 - base / 2);
    double cx = 0, cy = 0, turn = 0;
    switch (direction) {
    case 1:
        cx = a + base / 2, cy = arrowH / 2;
        break;
    case 2:
        cx = a + base / 2, cy = h - arrowH / 2, turn = std::numbers::pi;
        break;
    case 4:
        cx = arrowH / 2, cy = a + base / 2, turn = 3 * std::numbers::pi / 2;
        break;
    default:
        cx = w - arrowH / 2, cy = a + base / 2, turn = std::numbers::pi / 2;
        break;
    }
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, turn);
    cairo_translate(cr, -base / 2, -arrowH / 2);
    // The tip: a circle of radius 5 touching both sides, found from the half angle at the apex.
    const double tip = 5, half = std::atan2(base / 2, arrowH);
    const double centreY = tip / std::sin(half);
    const double side = tip / std::tan(half);
    const double ux = (base / 2) / std::hypot(base / 2, arrowH), uy = arrowH / std::hypot(base / 2, arrowH);
    cairo_move_to(cr, 0, arrowH);
    cairo_line_to(cr, base, arrowH);
    cairo_line_to(cr, base / 2 + side * ux, side * uy);
    cairo_arc_negative(cr, base / 2, centreY, tip, std::atan2(side * uy - centreY, side * ux),
                       std::atan2(side * uy - centreY, -side * ux));
    cairo_line_to(cr, 0, arrowH);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, grey, grey, grey, 1);
    cairo_fill(cr);
    cairo_restore(cr);
    return context->makeImage();
}

int maxDifference(const cg::Image& a, const cg::Image& b)
{
    const cg::Image x = a.converted(cg::PixelFormat::BGRA8Premultiplied);
    const cg::Image y = b.converted(cg::PixelFormat::BGRA8Premultiplied);
    if (x.width() != y.width() || x.height() != y.height())
        return 255;
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const std::uint8_t* p = x.data() + row * x.bytesPerRow();
        const std::uint8_t* q = y.data() + row * y.bytesPerRow();
        for (int i = 0; i < x.width() * 4; ++i)
            worst = std::max(worst, std::abs(int(p[i]) - int(q[i])));
    }
    return worst;
}

TEST(BasePopoverMenuBackgroundViewTest, EachDirectionDrawsAsCairoDrawsTheSameBodyAndArrow)
{
    ui::Screen::mainScreen()->setBounds({0, 0, kW, kH});
    for (const auto& [direction, name] : {std::pair{1UL, "up"}, {2UL, "down"}, {4UL, "left"}, {8UL, "right"}}) {
        SCOPED_TRACE(name);
        auto view = BasePopoverMenuBackgroundView::initWithFrame({0, 0, kW, kH});
        view->setArrowDirection(static_cast<ui::PopoverArrowDirection>(direction));
        view->layoutIfNeeded();
        const cg::Image drawn = ca::Compositor::renderImage(*view->layer());
        const cg::Image expected = reference(direction, kW, kH);
        image_testing::writePng(drawn, std::string("menu_popover_") + name);
        image_testing::writePng(expected, std::string("menu_popover_") + name + "_cairo");
        EXPECT_LE(maxDifference(drawn, expected), 2);
    }
}

} // namespace

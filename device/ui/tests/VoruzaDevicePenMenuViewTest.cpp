/*
 * Checks the ring of pen nodes on its own, with a recording delegate in place of the controller:
 * where the nodes sit, which are shown, how they animate, how touches select them and what they
 * paint. Tests choose the visible nodes with showOnly(), then call ring() to force a layout, and
 * advance simulated time to step through animations. The delegate's list of calls gives the exact
 * order in which the menu reports touches and asks for popovers. The painting tests render the
 * window to an image and read its pixels.
 */
#include "PenMenuFixture.h"

#include "platform/graphics/Path.h"

#include <algorithm>
#include <cmath>

namespace {

class PenMenuViewTest : public PenMenuFixture {
protected:
    void SetUp() override
    {
        PenMenuFixture::SetUp();
        menu = VoruzaDevicePenMenuView::create();
        menu->setFrame({0, 0, 1024, 768});
        menu->setDelegate(delegate);
        window->addSubview(menu);
    }
    // Each visible node's offset from the centre, by type.
    std::vector<std::pair<VoruzaDevicePenMenuNodeType, ui::Point>> ring()
    {
        // The pen double's flags are plain fields, so the menu hears nothing when a test changes
        // them. Marking the layout as needed makes it look at the pen again.
        menu->setNeedsLayout();
        menu->layoutIfNeeded();
        std::vector<std::pair<VoruzaDevicePenMenuNodeType, ui::Point>> nodes;
        // Offsets are measured from (512, 384), the middle of the 1024 by 768 menu, with y growing
        // downwards.
        for (const auto& node : menu->allNodeButtons())
            if (!node->isHidden())
                nodes.push_back(
                    {menu->nodeTypeForNodeButton(node.get()), {node->center().x - 512, node->center().y - 384}});
        return nodes;
    }
    // Types 0 to 3 are the custom nodes and 4 is the colour node; each has its own hidden flag.
    // Type 5, the clipboard node, has none: listing it has no effect here, and it appears when a
    // pen is connected and cloudPen is true.
    void showOnly(std::vector<VoruzaDevicePenMenuNodeType> types, bool cloudPen)
    {
        auto shown = [&](VoruzaDevicePenMenuNodeType t) {
            return std::find(types.begin(), types.end(), t) != types.end();
        };
        menu->setColorNodeHidden(!shown(VoruzaDevicePenMenuNodeTypeColor));
        menu->setCustomNode1Hidden(!shown(0));
        menu->setCustomNode2Hidden(!shown(1));
        menu->setCustomNode3Hidden(!shown(2));
        menu->setCustomNode4Hidden(!shown(3));
        pen->plugin->cirraneCompatible = cloudPen;
    }
    ui::Point centreOf(VoruzaDevicePenMenuNodeType type) const { return menu->nodeButtonForNodeType(type)->center(); }

    std::shared_ptr<RecordingMenuDelegate> delegate = std::make_shared<RecordingMenuDelegate>();
    std::shared_ptr<VoruzaDevicePenMenuView> menu;
};

TEST_F(PenMenuViewTest, TheRingForNoneToSixNodes)
{
    // The pen stays connected through the cases, so cloudPen alone decides whether the clipboard
    // node joins the ring.
    pen->connect();
    // Both are horizontal parts of a radius at 30 degrees: 60 × cos 30° = 51.96 for three nodes
    // and 90 × cos 30° = 77.94 for six.
    const double s = 51.96, t = 77.94;
    struct Case {
        std::vector<VoruzaDevicePenMenuNodeType> shown;
        bool cloudPen;
        // In ring order: type and offset from the centre before truncation.
        std::vector<std::pair<VoruzaDevicePenMenuNodeType, ui::Point>> expected;
    };
    // One node sits in the middle. Two or three use a radius of 60, four use 70 and six use 90,
    // evenly spaced. With six, neighbours are 60 degrees apart and go clockwise from the top as 0,
    // 5, 3, 1, 2, 4, so ring order is not type order.
    const std::vector<Case> cases = {
        {{}, false, {}},
        {{3}, false, {{3, {0, 0}}}},
        {{VoruzaDevicePenMenuNodeTypeClipboard}, true, {{5, {0, 0}}}},
        {{0, 4}, false, {{0, {60, 0}}, {4, {-60, 0}}}},
        {{0, 1, 4}, false, {{0, {s, -30}}, {1, {0, 60}}, {4, {-s, -30}}}},
        {{0, 3, 4, 5}, true, {{0, {0, -70}}, {5, {70, 0}}, {3, {0, 70}}, {4, {-70, 0}}}},
        {{0, 1, 2, 3, 4, 5},
         true,
         {{0, {0, -90}}, {5, {t, -45}}, {3, {t, 45}}, {1, {0, 90}}, {2, {-t, 45}}, {4, {-t, -45}}}},
    };
    for (const auto& c : cases) {
        showOnly(c.shown, c.cloudPen);
        auto nodes = ring();
        // A wrong count stops the test here, before positions of nodes that may be hidden are
        // compared.
        ASSERT_EQ(nodes.size(), c.expected.size()) << c.expected.size() << " nodes";
        for (const auto& [type, offset] : c.expected) {
            // For example, 512 + 77.94 = 589.94 is cut to 589, an offset of 77 that is 0.94 from
            // the exact value.
            const auto p = centreOf(type);
            // Centres are truncated to whole points, so the exact offsets are met within one point.
            EXPECT_NEAR(p.x - 512, offset.x, 1) << "type " << type << " of " << c.expected.size();
            EXPECT_NEAR(p.y - 384, offset.y, 1) << "type " << type << " of " << c.expected.size();
            EXPECT_EQ(p.x, std::trunc(p.x));
            EXPECT_EQ(p.y, std::trunc(p.y));
        }
    }
}

TEST_F(PenMenuViewTest, TheClipboardNodeFollowsThePenAndTheCloud)
{
    showOnly({0, 4, 5}, false);
    ring();
    EXPECT_TRUE(menu->clipboardButton()->isHidden()) << "no pen";
    pen->connect();
    ring();
    EXPECT_TRUE(menu->clipboardButton()->isHidden()) << "a pen without the cloud";
    pen->plugin->cirraneCompatible = true;
    // The hub's support affects whether the node is enabled, not whether it is shown: the ring
    // still counts three nodes, 0, 4 and 5.
    hub.supportsClipboard = false;
    EXPECT_EQ(ring().size(), 3u);
    EXPECT_FALSE(menu->clipboardButton()->isHidden());
    EXPECT_FALSE(menu->clipboardButton()->isEnabled()) << "the cloud lacks the service";
    hub.supportsClipboard = true;
    ring();
    EXPECT_TRUE(menu->clipboardButton()->isEnabled());
}

TEST_F(PenMenuViewTest, TypesAndButtonsMapBothWays)
{
    for (VoruzaDevicePenMenuNodeType t : {0ul, 1ul, 2ul, 4ul, 5ul})
        EXPECT_EQ(menu->nodeTypeForNodeButton(menu->nodeButtonForNodeType(t).get()), t);
    // Type 3 and the unknown types share custom button 4, so the mapping can be reversed for types
    // 0 to 5 but not beyond.
    for (VoruzaDevicePenMenuNodeType t : {3ul, 6ul, 7ul, 1000ul})
        EXPECT_EQ(menu->nodeButtonForNodeType(t), menu->customButton4()) << t;
    EXPECT_EQ(menu->nodeTypeForNodeButton(nullptr), 3u);
    // With nothing selected, the rectangle is an empty one grown by the usual 8 on each side,
    // hence 16 by 16 around the origin.
    EXPECT_EQ(menu->nodePositionRectForSelectedNode(), (ui::Rect{-8, -8, 16, 16}));
    EXPECT_FALSE(menu->colorButton()->themeBasedColorSettings());
    EXPECT_TRUE(menu->clipboardButton()->themeBasedColorSettings());
    // Automation finds the two fixed nodes by identifier; the custom ones carry none.
    EXPECT_EQ(menu->colorButton()->accessibilityIdentifier(), std::optional<std::string>("voruzaPenMenuColorButton"));
    EXPECT_EQ(menu->clipboardButton()->accessibilityIdentifier(),
              std::optional<std::string>("voruzaPenMenuClipboardButton"));
    for (VoruzaDevicePenMenuNodeType t : {0ul, 1ul, 2ul, 3ul})
        EXPECT_EQ(menu->nodeButtonForNodeType(t)->accessibilityIdentifier(), std::nullopt) << t;
}

TEST_F(PenMenuViewTest, ShowingGrowsEveryNodeThroughAnOvershootAndHidingShrinksThem)
{
    showOnly({0, 4}, false);
    ring();
    bool done = false;
    // Showing has two phases: growth to 1.1, then settling at full size. As the model takes each
    // phase's end value when the phase starts, the transform reads 1.1 before any time has passed.
    menu->showAnimated(VoruzaDevicePenMenuView::Animate::Yes, [&](bool finished) { done = finished; });
    const auto& node = *menu->colorButton();
    EXPECT_EQ(node.transform(), ui::AffineTransform::scale(1.1, 1.1)) << "the model is at the overshoot at once";
    // This passes the end of the growth, so the model already holds the settled size while the
    // completion still waits for the second phase.
    app.advance(0.091);
    EXPECT_EQ(node.transform(), ui::AffineTransform::identity());
    EXPECT_FALSE(done);
    app.advance(0.061);
    EXPECT_TRUE(done);
    const auto centre = node.center();

    done = false;
    menu->hideAnimated(VoruzaDevicePenMenuView::Animate::Yes, [&](bool finished) { done = finished; });
    // Hiding runs the phases the other way round, the short one first, so the two steps are
    // swapped.
    app.advance(0.061);
    app.advance(0.091);
    EXPECT_TRUE(done);
    EXPECT_EQ(node.transform(), ui::AffineTransform::scale(0.01, 0.01));
    EXPECT_EQ(node.alpha(), 0);
    EXPECT_EQ(node.center(), centre) << "each node shrinks about its own centre";
}

TEST_F(PenMenuViewTest, TouchesSelectUnselectAndReselect)
{
    showOnly({0, 4}, false);
    ring();
    menu->showAnimated(VoruzaDevicePenMenuView::Animate::No, nullptr);
    // The centres are read before any selection and stay valid as touch points, because nodes
    // shrink and grow about their own centres.
    const auto colour = menu->colorButton()->center();
    const auto custom = menu->customButton1()->center();

    // A tap selects the colour node: the other shrinks, the popover is asked for.
    fingers->tap(colour);
    // 0.2 s outlasts both animation phases, about 0.15 s together, so the other node has fully
    // shrunk.
    app.advance(0.2);
    EXPECT_EQ(menu->selectedNode(), menu->colorButton());
    EXPECT_TRUE(menu->colorButton()->isSelected());
    EXPECT_EQ(menu->customButton1()->alpha(), 0);
    EXPECT_EQ(menu->colorButton()->alpha(), 1);
    EXPECT_EQ(delegate->presentedRect, (ui::Rect{colour.x - 45, colour.y - 45, 90, 90}));
    // Pressing an unselected node asks for its content and popover on the way down, before the
    // release is reported.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"down 4", "has 4", "present 4", "up 4"}));

    // Down on the selected node unselects it and the others grow back; up inside reselects it.
    delegate->calls.clear();
    int f = fingers->down(colour);
    EXPECT_FALSE(menu->selectedNode());
    // The regrowth has just begun, so the model stands at the overshoot.
    EXPECT_EQ(menu->customButton1()->transform(), ui::AffineTransform::scale(1.1, 1.1));
    fingers->up(f);
    EXPECT_EQ(menu->selectedNode(), menu->colorButton());
    // On a node that was selected, the press merely unselects. The content and popover are asked
    // for after "up", the reverse of the order for a first tap.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"down 4", "up 4", "has 4", "present 4"}));

    // Up outside leaves it unselected.
    app.advance(0.2);
    delegate->calls.clear();
    f = fingers->down(colour);
    // 200 points each way is far outside the node, so the release counts as outside and no "up" is
    // reported.
    fingers->move(f, {colour.x + 200, colour.y + 200});
    fingers->up(f);
    EXPECT_FALSE(menu->selectedNode());
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"down 4", "moved 4"}));

    // A node without content selects nothing but still reports down and up.
    app.advance(0.2);
    // The advance lets the custom node grow back before it is tapped.
    delegate->calls.clear();
    // This is node type 0, custom node 1, and not a false value.
    delegate->withoutContent = 0;
    fingers->tap(custom);
    EXPECT_FALSE(menu->selectedNode());
    // The content is asked about twice, on the press and again after the release, because the
    // first answer left the node unselected.
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"down 0", "has 0", "up 0", "has 0"}));
}

TEST_F(PenMenuViewTest, HidingWithASelectionShrinksOnlyTheSelectedNode)
{
    showOnly({0, 4}, false);
    ring();
    menu->showAnimated(VoruzaDevicePenMenuView::Animate::No, nullptr);
    menu->selectNodeWithNodeType(VoruzaDevicePenMenuNodeTypeColor);
    app.advance(0.2);
    // Selecting the colour node has already brought this alpha to 0. A value of 0.5 cannot come
    // from either animation's end, so finding it unchanged shows that hiding did not touch the
    // node.
    menu->customButton1()->setAlpha(0.5); // marks the other node: hiding must leave it alone
    bool done = false;
    menu->hideAnimated(VoruzaDevicePenMenuView::Animate::Yes, [&](bool finished) { done = finished; });
    app.advance(0.2);
    EXPECT_TRUE(done);
    EXPECT_FALSE(menu->selectedNode());
    EXPECT_FALSE(menu->colorButton()->isSelected());
    EXPECT_EQ(menu->colorButton()->alpha(), 0);
    EXPECT_EQ(menu->customButton1()->alpha(), 0.5);
}

} // namespace

namespace {

TEST_F(PenMenuViewTest, SixNodesAtRestArePaintedInTheirFills)
{
    pen->connect();
    pen->plugin->cirraneCompatible = true;
    showOnly({0, 1, 2, 3, 4, 5}, true);
    const cg::Color accent{1, 50 / 255.0, 29 / 255.0, 1};
    for (const auto& node : menu->allNodeButtons()) {
        auto a = VoruzaDeviceNodeAppearance::create();
        a->setBackgroundColor(cg::Color{1, 1, 1, 1});
        // The selected fill is far from white, so a node painted as selected would fail the pixel
        // check.
        a->setSelectedBackgroundColor(accent);
        a->setInnerBorderColor(cg::Color{0.8, 0.8, 0.8, 1});
        a->setInnerBorderSize(1.0);
        node->setAppearance(a);
    }
    ring();
    menu->showAnimated(VoruzaDevicePenMenuView::Animate::No, nullptr);
    app.advance(0.3);
    writePng("pen_menu_six_nodes.png");
    // Scale 1 gives one pixel per point, so node centres index the image directly. The fixed RGBA
    // order lets pixel() read red, green and blue from the first three bytes.
    const cg::Image shot =
        ca::Compositor::renderImage(*window->layer(), 1).converted(cg::PixelFormat::RGBA8Premultiplied);
    auto pixel = [&](ui::Point p) {
        const auto* px = shot.row(static_cast<int>(p.y)) + 4 * static_cast<int>(p.x);
        return std::vector<int>{px[0], px[1], px[2]};
    };
    for (const auto& node : menu->allNodeButtons())
        EXPECT_EQ(pixel(node->center()), (std::vector<int>{255, 255, 255})) << menu->nodeTypeForNodeButton(node.get());
    // Six circles of radius 37 on a ring of radius 90 leave 90 - 37 = 53 points free around the
    // middle, so this pixel shows the ground.
    EXPECT_EQ(pixel({512, 384}), (std::vector<int>{248, 245, 238})) << "the window between the nodes";
}

} // namespace

namespace {

// A node's circle against cairo's own antialiased circle on the same ground, away from the rim.
TEST_F(PenMenuViewTest, ANodeCircleMatchesCairosCircleOffTheRim)
{
    // A lone node sits exactly at (512, 384), where the reference circle is drawn.
    showOnly({4}, false);
    auto a = VoruzaDeviceNodeAppearance::create();
    a->setBackgroundColor(cg::Color{1, 1, 1, 1});
    menu->colorButton()->setAppearance(a);
    ring();
    menu->showAnimated(VoruzaDevicePenMenuView::Animate::No, nullptr);
    app.advance(0.3);
    const cg::Image shot =
        ca::Compositor::renderImage(*window->layer(), 1).converted(cg::PixelFormat::RGBA8Premultiplied);

    // A top-left origin makes row y of the reference match row y of the rendered window.
    auto reference = cg::BitmapContext::create(1024, 768, cg::PixelFormat::RGBA8Premultiplied, cg::Origin::TopLeft);
    reference->setFillColor(cg::Color{0.97, 0.96, 0.93, 1});
    reference->fillRect({0, 0, 1024, 768});
    reference->setFillColor(cg::Color{1, 1, 1, 1});
    cg::Path circle;
    circle.addEllipse({512 - 37, 384 - 37, 74, 74});
    reference->beginPath();
    reference->addPath(circle);
    reference->fillPath();
    const cg::Image expected = reference->makeImage();

    int worst = 0, compared = 0;
    // The box reaches 13 pixels beyond the circle's radius of 37, so both the fill and the ground
    // are compared. Of its 10,000 pixels, roughly 700 fall in the skipped band around the rim.
    for (int y = 384 - 50; y < 384 + 50; ++y)
        for (int x = 512 - 50; x < 512 + 50; ++x) {
            // The added 0.5 measures from the pixel's middle and not from its corner.
            const double d = std::hypot(x + 0.5 - 512, y + 0.5 - 384);
            if (std::abs(d - 37) < 1.5)
                continue; // the rim itself may differ by the antialiasing of either
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(shot.row(y)[4 * x + c] - expected.row(y)[4 * x + c]));
            ++compared;
        }
    // Two levels per channel are allowed for differences in colour rounding.
    EXPECT_LE(worst, 2) << compared << " pixels compared";
}

} // namespace

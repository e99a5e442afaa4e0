/*
 * Exercises the view base class: its backing layer, the subview tree and hit testing, move
 * notices, layout passes, block animations, and drawing into images. Small view subclasses write
 * each hook call into a log, so one comparison checks both the order and the absence of extra
 * calls. Tests that depend on later turns or on time hold an application scope and advance its
 * clock by hand. The last two render views and compare single pixels, with points doubled because
 * the screen's scale is 2.
 */
#include "platform/ui/kernel/View.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ViewTree.h"
#include "platform/ui/kernel/Window.h"

#include "platform/graphics/testing/PngPixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>

#include "platform/ca/Compositor.h"
#include "platform/foundation/testing/RemoveTree.h"

using namespace ui;

namespace {

const Color kWhite{1, 1, 1, 1}, kRed{1, 0, 0, 1}, kBlue{0, 0, 1, 1}, kGreen{0, 1, 0, 1};

// Builds a view that is one flat colour, so a sampled pixel tells which view was drawn there.
std::shared_ptr<View> colored(const Rect& frame, Color color)
{
    auto v = View::create(frame);
    v->setBackgroundColor(color);
    return v;
}

// Writes its name to a shared log on each layout. The log is a borrowed pointer, so the vector
// must outlive the view, and layoutSubviews uses it unchecked, so instances have to come from
// create.
struct LayoutRecorder : View {
    std::vector<std::string>* log = nullptr;
    std::string name;
    static std::shared_ptr<LayoutRecorder> create(std::vector<std::string>* log, std::string name)
    {
        auto v = make<LayoutRecorder>();
        v->log = log;
        v->name = std::move(name);
        return v;
    }
    void layoutSubviews() override { log->push_back(name); }
};

// Draws its own content instead of having a background, and only in its top-left quarter, so that
// a pixel from the rest shows whether undrawn parts stay clear.
struct Diagonal : View {
    static std::shared_ptr<Diagonal> create(const Rect& frame)
    {
        auto v = make<Diagonal>();
        v->setFrame(frame);
        return v;
    }
    // Declares that the class draws for itself, alongside the drawRect override.
    bool implementsDrawRect() const override { return true; }
    void drawRect(const Rect& rect) override
    {
        auto* ctx = graphicsGetCurrentContext();
        ctx->setFillColor(kGreen);
        // For a view of 20 by 20 this fills 10 by 10 points.
        ctx->fillRect({0, 0, rect.width() / 2, rect.height() / 2}); // top-left quarter
    }
};

// A view backed by a layer class of its own, counting how often it is asked.
struct OwnLayer : View {
    // An empty type of its own, so that a dynamic cast can tell this layer from a plain one.
    struct Marked : ca::Layer {};
    static std::shared_ptr<OwnLayer> create(const Rect& frame)
    {
        auto v = make<OwnLayer>();
        v->setFrame(frame);
        return v;
    }
    ca::LayerPtr layerClass() const override
    {
        ++asked;
        return std::make_shared<Marked>();
    }
    // Mutable because the hook that counts is const.
    mutable int asked = 0;
};

} // namespace

TEST(ViewTest, TheLayerClassHookMakesTheBackingLayerOnce)
{
    auto v = OwnLayer::create({0, 0, 30, 20});
    auto parent = View::create({0, 0, 100, 100});
    parent->addSubview(v);
    EXPECT_TRUE(dynamic_cast<OwnLayer::Marked*>(v->layer().get()));
    // Still 1 after the frame was set, the view was added and its layer was read, so none of these
    // makes a second layer.
    EXPECT_EQ(v->asked, 1);
    EXPECT_EQ(v->layer()->delegate().get(), v.get()) << "the view is its own layer's delegate";
    EXPECT_EQ(v->layer()->contentsScale(), parent->layer()->contentsScale());
    EXPECT_EQ(v->bounds().size, (Size{30, 20}));
    ASSERT_EQ(parent->layer()->sublayers().size(), 1u);
    EXPECT_EQ(parent->layer()->sublayers()[0], v->layer());
}

TEST(ViewTest, HierarchyKeepsLayersInStepAndHitTestingFollowsIt)
{
    auto root = View::create({0, 0, 200, 200});
    auto a = colored({0, 0, 100, 100}, kRed);
    auto b = colored({50, 50, 100, 100}, kBlue);
    auto c = colored({0, 0, 10, 10}, kGreen);
    root->addSubview(a);
    root->addSubview(b);
    // Inserting c below a puts it at the back, where a plain add would have put it in front.
    root->insertSubviewBelow(c, a.get());
    EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{c, a, b}));
    // From c, a, b this gives a, b, c, and the exchange of the first two then gives b, a, c. The
    // hit tests below rely on a being in front of b.
    root->bringSubviewToFront(c.get());
    root->exchangeSubviewAtIndex(0, 1);
    EXPECT_EQ(root->subviews(), (std::vector<std::shared_ptr<View>>{b, a, c}));
    // The expected layers are collected from the subviews in order, so the check covers both the
    // set of layers and their stacking.
    std::vector<ca::LayerPtr> layers;
    for (auto& v : root->subviews()) {
        layers.push_back(v->layer());
    }
    EXPECT_EQ(root->layer()->sublayers(), layers);
    // Adding a view that already has a superview takes it out of the old one, so root drops from
    // three subviews to two.
    a->addSubview(c); // moves
    EXPECT_EQ(root->subviews().size(), 2u);
    EXPECT_EQ(c->superview(), a.get());
    root->addSubview(root); // a cycle is refused
    // Here root would become the child of its own subview; it must stay without a superview.
    a->addSubview(root);
    EXPECT_EQ(root->superview(), nullptr);

    // Hit testing: the front-most view under the point, skipping hidden or non-interactive ones.
    EXPECT_EQ(root->hitTest({75, 75}, nullptr), a);
    a->setUserInteractionEnabled(false);
    EXPECT_EQ(root->hitTest({75, 75}, nullptr), b);
    b->setHidden(true);
    EXPECT_EQ(root->hitTest({75, 75}, nullptr), root);
    b->setHidden(false);
    // Scaling works about the centre at 100, so halving the side of 100 leaves 25 on each side of
    // it cut away.
    b->setTransform(cg::AffineTransform::scale(0.5, 0.5)); // now 75..125
    // The point is inside a, but a no longer takes touches, and it is outside the shrunken b, so
    // root answers.
    EXPECT_EQ(root->hitTest({70, 70}, nullptr), root);
    EXPECT_EQ(root->hitTest({80, 80}, nullptr), b);
    // The shrunken b starts at 75, so 80 is 5 into it on screen, and dividing by the scale of 0.5
    // gives 10 in its own coordinates.
    Point inB = b->convertPointFromView({80, 80}, root.get());
    EXPECT_NEAR(inB.x, 10, 1e-9);
    EXPECT_NEAR(inB.y, 10, 1e-9);
    // Outside root's own width of 200 not even root is returned.
    EXPECT_EQ(root->hitTest({250, 10}, nullptr), nullptr);

    EXPECT_EQ(root->viewWithTag(7), nullptr);
    // The tag sits on c, which is inside a, so the search has to go deeper than root's direct
    // subviews.
    c->setTag(7);
    EXPECT_EQ(root->viewWithTag(7), c);

    // c and the a that holds it have no tint of their own, so c reports the one set two levels up.
    // b then overrides the inherited tint with its own.
    root->setTintColor(kRed);
    EXPECT_EQ(c->tintColor(), kRed);
    b->setTintColor(kGreen);
    EXPECT_EQ(b->tintColor(), kGreen);
}

TEST(ViewTest, MovesBetweenSuperviewsAndWindowsAreAnnouncedOnce)
{
    struct Mover : View {
        std::vector<std::string> log;
        static std::shared_ptr<Mover> create() { return make<Mover>(); }
        void willMoveToSuperview(View* v) override
        {
            log.push_back(v ? "willMoveToSuperview" : "willMoveToSuperview nil");
        }
        // The did hooks read the current superview and window, so the log shows whether the change
        // was already in place when they ran.
        void didMoveToSuperview() override
        {
            log.push_back(superview() ? "didMoveToSuperview" : "didMoveToSuperview nil");
        }
        void willMoveToWindow(Window* w) override { log.push_back(w ? "willMoveToWindow" : "willMoveToWindow nil"); }
        void didMoveToWindow() override { log.push_back(window() ? "didMoveToWindow" : "didMoveToWindow nil"); }
    };
    auto window = Window::create({0, 0, 10, 10});
    auto a = View::create(), b = View::create();
    window->addSubview(a);
    window->addSubview(b);
    auto mover = Mover::create();
    auto child = Mover::create();
    mover->addSubview(child);
    // Joining mover was itself a move between superviews; clearing drops those notices so that
    // only the window's remain.
    child->log.clear();

    a->addSubview(mover);
    b->addSubview(mover); // same window: no window notices
    b->addSubview(mover); // reordering in place: none at all
    mover->removeFromSuperview();
    // The first add gives four notices: both will hooks, then both did hooks. The move within the
    // window gives only the superview pair, the repeated add gives nothing, and the removal gives
    // all four again with nil.
    EXPECT_EQ(mover->log, (std::vector<std::string>{"willMoveToSuperview", "willMoveToWindow", "didMoveToSuperview",
                                                    "didMoveToWindow", "willMoveToSuperview", "didMoveToSuperview",
                                                    "willMoveToSuperview nil", "willMoveToWindow nil",
                                                    "didMoveToSuperview nil", "didMoveToWindow nil"}));
    // The child's superview is mover throughout, so it hears only of entering and leaving the
    // window.
    EXPECT_EQ(child->log, (std::vector<std::string>{"willMoveToWindow", "didMoveToWindow", "willMoveToWindow nil",
                                                    "didMoveToWindow nil"}));
}

TEST(ViewTest, LayoutRunsTopDownWhenAskedAndOnTheNextTurnInAWindow)
{
    ui::testing::ApplicationScope scope;
    std::vector<std::string> log;
    auto outer = LayoutRecorder::create(&log, "outer");
    auto inner = LayoutRecorder::create(&log, "inner");
    outer->addSubview(inner);
    outer->setFrame({0, 0, 10, 10});
    outer->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner"}));
    log.clear();
    outer->layoutIfNeeded();
    outer->setFrame({5, 5, 10, 10}); // a move is no reason to lay out
    outer->layoutIfNeeded();
    EXPECT_TRUE(log.empty());
    // A new size marks only inner itself; outer is passed through on the way down but not laid out
    // again.
    inner->setFrame({0, 0, 3, 3});
    outer->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"inner"}));

    // In a window, asking twice gives one pass on the next turn.
    log.clear();
    auto window = Window::create({0, 0, 50, 50});
    window->addSubview(outer);
    // Joining the window asks for layout too, so that pass is run and its entries dropped before
    // the real check.
    window->layoutIfNeeded();
    log.clear();
    // Inner asks first and yet is logged second, because the pass goes from the top down whatever
    // the order of asking.
    inner->setNeedsLayout();
    outer->setNeedsLayout();
    EXPECT_TRUE(log.empty());
    // Advancing by zero runs the next turn without moving the time on.
    scope.advance(0);
    EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner"}));
}

// A pass walks only the subtrees that asked: a deep view asking after a pass, a subtree that joins asking, and a
// view asked for by a sibling's layout are each laid out, and nothing else is.
TEST(ViewTest, APassReachesEveryViewThatAskedAndOnlyThose)
{
    ui::testing::ApplicationScope scope;
    std::vector<std::string> log;
    auto window = Window::create({0, 0, 50, 50});
    auto a = LayoutRecorder::create(&log, "a");
    auto b = LayoutRecorder::create(&log, "b");
    auto deep = LayoutRecorder::create(&log, "deep");
    auto side = LayoutRecorder::create(&log, "side");
    window->addSubview(a);
    a->addSubview(b);
    b->addSubview(deep);
    window->addSubview(side);
    window->layoutIfNeeded();
    log.clear();
    window->layoutIfNeeded();
    EXPECT_TRUE(log.empty()) << "nothing asked";

    // Only deep is logged, although the pass has to go through a and b to find it.
    deep->setNeedsLayout();
    window->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"deep"}));

    // Made and asked apart, then joined.
    log.clear();
    auto joined = LayoutRecorder::create(&log, "joined");
    auto below = LayoutRecorder::create(&log, "below");
    joined->addSubview(below);
    // This uses up the first layout of both views, so that below is the only one with a request of
    // its own when the subtree joins.
    joined->layoutIfNeeded();
    below->setNeedsLayout();
    log.clear();
    side->addSubview(joined);
    window->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"joined", "below"})) << "a view joining a window is laid out";

    // Asked for by a view laid out earlier in the same pass: laid out by the next at the latest.
    struct Asker : LayoutRecorder {
        // Shared ownership keeps the other view alive for as long as this one may call it.
        std::shared_ptr<View> other;
        static std::shared_ptr<Asker> create(std::vector<std::string>* log, std::shared_ptr<View> other)
        {
            auto v = make<Asker>();
            v->log = log;
            v->name = "asker";
            v->other = std::move(other);
            return v;
        }
        void layoutSubviews() override
        {
            // Logs itself before asking, so "asker" comes first in the log even if the other view
            // is laid out in the same pass.
            LayoutRecorder::layoutSubviews();
            if (other)
                other->setNeedsLayout();
        }
    };
    log.clear();
    auto asker = Asker::create(&log, deep);
    // Index 0 puts the asker ahead of a, so its request comes before the walk reaches deep.
    window->insertSubview(asker, 0);
    // Two passes allow for deep being reached in the first or only in the second; the log is the
    // same either way.
    window->layoutIfNeeded();
    window->layoutIfNeeded();
    EXPECT_EQ(log, (std::vector<std::string>{"asker", "deep"}));
}

TEST(ViewTest, BlockAnimationsAreFinalAtOnceAndCompleteOnTheClock)
{
    ui::testing::ApplicationScope scope;
    auto view = View::create({0, 0, 10, 10});
    view->setAlpha(0.5); // outside a block: no animation
    EXPECT_TRUE(view->layer()->animationKeys().empty());

    std::vector<std::string> log;
    // A delay of 0.2 and a duration of 0.3 put the completion at 0.5 seconds, which the two
    // advances of 0.49 and 0.01 approach from just below.
    View::animateWithDuration(
        0.3, 0.2, ViewAnimationOptionCurveLinear,
        [&] {
            view->setCenter({50, 50});
            view->setAlpha(1);
        },
        [&](bool finished) { log.push_back(finished ? "finished" : "cut short"); });
    EXPECT_EQ(view->center(), (Point{50, 50}));
    EXPECT_EQ(view->alpha(), 1);
    // One animation for the centre and one for the alpha.
    EXPECT_EQ(view->layer()->animationKeys().size(), 2u);
    scope.advance(0.49);
    EXPECT_TRUE(log.empty());
    scope.advance(0.01);
    EXPECT_EQ(log, (std::vector<std::string>{"finished"}));

    // A second change of the same property cuts the first animation short.
    log.clear();
    // The arguments are a duration of 1, no delay, a damping of 0.6, no initial velocity and no
    // options.
    View::animateWithDurationUsingSpringWithDamping(
        1, 0, 0.6, 0, 0,
        [&] {
            view->setCenter({0, 0});
        },
        [&](bool f) { log.push_back(f ? "spring" : "spring cut"); });
    // The centre is animated under the layer's "position" key, and the cast shows that it is a
    // spring and not a plain animation.
    auto spring = std::dynamic_pointer_cast<ca::SpringAnimation>(view->layer()->animationForKey("position"));
    ASSERT_TRUE(spring);
    EXPECT_DOUBLE_EQ(spring->damping(), 0.6);
    View::animateWithDuration(
        0.1,
        [&] {
            view->setCenter({1, 1});
        },
        [&](bool f) { log.push_back(f ? "second" : "x"); });
    // Long enough for both to have ended in full, so "spring cut" can only come from the
    // replacement and not from the clock.
    scope.advance(2);
    EXPECT_EQ(log, (std::vector<std::string>{"spring cut", "second"}));

    // While it animates, the view takes no touches unless the options allow it.
    auto parent = View::create({0, 0, 100, 100});
    parent->addSubview(view);
    // Set outside a block, so it takes effect without an animation and puts the view under the
    // point tested next.
    view->setFrame({0, 0, 10, 10});
    // The default options are used here, so the touch goes to the parent until the half second is
    // over.
    View::animateWithDuration(0.5, [&] { view->setAlpha(0.9); });
    EXPECT_EQ(parent->hitTest({5, 5}, nullptr), parent);
    scope.advance(0.5);
    EXPECT_EQ(parent->hitTest({5, 5}, nullptr), view);
    View::animateWithDuration(
        0.5, 0, ViewAnimationOptionAllowUserInteraction, [&] { view->setAlpha(1); }, nullptr);
    EXPECT_EQ(parent->hitTest({5, 5}, nullptr), view);
    scope.advance(0.5);

    // Nothing to animate, or animation switched off: final values and the completion on the next turn.
    log.clear();
    // The block is empty, so no animation carries the completion, yet it must still be called.
    View::animateWithDuration(
        1, [] {}, [&](bool f) { log.push_back(f ? "empty" : "x"); });
    View::performWithoutAnimation([&] {
        View::animateWithDuration(
            1, [&] { view->setAlpha(0.2); }, [&](bool f) { log.push_back(f ? "off" : "x"); });
    });
    // Neither call has left an animation, not even the second one with its alpha change.
    EXPECT_TRUE(view->layer()->animationKeys().empty());
    scope.advance(0);
    EXPECT_EQ(log, (std::vector<std::string>{"empty", "off"}));

    // A repeating animation never completes on its own; removing it cuts it short.
    log.clear();
    View::animateWithDuration(
        2, 0, ViewAnimationOptionRepeat | ViewAnimationOptionCurveLinear | ViewAnimationOptionAllowUserInteraction,
        [&] {
            view->setCenter({7, 7});
        },
        [&](bool f) { log.push_back(f ? "repeat ended" : "repeat cut"); });
    auto loop = view->layer()->animationForKey("position");
    ASSERT_TRUE(loop);
    EXPECT_TRUE(loop->repeatsForever());
    EXPECT_EQ(loop->timingFunction(), ca::TimingFunction::Linear);
    // Sixty seconds is thirty rounds of two, and the completion has still not been called.
    scope.advance(60);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(view->layer()->animationForKey("position"));
    // Taking the animation off the layer is what ends it; its completion is then seen after the
    // next turn, with false.
    view->layer()->removeAllAnimations();
    scope.advance(0);
    EXPECT_EQ(log, (std::vector<std::string>{"repeat cut"}));
}

TEST(ViewTest, CompositedWindowReadBackFromPng)
{
    ui::testing::ApplicationScope scope;
    auto window = Window::create({0, 0, 120, 60});
    window->setBackgroundColor(kWhite);
    window->makeKeyAndVisible();

    window->addSubview(colored({0, 0, 20, 20}, kRed));
    // Half blue over the white window comes out as 128, 128, 255.
    auto faded = colored({20, 0, 20, 20}, kBlue);
    faded->setAlpha(0.5);
    window->addSubview(faded);
    auto hidden = colored({40, 0, 20, 20}, kRed);
    hidden->setHidden(true);
    window->addSubview(hidden);
    auto clip = View::create({60, 0, 20, 20});
    clip->setClipsToBounds(true);
    // In window points the child would cover 70 to 110 across, but the clip ends at 80, so only a
    // square of 10 points shows.
    clip->addSubview(colored({10, 10, 40, 40}, kGreen));
    window->addSubview(clip);
    auto image = ImageView::create(
        cg::Image::create(1, 2, cg::PixelFormat::RGBA8Premultiplied, {255, 0, 0, 255, 0, 0, 255, 255}));
    image->setFrame({100, 0, 20, 20}); // top red, bottom blue
    window->addSubview(image);
    auto drawn = Diagonal::create({0, 30, 20, 20});
    window->addSubview(drawn);

    std::string dir = (std::filesystem::temp_directory_path() / "uitest.XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs the string's writable buffer and
    // dir holds the real path afterwards.
    ASSERT_TRUE(::mkdtemp(dir.data()));
    std::string path = dir + "/window.png";
    // Rendering 120 by 60 points at scale 2 gives the 240 by 120 pixels checked below.
    cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2), path, cg::ImageType::PNG);
    // The pixels are read into memory here, which lets the directory be removed before any
    // assertion can leave the test early.
    auto png = cg::testing::PngPixels::read(path);
    (void)ns::testing::removeTree(dir);
    ASSERT_EQ(png.width, 240);
    ASSERT_EQ(png.height, 120);

    // Coordinates are pixels, twice the points. Pixel (150, 30) is point (75, 15), in the visible
    // part of the clipped green; (170, 45) is just outside the clip and (130, 10) inside it but
    // beside the green. Pixel (100, 20) falls on the hidden view and (30, 90) on the quarter that
    // was not drawn, so both show the white window.
    struct Sample {
        int x, y;
        std::array<int, 4> rgba;
    } samples[] = {
        {20, 20, {255, 0, 0, 255}},     {60, 20, {128, 128, 255, 255}},  {100, 20, {255, 255, 255, 255}},
        {150, 30, {0, 255, 0, 255}},    {170, 45, {255, 255, 255, 255}}, {130, 10, {255, 255, 255, 255}},
        {220, 3, {255, 0, 0, 255}},     {220, 37, {0, 0, 255, 255}},     {5, 65, {0, 255, 0, 255}},
        {30, 90, {255, 255, 255, 255}},
    };
    for (const auto& s : samples) {
        auto got = png.at(s.x, s.y);
        for (int i = 0; i < 4; ++i) {
            // The tolerance of 2 leaves room for rounding when half-transparent colour is blended.
            EXPECT_NEAR(got[i], s.rgba[i], 2) << "pixel " << s.x << "," << s.y << " channel " << i;
        }
    }
    EXPECT_EQ(drawn->layer()->contents().width(), 40) << "drawn at the screen's scale";
    // The tree description is printed again on failure, so the log shows what was found instead.
    EXPECT_NE(ui::testing::describeViewTree(*window).find("  View (20 0; 20 20) alpha=0.5"), std::string::npos)
        << ui::testing::describeViewTree(*window);
}

TEST(ViewTest, ImageContextsAndSnapshots)
{
    ui::testing::ApplicationScope scope;
    // Converts first, so the bytes can be read in a known order whatever format the picture has.
    auto rgba = [](const cg::Image& image, int x, int y) {
        cg::Image c = image.converted(cg::PixelFormat::RGBA8Premultiplied);
        const auto* p = c.row(y) + x * 4;
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    // With no image context open, the result is a null image and not an error.
    EXPECT_TRUE(graphicsGetImageFromCurrentImageContext().isNull());
    // 4 by 2 points at that scale make a bitmap 8 pixels wide. It is not opaque, so whatever is
    // left undrawn stays fully clear.
    graphicsBeginImageContextWithOptions({4, 2}, false, 0); // the screen's scale, 2
    graphicsGetCurrentContext()->setFillColor(kRed);
    graphicsGetCurrentContext()->fillRect({0, 0, 2, 2});
    cg::Image drawn = graphicsGetImageFromCurrentImageContext();
    graphicsEndImageContext();
    // Ending the only open context leaves none current.
    EXPECT_EQ(graphicsGetCurrentContext(), nullptr);
    ASSERT_EQ(drawn.width(), 8);
    EXPECT_EQ(drawn.scale(), 2);
    // The red covers points 0 to 2, which are pixels 0 to 3, so pixel 1 is red and pixel 6 is
    // clear.
    EXPECT_EQ(rgba(drawn, 1, 1), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(rgba(drawn, 6, 1), (std::array<int, 4>{0, 0, 0, 0}));

    auto view = colored({10, 10, 4, 2}, kBlue);
    view->addSubview(colored({2, 0, 2, 2}, kGreen));
    auto snapshot = view->snapshotViewAfterScreenUpdates(false);
    EXPECT_EQ(snapshot->frame(), view->frame());
    // The snapshot must still show blue below, which proves that it holds a picture and not the
    // live view.
    view->setBackgroundColor(kRed); // later changes do not reach the picture
    const cg::Image& picture = snapshot->layer()->contents();
    ASSERT_EQ(picture.width(), 8);
    EXPECT_EQ(rgba(picture, 1, 1), (std::array<int, 4>{0, 0, 255, 255}));
    // The green subview starts at point 2, so pixel 6 falls on it: the snapshot takes in subviews
    // as well as the view's own background.
    EXPECT_EQ(rgba(picture, 6, 1), (std::array<int, 4>{0, 255, 0, 255}));
}

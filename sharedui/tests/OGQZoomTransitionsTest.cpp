/*
 * Checks the two zoom animators, first each one alone against a hand-made transition context, then
 * both through a real modal presentation. An animator is expected to animate for 0.3 s and to
 * report completion once, at the end. Alpha and transform hold their final values as soon as an
 * animation starts, so the tests read the starting values from the layer's animation or from an
 * observer that records each transform set.
 */
#include "sharedui/OGQZoomTransitions.h"

#include "platform/ca/Animation.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A context that hands out two controllers and a container, and counts what it is told.
class Context : public ui::ViewControllerContextTransitioning {
public:
    std::shared_ptr<ui::View> container = ui::View::create({0, 0, 1024, 768});
    std::shared_ptr<ui::ViewController> from = ui::ViewController::create();
    std::shared_ptr<ui::ViewController> to = ui::ViewController::create();
    // One entry for each completeTransition call, holding its flag, so a test can check both the
    // result and that it came only once.
    std::vector<bool> completions;

    std::shared_ptr<ui::View> containerView() const override { return container; }
    std::shared_ptr<ui::ViewController> viewControllerForKey(const std::string& key) const override
    {
        if (key == ui::TransitionContextFromViewControllerKey)
            return from;
        return key == ui::TransitionContextToViewControllerKey ? to : nullptr;
    }
    // No views by key and, below, empty frames: an animator run with this context has to reach its
    // view through the controller.
    std::shared_ptr<ui::View> viewForKey(const std::string&) const override { return nullptr; }
    ui::Rect initialFrameForViewController(const ui::ViewController*) const override { return {}; }
    ui::Rect finalFrameForViewController(const ui::ViewController*) const override { return {}; }
    bool isAnimated() const override { return true; }
    bool transitionWasCancelled() const override { return false; }
    void completeTransition(bool didComplete) override { completions.push_back(didComplete); }
};

// Every transform the layer takes, in order.
struct Transforms {
    std::vector<cg::AffineTransform> seen;
    std::shared_ptr<ca::Layer> layer;
    // Registers its own address as the observer, so the object must stay where it is and not be
    // copied. It shares ownership of the layer, which is therefore still there when the destructor
    // removes the observer.
    explicit Transforms(std::shared_ptr<ca::Layer> l) : layer(std::move(l))
    {
        layer->addObserver(this, "transform",
                           [this](const std::string&, ns::Object&) { seen.push_back(layer->affineTransform()); });
    }
    ~Transforms() { layer->removeObserver(this); }
};

TEST(OGQZoomTransitionsTest, PresentingGrowsInFromALargerSizeAndFadesIn)
{
    ui::testing::ApplicationScope app;
    Context context;
    auto view = context.to->view();
    // Not the identity, so that scaling the existing transform (1.3 * 0.5 = 0.65) can be told from
    // simply setting 1.3.
    const cg::AffineTransform prior = cg::AffineTransform::scale(0.5, 0.5);
    view->setTransform(prior);
    // Begins observing after the prior transform is set, which keeps that one out of the record.
    Transforms transforms(view->layer());
    OGQTransitionPresentZoomOutFadeIn present;
    EXPECT_EQ(present.transitionDuration(nullptr), 0.3);
    present.animateTransition(context);

    EXPECT_EQ(view->superview(), context.container.get());
    // One transform for the enlarged start and one for the return; a third would mean an extra
    // jump.
    ASSERT_EQ(transforms.seen.size(), 2u);
    EXPECT_NEAR(transforms.seen[0].a, 0.65, 1e-12) << "130 % of the transform before";
    EXPECT_NEAR(transforms.seen[0].d, 0.65, 1e-12);
    EXPECT_NEAR(transforms.seen[1].a, prior.a, 1e-12) << "back to it";
    EXPECT_NEAR(transforms.seen[1].d, prior.d, 1e-12);
    // The cast is unchecked and relies on the fade being a basic animation; the assertion below
    // only catches a missing one.
    auto fade = std::static_pointer_cast<ca::BasicAnimation>(view->layer()->animationForKey("opacity"));
    ASSERT_TRUE(fade);
    EXPECT_EQ(std::get<double>(fade->fromValue()), 0);
    EXPECT_EQ(fade->timingFunction(), ca::TimingFunction::EaseOut);
    // The view's own alpha is already final, while the animation shows the way up from 0.
    EXPECT_EQ(view->alpha(), 1);
    // 0.29 and then 0.31 s in all bracket the duration of 0.3 s, so completion can come neither
    // early nor late.
    app.advance(0.29);
    EXPECT_TRUE(context.completions.empty());
    app.advance(0.02);
    EXPECT_EQ(context.completions, std::vector<bool>{true});
    // More time, to show that completion is not reported again.
    app.advance(1);
    EXPECT_EQ(context.completions.size(), 1u);
}

TEST(OGQZoomTransitionsTest, DismissingGrowsFadesOutAndLeavesTheContainer)
{
    ui::testing::ApplicationScope app;
    Context context;
    auto view = context.from->view();
    // A dismissal starts with the view already in the container; without this, its removal at the
    // end would prove nothing.
    context.container->addSubview(view);
    OGQTransitionDismissZoomInFadeOut dismiss;
    EXPECT_EQ(dismiss.transitionDuration(nullptr), 0.3);
    dismiss.animateTransition(context);
    EXPECT_EQ(view->alpha(), 0);
    // The view starts from the identity, so 130 % of it is simply 1.3.
    EXPECT_NEAR(view->transform().a, 1.3, 1e-12);
    EXPECT_NEAR(view->transform().d, 1.3, 1e-12);
    EXPECT_EQ(view->superview(), context.container.get()) << "until the animation ends";
    app.advance(0.31);
    EXPECT_EQ(view->superview(), nullptr);
    EXPECT_EQ(context.completions, std::vector<bool>{true});
}

// A presenting controller hands the two animators to the platform.
struct ZoomDelegate : ui::ViewControllerTransitioningDelegate {
    std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
    animationControllerForPresentedController(ui::ViewController&, ui::ViewController&, ui::ViewController&) override
    {
        // A new animator for each transition, so no state carries over from one to the next.
        return std::make_shared<OGQTransitionPresentZoomOutFadeIn>();
    }
    std::shared_ptr<ui::ViewControllerAnimatedTransitioning>
    animationControllerForDismissedController(ui::ViewController&) override
    {
        return std::make_shared<OGQTransitionDismissZoomInFadeOut>();
    }
};

TEST(OGQZoomTransitionsTest, ThePlatformRunsThemThroughTheTransitioningDelegate)
{
    ui::testing::ApplicationScope app;
    auto window = ui::Window::create({0, 0, 1024, 768});
    auto root = ui::ViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    // Held until the test ends, so the delegate is still there when the dismissal asks for its
    // animator.
    auto delegate = std::make_shared<ZoomDelegate>();
    auto shown = ui::ViewController::create();
    shown->setModalPresentationStyle(ui::ModalPresentationStyle::Custom);
    shown->setTransitioningDelegate(delegate);
    bool presented = false;
    root->presentViewController(shown, true, [&] { presented = true; });
    // The opacity animation is the sign that the delegate's fade was used; it has to be looked for
    // before the clock moves past its end.
    EXPECT_TRUE(shown->view()->layer()->animationForKey("opacity"));
    app.advance(0.35);
    EXPECT_TRUE(presented);
    EXPECT_EQ(root->presentedViewController(), shown);
    EXPECT_EQ(shown->view()->alpha(), 1);

    bool dismissed = false;
    // Asked of the presenting controller, which dismisses the one it presents.
    root->dismissViewControllerAnimated(true, [&] { dismissed = true; });
    app.advance(0.35);
    EXPECT_TRUE(dismissed);
    // Here the platform supplies the context, so this shows the removal also works outside the
    // hand-made one.
    EXPECT_EQ(shown->view()->superview(), nullptr);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

} // namespace

#include "sharedui/OGQTourViewController.h"

#include "platform/ca/Compositor.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Shown : ui::NavigationControllerDelegate {
    std::vector<std::pair<ui::ViewController*, bool>> shown;
    void navigationControllerDidShowViewController(ui::NavigationController&, ui::ViewController& controller,
                                                   bool animated) override
    {
        shown.emplace_back(&controller, animated);
    }
};

class TourStandIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = ui::ViewController::create();
        navigation = ui::NavigationController::create(root);
        navigation->setDelegate(shown);
        window = ui::Window::create({0, 0, 1024, 768});
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        tour = OGQTourViewController::createWithDelegate(nullptr);
        navigation->pushViewController(tour, false);
        scope.advance(1);
        shown->shown.clear();
        touches = std::make_unique<ui::testing::TouchDriver>(window);
    }
    ui::Point buttonCentre() const
    {
        auto f = tour->continueButton()->convertRectToView(tour->continueButton()->bounds(), nullptr);
        return {f.minX() + f.width() / 2, f.minY() + f.height() / 2};
    }

    ui::testing::ApplicationScope scope;
    std::shared_ptr<Shown> shown = std::make_shared<Shown>();
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<OGQTourViewController> tour;
    std::unique_ptr<ui::testing::TouchDriver> touches;
};

TEST_F(TourStandIn, OneButtonContinuesWithoutSigningInByPoppingTheTourWithAnimation)
{
    ASSERT_TRUE(tour->continueButton());
    EXPECT_EQ(tour->continueButton()->currentTitle(), std::string("Continue without signing in"));
    const ui::Point centre = buttonCentre();
    EXPECT_NEAR(centre.x, 512, 1) << "centred in the window";
    EXPECT_NEAR(centre.y, 384, 1);
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 1),
                           (std::filesystem::path(dir) / "tour_stand_in.png").string(), cg::ImageType::PNG);

    // While the launch keeps the window from interaction, the button does nothing.
    window->setUserInteractionEnabled(false);
    touches->tap(centre);
    scope.advance(1);
    EXPECT_EQ(navigation->topViewController(), tour);

    window->setUserInteractionEnabled(true);
    touches->tap(centre);
    scope.advance(1);
    EXPECT_EQ(navigation->topViewController(), root);
    ASSERT_EQ(shown->shown.size(), 1u);
    EXPECT_EQ(shown->shown[0].first, root.get());
    EXPECT_TRUE(shown->shown[0].second) << "the root is shown with animation, which tells the organizer";

    // Once it is gone from the top, a late action pops nothing else.
    tour->continueWithoutSigningIn();
    scope.advance(1);
    EXPECT_EQ(navigation->topViewController(), root);
}

} // namespace

namespace {

struct SignInAsker : OGQTourDelegate {
    int asks = 0;
    void tourDidAskToSignIn(OGQTourViewController&) override { ++asks; }
};

TEST_F(TourStandIn, TheSignInButtonAsksTheDelegateAndLeavesTheTourInPlace)
{
    auto asker = std::make_shared<SignInAsker>();
    auto asking = OGQTourViewController::createWithDelegate(asker);
    navigation->pushViewController(asking, false);
    scope.advance(1);
    ASSERT_TRUE(asking->signInButton());
    EXPECT_EQ(asking->signInButton()->currentTitle(), std::string("Sign in"));
    auto f = asking->signInButton()->convertRectToView(asking->signInButton()->bounds(), nullptr);
    touches->tap({f.minX() + f.width() / 2, f.minY() + f.height() / 2});
    scope.advance(1);
    EXPECT_EQ(asker->asks, 1);
    EXPECT_EQ(navigation->topViewController(), asking);
}

} // namespace

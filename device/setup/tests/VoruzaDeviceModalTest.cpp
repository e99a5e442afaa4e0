/*
 * Checks the modal card's transition options, its presentation over a half-black backdrop, and a
 * popup shown after such a card has been dismissed. The fixture builds a 1024 by 768 window with a
 * plain root controller; the tests present on that root and move time on by hand through the
 * application scope. Final geometry is therefore read straight after presenting, while completions
 * are looked for after an advance. Taps go through a touch driver in window coordinates, so they
 * also prove that nothing is left covering the target.
 */
#include "device/setup/VoruzaDeviceModalNavigationController.h"
#include "device/setup/VoruzaDeviceModalTransitionController.h"
#include "device/setup/VoruzaDevicePopupSimpleViewController.h"

#include "device/kit/core/testing/RecordingDeviceHub.h"
#include "platform/ca/Animation.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// Both callbacks write to one list, so a test can check their order as well as their number.
struct RecordingPopupDelegate : VoruzaDevicePopupSimpleViewControllerDelegate {
    void popupClosed() override { calls.push_back("popupClosed"); }
    void dismissPopup(VoruzaDevicePopupBaseViewController&) override { calls.push_back("dismissPopup"); }
    std::vector<std::string> calls;
};

class ModalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        window = ui::Window::create({0, 0, 1024, 768});
        window->setBackgroundColor(ui::Color{0.97, 0.96, 0.93, 1});
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        fingers.emplace(window);
    }
    void TearDown() override
    {
        // The touch driver was made with the window, so it goes first; the bundle path is
        // process-wide and is reset for whatever runs next.
        fingers.reset();
        window.reset();
        ns::Bundle::setMainBundlePath("");
    }
    // A card whose root page is white with a blue band, so its corners and place show.
    std::shared_ptr<VoruzaDeviceModalNavigationController> card()
    {
        auto page = ui::ViewController::create();
        page->view()->setBackgroundColor(ui::Color{1, 1, 1, 1});
        auto band = ui::View::create({0, 0, 512, 60});
        band->setBackgroundColor(ui::Color{0.2, 0.4, 0.8, 1});
        page->view()->addSubview(band);
        return VoruzaDeviceModalNavigationController::create(page);
    }
    void writePng(const std::string& name)
    {
        // Writes a picture only when the environment variable names a directory; an ordinary run
        // leaves no files behind.
        if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 1),
                               (std::filesystem::path(dir) / name).string(), cg::ImageType::PNG);
    }

    // Declared first, so the application scope is constructed before the other members and
    // destroyed after them.
    ui::testing::ApplicationScope app;
    device_testing::RecordingDeviceHub hub;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::optional<ui::testing::TouchDriver> fingers;
};

TEST_F(ModalTest, AControllerWithoutOptionsTakesTheDefaultsAndOptionsOfAnotherKindAreIgnored)
{
    VoruzaDeviceModalTransitionController plain;
    // The expected value is the float 0.2 widened to double, about 0.200000003, which is too far
    // from the double 0.2 for EXPECT_DOUBLE_EQ.
    EXPECT_DOUBLE_EQ(plain.transitionDuration(nullptr), double(0.2f));
    EXPECT_EQ(plain.getOption(kTransitionBackgroundColorKey, cg::Color{0, 0, 0, 1}), (cg::Color{0, 0, 0, 1}));
    // 7 is just a marker: getting it back shows that the key was absent and the caller's fallback
    // was used.
    for (const char* key : {kTransitionBackgroundAlphaKey, kTransitionInitialOffsetXKey, kTransitionInitialOffsetYKey,
                            kTransitionModalViewWidthKey, kTransitionModalViewHeightKey})
        EXPECT_EQ(plain.getOption(key, 7.0), 7.0) << key;

    // The first two options hold the wrong kind of value for their key and must fall back. The
    // third spells its key out as text, so it also pins the string behind the width constant.
    VoruzaDeviceModalTransitionController odd({{kTransitionDurationKey, cg::Color{1, 0, 0, 1}},
                                               {kTransitionBackgroundColorKey, 3.0},
                                               {"modalViewWidth", 0.1}});
    EXPECT_DOUBLE_EQ(odd.transitionDuration(nullptr), double(0.2f)) << "a colour is no duration";
    EXPECT_EQ(odd.getOption(kTransitionBackgroundColorKey, cg::Color{0, 0, 0, 1}), (cg::Color{0, 0, 0, 1}));
    EXPECT_EQ(odd.getOption(kTransitionModalViewWidthKey, 512.0), double(0.1f)) << "read as a float";

    // The modal controller sets every key to the defaults' values.
    auto modal = card();
    const auto& options = modal->modalTransitioningDelegate()->transitionOptions();
    // Duration, background colour and alpha, the two offsets, and the width and height make seven.
    EXPECT_EQ(options.size(), 7u);
    VoruzaDeviceModalTransitionController full(options);
    // The fallbacks are 0, which differs from the expected values, so a missing key would fail
    // here.
    EXPECT_EQ(full.getOption(kTransitionBackgroundAlphaKey, 0.0), 0.5);
    EXPECT_EQ(full.getOption(kTransitionInitialOffsetXKey, 0.0), -5);
    EXPECT_EQ(full.getOption(kTransitionModalViewHeightKey, 0.0), 512);
    EXPECT_EQ(modal->modalPresentationStyle(), ui::ModalPresentationStyle::Custom);
    EXPECT_TRUE(modal->isNavigationBarHidden());
    EXPECT_EQ(modal->transitioningDelegate(), modal->modalTransitioningDelegate());
}

TEST_F(ModalTest, TheCardArrivesFromFivePointsUpLeftOverAHalfBlackBackdropAndFadesInOverAFifthOfASecond)
{
    auto modal = card();
    bool presented = false;
    root->presentViewController(modal, true, [&] { presented = true; });
    auto container = modal->view()->superviewPtr();
    ASSERT_TRUE(container);
    ASSERT_EQ(container->subviews().size(), 2u);
    const auto& backdrop = container->subviews()[0];
    EXPECT_EQ(backdrop->frame(), (ui::Rect{0, 0, 1024, 768}));
    EXPECT_EQ(backdrop->backgroundColor(), (ui::Color{0, 0, 0, 1}));
    EXPECT_EQ(backdrop->alpha(), 0.5);
    EXPECT_EQ(container->subviews()[1], modal->view()) << "the card above the backdrop";
    // The 512-point card is centred: (1024 - 512) / 2 = 256 and (768 - 512) / 2 = 128. The model
    // holds the end state already; the animations below only supply the way there.
    EXPECT_EQ(modal->view()->frame(), (ui::Rect{256, 128, 512, 512})) << "final values at once";
    EXPECT_EQ(modal->view()->layer()->cornerRadius(), 8);
    EXPECT_TRUE(modal->view()->clipsToBounds());

    auto move = std::dynamic_pointer_cast<ca::BasicAnimation>(modal->view()->layer()->animationForKey("position"));
    ASSERT_TRUE(move);
    // A layer's position is its centre here: (512, 384) less 5 on both axes gives (507, 379).
    EXPECT_EQ(std::get<cg::Point>(move->fromValue()), (cg::Point{507, 379}));
    EXPECT_NEAR(move->duration(), 0.2, 1e-6);
    // The fade sits on the container, so card and backdrop appear together while the backdrop
    // keeps its own alpha of 0.5.
    auto fade = std::dynamic_pointer_cast<ca::BasicAnimation>(container->layer()->animationForKey("opacity"));
    ASSERT_TRUE(fade);
    EXPECT_EQ(std::get<double>(fade->fromValue()), 0);
    EXPECT_EQ(container->alpha(), 1);
    EXPECT_FALSE(root->view()->isUserInteractionEnabled()) << "the presenter takes no touches meanwhile";

    // The two advances stop at 0.19 and 0.21 seconds, on either side of the 0.2 second duration.
    app.advance(0.19);
    EXPECT_FALSE(presented);
    app.advance(0.02);
    EXPECT_TRUE(presented);
    window->layoutIfNeeded();
    writePng("modal_card.png");
}

TEST_F(ModalTest, APopupShownWhereACardWasDismissedTakesItsOkTap)
{
    auto modal = card();
    root->presentViewController(modal, true);
    app.advance(0.3);
    root->dismissViewControllerAnimated(false);
    app.advance(0.1);
    EXPECT_FALSE(modal->view()->superview());
    // The one subview left is the root's view; a leftover container would lie over the popup and
    // swallow the tap below.
    EXPECT_EQ(window->subviews().size(), 1u) << "the backdrop's container went with the card";
    EXPECT_TRUE(root->view()->isUserInteractionEnabled());

    // Held here for the whole test, since the popup keeps its delegate only weakly.
    auto delegate = std::make_shared<RecordingPopupDelegate>();
    auto popup = VoruzaDevicePopupSimpleViewController::simplePopoverWithView(
        VoruzaDevicePopupCouldNotConnectView::create(), root, delegate);
    // Longer than the 0.25 second fade-in, so the popup is at rest before the tap.
    app.advance(0.3);
    window->layoutIfNeeded();
    const auto& ok = popup->card()->buttons()[0];
    fingers->tap(ok->convertPointToView({166, 22}, nullptr));
    // No time has passed since the tap, so the fade-out is still running and dismissPopup is not
    // due yet.
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"popupClosed"});
    app.advance(0.3);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"popupClosed", "dismissPopup"}));
}

} // namespace

/*
 * Drives the error screen as a host would: embed creates it from the storyboard scene, places its
 * view and controller in the host, then hands over the handlers and the message. Which handlers
 * are set decides which buttons show and where they stand. The message reaches the label through a
 * reload, so time is advanced before the label is read. The other checks cover the spinner's order
 * around the handlers and the top inset that centres the cell on tablets. The device idiom is
 * process-wide state that the fixture sets and puts back.
 */
#include "ui/assets/common/VoruzaCommonErrorViewController.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/common/tests/CommonScreensPng.h"

#include <gtest/gtest.h>

namespace {

// The error screen from the common storyboard over a tablet window, as a host embeds it.
class ErrorScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts"); // as the program does at start-up
        // The storyboard is picked by this setting, so it comes before a screen is embedded.
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        host_ = ui::ViewController::create();
        window_ = ui::Window::create({0, 0, 768, 1024});
        window_->setRootViewController(host_);
        window_->makeKeyAndVisible();
    }
    // The last test switches to the phone idiom, and a static setting would outlive the fixture.
    void TearDown() override { ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad); }

    std::shared_ptr<VoruzaCommonErrorViewController> embed(std::function<void()> close, std::function<void()> retry,
                                                           const std::string& message)
    {
        auto screen = std::dynamic_pointer_cast<VoruzaCommonErrorViewController>(
            VoruzaUXCommon::instantiateViewControllerWithIdentifier(VoruzaCommonErrorViewControllerIdentifier));
        EXPECT_TRUE(screen);
        // ASSERT works only in functions returning void, so the failure is recorded above and the
        // caller asserts on the nullptr.
        if (!screen)
            return nullptr;
        screen->view()->setFrame(host_->view()->bounds());
        host_->view()->addSubview(screen->view());
        host_->addChildViewController(screen);
        screen->setCloseButtonHandler(std::move(close));
        screen->setRetryButtonHandler(std::move(retry));
        screen->setMessage(message);
        // Lets the reload that the new message asks for run, so that callers find the cell filled.
        app_.advance(0.1);
        return screen;
    }
    static ui::Point centreInWindow(const ui::View& view)
    {
        // With nullptr as the target the point comes out in window coordinates, which the touch
        // driver's taps use.
        return view.convertPointToView({view.bounds().width() / 2, view.bounds().height() / 2}, nullptr);
    }

    ui::testing::ApplicationScope app_;
    std::shared_ptr<ui::ViewController> host_;
    std::shared_ptr<ui::Window> window_;
};

TEST_F(ErrorScreenTest, ButtonsStandBesideTheCentreOrAloneOnIt)
{
    struct Case {
        bool close, retry;
        const char* png;
    };
    // The four combinations of handlers. A button is hidden exactly when its handler is empty, so
    // a host leaves one out by passing nullptr; an empty lambda is enough to show it.
    for (const Case& c : {Case{true, true, "error_screen_two_buttons"}, Case{false, true, "error_screen_retry"},
                          Case{true, false, "error_screen_close"}, Case{false, false, "error_screen_no_buttons"}}) {
        SCOPED_TRACE(c.png);
        auto screen = embed(c.close ? std::function<void()>([] {}) : nullptr,
                            c.retry ? std::function<void()>([] {}) : nullptr, "The files could not be listed.");
        ASSERT_TRUE(screen);
        auto cell = screen->errorCell();
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->message(), "The files could not be listed.");
        EXPECT_EQ(cell->closeButton()->isHidden(), !c.close);
        EXPECT_EQ(cell->retryButton()->isHidden(), !c.retry);
        EXPECT_EQ(cell->messageLabel()->textColor(), (cg::Color{63 / 255.0, 76 / 255.0, 86 / 255.0, 1}));
        const double centre = cell->bounds().width() / 2;
        // Converted to the cell's coordinates, so the comparison with its centre holds even if a
        // button sits in an inner view.
        const ui::Rect close = cell->closeButton()->convertRectToView(cell->closeButton()->bounds(), cell.get());
        const ui::Rect retry = cell->retryButton()->convertRectToView(cell->retryButton()->bounds(), cell.get());
        EXPECT_DOUBLE_EQ(close.width(), 120);
        EXPECT_DOUBLE_EQ(retry.width(), 120);
        // At 120 points wide, the pair runs from centre - 128 to centre + 136. The gap of 24 is
        // split 8 and 16, so the centre line does not lie in its middle.
        if (c.close && c.retry) {
            EXPECT_EQ(close.maxX(), centre - 8) << "close on the left";
            EXPECT_EQ(retry.minX(), centre + 16) << "retry on the right";
            EXPECT_EQ(retry.minX() - close.maxX(), 24);
        } else if (c.close) {
            // Alone, the button leaves its place beside the centre and stands on it, 60 points to
            // either side.
            EXPECT_EQ(close.minX() + close.width() / 2, centre);
        } else if (c.retry) {
            EXPECT_EQ(retry.minX() + retry.width() / 2, centre);
        }
        commonscreens::writeAndReadBack(*window_, c.png);
        // Both the view and the controller leave the host; otherwise the next case would be added
        // on top of this one.
        screen->view()->removeFromSuperview();
        screen->removeFromParentViewController();
    }
}

TEST_F(ErrorScreenTest, RetryStartsTheSpinnerBeforeItsHandlerAndCloseStopsItFirst)
{
    std::vector<std::string> steps;
    // Declared before embed is called because the handlers refer to it. They run on the taps, by
    // which time it has been assigned.
    std::shared_ptr<VoruzaCommonErrorViewController> screen;
    auto spinning = [&] { return screen->spinner()->isAnimating() ? "spinning" : "still"; };
    screen = embed([&] { steps.push_back(std::string("close while ") + spinning()); },
                   [&] { steps.push_back(std::string("retry while ") + spinning()); }, "Offline.");
    ASSERT_TRUE(screen);
    ui::testing::TouchDriver touches(window_);
    touches.tap(centreInWindow(*screen->retryButton()));
    // Nothing has stopped the spinner since the retry, so a still spinner inside the close handler
    // shows that close stops it before calling the handler.
    touches.tap(centreInWindow(*screen->closeButton()));
    EXPECT_EQ(steps, (std::vector<std::string>{"retry while spinning", "close while still"}));
    screen->startSpinner();
    EXPECT_TRUE(screen->spinner()->isAnimating());
    screen->stopSpinner();
    EXPECT_FALSE(screen->spinner()->isAnimating());

    // A cell without handlers does nothing when pressed.
    auto cell = VoruzaCommonErrorViewControllerCell::create();
    // Called directly, since the button is hidden without a handler and could not be tapped. With
    // no handler to carry out the retry, the spinner must not start.
    cell->retryButtonTouchUpInside();
    EXPECT_FALSE(cell->spinner()->isAnimating());
    EXPECT_TRUE(cell->retryButton()->isHidden());
    EXPECT_EQ(cell->message(), "You are offline. Connect to the internet to sign in.") << "the storyboard's text";
    EXPECT_EQ(cell->retryButton()->currentTitle(), "TRY AGAIN");
    EXPECT_EQ(cell->closeButton()->currentTitle(), "CLOSE");
    EXPECT_EQ(cell->messageLabel()->font(), cg::Font::fontWithName("VoruzaClean-Light", 20));
    for (const auto& button : {cell->retryButton(), cell->closeButton()})
        EXPECT_EQ(button->titleLabel()->font(), cg::Font::fontWithName("VoruzaClean-Regular", 14));
}

TEST_F(ErrorScreenTest, TheSameMessageTwiceReloadsOnce)
{
    auto screen = embed(nullptr, nullptr, "First.");
    ASSERT_TRUE(screen);
    auto label = screen->messageLabel();
    ASSERT_TRUE(label);
    label->setText("drawn over"); // a reload would write the message again
    screen->setMessage("First.");
    // Time for a reload, had the equal message asked for one; the text drawn over would then be
    // lost.
    app_.advance(0.1);
    EXPECT_EQ(screen->messageLabel()->text(), "drawn over");
    screen->setMessage("Second.");
    app_.advance(0.1);
    // The label is asked for again, as a reload may fill another one than that held above.
    EXPECT_EQ(screen->messageLabel()->text(), "Second.");
}

TEST_F(ErrorScreenTest, TheTabletTopInsetCentresTheCellAbove)
{
    auto screen = embed(nullptr, nullptr, "Offline.");
    ASSERT_TRUE(screen);
    auto layout =
        std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(screen->collectionView()->collectionViewLayout());
    ASSERT_TRUE(layout);
    // The inset is (height - 550) / 2: 1024 gives 237 and 768 gives 109. It is not held at 0: a
    // height of 450 gives -50, which moves the cell up past the top edge so that it stays centred.
    // The heights fall and then rise again, so the inset has to follow the current height and not
    // the first or the smallest one.
    for (auto [height, top] : {std::pair{1024.0, 237.0}, std::pair{450.0, -50.0}, std::pair{768.0, 109.0}}) {
        screen->view()->setFrame({0, 0, 768, height});
        app_.advance(0.1);
        EXPECT_EQ(layout->sectionInset().top, top) << height;
    }

    // On phones the storyboard's insets stand.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    // Embedded after the idiom changes, so that the phone storyboard is used. The view again fills
    // the 1024-point window, where the tablet rule would give 237; an inset of 0 therefore shows
    // that the rule was not applied.
    auto phone = embed(nullptr, nullptr, "Offline.");
    ASSERT_TRUE(phone);
    auto phoneLayout =
        std::dynamic_pointer_cast<ui::CollectionViewFlowLayout>(phone->collectionView()->collectionViewLayout());
    EXPECT_EQ(phoneLayout->sectionInset().top, 0);
}

} // namespace

/*
 * Drives the kit's loading views by a test clock: the footer's spinner, the wheel on its dark
 * square and the strip that scrolls by itself. Each test makes a view, moves it through its states
 * or ahead in time, and reads back what is hidden, animating or shifted. Nothing is loaded from a
 * network. The wheel takes its frames from the resource bundle, so the paths have to be set before
 * it is created.
 */
#include "platform/foundation/files/Bundle.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/kit/lists/GXActivityIndicatorView.h"
#include "publish/kit/lists/GXInfiniteScrollFooterView.h"
#include "publish/kit/lists/GXInfiniteScrollView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

TEST(GXInfiniteScrollFooterView, TheSpinnerTurnsOnlyWhileLoadingAndOtherStatesAreOnlyKept)
{
    ui::testing::ApplicationScope scope;
    auto footer = GXInfiniteScrollFooterView::create({0, 0, 320, 134});
    const auto& spinner = footer->spinner();
    EXPECT_EQ(footer->loaderState(), GXLoaderState::Idle);
    EXPECT_TRUE(spinner->isHidden());
    // 134 / 3 = 44.67 from the top, and 320 / 2 = 160 across.
    EXPECT_NEAR(footer->loaderCenter().y, 44.67, 0.01) << "a third of the way down";
    EXPECT_EQ(footer->loaderCenter().x, 160);
    EXPECT_EQ(spinner->bounds().size, (ui::Size{26, 26}));

    footer->setLoaderState(GXLoaderState::Loading);
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_TRUE(spinner->isAnimating());
    // A second loading changes nothing: the spinner is not started again (a stop in between would show).
    spinner->stopAnimating();
    footer->setLoaderState(GXLoaderState::Loading);
    EXPECT_FALSE(spinner->isAnimating()) << "the same state twice starts once";

    footer->setLoaderState(GXLoaderState::Stopped);
    EXPECT_TRUE(spinner->isHidden()) << "1 hides as 0 does";
    EXPECT_FALSE(spinner->isAnimating());

    footer->setLoaderState(GXLoaderState::Loading);
    // A value outside the named states is stored as it is and leaves the spinner alone.
    footer->setLoaderState(static_cast<GXLoaderState>(5));
    EXPECT_TRUE(spinner->isAnimating()) << "another value leaves it turning";
    EXPECT_FALSE(spinner->isHidden());
    EXPECT_EQ(static_cast<long>(footer->loaderState()), 5);

    footer->setLoaderCenter({10, 20});
    EXPECT_EQ(spinner->center(), (ui::Point{10, 20}));
}

TEST(GXActivityIndicatorView, TheWheelTurnsThroughTheKitsTwelveFramesOverThreeQuartersOfASecond)
{
    ui::testing::ApplicationScope scope;
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    auto spinner = GXActivityIndicatorView::create({0, 0, 100, 100});
    const auto& wheel = spinner->wheel();
    const auto& square = spinner->backgroundSquare();
    ASSERT_EQ(wheel->animationImages().size(), 12u);
    EXPECT_EQ(wheel->animationDuration(), 0.75);
    // The square lies in the middle of the 100 x 100 view: 29 + 42 / 2 = 50 and 29.5 + 41 / 2 =
    // 50.
    EXPECT_EQ(square->frame(), (ui::Rect{29, 29.5, 42, 41}));
    EXPECT_EQ(wheel->center(), square->center());
    // The comparison is exact, and 0.8f widened to double is not the double 0.8.
    EXPECT_EQ(square->backgroundColor()->alpha, double(0.8f));
    EXPECT_TRUE(square->isHidden());
    EXPECT_TRUE(wheel->isHidden());

    spinner->startAnimating();
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_FALSE(square->isHidden());
    // Twelve frames in 0.75 seconds last 0.0625 each, so 0.375 / 0.0625 = 6 gives index 6, the
    // seventh frame.
    scope.advance(0.375);
    // Frame 7 of 12 is due half way round; frames differ only by their turn, so compare pixels.
    const auto shown = wheel->layer()->contents();
    ASSERT_TRUE(shown);
    for (std::size_t i = 0; i < 12; ++i) {
        const bool same = shown.data() == wheel->animationImages()[i].data();
        EXPECT_EQ(same, i == 6) << "frame " << i + 1;
    }
    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_TRUE(square->isHidden());
    EXPECT_TRUE(wheel->isHidden());
}

TEST(GXActivityIndicatorView, WithoutItsFramesTheSquareStillShowsAndStoppingFirstLeavesItEmpty)
{
    ui::testing::ApplicationScope scope;
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    // The process id keeps test runs at the same time out of each other's directory.
    const auto empty = std::filesystem::temp_directory_path() / ("kit-no-frames-" + std::to_string(::getpid()));
    std::filesystem::create_directories(empty);
    // The empty directory is in force only while the spinner is created, so this relies on the
    // frames being looked up then.
    ns::Bundle::setBuiltResourcesPath(empty.string());
    auto spinner = GXActivityIndicatorView::create({0, 0, 100, 100});
    ns::Bundle::setBuiltResourcesPath("");
    std::filesystem::remove_all(empty);
    EXPECT_TRUE(spinner->wheel()->animationImages().empty());

    // Stopping a spinner that was not started is allowed and leaves both parts hidden.
    spinner->stopAnimating();
    EXPECT_FALSE(spinner->isAnimating());
    EXPECT_TRUE(spinner->backgroundSquare()->isHidden());
    EXPECT_TRUE(spinner->wheel()->isHidden());

    spinner->startAnimating();
    EXPECT_FALSE(spinner->backgroundSquare()->isHidden()) << "the dark square shows";
    scope.advance(0.5);
    EXPECT_FALSE(spinner->wheel()->layer()->contents()) << "the wheel shows nothing";
}

TEST(GXInfiniteScrollView, TheStripReachesHalfItsWidthInADurationAndStartsAgainFromTheLeft)
{
    ui::testing::ApplicationScope scope;
    auto strip = GXInfiniteScrollView::create({0, 0, 320, 60});
    EXPECT_EQ(strip->duration(), 90);
    EXPECT_FALSE(strip->isUserInteractionEnabled());
    EXPECT_FALSE(strip->scrollsToTop());
    EXPECT_TRUE(strip->clipsToBounds());
    strip->setContentSize({2000, 60});
    // A starting offset other than 0 shows that `startScrolling` goes back to the left edge first.
    strip->setContentOffset({300, 0});

    strip->startScrolling();
    EXPECT_EQ(strip->contentOffset().x, 0);
    scope.advance(45);
    // Half of 2000 is 1000 in 90 seconds, so 45 seconds bring 500. After 89.9 seconds it is about
    // 999, and at 90.1 a new round has just begun.
    EXPECT_NEAR(strip->contentOffset().x, 500, 10);
    scope.advance(44.9);
    EXPECT_NEAR(strip->contentOffset().x, 1000, 10) << "half the content after one duration";
    scope.advance(0.2);
    EXPECT_LT(strip->contentOffset().x, 10) << "and again from the start";

    strip->stopScrolling();
    const double stopped = strip->contentOffset().x;
    scope.advance(10);
    EXPECT_EQ(strip->contentOffset().x, stopped) << "stays where it was";
    // Starting after a stop begins at 0 again and does not resume from the place where the strip
    // stood.
    strip->startScrolling();
    EXPECT_EQ(strip->contentOffset().x, 0);
}

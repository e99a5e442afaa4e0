/*
 * Samples one rendered pixel while a test clock moves, to show that a cross dissolve starts at the
 * old look, mixes both half way and ends at the new one with a single completion. A second test
 * covers a view with no superview, where the change and the completion follow at once.
 */
#include "platform/ui/containers/CrossDissolveTransition.h"

#include "platform/ui/kernel/View.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(CrossDissolveTransition, TheOldPictureFadesIntoTheNewOnTheClockThenTheCompletionComes)
{
    ui::testing::ApplicationScope app;
    auto holder = ui::View::create({0, 0, 40, 40});
    holder->setBackgroundColor(ui::Color{1, 1, 1, 1});
    auto view = ui::View::create({10, 10, 20, 20});
    view->setBackgroundColor(ui::Color{1, 0, 0, 1});
    holder->addSubview(view);
    int completions = 0;
    bool finishedFlag = false;
    ui::crossDissolveTransition(
        view, 0.2,
        [&] {
            view->setBackgroundColor(ui::Color{0, 0, 1, 1});
        },
        [&](bool finished) {
            ++completions;
            finishedFlag = finished;
        });
    // Renders the holder afresh on each call, so a reading belongs to the current clock time.
    // Point (20, 20) is the centre of the view, which spans 10 to 30.
    auto at = [&] { return ui::testing::pixel(ui::testing::render(*holder), 20, 20); };
    const auto start = at();
    EXPECT_GT(start[0], 240); // still the old red
    EXPECT_LT(start[2], 15);
    app.advance(0.1);
    const auto middle = at();
    EXPECT_GT(middle[0], 60); // both at once
    EXPECT_GT(middle[2], 60);
    EXPECT_EQ(completions, 0);
    // The total is now 0.25, past the duration of 0.2.
    app.advance(0.15);
    const auto end = at();
    EXPECT_LT(end[0], 15);
    EXPECT_GT(end[2], 240);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(finishedFlag);
    EXPECT_EQ(holder->subviews().size(), 1u);                                  // the old picture is gone
    EXPECT_EQ(ui::testing::pixel(ui::testing::render(*holder), 5, 5)[1], 255); // and never covered the rest
}

TEST(CrossDissolveTransition, AViewWithoutASuperviewChangesAtOnce)
{
    ui::testing::ApplicationScope app;
    auto view = ui::View::create({0, 0, 10, 10});
    std::vector<std::string> steps;
    ui::crossDissolveTransition(
        view, 0.2, [&] { steps.push_back("changes"); },
        [&](bool finished) { steps.push_back(finished ? "finished" : "at once"); });
    // The clock is not advanced, so both callbacks ran inside the call, with false passed to the
    // completion.
    EXPECT_EQ(steps, (std::vector<std::string>{"changes", "at once"}));
}

} // namespace

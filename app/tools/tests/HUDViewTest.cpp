/*
 * Checks the short-lived signs that HUDView lays over the page: where they appear, how they are
 * tinted and how long they last. Each show call adds one subview to the view, and that subview
 * removes itself when its time is up, so the tests count subviews and look at the newest one. The
 * view is tied to the tool bar, whose open or closed header bar decides how far down the history
 * signs sit. The window, the bar and the clock helpers come from the shared tool bar fixture.
 */
#include "app/tools/HUDView.h"

#include "app/tools/tests/ToolBarFixtures.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"

namespace {

using namespace toolbar_testing;

// Puts a HUDView the size of the window on top of the fixture's tool bar.
class HUDViewTest : public ToolBarTest {
protected:
    void SetUp() override
    {
        // The base goes first because it supplies the bar and the window used here. TearDown runs
        // the other way round.
        ToolBarTest::SetUp();
        hud = HUDView::initWithFrame({0, 0, 1024, 768});
        hud->setPellocToolsView(bar);
        window->addSubview(hud);
    }
    void TearDown() override
    {
        hud->removeFromSuperview();
        hud.reset();
        ToolBarTest::TearDown();
    }
    std::size_t shown() const { return hud->subviews().size(); }
    // The sign added most recently. There must be at least one, since back() on an empty list is
    // undefined.
    std::shared_ptr<ui::View> last() const { return hud->subviews().back(); }

    std::shared_ptr<HUDView> hud;
};

TEST_F(HUDViewTest, UndoAndRedoSignsSitBelowTheHeaderBarWhenItIsOpen)
{
    hud->showUndoHUD();
    ASSERT_EQ(shown(), 1u);
    EXPECT_EQ(last()->frame().origin, (ui::Point{12, 12})) << "header bar closed";
    // alpha() gives the value the fade is heading for, so it reads 1 from the start.
    EXPECT_EQ(last()->alpha(), 1) << "fading in";
    // The disc tinted with the accent colour, the arrow in its own colours.
    ASSERT_EQ(last()->subviews().size(), 2u);
    auto disc = std::dynamic_pointer_cast<ui::ImageView>(last()->subviews()[0]);
    auto arrow = std::dynamic_pointer_cast<ui::ImageView>(last()->subviews()[1]);
    ASSERT_TRUE(disc && arrow);
    EXPECT_EQ(disc->image().renderingMode(), cg::ImageRenderingMode::AlwaysTemplate);
    EXPECT_EQ(arrow->image().renderingMode(), cg::ImageRenderingMode::AlwaysOriginal);
    EXPECT_EQ(last()->frame().size, disc->image().size());
    runFor(0.1);
    writeScreen("hud_undo_closed");
    // With the 0.1 s before the picture this makes 0.6 s, beyond the sign's half second.
    runFor(0.5);
    EXPECT_EQ(shown(), 0u);

    open();
    ASSERT_TRUE(bar->isHeaderBarOpen());
    hud->showRedoHUD();
    ASSERT_EQ(shown(), 1u);
    // 64 points lower than with the header bar closed.
    EXPECT_EQ(last()->frame().origin, (ui::Point{12, 76})) << "header bar open";
    // The redo sign is still up, so last() now means the new undo sign, which takes the same place
    // and is not stacked below.
    hud->showUndoHUD();
    EXPECT_EQ(last()->frame().origin, (ui::Point{12, 76}));
    runFor(0.1);
    writeScreen("hud_undo_open");
}

TEST_F(HUDViewTest, EachSignRunsItsOwnTimeAndTouchesPassThrough)
{
    hud->showUndoHUD();
    auto first = last();
    runFor(0.2);
    hud->showUndoHUD();
    auto second = last();
    EXPECT_EQ(shown(), 2u) << "not queued: both are up";
    // The first sign is now 0.49 s old and the second 0.29 s. The next two steps bring them to
    // 0.51 and 0.31 s, and then the second to 0.51 s.
    runFor(0.29);
    EXPECT_TRUE(first->superview()) << "0.49 s after it began";
    runFor(0.02);
    EXPECT_FALSE(first->superview()) << "gone 0.5 s after its start";
    EXPECT_TRUE(second->superview());
    runFor(0.2);
    EXPECT_FALSE(second->superview());

    hud->showPanHUDCenteredAt({300, 400});
    EXPECT_EQ(last()->center(), (ui::Point{300, 400}));
    // Like the history signs: the disc in the accent colour, the hand in its own.
    ASSERT_EQ(last()->subviews().size(), 2u);
    EXPECT_EQ(std::dynamic_pointer_cast<ui::ImageView>(last()->subviews()[0])->image().renderingMode(),
              cg::ImageRenderingMode::AlwaysTemplate);
    EXPECT_EQ(std::dynamic_pointer_cast<ui::ImageView>(last()->subviews()[1])->image().renderingMode(),
              cg::ImageRenderingMode::AlwaysOriginal);
    // The pan sign lasts 0.75 s, the half second of the history signs and a quarter more: it is up
    // at 0.74 s and gone at 0.76 s.
    runFor(0.74);
    EXPECT_EQ(shown(), 1u) << "the pan sign holds a quarter second";
    // A touch on the sign reaches the page's tool bar below.
    EXPECT_NE(window->hitTest({300, 400}, nullptr), last());
    EXPECT_FALSE(hud->isUserInteractionEnabled());
    runFor(0.02);
    EXPECT_EQ(shown(), 0u);
}

TEST_F(HUDViewTest, TheCheckMarkBoxIsCentredAndItsTextEndsAt120)
{
    struct Case {
        std::string text, png;
    } cases[] = {{"Sent!", "hud_sent"},
                 {"A much longer message that has to wrap over three lines or more", "hud_long_text"}};
    // Zero means no height has been measured yet. The one-line case must stay first in the table,
    // as the long text is compared with it.
    double oneLine = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.text == "Sent!")
            hud->showSendToDesktopFinishedHUD();
        else
            hud->showCheckMarkHUDWithText(c.text);
        auto box = last();
        // Centred in the window: (1024 - 156) / 2 = 434 and (768 - 156) / 2 = 306.
        EXPECT_EQ(box->frame(), (ui::Rect{434, 306, 156, 156}));
        ASSERT_EQ(box->subviews().size(), 2u);
        auto label = std::dynamic_pointer_cast<ui::Label>(box->subviews()[1]);
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), c.text);
        // The bottom of the text is fixed and the top moves, so extra lines grow towards the mark,
        // whose lower edge stays at 85.
        EXPECT_EQ(label->frame().maxY(), 120);
        EXPECT_EQ(label->frame().width(), 156);
        const auto mark = box->subviews()[0]->frame();
        EXPECT_EQ(mark.maxY(), 85);
        EXPECT_EQ(mark.minX() + mark.width() / 2, 78);
        if (oneLine == 0)
            oneLine = label->frame().height();
        else
            EXPECT_GT(label->frame().height(), 2 * oneLine) << "grows upwards";
        runFor(0.3);
        writeScreen(c.png);
        // 0.3 + 0.69 = 0.99 s, just short of the box's one second. The step after it passes that
        // mark, which also clears the view for the next case.
        runFor(0.69);
        EXPECT_TRUE(box->superview()) << "held half a second";
        runFor(0.02);
        EXPECT_FALSE(box->superview());
    }

    hud->showToolTipsResetHUD();
    // A larger box of 164 points, centred by the same sum: (1024 - 164) / 2 = 430 and (768 - 164)
    // / 2 = 302.
    EXPECT_EQ(last()->frame(), (ui::Rect{430, 302, 164, 164}));
    runFor(0.3);
    writeScreen("hud_tooltips_reset");
}

} // namespace

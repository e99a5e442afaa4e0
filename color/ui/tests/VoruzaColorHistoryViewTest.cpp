/*
 * Checks the colour history strip: the order and limit of its entries, the grid it lays out, what
 * a tap hands to the delegate and how clearing proceeds. The fixture puts the strip at y 20 of the
 * window, so a tap has to add 20 to a frame's y. Frames are only worth reading after layOut(),
 * because the number of rows follows the number of entries. The delegate holds a plain pointer
 * back to the strip so that it can look at its state in the middle of a callback.
 */
#include "color/ui/themes/VoruzaColorHistoryView.h"

#include "color/ui/VoruzaColorConstants.h"

#include "ColorUiTestSupport.h"

#include <functional>
#include <optional>
#include <vector>

namespace {

class RecordingHistoryDelegate : public VoruzaColorHistoryViewDelegate {
public:
    void historyColorSelected(const ui::Color& color) override { picked.push_back(color); }
    void clearColorHistory() override
    {
        ++clears;
        // What the strip shows when it tells us.
        if (view) {
            // Read inside the callback, because after the tap has ended nobody could tell whether
            // the repaint came before or after the notice.
            firstSwatchAtClear = view->mHistory()[0]->backgroundColor();
            countAtClear = view->colorHistory().size();
        }
    }
    std::vector<ui::Color> picked;
    int clears = 0;
    VoruzaColorHistoryView* view = nullptr;
    std::optional<ui::Color> firstSwatchAtClear;
    // Starts at a value other than 0, so that the later check for 0 can only pass if the callback
    // has run.
    std::size_t countAtClear = 99;
};

// For i from 0 to 99 the units set red and the tens green: shade(37) has red 7/9 and green 3/9.
// The division i / 10 is meant to be a whole-number one; from 100 on green would pass 1.
ui::Color shade(int i)
{
    // A hundred distinct colours, far enough apart to tell in the pictures.
    return {(i % 10) / 9.0, (i / 10) / 9.0, 0.55, 1};
}

std::vector<ui::Color> shades(int count)
{
    std::vector<ui::Color> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(shade(i));
    }
    return out;
}

class VoruzaColorHistoryViewTest : public colorui::testing::ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        strip = VoruzaColorHistoryView::create({0, 20, 320, 540});
        // The strip is made in code, so the call that loading a nib would make is made by hand.
        strip->awakeFromNib();
        strip->setBackgroundColor(VoruzaColorConstants::sharedConstants()->uxColors()->offWhite);
        window->addSubview(strip);
        strip->setDelegate(delegate);
        delegate->view = strip.get();
    }
    // Left inset 16 and placeholder height 0, which leaves the clear button at its natural place
    // under the swatches.
    double layOut() { return strip->updateHistorySubviewFrameWithXAndReturnHeight(16, 0); }
    // Taps swatch i where the layout put it; what the delegate was handed.
    std::optional<ui::Color> tapSwatch(std::size_t i)
    {
        layOut();
        delegate->picked.clear();
        const ui::Rect frame = strip->mHistory()[i]->frame();
        // A swatch is 35 points wide, so 17 in from its corner is its middle: swatch 0 at x 16 is
        // tapped at x 33.
        touches->tap({frame.minX() + 17, 20 + frame.minY() + 17});
        touches->advance(0.5);
        // No value means that the delegate was not called, which differs from being handed the
        // colour of an empty place.
        if (delegate->picked.empty()) {
            return std::nullopt;
        }
        EXPECT_EQ(delegate->picked.size(), 1u);
        return delegate->picked.front();
    }

    std::shared_ptr<RecordingHistoryDelegate> delegate = std::make_shared<RecordingHistoryDelegate>();
    std::shared_ptr<VoruzaColorHistoryView> strip;
};

TEST_F(VoruzaColorHistoryViewTest, TapsPickTheColourOfTheirPlace)
{
    const ui::Color empty = VoruzaColorConstants::sharedConstants()->uxColors()->lightNeutralTone;
    struct Tap {
        std::size_t swatch;
        std::optional<ui::Color> picked;
    };
    // Appending one by one and appending a list differ at the limit of 70. One by one, the newest
    // wins and the oldest falls out. A list gives only its first 70: of 100 shades, shade(69)
    // comes to the front, shade(0) ends at place 69, and shade(70) onwards is left out.
    struct Case {
        const char* what;
        std::function<void(VoruzaColorHistoryView&)> fill;
        std::size_t count;
        std::vector<Tap> taps;
    } cases[] = {
        {"a colour already present moves to the front",
         [](VoruzaColorHistoryView& v) {
             v.setColorHistory({shade(1), shade(2), shade(3)});
             v.appendColorToHistory(shade(2));
         },
         3,
         {{0, shade(2)}, {1, shade(1)}, {2, shade(3)}}},
        {"the 71st colour drops the oldest",
         [](VoruzaColorHistoryView& v) {
             // Shades 0 to 70 go in singly. The last, shade(70), stands first; shade(0) has
             // dropped out, so place 69 holds shade(1).
             for (const ui::Color& c : shades(71)) {
                 v.appendColorToHistory(c);
             }
         },
         70,
         {{0, shade(70)}, {69, shade(1)}}},
        {"of 100 appended the first 70 stay, the 70th first",
         [](VoruzaColorHistoryView& v) { v.appendToColorHistory(shades(100)); },
         70,
         {{0, shade(69)}, {69, shade(0)}}},
        {"a set history keeps its order and repeats",
         [](VoruzaColorHistoryView& v) {
             v.setColorHistory({shade(5), shade(5), shade(7)});
         },
         3,
         {{0, shade(5)}, {1, shade(5)}, {2, shade(7)}, {3, std::nullopt}}},
        {"an empty swatch sends nothing, even in the tone of a history colour",
         [empty](VoruzaColorHistoryView& v) {
             // The second entry has the very colour of an empty place. It must still be picked
             // while place 5 is not, so the number of entries has to decide, not the colour.
             v.setColorHistory({shade(9), empty});
         },
         2,
         {{5, std::nullopt}, {1, empty}, {0, shade(9)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one strip, so each starts from an empty history.
        strip->clearHistory();
        c.fill(*strip);
        EXPECT_EQ(strip->colorHistory().size(), c.count);
        for (const Tap& tap : c.taps) {
            EXPECT_EQ(tapSwatch(tap.swatch), tap.picked) << "swatch " << tap.swatch;
            if (tap.picked) {
                EXPECT_EQ(strip->mHistory()[tap.swatch]->backgroundColor(), tap.picked);
            }
        }
    }
}

TEST_F(VoruzaColorHistoryViewTest, EightEntriesTakeTwoRowsOnA42PointPitch)
{
    // Before any history is set the places have this tone; after a clear they have
    // lightNeutralTone, as the clearing test expects.
    EXPECT_EQ(strip->mHistory()[0]->backgroundColor(),
              VoruzaColorConstants::sharedConstants()->uxColors()->superLightNeutralTone);
    EXPECT_EQ(strip->mHistory()[5]->accessibilityLabel(), "HistorySubView5");
    strip->setColorHistory(shades(8));
    const double height = layOut();
    const double top = strip->mHistory()[0]->frame().minY();
    // Eight entries round up to two full rows of seven, 14 places. The pitch of 42 is a 35 point
    // swatch and a gap of 7: place 9 is column 2 of row 1, at x 16 + 84 = 100 and y top + 42.
    for (std::size_t i = 0; i < 14; ++i) {
        const double column = static_cast<double>(i % 7), row = static_cast<double>(i / 7);
        EXPECT_EQ(strip->mHistory()[i]->frame(), (ui::Rect{16 + 42 * column, top + 42 * row, 35, 35})) << i;
    }
    // Places beyond the last row in use get an empty frame.
    for (std::size_t i = 14; i < 70; ++i) {
        EXPECT_EQ(strip->mHistory()[i]->frame(), ui::Rect{}) << i;
    }
    const ui::Rect clear = strip->clearHistoryButton()->frame();
    // The last row starts at top + 42 and the button 55 below that, 20 points under the foot of
    // the swatches.
    EXPECT_EQ(clear.minY(), top + 42 + 55);
    EXPECT_EQ(height, std::trunc(clear.maxY()) + 16);
    EXPECT_EQ(strip->historyLabel()->frame().minY(), 11);
    EXPECT_EQ(strip->historyLabel()->text(), "Color History");
    render(*strip, "colour_history_8.png");

    strip->appendToColorHistory(shades(100));
    layOut();
    // Seventy entries make ten rows; place 69 is column 6 of row 9, at x 16 + 252 = 268.
    EXPECT_EQ(strip->mHistory()[69]->frame(), (ui::Rect{16 + 42 * 6, top + 42 * 9, 35, 35}));
    render(*strip, "colour_history_70.png");
}

TEST_F(VoruzaColorHistoryViewTest, ClearingRepaintsThenTellsTheDelegate)
{
    strip->setColorHistory(shades(3));
    layOut();
    const ui::Rect clear = strip->clearHistoryButton()->frame();
    touches->tap({(clear.minX() + clear.maxX()) / 2, 20 + (clear.minY() + clear.maxY()) / 2});
    touches->advance(0.5);
    EXPECT_EQ(delegate->clears, 1);
    EXPECT_EQ(delegate->countAtClear, 0u);
    EXPECT_EQ(delegate->firstSwatchAtClear, VoruzaColorConstants::sharedConstants()->uxColors()->lightNeutralTone);
    EXPECT_TRUE(strip->colorHistory().empty());
    // One row of seven empty places remains, the button 55 points below it.
    EXPECT_NE(strip->mHistory()[6]->frame(), ui::Rect{});
    EXPECT_EQ(strip->mHistory()[7]->frame(), ui::Rect{});
    EXPECT_EQ(strip->clearHistoryButton()->frame().minY(), strip->mHistory()[0]->frame().minY() + 55);
}

TEST_F(VoruzaColorHistoryViewTest, TheButtonSinksToThePlaceholderHeight)
{
    strip->setColorHistory(shades(3));
    const double natural = layOut();
    const double reached = strip->updateHistorySubviewFrameWithXAndReturnHeight(16, 400);
    // The swatches and button alone need less than 400, so in the second layout it is the
    // placeholder height that sets the button's place.
    EXPECT_LT(natural, 400);
    const double titleHeight = strip->clearHistoryButton()->frame().height();
    // The strip sits at y 20 of the window, so the button's foot comes 16 points above 400 − 20.
    const double y = std::trunc(400 - 20 - titleHeight - 16);
    EXPECT_EQ(strip->clearHistoryButton()->frame().minY(), y);
    EXPECT_EQ(reached, std::trunc(y + titleHeight) + 16);
    EXPECT_EQ(strip->placeholderHeight(), 400);
}

} // namespace

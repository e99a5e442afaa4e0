// The segmented strips: widths and gaps, the buttons made for titles and names, taps that send the named
// message, the line's spring, the tint, and the scrolling strip's drags.
#include "KitScreenTest.h"

#include "platform/ca/Animation.h"
#include "platform/foundation/Device.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/kit/GXScrollingSegmentedControl.h"
#include "publish/kit/GXSegmentedControl.h"
#include "publish/kit/base/FolivoColor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Registers four message names on construction and appends a name to sent whenever its message
// arrives, so a case can check both which messages were sent and how often.
struct SegmentRecorder : GXSegmentedControlDelegate {
    std::vector<std::string> sent;
    SegmentRecorder()
    {
        // The handlers keep the recorder's address, so it has to stay where it was built; the
        // fixture holds it behind a shared pointer. Each name points to a string literal and
        // outlives the loop.
        for (const char* name : {"showProjects", "showWorks", "showPeople", "showTeams"})
            registerSegmentMessage(name, [this, name] { sent.push_back(name); });
    }
};

// Works out the expected width apart from the control: the title in the 13-point system font,
// rounded up, so 51.2 becomes 52. The control has to use the same font and rounding for the frames
// to match exactly.
double segmentTitleWidth(const std::string& title)
{
    cg::TextAttributes attributes;
    attributes.font = cg::Font::systemFont(13);
    return std::ceil(cg::AttributedString(title, attributes).size().width);
}

const std::vector<std::string> kSegmentTitles{"Projects", "Works in Progress", "People"};
const std::vector<std::string> kSegmentNames{"showProjects", "showWorks", "showPeople"};

} // namespace

class GXSegmentedControlTest : public kit_testing::KitScreenTest {
protected:
    // A phone unless a case says otherwise.
    void SetUp() override
    {
        KitScreenTest::SetUp();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    }
    // Every test gets its own fixture and so a recorder with nothing sent yet.
    std::shared_ptr<SegmentRecorder> recorder = std::make_shared<SegmentRecorder>();
};

TEST_F(GXSegmentedControlTest, TheStripIsItsRoundedUpTitlesWithTheGapBetweenNeighbours)
{
    for (auto [idiom, gap] : {std::pair{ns::Device::Idiom::Phone, 20.0}, std::pair{ns::Device::Idiom::Pad, 50.0}}) {
        ns::Device::setUserInterfaceIdiom(idiom);
        // Only the height of this frame survives. The strip moves to the origin and replaces the
        // width of 999 with the one its titles need.
        auto strip = GXSegmentedControl::create({30, 70, 999, 40}, kSegmentTitles, recorder, kSegmentNames);
        // Three titles have two gaps between them and none at the ends, which adds 40 points on a
        // phone and 100 on a pad.
        EXPECT_EQ(strip->frame(),
                  (ui::Rect{0, 0,
                            segmentTitleWidth(kSegmentTitles[0]) + segmentTitleWidth(kSegmentTitles[1]) +
                                segmentTitleWidth(kSegmentTitles[2]) + 2 * gap,
                            40}));
        ASSERT_EQ(strip->buttons().size(), 3u);
        EXPECT_EQ(strip->buttons()[1]->frame(),
                  (ui::Rect{segmentTitleWidth(kSegmentTitles[0]) + gap, 0, segmentTitleWidth(kSegmentTitles[1]), 40}));
        EXPECT_TRUE(strip->buttons()[0]->isSelected());
        // The line is 2 points high and sits on the bottom edge, 40 - 2 = 38, as wide as the
        // selected title.
        EXPECT_EQ(strip->selectedIndicatorView()->frame(), (ui::Rect{0, 38, segmentTitleWidth(kSegmentTitles[0]), 2}));
    }
}

TEST_F(GXSegmentedControlTest, ButtonsForTitlesAndNamesAndTapsThatSendTheNamedMessageOnce)
{
    struct Case {
        const char* name;
        std::vector<std::string> titles, names;
        std::size_t buttons;
    };
    // Titles and names may differ in number, and the title count does not always decide: with a
    // single name, three titles yield two buttons. A separator takes a button of its own, so later
    // segments keep their index.
    const Case cases[] = {
        {"no titles", {}, kSegmentNames, 0},
        {"two titles, one name: both", {"A", "B"}, {"showProjects"}, 2},
        {"three titles, one name: two", {"A", "B", "C"}, {"showProjects"}, 2},
        {"a separator", {"A", kGXScrollingSegmentedControlSectionSeparator, "C"}, kSegmentNames, 3},
    };
    for (const Case& c : cases) {
        auto strip = GXSegmentedControl::create({0, 0, 0, 40}, c.titles, recorder, c.names);
        EXPECT_EQ(strip->buttons().size(), c.buttons) << c.name;
    }
    auto empty = GXSegmentedControl::create({0, 0, 0, 40}, {}, recorder, kSegmentNames);
    EXPECT_FALSE(empty->selectedIndicatorView()) << "no line";
    // Without titles even the height that was passed in is dropped.
    EXPECT_EQ(empty->frame(), ui::Rect{});

    // Taps on the window: the named message once; a segment past the names selects and sends nothing; the
    // separator cannot be chosen.
    auto strip = GXSegmentedControl::create({0, 0, 0, 40}, {"Projects", "|", "People", "Teams"}, recorder,
                                            {"showProjects", "showWorks", "showPeople"});
    window->addSubview(strip);
    // create puts the strip at the origin, so it is moved afterwards, keeping the width it worked
    // out.
    strip->setFrame({10, 100, strip->frame().width(), 40});
    ui::testing::TouchDriver touches(window);
    auto tap = [&](std::size_t i) {
        // The button's frame is relative to the strip while touches are given in window
        // coordinates. Adding 20 aims at the middle of the 40-point height.
        const ui::Rect f = strip->convertRectToView(strip->buttons()[i]->frame(), nullptr);
        touches.tap({f.minX() + f.width() / 2, f.minY() + 20});
        scope.advance(0.5);
    };
    EXPECT_FALSE(strip->buttons()[1]->isEnabled());
    // Names are matched by index with the separator counted: People is segment 2 and sends the
    // third name, while the second name belongs to the separator and goes unused.
    tap(2);
    EXPECT_EQ(recorder->sent, std::vector<std::string>{"showPeople"});
    EXPECT_EQ(strip->selectedIndex(), 2u);
    tap(1);
    EXPECT_EQ(strip->selectedIndex(), 2u) << "the separator stays unchosen";
    tap(3);
    EXPECT_EQ(strip->selectedIndex(), 3u);
    EXPECT_EQ(recorder->sent, std::vector<std::string>{"showPeople"}) << "no name, no message";
    // Adding up the flags shows that each tap also cleared the previous choice.
    int selected = 0;
    for (const auto& b : strip->buttons())
        selected += b->isSelected();
    EXPECT_EQ(selected, 1);
    // A programmatic selection tells nobody; a name nobody registered is ignored.
    strip->setSelectedIndex(0);
    auto unknown = GXSegmentedControl::create({0, 0, 0, 40}, {"A", "B"}, recorder, {"showNothing", "showWorks"});
    // Calls the action directly, as this strip is not in the window and cannot be touched. The
    // unchanged list below covers both this call and the programmatic selection.
    unknown->touchUpInsideAction(*unknown->buttons()[0]);
    EXPECT_EQ(recorder->sent, std::vector<std::string>{"showPeople"});
}

TEST_F(GXSegmentedControlTest, TheLineSpringsToTheNewButtonAndTheTintRecoloursOnlyTheChosenStates)
{
    auto strip = GXSegmentedControl::create({0, 0, 0, 40}, kSegmentTitles, recorder, kSegmentNames);
    window->addSubview(strip);
    scope.advance(0.1);
    const ui::Rect target = strip->buttons()[2]->frame();
    strip->setSelectedIndex(2);
    auto line = strip->selectedIndicatorView();
    // The frame jumps to its target immediately and the spring only animates what is drawn, so the
    // spring has to be looked up on the layer.
    EXPECT_EQ(line->frame(), (ui::Rect{target.minX(), 38, target.width(), 2})) << "the model value at once";
    std::shared_ptr<ca::SpringAnimation> spring;
    for (const auto& key : line->layer()->animationKeys())
        if (auto s = std::dynamic_pointer_cast<ca::SpringAnimation>(line->layer()->animationForKey(key)))
            spring = s;
    ASSERT_TRUE(spring) << "the line moves on a spring";
    EXPECT_EQ(spring->duration(), 0.3);
    EXPECT_EQ(spring->damping(), 0.6);
    EXPECT_EQ(spring->initialVelocity(), 0);
    // 0.29 and then 0.02 seconds bracket the 0.3-second duration.
    scope.advance(0.29);
    EXPECT_FALSE(line->layer()->animationKeys().empty()) << "still on its way";
    scope.advance(0.02);
    EXPECT_TRUE(line->layer()->animationKeys().empty()) << "there at 0.3 s";
    ui::testing::writeTestPng(ui::testing::render(*strip), "kit_segments");

    const cg::Color tint{0.8, 0.1, 0.3, 1};
    strip->setTintColor(tint);
    for (const auto& b : strip->buttons()) {
        EXPECT_EQ(b->titleColorForState(ui::ControlStateHighlighted), tint);
        EXPECT_EQ(b->titleColorForState(ui::ControlStateSelected), tint);
        // The normal state keeps its grey, so only the pressed and chosen titles and the line
        // follow the tint.
        EXPECT_EQ(b->titleColorForState(ui::ControlStateNormal), (cg::Color{78 / 255.0, 82 / 255.0, 87 / 255.0, 1}));
    }
    EXPECT_EQ(line->backgroundColor(), tint);
    ui::testing::writeTestPng(ui::testing::render(*strip), "kit_segments_tinted");
}

TEST_F(GXSegmentedControlTest, AWideScrollingStripScrollsWithADragOnItsButtonsAndShowsANewSelection)
{
    const std::vector<std::string> many{"Projects", "Works in Progress", "People", "Teams", "Collections", "Tags"};
    // The last two names are not registered with the recorder; they only bring the names level
    // with the six titles.
    const std::vector<std::string> names{"showProjects", "showWorks", "showPeople", "showTeams", "a", "b"};
    auto wide = GXScrollingSegmentedControl::create({0, 100, 200, 40}, many, recorder, names);
    auto fits = GXScrollingSegmentedControl::create({0, 200, 400, 40}, {"A", "B"}, recorder, {"a", "b"});
    window->addSubview(wide);
    window->addSubview(fits);
    EXPECT_GT(wide->contentSize().width, 200);
    EXPECT_EQ(wide->contentSize().height, 40);
    ui::testing::TouchDriver touches(window);
    const ui::Rect second = wide->convertRectToView(wide->segmentedControl()->buttons()[1]->frame(), nullptr);
    // The drag starts on a button, 20 points in from its left edge, so the strip has to scroll
    // even though a button was touched first.
    const ui::Point start{second.minX() + 20, second.minY() + 20};
    touches.drag(start, {start.x - 80, start.y}, 8, 0.4);
    scope.advance(1);
    // Asks for just half of the 80 points dragged, which leaves room for movement used up before
    // scrolling begins.
    EXPECT_GT(wide->contentOffset().x, 40);
    // y 220 is the middle of the second strip, which covers 200 to 240.
    touches.drag({30, 220}, {-50, 220}, 8, 0.4);
    scope.advance(1);
    EXPECT_EQ(fits->contentOffset().x, 0) << "a strip that fits does not move";
    ui::testing::writeTestPng(ui::testing::render(*window), "kit_segments_scrolling");

    // Returns to the start so that the offset checked below comes from the selection alone.
    wide->setContentOffset({0, 0});
    wide->setSelectedIndex(5);
    scope.advance(1);
    const ui::Rect last = wide->segmentedControl()->buttons()[5]->frame();
    // The strip scrolls until the last button's right edge meets that of the 200-point view: a
    // button ending at 520 would give an offset of 320.
    EXPECT_EQ(wide->contentOffset().x, last.maxX() - 200) << "the new selection scrolled into view";
}

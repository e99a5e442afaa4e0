/*
 * Opens the harmony rule chooser from its storyboard in a test window and checks the marked row,
 * the closing up of the list and the rule reported by a tap. Each test calls open() first, which
 * puts a new chooser in the fixture; marked() then reads the tags of the rows that show the
 * checkmark image. Tags run one behind the index in buttons(): index 0 has tag -1, the
 * single-colour row, and index 4 has tag 3, "Complementary". The recording delegate keeps the
 * reported rules in order.
 */
#include "color/ui/wheel/VoruzaColorHarmonyViewController.h"

#include "color/model/VoruzaColorAppModel.h"
#include "color/ui/VoruzaColorStoryboard.h"
#include "platform/ui/controls/ImageNamed.h"

#include "ColorUiTestSupport.h"

#include <vector>

namespace {

class RecordingRuleDelegate : public VoruzaColorHarmonyRuleDelegate {
public:
    void setSelectedHarmonyRule(std::int64_t rule) override { rules.push_back(rule); }
    std::vector<std::int64_t> rules;
};

class VoruzaColorHarmonyViewControllerTest : public colorui::testing::ScreenTest {
protected:
    // As the wheel picker opens it: from the storyboard, with the delegate, the flag and the rule set before
    // the view loads.
    void open(bool showSingleColor, std::int64_t rule)
    {
        chooser = std::dynamic_pointer_cast<VoruzaColorHarmonyViewController>(
            VoruzaColorStoryboard::instantiateViewControllerWithIdentifier(
                VoruzaColorHarmonyViewController::kStoryboardID));
        ASSERT_TRUE(chooser);
        chooser->setDelegate(delegate);
        chooser->setShowSingleColorRule(showSingleColor);
        chooser->setInitialRule(rule);
        // The check has to come before view() is called on the next line, since asking for the
        // view is what loads it.
        EXPECT_FALSE(chooser->isViewLoaded());
        window->addSubview(chooser->view());
        window->layoutIfNeeded();
    }
    // The tags of the rows that show the checkmark.
    std::vector<long> marked() const
    {
        const cg::Image checkmark = ui::imageNamed("list_checkmark.png", VoruzaColorAppModel::getFrameworkBundle());
        EXPECT_TRUE(checkmark);
        std::vector<long> tags;
        // Hidden rows are not skipped, so a mark on the hidden single-colour row is still returned
        // as -1.
        for (const auto& button : chooser->buttons()) {
            button->layoutIfNeeded();
            if (button->imageForState(ui::ControlStateNormal).data() == checkmark.data()) {
                EXPECT_EQ(button->imageView()->renderingMode(), ui::ImageRenderingMode::AlwaysTemplate);
                tags.push_back(button->tag());
            }
        }
        return tags;
    }

    std::shared_ptr<RecordingRuleDelegate> delegate = std::make_shared<RecordingRuleDelegate>();
    std::shared_ptr<VoruzaColorHarmonyViewController> chooser;
};

TEST_F(VoruzaColorHarmonyViewControllerTest, TheCheckmarkIsOnTheRowOfTheInitialRule)
{
    struct Case {
        std::int64_t rule;
        // Rule 7 belongs to no row, so no checkmark is expected rather than a fallback to some
        // row.
        std::vector<long> marked;
    } cases[] = {{-1, {-1}}, {3, {3}}, {7, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        open(true, c.rule);
        EXPECT_EQ(marked(), c.marked);
        EXPECT_EQ(chooser->buttons()[4]->titleForState(ui::ControlStateNormal), "Complementary");
        render(*chooser->view(), "colour_harmony_rule_" + std::to_string(c.rule + 1) + ".png");
        // The next open() adds another chooser to the same window, so the old view has to leave
        // first.
        chooser->view()->removeFromSuperview();
    }
    // The checkmark takes the dark tone: the marked row of rule 3 has dark pixels where the image sits.
    open(true, 3);
    const cg::Image image = render(*chooser->view(), "colour_harmony_chooser.png");
    const ui::Rect row = chooser->buttons()[4]->frame();
    int dark = 0, darkElsewhere = 0;
    // The picture has two pixels to a point, so columns 28 to 69 are points 14 to 35. The second
    // count reads the same columns one row height higher, over an unmarked row.
    for (int y = static_cast<int>(row.minY() * 2); y < static_cast<int>(row.maxY() * 2) - 4; ++y) {
        for (int x = 28; x < 70; ++x) {
            dark += pixel(image, x, y)[0] < 80;
            darkElsewhere += pixel(image, x, y - static_cast<int>(row.height() * 2))[0] < 80;
        }
    }
    EXPECT_GT(dark, 20);
    EXPECT_EQ(darkElsewhere, 0);
}

TEST_F(VoruzaColorHarmonyViewControllerTest, WithoutTheSingleColourRowTheListClosesUp)
{
    open(false, -1);
    EXPECT_TRUE(chooser->singleColorButton()->isHidden());
    EXPECT_TRUE(chooser->singleColorBorder()->isHidden());
    EXPECT_EQ(chooser->singleColorButtonHeightConstraint()->constant(), 0);
    EXPECT_EQ(chooser->buttons()[1]->frame().minY(), 0) << "analogous is now the first row";
    EXPECT_EQ(marked(), (std::vector<long>{-1})) << "only the hidden row carries the mark";
    render(*chooser->view(), "colour_harmony_no_single.png");

    chooser->view()->removeFromSuperview();
    open(true, 0);
    EXPECT_EQ(chooser->buttons()[1]->frame().minY(), 44);
}

TEST_F(VoruzaColorHarmonyViewControllerTest, ChoosingARowReportsItsTagEvenWhenAlreadyMarked)
{
    open(true, 2);
    const ui::Rect triad = chooser->buttons()[3]->frame();
    touches->tap(centre(triad));
    touches->advance(0.2);
    const ui::Rect shades = chooser->buttons()[6]->frame();
    touches->tap(centre(shades));
    touches->advance(0.2);
    // Index 3 has tag 2, the rule the chooser was opened with, and is reported all the same; index
    // 6 then gives 5.
    EXPECT_EQ(delegate->rules, (std::vector<std::int64_t>{2, 5}));
    EXPECT_EQ(marked(), (std::vector<long>{5}));
}

} // namespace

/*
 * Checks the measured heights, label frames, colours and reset of two kinds of settings row, made
 * directly and without a collection view. Expected heights are worked out from the line height of
 * the fonts in use, so they follow a change of font metrics. Finished rows are then added to a
 * small window from which writePng() can render a picture for viewing.
 */
#include "sharedui/rows/OGQSettingsMenuLabelCellBase.h"
#include "sharedui/rows/OGQSettingsMenuUsageLearnMoreCell.h"

#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "sharedui/base/OGQViewConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

class OGQSettingsRowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        window = ui::Window::create({0, 0, 332, 240});
        window->setBackgroundColor(OGQSettingsConstants::backgroundColor());
        window->makeKeyAndVisible();
    }
    // Does nothing unless PELLOC_TEST_PNG_DIR is set, so an ordinary run writes no files. The
    // scale of 2 turns the 332 by 240 window into a picture of 664 by 480 pixels.
    void writePng(const std::string& name)
    {
        if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2),
                               (std::filesystem::path(dir) / name).string(), cg::ImageType::PNG);
    }
    // Declared before the window, so it is built first and destroyed last; the window never
    // outlives the application.
    ui::testing::ApplicationScope app;
    std::shared_ptr<ui::Window> window;
};

TEST_F(OGQSettingsRowsTest, LabelRowHeightsGrowByALineHeightALine)
{
    // The sum is rounded up once, after the lines are added. With a line of 16.4, one line gives
    // 46.4, so 47, and three give 79.2, so 80; rounding each line first would give 81.
    const double line = cg::lineHeight(OGQViewConstants::uiLightFontWithSize(OGQSettingsConstants::labelFontSize()));
    EXPECT_EQ(OGQSettingsMenuLabelCellBase::heightForText("Sign Out", 317), std::ceil(line + 30));
    // A word per line at a narrow width.
    EXPECT_EQ(OGQSettingsMenuLabelCellBase::heightForText("Terms Privacy Notices", 90), std::ceil(3 * line + 30));
    EXPECT_EQ(OGQSettingsConstants::labelCellHeight(), 47);
    EXPECT_EQ(OGQSettingsConstants::alertPresenterNoButton(), "No");
}

TEST_F(OGQSettingsRowsTest, LabelRowInsetDividerAndReuse)
{
    auto cell = OGQSettingsMenuLabelCellBase::initWithFrame({0, 0, 332, 47});
    EXPECT_EQ(OGQSettingsMenuLabelCellBase::identifier(), "OGQSettingsMenuLabelCellBaseIdentifier");
    EXPECT_EQ(cell->cellLabel()->frame(), (ui::Rect{0, 0, 332, 47}));
    // The divider begins at y 47, just below a cell 47 high, so it shows only while the cell does
    // not clip its subviews.
    EXPECT_EQ(cell->bottomDivider()->frame(), (ui::Rect{0, 47, 332, 1}));
    cell->setText("Privacy Policy");
    cell->setTextColor(ui::Color{0.1, 0.5, 0.9, 1});
    // The inset moves the label and divider without narrowing them: both stay 332 wide.
    cell->setLeftInset(15);
    EXPECT_EQ(cell->cellLabel()->frame(), (ui::Rect{15, 0, 332, 47}));
    EXPECT_EQ(cell->bottomDivider()->frame(), (ui::Rect{15, 47, 332, 1}));
    cell->setDividerIgnoresInset(true);
    EXPECT_EQ(cell->bottomDivider()->frame().minX(), 0);
    EXPECT_EQ(cell->cellLabel()->frame().minX(), 15);

    cell->setFrame({0, 20, 332, 47});
    window->addSubview(cell);
    // 68 is 20 + 47 + 1, which leaves the first row's divider its own point.
    auto plain = OGQSettingsMenuLabelCellBase::initWithFrame({0, 68, 332, 47});
    plain->setText("Sign Out");
    plain->setLeftInset(15);
    window->addSubview(plain);
    writePng("sharedui_label_rows.png");

    // By now text, colour, inset, divider flag and visibility all differ from a new cell, so a
    // value that prepareForReuse() forgets shows up below.
    cell->setDividerHidden(true);
    cell->prepareForReuse();
    EXPECT_EQ(cell->text(), "");
    EXPECT_EQ(cell->cellLabel()->text(), "");
    EXPECT_EQ(cell->textColor(), OGQSettingsConstants::textColor());
    EXPECT_EQ(cell->cellLabel()->textColor(), OGQSettingsConstants::textColor());
    EXPECT_FALSE(cell->bottomDivider()->isHidden());
    // The divider was at 0 before because it ignored the inset. With that flag cleared again, 0
    // means the inset itself is gone.
    EXPECT_EQ(cell->bottomDivider()->frame().minX(), 0);
    EXPECT_EQ(cell->cellLabel()->frame().minX(), 0);
    EXPECT_FALSE(cell->dividerIgnoresInset());
}

TEST_F(OGQSettingsRowsTest, LearnMoreRowHeightsLayoutAndAccent)
{
    using Cell = OGQSettingsMenuUsageLearnMoreCell;
    EXPECT_EQ(Cell::identifier(), "settingsMenuUsageLearnMoreCell");
    const double action = std::ceil(cg::lineHeight(OGQViewConstants::uiLightFontWithSize(14)));
    // One paragraph line of 20 plus 30 of spacing makes the 50; three lines make 60 + 30 = 90.
    EXPECT_EQ(Cell::heightForText("Help us improve.", "Learn More", 332), 50 + action);
    // Three paragraph lines of 20 points.
    EXPECT_EQ(Cell::heightForText("Help us improve.\nNothing personal.\nEver.", "Learn More", 332), 90 + action);

    auto cell = Cell::initWithFrame({0, 0, 332, 120});
    // Without text the labels have no height. The width keeps 15 free at the right: 332 - 15 =
    // 317, and 302 once the left inset takes another 15.
    EXPECT_EQ(cell->descriptionLabel()->frame(), (ui::Rect{0, 15, 317, 0}));
    cell->setLeftInset(15);
    EXPECT_EQ(cell->descriptionLabel()->frame(), (ui::Rect{15, 15, 302, 0}));
    EXPECT_EQ(cell->learnMoreLabel()->frame(), (ui::Rect{15, 0, 302, 0}));

    const ui::Color blue{0.1, 0.5, 0.9, 1};
    // The accent is written into the text by setText(), so it has to be set first.
    cell->setAccentColor(blue);
    const std::string paragraph = "Usage information helps us make the app better for everyone who draws with it.";
    cell->setText(paragraph, "Learn More");
    const ui::Rect d = cell->descriptionLabel()->frame();
    const ui::Rect l = cell->learnMoreLabel()->frame();
    EXPECT_EQ(d.minY(), 9);
    EXPECT_EQ(std::fmod(d.height(), 20), 0) << "whole 20-point lines";
    // The second label starts where the paragraph ends. Together they reach 9 + d.height() +
    // action + 15, which is 6 less than heightForText() allows for.
    EXPECT_EQ(l, (ui::Rect{15, 9 + d.height(), 302, action + 15}));
    EXPECT_EQ(cell->learnMoreLabel()->attributedText()->attributesAtIndex(0).foregroundColor, blue);
    EXPECT_EQ(cell->descriptionLabel()->attributedText()->attributesAtIndex(0).foregroundColor,
              (ui::Color{126 / 255.0, 126 / 255.0, 126 / 255.0, 1}));

    const ui::Color red{0.9, 0.1, 0.1, 1};
    cell->setAccentColor(red);
    EXPECT_EQ(cell->learnMoreLabel()->attributedText()->attributesAtIndex(0).foregroundColor, blue)
        << "shown text keeps its colour";
    window->addSubview(cell);
    writePng("sharedui_learn_more_row.png");
    // Setting the same text again is what brings in the new accent.
    cell->setText(paragraph, "Learn More");
    EXPECT_EQ(cell->learnMoreLabel()->attributedText()->attributesAtIndex(0).foregroundColor, red);
}

} // namespace

/*
 * Runs the panel that lists the ruler's packs inside a window and checks its sections, its check
 * mark, the switching of packs and the sliding settings panel. The switcher comes from a ruler
 * that the hub also hands out, so choosing a row changes that ruler's current pack, and the check
 * mark is expected to follow it. A newly added pack shows in the table after reloadTableView, and
 * animated changes are read after the clock has been advanced.
 */
#include "device/ruler/VoruzaDeviceStravenPackSwitcherViewController.h"

#include "device/kit/core/testing/RecordingDeviceHub.h"
#include "device/ruler/tests/RulerFixture.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/testing/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>

namespace {

using Pack = VoruzaDeviceStravenPack;
using Traceable = VoruzaDeviceStravenPackTraceable;

// The ruler's own switcher over a 1024 x 768 window, the hub handing out that ruler.
class PackSwitcherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the ruler is created, so that resources looked up while it is being built are
        // found.
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        straven = VoruzaDeviceStraven::create();
        hub.setStraven(straven);
        switcher = straven->stravenPackSwitcherViewController();
        window = ui::Window::create({0, 0, 1024, 768});
        window->makeKeyAndVisible();
        window->addSubview(switcher->view());
        switcher->view()->setFrame({100, 100, 338, 404});
    }
    void TearDown() override
    {
        window.reset();
        hub.setStraven(nullptr);
        // The bundle path is shared by the whole process, so it is put back for the tests that
        // follow.
        ns::Bundle::setMainBundlePath("");
    }
    // A row without a cell, a cell without an accessory view and a hidden accessory view all count
    // as unchecked.
    bool checked(long section, long row)
    {
        auto cell = switcher->tableView()->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(row, section));
        return cell && cell->accessoryView() && !cell->accessoryView()->isHidden();
    }
    // Counts the views in a row's content, where a separator is one more view; a row without a
    // cell gives 0. The number is meant for comparing rows, not for its own value.
    std::size_t lines(long section, long row)
    {
        auto cell = switcher->tableView()->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(row, section));
        return cell ? cell->contentView()->subviews().size() : 0;
    }

    // Members are destroyed in reverse order, so the defaults, the application and the hub outlive
    // the ruler, the switcher and the window declared after them.
    device_testing::TemporaryDefaults defaults;
    ui::testing::ApplicationScope app;
    device_testing::RecordingDeviceHub hub;
    std::shared_ptr<VoruzaDeviceStraven> straven;
    std::shared_ptr<VoruzaDeviceStravenPackSwitcherViewController> switcher;
    std::shared_ptr<ui::Window> window;
};

TEST_F(PackSwitcherTest, ANewSwitcherListsTheBasicPackCheckedAndAStampPackAddsASection)
{
    auto& table = *switcher->tableView();
    // Lays the table out before the rows are asked for their cells.
    table.layoutIfNeeded();
    ASSERT_EQ(table.numberOfSections(), 1);
    EXPECT_EQ(switcher->dataSource()->tableViewTitleForHeaderInSection(table, 0), "Trace");
    // The section's bar shows its name in a 14-point light face, 9 in from the left.
    const auto header = switcher->dataSource()->tableViewViewForHeaderInSection(table, 0);
    ASSERT_TRUE(header);
    std::shared_ptr<ui::Label> name;
    // Finds the label by its type, so the test doesn't depend on its place among the header's
    // other children.
    for (const auto& child : header->subviews()) {
        if (auto label = std::dynamic_pointer_cast<ui::Label>(child)) {
            name = label;
        }
    }
    ASSERT_TRUE(name) << "the header holds its label";
    EXPECT_EQ(name->text(), "Trace");
    // The margin of 9 applies on both sides, which gives the 18 taken off the width.
    EXPECT_EQ(name->frame(), (ui::Rect{9, 0, header->frame().width() - 18, 23}));
    EXPECT_EQ(name->font().size, 14);
    EXPECT_EQ(table.numberOfRowsInSection(0), 1);
    EXPECT_TRUE(checked(0, 0));
    EXPECT_EQ(switcher->preferredContentSize(), (ui::Size{338, 404}));
    // The title bar's grey reaches the panel's very top.
    switcher->view()->layoutIfNeeded();
    const auto top = ui::testing::pixel(ui::testing::render(*switcher->view()), 5, 0);
    EXPECT_EQ((std::array<int, 3>{top[0], top[1], top[2]}), (std::array<int, 3>{241, 241, 241}));
    EXPECT_EQ(switcher->popoverArrowDirection(), 4u);
    EXPECT_TRUE(switcher->hasPopoverContent());
    EXPECT_EQ(switcher->nodeAppearance(), VoruzaDeviceStravenPackSwitcherViewController::create()->nodeAppearance());

    // A pack that can't be traced belongs to a section of its own, so the count goes from one to
    // two while Trace stays first.
    switcher->addStravenPack(Pack::initWithUUID(std::nullopt, "Stamps", cg::Image(), Traceable::No));
    switcher->reloadTableView();
    ASSERT_EQ(table.numberOfSections(), 2);
    EXPECT_EQ(switcher->dataSource()->tableViewTitleForHeaderInSection(table, 1), "Stamp");
}

TEST_F(PackSwitcherTest, ARowTapSwitchesTheRulerAndTheCheckFollowsAfterTheReload)
{
    auto second = std::make_shared<device_testing::TwoShapeStravenPack>();
    switcher->addStravenPack(second);
    switcher->reloadTableView();
    auto& table = *switcher->tableView();
    table.layoutIfNeeded();
    ASSERT_EQ(table.numberOfRowsInSection(0), 2);
    EXPECT_GT(lines(0, 0), lines(0, 1)) << "the last row of a section has no separator";

    const ui::Rect row = table.rectForRowAtIndexPath(ns::IndexPath::indexPathForRow(1, 0));
    ui::testing::TouchDriver fingers(window);
    // The row's rectangle is in the table's coordinates; converting to a null view gives window
    // coordinates, which the touch driver works in.
    fingers.tap(
        table.convertPointToView(ui::Point{row.minX() + row.width() / 2, row.minY() + row.height() / 2}, nullptr));
    // Gives the tap and the reload it causes time to finish; the check mark isn't expected to move
    // at once.
    app.advance(0.5);
    EXPECT_EQ(straven->currentStravenPack(), second);
    EXPECT_TRUE(checked(0, 1));
    EXPECT_FALSE(checked(0, 0));
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 1),
                           (std::filesystem::path(dir) / "pack_switcher.png").string(), cg::ImageType::PNG);

    // An identifier no pack carries gives the first trace pack.
    switcher->dataSource()->switchToStravenPackWithID(ns::UUID::create(), std::nullopt,
                                                      VoruzaDeviceStraven::Animated::No);
    EXPECT_EQ(straven->currentStravenPackID(), ns::UUID::fromString(kVoruzaDeviceStravenPackBasicID));
    // Read without advancing the clock, unlike after the tap, because this switch was asked for
    // without animation.
    EXPECT_TRUE(checked(0, 0));
    switcher->dataSource()->switchToLineTool();
    EXPECT_EQ(straven->currentShapeID(), ns::UUID::fromString(kVoruzaDeviceStravenPackBasicLineShapeID));
}

TEST_F(PackSwitcherTest, TheSettingsPanelComesInAndGoesBackToThePanelsOwnSize)
{
    EXPECT_TRUE(switcher->settingsButton()->isHidden()) << "no settings controller";
    auto settings = ui::ViewController::create();
    settings->setPreferredContentSize({300, 500});
    switcher->setStravenSettingsController(settings);
    EXPECT_FALSE(switcher->settingsButton()->isHidden());
    // 338 - 46 = 292, and 44 of width ends at 336, so the gap on the right is 2, the same as at
    // the top.
    EXPECT_EQ(switcher->settingsButton()->frame(), (ui::Rect{338 - 46, 2, 44, 44})) << "the bar's right end";
    // Climbs from the button through the bar to the view that holds the list, which is the one
    // that slides.
    const ui::View* main = switcher->settingsButton()->superview()->superview();
    ASSERT_TRUE(main);
    // Noted before opening, as the slide is measured against it.
    const double mainCentre = main->center().x;
    switcher->openSettingsMenu();
    // The preferred size changes at once, before the slide has run; the frames below need the 0.4
    // s.
    EXPECT_EQ(switcher->preferredContentSize(), (ui::Size{300, 500}));
    app.advance(0.4);
    // The container keeps the panel's width of 338 although the settings ask for 300, and takes
    // their height of 500.
    EXPECT_EQ(switcher->settingsControllerContainerView()->frame(), (ui::Rect{0, 0, 338, 500}));
    EXPECT_EQ(main->center().x, mainCentre - 338 / 2.0) << "the list moves half its width aside";
    switcher->closeSettingsMenu();
    app.advance(0.4);
    EXPECT_EQ(switcher->preferredContentSize(), (ui::Size{338, 404}));
    // Once the closing slide is over, the settings view has been taken out of the hierarchy.
    EXPECT_FALSE(settings->view()->superview());

    // Hiding the panel while the settings panel is shown closes it at once.
    switcher->openSettingsMenu();
    app.advance(0.4);
    switcher->viewDidDisappear(false);
    EXPECT_EQ(switcher->preferredContentSize(), (ui::Size{338, 404}));
    // The clock isn't advanced after the disappearance, so the container must already be parked
    // just past the right edge.
    EXPECT_EQ(switcher->settingsControllerContainerView()->frame().minX(), 338);
}

} // namespace

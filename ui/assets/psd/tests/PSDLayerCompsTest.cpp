/*
 * Puts a table of four layer comps in a window and reads back the text colours of its cells, its
 * header and the notification a pick posts. The applied comp is set first, then the list, and a
 * layout pass comes before any cell is looked up. A pick is made by calling the table's selection
 * method directly; after another layout the blue must have moved from the applied row to the
 * picked one.
 */
#include "ui/assets/psd/VoruzaStoragePSDLayerCompsViewController.h"

#include "model/assets/psd/preview/VoruzaPSDPreview.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace {

std::shared_ptr<VoruzaPSDPreviewLayerComp> comp(long id, const std::string& name)
{
    // Each call makes a new object, so the applied "Dusk" and the one in the list share id and
    // name but not an address. The row can't be matched by pointer.
    return std::make_shared<VoruzaPSDPreviewLayerComp>(
        ns::Dictionary::create({{"id", ns::Value(id)}, {"name", ns::Value(name)}}));
}

// A colour in whole steps of 255.
std::array<long, 3> steps(const cg::Color& c)
{
    // Rounding lets colours be compared exactly: a channel stored as 152 / 255.0 comes back as
    // 152, whatever the last bits of the fraction.
    return {std::lround(c.red * 255), std::lround(c.green * 255), std::lround(c.blue * 255)};
}

std::array<long, 3> blue()
{
    return {0x20, 0x98, 0xf5};
}

TEST(PSDLayerComps, TheAppliedCompIsBlueUntilAPickWhichIsPostedWithItsRow)
{
    // Declared before the window and the table, so it is destroyed after them.
    ui::testing::ApplicationScope app;
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    ui::Screen::mainScreen()->setScale(2);
    auto window = ui::Window::create({0, 0, 320, 260});
    window->makeKeyAndVisible();
    auto table = VoruzaStoragePSDLayerCompsViewController::create();
    const std::vector<std::shared_ptr<VoruzaPSDPreviewLayerComp>> comps{comp(11, "Day"), comp(12, "Night"),
                                                                        comp(13, "Dusk"), comp(14, "Draft")};
    table->setAppliedLayerComp(comp(13, "Dusk"));
    table->view()->setFrame({0, 0, 320, 260});
    window->addSubview(table->view());
    table->setLayerComps(comps);
    window->layoutIfNeeded();

    auto colourOf = [&](long row) {
        auto cell = table->tableView()->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(row, 0));
        return steps(cell ? cell->textLabel()->textColor() : cg::Color{});
    };
    EXPECT_EQ(colourOf(2), blue()) << "the applied comp";
    EXPECT_NE(colourOf(0), blue());
    // The header counts the comps.
    auto header = table->tableViewViewForHeaderInSection(*table->tableView(), 0);
    ASSERT_FALSE(header->subviews().empty());
    auto label = std::dynamic_pointer_cast<ui::Label>(header->subviews().front());
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "LAYER COMPS (4)");
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2),
                           (std::filesystem::path(dir) / "psd_layer_comps.png").string(), cg::ImageType::PNG);

    // A pick: posted with the comp and its row, and only that row is blue now.
    const void* posted = nullptr;
    // Holds the posted array past the callback, so it can be checked once the pick has returned.
    ns::ArrayPtr row;
    auto observer = ns::NotificationCenter::defaultCenter().addObserver(
        VoruzaStorageDidSelectLayerCompNotification, nullptr, [&](const ns::Notification& n) {
            posted = n.object;
            row = n.userInfo->objectForKey(VoruzaStorageSelectedLayerCompIndexPathKey).array();
        });
    table->tableViewDidSelectRowAtIndexPath(*table->tableView(), ns::IndexPath::indexPathForRow(0, 0));
    window->layoutIfNeeded();
    // Compared by address: the notification carries the very comp handed to setLayerComps, not a
    // copy of it.
    EXPECT_EQ(posted, comps[0].get());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->objectAtIndex(0).integerValue(), 0);
    EXPECT_EQ(row->objectAtIndex(1).integerValue(), 0);
    EXPECT_EQ(colourOf(0), blue());
    EXPECT_NE(colourOf(2), blue()) << "the applied comp is no longer marked";

    // The window goes first, then the run loop is drained while the application scope still
    // exists.
    window.reset();
    ns::RunLoop::main().runUntilIdle();
    // The path belongs to the class and would outlive this test.
    ns::Bundle::setMainBundlePath("");
}

} // namespace

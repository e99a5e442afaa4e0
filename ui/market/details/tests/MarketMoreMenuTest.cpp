#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "platform/ca/Compositor.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "ui/market/details/VoruzaMarketAssetMoreMenu.h"
#include "ui/market/tests/MarketTestSupport.h"

#include <gtest/gtest.h>

namespace {

using Menu = VoruzaMarketAssetMenuDataSource;
using MoreMenu = VoruzaMarketAssetMoreToolbarButtonPopoverContentViewController;
using MoreMenuDelegate = VoruzaMarketAssetMoreToolbarButtonPopoverContentViewControllerDelegate;

ns::IndexPath moreMenuRow(long row, long section = 0)
{
    return ns::IndexPath::indexPathForRow(row, section);
}

TEST(MarketMenuDataSourceTest, SectionsRowsUpdatesRemovalsAndCopies)
{
    Menu menu;
    EXPECT_EQ(menu.addSectionWithTitle(std::nullopt), 0) << "the first section of an empty source";
    EXPECT_EQ(menu.titleForSectionAtIndex(0), std::nullopt) << "a section without a title reads the placeholder";

    std::string title = "Size";
    std::vector<ns::IndexPath> added;
    for (const char* name : {"A", "B", "C"})
        added.push_back(menu.addItemInSection(0, {title + name, std::nullopt, std::nullopt, nullptr}));
    EXPECT_EQ(added, (std::vector<ns::IndexPath>{moreMenuRow(0), moreMenuRow(1), moreMenuRow(2)}));
    title += " changed";
    EXPECT_EQ(menu.titleForItemAtIndexPath(moreMenuRow(0)), std::optional<std::string>("SizeA"))
        << "the item keeps its own copy of the title";

    struct Case {
        const char* what;
        VoruzaMenuEmptySection emptySection;
        long sections;
    };
    for (const Case& c : {Case{"an emptied section stays when asked to", VoruzaMenuEmptySection::Keep, 2},
                          Case{"an emptied section goes with its title", VoruzaMenuEmptySection::Remove, 1}}) {
        Menu two;
        (void)two.addSectionWithTitle(std::string("Kept"));
        const long section = two.addSectionWithTitle(std::string("Only"));
        (void)two.addItemInSection(section, {std::string("One"), std::nullopt, std::nullopt, nullptr});
        two.updateItemAtIndexPath(moreMenuRow(0, section),
                                  {std::string("One again"), std::nullopt, std::nullopt, nullptr});
        EXPECT_EQ(two.sectionCount(), 2) << c.what << ": an update keeps the section";
        EXPECT_EQ(two.numberOfItemsInSection(section), 1) << c.what << ": an update leaves one item";
        two.removeItemAtIndexPath(moreMenuRow(0, section), c.emptySection);
        EXPECT_EQ(two.sectionCount(), c.sections) << c.what;
        EXPECT_EQ(two.titleForSectionAtIndex(two.sectionCount() - 1),
                  std::optional<std::string>(c.sections == 2 ? "Only" : "Kept"))
            << c.what;
    }
}

class MarketMoreMenuTest : public markettest::MarketTest {
protected:
    struct Told : MoreMenuDelegate {
        int infos = 0;
        void didSelectAssetInfo() override { ++infos; }
    };
    ui::testing::ApplicationScope app;
};

TEST_F(MarketMoreMenuTest, ItsOneInfoItemAsksFor250By43AndTellsTheDelegateWhileItLasts)
{
    auto told = std::make_shared<Told>();
    auto menu = MoreMenu::create();
    menu->setDelegate(std::static_pointer_cast<MoreMenuDelegate>(told));
    auto window = ui::Window::create({0, 0, 250, 43});
    window->setRootViewController(menu);
    window->makeKeyAndVisible();
    app.advance(1);
    window->layoutIfNeeded();

    EXPECT_EQ(menu->calculatedPopoverSize(), (ui::Size{250, 43}));
    EXPECT_EQ(menu->preferredContentSize(), (ui::Size{250, 43}));
    EXPECT_EQ(VoruzaCommonLearnedSettings::lastCalculatedPopoverSize(), (cg::Size{250, 43}));
    EXPECT_EQ(menu->tableView()->rowHeight(), 44);
    ASSERT_EQ(menu->tableView()->numberOfRowsInSection(0), 1);
    auto cell = std::dynamic_pointer_cast<VoruzaMarketAssetMoreToolbarButtonPopoverContentViewCell>(
        menu->tableView()->cellForRowAtIndexPath(moreMenuRow(0)));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->title(), "Asset Info");
    ui::testing::writeTestPng(ca::Compositor::renderImage(*window->layer(), 1), "market_more_menu");
    // The icon and the title stand centred in the row's height, the title 48 points in.
    cell->layoutIfNeeded();
    const double middle = cell->contentView()->bounds().height() / 2;
    EXPECT_NEAR((cell->titleLabel()->frame().minY() + cell->titleLabel()->frame().height() / 2), middle, 1)
        << "whole points, rounded down";
    EXPECT_NEAR((cell->leftImageView()->frame().minY() + cell->leftImageView()->frame().height() / 2), middle, 1)
        << "whole points, rounded down";
    EXPECT_EQ(cell->titleLabel()->frame().minX(), 48);

    menu->tableViewDidSelectRowAtIndexPath(*menu->tableView(), moreMenuRow(0));
    EXPECT_EQ(told->infos, 1);
    // Appearing again rebuilds the item; a delegate gone makes it do nothing.
    menu->viewWillAppear(false);
    told.reset();
    EXPECT_TRUE(menu->dataSource()->selectItemAtIndexPath(moreMenuRow(0))) << "the item has its action";
}

TEST_F(MarketMoreMenuTest, ASizeSetBeforeLoadingStays)
{
    auto menu = MoreMenu::create();
    menu->setCalculatedPopoverSize({300, 100});
    (void)menu->view();
    EXPECT_EQ(menu->calculatedPopoverSize(), (ui::Size{300, 100}));
    EXPECT_EQ(VoruzaCommonLearnedSettings::lastCalculatedPopoverSize(), cg::Size{}) << "nothing stored";
    EXPECT_EQ(menu->dataSource()->numberOfItemsInSection(0), 1);
}

} // namespace

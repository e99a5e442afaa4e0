/*
 * Takes one menu model through its whole life in a single test: sections and items go in, an
 * insert shifts them, an update replaces one, and removals empty the model again. The steps share
 * that model, so an expectation depends on the edits before it, and a new step in the middle can
 * shift the index paths used after it. The last checks address positions in the emptied model,
 * then pin the text of two key constants.
 */
#include "ui/assets/VoruzaAssetBrowser.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using Menu = VoruzaAssetBrowserMenuDataSource;

TEST(MenuDataSource, SectionsItemsUpdatesAndRemovals)
{
    Menu menu;
    int ran = 0;
    const long untitled = menu.addSectionWithTitle(std::nullopt);
    const long titled = menu.addSectionWithTitle(std::string("Tools"));
    auto first = menu.addItemInSection(untitled,
                                       {std::string("One"), std::string("icon-one"), Menu::UserInfo{}, [&] { ++ran; }});
    auto second = menu.addItemInSection(untitled, {std::string("Two"), std::nullopt, std::nullopt, nullptr});
    menu.insertItemAtIndexPath({untitled, 0}, {std::string("Zero"), std::nullopt, std::nullopt, nullptr});
    menu.addItemInSection(titled, {std::string("Only"), std::nullopt, std::nullopt, nullptr});

    struct Read {
        const char* what;
        std::optional<std::string> got, expected;
    };
    // The getters run while this list is built, so it captures the model as it stands after the
    // insert and before the update further down.
    const std::vector<Read> reads = {
        {"a section without a title reads null", menu.titleForSectionAtIndex(untitled), std::nullopt},
        {"a titled section", menu.titleForSectionAtIndex(titled), std::string("Tools")},
        {"inserted before", menu.titleForItemAtIndexPath({untitled, 0}), std::string("Zero")},
        {"moved down by the insert", menu.titleForItemAtIndexPath({untitled, 1}), std::string("One")},
        {"its icon", menu.iconNameForItemAtIndexPath({untitled, 1}), std::string("icon-one")},
        {"no icon given", menu.iconNameForItemAtIndexPath({untitled, 2}), std::nullopt},
    };
    for (const auto& r : reads)
        EXPECT_EQ(r.got, r.expected) << r.what;
    // These paths were returned before the insert and are not adjusted by it: they still say rows
    // 0 and 1, though One and Two now sit at 1 and 2. indexPathForRow takes the row first, the
    // reverse of the {section, item} braces.
    EXPECT_EQ(first, ns::IndexPath::indexPathForRow(0, untitled));
    EXPECT_EQ(second, ns::IndexPath::indexPathForRow(1, untitled));
    // The item was given an empty UserInfo, which must still read as present; only nullopt reads
    // as none.
    EXPECT_TRUE(menu.userInfoForItemAtIndexPath({untitled, 1}));
    EXPECT_TRUE(menu.selectItemAtIndexPath({untitled, 1}));
    EXPECT_EQ(ran, 1);

    // An update replaces every field: what it leaves out is gone, and without an action the item does nothing.
    menu.updateItemAtIndexPath({untitled, 1}, {std::string("One again"), std::nullopt, std::nullopt, nullptr});
    EXPECT_EQ(menu.titleForItemAtIndexPath({untitled, 1}), std::optional<std::string>("One again"));
    EXPECT_FALSE(menu.iconNameForItemAtIndexPath({untitled, 1}));
    EXPECT_FALSE(menu.userInfoForItemAtIndexPath({untitled, 1}));
    EXPECT_FALSE(menu.selectItemAtIndexPath({untitled, 1}));
    // Still 1: the update dropped the old action along with the other fields.
    EXPECT_EQ(ran, 1);

    // Removing a section's last item keeps the section unless asked.
    menu.removeItemAtIndexPath({titled, 0}, VoruzaMenuEmptySection::Keep);
    EXPECT_EQ(menu.sectionCount(), 2);
    EXPECT_EQ(menu.numberOfItemsInSection(titled), 0);
    menu.addItemInSection(titled, {std::string("Back"), std::nullopt, std::nullopt, nullptr});
    menu.removeItemAtIndexPath({titled, 0}, VoruzaMenuEmptySection::Remove);
    EXPECT_EQ(menu.sectionCount(), 1);
    menu.removeSectionAtIndex(untitled);
    EXPECT_EQ(menu.sectionCount(), 0);

    // Reading or removing outside the model throws, while selecting there only returns false.
    EXPECT_THROW(menu.titleForItemAtIndexPath({0, 0}), std::out_of_range);
    EXPECT_THROW(menu.removeSectionAtIndex(0), std::out_of_range);
    EXPECT_FALSE(menu.selectItemAtIndexPath({3, 3})) << "outside the model nothing runs";
    EXPECT_STREQ(VoruzaAssetBrowserMenuDataSourceKeyItemTitle, "VoruzaAssetBrowserMenuDataSourceKeyItemTitle");
    EXPECT_STREQ(VoruzaAssetBrowserMenuDataSourceKeyItemUserInfo, "VoruzaAssetBrowserMenuDataSourceKeyItemUserInfo");
}

} // namespace

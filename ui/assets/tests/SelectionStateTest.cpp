/*
 * Checks the selection state shared by the whole process: which assets count as selected, the
 * multi-select mode with its support flag, and how a reloaded folder page prunes the selection.
 * Because that state is static, the fixture clears it before and after a test and records both
 * kinds of notice in one list. The tests act on the state and then call take(), which hands over
 * the notices and empties the list, so an expectation sees only what was posted since the last
 * take(). The final test covers the separate section entry and does not touch the selection.
 */
#include "ui/assets/VoruzaFileBrowserAssetSelectionState.h"

#include "model/assets/VoruzaAssetFile.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/objects/Value.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

using State = VoruzaFileBrowserAssetSelectionState;

// Every call makes a new object, so two calls with one GUID give assets that match by GUID but
// differ by pointer. The tests use this to show which of the two the state goes by.
std::shared_ptr<VoruzaAsset> file(std::optional<std::string> guid, const std::string& name = "f")
{
    auto asset = std::make_shared<VoruzaAssetFile>();
    asset->setGUID(std::move(guid));
    asset->setName(name);
    return asset;
}

// Records the two notices in the order they come.
class SelectionStateTest : public ::testing::Test {
protected:
    SelectionStateTest()
    {
        // Clearing comes before the observers are added, so whatever an earlier test left selected
        // or active puts no notices into this test's list.
        State::setIsMultiSelectModeActive(false);
        State::setIsMultiSelectModeSupported(false);
        State::resetSelectedAssets();
        // One handler serves both names and appends to one list, which is what lets a test check
        // the order of a count notice against a mode notice.
        for (const char* name : {VoruzaFileBrowserAssetSelectionStateCountChangeNotification,
                                 VoruzaFileBrowserAssetMultiSelectModeDidChangeNotification})
            connections.push_back(ns::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const ns::Notification& notice) {
                    EXPECT_EQ(notice.object, nullptr);
                    notices.push_back(
                        notice.name == VoruzaFileBrowserAssetSelectionStateCountChangeNotification ? "count" : "mode");
                }));
    }
    ~SelectionStateTest() override
    {
        // Members are destroyed only after this body, so notices caused by the clearing still find
        // the list they are appended to.
        State::setIsMultiSelectModeActive(false);
        State::setIsMultiSelectModeSupported(false);
        State::resetSelectedAssets();
    }
    std::vector<std::string> take() { return std::exchange(notices, {}); }

    std::vector<ns::Connection> connections;
    std::vector<std::string> notices;
};

TEST_F(SelectionStateTest, AddingAndRemovingGoByGUID)
{
    auto first = file("G1", "first");
    auto again = file("G1", "again");
    State::addSelectedAsset(first);
    State::addSelectedAsset(again);
    ASSERT_EQ(State::selectedAssetCount(), 1u);
    EXPECT_EQ(State::selectedAssets().front(), again) << "the later object of one GUID stays";
    EXPECT_TRUE(State::containsAsset(file("G1")));
    EXPECT_FALSE(State::containsAsset(file(std::nullopt))) << "a nil GUID is never contained";
    EXPECT_FALSE(State::containsAsset(nullptr));
    // The second add posts as well, although it only swapped the object and left the count at 1.
    EXPECT_EQ(take(), (std::vector<std::string>{"count", "count"}));

    State::removeSelectedAsset(file("G9"));
    EXPECT_EQ(take(), std::vector<std::string>{"count"}) << "removing an unselected asset still tells";
    // Null is ignored without a notice, unlike the removal of an asset that was not selected.
    State::addSelectedAsset(nullptr);
    State::removeSelectedAsset(nullptr);
    EXPECT_TRUE(take().empty());
    // The state holds `again`, not `first`; the shared GUID is enough to remove it.
    State::removeSelectedAsset(first);
    EXPECT_FALSE(State::isAssetSelected());
    State::resetSelectedAssets();
    EXPECT_EQ(take(), (std::vector<std::string>{"count", "count"})) << "a reset tells, also when empty";
}

TEST_F(SelectionStateTest, ModeChangesAndTheirNotices)
{
    // The rows are one running script: a row starts in the state the row before it left, so moving
    // or inserting one changes what the later rows must expect. Turning the mode off with one pick
    // clears the pick and posts count before mode. Withdrawing support also clears the pick, but
    // leaves the mode active and posts only count.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::string> notices;
        bool active, supported;
        std::size_t count;
    } steps[] = {
        {"off while off", [] { State::setIsMultiSelectModeActive(false); }, {}, false, false, 0},
        {"on", [] { State::setIsMultiSelectModeActive(true); }, {"mode"}, true, false, 0},
        {"on while on", [] { State::setIsMultiSelectModeActive(true); }, {}, true, false, 0},
        {"a pick", [] { State::addSelectedAsset(file("G1")); }, {"count"}, true, false, 1},
        {"off while on", [] { State::setIsMultiSelectModeActive(false); }, {"count", "mode"}, false, false, 0},
        {"supported", [] { State::setIsMultiSelectModeSupported(true); }, {}, false, true, 0},
        {"active and a pick",
         [] {
             State::setIsMultiSelectModeActive(true);
             State::addSelectedAsset(file("G2"));
         },
         {"mode", "count"},
         true,
         true,
         1},
        {"support withdrawn while active",
         [] { State::setIsMultiSelectModeSupported(false); },
         {"count"},
         true,
         false,
         0},
        {"withdrawn again", [] { State::setIsMultiSelectModeSupported(false); }, {}, true, false, 0},
    };
    for (const auto& step : steps) {
        step.act();
        EXPECT_EQ(take(), step.notices) << step.what;
        EXPECT_EQ(State::isMultiSelectModeActive(), step.active) << step.what;
        EXPECT_EQ(State::isMultiSelectModeSupported(), step.supported) << step.what;
        EXPECT_EQ(State::selectedAssetCount(), step.count) << step.what;
    }
}

TEST_F(SelectionStateTest, ARefreshDropsOnlyTheFolderItemsThePageLacks)
{
    // The GUID's prefix names the folder. Refreshing F1 with the page below keeps F1-kept, which
    // is on it, drops F1-gone, which is not, and leaves F2-other alone because its prefix differs.
    auto kept = file("F1-kept");
    auto gone = file("F1-gone");
    auto elsewhere = file("F2-other");
    // The page has its own object for F1-kept, so the selected one survives only if the comparison
    // goes by GUID.
    auto page = std::vector<std::shared_ptr<VoruzaAsset>>{file("F1-kept"), file("F1-new")};
    auto select = [&] {
        State::resetSelectedAssets();
        for (const auto& asset : {kept, gone, elsewhere})
            State::addSelectedAsset(asset);
        // Throws away the four count notices made here, one from the reset and three from the
        // adds, so that a later check sees only what the refresh posts.
        take();
    };
    State::setIsMultiSelectModeActive(true);
    select();
    struct NoChange {
        const char* what;
        std::vector<std::shared_ptr<VoruzaAsset>> assets;
        std::optional<std::string> prefix;
    } unchanged[] = {{"no prefix", page, std::nullopt}, {"an empty page", {}, "F1"}};
    for (const auto& c : unchanged) {
        State::refreshSelectionListWithNewlyLoadedAssets(c.assets, c.prefix);
        EXPECT_EQ(State::selectedAssetCount(), 3u) << c.what;
        EXPECT_TRUE(take().empty()) << c.what;
    }
    // Turning the mode off also clears the three picks. Turning it on again below therefore gives
    // the case of an active mode with an empty selection, and select() has to run once more before
    // the real refresh.
    State::setIsMultiSelectModeActive(false);
    take();
    State::refreshSelectionListWithNewlyLoadedAssets(page, "F1");
    EXPECT_TRUE(take().empty()) << "mode off";
    State::setIsMultiSelectModeActive(true);
    take();
    State::refreshSelectionListWithNewlyLoadedAssets(page, "F1");
    EXPECT_TRUE(take().empty()) << "an empty selection";

    select();
    State::refreshSelectionListWithNewlyLoadedAssets(page, "F1");
    EXPECT_EQ(take(), std::vector<std::string>{"count"}) << "one notice for what it removed";
    EXPECT_TRUE(State::containsAsset(kept));
    EXPECT_FALSE(State::containsAsset(gone));
    EXPECT_TRUE(State::containsAsset(elsewhere)) << "another folder's pick stays";
    State::refreshSelectionListWithNewlyLoadedAssets(page, "F1");
    EXPECT_TRUE(take().empty()) << "nothing more to remove";
}

TEST_F(SelectionStateTest, ASectionEntryHoldsItsItemWeaklyAndDescribesItself)
{
    VoruzaFileBrowserItemSectionData entry;
    {
        // `item` is the only owner of this asset, so the asset goes at the end of the block unless
        // the entry keeps it.
        auto item = file("G1", "Tree.png");
        entry.setItem(item);
        entry.setName("Tree.png");
        entry.setSectionNumber(2);
        entry.setOriginalIndex(5);
        EXPECT_EQ(entry.item(), item);
    }
    EXPECT_EQ(entry.item(), nullptr) << "the entry does not keep the item";
    // The text is the section number, the name and the date, with (null) for a date not set. The
    // name outlives the item because it was set on the entry itself, and the original index 5 does
    // not appear.
    EXPECT_EQ(entry.description(), "2 - Tree.png: (null)");
    entry.setModificationDate(std::chrono::system_clock::time_point(std::chrono::seconds(0)));
    // The expected text is built from a default ns::Date, which must be the same moment as zero
    // seconds on the system clock. This keeps the date format out of the test.
    EXPECT_EQ(entry.description(), "2 - Tree.png: " + ns::Value(ns::Date()).description());
}

} // namespace

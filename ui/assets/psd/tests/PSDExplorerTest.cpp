/*
 * Runs the PSD layer explorer in a real window over a small preview built from JSON, and checks
 * both what is on screen and what is announced to the rest of the program. The fixture sets the
 * process-wide state (idiom, file root, bundle path, defaults, selection store), shows a main
 * controller and logs pull, cancel and send notifications as short strings. Tests push an explorer
 * for a group id, press buttons or tap cells, then compare frames, captions, names and that log.
 * The selection store is shared by all levels, so a pick in one explorer changes the toolbar of
 * another.
 */
#include "ui/assets/psd/VoruzaStoragePSDCollectionsViewController.h"
#include "ui/assets/psd/VoruzaStoragePSDContainerViewController.h"
#include "ui/assets/psd/VoruzaStoragePSDExtractionCells.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerExplorerViewController.h"
#include "ui/assets/psd/VoruzaStoragePSDLayerImageSelectionState.h"
#include "ui/assets/psd/VoruzaStoragePSDMainCollectionViewController.h"
#include "ui/assets/psd/VoruzaStoragePSDMainViewController.h"

#include "model/assets/psd/preview/VoruzaPSDLayerImageEnumerator.h"
#include "model/assets/psd/preview/VoruzaPSDPreview.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "model/network/testing/KitTestSupport.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/SoftwareKeyboard.h"
#include "ui/assets/common/VoruzaCommonToolBarViewController.h"
#include "ui/assets/files/VoruzaUXFileBrowser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

using ExplorerTestScreen = VoruzaStoragePSDLayerExplorerViewController;
using ExplorerTestGrid = VoruzaStoragePSDCollectionsViewController;

namespace {

// Joins strings into the JSON of one visible layer of 40 by 30. The name goes in unescaped, so it
// must hold no quote or backslash, and extra must begin with its own comma, because it lands right
// after the closing brace of the bounds.
std::string explorerTestLayer(const std::string& name, long id, const std::string& extra = "")
{
    return R"({"layerName": ")" + name + R"(", "layerId": )" + std::to_string(id) +
           R"(, "type": "layer", "visible": true, "bounds": {"left": 0, "top": 0, "right": 40, "bottom": 30})" + extra +
           "}";
}

// "Folder" (10) holds "Résumé", "RESUME.png", "Ébauche", "草稿", the group "Inner" (15) with "Deep", a hidden
// layer and 24 fillers; "Top" sits beside it.
VoruzaPSDPreview::Ptr explorerTestPreview()
{
    // Listed top first: the fillers, first here, come last.
    std::string members;
    // The ids 101 to 124 keep clear of the named layers, and the trailing comma is valid only
    // because more members follow.
    for (int i = 1; i <= 24; ++i)
        members += explorerTestLayer("Filler " + std::to_string(i), 100 + i) + ",";
    // A shallow listing of Folder counts 29 entries: the 24 fillers, Résumé, RESUME.png, Ébauche,
    // 草稿 and Inner. Deep lies one level further down and Hidden is left out.
    members += explorerTestLayer("Résumé", 11) + "," + explorerTestLayer("RESUME.png", 12) + "," +
               explorerTestLayer("Ébauche", 13) + "," + explorerTestLayer("草稿", 14) + "," +
               R"({"layerName": "Inner", "layerId": 15, "type": "layerSection", "visible": true, )"
               R"("bounds": {"left": 0, "top": 0, "right": 40, "bottom": 30}, "children": [)" +
               explorerTestLayer("Deep", 16) + "]}," +
               R"({"layerName": "Hidden", "layerId": 17, "type": "layer", "visible": false, )"
               R"("bounds": {"left": 0, "top": 0, "right": 40, "bottom": 30}})";
    return VoruzaPSDPreview::psdPreviewFromData(
        std::string(
            R"({"imgdata": {"bounds": {"left": 0, "top": 0, "right": 200, "bottom": 100}}, "layerComps": [], )") +
            R"("children": [{"layerName": "Folder", "layerId": 10, "type": "layerSection", "visible": true, )"
            R"("bounds": {"left": 0, "top": 0, "right": 40, "bottom": 30}, "children": [)" +
            members + "]}," + explorerTestLayer("Top", 2) + "]}",
        "Groups.psd", nullptr);
}

// Sorts the names by their bytes, so that a comparison checks which layers are listed and not
// their order. Expected lists must be sorted the same way: RESUME.png comes before Résumé, as E
// has a lower byte than the first byte of é.
std::vector<std::string> explorerTestNames(const std::vector<std::shared_ptr<VoruzaPSDLayerImage>>& images)
{
    std::vector<std::string> names;
    for (const auto& image : images)
        names.push_back(image->layer()->name().value_or("?"));
    std::sort(names.begin(), names.end());
    return names;
}

// Built anew for each test, so posted starts empty; the static settings made by the constructor
// outlive it and are put back by the destructor.
class PSDExplorerTest : public ::testing::Test {
protected:
    // The idiom comes before any controller, as an explorer pushed under the phone idiom gets no
    // navigation bar. The observers come last, after the window has settled, so the log holds
    // nothing from the set-up.
    PSDExplorerTest()
    {
        ns::testing::FileRoots::use(roots.path());
        ns::UserDefaults::resetStandardUserDefaults();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ui::Screen::mainScreen()->setScale(1);
        VoruzaStoragePSDLayerImageSelectionState::resetSelectedLayerImages();
        VoruzaStoragePSDMainViewController::registerScenes();
        window = ui::Window::create({0, 0, 600, 680});
        main = VoruzaStoragePSDMainViewController::create(ui::ViewController::create());
        window->setRootViewController(main);
        window->makeKeyAndVisible();
        app.advance(1);
        auto& center = ns::NotificationCenter::defaultCenter();
        // The name is captured by value, since the loop variable is gone when a notification
        // arrives. The layerId from userInfo completes the entry, so a pick of layer 15 reads
        // "pull 15".
        for (const char* name :
             {VoruzaStoragePullComponentsForLayersNotification, VoruzaStorageCancelPullComponentsForLayersNotification})
            observers.push_back(center.addObserver(name, nullptr, [this, name](const ns::Notification& n) {
                posted.push_back(
                    std::string(name == VoruzaStoragePullComponentsForLayersNotification ? "pull " : "cancel ") +
                    n.userInfo->objectForKey("layerId").description());
            }));
        observers.push_back(
            center.addObserver(VoruzaStorageSendPSDLayersNotification, nullptr, [this](const ns::Notification& n) {
                // The suffix appears only for a request with a layer comp, so an exact "send
                // single" also shows that no comp went along.
                const auto* request = VoruzaStoragePSDSendRequest::of(n);
                posted.push_back(std::string("send ") + (request && request->multiSelect ? "multi" : "single") +
                                 (request && request->layerComp ? " comp" : ""));
            }));
    }
    // The observers go first, so that taking down the controllers logs nothing. The run loop is
    // drained while the idiom, file root and bundle path still hold, which keeps queued work from
    // running under the next test's settings.
    ~PSDExplorerTest() override
    {
        observers.clear();
        VoruzaStoragePSDLayerImageSelectionState::resetSelectedLayerImages();
        main.reset();
        window.reset();
        ns::RunLoop::main().runUntilIdle();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Unspecified);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
    }
    // Lists the direct members of a group. The shallow recursion keeps a nested group as one
    // entry: 10 yields Inner but not Deep, and 15 yields Deep alone.
    std::vector<std::shared_ptr<VoruzaPSDLayerImage>> membersOf(long group)
    {
        return VoruzaPSDLayerImageEnumerator::enumeratorWithPSDPreview(preview, ns::Value(group), ns::Value(),
                                                                       std::nullopt, VoruzaPSDPathSelection::Fill,
                                                                       VoruzaPSDRecursion::Shallow)
            ->allObjects();
    }
    // Preview, main controller, layers and title are set before the push, so the view comes up
    // with its list in place. Without animation, and with the layout forced at the end, callers
    // can read frames as soon as this returns.
    std::shared_ptr<ExplorerTestScreen> push(long group, const std::string& title)
    {
        auto explorer = std::dynamic_pointer_cast<ExplorerTestScreen>(
            VoruzaUXFileBrowser::instantiateViewControllerWithIdentifier(ExplorerTestScreen::kStoryboardIdentifier));
        explorer->setPsdPreview(preview);
        explorer->setMainViewController(main);
        explorer->setLayers(membersOf(group));
        explorer->setTitle(title);
        main->pushViewController(explorer, false);
        app.advance(1);
        window->layoutIfNeeded();
        return explorer;
    }
    // Null when the controller on top is of another kind, such as the main grid.
    std::shared_ptr<ExplorerTestScreen> top() const
    {
        return std::dynamic_pointer_cast<ExplorerTestScreen>(main->topViewController());
    }
    // Looks a row up by name, the first match winning. A missing name records a failure and
    // returns row 0, because the ASSERT macros cannot be used in a function that returns a value.
    ns::IndexPath rowOf(const ExplorerTestGrid& grid, const std::string& name) const
    {
        const auto& layers = grid.layers();
        for (std::size_t i = 0; i < layers.size(); ++i)
            if (layers[i]->layer()->name() == name)
                return {0, long(i)};
        ADD_FAILURE() << "no row " << name;
        return {0, 0};
    }
    // Writes nothing unless the environment names a folder, so an ordinary run leaves no pictures
    // behind.
    void render(const std::string& name)
    {
        const char* dir = std::getenv("PELLOC_TEST_PNG_DIR");
        if (!dir)
            return;
        window->layoutIfNeeded();
        cg::writeImageFile(ca::Compositor::renderImage(*window->layer(), 2),
                           (std::filesystem::path(dir) / ("psd_explorer_" + name + ".png")).string(),
                           cg::ImageType::PNG);
    }

    kittest::TempDir roots;
    ui::testing::ApplicationScope app;
    VoruzaPSDPreview::Ptr preview = explorerTestPreview();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<VoruzaStoragePSDMainViewController> main;
    // Members are destroyed in reverse order, so posted would go before these connections; the
    // destructor therefore clears them by hand, and no callback can reach a dead vector.
    std::vector<ns::Connection> observers;
    std::vector<std::string> posted;
};

// One explorer passes through all the tablet states, each step starting from what the last one
// left, so moving a step changes the picks and frames that later checks expect.
TEST_F(PSDExplorerTest, TheToolbarFollowsThePicksOfEveryLevelAndSitsOnTheKeyboard)
{
    ui::testing::SoftwareKeyboard keyboard(352);
    auto explorer = push(10, "Folder");
    ASSERT_TRUE(explorer->layerCollectionViewController()) << "the grid is embedded";
    ASSERT_TRUE(explorer->navigationBarController()) << "a tablet has the bar";
    const double height = explorer->view()->bounds().height();
    const auto& grid = explorer->layersCollectionViewContainer;
    EXPECT_EQ(explorer->searchToolbar->frame().minY(), 50);
    EXPECT_EQ(grid->frame().minY(), 100);
    EXPECT_TRUE(explorer->selectionToolbar->isHidden());
    EXPECT_EQ(grid->frame().maxY(), height) << "no pick: the grid reaches the bottom";
    // A white bar with Open in white; the search bar's hairline spans a wider explorer too.
    ASSERT_TRUE(explorer->selectionToolbar->backgroundColor());
    EXPECT_EQ(*explorer->selectionToolbar->backgroundColor(), (ui::Color{1, 1, 1, 1}));
    EXPECT_EQ(explorer->selectionOpenButton->titleColorForState(ui::ControlStateNormal), (ui::Color{1, 1, 1, 1}));
    // The view is widened by 100 and then put back. Its height does not change, so the value
    // measured above stays valid.
    const ui::Rect before = explorer->view()->frame();
    explorer->view()->setFrame({before.minX(), before.minY(), before.width() + 100, before.height()});
    ASSERT_EQ(explorer->searchToolbar->bounds().width(), before.width() + 100);
    EXPECT_EQ(explorer->searchSeparator->frame().width(), before.width() + 100);
    explorer->view()->setFrame(before);

    const auto& members = explorer->layers();
    // One pick shows no number, two show the count, and 100 lies past the point where the caption
    // stops counting.
    const struct {
        std::size_t picks;
        const char* caption;
    } cases[] = {{1, "Open"}, {2, "Open 2 Files"}, {100, "Open 99+ Files"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picks);
        VoruzaStoragePSDLayerImageSelectionState::resetSelectedLayerImages();
        for (std::size_t i = 0; i < c.picks; ++i) {
            // Folder has only 29 members, so the round of 100 adds 71 invented layers. Their ids
            // run from 1029 to 1099, clear of every id in the preview, so none can pass for a pick
            // already made.
            auto dict = ns::Dictionary::create({{"layerId", ns::Value(long(1000 + i))}});
            VoruzaStoragePSDLayerImageSelectionState::addLayerImage(
                i < members.size() ? members[i]
                                   : std::make_shared<VoruzaPSDLayerImage>(
                                         std::make_shared<VoruzaPSDPreviewLayerNode>(dict, i, std::nullopt)));
        }
        // No run loop time passes after the picks: toolbar, caption and the grid's lower edge must
        // follow the store at once.
        EXPECT_FALSE(explorer->selectionToolbar->isHidden());
        EXPECT_EQ(explorer->selectionOpenButton->currentTitle().value_or(""), c.caption);
        EXPECT_EQ(explorer->selectionOpenButton->accessibilityLabel(), c.caption);
        EXPECT_EQ(grid->frame().maxY(), explorer->selectionToolbar->frame().minY()) << "the grid ends at the bar";
    }
    // The keyboard up: the bar sits on it, the grid ends at the bar.
    ASSERT_TRUE(explorer->searchTextField->becomeFirstResponder());
    app.advance(1);
    ASSERT_TRUE(explorer->isKeyboardVisible());
    // Compared directly with frames inside the explorer's view. It must lie above the foot, or the
    // next checks could not tell a bar on the keyboard from one at the bottom.
    const double line = explorer->keyboardEndFrame().minY();
    EXPECT_LT(line, height);
    EXPECT_EQ(explorer->selectionToolbar->frame().maxY(), line);
    EXPECT_EQ(grid->frame().maxY(), explorer->selectionToolbar->frame().minY());
    render("picks_over_keyboard");
    // Clear: no pick, the grid reaches the keyboard.
    explorer->selectionClearButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(VoruzaStoragePSDLayerImageSelectionState::count(), 0u);
    EXPECT_TRUE(explorer->selectionToolbar->isHidden());
    EXPECT_EQ(grid->frame().maxY(), line);
    ASSERT_TRUE(explorer->searchTextField->resignFirstResponder());
    app.advance(1);
    EXPECT_FALSE(explorer->isKeyboardVisible());
    EXPECT_EQ(grid->frame().maxY(), height);
    // The bar is hidden by now, yet its frame still returns to the foot, ready for the next pick.
    EXPECT_EQ(explorer->selectionToolbar->frame().maxY(), height);

    // Picks of a deeper level count when going back.
    auto deeper = push(15, "Inner");
    // Clear has emptied the store, so these two picks, one from each level, are all that the outer
    // caption may count.
    VoruzaStoragePSDLayerImageSelectionState::addLayerImage(members[0]);
    VoruzaStoragePSDLayerImageSelectionState::addLayerImage(deeper->layers().front());
    (void)main->popViewControllerAnimated(false); // the deeper explorer, which the test lets go
    app.advance(1);
    EXPECT_EQ(top(), explorer);
    EXPECT_EQ(explorer->selectionOpenButton->currentTitle().value_or(""), "Open 2 Files");
    {
        // A keyboard that covers nothing (the desktop's): a pick while editing puts the bar at the foot, in sight.
        ui::testing::SoftwareKeyboard none(0);
        ASSERT_TRUE(explorer->searchTextField->becomeFirstResponder());
        app.advance(1);
        ASSERT_TRUE(explorer->isKeyboardVisible());
        VoruzaStoragePSDLayerImageSelectionState::addLayerImage(members[2]); // a pick while editing
        EXPECT_EQ(explorer->selectionToolbar->frame().maxY(), height);
        EXPECT_EQ(grid->frame().maxY(), explorer->selectionToolbar->frame().minY());
        ASSERT_TRUE(explorer->searchTextField->resignFirstResponder());
        app.advance(1);
    }

    // On a phone no bar is built and the search bar keeps its place.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    auto phone = push(10, "Folder");
    EXPECT_FALSE(phone->navigationBarController());
    EXPECT_EQ(phone->searchToolbar->frame().minY(), 0);
}

// Two lists are at play: the explorer keeps the whole level and the grid what is shown. Typing
// filters the list that was shown when editing began, which may itself be the result of an earlier
// search.
TEST_F(PSDExplorerTest, SearchNarrowsTheListOfWhenEditingBeganAndTheClearButtonBringsTheLevelBack)
{
    auto explorer = push(10, "Folder");
    auto grid = explorer->layerCollectionViewController();
    ASSERT_TRUE(grid);
    const auto level = explorerTestNames(explorer->layers());
    ASSERT_EQ(level.size(), 29u) << "the hidden layer and the inner group's members are not listed";
    explorer->searchLayerButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_TRUE(explorer->searchLayerButton->isHidden());
    EXPECT_FALSE(explorer->searchTextFieldContainer->isHidden());
    ASSERT_TRUE(explorer->searchTextField->isFirstResponder());
    // Plays a keystroke: the text is set, the editing event is sent by hand and the names are read
    // at once, so the narrowing has to be done when the event returns.
    auto type = [&](const std::string& text) {
        explorer->searchTextField->setText(text);
        explorer->searchTextField->sendActionsForControlEvents(ui::ControlEventEditingChanged);
        return explorerTestNames(grid->layers());
    };
    // All texts run in one editing session, and each is matched against the list of its start, not
    // the last result: after "resume" has left two names, "ébau" still finds Ébauche. Case and
    // accents are ignored. "filler 2" finds Filler 2 and 20 to 24 but not Filler 12, where a 1
    // follows the space.
    const struct {
        const char* text;
        std::vector<std::string> names;
    } cases[] = {
        {"resume", {"RESUME.png", "Résumé"}},
        {"RÉSUMÉ", {"RESUME.png", "Résumé"}},
        {"Re\u0301sume\u0301", {"RESUME.png", "Résumé"}}, // decomposed accents against composed ones
        {"ébau", {"Ébauche"}},
        {"草", {"草稿"}},
        {"filler 2", {"Filler 2", "Filler 20", "Filler 21", "Filler 22", "Filler 23", "Filler 24"}},
        {"", level},
    };
    for (const auto& c : cases)
        EXPECT_EQ(type(c.text), c.names) << c.text;
    render("search");
    // Ending with text keeps the narrowed list, the button back in the field's place.
    type("res");
    ASSERT_TRUE(explorer->searchTextField->resignFirstResponder());
    EXPECT_EQ(explorerTestNames(grid->layers()), (std::vector<std::string>{"RESUME.png", "Résumé"}));
    EXPECT_FALSE(explorer->searchLayerButton->isHidden());
    EXPECT_TRUE(explorer->searchTextFieldContainer->isHidden());
    // Editing again starts from that list: deleting the text brings it back, not the level.
    explorer->searchLayerButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(type("png"), std::vector<std::string>{"RESUME.png"});
    EXPECT_EQ(type(""), (std::vector<std::string>{"RESUME.png", "Résumé"}));
    // The field's clear button ends the editing with the whole level.
    type("png");
    // Editing began with two names and one is shown now, so the full level can only come from this
    // button and not from the list kept since the start.
    explorer->searchClearButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_FALSE(explorer->searchTextField->isFirstResponder());
    EXPECT_EQ(explorerTestNames(grid->layers()), level);
    EXPECT_TRUE(explorer->collectionLayers().empty());
}

// Points are in the cell's own coordinates. The title strip spans 111 to 148, so y 120 falls in it
// and y 50 on the thumbnail; both taps use the same row, and the point alone makes the difference.
TEST_F(PSDExplorerTest, ATapOnAGroupsTitleStripOpensItElsewhereItPicksAndOpenSendsEveryPick)
{
    auto explorer = push(10, "Folder");
    auto grid = explorer->layerCollectionViewController();
    const auto inner = rowOf(*grid, "Inner");
    // Below the thumbnail, in the title strip: the group opens one level deeper.
    grid->tapItemAtIndexPath(inner, {100, 120});
    auto deeper = top();
    ASSERT_NE(deeper, explorer);
    ASSERT_TRUE(deeper);
    EXPECT_EQ(deeper->title(), "Inner");
    EXPECT_EQ(explorerTestNames(deeper->layers()), std::vector<std::string>{"Deep"});
    EXPECT_EQ(explorerTestNames(deeper->layerCollectionViewController()->layers()), std::vector<std::string>{"Deep"});
    EXPECT_TRUE(posted.empty());
    (void)main->popViewControllerAnimated(false); // the deeper explorer, which the test lets go
    app.advance(1);
    window->layoutIfNeeded();

    // On its thumbnail the group is picked like a layer: single selection pulls, then sends without a comp.
    grid->tapItemAtIndexPath(inner, {100, 50});
    EXPECT_EQ(top(), explorer);
    // With multiple selection off, one tap does it all: the pull, then the send without Open,
    // leaving the store empty. The group goes by its own id 15, not by its member's 16.
    EXPECT_EQ(posted, (std::vector<std::string>{"pull 15", "send single"}));
    EXPECT_EQ(VoruzaStoragePSDLayerImageSelectionState::count(), 0u);

    // Multiple selection: twice on one layer selects with a pull, then deselects with a cancel.
    posted.clear();
    // This static setting is turned off by the last line. Only EXPECT checks stand in between, and
    // as they do not return early, a failed one still lets that line run.
    VoruzaCommonLearnedSettings::setEnableMultiplePSDLayerSelection(true);
    const auto resume = rowOf(*grid, "Résumé");
    grid->tapItemAtIndexPath(resume, {100, 50});
    EXPECT_EQ(VoruzaStoragePSDLayerImageSelectionState::count(), 1u);
    EXPECT_TRUE(grid->collectionView()->cellForItemAtIndexPath(resume)->isSelected());
    grid->tapItemAtIndexPath(resume, {100, 50});
    EXPECT_EQ(VoruzaStoragePSDLayerImageSelectionState::count(), 0u);
    EXPECT_EQ(posted, (std::vector<std::string>{"pull 11", "cancel 11"}));

    // Open sends every pick as a multiple selection, even one, and the interface may not close meanwhile.
    posted.clear();
    grid->tapItemAtIndexPath(resume, {100, 50});
    explorer->selectionOpenButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(posted, (std::vector<std::string>{"pull 11", "send multi"}));
    EXPECT_TRUE(main->isDismissDisabled());
    EXPECT_TRUE(explorer->spinner->isAnimating());
    // The send over, whatever came of it, the interface may close again.
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaStoragePSDSendDidEndNotification);
    EXPECT_FALSE(main->isDismissDisabled());
    EXPECT_FALSE(explorer->spinner->isAnimating());
    VoruzaCommonLearnedSettings::setEnableMultiplePSDLayerSelection(false);
}

// Reaches the explorer without the push helper: here the main grid itself has to build it and hand
// over title, layers and main controller.
TEST_F(PSDExplorerTest, TheMainGridsGroupStripOpensTheExplorerOverTheGroup)
{
    auto grid = std::dynamic_pointer_cast<VoruzaStoragePSDMainCollectionViewController>(
        VoruzaUXFileBrowser::instantiateViewControllerWithIdentifier(
            VoruzaStoragePSDMainCollectionViewController::kStoryboardIdentifier));
    ASSERT_TRUE(grid);
    grid->setPsdPreview(preview);
    grid->setMainViewController(main);
    main->pushViewController(grid, false);
    app.advance(1);
    grid->viewAndSearchButtonTouchUpInside();
    window->layoutIfNeeded();
    // Taps take an index into displayLayers. If Folder were absent, the index would stay 0 and the
    // check for "pull 10" would fail.
    std::size_t folder = 0;
    for (std::size_t i = 0; i < grid->displayLayers().size(); ++i)
        if (grid->displayLayers()[i]->layer()->name() == "Folder")
            folder = i;
    grid->collectionView()->layoutIfNeeded();
    grid->tapLayerAtIndex(folder, {100, 50});
    EXPECT_EQ(posted, (std::vector<std::string>{"pull 10", "send single"})) << "on its thumbnail: picked";
    grid->tapLayerAtIndex(folder, {100, 120});
    auto explorer = top();
    ASSERT_TRUE(explorer);
    EXPECT_EQ(explorer->title(), "Folder");
    EXPECT_EQ(explorer->layers().size(), 29u);
    EXPECT_EQ(explorer->mainViewController(), main);
}

// The grid notes its offset in lastVerticalContentOffset when the segue runs, applies it on the
// way back and then resets it to 0. The second round shrinks the content in between.
TEST_F(PSDExplorerTest, GoingBackRestoresTheScrollPositionCutToTheContentWhenShorter)
{
    auto explorer = push(10, "Folder");
    auto grid = explorer->layerCollectionViewController();
    auto collection = grid->collectionView();
    collection->layoutIfNeeded();
    // At three cells a row, 29 layers fill nine rows and put two in a tenth. The height is
    // asserted so that 700 lies within the content.
    ASSERT_GT(collection->contentSize().height, 1000) << "29 layers, ten rows";
    collection->setContentOffset({0, 700}, false);
    grid->performSegueWithIdentifier(ExplorerTestGrid::kLoadLayerGroupSegue, nullptr);
    EXPECT_EQ(grid->lastVerticalContentOffset(), 700);
    (void)main->popViewControllerAnimated(false); // the deeper explorer, which the test lets go
    app.advance(1);
    EXPECT_EQ(collection->contentOffset().y, 700);
    EXPECT_EQ(grid->lastVerticalContentOffset(), 0);

    // The list narrowed meanwhile to two rows: the position stops at the content's height.
    grid->performSegueWithIdentifier(ExplorerTestGrid::kLoadLayerGroupSegue, nullptr);
    // Four layers make one full row and one cell more. The iterators come from two calls of
    // layers(), which works only while it returns a reference to the same vector.
    grid->setLayers({explorer->layers().begin(), explorer->layers().begin() + 4});
    collection->layoutIfNeeded();
    const double shorter = collection->contentSize().height;
    // Were the content not shorter than the saved 700, the last check would pass without the
    // position being cut.
    ASSERT_LT(shorter, 700);
    (void)main->popViewControllerAnimated(false); // the deeper explorer, which the test lets go
    app.advance(1);
    EXPECT_LE(collection->contentOffset().y, shorter);
}

} // namespace

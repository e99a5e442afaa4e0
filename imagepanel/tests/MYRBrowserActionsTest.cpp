/*
 * Runs the file browser action and the market browser action against scripted browsers, and checks
 * what reaches the image receiver and the menu host. A test runs an action, the scripted browser
 * records the opening, and the test then answers it with selections, an asset or an error. For a
 * picture handed over the receiver keeps a responder, which the test settles with a result or a
 * fault. When the last one is settled the receiver sees track, hide and dropStrategy, and
 * host->done goes up by one. Network and sign-in state come from one account model, installed as
 * the shared instance while a test runs.
 */
#include "imagepanel/sources/MYRFileBrowserAction.h"
#include "imagepanel/sources/MYRMarketBrowserAction.h"
#include "imagepanel/testing/RecordingImageReceiver.h"
#include "kit/TWKCommandResponder.h"
#include "kit/account/TWKAccountModel.h"
#include "model/assets/VoruzaAssetLibrary.h"
#include "model/assets/VoruzaAssetPackage.h"
#include "model/assets/VoruzaSelection.h"
#include "model/assets/testing/ScriptedAssetFile.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "ui/assets/testing/ScriptedAssetBrowser.h"
#include "ui/market/testing/ScriptedMarketAsset.h"
#include "ui/market/testing/ScriptedMarketBrowser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <tuple>

using myr::testing::RecordingImageReceiver;
using myr::testing::RecordingMenuHost;
using voruza::testing::ScriptedAssetBrowser;
using voruza::testing::ScriptedAssetFile;
using voruza::testing::ScriptedMarketBrowser;
using Calls = std::vector<std::string>;

namespace {

// The data is empty because the tests compare files by pointer and do not look at their bytes; the
// name just tells them apart for a reader.
std::shared_ptr<VoruzaAssetFile> file(const std::string& name)
{
    return std::make_shared<ScriptedAssetFile>(name, ns::Data());
}

std::shared_ptr<VoruzaSelection> fileSelection(const std::shared_ptr<VoruzaAssetFile>& f)
{
    return std::make_shared<VoruzaSelectionAssetFile>(f);
}

// A library of these image elements, each by id with its rendition and image files.
class ImageLibrary : public VoruzaAssetLibrary {
public:
    using Elements =
        std::vector<std::tuple<std::string, std::shared_ptr<VoruzaAssetFile>, std::shared_ptr<VoruzaAssetFile>>>;
    // Fills the inherited images_ map directly. A null rendition is stored as it is, which is how
    // a test gets an element that has its image alone. If an id came twice, the later element
    // would replace the earlier one.
    explicit ImageLibrary(const Elements& elements)
    {
        for (const auto& [id, rendition, image] : elements) {
            auto element = std::make_shared<VoruzaAssetLibraryItemImage>();
            element->setItemID(id);
            element->setRendition(rendition);
            element->setImage(image);
            images_[id] = element;
        }
    }
};

// Sets the image ids and leaves the five optional arguments before them empty. The order of the
// ids matters, since the walk takes the first one.
std::shared_ptr<VoruzaSelection> librarySelection(std::shared_ptr<VoruzaAssetLibrary> library,
                                                  std::vector<std::string> imageIDs)
{
    return std::make_shared<VoruzaSelectionLibraryAsset>(std::move(library), std::nullopt, std::nullopt, std::nullopt,
                                                         std::nullopt, std::nullopt, std::move(imageIDs));
}

// A package of the given class whose pages are made from rendition components of these ids.
template <class Package, class PageClass> std::shared_ptr<Package> packageOf(const std::vector<std::string>& ids)
{
    // The package is made before its pages because each page is given its package when it is
    // created.
    auto package = std::make_shared<Package>();
    package->setHref(std::string("assets/package/"));
    // The page number passed is the size of the list before the push, plus one, so the ids {"p0",
    // "plain"} get the numbers 1 and 2. Selections count from 0 instead: index 1 means "plain".
    VoruzaAssetPackagePages::Pages pages;
    for (const auto& id : ids)
        pages.push_back(PageClass::initWithName(id, pages.size() + 1,
                                                *VoruzaDCXMutableComponent::componentWithId(id, id + ".png", id,
                                                                                            std::string("image/png"),
                                                                                            std::string("rendition")),
                                                package));
    package->setPages(pages);
    return package;
}

// GoogleTest builds a new fixture for each test, so the browsers, the receiver and the host's
// count start fresh there. Within one test they are shared, and a test that loops over cases has
// to reset what it counts.
class MYRBrowserActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each opening writes the browser's settings: into a folder of the test's own.
        char pattern[] = "/tmp/pelloc-browser-actions-XXXXXX";
        // mkdtemp writes the final name over the X's in place, so the pattern has to be a writable
        // array and not a pointer to a literal.
        dir = ::mkdtemp(pattern);
        ns::testing::FileRoots::use(dir);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        window = ui::Window::create({0, 0, 1024, 768});
        // This controller is the one the openings are expected to name as their parent, since the
        // tests present nothing above it.
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // Online and signed in is the starting state. The tests for the missing network and for
        // signing in change this same object afterwards, and the actions see the change because it
        // is the shared instance.
        account->setNetworkState(1);
        account->setAuthenticationState(TWKAuthenticationState::SignedIn);
        TWKAccountModel::setInstance(account);
        // The receiver holds the strategy, as the menu leaves it; the pick's end lets it go.
        receiver->strategy = std::make_shared<int>(1);
    }
    void TearDown() override
    {
        // The shared instance outlives the fixture, so it is cleared here; otherwise the next user
        // of it would find this test's account.
        TWKAccountModel::setInstance(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(dir); // a leftover temporary folder fails nothing
    }

    // Wires a new action to the host and receiver of this moment, without running it. A test that
    // replaces the receiver must do so before calling this, or the action reports to the old one.
    template <class Action> std::shared_ptr<Action> make()
    {
        auto action = Action::create();
        action->setViewControllerDelegate(host);
        action->setImageSourceDelegate(receiver);
        return action;
    }
    // The file browser opened on that host, answered with the selections.
    std::shared_ptr<MYRFileBrowserAction> pick(std::vector<std::shared_ptr<VoruzaSelection>> selections)
    {
        // The selections are handed over before this returns, so the caller can check the
        // receiver's calls straight away. The action is returned so that its picture count can be
        // read, or so that it can be run again.
        auto action = make<MYRFileBrowserAction>();
        action->runAction();
        // Expects exactly one recorded opening, so a test that picks repeatedly must clear the
        // list first. EXPECT is used because ASSERT returns without a value, which a function
        // returning a pointer cannot do.
        EXPECT_EQ(files->openings.size(), 1u);
        files->choose(std::move(selections));
        return action;
    }
    void answerAll()
    {
        // Goes over a copy of the list, so that the loop stays valid even if an answer changes the
        // receiver's own list.
        for (const auto& responder : std::vector(receiver->responders))
            responder->result(std::any());
    }

    // Members are built in this order and destroyed in reverse. The application scope therefore
    // surrounds all the others, and the two browser scopes exist before the scripted browsers are
    // installed.
    ui::testing::ApplicationScope app;
    voruza::testing::AssetBrowserScope fileScope;
    voruza::testing::MarketBrowserScope marketScope;
    std::shared_ptr<ScriptedAssetBrowser> files = ScriptedAssetBrowser::install();
    std::shared_ptr<ScriptedMarketBrowser> market = ScriptedMarketBrowser::install();
    std::shared_ptr<TWKAccountModel> account = TWKAccountModel::create();
    std::shared_ptr<RecordingImageReceiver> receiver = std::make_shared<RecordingImageReceiver>();
    std::shared_ptr<RecordingMenuHost> host = std::make_shared<RecordingMenuHost>();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::string dir;
};

// Runs the action once with multiple selection and once without. The parent, the cloud and both
// filters must be the same in the two rounds; the options alone differ, 3 against 0.
TEST_F(MYRBrowserActionsTest, TheFileBrowserOpensOverTheTopControllerOnTheUsersFilesPhotosPackagesAndLibraryImages)
{
    for (bool multiple : {true, false}) {
        host->multipleSelection = multiple;
        // The list keeps the openings of earlier rounds, and the check below wants exactly one.
        files->openings.clear();
        make<MYRFileBrowserAction>()->runAction();
        ASSERT_EQ(files->openings.size(), 1u);
        const auto& opening = files->openings[0];
        EXPECT_EQ(opening.parent, root);
        // Has to stop the test on failure, because the pointer is dereferenced on the next line.
        // The filter pointers below are guarded in the same way.
        ASSERT_TRUE(opening.configuration);
        const auto& configuration = *opening.configuration;
        EXPECT_EQ(configuration.options(), multiple ? 3u : 0u);
        EXPECT_EQ(configuration.cloud(), account->defaultCloud());
        ASSERT_TRUE(configuration.dataSourceFilter());
        EXPECT_EQ(configuration.dataSourceFilter()->filterType(), 1);
        // Vectors are compared element by element, so the order of the sources is part of what is
        // checked.
        EXPECT_EQ(configuration.dataSourceFilter()->dataSources(),
                  (std::vector<std::string>{"VoruzaAssetDataSourceFiles", "VoruzaAssetDataSourcePhotos",
                                            "VoruzaAssetDataSourcePelloces", "VoruzaAssetDataSourceStrelo",
                                            "VoruzaAssetDataSourceVexel", "VoruzaAssetDataSourceLibrary"}));
        ASSERT_TRUE(configuration.designLibraryItemFilter());
        EXPECT_EQ(configuration.designLibraryItemFilter()->filterType(), 1);
        EXPECT_EQ(configuration.designLibraryItemFilter()->designLibraryItems(),
                  (std::vector<std::string>{"kVoruzaAssetDesignLibraryItemImages"}));
    }
}

// Follows the count of pictures through a whole pick: three are handed over, two are settled
// without ending anything, and the third ends the pick and brings the count from 3 to 0.
TEST_F(MYRBrowserActionsTest, ThreeFilesEndThePickAfterTheThirdAnswerOnly)
{
    host->multipleSelection = true;
    auto a = file("a.png"), b = file("b.png"), c = file("c.png");
    auto action = pick({fileSelection(a), fileSelection(b), fileSelection(c)});
    EXPECT_EQ(receiver->calls, (Calls{"show", "addAssetFile", "addAssetFile", "addAssetFile"}));
    EXPECT_EQ(receiver->files, (std::vector<std::shared_ptr<VoruzaAssetFile>>{a, b, c}));
    EXPECT_EQ(action->numImages(), 3u);
    receiver->responders[0]->result(std::any());
    // A failed picture counts like one that arrived.
    receiver->responders[1]->fault(ns::Error::create("test", 500));
    EXPECT_EQ(host->done, 0) << "one picture is still on its way";
    EXPECT_TRUE(receiver->usage.empty());
    receiver->responders[2]->result(std::any());
    // The pair is {2, 1} although three files were added, so the second number is not the number
    // of pictures. It is tracked once for the pick, not once for each file.
    EXPECT_EQ(receiver->usage, (std::vector<std::pair<long, long>>{{2, 1}}));
    // The order is part of the check: the indicator is hidden after the usage is tracked, and the
    // strategy is let go last.
    EXPECT_EQ(receiver->calls,
              (Calls{"show", "addAssetFile", "addAssetFile", "addAssetFile", "track", "hide", "dropStrategy"}));
    EXPECT_EQ(host->done, 1);
    EXPECT_EQ(action->numImages(), 0u);
}

// With multiple selection on, files that follow each other are all added, while an item of another
// kind is added and ends the walk. So {a, photo, b} gives a and the photo, and b is left out;
// {photo, a, b} gives the photo alone. With multiple selection off, {a, b} gives a. A library
// selection without ids adds nothing and does not end the walk, so a file after it is still taken.
TEST_F(MYRBrowserActionsTest, TheWalkTakesFilesTogetherAndAnyOtherKindAlone)
{
    // A photo goes to the receiver through addLumaroImage and not as a file, so the cases that
    // contain it expect no entry for it in the list of files.
    auto photo = std::make_shared<VoruzaSelectionPhotoAsset>(nullptr);
    auto rendition = file("rendition.png"), image = file("image.png");
    // The first element has both files, so unused.png would turn up in the results if the image
    // were preferred to the rendition. The second has no rendition and must fall back on its
    // image.
    auto library = std::make_shared<ImageLibrary>(
        ImageLibrary::Elements{{"with", rendition, file("unused.png")}, {"without", nullptr, image}});
    auto package = packageOf<VoruzaAssetPellocbook, VoruzaAssetPellocbookPage>({"p0", "plain"});
    // The page itself is the file expected at the receiver, compared by pointer. It is the second
    // page, which the selection below names with index 1.
    const std::shared_ptr<VoruzaAssetFile> plain = package->pages()[1];
    auto a = file("a.png"), b = file("b.png");
    struct Case {
        const char* what;
        bool multiple;
        std::vector<std::shared_ptr<VoruzaSelection>> selections;
        // Leaves out the leading "show", which the loop puts in front for every case.
        Calls added;
        std::vector<std::shared_ptr<VoruzaAssetFile>> files;
    };
    const std::vector<Case> cases = {
        {"multiple selection off: the first file", false, {fileSelection(a), fileSelection(b)}, {"addAssetFile"}, {a}},
        {"a photo first: the photo only", true, {photo, fileSelection(a), fileSelection(b)}, {"addLumaroImage"}, {}},
        {"files, then a photo that ends the walk",
         true,
         {fileSelection(a), photo, fileSelection(b)},
         {"addAssetFile", "addLumaroImage"},
         {a}},
        {"a library element: its rendition, first id only",
         true,
         {librarySelection(library, std::vector<std::string>{"with", "without"})},
         {"addAssetFile"},
         {rendition}},
        {"a library element without a rendition: its image",
         true,
         {librarySelection(library, std::vector<std::string>{"without"})},
         {"addAssetFile"},
         {image}},
        {"a library selection without ids is passed over",
         true,
         {librarySelection(library, std::vector<std::string>{}), fileSelection(a)},
         {"addAssetFile"},
         {a}},
        {"a package page", true, {std::make_shared<VoruzaSelectionPellocAsset>(package, 1)}, {"addAssetFile"}, {plain}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Calls, files and usage pile up in a receiver, so each case gets a new one, with a
        // strategy of its own. It has to be in place before pick(), which passes it to the action.
        // The host is kept, so its count is set back instead.
        receiver = std::make_shared<RecordingImageReceiver>();
        receiver->strategy = std::make_shared<int>(1);
        host->done = 0;
        host->multipleSelection = c.multiple;
        files->openings.clear();
        auto action = pick(c.selections);
        Calls expected{"show"};
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(receiver->calls, expected);
        EXPECT_EQ(receiver->files, c.files);
        EXPECT_EQ(host->done, 0);
        // Until here nothing was settled and the pick was still open. The case with a file and a
        // photo has two responders, yet answering both ends the pick once.
        answerAll();
        EXPECT_EQ(host->done, 1);
        EXPECT_EQ(receiver->usage, (std::vector<std::pair<long, long>>{{2, 1}}));
    }
}

// When the walk finds nothing to add there is no answer to wait for, so the pick must end inside
// the browser's callback. The indicator is not shown and no usage is tracked; letting the strategy
// go is the receiver's one call.
TEST_F(MYRBrowserActionsTest, SelectionsThatHandNothingOverEndThePickAtOnce)
{
    auto library = std::make_shared<ImageLibrary>(ImageLibrary::Elements{});
    // Each of these packages has a single page, so 0 is its one valid index. The cases try the
    // nearest values on either side, 1 and -1, and expect them to be ignored without reading a
    // page.
    auto vexel = packageOf<VoruzaAssetVexelFile, VoruzaAssetVexelPage>({"p0"});
    auto strelo = packageOf<VoruzaAssetStreloFile, VoruzaAssetStreloPage>({"p0"});
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<VoruzaSelection>> selections;
    };
    const std::vector<Case> cases = {
        {"nothing chosen", {}},
        {"only library selections without ids", {librarySelection(library, std::vector<std::string>{})}},
        {"an image id with no element", {librarySelection(library, std::vector<std::string>{"gone"})}},
        {"a page index past the end", {std::make_shared<VoruzaSelectionVexelAsset>(vexel, 1)}},
        {"a negative page index", {std::make_shared<VoruzaSelectionStreloAsset>(strelo, -1)}},
        {"a kind the walk does not know", {std::make_shared<VoruzaSelection>()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        receiver->calls.clear();
        // The end of the previous case dropped the strategy, so it is put back. The receiver
        // itself can be reused here, because no case adds a file or a responder to it.
        receiver->strategy = std::make_shared<int>(1);
        host->done = 0;
        files->openings.clear();
        auto action = pick(c.selections);
        EXPECT_EQ(receiver->calls, (Calls{"dropStrategy"})) << "no indicator, nothing added";
        EXPECT_EQ(host->done, 1);
        EXPECT_EQ(action->numImages(), 0u);
    }
}

// Both actions must check the network before they open anything. Each still reports its end to the
// host, which is why the count is 2 with no browser opened.
TEST_F(MYRBrowserActionsTest, WithoutANetworkTheAlertShowsAndNoBrowserOpens)
{
    account->setNetworkState(0);
    make<MYRFileBrowserAction>()->runAction();
    make<MYRMarketBrowserAction>()->runAction();
    EXPECT_TRUE(files->openings.empty());
    EXPECT_TRUE(market->openings.empty());
    EXPECT_EQ(host->done, 2);
    const auto alerts = ui::AlertView::visibleAlerts();
    // Stops the test if an alert is missing, since both are read by index next. They are expected
    // in the order in which the actions ran.
    ASSERT_EQ(alerts.size(), 2u);
    EXPECT_EQ(alerts[0]->title(), "Browsing Cirrane Needs a Network Connection");
    EXPECT_EQ(alerts[1]->title(), "Browsing Cirrane Market Needs a Network Connection");
    for (const auto& alert : alerts) {
        EXPECT_EQ(alert->message(), "");
        EXPECT_EQ(alert->numberOfButtons(), 1);
        EXPECT_EQ(alert->buttonTitleAtIndex(0), "OK");
        // The list is a local copy, so dismissing an alert does not disturb the loop.
        alert->dismissWithClickedButtonIndex(0, false);
    }
}

// Signed out, each browser signs in first: the account model lets that sign-in's screens show, as for one the
// person started, where it would refuse them and the entry would end without a word.
TEST_F(MYRBrowserActionsTest, SignedOutTheBrowsersOwnSignInMayShowItsScreens)
{
    // The account stays signed out throughout the loop: the browser is expected to open without
    // waiting for a sign-in to finish.
    account->setAuthenticationState(TWKAuthenticationState::SignedOut);
    for (const bool fromMarket : {false, true}) {
        SCOPED_TRACE(fromMarket ? "market" : "files");
        ASSERT_FALSE(account->promptUserWithLoginUI());
        if (fromMarket)
            make<MYRMarketBrowserAction>()->runAction();
        else
            make<MYRFileBrowserAction>()->runAction();
        // Neither list is cleared between the rounds, so the sum is 1 after the file browser and 2
        // after the market.
        EXPECT_EQ(files->openings.size() + market->openings.size(), fromMarket ? 2u : 1u) << "the browser opens";
        EXPECT_TRUE(account->promptUserWithLoginUI());
        EXPECT_EQ(account->authenticationState(), TWKAuthenticationState::SignedOut);
        // This call is more than a check. The flag was true just before it, and the next round
        // begins by requiring it to be false again.
        EXPECT_FALSE(account->handleDismissLoginUI()) << "its screen's end is the manager's";
    }
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());

    // Signed in, nothing is let show.
    account->setAuthenticationState(TWKAuthenticationState::SignedIn);
    make<MYRFileBrowserAction>()->runAction();
    EXPECT_FALSE(account->promptUserWithLoginUI());
}

// A run during an open pick must neither open a browser nor disturb the pictures on their way. It
// reports one end at once and leaves the count at 1; the first pick then ends as usual with its
// answer, which makes two ends in all.
TEST_F(MYRBrowserActionsTest, ASecondRunWhilePicturesAreOnTheirWayOnlyEndsTheStrategy)
{
    auto action = pick({fileSelection(file("a.png"))});
    action->runAction();
    EXPECT_EQ(files->openings.size(), 1u) << "no second browser";
    EXPECT_EQ(host->done, 1);
    EXPECT_EQ(action->numImages(), 1u);
    answerAll();
    EXPECT_EQ(host->done, 2);
}

TEST_F(MYRBrowserActionsTest, ABrowserErrorOrNoBrowserAtAllEndsThePick)
{
    // The test keeps no pointer to the action, yet the error that follows must still reach the
    // host. What the opening holds has to be enough to end the pick.
    make<MYRFileBrowserAction>()->runAction();
    files->fail(ns::Error::create("test", 1));
    EXPECT_EQ(host->done, 1);

    // The market always has its own screens; only the file browser can be missing.
    VoruzaUXAssetBrowser::sharedBrowser()->setPresenter(nullptr);
    make<MYRFileBrowserAction>()->runAction();
    EXPECT_EQ(host->done, 1) << "the error comes on the main queue's next turn";
    app.advance(0.01);
    EXPECT_EQ(host->done, 2);
    // Neither failure handed a picture to the receiver, so there is nothing left to answer.
    EXPECT_TRUE(receiver->responders.empty());
}

// The market hands over one asset for each pick, so a single answer ends it, and a fault ends it
// with the same calls as a result would.
TEST_F(MYRBrowserActionsTest, TheMarketShowsEveryCategoryButBrushesAndItsAssetEndsThePickEvenWhenItFails)
{
    auto action = make<MYRMarketBrowserAction>();
    EXPECT_TRUE(action->shouldShowAction());
    action->runAction();
    ASSERT_EQ(market->openings.size(), 1u);
    const auto& configuration = market->openings[0].configuration;
    EXPECT_EQ(market->openings[0].parent, root);
    EXPECT_EQ(configuration.categories(), (std::vector<std::string>{"brushes"}));
    EXPECT_EQ(configuration.categoryFilterType(), 2);
    EXPECT_EQ(configuration.cloud(), account->defaultCloud());

    auto asset = std::make_shared<voruza::testing::ScriptedMarketAsset>("leaf", cg::Size{10, 10}, ns::Data());
    market->choose(asset);
    EXPECT_EQ(receiver->calls, (Calls{"show", "addMarketImage"}));
    EXPECT_EQ(receiver->marketAssets[0], asset);
    receiver->responders[0]->fault(ns::Error::create("test", 404));
    EXPECT_EQ(receiver->calls, (Calls{"show", "addMarketImage", "track", "hide", "dropStrategy"}));
    // The first number is 3 here and 2 for the file browser, which keeps the two sources apart in
    // the tracked usage.
    EXPECT_EQ(receiver->usage, (std::vector<std::pair<long, long>>{{3, 1}}));
    EXPECT_EQ(host->done, 1);

    // No asset chosen, or the browser failed: the pick ends.
    action->runAction();
    // The same action can run again because its earlier picture is settled. No asset and an error
    // each add one end, which takes the count from 1 to 3, and the receiver still has just the
    // first asset.
    market->choose(nullptr);
    action->runAction();
    market->fail(ns::Error::create("test", 1));
    EXPECT_EQ(host->done, 3);
    EXPECT_EQ(receiver->marketAssets.size(), 1u);
}

} // namespace

/*
 * Drives the asset browser's public entry from popup to pick, error or sign-out, and checks what
 * the caller, the shared settings and the screen are left with. An opening may first refresh the
 * clouds, then asks for a sign-in, and presents the browser only once that is answered. The auth
 * and cloud-manager doubles hold their answers back, so a test can look at the state between two
 * steps. Callbacks collect in picks and errors. Much of the state is shared by the process
 * (defaults, idiom, multi-select flags, singletons), so the fixture sets it up and takes it down
 * in a fixed order.
 */
#include "ui/assets/VoruzaUXAssetBrowser.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "model/network/testing/VoruzaCloudManagerDouble.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaAssetBrowserNavigationController.h"
#include "ui/assets/VoruzaFileBrowserAssetSelectionState.h"
#include "ui/assets/VoruzaUXNotifications.h"
#include "ui/assets/testing/ScriptedAssetBrowser.h"
#include "ui/assets/testing/ScriptedBrowserContainer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using voruza::testing::ScriptedBrowserContainer;
using Selections = std::vector<std::shared_ptr<VoruzaSelection>>;
using Selection = VoruzaFileBrowserAssetSelectionState;

// The tests tell clouds apart by GUID: two objects made with one GUID are equal clouds but
// different pointers, which is how a refreshed cloud is told from the old one.
std::shared_ptr<VoruzaCloud> cloudWithGUID(const std::string& guid)
{
    auto cloud = VoruzaCloud::create();
    cloud->setGUID(guid);
    return cloud;
}

// A null error, or one without user info, gives an empty string, so a comparison fails with a
// readable message and not with a crash.
std::string browserEntryDetailsOf(const ns::ErrorPtr& error)
{
    return error && error->userInfo() ? error->userInfo()->objectForKey("VoruzaErrorDetailsStringKey").stringOr() : "";
}

// The entry over the auth and cloud-manager doubles, the browser's own presenter and a scripted container, on the
// manual clock, with the defaults in a folder of the test's own.
class AssetBrowserEntryTest : public ::testing::Test {
protected:
    AssetBrowserEntryTest()
    {
        // mkdtemp writes the final name over the X's, so the pattern has to be a writable array
        // and not a string literal.
        char pattern[] = "/tmp/pelloc-browser-entry-XXXXXX";
        dir = ::mkdtemp(pattern);
        // The root is switched before the defaults are reset below, so that what the test stores
        // lands in its own folder.
        ns::testing::FileRoots::use(dir);
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::UserDefaults::resetStandardUserDefaults();
        // The double takes the shared manager's place before the browser is installed and before
        // an opening can ask for clouds.
        ns::testing::SharedInstance<VoruzaCloudManager>::set(clouds);
        // The same cloud is both the whole list and the default, so an opening without a
        // configured cloud ends up on it unless a test changes one of the two.
        clouds->list = {cloud};
        clouds->current = cloud;
        // The navigation controller gets its container scene by name; registering the scripted one
        // lets a test read what the container was handed.
        ScriptedBrowserContainer::registerScene();
        VoruzaUXAssetBrowserImpl::install();
        VoruzaStorageSession::registerSessionClass();
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // The sign-in stays open until a test answers it, which makes the time before and after
        // the answer observable.
        auth.auth().setSignInAnswer(voruza::testing::VoruzaAuthDouble::SignInAnswer::WhenAnswered);
        // The multi-select flags are static, so values left by an earlier test have to be cleared.
        Selection::setIsMultiSelectModeActive(false);
        Selection::setIsMultiSelectModeSupported(false);
    }
    ~AssetBrowserEntryTest() override
    {
        // The browser is dismissed while the doubles and the defaults still stand, and the clock
        // moves on so that the closing finishes before they are taken away.
        root->dismissViewControllerAnimated(false);
        app.advance(1);
        // Lets go of the presenter an unfinished opening leaves behind; its callbacks point into
        // this fixture.
        VoruzaUXAssetBrowser::sharedBrowser()->setAssetBrowser(nullptr);
        ns::testing::SharedInstance<VoruzaCloudManager>::drop();
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::Bundle::setMainBundlePath("");
        ns::testing::FileRoots::use("");
        (void)ns::testing::removeTree(dir); // a leftover temporary folder fails nothing
    }

    // Without a configuration a new default one is used. The callbacks only append, so a test can
    // tell one call from two by the size of picks or errors.
    void open(std::shared_ptr<VoruzaUXAssetBrowserConfiguration> configuration = nullptr)
    {
        if (!configuration)
            configuration = VoruzaUXAssetBrowserConfiguration::create();
        VoruzaUXAssetBrowser::sharedBrowser()->popupFileBrowserWithParent(
            root, configuration, [this](const Selections& picked) { picks.push_back(picked); },
            [this](const ns::ErrorPtr& error) { errors.push_back(error); });
    }
    // Null both when the root presents nothing and when it presents some other controller.
    std::shared_ptr<VoruzaAssetBrowserNavigationController> shown() const
    {
        return std::dynamic_pointer_cast<VoruzaAssetBrowserNavigationController>(root->presentedViewController());
    }
    // The container is the first controller of the stack; a null navigation controller, an empty
    // stack or a container of another type gives null.
    std::shared_ptr<ScriptedBrowserContainer>
    containerOf(const std::shared_ptr<VoruzaAssetBrowserNavigationController>& n)
    {
        return n && !n->viewControllers().empty()
                   ? std::dynamic_pointer_cast<ScriptedBrowserContainer>(n->viewControllers().front())
                   : nullptr;
    }
    // Signs the waiting sign-in in and lets the presentation run.
    void signIn()
    {
        // The account is signed in before the waiting request is answered, so the code run by the
        // answer already finds a signed-in user.
        auth.auth().signIn();
        auth.auth().answer(true);
    }

    // The three scopes are declared first and so are destroyed last, after the window, the
    // controllers and the cloud double.
    ui::testing::ApplicationScope app;
    voruza::testing::AuthScope auth;
    voruza::testing::AssetBrowserScope scope;
    std::string dir;
    std::shared_ptr<VoruzaCloud> cloud = cloudWithGUID("cloud-1");
    // The double sends no notice of a default cloud and leaves a refresh pending until
    // answerRefresh() is called, so a test decides when clouds become known.
    std::shared_ptr<kittest::VoruzaCloudManagerDouble> clouds = std::make_shared<kittest::VoruzaCloudManagerDouble>(
        kittest::VoruzaCloudManagerDouble::DefaultCloudNotice::None,
        kittest::VoruzaCloudManagerDouble::RefreshAnswer::WhenAnswered);
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::vector<Selections> picks;
    std::vector<ns::ErrorPtr> errors;
};

TEST_F(AssetBrowserEntryTest, ConfigurationsFiltersAndCopies)
{
    using Filter = VoruzaAssetDataSourceFilter;
    // The expected lists below follow this order, because the loop goes through these six types
    // and keeps the ones that are offered.
    const std::vector<std::string> six = {VoruzaAssetDataSourceFiles,    VoruzaAssetDataSourceVexel,
                                          VoruzaAssetDataSourceStrelo,   VoruzaAssetDataSourcePhotos,
                                          VoruzaAssetDataSourcePelloces, VoruzaAssetDataSourceLibrary};
    // Only type 1 is inclusive; the others withhold what they list. With photos listed, type 1
    // offers that one source and type 0 the other five. An empty list therefore offers nothing
    // under type 1 and everything under type 2.
    struct Case {
        const char* what;
        std::shared_ptr<Filter> filter;
        std::vector<std::string> offered;
    } cases[] = {
        {"no filter", nullptr, six},
        {"inclusive, empty", std::make_shared<Filter>(std::vector<std::string>{}, 1), {}},
        {"exclusive, empty", std::make_shared<Filter>(std::vector<std::string>{}, 2), six},
        {"inclusive photos",
         std::make_shared<Filter>(std::vector<std::string>{"VoruzaAssetDataSourcePhotos"}, 1),
         {"VoruzaAssetDataSourcePhotos"}},
        {"type 0 withholds",
         std::make_shared<Filter>(std::vector<std::string>{"VoruzaAssetDataSourcePhotos"}, 0),
         {"VoruzaAssetDataSourceFiles", "VoruzaAssetDataSourceVexel", "VoruzaAssetDataSourceStrelo",
          "VoruzaAssetDataSourcePelloces", "VoruzaAssetDataSourceLibrary"}},
        {"type 3 withholds",
         std::make_shared<Filter>(std::vector<std::string>{"VoruzaAssetDataSourceLibrary"}, 3),
         {"VoruzaAssetDataSourceFiles", "VoruzaAssetDataSourceVexel", "VoruzaAssetDataSourceStrelo",
          "VoruzaAssetDataSourcePhotos", "VoruzaAssetDataSourcePelloces"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> offered;
        for (const auto& type : six)
            if (Filter::offersDataSource(c.filter.get(), type))
                offered.push_back(type);
        EXPECT_EQ(offered, c.offered) << c.what;
    }
    for (long type : {0L, 2L, 3L, -1L})
        EXPECT_FALSE(Filter(std::vector<std::string>{}, type).isInclusive()) << type;

    // Five sources and not six: the library is left out here, although the absence of a filter
    // lets it through above.
    EXPECT_EQ(Filter::allSupportedDataSources(),
              (std::vector<std::string>{"VoruzaAssetDataSourceFiles", "VoruzaAssetDataSourceVexel",
                                        "VoruzaAssetDataSourceStrelo", "VoruzaAssetDataSourcePhotos",
                                        "VoruzaAssetDataSourcePelloces"}));
    // The constant's value is its own name, which is why the rows can use plain strings and
    // constants side by side.
    EXPECT_STREQ(VoruzaAssetDataSourcePelloces, "VoruzaAssetDataSourcePelloces");

    // The list is shared on purpose: the test changes it after copying, to see which filter still
    // refers to it.
    auto list = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"VoruzaAssetDataSourceFiles"});
    auto configuration = VoruzaUXAssetBrowserConfiguration::create();
    EXPECT_EQ(configuration->options(), 0u);
    EXPECT_FALSE(configuration->dataSourceFilter() || configuration->mimeTypeFilter() || configuration->cloud());
    configuration->setDataSourceFilter(std::make_shared<Filter>(list, 1));
    configuration->setMimeTypeFilter(std::make_shared<VoruzaAssetMIMETypeFilter>(std::vector<std::string>{"a/b"}, 2));
    configuration->setCloud(cloud);
    configuration->setOptions(5);
    configuration->setInternalOptions(6);
    // Options, filters and cloud are carried over, but the internal options are not: 6 becomes 0
    // while 5 stays 5.
    auto copy = configuration->copy();
    EXPECT_EQ(copy->internalOptions(), 0u);
    EXPECT_EQ(copy->options(), 5u);
    ASSERT_TRUE(copy->dataSourceFilter() && copy->mimeTypeFilter() && copy->cloud());
    EXPECT_NE(copy->dataSourceFilter(), configuration->dataSourceFilter());
    // The cloud is copied as well, so it is a different object that still compares equal.
    EXPECT_NE(copy->cloud(), cloud);
    EXPECT_TRUE(copy->cloud()->isEqual(*cloud));
    EXPECT_EQ(copy->mimeTypeFilter()->MIMETypes(), std::vector<std::string>{"a/b"});
    // Added after the copy was made: the original filter now sees two sources, and the copy still
    // has one.
    list->push_back("VoruzaAssetDataSourcePhotos");
    EXPECT_EQ(configuration->dataSourceFilter()->dataSources().size(), 2u) << "the filter keeps the caller's list";
    EXPECT_EQ(copy->dataSourceFilter()->dataSources().size(), 1u) << "a copy keeps a list of its own";
}

// Each row opens the browser once (through the scripted presenter) after the row's earlier openings; what the
// defaults file then holds is read by python3's plistlib.
TEST_F(AssetBrowserEntryTest, OptionBitsGoIntoTheSettingsAtEveryOpening)
{
    // With this presenter an opening is only recorded. No sign-in or screen follows, so what is
    // stored comes from the entry itself.
    auto files = voruza::testing::ScriptedAssetBrowser::install();
    // The idiom belongs to the single opening because bit 16 takes effect on a tablet and not on a
    // phone.
    struct Opening {
        std::uint64_t options;
        std::uint64_t internalOptions;
        ns::Device::Idiom idiom;
    };
    // Bits add up within a row: 12 is 4 + 8 and seeds layout and sort order, 48 is 16 + 32, and
    // the internal 14 is 2 + 4 + 8, one bit for each of the three internal keys. Layout and sort
    // order keep a value already stored, while the other settings are written anew by a later
    // opening.
    struct Case {
        const char* what;
        std::vector<Opening> openings;
        // VisualLayout, lastSortType, canExtractAssetLayers, the PSD layers key, then the three internal keys.
        const char* stored;
        bool supported, active;
    } cases[] = {
        {"0 on a first opening", {{0, 0, ns::Device::Idiom::Pad}}, "2 0 False False False False False", false, false},
        {"4 and 8 seed", {{12, 0, ns::Device::Idiom::Pad}}, "1 1 False False False False False", false, false},
        {"4 and 8 once stored",
         {{0, 0, ns::Device::Idiom::Pad}, {12, 0, ns::Device::Idiom::Pad}},
         "2 0 False False False False False",
         false,
         false},
        {"16 on a tablet", {{16, 0, ns::Device::Idiom::Pad}}, "2 0 True False False False False", false, false},
        {"16 on a phone", {{16, 0, ns::Device::Idiom::Phone}}, "2 0 False False False False False", false, false},
        {"32 and the internal bits", {{32, 14, ns::Device::Idiom::Pad}}, "2 0 False True True True True", false, false},
        {"written at every opening",
         {{48, 14, ns::Device::Idiom::Pad}, {0, 1, ns::Device::Idiom::Pad}},
         "2 0 False False False False False",
         false,
         false},
        {"2 without 1", {{2, 0, ns::Device::Idiom::Pad}}, "2 0 False False False False False", false, false},
        {"3", {{3, 0, ns::Device::Idiom::Pad}}, "2 0 False False False False False", true, true},
        {"3, then 1",
         {{3, 0, ns::Device::Idiom::Pad}, {1, 0, ns::Device::Idiom::Pad}},
         "2 0 False False False False False",
         true,
         false},
    };
    const std::string script = dir + "/read.py";
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before it is run. A missing key prints None, and a boolean stored as a number would
    // print 0 or 1, so both differ from the expected False and True.
    std::ofstream(script) << "import plistlib, sys\n"
                             "d = plistlib.load(open(sys.argv[1], 'rb'))\n"
                             "keys = ['VisualLayout', 'lastSortType', 'canExtractAssetLayers',\n"
                             "        'keyPSDMultipleLayerSelectionEnabled', "
                             "'keyStorageContainerHideAllNavigationBarButtons',\n"
                             "        'keyStorageContainerHideOneUpInfoNavigationBarButton', "
                             "'keyEnableAllExtensionHacks']\n"
                             "print(' '.join(str(d.get(k)) for k in keys))\n";
    for (const auto& c : cases) {
        // These two are only seeded when absent, so a value left by the row before would hide what
        // this row does. The other keys need no clearing because an opening overwrites them.
        ns::UserDefaults::standardUserDefaults()->removeObjectForKey("VisualLayout");
        ns::UserDefaults::standardUserDefaults()->removeObjectForKey("lastSortType");
        for (const auto& opening : c.openings) {
            // The idiom has to be in place before open(), which is when the option bits are turned
            // into settings.
            ns::Device::setUserInterfaceIdiom(opening.idiom);
            auto configuration = VoruzaUXAssetBrowserConfiguration::create();
            configuration->setOptions(opening.options);
            configuration->setInternalOptions(opening.internalOptions);
            configuration->setCloud(cloud);
            open(configuration);
        }
        const std::string path = ns::UserDefaults::standardUserDefaults()->path();
        int status = 0;
        // Another process reads the file, so the values must have reached the disk and not just
        // the defaults object in memory.
        const std::string out =
            ns::testing::run(ns::testing::python3() + " " + script + " " + ns::testing::shellQuoted(path), &status);
        EXPECT_EQ(status, 0) << out;
        EXPECT_EQ(out, std::string(c.stored) + "\n") << c.what;
        // The multi-select state is checked on the class, as it is not among the keys read from
        // the file.
        EXPECT_EQ(Selection::isMultiSelectModeSupported(), c.supported) << c.what;
        EXPECT_EQ(Selection::isMultiSelectModeActive(), c.active) << c.what;
    }
    // Seven rows open once and three open twice, which makes 7 + 6 = 13.
    EXPECT_EQ(files->openings.size(), 13u) << "every opening reached the presenter";
}

TEST_F(AssetBrowserEntryTest, APopupSignsInOverTheParentAndPresentsTheBrowser)
{
    // Layered-document workflows leave the files they keep locked; an opening unlocks them.
    const std::string manifests = dir + "/cache/pelloc/com.voruza.qj.storage/psd-manifest-files";
    std::filesystem::create_directories(manifests);
    std::ofstream(manifests + "/manifest") << "{}";
    // Only the read bit is left, so the write bit found after open() must have been set by the
    // opening. This counts in the first round; by the second the file is already writable.
    std::filesystem::permissions(manifests + "/manifest", std::filesystem::perms::owner_read);
    // The stored account id decides how the browser comes in: without one it appears unanimated,
    // with one it is animated, as the appearances below show.
    for (bool storedBefore : {false, true}) {
        SCOPED_TRACE(storedBefore ? "an account id was stored" : "nobody was stored");
        if (storedBefore)
            auth.keychain().setVoruzaID("U1@VoruzaID");
        // Switched off beforehand, so that the test sees the opening turn alerts on and the pick
        // put the earlier value back.
        auth.auth().setShowAlerts(false);
        auto configuration = VoruzaUXAssetBrowserConfiguration::create();
        configuration->setDataSourceFilter(
            std::make_shared<VoruzaAssetDataSourceFilter>(std::vector<std::string>{VoruzaAssetDataSourceFiles}, 1));
        open(configuration);
        ASSERT_FALSE(auth.auth().animatedLogins().empty());
        EXPECT_NE(std::filesystem::status(manifests + "/manifest").permissions() & std::filesystem::perms::owner_write,
                  std::filesystem::perms::none);
        // The last entry, because the double keeps the first round's login in the list as well.
        const auto& login = auth.auth().animatedLogins().back();
        EXPECT_EQ(login.parent.lock(), root);
        EXPECT_TRUE(login.animateOnStart);
        EXPECT_FALSE(login.animateOnComplete);
        EXPECT_EQ(auth.auth().parentViewController(), root);
        EXPECT_TRUE(auth.auth().showAlerts()) << "alerts show while the browser is open";
        EXPECT_FALSE(root->presentedViewController()) << "nothing before the sign-in ends";

        signIn();
        auto navigation = shown();
        ASSERT_TRUE(navigation);
        auto container = containerOf(navigation);
        ASSERT_TRUE(container);
        // Comparing the whole list also checks that the container appeared exactly once.
        EXPECT_EQ(container->appearances, std::vector<bool>{storedBefore});
        EXPECT_EQ(navigation->hostingViewController(), root);
        // The pointers are compared: the browser works with the very filter the caller configured.
        EXPECT_EQ(navigation->dataSourceFilter(), configuration->dataSourceFilter());
        ASSERT_FALSE(container->clouds.empty());
        EXPECT_EQ(container->clouds.back(), cloud) << "no cloud configured: the manager's default";
        EXPECT_EQ(container->navigation.lock(), navigation);
        // Lets an animated presentation finish before the pick closes the browser again.
        app.advance(1);

        // A pick ends the opening: the caller has it, the alerts are back, the presenter goes.
        ASSERT_TRUE(VoruzaUXAssetBrowser::sharedBrowser()->assetBrowser());
        EXPECT_FALSE(VoruzaUXAssetBrowser::sharedBrowser()->assetBrowser()->fileBrowser())
            << "the spare slot stays the host's";
        // Posting the return object by hand plays the part of a screen in which the user picked
        // something; the number inside is arbitrary.
        VoruzaAssetReturnObject picked;
        picked.item = std::make_shared<int>(7);
        picked.post(VoruzaAssetReturnAssetNotification);
        ASSERT_EQ(picks.size(), 1u);
        EXPECT_FALSE(auth.auth().showAlerts());
        // The presenter is released at once, whereas the screen needs the clock to move on before
        // it is gone.
        EXPECT_FALSE(VoruzaUXAssetBrowser::sharedBrowser()->assetBrowser());
        app.advance(1);
        EXPECT_FALSE(root->presentedViewController());
        // Emptied so that the second round can again expect exactly one pick.
        picks.clear();
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(AssetBrowserEntryTest, WithoutACloudTheCloudsAreRefreshedFirst)
{
    // The list still holds a cloud, but with no default and none configured that does not spare
    // the refresh.
    clouds->current = nullptr;
    auth.auth().signIn();
    open();
    ASSERT_EQ(clouds->refreshes.size(), 1u) << "no cloud, no default and a valid token";
    EXPECT_TRUE(auth.auth().animatedLogins().empty()) << "the sign-in waits for the refresh";
    // The default is set before the refresh is answered, so the opening that continues from the
    // answer can find it.
    clouds->current = cloud;
    clouds->answerRefresh(true);
    auth.auth().answer(true);
    EXPECT_TRUE(shown());
    // The first browser has to be gone before the root can present for the second opening.
    root->dismissViewControllerAnimated(false);
    app.advance(1);

    clouds->current = nullptr;
    open();
    clouds->answerRefresh(false);
    ASSERT_EQ(errors.size(), 1u) << "the refresh's failure reaches the caller";
    EXPECT_EQ(errors[0]->domain(), "VoruzaNetworkErrorDomain");
    // Still the one login of the first opening: a failed refresh ends the opening before a sign-in
    // is asked for.
    EXPECT_EQ(auth.auth().animatedLogins().size(), 1u);

    // Signed out (no valid token): no refresh, the sign-in runs at once.
    auth.auth().signOut();
    open();
    // Answered refreshes leave the double's list, so zero means that this opening asked for none.
    EXPECT_EQ(clouds->refreshes.size(), 0u);
    EXPECT_EQ(auth.auth().animatedLogins().size(), 2u);
}

TEST_F(AssetBrowserEntryTest, AParentThatIsNoControllerFailsOnTheNextTurn)
{
    // A view is accepted as the parent by the call itself, so the mistake can only be reported
    // through the error block.
    auto notAController = ui::View::create();
    VoruzaUXAssetBrowser::sharedBrowser()->popupFileBrowserWithParentWithExclusionList(
        notAController, {"image/png"}, [this](const Selections& picked) { picks.push_back(picked); },
        [this](const ns::ErrorPtr& error) { errors.push_back(error); });
    EXPECT_TRUE(errors.empty()) << "not before the next turn";
    // The error is delivered from the run loop and not from inside the call, so a caller is never
    // called back before the popup returns; a very short advance is enough.
    app.advance(0.01);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->domain(), "VoruzaAssetErrorDomain");
    EXPECT_EQ(errors[0]->code(), 2);
    EXPECT_EQ(browserEntryDetailsOf(errors[0]), "Could not get parent view controller.");
    EXPECT_TRUE(auth.auth().animatedLogins().empty());
    EXPECT_FALSE(VoruzaUXAssetBrowser::sharedBrowser()->assetBrowser()) << "no presenter made";

    // The older entries reach the same presenter with their filters.
    errors.clear();
    // Type 7 is an arbitrary value. MIME filters treat unknown types as inclusive, the opposite of
    // the data source filters, where only type 1 is.
    VoruzaUXAssetBrowser::sharedBrowser()->popupFileBrowserWithParentWithOptions(
        root, 0, {"image/png"}, 7, [this](const Selections& picked) { picks.push_back(picked); },
        [this](const ns::ErrorPtr& error) { errors.push_back(error); });
    auto presenter = VoruzaUXAssetBrowser::sharedBrowser()->assetBrowser();
    ASSERT_TRUE(presenter);
    // The sign-in is still unanswered here, so the navigation controller is made and given its
    // filters before it is presented.
    auto filter = presenter->assetBrowserNavigationController()->mimeTypeFilter();
    ASSERT_TRUE(filter);
    EXPECT_TRUE(filter->isInclusive()) << "any type but 2 is inclusive";
    EXPECT_EQ(filter->MIMETypes(), std::vector<std::string>{"image/png"});

    // No parent: the controller of the key window's first view.
    VoruzaUXAssetBrowser::sharedBrowser()->popupFileBrowser(
        [this](const Selections& picked) { picks.push_back(picked); },
        [this](const ns::ErrorPtr& error) { errors.push_back(error); });
    // One login comes from the older entry above and one from this call; the rejected view added
    // none.
    ASSERT_EQ(auth.auth().animatedLogins().size(), 2u);
    EXPECT_EQ(auth.auth().animatedLogins().back().parent.lock(), root);
    app.advance(0.01);
    EXPECT_TRUE(errors.empty());
}

TEST_F(AssetBrowserEntryTest, ASignInFailureOrNoCloudReachesTheCallerAndNothingStaysBehind)
{
    auth.auth().setShowAlerts(false);
    open();
    // The sign-in's own code has to come through to the caller unchanged.
    auth.auth().answer(false, 5);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->code(), 5);
    EXPECT_FALSE(auth.auth().showAlerts());

    // Signed in but no cloud known at all.
    clouds->list.clear();
    // List and default are both emptied, since either one would be enough for the browser to open.
    clouds->current = nullptr;
    open();
    signIn();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1]->domain(), "VoruzaNetworkErrorDomain");
    EXPECT_EQ(errors[1]->code(), 9);
    EXPECT_EQ(browserEntryDetailsOf(errors[1]), "Voruza cloud not specified.");
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_FALSE(auth.auth().showAlerts());

    // Something else the parent shows is left alone by a later sign-out, and no browser turns up after the
    // next sign-in.
    auto other = ui::ViewController::create();
    root->presentViewController(other, false);
    // Both openings have failed by now, so nobody should react to this notice: the other
    // controller stays and the login count remains at two.
    auth.auth().postLoggedOut();
    app.advance(1);
    EXPECT_EQ(root->presentedViewController(), other);
    EXPECT_TRUE(auth.auth().animatedLogins().size() == 2u) << "no second sign-in was asked";
}

TEST_F(AssetBrowserEntryTest, ACloudsUpdateBeforeTheSignInEndsOpensOnThatCloud)
{
    clouds->list.clear();
    clouds->current = nullptr;
    // Signed out, the opening skips the refresh and goes straight to the sign-in, which is then
    // still waiting when the update arrives.
    auth.auth().signOut();
    open();
    auto later = cloudWithGUID("cloud-2");
    // The default stays null, so this cloud can only be chosen from the updated list.
    clouds->list = {later};
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaCloudManagerCloudsUpdatedNotification);
    signIn();
    auto navigation = shown();
    ASSERT_TRUE(navigation);
    EXPECT_EQ(navigation->cloud(), later);
    EXPECT_TRUE(errors.empty());
}

// A user signed out at the opening who signs in there: the default cloud the sign-in brought, without a notice of it.
TEST_F(AssetBrowserEntryTest, ASignInAtTheOpeningOpensOnTheCloudItBrought)
{
    clouds->list.clear();
    clouds->current = nullptr;
    auth.auth().signOut();
    open();
    auto brought = cloudWithGUID("cloud-5");
    // List and default change without a notification, so the opening has to look the cloud up
    // again once the sign-in ends and not keep the result from its start.
    clouds->list = {brought};
    clouds->current = brought;
    signIn();
    auto navigation = shown();
    ASSERT_TRUE(navigation) << "the browser opens once signed in";
    EXPECT_EQ(navigation->cloud(), brought);
    EXPECT_TRUE(errors.empty());
}

TEST_F(AssetBrowserEntryTest, CloudsUpdatesPickTheEqualCloudElseTheDefaultElseTheFirst)
{
    open();
    signIn();
    auto navigation = shown();
    ASSERT_TRUE(navigation);
    auto presenter = VoruzaUXAssetBrowser::sharedBrowser()->assetBrowser();
    // The cloud is read straight after the post, without moving the clock, so the presenter has to
    // react within the notification.
    auto update = [&] {
        ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaCloudManagerCloudsUpdatedNotification);
        return navigation->cloud();
    };
    // Has the GUID of the cloud in use but is another object; as the check compares pointers, it
    // shows that the stale one was replaced.
    auto fresh = cloudWithGUID("cloud-1");
    auto other = cloudWithGUID("cloud-3");
    auto fallback = cloudWithGUID("cloud-4");
    // The equal cloud stands second, so a choice of simply the first would be noticed.
    clouds->list = {other, fresh};
    // The default is not in the list at all, which shows that it is taken from the manager.
    clouds->current = fallback;
    EXPECT_EQ(update(), fresh) << "the equal cloud, fresh";
    clouds->list = {other};
    EXPECT_EQ(update(), fallback) << "no equal one: the default";
    clouds->current = nullptr;
    // The browser now shows cloud-4, and neither cloud here equals it, so the order of the list
    // decides.
    clouds->list = {other, cloudWithGUID("cloud-5")};
    EXPECT_EQ(update(), other) << "no equal one and no default: the first";
    clouds->list.clear();
    EXPECT_EQ(update(), nullptr);
    EXPECT_EQ(presenter->cloud(), nullptr);
}

TEST_F(AssetBrowserEntryTest, ASignOutWhileOpenPresentsANewBrowserAfterTheNextSignIn)
{
    // A tablet, where layer extraction is offered.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    auth.keychain().setVoruzaID("U1@VoruzaID");
    // The cloud gets a storage endpoint under key 4, the key whose session is checked after the
    // second sign-in. Its host is a reserved name that does not resolve, so no real server is
    // reached.
    cloud->endpoints()[4] =
        std::make_shared<VoruzaCloudEndpoint>(std::nullopt, ns::URL::URLWithString("https://storage.invalid/"), 4);
    auto configuration = VoruzaUXAssetBrowserConfiguration::create();
    configuration->setDataSourceFilter(
        std::make_shared<VoruzaAssetDataSourceFilter>(std::vector<std::string>{VoruzaAssetDataSourcePhotos}, 1));
    configuration->setMimeTypeFilter(
        std::make_shared<VoruzaAssetMIMETypeFilter>(std::vector<std::string>{"image/png"}, 1));
    configuration->setDesignLibraryItemFilter(std::make_shared<VoruzaAssetDesignLibraryItemFilter>(
        std::vector<std::string>{VoruzaAssetDesignLibraryItemImages}, 1));
    configuration->setCloud(cloud);
    // With the three filters and the cloud set above, these options give the second browser
    // something to take over; the checks after the second sign-in compare them one by one.
    configuration->setOptions(VoruzaUXAssetBrowserOptionEnableMultiSelect |
                              VoruzaUXAssetBrowserOptionStartInMultiSelect |
                              VoruzaUXAssetBrowserOptionEnablePSDLayerExtraction);
    open(configuration);
    signIn();
    auto first = shown();
    ASSERT_TRUE(first);
    app.advance(1);
    int refreshes = 0;
    auto refresh = ns::NotificationCenter::defaultCenter().addObserver(VoruzaUXBeginRefreshNotification, nullptr,
                                                                       [&](const ns::Notification&) { ++refreshes; });

    // The storage's account switch signs out; the sign-out closes the browser at once.
    auth.auth().setLogoutAnswer(voruza::testing::VoruzaAuthDouble::LogoutAnswer::AtOnce);
    // The notice only makes the presenter ask for a sign-out. The logged-out notice that closes
    // the browser is posted separately below.
    ns::NotificationCenter::defaultCenter().postNotificationName(kVoruzaStorageWillSwitchAccountNotification);
    EXPECT_EQ(auth.auth().logouts(), 1);
    // Cleared before the notice goes out, so settings found later can only have been written again
    // from the opening's options.
    VoruzaCommonLearnedSettings::resetAllSDKUserSettings(); // what the auth manager's sign-out does
    auth.auth().postLoggedOut();
    EXPECT_FALSE(root->presentedViewController()) << "dismissed without animation";
    // One login from the opening and one from the sign-out; the presenter asks for the second by
    // itself, without a new popup.
    ASSERT_EQ(auth.auth().animatedLogins().size(), 2u);
    EXPECT_FALSE(auth.auth().animatedLogins().back().animateOnStart);
    EXPECT_FALSE(auth.auth().animatedLogins().back().animateOnComplete);
    // Nothing may refresh while nobody is signed in; the single refresh is counted after the next
    // sign-in.
    EXPECT_EQ(refreshes, 0);

    signIn();
    auto second = shown();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    // The account id is stored, which animated the browser in the popup test, but a browser that
    // replaces another comes in unanimated.
    EXPECT_EQ(containerOf(second)->appearances, std::vector<bool>{false});
    EXPECT_EQ(second->dataSourceFilter(), configuration->dataSourceFilter());
    EXPECT_EQ(second->mimeTypeFilter(), configuration->mimeTypeFilter());
    EXPECT_EQ(second->designLibraryItemFilter(), configuration->designLibraryItemFilter());
    EXPECT_EQ(second->hostingViewController(), root);
    // Checked first because at() throws when the key is missing.
    ASSERT_TRUE(cloud->sessions().count(4));
    EXPECT_TRUE(cloud->sessions().at(4)->isCacheConfigured()) << "the storage service is set up for the account";
    // The sign-out clears the learned settings; the browser signed in again offers what the opening's options did.
    EXPECT_TRUE(Selection::isMultiSelectModeActive());
    EXPECT_TRUE(VoruzaCommonLearnedSettings::canExtractAssetLayers());
    // Exactly one: the new sign-in refreshes once, and neither the sign-out nor the presentation
    // adds another.
    EXPECT_EQ(refreshes, 1);
    app.advance(1);

    // The new browser closes as the first would have, and with it the presenter stops listening.
    second->dismissViewControllerAnimated(true);
    app.advance(1);
    EXPECT_FALSE(root->presentedViewController());
    auth.auth().postLoggedOut();
    EXPECT_EQ(auth.auth().animatedLogins().size(), 2u) << "a sign-out after the close asks no sign-in";
    EXPECT_TRUE(errors.empty());
}

TEST_F(AssetBrowserEntryTest, AFailedSignInAfterASignOutDropsTheBrowser)
{
    open();
    signIn();
    ASSERT_TRUE(shown());
    app.advance(1);
    auth.auth().postLoggedOut();
    // This answers the sign-in that the sign-out started, not the first one, which has already
    // succeeded.
    auth.auth().answer(false, 4);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->code(), 4);
    // The presenter itself is still there after the failure; what it lets go of is the browser and
    // its place as a listener.
    auto presenter = VoruzaUXAssetBrowser::sharedBrowser()->assetBrowser();
    ASSERT_TRUE(presenter);
    EXPECT_FALSE(presenter->assetBrowserNavigationController());
    auth.auth().postLoggedOut();
    // The two logins are the opening's and the failed one; a third would mean the last notice was
    // still heard.
    EXPECT_EQ(auth.auth().animatedLogins().size(), 2u) << "no longer listening";
}

} // namespace

namespace {

// Unnamed namespaces in one source file are the same namespace, so the fixture is visible here
// although its block was closed above.
TEST_F(AssetBrowserEntryTest, TheBrowsersResourcesFollowTheDevice)
{
    auto bundle = VoruzaUXAssetBrowserImpl::frameworkBundle();
    ASSERT_TRUE(bundle);
    EXPECT_NE(bundle->bundlePath().find("AssetBrowser.bundle"), std::string::npos);
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    EXPECT_EQ(VoruzaUXAssetBrowserImpl::storyboardName(), "AssetBrowser_iPad");
    // The phone's storyboard is also the fallback, so an unspecified idiom still gets a usable
    // name.
    for (auto idiom : {ns::Device::Idiom::Phone, ns::Device::Idiom::Unspecified}) {
        ns::Device::setUserInterfaceIdiom(idiom);
        EXPECT_EQ(VoruzaUXAssetBrowserImpl::storyboardName(), "AssetBrowser_iPhone");
    }
    // A name works with or without its file ending, and the equal widths suggest both lead to the
    // same picture.
    auto bare = VoruzaUXAssetBrowserImpl::imageNamed("collection-cell-folder-arrow-image");
    auto withEnding = VoruzaUXAssetBrowserImpl::imageNamed("collection-cell-folder-arrow-image.png");
    ASSERT_TRUE(bare && withEnding);
    EXPECT_EQ(bare->width(), withEnding->width());
    EXPECT_FALSE(VoruzaUXAssetBrowserImpl::imageNamed("no-such-picture"));
    // An unknown picture gives null, but an unknown scene throws, so callers have to handle the
    // two differently.
    EXPECT_THROW(VoruzaUXAssetBrowserImpl::instantiateViewControllerWithIdentifier("NoSuchScene"), std::exception);
}

} // namespace

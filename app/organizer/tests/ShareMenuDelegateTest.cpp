/*
 * Drives the share menu as a person would and checks what the delegate hands to a destination and
 * what it leaves behind. The fixture builds a store, a model, a window and an identity, with
 * loopback servers standing in for the network. A share runs in three steps over shared state:
 * share() opens the menu and taps a row, collect() records the items in runs, and finish()
 * supplies the ending the network or the person would give. Tests that loop over several shares
 * reset runs in between, because their checks read from index 0. Much of the state lives in
 * process-wide instances, so SetUp replaces it and TearDown ends running work before it puts that
 * state back.
 */
#include "app/organizer/sharing/ShareMenuDelegate.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/assets/psd/imageservice/VoruzaImageSession.h"
#include "model/assets/psd/testing/ImageServiceTestServer.h"
#include "model/network/VoruzaAnalyticsSession.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/storage/VoruzaNotificationSession.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/testing/ScriptedStorageServer.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "model/network/testing/VoruzaCloudManagerDouble.h"
#include "platform/ui/system/ActivityViewController.h"
#include "publish/sharemenu/VoruzaPublishShareMenuActions.h"
#include "publish/VoruzaPublishWIPViewController.h"
#include "publish/testing/PublishDoubles.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "model/network/VoruzaViverorezevUession.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/testing/PortfolioServer.h"

#include "analytics/testing/RVQMobileRecorder.h"
#include "app/analytics/AnalyticService.h"
#include "app/core/base/SuspendManager.h"
#include "app/core/base/testing/RecordingRootViewHost.h"
#include "app/model/AppData.h"
#include "app/model/AppDataConstants.h"
#include "app/model/AppState.h"
#include "app/organizer/coaching/CoachingWIPView.h"
#include "app/page/PageContents.h"
#include "app/page/ProjectPage.h"
#include "app/page/testing/PageStoreTest.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/artwork/ZintelPellocLibraryInitializer.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/account/TWKAccountModel.h"
#include "model/assets/psd/composites/VoruzaPSDComposite.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXXMPMetadata.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/RecordingDocumentMenu.h"
#include "app/organizer/sharing/OpenInActivity.h"
#include "app/model/ViewConstants.h"

#include <algorithm>
#include <set>

namespace {

class MediaEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // A function-local static is built on the first call and destroyed at program exit, so the
        // initializer outlives the tests that draw or encode artwork.
        static artwork::ZintelPellocLibraryInitializer media(true);
        // The bundled faces, so that the card's text measures the same everywhere.
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    }
};
// The registration has to happen before the tests are run, hence the initializer of a global.
// googletest takes ownership of the environment and deletes it; the pointer itself is never read.
[[maybe_unused]] ::testing::Environment* const media = ::testing::AddGlobalTestEnvironment(new MediaEnvironment);

// Each share that reached its entry's work, by destination, with the items the entry holds.
struct Runs {
    // Both lists grow together in collect(), so index n in one belongs to index n in the other. A
    // share that stops early adds to neither.
    std::vector<std::string> destinations;
    std::vector<VoruzaPublishShareItems> items;
};

// The menu's rows, in order.
const std::vector<std::string>& destinations()
{
    // share() turns a destination's position here into the row it taps, so this order must match
    // the menu's. The copy, for example, is at position 1 and its row is the second one.
    static const std::vector<std::string> all = {
        kVoruzaPublishShareMenuDestinationFolivoWIP, kVoruzaPublishShareMenuDestinationCopyQJ,
        kVoruzaPublishShareMenuDestinationPushToTamsor, kVoruzaPublishShareMenuDestinationPushToLinovar,
        kVoruzaPublishShareMenuDestinationMore};
    return all;
}

// Fixture for the whole suite. googletest builds a new one for each test, but the shared instances
// it replaces belong to the process, which is why SetUp and TearDown mirror each other so closely.
class ShareMenuDelegateTest : public pagetest::PageStoreTest {
protected:
    void SetUp() override
    {
        PageStoreTest::SetUp();
        // Nothing of an earlier test's network: a profile session made on its settings fails the stores here as
        // bad requests, and a publish client on its stopped server sends the work in progress to whatever took
        // that port.
        ns::testing::SharedInstance<VoruzaViverorezevUession>::drop();
        // The editor looks up the work in progress a page keeps, and the person's latest one. Answered on the
        // loopback address, a lookup can no longer fail on the resolver at whatever moment it answers and close
        // the editor before the test has seen it; this person has published nothing yet.
        gateway.script("GET", "/v2/users/[^/]+/wips", {200, R"({"wips":[]})"});
        // The settings have to name the gateway before the publish client is installed on the next
        // line. TearDown keeps the same order when it takes the settings away.
        ns::testing::ConfigurationFile::use(gateway.writeSettings());
        (void)VoruzaPublishAPIClient::installShared();
        // A model with the application's state, over the same store.
        ns::ErrorPtr error;
        model = Model::createWithStoragePath((dir / "models").string(), 1, "c", std::nullopt, nullptr, &error);
        // A fatal failure inside SetUp makes googletest skip the test body, so no test runs with a
        // null model.
        ASSERT_TRUE(model);
        model->setAssetContext(TWKAssetContextHandle(context));
        Model::setInstance(model);
        VoruzaDCXXMPMetadataFactory::registerFactory();
        TWKErrorPresenter::setInstance(TWKErrorPresenter::nullPresenter());
        // The recorder becomes the client before the shared AnalyticService is dropped, so a
        // service made from here on finds this test's recorder and not that of an earlier test.
        analytics = std::make_shared<RVQMobileRecorder>();
        RVQMobile::setClient(analytics);
        ns::testing::SharedInstance<AnalyticService>::drop();
        project = newProject("Trip");
        project->addDocument();
        project->addDocument();
        model->setProject(TWKProjectAssetHandle(project));
        // The index counts from zero, so this opens the third page. That is where the "Pelloc 3"
        // in the expected names comes from.
        openPage(2);
        window = ui::Window::create({0, 0, 1024, 768});
        presenter = ui::ViewController::create();
        window->setRootViewController(presenter);
        window->makeKeyAndVisible();
        root->view = presenter->view();
        // What the delegate presents through the root host lands on this controller. collect()
        // looks for the publish editor there and finish() for the failure alert.
        root->presenting = presenter;
        RootViewHost::setCurrent(root);
        ns::testing::SharedInstance<SuspendManager>::drop();
        auth->signIn();
        VoruzaUXAuthManager::setSharedManager(auth);
        // The cloud has a name but no endpoints. The name shows in the menu's copy row, "Save PSD
        // to Cloud One"; the missing endpoints make a copy or push fail unless a test adds them.
        auto cloud = VoruzaCloud::create();
        cloud->setName(std::string("Cloud One"));
        clouds->current = cloud;
        ns::testing::SharedInstance<VoruzaCloudManager>::set(clouds);
        publish_testing::setOnline(true);
        delegate = ShareMenuDelegate::init();
    }
    void TearDown() override
    {
        // The sheet is reached through the menu's own view controller, so it is cancelled before
        // the menu is dismissed.
        if (auto sheet = more()->sheet())
            sheet->cancel();
        VoruzaPublishShareMenu::sharedInstance()->dismiss();
        app.advance(1); // the menu's fade out ends
        // A test that stopped at a failed assertion can leave a publish running. Ending it as not
        // completed keeps it from reaching the next test.
        if (auto running = VoruzaPublishShareMenuPublishWip::existing())
            (void)running->publishFinishedSuccessfully(false, nullptr, nullptr);
        // The lookups answer before their server goes, and no later client takes its address.
        VoruzaPublishAPIClient::sharedClient()->operationQueue()->waitUntilAllOperationsAreFinished();
        // Finished operations may still have handed answers to the main loop. They run here, while
        // the page, the delegate and the gateway still exist.
        ns::RunLoop::main().runUntilIdle();
        ns::testing::ConfigurationFile::use("");
        (void)VoruzaPublishAPIClient::installShared();
        VoruzaUXAuthManager::setSharedManager(nullptr);
        ns::testing::SharedInstance<VoruzaCloudManager>::drop();
        // The delegate goes before the root host, the window and the page contents that its shares
        // work on.
        delegate.reset();
        RootViewHost::setCurrent({});
        root->view.reset();
        window.reset();
        model->setPageContents(nullptr);
        contents.reset();
        project.reset();
        RVQMobile::setClient(nullptr);
        TWKErrorPresenter::setInstance(nullptr);
        PageStoreTest::TearDown();
    }
    void openPage(int index)
    {
        // The contents are put together by hand with empty artwork and marked as loaded, so a
        // share can take its picture at once instead of waiting for a page to load.
        contents = PageContents::initWithPage(project->documentAtIndex(index), nullptr);
        contents->setArtwork(std::make_unique<artwork::Artwork>(artwork::ZintelConfiguration()));
        contents->setStatus(PageContents::Status::Loaded);
        model->setPageContents(contents);
    }
    static std::shared_ptr<VoruzaPublishShareMenuMoreAction> more()
    {
        // Looks the action up in the shared menu on each call, so the answer follows the strategy
        // the menu holds at that moment.
        return VoruzaPublishShareMenu::sharedInstance()->viewController()->strategy()->moreAction();
    }
    static std::shared_ptr<VoruzaPublishShareMenuStoringAction> storing(const std::string& destination)
    {
        // Rows whose action is not a storing one fail the cast and are passed over. The result is
        // null when no active row stores to the destination.
        for (const auto& item : VoruzaPublishShareMenu::sharedInstance()->viewController()->strategy()->activeItems())
            if (auto action = std::dynamic_pointer_cast<VoruzaPublishShareMenuStoringAction>(item->action))
                if (action->destination() == destination)
                    return action;
        return nullptr;
    }
    // A person opens the menu from the share button and taps a destination's row; the publish's upload starts.
    void share(const std::string& destination)
    {
        // The rectangle is the share button's frame in the root view. Its lower edge is at 14 + 44
        // = 58, the limit the menu's position is checked against.
        delegate->showIn(root->view, {774, 14, 44, 44});
        auto menu = VoruzaPublishShareMenu::sharedInstance();
        // The delegate does not open the menu while a share is running. Returning here leaves runs
        // untouched, which is how a test sees that nothing began.
        if (!menu->isShown())
            return;
        // The row is the distance from the start of the list: 0 for the publish, 3 for the push to
        // Linovar. A destination missing from the list would give 5, one past the last row.
        const long row =
            long(std::find(destinations().begin(), destinations().end(), destination) - destinations().begin());
        auto list = menu->viewController()->menu();
        // Calls the list's selection callback directly, as a tap would. The entry's first steps
        // run inside this call, so collect() can look for their results straight after it.
        menu->viewController()->collectionViewDidSelectItemAtIndexPath(*list, ns::IndexPath::indexPathForItem(row, 0));
        collect(destination);
    }
    // The items the destination's entry took, when its work began.
    void collect(const std::string& destination)
    {
        if (destination == kVoruzaPublishShareMenuDestinationFolivoWIP) {
            // The editor the facade opened for it is taken down again, as the upload would have it.
            app.advance(1);
            // No editor means the publish was held up before it, by the coaching card or by a
            // pending sign-in. That is an expected outcome in some tests, so it records nothing
            // and fails nothing.
            auto editor = publish_testing::presentedWIPEditor(*presenter);
            if (!editor)
                return;
            publishing = std::dynamic_pointer_cast<VoruzaPublishShareMenuPublishWip>(editor->delegate());
            // A failed ASSERT leaves only this helper and not the test that called it. The tests
            // therefore check the size of runs before they index into it.
            ASSERT_TRUE(publishing);
            presenter->dismissViewControllerAnimated(false);
            app.advance(1);
            // The editor was dismissed without uploading, so the start of the upload is reported
            // by hand. From then on the share counts as running, and publishing is kept for
            // finish() to end it.
            publishing->wipPublishDidStart();
            runs.items.push_back(publishing->shareItems());
        } else if (destination == kVoruzaPublishShareMenuDestinationMore) {
            // For the sheet, being on screen is enough to record the items. The model does not
            // count a share as in progress until the sheet closes.
            if (!more()->sheet())
                return;
            runs.items.push_back(more()->shareItems());
        } else {
            // A store that has not begun holds no items, for example when its sign-in is still
            // waiting for an answer. Such a tap is not recorded.
            auto action = storing(destination);
            if (!action || action->shareItems().empty())
                return;
            runs.items.push_back(action->shareItems());
        }
        // Reached only when the items were recorded as well, which keeps the two lists the same
        // length.
        runs.destinations.push_back(destination);
    }
    // Ends the running share: the publish as the network answers, the sheet as it closes, the pushes and the copy
    // on their failed uploads and listing (this cloud has no storage).
    void finish(bool completed, ns::DictionaryPtr returned = nullptr)
    {
        // The last recorded destination decides how the share is ended, so calling this without a
        // recorded share is a mistake in the test and fails here.
        ASSERT_FALSE(runs.destinations.empty());
        const std::string& destination = runs.destinations.back();
        if (destination == kVoruzaPublishShareMenuDestinationFolivoWIP) {
            ASSERT_TRUE(publishing);
            // Moving the entry out empties the member for the next share, while the local keeps
            // the entry alive during the callbacks below.
            auto running = std::move(publishing);
            // The first argument is the id the network gave, taken from the dictionary the test
            // passed. With no dictionary an empty value goes in, so a publish can complete without
            // naming an id.
            if (completed)
                (void)running->wipPublishDidComplete(
                    returned ? returned->objectForKey(kVoruzaPublishShareMenuItemKeyWipId) : ns::Value(), ns::Value());
            else
                running->wipPublishDidFail(ns::Error::create("VoruzaPublishErrorDomain", 1));
        } else if (destination == kVoruzaPublishShareMenuDestinationMore) {
            // The completed argument has no effect here or in the branch below: the sheet is
            // always cancelled, and a store always ends as its own work does.
            ASSERT_TRUE(more()->sheet());
            more()->sheet()->cancel();
        } else {
            // A push or copy with no storage behind this cloud fails on a worker's answer, handed back to the main
            // loop; real time only bounds a failure.
            EXPECT_TRUE(ns::testing::runMainUntil([this] { return !model->sharingInProgress(); }));
            // Its failure alert goes, as a person would close it.
            if (presenter->presentedViewController())
                presenter->dismissViewControllerAnimated(false);
        }
        // A small step of the app's clock runs what was put off to the next turn, so the caller
        // sees the state after the share has ended.
        app.advance(0.01);
    }
    std::vector<std::string> actions() const
    {
        // Keeps the names in the order they were tracked and leaves out their data, so a test can
        // compare the whole sequence at once.
        std::vector<std::string> names;
        for (const auto& call : analytics->calls("trackAction"))
            names.push_back(call.name);
        return names;
    }
    static std::set<std::string> keys(const VoruzaPublishShareItem& item)
    {
        // A set, so that comparing with the expected keys catches an extra key as well as a
        // missing one, whatever order the item holds them in.
        std::set<std::string> out;
        for (const auto& [key, value] : item)
            out.insert(key);
        return out;
    }
    template <class T> static T value(const VoruzaPublishShareItem& item, const std::string& key)
    {
        // A missing key is reported with its name and gives a default value, so the test can go
        // on. A key that holds another type makes any_cast throw, which also fails the test.
        auto found = item.find(key);
        EXPECT_NE(found, item.end()) << key;
        return found == item.end() ? T{} : std::any_cast<T>(found->second);
    }
    std::shared_ptr<AppState> state() const { return model->appData()->appState(); }

    publish_testing::PortfolioServer gateway;
    std::shared_ptr<RVQMobileRecorder> analytics;
    std::shared_ptr<TWKProjectAsset> project;
    std::shared_ptr<PageContents> contents;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<RecordingRootViewHost> root = std::make_shared<RecordingRootViewHost>();
    std::shared_ptr<ShareMenuDelegate> delegate;
    std::shared_ptr<ui::ViewController> presenter;
    std::shared_ptr<voruza::testing::VoruzaAuthDouble> auth = std::make_shared<voruza::testing::VoruzaAuthDouble>();
    // Set by collect() when an upload starts and taken again by finish(); empty when no publish is
    // waiting for its end.
    std::shared_ptr<VoruzaPublishShareMenuPublishWip> publishing;
    std::shared_ptr<kittest::VoruzaCloudManagerDouble> clouds = std::make_shared<kittest::VoruzaCloudManagerDouble>(
        kittest::VoruzaCloudManagerDouble::DefaultCloudNotice::None,
        kittest::VoruzaCloudManagerDouble::RefreshAnswer::WhenAnswered);
    Runs runs;
};

// Runs the five destinations one after another and compares the exact keys of each item. It then
// tries a share without a page, and last feeds completed stores straight to the delegate, because
// here the stores themselves can only fail.
TEST_F(ShareMenuDelegateTest, EachDestinationGetsTheItemOfItsKind)
{
    // With this flag off, the first publish would stop at the coaching card and the loop would
    // find no items.
    state()->setHasSeenWIPCoachingView(true);
    // The page keeps the same id the gateway knows, so the publish is a revision. Its item then
    // carries the id, and the work's own "Drawing" followed by "VoruzaPelloc" as tags.
    gateway.setWip(4711, "Trip", {{"Drawing"}});
    contents->setWipId(ns::Value(std::int64_t(4711)));
    const std::string image = kVoruzaPublishShareMenuItemKeyImage, data = kVoruzaPublishShareMenuItemKeyData,
                      type = kVoruzaPublishShareMenuItemKeyDataType, ext = kVoruzaPublishShareMenuItemKeyDataExtension,
                      xmp = kVoruzaPublishShareMenuItemKeyXMPMetadata, name = kVoruzaPublishShareMenuItemKeyName,
                      wip = kVoruzaPublishShareMenuItemKeyWipId, tags = kVoruzaPublishShareMenuItemKeyProjectTags,
                      social = kVoruzaPublishShareMenuItemKeyFacebookAppId;
    const std::string page = ShareMenuDelegate::kProjectPageKey, file = ShareMenuDelegate::kFileURLKey;
    // Keys are the full expected set. The push to Linovar carries a file URL where the two layered
    // stores carry metadata. The publish is named after the project alone, while the stores add
    // the page.
    struct Case {
        std::string destination;
        std::set<std::string> keys;
        std::string name;
    } cases[] = {
        {kVoruzaPublishShareMenuDestinationFolivoWIP, {image, xmp, page, name, wip, tags, social}, "Trip"},
        {kVoruzaPublishShareMenuDestinationPushToTamsor, {data, type, ext, xmp, page, name}, "Trip - Pelloc 3"},
        {kVoruzaPublishShareMenuDestinationCopyQJ, {data, type, ext, xmp, page, name}, "Trip - Pelloc 3"},
        {kVoruzaPublishShareMenuDestinationPushToLinovar, {data, type, ext, file, page, name}, "Trip - Pelloc 3"},
        {kVoruzaPublishShareMenuDestinationMore, {image, xmp, page, name}, ShareMenuDelegate::shareString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        share(c.destination);
        ASSERT_EQ(runs.items.size(), 1u);
        ASSERT_EQ(runs.items[0].size(), 1u) << "one dictionary";
        const VoruzaPublishShareItem& item = runs.items[0][0];
        EXPECT_EQ(keys(item), c.keys);
        EXPECT_EQ(value<std::string>(item, name), c.name);
        auto projectPage = value<std::shared_ptr<ProjectPage>>(item, page);
        ASSERT_TRUE(projectPage && contents->page());
        // Compares ids and not pointers, since the item wraps the page in a ProjectPage of its
        // own.
        EXPECT_EQ(projectPage->pageGuid(), contents->page()->guid());
        if (item.count(image)) {
            auto picture = value<std::shared_ptr<const cg::Image>>(item, image);
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->width(), 2048);
            EXPECT_EQ(picture->height(), 1536);
        }
        if (c.destination == kVoruzaPublishShareMenuDestinationFolivoWIP) {
            EXPECT_EQ(value<ns::Value>(item, wip).integerValue(), 4711);
            EXPECT_EQ(value<std::vector<std::string>>(item, tags),
                      (std::vector<std::string>{"Drawing", "VoruzaPelloc"}));
        } else if (c.destination == kVoruzaPublishShareMenuDestinationPushToLinovar) {
            EXPECT_EQ(value<std::string>(item, type), "application/vnd.voruza.pelloc.document");
            EXPECT_EQ(value<std::string>(item, ext), "pelc");
            const std::string package = value<ns::URL>(item, file).path();
            EXPECT_TRUE(pagetest::fs::exists(package)) << "there while the share runs";
            // The bytes in the item and the package on disk are the same document, so their
            // lengths have to agree.
            EXPECT_EQ(value<ns::Data>(item, data).length(), pagetest::fs::file_size(package));
        } else if (item.count(data)) {
            EXPECT_TRUE(value<std::shared_ptr<VoruzaPSDComposite>>(item, data));
            EXPECT_EQ(value<std::string>(item, type), "image/vnd.voruza.tamsor");
            EXPECT_EQ(value<std::string>(item, ext), "psd");
        }
        // The sheet's share starts and ends as it closes; the others run from here.
        const bool runs_now = c.destination != kVoruzaPublishShareMenuDestinationMore;
        EXPECT_EQ(model->sharingInProgress(), runs_now);
        // A running share holds one client of the suspend manager, and a count of 0 afterwards
        // shows the hold was given back. A count above 1 would mean it had been taken twice.
        EXPECT_EQ(SuspendManager::instance()->clientCount(), runs_now ? 1u : 0u);
        if (runs_now) {
            // Another tap on the share button while it runs: no menu.
            delegate->showIn(root->view, {774, 14, 44, 44});
            EXPECT_FALSE(VoruzaPublishShareMenu::sharedInstance()->isShown());
        }
        // True is passed for the stores too, but only the publish heeds it. That is why the list
        // of tracked actions further down has a single entry after five shares.
        finish(c.destination != kVoruzaPublishShareMenuDestinationMore);
        EXPECT_FALSE(model->sharingInProgress());
        EXPECT_EQ(SuspendManager::instance()->clientCount(), 0u);
        EXPECT_FALSE(delegate->suspendClientKey());
        runs = Runs{};
    }
    // Without a page the share stops before it starts.
    model->setPageContents(nullptr);
    // The row is still asked for, but with no page there are no items to take, so neither runs nor
    // the model's sharing flag changes.
    share(kVoruzaPublishShareMenuDestinationPushToTamsor);
    EXPECT_TRUE(runs.destinations.empty());
    EXPECT_FALSE(model->sharingInProgress());

    // The stores end not completed for now: nothing tracked, no confirmation.
    EXPECT_EQ(actions(), (std::vector<std::string>{"publishedFolivoWIP"}));
    EXPECT_EQ(root->log, (std::vector<std::string>{}));

    // A completed store is confirmed and tracked by its destination.
    analytics->clear();
    for (const char* destination :
         {kVoruzaPublishShareMenuDestinationPushToTamsor, kVoruzaPublishShareMenuDestinationCopyQJ,
          kVoruzaPublishShareMenuDestinationPushToLinovar})
        (void)delegate->shareCompleted(true, {}, nullptr, std::string(destination), nullptr);
    EXPECT_EQ(actions(), (std::vector<std::string>{"sentToTamsor", "sentToQJ", "sentToLinovar"}));
    // The two pushes share one confirmation and are told apart only by what is tracked; the copy
    // has its own.
    EXPECT_EQ(root->log, (std::vector<std::string>{"showSendToDesktopFinishedHUD", "showSaveToQJFinishedHUD",
                                                   "showSendToDesktopFinishedHUD"}));
}

// The kit's sharing actions, as "<action> <target>".
class ShareMenuDelegateKitShares : public VoruzaAnalyticsSessionDelegate {
public:
    void trackState(const std::string&, const ns::DictionaryPtr&) override {}
    // Joins the action and the type with a space, which gives "Product Saves Cirrane" for the
    // copy. Other tracked actions are ignored.
    void trackAction(const std::string& action, const ns::DictionaryPtr& data) override
    {
        if (action == "Sharing Action")
            shares.push_back(data->objectForKey("rvq.event.eventInfo.eventAction").stringOr() + " " +
                             data->objectForKey("rvq.event.eventInfo.type").stringOr());
    }
    void trackTimedActionStart(const std::string&, const ns::DictionaryPtr&) override {}
    void trackTimedActionUpdate(const std::string&, const ns::DictionaryPtr&) override {}
    void trackTimedActionEnd(const std::string&, VoruzaAnalyticsTimedActionEndLogic) override {}
    std::vector<std::string> shares;
};

// The copy and the two pushes through their own entries, against loopback storage, image and notification
// services: each completes with its finished HUD and its tracking, the pushes as the kit's "Product Shares" of
// their application.
TEST_F(ShareMenuDelegateTest, CompletedStoresThroughTheirEntriesShowTheirHUDAndAreTracked)
{
    state()->setHasSeenWIPCoachingView(true);
    using voruza::testing::StorageAnswer;
    // Both servers are local to the test, so they must outlast the requests of all three stores.
    // The closing steps below wait for quiet before anything is stopped.
    voruza::testing::ScriptedStorageServer storage;
    storage.enableStore();
    for (const char* folder : {"/files", "/temp", "/assets/psd"})
        storage.storeDirectory(folder);
    storage.on("POST", "/vqn/v1/notifications", StorageAnswer{201});
    voruza::testing::ImageServiceTestServer images(storage);
    images.start();
    auto settings = ns::Dictionary::create({{"FallbackImageServiceProductionURL", ns::Value(images.baseURL())},
                                            {"NotificationServiceProductionHost", ns::Value(storage.baseURL())}});
    ASSERT_TRUE(ns::PropertyListSerialization::writePropertyList(ns::Value(settings), dir / "Services.plist",
                                                                 ns::PropertyListFormat::XML));
    // Takes the place of the gateway's settings, which this test can spare because it never
    // publishes. The notification session is dropped next, so that the one made for the pushes
    // reads these addresses.
    ns::testing::ConfigurationFile::use(dir / "Services.plist");
    ns::testing::SharedInstance<VoruzaNotificationSession>::drop();
    VoruzaStorageSession::registerSessionClass();
    VoruzaImageSession::registerSessionClass();
    // Signed in through the identity double too, whose client id and token the services send.
    voruza::testing::AuthScope signedIn;
    signedIn.signIn("user@VoruzaID", "token-1");
    signedIn.auth().setEndpoint(1);
    auto endpoint = VoruzaCloudEndpoint::create();
    // The service type is also the key under which the endpoint is put into the cloud below, and
    // the key it is erased by at the end.
    endpoint->setServiceType(4);
    // Both schema ids lead to the same loopback server, so the files and the layered assets can be
    // checked in one place.
    for (const char* id : {"files", "assets"})
        endpoint->addServiceSchemaId(id, ns::URL::URLWithString(storage.baseURL()));
    clouds->current->setGUID(std::string("cloud-1"));
    clouds->current->endpoints()[4] = endpoint;
    auto kit = std::make_shared<ShareMenuDelegateKitShares>();
    VoruzaAnalyticsSession::sharedSession()->registerDelegate(kit, nullptr);

    struct Case {
        std::string destination, hud, tracked, kitShare;
    };
    const std::vector<Case> cases = {
        {kVoruzaPublishShareMenuDestinationCopyQJ, "showSaveToQJFinishedHUD", "sentToQJ", "Product Saves Cirrane"},
        {kVoruzaPublishShareMenuDestinationPushToTamsor, "showSendToDesktopFinishedHUD", "sentToTamsor",
         "Product Shares Tamsor"},
        {kVoruzaPublishShareMenuDestinationPushToLinovar, "showSendToDesktopFinishedHUD", "sentToLinovar",
         "Product Shares Linovar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.destination);
        // The three records are emptied for each case, so that the HUD and the tracked action can
        // be compared as complete lists of one entry.
        root->log.clear();
        analytics->clear();
        kit->shares.clear();
        share(c.destination);
        ASSERT_EQ(runs.destinations.size(), 1u);
        // The uploads run on workers and answer through the main loop, so the test turns that loop
        // until the share ends. The idle run after it lets the remaining callbacks finish before
        // the records are read.
        EXPECT_TRUE(ns::testing::runMainUntil([this] { return !model->sharingInProgress(); }));
        ns::RunLoop::main().runUntilIdle();
        EXPECT_FALSE(presenter->presentedViewController()) << "no failure alert";
        EXPECT_EQ(root->log, std::vector<std::string>{c.hud});
        EXPECT_EQ(actions(), std::vector<std::string>{c.tracked});
        // The expected share only has to be among those recorded, so further sharing actions from
        // the kit do not fail the test.
        EXPECT_NE(std::find(kit->shares.begin(), kit->shares.end(), c.kitShare), kit->shares.end())
            << ::testing::PrintToString(kit->shares);
        // A layered share's own document leaves no folder behind.
        if (auto found = runs.items[0][0].find(kVoruzaPublishShareMenuItemKeyData); found != runs.items[0][0].end())
            if (auto document = std::any_cast<std::shared_ptr<VoruzaPSDComposite>>(&found->second)) {
                const auto dcx = (*document)->dcxComposite();
                ASSERT_TRUE(dcx && dcx->path());
                EXPECT_FALSE(pagetest::fs::exists(*dcx->path())) << *dcx->path();
            }
        runs = Runs{};
    }
    // What arrived: the layered copy in the root, under the page's name; a layered and a packaged upload under
    // "temp/", each announced once.
    EXPECT_TRUE(storage.storedFile("/files/Trip%20-%20Pelloc%203.psd"));
    std::size_t notices = 0, temporary = 0;
    for (const auto& r : storage.requests()) {
        // Each comparison adds 0 or 1, which makes these lines counters. Searching backwards from
        // position 0 can match only at the start, so the second one tests for a prefix.
        notices += r.method == "POST" && r.path == "/vqn/v1/notifications";
        temporary += r.method == "PUT" && r.path.rfind("/temp/", 0) == 0;
    }
    // One for each push. The copy stays in the person's own files and announces nothing.
    EXPECT_EQ(notices, 2u);
    EXPECT_EQ(temporary, 1u) << "the package; the layered push goes through the image service";
    // One for each layered share, the copy and the push to Tamsor. The push to Linovar sends a
    // package and needs no image service.
    EXPECT_EQ(images.requestsTo("manifest").size(), 2u);

    VoruzaAnalyticsSession::sharedSession()->unregisterDelegate(kit);
    // A late request must still find its server, and its answer must run while the cloud and the
    // sessions exist. So the test waits for quiet, then empties the main loop, and only then takes
    // things down.
    EXPECT_TRUE(storage.waitUntilQuiet(std::chrono::seconds(20)));
    ns::RunLoop::main().runUntilIdle();
    clouds->current->endpoints().erase(4);
    clouds->current->removeAllServices();
    // The session classes were registered through static calls, so they would outlast the fixture
    // if they were not removed here.
    VoruzaCloudServiceSessionRegistry::unregisterSessionClass(1);
    VoruzaCloudServiceSessionRegistry::unregisterSessionClass(4);
    ns::testing::SharedInstance<VoruzaNotificationSession>::drop();
    ns::testing::SharedInstance<VoruzaImageSession>::drop();
    images.stop();
    // The settings file still names the servers of this test, which are gone once it ends.
    ns::testing::ConfigurationFile::use("");
}

// Signed out, a publish, copy or push signs in first as a sign-in the person started: the account model, the
// sign-in's login delegate, lets its screens show for that only. A publish the coaching card stops marks nothing.
TEST_F(ShareMenuDelegateTest, AStoreChosenSignedOutSignsInAsThePersonsOwnSignIn)
{
    auto account = TWKAccountModel::create();
    TWKAccountModel::setInstance(account);
    // The sign-in stays open until the test calls answer(), which leaves time to look at the
    // account while it is pending.
    auth->setSignInAnswer(voruza::testing::VoruzaAuthDouble::SignInAnswer::WhenAnswered);
    auth->setSignedIn(false);
    share(kVoruzaPublishShareMenuDestinationFolivoWIP);
    ASSERT_TRUE(std::dynamic_pointer_cast<CoachingWIPView>(root->modalView));
    root->hideModalViewAnimated(true, nullptr);
    // The publish was stopped before it came to a sign-in, so the account must not have been told
    // to let the login screens show.
    EXPECT_FALSE(account->promptUserWithLoginUI()) << "the card stopped the publish";
    state()->setHasSeenWIPCoachingView(true);
    for (const char* destination :
         {kVoruzaPublishShareMenuDestinationFolivoWIP, kVoruzaPublishShareMenuDestinationCopyQJ,
          kVoruzaPublishShareMenuDestinationPushToTamsor, kVoruzaPublishShareMenuDestinationPushToLinovar}) {
        SCOPED_TRACE(destination);
        auth->setSignedIn(false);
        account->setAuthenticationState(TWKAuthenticationState::SignedOut);
        // Logins add up over the loop, so each round compares with the count from just before its
        // tap.
        const int logins = auth->logins();
        share(destination);
        EXPECT_EQ(auth->logins(), logins + 1);
        EXPECT_EQ(account->authenticationState(), TWKAuthenticationState::SignedOut)
            << "the entry's own sign-in, not the account's";
        EXPECT_TRUE(account->promptUserWithLoginUI());
        // The refusal reaches the waiting entry, and the step after it lets the entry give up.
        // Nothing was recorded in runs, so this round has no share to finish.
        auth->answer(false);
        app.advance(0.1);
        EXPECT_FALSE(model->sharingInProgress()) << "a failed sign-in starts nothing";
    }
    // Signed in, the account model is left as it is.
    auth->setSignedIn(true);
    account->setAuthenticationState(TWKAuthenticationState::SignedIn);
    share(kVoruzaPublishShareMenuDestinationPushToTamsor);
    EXPECT_EQ(account->authenticationState(), TWKAuthenticationState::SignedIn);
    // The push really began this time, so it has to end before the test does.
    finish(false);
    TWKAccountModel::setInstance(nullptr);
}

// Calls the delegate's three steps by hand, in the order the menu would: take the items, start,
// complete. This is how a completed push can be tried without any storage.
TEST_F(ShareMenuDelegateTest, ThePackageGoesAfterTheShareWhateverItsOutcome)
{
    for (bool completed : {true, false}) {
        SCOPED_TRACE(completed);
        // The host's own end of a share, as a finished upload would reach it.
        auto items = delegate->shareItemsForDestination(kVoruzaPublishShareMenuDestinationPushToLinovar);
        ASSERT_TRUE(items && items->size() == 1u);
        delegate->shareStarted(kVoruzaPublishShareMenuDestinationPushToLinovar);
        // Asking for the items already wrote the package. Its path is read now, because the file
        // is expected to be gone after completion.
        const std::string package = value<ns::URL>((*items)[0], ShareMenuDelegate::kFileURLKey).path();
        EXPECT_TRUE(pagetest::fs::exists(package));
        (void)delegate->shareCompleted(completed, *items, nullptr,
                                       std::string(kVoruzaPublishShareMenuDestinationPushToLinovar), nullptr);
        EXPECT_FALSE(pagetest::fs::exists(package));
        EXPECT_FALSE(model->sharingInProgress());
        EXPECT_EQ(SuspendManager::instance()->clientCount(), 0u);
    }
    // Through the menu the push ends on the next turn, not completed, with nothing left.
    analytics->clear();
    share(kVoruzaPublishShareMenuDestinationPushToLinovar);
    EXPECT_TRUE(model->sharingInProgress());
    app.advance(0.01);
    EXPECT_FALSE(model->sharingInProgress());
    // Looks at the entries directly inside the temporary folder, by extension, since a push
    // through the menu does not tell the test its package's path.
    for (const auto& entry : pagetest::fs::directory_iterator(ns::FileManager::defaultManager()->temporaryDirectory()))
        EXPECT_NE(entry.path().extension(), ".pelc") << entry.path();
    EXPECT_TRUE(actions().empty()) << "nothing was sent";
}

// Walks the card through its two endings. Closing it leaves no trace, while Continue remembers
// that it was seen and carries on with the same share.
TEST_F(ShareMenuDelegateTest, TheFirstWorkInProgressShareAsksThroughTheCoachingCard)
{
    ASSERT_FALSE(state()->hasSeenWIPCoachingView());
    // A tap on the blackout closes the card without Continue: no share, and the card comes again.
    share(kVoruzaPublishShareMenuDestinationFolivoWIP);
    ASSERT_TRUE(std::dynamic_pointer_cast<CoachingWIPView>(root->modalView));
    EXPECT_FALSE(delegate->continueSharing());
    // Hides the card from outside, as the overlay does on a tap beside it, so the card's button is
    // never involved.
    root->hideModalViewAnimated(true, nullptr);
    EXPECT_TRUE(runs.destinations.empty());
    EXPECT_FALSE(state()->hasSeenWIPCoachingView());

    share(kVoruzaPublishShareMenuDestinationFolivoWIP);
    auto card = std::dynamic_pointer_cast<CoachingWIPView>(root->modalView);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->frame().size, (ui::Size{600, 680}));
    // The button fills the lower edge of the card: 605 + 75 = 680, the card's height.
    EXPECT_EQ(card->continueButton()->frame(), (ui::Rect{0, 605, 600, 75}));
    EXPECT_EQ(card->headingLabel()->frame().minY(), card->commentsImageView()->frame().maxY() + 10);
    EXPECT_EQ(card->descriptionLabel()->frame().minY(), card->headingLabel()->frame().maxY() + 8);
    // Laid out as the overlay's window would before it draws.
    card->layoutIfNeeded();
    card->continueButton()->layoutIfNeeded();
    // Writes a picture of the card for a person to look at, and only when the variable is set; no
    // check depends on it.
    if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
        cg::writeImageFile(ca::Compositor::renderImage(*card->layer(), 1),
                           (pagetest::fs::path(out) / "coaching_wip_card.png").string(), cg::ImageType::PNG);
    card->continueButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // Continue resumes the share that was already chosen, so there is no second tap on the menu
    // and the items are collected directly.
    collect(kVoruzaPublishShareMenuDestinationFolivoWIP);
    EXPECT_TRUE(state()->hasSeenWIPCoachingView());
    ASSERT_EQ(runs.destinations, std::vector<std::string>{kVoruzaPublishShareMenuDestinationFolivoWIP});
    EXPECT_EQ(keys(runs.items[0][0]).count(kVoruzaPublishShareMenuItemKeyWipId), 0u) << "no id yet";

    // Published: the page keeps the id the network gave.
    gateway.setWip(99, "Trip", {{"Drawing"}});
    finish(true, ns::Dictionary::create({{kVoruzaPublishShareMenuItemKeyWipId, ns::Value(std::int64_t(99))}}));
    EXPECT_EQ(contents->wipId().integerValue(), 99);
    runs = Runs{};
    root->log.clear();
    share(kVoruzaPublishShareMenuDestinationFolivoWIP);
    EXPECT_EQ(root->log, std::vector<std::string>{}) << "no card once seen";
    EXPECT_EQ(runs.destinations.size(), 1u);
    finish(false);
}

// The project's name is changed before each share, because the item's name is made from it when
// the share takes its items.
TEST_F(ShareMenuDelegateTest, NamesOfTheSharedItems)
{
    state()->setHasSeenWIPCoachingView(true);
    const std::string emoji = "\xF0\x9F\x98\x80"; // two UTF-16 units
    struct Case {
        std::string projectName, destination, expected;
    } cases[] = {
        {"a/b:c", kVoruzaPublishShareMenuDestinationFolivoWIP, "a_b_c"},
        {"Trip", kVoruzaPublishShareMenuDestinationPushToLinovar, "Trip - Pelloc 3"},
        {AppDataConstants::pellocBookPrefix(), kVoruzaPublishShareMenuDestinationFolivoWIP, ""},
        {std::string(54, 'x') + emoji + "yyyy", kVoruzaPublishShareMenuDestinationFolivoWIP, std::string(54, 'x')},
        {std::string(60, 'z'), kVoruzaPublishShareMenuDestinationFolivoWIP, std::string(55, 'z')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.projectName);
        project->setName(c.projectName);
        share(c.destination);
        ASSERT_EQ(runs.items.size(), 1u);
        EXPECT_EQ(value<std::string>(runs.items[0][0], kVoruzaPublishShareMenuItemKeyName), c.expected);
        finish(false);
        runs = Runs{};
    }
}

// Checks the menu itself, without tapping a row: which controller presents it, the number and
// wording of its rows, and its place below the button.
TEST_F(ShareMenuDelegateTest, TheMenuListsTheFiveDestinationsUnderTheButton)
{
    auto menu = VoruzaPublishShareMenu::sharedInstance();
    EXPECT_EQ(menu->accentColor(), ViewConstants::accentColor());
    delegate->showIn(root->view, {774, 14, 44, 44});
    ASSERT_TRUE(menu->isShown());
    EXPECT_EQ(menu->presentingViewController(), presenter);
    const auto& items = menu->viewController()->strategy()->activeItems();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0]->text, "Publish Work in Progress");
    EXPECT_EQ(items[1]->text, "Save PSD to Cloud One") << "the host saves layered documents";
    // A null target view converts into window coordinates, where the button's lower edge is at 14
    // + 44 = 58.
    const ui::Point top = menu->viewController()->view()->convertPointToView({0, 0}, nullptr);
    EXPECT_GE(top.y, 58) << "below the button";
    menu->dismiss();
    EXPECT_FALSE(menu->isShown());

    // Any id on the page turns the first row from a new publish into a revision. The menu is
    // opened again because the rows are read as it opens.
    contents->setWipId(ns::Value(std::int64_t(5)));
    delegate->showIn(root->view, {774, 14, 44, 44});
    EXPECT_EQ(menu->viewController()->strategy()->activeItems()[0]->text, "Add Revision to Work in Progress");
}

TEST_F(ShareMenuDelegateTest, OpenInTakesOnlyImagesAndRemovesItsPngWhenTheMenuEnds)
{
    // Stands in for the system's document menu and records what would be shown, so the test can
    // pick an application or close the menu itself. It is taken out again on the last line.
    auto menu = ui::testing::RecordingDocumentMenu::install();
    // Opening the share menu is what gives the delegate its activity, which remembers the button's
    // frame to place the later menu.
    delegate->showIn(root->view, {774, 14, 44, 44});
    auto activity = delegate->openInActivity();
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->buttonFrame(), (ui::Rect{774, 14, 44, 44}));
    EXPECT_EQ(activity->activityType(), "com.voruza.openInActivity");
    EXPECT_EQ(activity->activityTitle(), "Open In...");
    EXPECT_FALSE(activity->canPerformWithActivityItems({std::string("text"), ns::Data()}));
    auto picture = std::make_shared<const cg::Image>(cg::Image::create(16, 12, cg::PixelFormat::RGBA8Premultiplied));
    // One image among the items is enough. Text and plain data on their own are refused just
    // above.
    EXPECT_TRUE(activity->canPerformWithActivityItems({std::string("text"), picture}));

    struct Case {
        const char* how;
        bool choose;
    } cases[] = {{"an application takes it", true}, {"closed without a choice", false}};
    // Both rounds use the same activity, so the first must leave no file, URL or controller behind
    // for the second to trip over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        activity->prepareWithActivityItems({std::string("text"), picture});
        activity->performActivity();
        EXPECT_TRUE(activity->isFinished()) << "the sheet closes at once";
        ASSERT_TRUE(activity->tempFileUrl());
        // The path is copied while the URL exists, because the activity forgets the URL when the
        // menu ends and the file's removal is checked after that.
        const std::string png = activity->tempFileUrl()->path();
        EXPECT_TRUE(pagetest::fs::exists(png));
        EXPECT_EQ(pagetest::fs::path(png).parent_path(),
                  pagetest::fs::path(ns::FileManager::defaultManager()->temporaryDirectory()));
        EXPECT_TRUE(menu->shown.empty()) << "the menu waits half a second";
        // Half a second is exactly the delay, so the menu must appear on this step and not before
        // it.
        app.advance(0.5);
        ASSERT_EQ(menu->shown.size(), 1u);
        // The record holds the controller weakly. That the lock succeeds shows the activity itself
        // keeps it alive while the menu is open.
        auto controller = menu->shown[0].controller.lock();
        ASSERT_TRUE(controller);
        EXPECT_EQ(controller->UTI().value_or(""), "public.png");
        EXPECT_EQ(controller->annotation()->objectForKey("caption").stringOr(), ShareMenuDelegate::shareString());
        EXPECT_EQ(controller->annotation()->objectForKey("TumblrTags").description(), "(VoruzaPelloc)");
        EXPECT_EQ(menu->shown[0].rect, (ui::Rect{774, 14, 44, 44}));
        if (c.choose)
            menu->chooseApplication("com.example.viewer");
        else
            menu->close();
        // The file goes at the end of the menu for both outcomes, and the activity lets go of its
        // URL and its controller with it.
        EXPECT_FALSE(pagetest::fs::exists(png));
        EXPECT_FALSE(activity->tempFileUrl());
        EXPECT_FALSE(activity->documentController());
        menu->shown.clear();
    }
    ui::DocumentInteractionController::setMenuPresenter(nullptr);
}

} // namespace

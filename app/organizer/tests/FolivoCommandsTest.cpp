#include "app/organizer/sharing/FolivoCommands.h"
#include "platform/foundation/testing/SharedInstance.h"

#include "app/core/base/SuspendManager.h"
#include "app/model/AppDataConstants.h"
#include "app/organizer/sharing/PublishProject.h"
#include "app/page/PageContents.h"
#include "app/page/ProjectPage.h"
#include "app/page/PageRenditionManager.h"
#include "app/page/testing/PageStoreTest.h"
#include "kit/TWKCommandError.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/account/TWKAccountModel.h"
#include "publish/VoruzaPublish.h"
#include "platform/ui/kernel/ViewController.h"
#include "publish/VoruzaPublishScreens.h"
#include "publish/testing/PublishDoubles.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/net/testing/URLConnections.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/testing/PortfolioServer.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "kit/testing/RecordingPresenter.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

using kittest::RecordingPresenter;

class FolivoCommandsTest : public pagetest::PageStoreTest {
protected:
    void SetUp() override
    {
        // The base comes first: the lines below already use its model and newProject.
        PageStoreTest::SetUp();
        presenter = std::make_shared<RecordingPresenter>();
        TWKErrorPresenter::setInstance(presenter);
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // The server writes the settings itself, and they are in use before the API client is
        // installed.
        ns::testing::ConfigurationFile::use(server.writeSettings());
        (void)VoruzaPublishAPIClient::installShared();
        account = TWKAccountModel::create();
        account->setAuthenticationState(TWKAuthenticationState::SignedIn);
        account->setNetworkState(1);
        TWKAccountModel::setInstance(account);
        model->setPageRenditions(PageRenditionManager::create());
        project = newProject("Trip");
        // The two added pages make three with the one a new project starts with; the tests use the
        // indices 0 to 2.
        project->addDocument();
        project->addDocument();
        ASSERT_FALSE(project->saveAndSyncNow(false));
        // Never made the model's project, so its pages stand for pages that are not open.
        other = newProject("Other");
        model->setProject(TWKProjectAssetHandle(project));
        // Drops any manager left from before, so the counts of suspend clients in the tests start
        // from zero.
        ns::testing::SharedInstance<SuspendManager>::drop();
        auth = std::make_shared<voruza::testing::VoruzaAuthDouble>();
        auth->setSignedIn(true);
        VoruzaUXAuthManager::setSharedManager(auth);
        publish_testing::setOnline(true);
        // The module list's stand-in: the flow stops at its first screen.
        VoruzaPublishScreens::registerMaker(
            VoruzaPublishProjectViewControllerClass,
            [](const VoruzaPublishScreenArguments&) { return ui::ViewController::create(); });
        // The specs are shared between tests. A temporary folder left in them would make
        // handedOver true before anything was published.
        VoruzaPublishProjectSpecs::sharedSpecs()->resetSpecs();
    }
    void TearDown() override
    {
        // A test may end with its publication still running. Failing it here ends it, because only
        // one can run at a time and the next test's would not start.
        if (auto running = PublishProject::current())
            running->projectPublishDidFail(
                ns::Error::create("VoruzaPublishErrorDomain", VoruzaPublishErrorCodeEnterpriseWarningClosed));
        VoruzaPublishScreens::registerMaker(VoruzaPublishProjectViewControllerClass, nullptr);
        VoruzaPublishProjectSpecs::sharedSpecs()->resetSpecs();
        VoruzaUXAuthManager::setSharedManager(nullptr);
        // The model lets go of the contents before the fixture drops its own reference.
        model->setPageContents(nullptr);
        contents.reset();
        TWKAccountModel::setInstance(nullptr);
        VoruzaUXAuthManager::setSharedManager(nullptr);
        TWKErrorPresenter::setInstance(nullptr);
        project.reset();
        other.reset();
        // The base is taken down last, after the projects and contents made on top of it are
        // released.
        PageStoreTest::TearDown();
    }
    void openFirstPage()
    {
        contents = PageContents::initWithPage(project->documentAtIndex(0), nullptr);
        // The status is set by hand, so the page counts as loaded without waiting for a load.
        contents->setStatus(PageContents::Status::Loaded);
        model->setPageContents(contents);
        model->setAppMode(AppMode::Drawing);
    }
    static void setWip(const std::shared_ptr<TWKProjectAsset>& p, int page, std::int64_t id)
    {
        // Writes the id straight into the metadata, past FolivoCommands, so a test can set up
        // pages without the saving that saveWipId does.
        p->documentAtIndex(page)->metadata()->setObject(ns::Value(id), FolivoConstants::folivoWIPKey());
    }
    std::filesystem::file_time_type manifestTime(const std::shared_ptr<TWKProjectAsset>& p) const
    {
        // An unchanged time is how a test sees that nothing was written to the project's manifest.
        return std::filesystem::last_write_time(manifestPath(p));
    }
    // The project flow took the host's request up into the shared specs (its temporary folder is made), once
    // it has.
    static bool handedOver() { return VoruzaPublishProjectSpecs::sharedSpecs()->tempDirectory().has_value(); }
    std::shared_ptr<VoruzaPublishProjectSpecs> editorSpecs() const
    {
        // When the wait runs out the caller gets newly created specs instead of the shared ones,
        // so the pointer is never null and the checks on the contents decide.
        if (!ns::testing::runMainUntil(handedOver))
            return VoruzaPublishProjectSpecs::create();
        return VoruzaPublishProjectSpecs::sharedSpecs();
    }

    std::shared_ptr<RecordingPresenter> presenter;
    std::shared_ptr<voruza::testing::VoruzaAuthDouble> auth;
    // The work-in-progress ids asked for, in order.
    std::vector<std::string> askedWips() const
    {
        // Searching backwards from position 0 matches the prefix only at the start, which leaves
        // out the notification paths. The prefix has 9 characters, so "/v2/wips/7" gives "7".
        std::vector<std::string> paths;
        for (const auto& request : server.requests())
            if (request.path.rfind("/v2/wips/", 0) == 0)
                paths.push_back(request.path.substr(9));
        return paths;
    }

    publish_testing::PortfolioServer server;
    std::shared_ptr<TWKAccountModel> account;
    std::shared_ptr<TWKProjectAsset> project, other;
    std::shared_ptr<PageContents> contents;
};

TEST_F(FolivoCommandsTest, WorkInProgressIdsAreStoredOnlyWhenTheyChange)
{
    openFirstPage();
    // Another project's page: written and saved at once.
    auto page = other->documentAtIndex(0);
    FolivoCommands::saveWipId(ns::Value(std::int64_t(42)), page);
    EXPECT_EQ(page->metadata()->objectForKey("folivoWIPKey").integerValue(), 42);
    EXPECT_FALSE(other->needsSave()) << "saved";
    // Reads the manifest on disk, since the metadata in memory would not show that the save
    // happened. The newline in the expected text is the one print adds.
    EXPECT_NE(python("print(open('" + manifestPath(other) + "').read().count('folivoWIPKey'))\n"), "0\n");
    const auto saved = manifestTime(other);
    // The double 42.0 and the text "42" both stand for the integer already stored, so neither call
    // may touch the file.
    FolivoCommands::saveWipId(ns::Value(42.0), page);
    FolivoCommands::saveWipId(ns::Value(std::string("42")), page);
    EXPECT_EQ(manifestTime(other), saved) << "the same integer id saves nothing";
    // A null id removes the key rather than storing a null, and that change is saved too.
    FolivoCommands::saveWipId(ns::Value(), page);
    EXPECT_FALSE(page->metadata()->containsKey("folivoWIPKey"));
    EXPECT_EQ(python("print(open('" + manifestPath(other) + "').read().count('folivoWIPKey'))\n"), "0\n");

    // The open page keeps it through its contents, and its project is marked to be saved with it.
    contents->setWipId(ns::Value(std::int64_t(7)));
    // Setting the id may have marked the project already; with the flag cleared, the mark seen
    // below must come from clearWipId.
    project->setNeedsSave(false);
    FolivoCommands::clearWipId(contents);
    EXPECT_TRUE(contents->wipId().isNull());
    EXPECT_TRUE(project->needsSave());
}

TEST_F(FolivoCommandsTest, ANewPublicationCarriesTheTagsOfItsWorksInProgress)
{
    // The page between these two has no id, so two lookups are expected for three pages.
    setWip(project, 0, 1);
    setWip(project, 2, 3);
    // "ink" and "Drawing" come up more than once, and "VoruzaPelloc" is also the base tag, so the
    // merge has duplicates of both kinds to drop.
    server.setWip(1, "one", {{"ink", "Drawing"}, {"VoruzaPelloc", "ink"}});
    server.setWip(3, "three", {{"sketch", "Drawing"}});
    // With both answers held, the publication stays between asking and handing over, where the
    // checks below look at it.
    server.holdPath("/v2/wips/1");
    server.holdPath("/v2/wips/3");
    FolivoCommands::publishProjectWithViewController(nullptr);
    ASSERT_TRUE(ns::testing::runMainUntil(
        [&] { return server.waitingAt("/v2/wips/1") == 1 && server.waitingAt("/v2/wips/3") == 1; }));
    EXPECT_FALSE(handedOver()) << "waits for the tags";
    auto asked = askedWips();
    // Sorted because the order in which the pages are asked about is not part of the check.
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{"1", "3"}));
    server.releasePath("/v2/wips/1");
    server.releasePath("/v2/wips/3");
    ASSERT_TRUE(ns::testing::runMainUntil(handedOver));
    const auto specs = editorSpecs();
    // The base tag first, then each work in progress's once; the two answers may come in either order.
    ASSERT_TRUE(specs->tags());
    // The base tag, "ink", "Drawing" and "sketch", each once.
    ASSERT_EQ(specs->tags()->size(), 4u);
    EXPECT_EQ(specs->tags()->front(), "VoruzaPelloc");
    auto rest = std::vector<std::string>(specs->tags()->begin() + 1, specs->tags()->end());
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (std::vector<std::string>{"Drawing", "ink", "sketch"}));
    EXPECT_EQ(specs->title().value_or(""), "Trip");
    EXPECT_EQ(specs->creativeFields(), std::vector<std::string>{"drawing"});
    EXPECT_EQ(specs->license().value_or(""), "by-nc");
    EXPECT_EQ(specs->matureContent(), ns::Value(std::int64_t(0))) << "left to the network: the reset's default stays";
    EXPECT_EQ(specs->resourceOptions(), 7) << "no embedded content";
    EXPECT_EQ(FolivoConstants::folivoWIPKey(), "folivoWIPKey");

    // Published: the id is stored and saved; the publication ends.
    auto running = PublishProject::current();
    ASSERT_TRUE(running);
    // From here the test plays the publishing side and reports the start and the end itself. The
    // start sets the progress flag and takes one suspend claim; completion gives both back.
    running->projectPublishDidStart();
    EXPECT_TRUE(model->publishProjectInProgress());
    EXPECT_EQ(SuspendManager::instance()->clientCount(), 1u);
    FolivoCommands::publishProjectWithViewController(nullptr);
    // The second call came while the first publication was running, so it must not have sent new
    // lookups: the count stays at the two from before.
    EXPECT_EQ(askedWips().size(), 2u) << "one publication at a time";
    (void)running->projectPublishDidComplete(ns::Value(std::int64_t(42)));
    EXPECT_FALSE(model->publishProjectInProgress());
    EXPECT_EQ(SuspendManager::instance()->clientCount(), 0u);
    EXPECT_EQ(model->publishedAssetId().integerValue(), 42);
    EXPECT_FALSE(PublishProject::current());

    // Re-publishing leaves title, fields, licence, tags and flag to the published project, which the editor
    // entry fills them from.
    VoruzaPublishProjectSpecs::sharedSpecs()->resetSpecs();
    // The reset has taken the temporary folder away, so handedOver is false again and editorSpecs
    // waits for this second hand-over rather than seeing the first.
    FolivoCommands::publishProjectWithViewController(nullptr);
    const auto again = editorSpecs();
    EXPECT_EQ(again->projectId().integerValue(), 42);
    // The published project is fetched once, and the fields checked below come from that answer.
    EXPECT_EQ(server.requestsTo("/v2/projects/42").size(), 1u);
    EXPECT_EQ(again->title().value_or(""), "Project 42");
    EXPECT_EQ(again->creativeFields(), std::vector<std::string>{"Illustration"});
    EXPECT_EQ(again->license().value_or(""), "by-nc-sa") << "the published licence, not this device's choice";
    ASSERT_TRUE(again->tags());
    EXPECT_EQ(*again->tags(), (std::vector<std::string>{"ink", "sketch night"})) << "the published project's own";
    EXPECT_EQ(again->matureContent(), ns::Value(std::int64_t(0)));
    EXPECT_TRUE(presenter->errors.empty());
}

TEST_F(FolivoCommandsTest, UnansweredTagQueriesFailThePublicationAfterAMinute)
{
    setWip(project, 1, 5);
    server.setWip(5, "late", {{"x"}});
    server.holdPath("/v2/wips/5");
    FolivoCommands::publishProjectWithViewController(nullptr);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return server.waitingAt("/v2/wips/5") == 1; }));
    // The clock is moved by hand to just short of the minute, where nothing may have happened yet;
    // 0.2 more makes 60.1 and passes it.
    app.advance(59.9);
    EXPECT_TRUE(PublishProject::current());
    EXPECT_TRUE(presenter->errors.empty());
    app.advance(0.2);
    EXPECT_FALSE(PublishProject::current()) << "ended";
    EXPECT_FALSE(handedOver());
    ASSERT_EQ(presenter->errors.size(), 1u) << "presented once";
    // The presenter receives a command error that wraps the real cause, so domain and code are
    // checked on the underlying one.
    auto command = std::dynamic_pointer_cast<const TWKCommandError>(presenter->errors[0]);
    ASSERT_TRUE(command) << presenter->errors[0]->description();
    ns::ErrorPtr underlying = command->underlyingError();
    ASSERT_TRUE(underlying);
    EXPECT_EQ(underlying->domain(), "PublishOperations");
    EXPECT_EQ(underlying->code(), 2);
    // A late answer finds nothing to report to.
    server.releasePath("/v2/wips/5");
    // Lets the released answer arrive first; without this the unchanged error count would prove
    // nothing.
    ns::testing::settleURLConnections();
    EXPECT_EQ(presenter->errors.size(), 1u);
    EXPECT_FALSE(handedOver());

    // Without a sign-in nothing starts.
    account->setAuthenticationState(TWKAuthenticationState::SignedOut);
    FolivoCommands::publishProjectWithViewController(nullptr);
    EXPECT_FALSE(PublishProject::current());
}

TEST_F(FolivoCommandsTest, APublishedWorkInProgressRenamesItsBookFromTheNetworksTitle)
{
    // The prefix as its name is what lets the book be renamed; "Other", further down, does not
    // have it.
    auto book = newProject(AppDataConstants::pellocBookPrefix());
    book->addDocument();
    ASSERT_FALSE(book->saveAndSyncNow(false));
    // The blanks around the title must be gone from the book's new name.
    server.setWip(7, "  Harbour at dusk ", {{"ink"}});
    FolivoCommands::publishWipCompleted(true, ProjectPage::initWithPage(book->documentAtIndex(0)),
                                        ns::Value(std::int64_t(7)), nullptr);
    // The name comes with the server's answer, so the test waits for it instead of checking
    // straight after the call.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return book->name() == "Harbour at dusk"; })) << book->name();
    EXPECT_EQ(book->documentAtIndex(0)->metadata()->objectForKey("folivoWIPKey").integerValue(), 7);
    EXPECT_EQ(askedWips(), std::vector<std::string>{"7"});

    // A project of another name keeps it; a failed lookup renames nothing.
    FolivoCommands::publishWipCompleted(true, ProjectPage::initWithPage(other->documentAtIndex(0)),
                                        ns::Value(std::int64_t(7)), nullptr);
    FolivoCommands::publishWipCompleted(true, ProjectPage::initWithPage(book->documentAtIndex(0)),
                                        ns::Value(std::int64_t(404)), nullptr);
    // Both lookups have to be over before the names are compared, or an answer still on its way
    // could rename something afterwards.
    ns::testing::settleURLConnections();
    EXPECT_EQ(other->name(), "Other");
    EXPECT_EQ(book->name(), "Harbour at dusk");
}

TEST_F(FolivoCommandsTest, UnreadCountsSortThePagesIntoUnreadAndNone)
{
    // Hides the fixture's member of the same name and takes its place as the shared manager for
    // this test.
    auto auth = std::make_shared<voruza::testing::VoruzaAuthDouble>();
    auth->signIn();
    VoruzaUXAuthManager::setSharedManager(auth);
    FolivoCommands::updateWipsUnreadState();
    ASSERT_TRUE(model->wipsWithUnreadComments());
    EXPECT_TRUE(model->wipsWithUnreadComments()->empty()) << "no page with an id: empty at once";
    for (int page = 0; page < 3; ++page)
        setWip(project, page, 10 + page);
    // Three unread, none, and a reply without a count, which says nothing about its page.
    server.setUnreadComments("wips/10", 3);
    server.script("GET", "/v2/notifications/wips/12/comments/count", {200, R"({"unread":2})"});
    const std::string last = "/v2/notifications/wips/12/comments/count";
    // Holding the reply for the third page makes it the last to arrive, so the other two can be in
    // while the update is still unfinished.
    server.holdPath(last);
    FolivoCommands::updateWipsUnreadState();
    FolivoCommands::updateWipsUnreadState(); // one update at a time
    ASSERT_TRUE(ns::testing::runMainUntil([&] {
        return server.waitingAt(last) == 1 &&
               server.requestsTo("/v2/notifications/wips/10/comments/count").size() +
                       server.requestsTo("/v2/notifications/wips/11/comments/count").size() ==
                   2;
    }));
    // The two answers are in once only the held request is left running.
    const auto queue = VoruzaPublishAPIClient::sharedClient()->operationQueue();
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return queue->operationCount() == 1; }));
    // Runs what the two answers have queued on the main loop. Otherwise the set could be empty
    // merely because they had not been handled yet.
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(model->wipsWithUnreadComments()->empty()) << "not before the last answer";
    server.releasePath(last);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return !model->wipsWithUnreadComments()->empty(); }));
    // One request for each page: the first update had no ids to ask about, and the repeated call
    // sent nothing of its own.
    EXPECT_EQ(server.requests().size(), 3u);
    // The sets hold page guids, not work in progress ids. Page 0 is unread, page 1 has none, and
    // page 2 is in neither set because its reply carried no usable count.
    EXPECT_EQ(*model->wipsWithUnreadComments(), std::set<std::string>{project->documentAtIndex(0)->guid()});
    EXPECT_EQ(*model->wipsWithNoUnreadComments(), std::set<std::string>{project->documentAtIndex(1)->guid()});
}

} // namespace

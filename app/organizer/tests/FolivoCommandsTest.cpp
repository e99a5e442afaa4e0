#include "app/organizer/FolivoCommands.h"
#include "platform/foundation/testing/SharedInstance.h"

#include "app/core/base/SuspendManager.h"
#include "app/model/AppDataConstants.h"
#include "app/organizer/PublishProject.h"
#include "app/page/PageContents.h"
#include "app/page/PageRenditionManager.h"
#include "app/page/testing/PageStoreTest.h"
#include "kit/TWKCommandError.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/account/TWKAccountModel.h"
#include "publish/VoruzaPublish.h"
#include "publish/base/testing/RecordingContentService.h"
#include "publish/people/testing/RecordingNotificationService.h"
#include "kit/testing/RecordingPresenter.h"

#include <filesystem>
#include <set>

namespace {

using publish_testing::RecordingContentService;
using publish_testing::RecordingNotificationService;

using kittest::RecordingPresenter;

class FolivoCommandsTest : public pagetest::PageStoreTest {
protected:
    void SetUp() override
    {
        PageStoreTest::SetUp();
        presenter = std::make_shared<RecordingPresenter>();
        TWKErrorPresenter::setInstance(presenter);
        content = RecordingContentService::install();
        notices = RecordingNotificationService::install();
        account = TWKAccountModel::create();
        account->setAuthenticationState(TWKAuthenticationState::SignedIn);
        account->setNetworkState(1);
        TWKAccountModel::setInstance(account);
        model->setPageRenditions(PageRenditionManager::create());
        project = newProject("Trip");
        project->addDocument();
        project->addDocument();
        ASSERT_FALSE(project->saveAndSyncNow(false));
        other = newProject("Other");
        model->setProject(TWKProjectAssetHandle(project));
        ns::testing::SharedInstance<SuspendManager>::drop();
        VoruzaPublish::sharedInstance().closeCurrentScreen();
    }
    void TearDown() override
    {
        if (auto running = PublishProject::current())
            running->projectPublishDidFail(
                ns::Error::create("VoruzaPublishErrorDomain", VoruzaPublish::kCancelledCode));
        VoruzaPublish::sharedInstance().closeCurrentScreen();
        model->setPageContents(nullptr);
        contents.reset();
        TWKAccountModel::setInstance(nullptr);
        VoruzaPublishContentService::setShared(nullptr);
        VoruzaPublishNotificationService::setShared(nullptr);
        TWKErrorPresenter::setInstance(nullptr);
        project.reset();
        other.reset();
        PageStoreTest::TearDown();
    }
    void openFirstPage()
    {
        contents = PageContents::initWithPage(project->documentAtIndex(0), nullptr);
        contents->setStatus(PageContents::Status::Loaded);
        model->setPageContents(contents);
        model->setAppMode(AppMode::Drawing);
    }
    static void setWip(const std::shared_ptr<TWKProjectAsset>& p, int page, std::int64_t id)
    {
        p->documentAtIndex(page)->metadata()->setObject(ns::Value(id), FolivoConstants::folivoWIPKey());
    }
    std::filesystem::file_time_type manifestTime(const std::shared_ptr<TWKProjectAsset>& p) const
    {
        return std::filesystem::last_write_time(manifestPath(p));
    }
    const VoruzaPublishProjectSpecs& editorSpecs() const
    {
        const auto& screen = VoruzaPublish::sharedInstance().currentScreen();
        EXPECT_TRUE(screen && screen->specs);
        static const VoruzaPublishProjectSpecs none;
        return screen && screen->specs ? *screen->specs : none;
    }

    std::shared_ptr<RecordingPresenter> presenter;
    std::shared_ptr<RecordingContentService> content;
    std::shared_ptr<RecordingNotificationService> notices;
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
    EXPECT_NE(python("print(open('" + manifestPath(other) + "').read().count('folivoWIPKey'))\n"), "0\n");
    const auto saved = manifestTime(other);
    FolivoCommands::saveWipId(ns::Value(42.0), page);
    FolivoCommands::saveWipId(ns::Value(std::string("42")), page);
    EXPECT_EQ(manifestTime(other), saved) << "the same integer id saves nothing";
    FolivoCommands::saveWipId(ns::Value(), page);
    EXPECT_FALSE(page->metadata()->containsKey("folivoWIPKey"));
    EXPECT_EQ(python("print(open('" + manifestPath(other) + "').read().count('folivoWIPKey'))\n"), "0\n");

    // The open page keeps it through its contents, and its project is marked to be saved with it.
    contents->setWipId(ns::Value(std::int64_t(7)));
    project->setNeedsSave(false);
    FolivoCommands::clearWipId(contents);
    EXPECT_TRUE(contents->wipId().isNull());
    EXPECT_TRUE(project->needsSave());
}

TEST_F(FolivoCommandsTest, ANewPublicationCarriesTheTagsOfItsWorksInProgress)
{
    setWip(project, 0, 1);
    setWip(project, 2, 3);
    FolivoCommands::publishProjectWithViewController(nullptr);
    EXPECT_FALSE(VoruzaPublish::sharedInstance().currentScreen()) << "waits for the tags";
    ASSERT_EQ(content->pendingWips.size(), 2u);
    EXPECT_EQ(content->askedWips[0].integerValue(), 1);
    EXPECT_EQ(content->askedWips[1].integerValue(), 3);
    content->answerWip("one", {{"ink", "Drawing"}, {"VoruzaPelloc", "ink"}});
    content->answerWip("three", {{"sketch", "Drawing"}});
    const VoruzaPublishProjectSpecs& specs = editorSpecs();
    EXPECT_EQ(specs.tags, (std::vector<std::string>{"VoruzaPelloc", "ink", "Drawing", "sketch"}));
    EXPECT_EQ(specs.title.value_or(""), "Trip");
    EXPECT_EQ(specs.creativeFields, std::vector<std::string>{"drawing"});
    EXPECT_EQ(specs.license.value_or(""), "by-nc");
    EXPECT_FALSE(specs.matureContent);
    EXPECT_EQ(specs.resourceOptions, 7u) << "no embedded content";
    EXPECT_EQ(FolivoConstants::folivoWIPKey(), "folivoWIPKey");

    // Published: the id is stored and saved; the publication ends.
    auto running = PublishProject::current();
    ASSERT_TRUE(running);
    running->projectPublishDidStart();
    EXPECT_TRUE(model->publishProjectInProgress());
    EXPECT_EQ(SuspendManager::instance()->clientCount(), 1u);
    FolivoCommands::publishProjectWithViewController(nullptr);
    EXPECT_EQ(content->askedWips.size(), 2u) << "one publication at a time";
    (void)running->projectPublishDidComplete(ns::Value(std::int64_t(900)));
    EXPECT_FALSE(model->publishProjectInProgress());
    EXPECT_EQ(SuspendManager::instance()->clientCount(), 0u);
    EXPECT_EQ(model->publishedAssetId().integerValue(), 900);
    EXPECT_FALSE(PublishProject::current());

    // Re-publishing takes title, fields, licence, tags and flag from the published project.
    FolivoCommands::publishProjectWithViewController(nullptr);
    const VoruzaPublishProjectSpecs& again = editorSpecs();
    EXPECT_EQ(again.projectId.integerValue(), 900);
    EXPECT_FALSE(again.title);
    EXPECT_FALSE(again.creativeFields);
    EXPECT_FALSE(again.license);
    EXPECT_FALSE(again.tags);
    EXPECT_FALSE(again.matureContent);
    EXPECT_TRUE(presenter->errors.empty());
}

TEST_F(FolivoCommandsTest, UnansweredTagQueriesFailThePublicationAfterAMinute)
{
    setWip(project, 1, 5);
    FolivoCommands::publishProjectWithViewController(nullptr);
    ASSERT_EQ(content->pendingWips.size(), 1u);
    app.advance(59.9);
    EXPECT_TRUE(PublishProject::current());
    EXPECT_TRUE(presenter->errors.empty());
    app.advance(0.2);
    EXPECT_FALSE(PublishProject::current()) << "ended";
    EXPECT_FALSE(VoruzaPublish::sharedInstance().currentScreen());
    ASSERT_EQ(presenter->errors.size(), 1u) << "presented once";
    auto command = std::dynamic_pointer_cast<const TWKCommandError>(presenter->errors[0]);
    ASSERT_TRUE(command) << presenter->errors[0]->description();
    ns::ErrorPtr underlying = command->underlyingError();
    ASSERT_TRUE(underlying);
    EXPECT_EQ(underlying->domain(), "PublishOperations");
    EXPECT_EQ(underlying->code(), 2);
    // A late answer finds nothing to report to.
    content->answerWip("late", {{"x"}});
    EXPECT_EQ(presenter->errors.size(), 1u);
    EXPECT_FALSE(VoruzaPublish::sharedInstance().currentScreen());

    // Without a sign-in nothing starts.
    account->setAuthenticationState(TWKAuthenticationState::SignedOut);
    FolivoCommands::publishProjectWithViewController(nullptr);
    EXPECT_FALSE(PublishProject::current());
}

TEST_F(FolivoCommandsTest, UnreadCountsSortThePagesIntoUnreadAndNone)
{
    FolivoCommands::updateWipsUnreadState();
    ASSERT_TRUE(model->wipsWithUnreadComments());
    EXPECT_TRUE(model->wipsWithUnreadComments()->empty()) << "no page with an id: empty at once";
    for (int page = 0; page < 3; ++page)
        setWip(project, page, 10 + page);
    FolivoCommands::updateWipsUnreadState();
    FolivoCommands::updateWipsUnreadState(); // one update at a time
    ASSERT_EQ(notices->pending.size(), 3u);
    notices->answer(ns::Value(std::int64_t(2)));
    notices->answer(ns::Value(std::int64_t(0)));
    EXPECT_TRUE(model->wipsWithUnreadComments()->empty()) << "not before the last answer";
    notices->answer(ns::Value(std::int64_t(-1)));
    EXPECT_EQ(*model->wipsWithUnreadComments(), std::set<std::string>{project->documentAtIndex(0)->guid()});
    EXPECT_EQ(*model->wipsWithNoUnreadComments(), std::set<std::string>{project->documentAtIndex(1)->guid()});
}

} // namespace

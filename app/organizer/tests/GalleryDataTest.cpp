#include "app/organizer/gallery/GalleryCollectionData.h"

#include "app/model/Model.h"
#include "app/organizer/gallery/GalleryAsset.h"
#include "app/organizer/gallery/GalleryCommands.h"
#include "app/organizer/gallery/GalleryProjectAsset.h"
#include "kit/account/TWKFolivoUser.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/net/testing/URLConnections.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/testing/PortfolioServer.h"

#include <gtest/gtest.h>

namespace {

ns::DictionaryPtr json(const std::string& text)
{
    auto value = ns::JSONSerialization::JSONObjectWithData(std::string_view(text));
    return value ? value->dictionary() : nullptr;
}

// The gallery's data against the portfolio network on the loopback address, through the real client.
class GalleryDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Model::setInstance(model);
        ui::Screen::mainScreen()->setScale(2);
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::testing::ConfigurationFile::use(server.writeSettings());
        (void)VoruzaPublishAPIClient::installShared();
    }
    void TearDown() override
    {
        ns::testing::settleURLConnections();
        ui::Screen::mainScreen()->setScale(1);
        ns::testing::ConfigurationFile::use("");
        Model::setInstance(nullptr);
    }
    // Starts a query and turns the main loop until it is answered; its error.
    ns::ErrorPtr answered(const std::function<void(GalleryCollectionData::Done)>& start)
    {
        bool done = false;
        ns::ErrorPtr error;
        start([&](const ns::ErrorPtr& e) {
            error = e;
            done = true;
        });
        EXPECT_TRUE(ns::testing::runMainUntil([&] { return done; }));
        return error;
    }
    long lastPageAsked() const
    {
        auto asked = server.requestsTo("/v2/projects");
        return asked.empty() ? -1 : std::stol(asked.back().query.at("page"));
    }

    ui::testing::ApplicationScope app;
    std::shared_ptr<Model> model = std::make_shared<Model>();
    publish_testing::PortfolioServer server;
};

TEST_F(GalleryDataTest, TheFirstQueryAsksPageOneAndItsRecordsBecomeAssetsInOrder)
{
    server.setProjectsPage(1, 1, 3);
    for (long i = 1; i <= 3; ++i)
        server.setUser("owner" + std::to_string(i), "Owner " + std::to_string(i));
    EXPECT_FALSE(answered([](auto done) { GalleryCommands::submitNewCollectionProjectsQuery(277, done); }));
    auto asked = server.requestsTo("/v2/projects");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].query.at("vetrin"), "277");
    EXPECT_EQ(asked[0].query.at("page"), "1");
    auto list = model->galleryCollectionData();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->assetCount(), 3);
    EXPECT_EQ(list->nextPage(), 2);
    for (int i = 0; i < 3; ++i) {
        const long id = i + 1;
        auto asset = std::dynamic_pointer_cast<GalleryProjectAsset>(list->assetAtIndex(i));
        ASSERT_TRUE(asset);
        EXPECT_EQ(asset->assetId(), std::to_string(id));
        EXPECT_EQ(asset->name(), "Project " + std::to_string(id));
        EXPECT_EQ(asset->appreciationCount(), 10 * id);
        EXPECT_EQ(asset->viewCount(), 100 * id);
        EXPECT_EQ(asset->imageAssetType(), 2);
        ASSERT_TRUE(asset->thumbURL());
        EXPECT_EQ(asset->thumbURL()->absoluteString(), server.coverURL(id, 404)) << "436 wanted at scale 2";
        EXPECT_EQ(list->indexOfAsset(asset), std::uint64_t(i));
    }
    // Each record's owner is looked up on the user path.
    ASSERT_TRUE(ns::testing::runMainUntil([&] {
        for (int i = 0; i < 3; ++i)
            if (std::dynamic_pointer_cast<GalleryProjectAsset>(list->assetAtIndex(i))->ownersCount() != 1)
                return false;
        return true;
    }));
    EXPECT_EQ(std::dynamic_pointer_cast<GalleryProjectAsset>(list->assetAtIndex(2))->owners()[0]->displayName,
              "Owner 3");

    // A failed first query leaves that list in the model.
    server.failNextSearches({500, "{}"});
    const auto error = answered([](auto done) { GalleryCommands::submitNewCollectionProjectsQuery(277, done); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), VoruzaPublishErrorDomain);
    EXPECT_EQ(error->code(), 500);
    EXPECT_EQ(model->galleryCollectionData(), list);
}

TEST_F(GalleryDataTest, TheCoverIsTheSmallestWideEnoughElseTheLargest)
{
    struct Case {
        const char* covers;
        double scale;
        const char* want; // nullptr: no URL
    } cases[] = {
        {R"({"115":"http://c/115","202":"http://c/202","230":"http://c/230","404":"http://c/404","808":"http://c/808"})",
         2, "http://c/808"},
        {R"({"115":"http://c/115","202":"http://c/202","230":"http://c/230","404":"http://c/404","808":"http://c/808"})",
         1, "http://c/230"},
        {R"({"115":"http://c/115","202":"http://c/202"})", 2, "http://c/202"},
        {R"({"original":"https://c/original"})", 2, "https://c/original"},
        {R"({})", 2, nullptr},
        {R"({"500":"file:///etc/passwd"})", 2, nullptr},
        {R"({"500":17})", 2, nullptr},
    };
    for (const Case& c : cases) {
        ui::Screen::mainScreen()->setScale(c.scale);
        auto url = GalleryAsset::imageURLFromDictionary(json(c.covers), 218);
        if (c.want) {
            ASSERT_TRUE(url) << c.covers;
            EXPECT_EQ(url->absoluteString(), c.want) << c.covers << " at " << c.scale;
        } else {
            EXPECT_FALSE(url) << c.covers;
        }
    }
    EXPECT_FALSE(GalleryAsset::imageURLFromDictionary(nullptr, 218));
}

TEST_F(GalleryDataTest, PagesMoveOnOnlyWithSuccessfulAnswers)
{
    server.setProjectsPage(1, 1, 3);
    server.setProjectsPage(2, 4, 3);
    server.setProjectsPage(3, publish_testing::PortfolioServer::Reply{200, R"({"projects":[]})"});
    ASSERT_FALSE(answered([](auto done) { GalleryCommands::submitNewCollectionProjectsQuery(277, done); }));
    auto list = model->galleryCollectionData();
    ASSERT_TRUE(list);
    const auto followUp = [&] {
        return answered([&](auto done) { GalleryCommands::submitFollowupQuery(list, done); });
    };

    server.failNextSearches({500, ""});
    EXPECT_TRUE(followUp());
    EXPECT_EQ(lastPageAsked(), 2);
    EXPECT_FALSE(followUp());
    EXPECT_EQ(lastPageAsked(), 2) << "a failed page is asked again";
    EXPECT_EQ(list->assetCount(), 6);
    EXPECT_FALSE(followUp());
    EXPECT_EQ(lastPageAsked(), 3);
    EXPECT_EQ(list->assetCount(), 6);
    EXPECT_FALSE(followUp());
    EXPECT_EQ(lastPageAsked(), 4) << "an empty page moves on";

    // Past the end: nothing, and one log line.
    std::vector<std::string> lines;
    {
        ns::LogCapture log([&](ns::LogLevel, std::string_view line) { lines.emplace_back(line); });
        EXPECT_FALSE(list->assetAtIndex(6));
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("illegal index:6. Count is 6"), std::string::npos) << lines[0];
}

TEST_F(GalleryDataTest, OwnersFillInTheOrderTheirLookupsAnswer)
{
    server.setUser("ann", "Ann");
    server.setUser("bob", "Bob");
    server.holdPath("/v2/users/ann");
    auto asset = GalleryProjectAsset::createWithDictionary(
        json(R"({"id":"9","name":"Two","owners":[{"username":"ann"},{"username":"bob"}]})"));
    std::vector<std::int64_t> counts;
    asset->addObserver(&counts, "ownersCount",
                       [&](const std::string&, ns::Object&) { counts.push_back(asset->ownersCount()); });
    // The two lookups travel side by side: Bob's answer may come before Ann's request reaches the server.
    ASSERT_TRUE(
        ns::testing::runMainUntil([&] { return asset->ownersCount() == 1 && server.waitingAt("/v2/users/ann") == 1; }));
    EXPECT_EQ(asset->owners()[0]->displayName, "Bob") << "Ann's answer is still on its way";
    server.releasePath("/v2/users/ann");
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return asset->ownersCount() == 2; }));
    asset->removeObserver(&counts);
    ASSERT_EQ(asset->owners().size(), 2u);
    EXPECT_EQ(asset->owners()[0]->displayName, "Bob");
    EXPECT_EQ(asset->owners()[1]->displayName, "Ann");
    EXPECT_EQ(counts, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(asset->assetId(), "9");
    EXPECT_FALSE(asset->imageURL()) << "no covers, no URL";
}

} // namespace

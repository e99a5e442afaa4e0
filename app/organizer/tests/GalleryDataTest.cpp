#include "app/organizer/GalleryCollectionData.h"

#include "app/model/Model.h"
#include "app/organizer/GalleryAsset.h"
#include "app/organizer/GalleryCommands.h"
#include "app/organizer/GalleryProjectAsset.h"
#include "kit/account/TWKFolivoUser.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Screen.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/base/testing/RecordingContentService.h"
#include "publish/base/testing/RecordingUserService.h"

#include <gtest/gtest.h>

namespace {

ns::DictionaryPtr json(const std::string& text)
{
    auto value = ns::JSONSerialization::JSONObjectWithData(std::string_view(text));
    return value ? value->dictionary() : nullptr;
}

// Three records of one page as the network's project search writes them.
ns::DictionaryPtr threeProjects(int first)
{
    std::string projects;
    for (int i = first; i < first + 3; ++i)
        projects += std::string(projects.empty() ? "" : ",") + R"({"id":)" + std::to_string(i) + R"(,"name":"N)" +
                    std::to_string(i) + R"(","covers":{"202":"https://cdn.example/)" + std::to_string(i) +
                    R"(_202.png","404":"https://cdn.example/)" + std::to_string(i) +
                    R"(_404.png"},"fields":["Drawing"],"stats":{"appreciations":)" + std::to_string(10 * i) +
                    R"(,"comments":2,"views":"7"},"owners":[]})";
    return json(R"({"projects":[)" + projects + "]}");
}

class GalleryDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Model::setInstance(model);
        ui::Screen::mainScreen()->setScale(2);
    }
    void TearDown() override
    {
        ui::Screen::mainScreen()->setScale(1);
        VoruzaPublishContentService::setShared(nullptr);
        VoruzaPublishUserService::setShared(nullptr);
        Model::setInstance(nullptr);
    }
    ui::testing::ApplicationScope app;
    std::shared_ptr<Model> model = std::make_shared<Model>();
    std::shared_ptr<publish_testing::RecordingContentService> server =
        publish_testing::RecordingContentService::install();
};

TEST_F(GalleryDataTest, TheFirstQueryAsksPageOneAndItsRecordsBecomeAssetsInOrder)
{
    ns::ErrorPtr got = ns::Error::create("none", 0);
    GalleryCommands::submitNewCollectionProjectsQuery(277, [&](const ns::ErrorPtr& e) { got = e; });
    ASSERT_EQ(server->askedSearches.size(), 1u);
    EXPECT_EQ(server->askedSearches[0]->objectForKey("vetrin").integerValue(), 277);
    EXPECT_EQ(server->askedSearches[0]->objectForKey("page").integerValue(), 1);
    EXPECT_FALSE(model->galleryCollectionData()) << "not before the page arrived";
    server->answerSearch(threeProjects(1));
    EXPECT_FALSE(got);
    auto list = model->galleryCollectionData();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->assetCount(), 3);
    EXPECT_EQ(list->nextPage(), 2);
    for (int i = 0; i < 3; ++i) {
        auto asset = std::dynamic_pointer_cast<GalleryProjectAsset>(list->assetAtIndex(i));
        ASSERT_TRUE(asset);
        EXPECT_EQ(asset->assetId(), std::to_string(i + 1));
        EXPECT_EQ(asset->name(), "N" + std::to_string(i + 1));
        EXPECT_EQ(asset->appreciationCount(), 10 * (i + 1));
        EXPECT_EQ(asset->viewCount(), 7) << "a number written as text";
        EXPECT_EQ(asset->imageAssetType(), 2);
        ASSERT_TRUE(asset->thumbURL());
        EXPECT_EQ(asset->thumbURL()->absoluteString(), "https://cdn.example/" + std::to_string(i + 1) + "_404.png");
        EXPECT_EQ(list->indexOfAsset(asset), std::uint64_t(i));
    }

    // A failed first query leaves that list in the model.
    GalleryCommands::submitNewCollectionProjectsQuery(277, [&](const ns::ErrorPtr& e) { got = e; });
    server->failSearch(500);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->code(), 500);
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
    GalleryCommands::submitNewCollectionProjectsQuery(277, nullptr);
    server->answerSearch(threeProjects(1));
    auto list = model->galleryCollectionData();
    ASSERT_TRUE(list);
    GalleryCommands::submitFollowupQuery(list, nullptr);
    EXPECT_EQ(server->askedSearches.back()->objectForKey("page").integerValue(), 2);
    server->failSearch(500);
    GalleryCommands::submitFollowupQuery(list, nullptr);
    EXPECT_EQ(server->askedSearches.back()->objectForKey("page").integerValue(), 2) << "a failed page is asked again";
    server->answerSearch(threeProjects(4));
    EXPECT_EQ(list->assetCount(), 6);
    GalleryCommands::submitFollowupQuery(list, nullptr);
    EXPECT_EQ(server->askedSearches.back()->objectForKey("page").integerValue(), 3);
    server->answerSearch(json(R"({"projects":[]})"));
    EXPECT_EQ(list->assetCount(), 6);
    GalleryCommands::submitFollowupQuery(list, nullptr);
    EXPECT_EQ(server->askedSearches.back()->objectForKey("page").integerValue(), 4);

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
    auto people = publish_testing::RecordingUserService::install();
    auto asset = GalleryProjectAsset::createWithDictionary(
        json(R"({"id":"9","name":"Two","owners":[{"username":"ann"},{"username":"bob"}]})"));
    ASSERT_EQ(people->pendingUsers.size(), 2u);
    std::vector<std::int64_t> counts;
    asset->addObserver(&counts, "ownersCount",
                       [&](const std::string&, ns::Object&) { counts.push_back(asset->ownersCount()); });
    const auto answer = [&](std::size_t i, const char* name) {
        people->answerUser(i, name);
        app.advance(0.01);
    };
    answer(1, "Bob");
    answer(0, "Ann");
    asset->removeObserver(&counts);
    ASSERT_EQ(asset->owners().size(), 2u);
    EXPECT_EQ(asset->owners()[0]->displayName, "Bob");
    EXPECT_EQ(asset->owners()[1]->displayName, "Ann");
    EXPECT_EQ(counts, (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(asset->assetId(), "9");
    EXPECT_FALSE(asset->imageURL()) << "no covers, no URL";
}

} // namespace

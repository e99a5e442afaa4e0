/*
 * Drives the community feed's queries, page counting and record parsing against a local server
 * that plays prepared answers. A test sets pages, failures or held paths on the server, starts a
 * query through a helper and turns the main loop until the callback has run. It then compares the
 * feed left in the shared model with what was prepared, and the requests the server recorded with
 * what should have been asked. The model, screen, configuration and device idiom are process-wide,
 * so a change one test makes there reaches the next unless set-up or tear-down sets it again.
 */
#include "sharedui/content/feed/OGQCommunityCollectionData.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/net/testing/URLConnections.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/DeviceRotation.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/testing/PortfolioServer.h"
#include "sharedui/OGQFolivoUser.h"
#include "sharedui/content/feed/OGQCommunityCommands.h"
#include "sharedui/content/feed/OGQCommunityConstants.h"
#include "sharedui/content/feed/OGQCommunityModel.h"
#include "sharedui/content/feed/OGQCommunityProjectAsset.h"

#include <gtest/gtest.h>

namespace {

// Gives null when the parser yields no value, so a typing slip in a record shows up as a null
// dictionary and not as a parse error.
ns::DictionaryPtr json(const std::string& text)
{
    auto value = ns::JSONSerialization::JSONObjectWithData(std::string_view(text));
    return value ? value->dictionary() : nullptr;
}

// The feed against the portfolio network on the loopback address, through the real client, on a 2x screen.
class CommunityFeedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The model is a singleton, so a feed left by an earlier test would still be there and the
        // checks for "no feed" would fail. Tear-down clears it as well.
        OGQCommunityModel::instance()->setCommunityCollectionData(nullptr);
        ui::Screen::mainScreen()->setScale(2);
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // The server's settings go into use before the client is installed, so anything the client
        // reads from the configuration during installation already points at this server.
        ns::testing::ConfigurationFile::use(server.writeSettings());
        // The records reach the installed client through sharedClient().
        (void)VoruzaPublishAPIClient::installShared();
    }
    void TearDown() override
    {
        // Transfers settle while the server and its configuration are still in place; the server
        // is a member and is destroyed after this method returns.
        ns::testing::settleURLConnections();
        ns::testing::ConfigurationFile::use("");
        OGQCommunityModel::instance()->setCommunityCollectionData(nullptr);
        // The item size test switches the idiom to Phone. Resetting it here, not in that test,
        // also covers a test that ends early.
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    }
    // Starts a query and turns the main loop until it is answered; its error.
    ns::ErrorPtr answered(const std::function<void(OGQCommunityCommands::Done)>& start)
    {
        // The callback writes to these locals by reference, so the method waits for it before
        // returning. The flag marks the answer because a null error means success and cannot be
        // told from "not answered yet". It works equally when the callback runs inside start()
        // itself.
        bool done = false;
        ns::ErrorPtr error;
        start([&](const ns::ErrorPtr& e) {
            error = e;
            done = true;
        });
        EXPECT_TRUE(ns::testing::runMainUntil([&] { return done; }));
        return error;
    }
    // Collection 7 is the value the server then sees as "vetrin". An empty optional is passed on
    // unchanged, which is how the case without a collection is reached.
    ns::ErrorPtr firstPage(std::optional<std::int64_t> id = 7)
    {
        return answered([id](auto done) { OGQCommunityCommands::submitNewCollectionProjectsQuery(id, done); });
    }
    // Takes the feed from the model at the time of the call, so it continues whatever the latest
    // first page left there. With an empty model it passes null.
    ns::ErrorPtr followUp()
    {
        auto feed = OGQCommunityModel::instance()->communityCollectionData();
        return answered([feed](auto done) { OGQCommunityCommands::submitFollowupQuery(feed, done); });
    }
    // Reads the newest request in the server's record, so call it after the query has been
    // answered. Empty text means nothing was asked; a request without a "page" parameter makes
    // at() throw.
    std::string lastPageAsked() const
    {
        auto asked = server.requestsTo("/v2/projects");
        return asked.empty() ? "" : asked.back().query.at("page");
    }
    // Null when the asset is missing or of another type, so use it for an index known to be
    // filled.
    static std::shared_ptr<OGQCommunityProjectAsset> project(const std::shared_ptr<OGQCommunityData>& feed, long i)
    {
        return std::dynamic_pointer_cast<OGQCommunityProjectAsset>(feed->assetAtIndex(std::uint64_t(i)));
    }

    // Members are destroyed in reverse order of declaration, so the server goes before the
    // application scope.
    ui::testing::ApplicationScope app;
    publish_testing::PortfolioServer server;
};

TEST_F(CommunityFeedTest, PagesMoveOnWithEveryAnswerWithoutError)
{
    // The arguments are the page, the first id and the count: page 1 holds ids 1 to 3 and page 2
    // ids 4 and 5, which gives the totals 3 and 5 below. Page 3 is a well-formed answer without
    // projects.
    server.setProjectsPage(1, 1, 3);
    server.setProjectsPage(2, 4, 2);
    server.setProjectsPage(3, {200, R"({"projects":[]})"});
    ASSERT_FALSE(firstPage());
    auto asked = server.requestsTo("/v2/projects");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].query.at("vetrin"), "7");
    EXPECT_EQ(asked[0].query.at("page"), "1");
    auto feed = OGQCommunityModel::instance()->communityCollectionData();
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->assetCount(), 3);

    // One failure is queued, so the first follow-up meets it and the second gets the real page 2.
    // If the page number moved on after an error, the second request would ask for page 3 and ids
    // 4 and 5 would be skipped.
    server.failNextSearches({500, "{}"});
    EXPECT_TRUE(followUp());
    EXPECT_FALSE(followUp());
    EXPECT_EQ(lastPageAsked(), "2") << "a failed page is asked again";
    EXPECT_EQ(feed->assetCount(), 5);
    EXPECT_FALSE(followUp());
    EXPECT_EQ(lastPageAsked(), "3");
    EXPECT_EQ(feed->assetCount(), 5) << "an empty page adds nothing";
    EXPECT_FALSE(followUp());
    EXPECT_EQ(lastPageAsked(), "4") << "but still counts";
    EXPECT_EQ(feed->nextPage(), 5);
    EXPECT_EQ(OGQCommunityModel::instance()->communityCollectionData(), feed) << "follow-ups grow it in place";

    std::vector<std::string> lines;
    {
        // With a count of 5, index 5 is the first one past the end: the feed answers null and logs
        // one line. The inner scope ends the capture before the lines are checked.
        ns::LogCapture log([&](ns::LogLevel, std::string_view line) { lines.emplace_back(line); });
        EXPECT_FALSE(feed->assetAtIndex(5));
    }
    ASSERT_EQ(lines.size(), 1u);
    // With a start position of 0, rfind can match at the beginning alone, so this compares a
    // prefix; what follows the class name is left open.
    EXPECT_EQ(lines[0].rfind("OGQCommunityCollectionData assetAtIndex: called with an illegal index:5. Count is 5 and "
                             "self is <OGQCommunityCollectionData",
                             0),
              0u)
        << lines[0];
}

TEST_F(CommunityFeedTest, ARefreshReplacesTheFeedOnlyWhenItsFirstPageArrives)
{
    server.setProjectsPage(1, 1, 3);
    server.setProjectsPage(2, 4, 3);
    ASSERT_FALSE(firstPage());
    ASSERT_FALSE(followUp());
    auto old = OGQCommunityModel::instance()->communityCollectionData();
    ASSERT_EQ(old->assetCount(), 6);

    // The portfolio network's "not valid, code 2": an error of its domain, and the feed stays.
    server.failNextSearches({200, R"({"valid":false,"code":2})"});
    // The status is 200, so the failure has to be read from the body, whose "code" becomes the
    // error's code.
    const auto error = firstPage();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), VoruzaPublishErrorDomain);
    EXPECT_EQ(error->code(), 2);
    EXPECT_EQ(OGQCommunityModel::instance()->communityCollectionData(), old);

    ASSERT_FALSE(firstPage());
    // `old` keeps the earlier feed alive, so the two pointers cannot be equal through a reused
    // address. The new feed starts its own count: 3 records and next page 2, where the old one had
    // 6 records.
    auto fresh = OGQCommunityModel::instance()->communityCollectionData();
    EXPECT_NE(fresh, old);
    EXPECT_EQ(fresh->assetCount(), 3) << "page 1 alone";
    EXPECT_EQ(fresh->nextPage(), 2);
    EXPECT_EQ(project(fresh, 0)->assetId(), "1");
}

TEST_F(CommunityFeedTest, WithoutACollectionNothingIsSentAndTheCallerHearsSo)
{
    const auto noId = firstPage(std::nullopt);
    ASSERT_TRUE(noId);
    EXPECT_EQ(noId->domain(), OGQContentErrorDomain);
    EXPECT_EQ(noId->code(), long(OGQContentErrorCode::NoCollection));
    EXPECT_FALSE(OGQCommunityModel::instance()->communityCollectionData());
    // The failed first page left the model empty, so this passes a null feed. The query still has
    // to call back, or the wait in answered() would fail.
    const auto noFeed = followUp();
    ASSERT_TRUE(noFeed);
    EXPECT_EQ(noFeed->code(), long(OGQContentErrorCode::NoCollection));
    EXPECT_TRUE(server.requestsTo("/v2/projects").empty());
}

TEST_F(CommunityFeedTest, ARecordTakesItsFieldsFromTheProjectObject)
{
    struct Case {
        const char* record;
        const char* cover; // the chosen cover's address, "" for none
        std::int64_t likes, comments, views;
    };
    // The wanted 436 equals the Pad item width of 218 times the scale of 2 from SetUp(). For id 12
    // both 460 and 808 reach it and the smaller is taken; for id 11 the largest key is 404, so
    // that one has to do.
    const Case cases[] = {
        // 436 wanted on a 2x screen: none is wide enough, the widest wins.
        {R"({"id":11,"covers":{"115":"https://c.example/115","202":"https://c.example/202","404":"https://c.example/404"},
            "stats":{"appreciations":5,"comments":"6","views":7}})",
         "https://c.example/404", 5, 6, 7},
        // The narrowest wide enough.
        {R"({"id":12,"covers":{"808":"https://c.example/808","230":"https://c.example/230","460":"https://c.example/460"}})",
         "https://c.example/460", 0, 0, 0},
        // A key that is not a number counts as 0.
        {R"({"id":13,"covers":{"wide":"https://c.example/wide","202":"https://c.example/202"}})",
         "https://c.example/202", 0, 0, 0},
        {R"({"id":14,"covers":{"wide":"https://c.example/wide"}})", "https://c.example/wide", 0, 0, 0},
        // Equal widths keep the key met first in the dictionary's order ("0460" sorts before "460").
        {R"({"id":17,"covers":{"460":"https://c.example/a","0460":"https://c.example/b"}})", "https://c.example/b", 0,
         0, 0},
        // Only web addresses leave the network.
        {R"({"id":15,"covers":{"404":"file:///etc/passwd"}})", "", 0, 0, 0},
        {R"({"id":16,"covers":{}})", "", 0, 0, 0},
        // A count that is neither a number nor text, or is missing, is 0.
        {R"({"id":18,"stats":{"appreciations":null,"comments":[3]}})", "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        // None of these records names owners, so no look-up is started and the table can be
        // checked without turning the main loop.
        auto record = OGQCommunityProjectAsset::createWithDictionary(json(c.record));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->imageURL() ? record->imageURL()->absoluteString() : "", c.cover);
        EXPECT_EQ(record->thumbURL(), record->previewURL()) << "one cover for both";
        EXPECT_EQ(record->appreciationCount(), c.likes);
        EXPECT_EQ(record->commentCount(), c.comments);
        EXPECT_EQ(record->viewCount(), c.views);
        EXPECT_EQ(record->imageAssetType(), 2);
        EXPECT_FALSE(record->isAppreciated());
        EXPECT_TRUE(record->owners().empty()) << "no \"owners\", none";
        EXPECT_EQ(record->ownersCount(), 0);
    }
    // Without "stats" the count starts at 0. The observer reads the count from the record, so the
    // single entry 1 shows that the notice came once and after the value had changed. The address
    // of `seen` identifies the observer and must be the same one on removal.
    auto liked = OGQCommunityProjectAsset::createWithDictionary(json(R"({"id":1})"));
    std::vector<std::int64_t> seen;
    liked->addObserver(&seen, "appreciationCount",
                       [&](const std::string&, ns::Object&) { seen.push_back(liked->appreciationCount()); });
    liked->incrementAppreciationCount();
    liked->removeObserver(&seen);
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1}));
}

TEST_F(CommunityFeedTest, OwnersFillInTheOrderTheirLookUpsAnswer)
{
    server.setUser("ann", "Ann");
    server.setUser("bob", "Bob");
    // Ann stands first in the record, but her answer is held. That fixes the order of the answers,
    // which could otherwise differ from run to run.
    server.holdPath("/v2/users/ann");
    auto record = OGQCommunityProjectAsset::createWithDictionary(
        json(R"({"id":9,"owners":[{"username":"ann"},{"username":"bob"},{"username":"nobody"}]})"));
    std::vector<std::int64_t> counts;
    record->addObserver(&counts, "ownersCount",
                        [&](const std::string&, ns::Object&) { counts.push_back(record->ownersCount()); });
    // The look-ups travel side by side: Bob's may answer before Ann's reaches the server.
    ASSERT_TRUE(ns::testing::runMainUntil(
        [&] { return record->ownersCount() == 1 && server.waitingAt("/v2/users/ann") == 1; }));
    // Bob is in the list by now, so Ann can only be appended after him. A list kept in the
    // record's order would give Ann first and fail below.
    server.releasePath("/v2/users/ann");
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return record->ownersCount() == 2; }));
    // The unknown owner's 404 has answered too by the time the server saw three look-ups settle.
    ns::testing::settleURLConnections();
    record->removeObserver(&counts);
    ASSERT_EQ(record->owners().size(), 2u);
    EXPECT_EQ(record->owners()[0]->displayName, "Bob");
    EXPECT_EQ(record->owners()[1]->displayName, "Ann");
    EXPECT_EQ(counts, (std::vector<std::int64_t>{1, 2})) << "a failed look-up adds nothing";
}

TEST_F(CommunityFeedTest, TheGridsItemSizeFollowsTheDevice)
{
    // The idiom, bounds and orientation are set before the first size is read. The expected width
    // of 351 is 24 less than the 375 side, the width in portrait.
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    ui::Screen::mainScreen()->setBounds({0, 0, 667, 375});
    ui::testing::turnDevice(ns::Device::Orientation::Portrait);
    EXPECT_EQ(OGQCommunityConstants::galleryProjectCollectionItemSize(), (cg::Size{351, 133}));
    EXPECT_EQ(OGQCommunityConstants::galleryProjectCollectionLineSpacing(), 12);
    EXPECT_EQ(OGQCommunityConstants::galleryProjectCollectionInset(), (cg::EdgeInsets{0, 0, 12, 0}));
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    EXPECT_EQ(OGQCommunityConstants::galleryProjectCollectionItemSize(), (cg::Size{218, 202}));
    EXPECT_EQ(OGQCommunityConstants::galleryProjectCollectionInteritemSpacing(), 11);
}

} // namespace

#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishCuratedGallery.h"
#include "publish/base/requests/VoruzaPublishServices.h"

#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/security/VendorIdentifier.h"
#include "publish/base/testing/PortfolioCallsTest.h"
#include "publish/base/testing/PortfolioServer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using publish_testing::PortfolioServer;
using Galleries = std::vector<std::shared_ptr<VoruzaPublishCuratedGallery>>;

// The partner list, follows and push registration against the loopback network (signed in as "1234", the
// vendor identifier among the test's own files).
class VoruzaPublishNetworkServicesTest : public PortfolioCallsTest {
protected:
    // An answer given at once, on this thread, with nothing sent.
    Response atOnce(const Start& start)
    {
        const std::size_t before = server.requests().size();
        std::vector<Response> got;
        start([&](const Response& r) { got.push_back(r); });
        EXPECT_EQ(got.size(), 1u);
        client->operationQueue()->waitUntilAllOperationsAreFinished();
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(server.requests().size(), before);
        return got.empty() ? nullptr : got[0];
    }
    // The last request: method, path as sent, and its query or form as python reads it.
    std::string lastSent()
    {
        auto all = server.requests();
        if (all.empty())
            return "nothing";
        const auto& last = all.back();
        const bool inQuery = last.method == "GET" || last.method == "DELETE";
        return last.method + " " + last.rawPath + " " +
               publish_testing::formByPython(inQuery ? last.rawQuery : last.body);
    }
    static Galleries galleriesOf(const Response& response)
    {
        Galleries out;
        if (const auto* models = response ? response->result.models() : nullptr)
            for (const auto& model : *models)
                if (auto gallery = std::dynamic_pointer_cast<VoruzaPublishCuratedGallery>(model))
                    out.push_back(gallery);
        return out;
    }
};

TEST_F(VoruzaPublishNetworkServicesTest, ThePartnerListIsReadAndSorted)
{
    auto listed = answer([](auto done) { VoruzaPublishCuratedGallery::galleriesWithCompletion(done); });
    ASSERT_TRUE(listed && listed->successful);
    EXPECT_FALSE(listed->error);
    EXPECT_TRUE(listed->responseObject.dictionary());
    EXPECT_EQ(lastSent(), "GET /v2/partners ");
    const Galleries galleries = galleriesOf(listed);
    ASSERT_EQ(galleries.size(), 3u);
    const struct {
        const char* title;
        const char* type;
        VoruzaPublishCuratorType curator;
        ns::Value galleryId, siteId;
        bool following;
    } rows[] = {
        {"illustration", "Curator", VoruzaPublishCuratorType::Curator, ns::Value(3), ns::Value(3), true},
        {"Motion", "Curator", VoruzaPublishCuratorType::Curator, ns::Value("5"), ns::Value("5"), false},
        {"Ζωγραφική Network", "Network", VoruzaPublishCuratorType::Network, ns::Value(7), ns::Value(3), true},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& gallery = *galleries[i];
        EXPECT_EQ(gallery.title.value_or("-"), rows[i].title);
        EXPECT_EQ(gallery.type.value_or("-"), rows[i].type) << rows[i].title;
        EXPECT_EQ(gallery.curatorType, rows[i].curator) << rows[i].title;
        EXPECT_EQ(gallery.galleryId, rows[i].galleryId) << rows[i].title;
        EXPECT_EQ(gallery.siteId, rows[i].siteId) << rows[i].title;
        EXPECT_EQ(gallery.isFollowing(), rows[i].following) << rows[i].title;
        EXPECT_TRUE(gallery.iconUrl && gallery.key && gallery.url) << rows[i].title;
        EXPECT_TRUE(gallery.latestProjects.empty());
    }

    // Sorted with the letter case ignored: "illustration" before "Motion".
    auto sorted = answer([](auto done) { VoruzaPublishCuratedGallery::curatedCollectionsWithCompletion(done); });
    ASSERT_TRUE(sorted && sorted->successful);
    EXPECT_TRUE(sorted->responseObject.dictionary());
    std::vector<std::string> titles;
    for (const auto& gallery : galleriesOf(sorted))
        titles.push_back(gallery->title.value_or("-"));
    EXPECT_EQ(titles, (std::vector<std::string>{"illustration", "Motion", "Ζωγραφική Network"}));
    server.script("GET", "/v2/partners",
                  {200, R"({"galleries":[{"id":1,"name":"b"},{"id":2,"name":"A"},{"id":3,"name":"a"},{"id":4}]})"});
    titles.clear();
    for (const auto& gallery :
         galleriesOf(answer([](auto done) { VoruzaPublishCuratedGallery::curatedCollectionsWithCompletion(done); })))
        titles.push_back(gallery->title.value_or("-"));
    EXPECT_EQ(titles, (std::vector<std::string>{"-", "A", "a", "b"})) << "equal titles keep their order";

    // A reply without both lists is an empty success; a failure carries the error and no reply.
    server.script("GET", "/v2/partners", {200, R"({"galleries":[],"sites":[{"id":1}]})"});
    auto empty = answer([](auto done) { VoruzaPublishCuratedGallery::galleriesWithCompletion(done); });
    ASSERT_TRUE(empty && empty->successful);
    ASSERT_TRUE(empty->result.models());
    EXPECT_TRUE(empty->result.models()->empty());
    server.script("GET", "/v2/partners", {503, R"({"valid":false,"code":0})"});
    for (const auto& start :
         std::vector<Start>{[](auto done) { VoruzaPublishCuratedGallery::galleriesWithCompletion(done); },
                            [](auto done) { VoruzaPublishCuratedGallery::curatedCollectionsWithCompletion(done); }}) {
        auto failed = answer(start);
        ASSERT_TRUE(failed);
        EXPECT_FALSE(failed->successful);
        EXPECT_TRUE(failed->error);
        EXPECT_TRUE(failed->operation);
        EXPECT_TRUE(failed->responseObject.isNull());
        EXPECT_FALSE(failed->result);
    }
}

TEST_F(VoruzaPublishNetworkServicesTest, GalleriesAreFollowedCopiedAndShared)
{
    auto followed = answer([](auto done) { VoruzaPublishCuratedGallery::followGalleryWithWithId(ns::Value(7), done); });
    ASSERT_TRUE(followed && followed->successful);
    EXPECT_EQ(followed->result.value(), ns::Value(true));
    EXPECT_EQ(lastSent(), "POST /v2/partners/7/follow ");
    auto unfollowed =
        answer([](auto done) { VoruzaPublishCuratedGallery::unfollowGalleryWithId(ns::Value("3"), done); });
    ASSERT_TRUE(unfollowed && unfollowed->successful);
    EXPECT_EQ(lastSent(), "DELETE /v2/partners/3/follow ");
    auto refused = answer([](auto done) { VoruzaPublishCuratedGallery::followGalleryWithWithId(ns::Value(9), done); });
    ASSERT_TRUE(refused);
    EXPECT_FALSE(refused->successful) << "\"valid\" 0";
    EXPECT_TRUE(refused->error) << "the client takes a reply that is not valid as an error";
    (void)answer([](auto done) { VoruzaPublishCuratedGallery::unfollowGalleryWithId(ns::Value("a/b"), done); });
    EXPECT_EQ(lastSent(), "DELETE /v2/partners/a%2Fb/follow ") << "an id is one segment";

    auth->signOut();
    for (const auto& start : std::vector<Start>{
             [](auto done) { VoruzaPublishCuratedGallery::followGalleryWithWithId(ns::Value(7), done); },
             [](auto done) { VoruzaPublishCuratedGallery::unfollowGalleryWithId(ns::Value(7), done); }}) {
        auto gated = atOnce(start);
        ASSERT_TRUE(gated && gated->error);
        EXPECT_EQ(gated->error->code(), 401);
        EXPECT_EQ(gated->error->domain(), VoruzaPublishErrorDomain);
    }
    auth->signIn();

    auto listed = answer([](auto done) { VoruzaPublishCuratedGallery::galleriesWithCompletion(done); });
    const auto gallery = galleriesOf(listed).at(0);
    gallery->latestProjects.push_back(std::make_shared<VoruzaPublishProject>());
    gallery->ribbonImageUrl = ns::URL::URLWithString("https://net.example/ribbon.png");
    auto copy = std::dynamic_pointer_cast<const VoruzaPublishCuratedGallery>(gallery->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->key, gallery->key);
    EXPECT_EQ(copy->url, gallery->url);
    EXPECT_EQ(copy->title, gallery->title);
    EXPECT_EQ(copy->type, gallery->type);
    EXPECT_EQ(copy->galleryId, gallery->galleryId);
    EXPECT_EQ(copy->iconUrl, gallery->iconUrl);
    EXPECT_TRUE(copy->latestProjects.empty());
    EXPECT_FALSE(copy->isFollowing());
    EXPECT_TRUE(copy->siteId.isNull());
    EXPECT_FALSE(copy->ribbonImageUrl);
    EXPECT_EQ(copy->description(),
              "<VoruzaPublishCuratedGallery galleryId='3', title='illustration', key='illustration'>");
    EXPECT_EQ(VoruzaPublishCuratedGallery().description(),
              "<VoruzaPublishCuratedGallery galleryId='0', title='(null)', key='(null)'>");

    // Shared with the collections' texts and the address as it was given.
    const std::string address = "https://net.example/galleries/illustration";
    EXPECT_EQ(
        std::any_cast<std::string>(gallery->activityViewControllerItemForActivityType(nullptr, ui::kActivityTypeMail)),
        "I thought you would find this collection interesting: " + address);
    EXPECT_EQ(std::any_cast<std::string>(
                  gallery->activityViewControllerItemForActivityType(nullptr, ui::kActivityTypePostToTwitter)),
              "illustration on @folivo: " + address);
    EXPECT_EQ(
        std::any_cast<std::string>(gallery->activityViewControllerItemForActivityType(nullptr, "ui.activity.Copy")),
        address);
    EXPECT_EQ(std::any_cast<ns::URL>(gallery->activityViewControllerPlaceholderItem(nullptr)).absoluteString(),
              address);
    EXPECT_EQ(gallery->activityViewControllerSubjectForActivityType(nullptr, ui::kActivityTypeMail), "illustration");
    // A title holding a format prints as written.
    gallery->title = "50%@ %n off";
    EXPECT_EQ(std::any_cast<std::string>(
                  gallery->activityViewControllerItemForActivityType(nullptr, ui::kActivityTypePostToTwitter)),
              "50%@ %n off on @folivo: " + address);
}

TEST_F(VoruzaPublishNetworkServicesTest, TheDeviceRegistersForPushNotices)
{
    const auto vendor = sec::vendorIdentifier();
    ASSERT_TRUE(vendor);
    const std::string device = "device_id=" + *vendor + ";device_id_type=vendor-identifier;";

    auto registered = answer([](auto done) {
        VoruzaPublishServices::registerForPushNotificationsWithAppKey("pelloc key", std::string("ab cd"), 0, done);
    });
    ASSERT_TRUE(registered && registered->successful);
    EXPECT_EQ(registered->result.value(), ns::Value(false));
    EXPECT_EQ(lastSent(), "POST /v2/launch/pelloc%20key " + device +
                              "skip_settings_generation=1;token=ab cd;token_type=apple-sandbox");
    const struct {
        const char* reply;
        VoruzaPublishPushTokenType type;
        const char* typeText;
        bool successful;
        ns::Value result;
    } rows[] = {
        {R"({"upgrade_required":"1"})", 2, "apple-production", true, ns::Value(true)},
        {R"({"upgrade_required":true})", 1, "apple-production", true, ns::Value(true)},
        {R"({"upgrade_required":"no"})", 1, "apple-production", true, ns::Value(false)},
        {R"({"upgrade_required":[1]})", 1, "apple-production", true, ns::Value(false)},
        {R"({"valid":1})", 0, "apple-sandbox", false, ns::Value()},
    };
    for (const auto& row : rows) {
        server.script("POST", "/v2/launch/.*", {200, row.reply}, 1);
        auto got = answer([&](auto done) {
            VoruzaPublishServices::registerForPushNotificationsWithAppKey("k", std::nullopt, row.type, done);
        });
        ASSERT_TRUE(got) << row.reply;
        EXPECT_EQ(got->successful, row.successful) << row.reply;
        EXPECT_EQ(got->result.value(), row.result) << row.reply;
        EXPECT_FALSE(got->error) << row.reply;
        EXPECT_TRUE(got->responseObject.dictionary()) << row.reply;
        EXPECT_EQ(lastSent(), "POST /v2/launch/k " + device + "skip_settings_generation=1;token_type=" + row.typeText)
            << "no token is sent without one";
    }

    auto removed = answer([](auto done) {
        VoruzaPublishServices::unregisterFromPushNotificationsWithDeviceToken(std::string("a b/c"), done);
    });
    ASSERT_TRUE(removed && removed->successful);
    EXPECT_FALSE(removed->result);
    EXPECT_EQ(lastSent(), "DELETE /v2/launch/token/" + *vendor + "/a%20b%2Fc ");
    server.script("DELETE", "/v2/launch/token/.*", {200, R"({"valid":0})"}, 1);
    auto invalid = answer([](auto done) {
        VoruzaPublishServices::unregisterFromPushNotificationsWithDeviceToken(std::string("t"), done);
    });
    ASSERT_TRUE(invalid);
    EXPECT_FALSE(invalid->successful);
    EXPECT_TRUE(invalid->error) << "the client takes a reply that is not valid as an error";
    server.script("DELETE", "/v2/launch/token/.*", {200, R"({"removed":1})"}, 1);
    auto unsaid = answer([](auto done) {
        VoruzaPublishServices::unregisterFromPushNotificationsWithDeviceToken(std::string("t"), done);
    });
    ASSERT_TRUE(unsaid);
    EXPECT_FALSE(unsaid->successful) << "no \"valid\"";
    EXPECT_FALSE(unsaid->error);
    EXPECT_TRUE(unsaid->responseObject.dictionary());
    for (const std::optional<std::string>& none : {std::optional<std::string>(), std::optional<std::string>("")}) {
        auto quiet = atOnce(
            [&](auto done) { VoruzaPublishServices::unregisterFromPushNotificationsWithDeviceToken(none, done); });
        ASSERT_TRUE(quiet);
        EXPECT_TRUE(quiet->successful);
        EXPECT_FALSE(quiet->operation);
        EXPECT_FALSE(quiet->error);
    }
    server.script("POST", "/v2/launch/.*", {500, R"({"valid":false,"code":0})"}, 1);
    auto failed = answer(
        [](auto done) { VoruzaPublishServices::registerForPushNotificationsWithAppKey("k", std::nullopt, 0, done); });
    ASSERT_TRUE(failed);
    EXPECT_FALSE(failed->successful);
    EXPECT_TRUE(failed->error);

    auth->signOut();
    for (const auto& start : std::vector<Start>{
             [](auto done) {
                 VoruzaPublishServices::registerForPushNotificationsWithAppKey("k", std::nullopt, 0, done);
             },
             [](auto done) {
                 VoruzaPublishServices::unregisterFromPushNotificationsWithDeviceToken(std::string("t"), done);
             },
             [](auto done) {
                 VoruzaPublishServices::unregisterFromPushNotificationsWithDeviceToken(std::nullopt, done);
             }}) {
        auto gated = atOnce(start);
        ASSERT_TRUE(gated && gated->error);
        EXPECT_EQ(gated->error->code(), 401);
    }
}

} // namespace

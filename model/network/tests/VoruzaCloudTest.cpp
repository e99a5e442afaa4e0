/*
 * Checks how a VoruzaCloud is filled from JSON descriptions, how it is compared, archived and
 * copied, and how it makes sessions through the class registered for a service type. Descriptions
 * are merged into the cloud: features become endpoints keyed by service type, and each endpoint
 * maps schema ids to URLs. Sessions are then built from those endpoints on demand and kept by the
 * cloud. The session test registers a factory in a process-wide registry and must take it out
 * again before it ends.
 */
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudServiceSession.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/testing/ManualClockScope.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Gives null when the text does not parse, so a mistyped description shows up as a failed update
// in the caller.
ns::DictionaryPtr json(const std::string& text)
{
    auto value = ns::JSONSerialization::JSONObjectWithData(text);
    return value ? value->dictionary() : nullptr;
}

// An absent service type and an absent schema id both give an empty string, so a missing entry
// fails as a readable comparison, where at() would throw.
std::string urlOf(const VoruzaCloud& cloud, VoruzaCloudServiceType type, const std::string& schemaId)
{
    auto it = cloud.endpoints().find(type);
    if (it == cloud.endpoints().end()) {
        return "";
    }
    auto url = it->second->serviceURLs().find(schemaId);
    return url == it->second->serviceURLs().end() ? "" : url->second.absoluteString();
}

TEST(VoruzaCloudTest, DescriptionsApplyFieldByField)
{
    // The check gets a cloud that has had this one description applied and nothing else, so the
    // cases cannot lean on one another.
    struct Case {
        const char* description;
        std::function<void(const VoruzaCloud&)> check;
    };
    const std::vector<Case> cases = {
        {R"({"id":"g","status":"OnLine","name":"Cirrane","etag":"e1"})",
         [](const VoruzaCloud& c) {
             EXPECT_EQ(c.GUID(), "g");
             // The status is matched without regard to case: "OnLine" counts as online.
             EXPECT_TRUE(c.isAvailable());
             EXPECT_EQ(c.name(), "Cirrane");
             EXPECT_TRUE(c.isQuotaEnabled()) << "no parameters: quota on";
             // The description names no version, so this is the value the cloud has without one.
             EXPECT_EQ(c.version(), 1u);
         }},
        {R"({"status":"offline","parameters":{"quota":false,"x":1},"private":true})",
         [](const VoruzaCloud& c) {
             EXPECT_FALSE(c.isAvailable());
             // The quota switch lives among the parameters, and the other parameters stay readable
             // beside it.
             EXPECT_FALSE(c.isQuotaEnabled());
             EXPECT_TRUE(c.isPrivateCloud());
             EXPECT_EQ(c.parameters()->objectForKey("x"), ns::Value(1));
         }},
        {R"({"features":{"files":{"storage":{"uri":"https://s.invalid/files"},"archive":{"uri":"https://s.invalid/arch/"}},
             "imageservices":{"service":{"uri":"https://i.invalid"}},"clipboard":{"storage":{"uri":"https://c.invalid/c"}}}})",
         [](const VoruzaCloud& c) {
             // The path files, storage, uri becomes schema id "files" of type 4, and files,
             // archive, uri becomes "archive" in the same endpoint. A URL without a final slash
             // gains one: ".../files" turns into ".../files/", while ".../arch/" stays as it is.
             EXPECT_EQ(urlOf(c, 4, "files"), "https://s.invalid/files/");
             EXPECT_EQ(urlOf(c, 4, "archive"), "https://s.invalid/arch/");
             EXPECT_EQ(c.endpoints().at(4)->serviceURLs().size(), 2u);
             EXPECT_EQ(urlOf(c, 1, "imageservices"), "https://i.invalid/");
             EXPECT_EQ(urlOf(c, 7, "clipboard"), "https://c.invalid/c/");
             // A type that the description does not mention has no entry at all, not an empty
             // endpoint.
             EXPECT_EQ(c.endpoints().count(2), 0u);
         }},
        // Members of the wrong kind count as absent; a path missing a key adds nothing.
        {R"({"id":5,"name":["x"],"status":1,"iconUrl":3,"features":{"files":{"other":{"uri":"https://x.invalid"}},"assets":"no"}})",
         [](const VoruzaCloud& c) {
             EXPECT_FALSE(c.GUID().has_value());
             EXPECT_FALSE(c.name().has_value());
             EXPECT_FALSE(c.isAvailable());
             EXPECT_FALSE(c.logoURL().has_value());
             // "other" is not a path that is read, and "assets" holds a string where an object is
             // needed. No endpoint may be created on the way to finding that out.
             EXPECT_TRUE(c.endpoints().empty());
         }},
    };
    for (const auto& c : cases) {
        auto cloud = VoruzaCloud::create();
        ASSERT_TRUE(cloud->updateFromDictionary(json(c.description)));
        c.check(*cloud);
    }

    // A later description without features keeps the endpoints; one that names a URL again replaces it.
    auto cloud = VoruzaCloud::create();
    EXPECT_TRUE(
        cloud->updateFromDictionary(json(R"({"features":{"files":{"storage":{"uri":"https://a.invalid/"}}}})")));
    // Applying a description merges it: members it leaves out keep the values they had.
    EXPECT_TRUE(cloud->updateFromDictionary(json(R"({"name":"n"})")));
    EXPECT_EQ(urlOf(*cloud, 4, "files"), "https://a.invalid/");
    EXPECT_TRUE(
        cloud->updateFromDictionary(json(R"({"features":{"assets":{"storage":{"uri":"https://b.invalid/"}}}})")));
    EXPECT_EQ(urlOf(*cloud, 4, "files"), "https://a.invalid/");
    // The new id joins the type 4 endpoint that already holds "files", so merging works by schema
    // id and not by whole endpoint.
    EXPECT_EQ(urlOf(*cloud, 4, "assets"), "https://b.invalid/");

    ns::ErrorPtr error;
    // The text is valid JSON but its root is an array, so it fails with code 2 and a message in
    // the details. Having no data at all fails with a code of its own, 11.
    EXPECT_FALSE(cloud->updateFromData(ns::Data::fromString("[1,2]"), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), VoruzaCloudErrorDomain);
    EXPECT_EQ(error->code(), 2);
    EXPECT_EQ(error->userInfo()->objectForKey(VoruzaErrorDetailsStringKey),
              ns::Value("Parsed data is not of type dictionary."));
    // Cleared so that the next assertion cannot pass on the error left by the call before.
    error = nullptr;
    EXPECT_FALSE(cloud->updateFromData(std::nullopt, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), 11);
    // A failed update leaves the cloud usable, and the error argument may be left out.
    EXPECT_TRUE(cloud->updateFromData(ns::Data::fromString(R"({"id":"later"})")));
    EXPECT_EQ(cloud->GUID(), "later");
}

TEST(VoruzaCloudTest, EqualityArchivesAndCopies)
{
    // Done before the round trip below, in which the unarchiver has to make a VoruzaCloud again
    // from the data.
    VoruzaCloud::registerArchiveClasses();
    auto a = VoruzaCloud::create();
    EXPECT_TRUE(a->updateFromDictionary(
        json(R"({"id":"g","etag":"1","name":"A","region":"eu","iconUrl":"https://l.invalid/i.png",
        "status":"online","private":true,"parameters":{"quota":true,"k":"v"},
        "features":{"files":{"storage":{"uri":"https://s.invalid/f/"}}}})")));
    auto b = VoruzaCloud::create();
    EXPECT_TRUE(b->updateFromDictionary(json(R"({"id":"g","etag":"2"})")));
    // Plain equality goes by the id, "g" on both sides, although the names and features differ.
    // Strict equality also takes in the etag: "1" against "2" is different, and so is "1" against
    // none.
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_FALSE(a->isStrictlyEqual(*b));
    // Two clouds without an id are not equal, even when both are empty.
    EXPECT_FALSE(VoruzaCloud::create()->isEqual(*VoruzaCloud::create()));
    b->setETag(std::nullopt);
    EXPECT_FALSE(a->isStrictlyEqual(*b));

    auto data = ns::KeyedArchiver::archivedDataWithRootObject(a);
    ASSERT_TRUE(data);
    auto back = ns::KeyedUnarchiver::unarchiveObjectWithData(*data);
    ASSERT_TRUE(back);
    auto restored = back->objectAs<VoruzaCloud>();
    ASSERT_TRUE(restored);
    EXPECT_TRUE(restored->isStrictlyEqual(*a));
    // A restored cloud starts without sessions; it brings back its endpoints, from which sessions
    // are made.
    EXPECT_TRUE(restored->sessions().empty());
    EXPECT_EQ(restored->name(), "A");
    EXPECT_EQ(restored->region(), "eu");
    EXPECT_EQ(restored->logoURL()->absoluteString(), "https://l.invalid/i.png");
    EXPECT_TRUE(restored->isAvailable());
    EXPECT_TRUE(restored->isPrivateCloud());
    EXPECT_EQ(*restored->parameters(), *a->parameters());
    // Asserted first, because at() in the next line would throw on a missing type.
    ASSERT_EQ(restored->endpoints().count(4), 1u);
    EXPECT_TRUE(restored->endpoints().at(4)->isEqual(*a->endpoints().at(4)));

    // Endpoints compare by type, count and paths: hosts do not matter.
    VoruzaCloudEndpoint e1("files", ns::URL::URLWithString("https://one.invalid/p/"), 4);
    VoruzaCloudEndpoint e2("files", ns::URL::URLWithString("http://two.invalid:8080/p/"), 4);
    EXPECT_TRUE(e1.isEqual(e2));
    e2.addServiceSchemaId(std::string("assets"), ns::URL::URLWithString("https://two.invalid/a/"));
    // The paths under "files" still agree, but one endpoint now has one URL and the other has two.
    EXPECT_FALSE(e1.isEqual(e2));
    // The constructor files a URL without an id under "default", whereas addServiceSchemaId throws
    // for the same missing id, as the block below checks.
    VoruzaCloudEndpoint def(std::nullopt, ns::URL::URLWithString("https://d.invalid/"), 2);
    EXPECT_EQ(def.serviceURLs().count("default"), 1u);
    try {
        e1.addServiceSchemaId(std::nullopt, ns::URL::URLWithString("https://x.invalid/"));
        ADD_FAILURE() << "no exception";
    } catch (const ns::InvalidArgumentException& e) {
        EXPECT_EQ(e.reason(), "Argument 'serviceId' must not be nil.");
    }

    auto copy = a->copy();
    EXPECT_TRUE(copy->isStrictlyEqual(*a));
    EXPECT_EQ(copy->endpoints().at(4), a->endpoints().at(4)) << "the copy shares the endpoints";
    // The endpoints are shared with the copy but the parameters are not: setting "k" to 2 on the
    // copy leaves "v" in the source.
    copy->parameters()->setObject(ns::Value(2), "k");
    EXPECT_EQ(a->parameters()->objectForKey("k"), ns::Value("v"));
    EXPECT_NE(a->description().find("guid = g"), std::string::npos);
}

// Counts set-ups and reports a cache id, so the test can see when the cloud calls the one and
// collects the other. It is used from the test thread, so a plain int will do.
class CountingSession : public VoruzaCloudServiceSession {
public:
    void setUpService() override { ++setUps; }
    std::optional<std::string> cacheID() const override { return "com.voruza.qj.counting"; }
    int setUps = 0;
};

TEST(VoruzaCloudTest, SessionsComeFromTheRegisteredClassOfTheirType)
{
    ns::testing::ManualClockScope clock;
    voruza::testing::AuthScope auth;
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    VoruzaCloudEndpointPtr given;
    // The factory keeps a reference to the local above, so it must not stay registered once this
    // test returns; the unregister call near the end sees to that.
    VoruzaCloudServiceSessionRegistry::registerSessionClass(4, [&](const VoruzaCloudEndpointPtr& endpoint) {
        given = endpoint;
        auto session = std::make_shared<CountingSession>();
        session->initWithEndpoint(endpoint);
        return session;
    });
    auto cloud = VoruzaCloud::create();
    EXPECT_TRUE(cloud->updateFromDictionary(
        json(R"({"id":"g","private":true,"features":{"files":{"storage":{"uri":"https://s.invalid/"}}}})")));
    auto session = cloud->sessionForService(4);
    ASSERT_TRUE(session);
    // The factory is handed the cloud's own endpoint object, compared here by pointer, and not a
    // copy.
    EXPECT_EQ(given, cloud->endpoints().at(4));
    EXPECT_TRUE(session->isPrivateService());
    // The first call built the session through the factory and the cloud kept it, so a second call
    // gives the same object.
    EXPECT_EQ(cloud->sessionForService(4), session);
    EXPECT_EQ(cloud->sessionForService(7), nullptr);
    EXPECT_EQ(cloud->sessionForService(0), nullptr);
    EXPECT_EQ(cloud->sessionForService(3), nullptr) << "not registered yet";
    // The lookups that came back null have added nothing to the table.
    EXPECT_EQ(cloud->sessions().size(), 1u);

    cloud->setUpService(4);
    EXPECT_EQ(std::static_pointer_cast<CountingSession>(session)->setUps, 1);
    // The session has a cache id from the start, but the cloud lists it only once the cache has
    // been marked as configured.
    EXPECT_TRUE(cloud->cacheIDsForAllServices().empty());
    session->setCacheConfigured(true);
    EXPECT_EQ(cloud->cacheIDsForAllServices(), std::set<std::string>{"com.voruza.qj.counting"});
    // Dropping a session from the cloud also tears it down. The local pointer still holds it,
    // which lets the next lines see that its cache mark and its HTTP services are gone.
    cloud->removeAllServices();
    EXPECT_TRUE(cloud->sessions().empty());
    EXPECT_FALSE(session->isCacheConfigured());
    EXPECT_TRUE(session->httpServices().empty());
    VoruzaCloudServiceSessionRegistry::unregisterSessionClass(4);
    ns::Bundle::setMainBundlePath("");
}

} // namespace

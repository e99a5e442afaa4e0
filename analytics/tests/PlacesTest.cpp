#include "analytics/RVQMobile.h"
#include "analytics/RVQMobileCore.h"
#include "analytics/RVQPivora.h"
#include "analytics/RVQPlaces.h"
#include "analytics/tests/AnalyticsTestSupport.h"
#include "analytics/testing/AnalyticsTestScope.h"
#include "analytics/testing/AnalyticsTestServer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(PlacesPiecesTest, CoordinatesSplitIntoThreePieces)
{
    struct Case {
        double degrees;
        const char *a, *b, *c;
    };
    const Case cases[] = {
        {37.774929, "037.7", "74", "92"},
        {-122.419416, "-122.4", "19", "41"},
        {0, "000.0", "00", "00"},
        {-0.5, "-000.5", "00", "00"},
    };
    for (const Case& c : cases) {
        RVQCoordinatePieces pieces = RVQCoordinateToPieces(c.degrees);
        EXPECT_EQ(pieces.a, c.a) << c.degrees;
        EXPECT_EQ(pieces.b, c.b) << c.degrees;
        EXPECT_EQ(pieces.c, c.c) << c.degrees;
    }
    // A degree of latitude on the sphere, and a quarter of the equator.
    EXPECT_NEAR(RVQDistanceBetween(0, 0, 1, 0), 111195.08, 0.05);
    EXPECT_NEAR(RVQDistanceBetween(0, 0, 0, 90), 6371008.8 * M_PI / 2, 0.5);
}

class PlacesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Depot and Yard overlap; Pin has no radius at all.
        const double metre = 1 / 111195.0797; // degrees of latitude per metre on the sphere
        char poi[512];
        std::snprintf(poi, sizeof poi,
                      "\"poi\": [[\"short\"], [\"Depot\", 10.0, 20.0, 500], [\"Yard\", %.9f, 20.0, 1000], "
                      "[\"Pin\", -33.9, 151.2, 0], [\"Far\", 50.0, 20.0, 100]]",
                      10.0 + 1000 * metre);
        scope = std::make_unique<AnalyticsTestScope>(collectionConfiguration(server.host(), poi));
    }

    std::vector<ns::DictionaryPtr> hits(std::size_t count)
    {
        EXPECT_TRUE(server.waitForHits(count));
        std::vector<std::string> texts;
        for (const auto& hit : server.hits())
            texts.push_back(hit.hitText);
        return decodeHitsWithPython(texts);
    }
    ns::DictionaryPtr parameters()
    {
        scope->settle();
        return scope->core().pivoraParameters().snapshot();
    }

    AnalyticsTestServer server;
    std::unique_ptr<AnalyticsTestScope> scope;
};

TEST_F(PlacesTest, LocationsMatchTheFirstPointWithinItsRadius)
{
    const double metre = 1 / 111195.0797;
    RVQMobile::trackLocation({10.0 + 200 * metre, 20.0, 0}, ns::Dictionary::create({{"trip", "1"}}));
    RVQMobile::trackLocation({-33.9, 151.2, 12.4}, nullptr); // exactly on Pin's radius of 0
    auto matched = parameters();
    EXPECT_EQ(matched->objectForKey("a.loc.poi").stringOr(), "Pin");
    EXPECT_EQ(matched->objectForKey("a.loc.dist").stringOr(), "0");
    RVQMobile::trackLocation({0, 0, 5}, nullptr);
    auto outside = parameters();
    EXPECT_FALSE(outside->containsKey("a.loc.poi"));
    EXPECT_FALSE(outside->containsKey("a.loc.dist"));

    auto sent = hits(3);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0]->objectForKey("pev2").stringOr(), "RVQINTERNAL:Location");
    EXPECT_EQ(sent[0]->objectForKey("c.a.loc.poi").stringOr(), "Depot"); // listed first, though Yard also holds
    EXPECT_EQ(sent[0]->objectForKey("c.a.loc.dist").stringOr(), "200");
    EXPECT_EQ(sent[0]->objectForKey("c.trip").stringOr(), "1");
    EXPECT_FALSE(sent[0]->containsKey("c.a.loc.acc"));
    EXPECT_EQ(sent[1]->objectForKey("c.a.loc.poi").stringOr(), "Pin");
    EXPECT_EQ(sent[1]->objectForKey("c.a.loc.acc").stringOr(), "12");
    EXPECT_EQ(sent[1]->objectForKey("c.a.loc.lat.a").stringOr(), "-033.9");
    EXPECT_EQ(sent[1]->objectForKey("c.a.loc.lon.a").stringOr(), "151.2");
    EXPECT_EQ(sent[1]->objectForKey("c.a.loc.lon.b").stringOr(), "00");
    EXPECT_FALSE(sent[2]->containsKey("c.a.loc.poi"));
    EXPECT_EQ(sent[2]->objectForKey("c.a.loc.acc").stringOr(), "5");
}

TEST_F(PlacesTest, BeaconsSendWhatTheyHaveAndKeepItAsParameters)
{
    RVQBeacon full{7, 42, std::string("F7826DA6-4FA2-4E98-8024-BC5B71E0893E"), RVQBeaconProximityNear};
    RVQMobile::trackBeacon(full, nullptr);
    auto kept = parameters();
    EXPECT_EQ(kept->objectForKey("a.beacon.major").stringOr(), "7");
    EXPECT_EQ(kept->objectForKey("a.beacon.prox").stringOr(), "2");

    RVQBeacon bare{std::nullopt, std::nullopt, std::string("uuid-2"), 9};
    RVQMobile::trackBeacon(bare, nullptr);
    auto replaced = parameters();
    EXPECT_FALSE(replaced->containsKey("a.beacon.major"));
    EXPECT_EQ(replaced->objectForKey("a.beacon.prox").stringOr(), "0");
    RVQMobile::trackingClearCurrentBeacon();
    EXPECT_EQ(parameters()->count(), 0u);

    auto sent = hits(2);
    EXPECT_EQ(sent[0]->objectForKey("c.a.beacon.minor").stringOr(), "42");
    EXPECT_EQ(sent[0]->objectForKey("c.a.beacon.prox").stringOr(), "2");
    EXPECT_EQ(sent[1]->objectForKey("pev2").stringOr(), "RVQINTERNAL:Beacon");
    for (const char* key : {"c.a.beacon.major", "c.a.beacon.minor"})
        EXPECT_FALSE(sent[1]->containsKey(key)) << key;
    EXPECT_EQ(sent[1]->objectForKey("c.a.beacon.uuid").stringOr(), "uuid-2");
    EXPECT_EQ(sent[1]->objectForKey("c.a.beacon.prox").stringOr(), "0");
}

TEST_F(PlacesTest, CoordinatesInsideTheUnitSquareWithANameGoOut)
{
    LogLines log;
    RVQMobile::setDebugLogging(true);
    RVQMobile::trackCoordinateSpace("Floor 1", 1.01f, 0.5f, nullptr);
    RVQMobile::trackCoordinateSpace(" \n\t", 0.5f, 0.5f, nullptr);
    RVQMobile::trackCoordinateSpace(" Floor 2", 0.0f, 1.0f, nullptr);
    RVQMobile::trackCoordinateSpace("Floor 3", -0.0f, 0.3f, nullptr);
    auto sent = hits(2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0]->objectForKey("pev2").stringOr(), "RVQINTERNAL:Coordinates");
    EXPECT_EQ(sent[0]->objectForKey("c.a.map.name").stringOr(), " Floor 2");
    EXPECT_EQ(sent[0]->objectForKey("c.a.map.x").stringOr(), "0.00");
    EXPECT_EQ(sent[0]->objectForKey("c.a.map.y").stringOr(), "1.00");
    EXPECT_EQ(sent[1]->objectForKey("c.a.map.x").stringOr(), "0.00");
    EXPECT_EQ(sent[1]->objectForKey("c.a.map.y").stringOr(), "0.30");
    EXPECT_TRUE(log.contains("the coordinates (x:1.010, y:0.500) must be between 0.0f & 1.0f."));
    EXPECT_TRUE(log.contains("the name was empty or only contained whitespace"));
}

} // namespace

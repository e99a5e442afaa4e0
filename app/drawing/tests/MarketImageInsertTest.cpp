/*
 * Checks that inserting a market asset requests a PNG of the right size from a loopback market
 * server and places exactly those pixels in the page. The fixture routes the market session to the
 * local server through a property list and registers the session class, and TearDown takes both
 * back. The test builds its asset from the server's JSON, runs the insert command on the main loop
 * until it reports, then checks the request that was sent and the file that was placed.
 */
#include "app/drawing/commands/ImageCommands.h"
#include "app/drawing/commands/ImageOperations.h"
#include "app/drawing/tests/ImageFixtures.h"
#include "kit/assets/TWKAssetComponent.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudServiceSession.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/graphics/testing/PngPixels.h"
#include "platform/net/Reachability.h"
#include "ui/market/browser/VoruzaMarketAsset.h"
#include "ui/market/browser/VoruzaMarketSession.h"
#include "ui/market/testing/MarketServer.h"

using namespace image_testing;

namespace {

class MarketImageInsertTest : public ImagePageTest {
public:
    void SetUp() override
    {
        ImagePageTest::SetUp();
        ns::setReachabilityProvider(reachability);
        const std::string config = (dir / "Configuration.plist").string();
        auto settings =
            ns::Dictionary::create({{VoruzaMarketSession::kProductionURLSetting, ns::Value(server.url("/"))}});
        ASSERT_TRUE(
            ns::PropertyListSerialization::writePropertyList(ns::Value(settings), config, ns::PropertyListFormat::XML));
        // The property list has to be on disk before it is named as the configuration, and both
        // steps come before the session class is registered.
        ns::testing::ConfigurationFile::use(config);
        auth.signIn("user@VoruzaID");
        auth.auth().setEndpoint(1);
        VoruzaMarketSession::registerSessionClass();
    }
    void TearDown() override
    {
        VoruzaCloudServiceSessionRegistry::unregisterSessionClass(VoruzaMarketSession::kServiceType);
        ns::testing::ConfigurationFile::use("");
        ns::setReachabilityProvider(nullptr);
        ImagePageTest::TearDown();
    }

    voruza::testing::MarketServer server;
    voruza::testing::AuthScope auth;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
};

} // namespace

// A market asset of the loopback market reaches the page as its PNG rendition at the page's largest image side.
TEST_F(MarketImageInsertTest, AMarketAssetIsPlacedAsItsPNGRendition)
{
    // The number passed to assetJSON below has to match this id, since the request path and the
    // expected picture are both looked up by it.
    const std::string id = "asset-12";
    auto parsed = ns::JSONSerialization::JSONObjectWithData(server.assetJSON(12));
    ASSERT_TRUE(parsed);
    auto asset = VoruzaMarketAsset::initWithData(parsed->dictionary(), VoruzaCloud::create());
    // The query checked below asks for dimension=width, which fits only an asset wider than it is
    // high. The check stops the test early if the server's sample data ever changes shape.
    ASSERT_GT(asset->previewDimensions().width, asset->previewDimensions().height) << "placed by its width";

    int results = 0;
    std::vector<ns::ErrorPtr> faults;
    ImageCommands::insertMarketImage(
        asset, {1024, 768}, pageFillingView(), {512, 384},
        TWKCommandResponder::withResult([&](const std::any&) { ++results; },
                                        [&](const ns::ErrorPtr& e) { faults.push_back(e); }));
    // A result or a fault ends the wait, so a failed command is reported with its own error text
    // by the next check and not as a timeout.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return results + faults.size() > 0; }));
    ASSERT_TRUE(faults.empty()) << faults.front()->description();
    drainTasks();

    const auto sent = server.lastRequest("/api/v1/market/assets/" + id + "/rendition");
    ASSERT_TRUE(sent);
    // The size is the larger side of the 1024 by 768 page passed to the command, and it is asked
    // for along the asset's longer side.
    EXPECT_EQ(sent->rawQuery, "format=png&dimension=width&size=1024");
    const std::vector<std::string> names = imageComponents();
    ASSERT_EQ(names.size(), 1u);
    const std::string placed = *document->getComponent(names[0])->filePath();
    const auto png = cg::testing::PngPixels::read(placed);
    // The server's bytes and the placed file, both read back by libpng.
    const std::string servedPath = (dir / "served.png").string();
    // The expected bytes are generated from the same id, format, dimension and size as the query,
    // so a request with other parameters would not match them.
    const std::string bytes = voruza::testing::MarketServer::renditionBytes(id, "png", "width", 1024);
    ASSERT_TRUE(ns::Data::fromString(bytes).writeToFile(servedPath, true));
    const auto served = cg::testing::PngPixels::read(servedPath);
    // Rules out a picture that failed to decode before the two files are compared with each other.
    ASSERT_GT(served.width, 0);
    EXPECT_EQ(png.width, 1024);
    EXPECT_EQ(png.width, served.width);
    EXPECT_EQ(png.height, served.height);
    EXPECT_TRUE(png.rgba == served.rgba) << "the placed pixels are the served ones";
    const auto colour = voruza::testing::MarketServer::colourOf(id);
    // The centre lies at column 1024 / 2 = 512, and the alpha of 255 is expected because colourOf
    // supplies only the three colour channels.
    EXPECT_EQ(png.at(png.width / 2, png.height / 2), (std::array<int, 4>{colour[0], colour[1], colour[2], 255}));
    if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
        fs::copy_file(placed, fs::path(out) / "market-asset-placed.png", fs::copy_options::overwrite_existing);
}

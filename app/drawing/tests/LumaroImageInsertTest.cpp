/*
 * Checks that a photo from a loopback photo service lands in a page with the pixels that were
 * served, and that an asset lacking the needed rendition ends in an error. The fixture points the
 * photo session at the local server through a property list, signs a user in and registers the
 * session class before a test asks for a photo. A test fetches the asset with photo() and hands it
 * to insert(), which runs the main loop until the command's responder has reported into a Heard.
 * Registration, configuration and reachability outlive a single test object, so TearDown undoes
 * them.
 */
#include "app/drawing/commands/ImageCommands.h"
#include "app/drawing/commands/ImageOperations.h"
#include "app/drawing/tests/ImageFixtures.h"
#include "kit/assets/TWKAssetComponent.h"
#include "model/assets/photo/VoruzaPhotoAsset.h"
#include "model/assets/photo/VoruzaPhotoCatalog.h"
#include "model/assets/photo/VoruzaPhotoSession.h"
#include "model/assets/testing/PhotoServiceServer.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudServiceSession.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/graphics/testing/PngPixels.h"
#include "platform/net/Reachability.h"

#include <thread>

using namespace image_testing;

namespace {

// The server's catalog, the asset lookups and the expected request path all use this one
// identifier, so they have to agree on it.
const std::string kCatalog = "0123456789abcdef0123456789abcdef";

class LumaroImageInsertTest : public ImagePageTest {
public:
    void SetUp() override
    {
        ImagePageTest::SetUp();
        ns::setReachabilityProvider(reachability);
        const std::string config = (dir / "Configuration.plist").string();
        auto settings =
            ns::Dictionary::create({{VoruzaPhotoSession::kProductionURLSetting, ns::Value(server.url("/"))}});
        // A fatal failure here leaves SetUp at once; GoogleTest then skips the test body but still
        // runs TearDown.
        ASSERT_TRUE(
            ns::PropertyListSerialization::writePropertyList(ns::Value(settings), config, ns::PropertyListFormat::XML));
        ns::testing::ConfigurationFile::use(config);
        auth.signIn("user@VoruzaID");
        auth.auth().setEndpoint(1);
        VoruzaPhotoSession::registerSessionClass();
        server.addCatalog(kCatalog, "Lumaro", "lumaro");
    }
    void TearDown() override
    {
        VoruzaCloudServiceSessionRegistry::unregisterSessionClass(VoruzaPhotoSession::kServiceType);
        (void)VoruzaCommonCache::sharedCache()->removeCache(VoruzaPhotoSessionCacheID); // the next test starts afresh
        ns::testing::ConfigurationFile::use("");
        ns::setReachabilityProvider(nullptr);
        ImagePageTest::TearDown();
    }

    // The server's photo, read through the photo session as the browser reads it.
    VoruzaPhotoAsset::Ptr photo(const std::string& guid)
    {
        auto catalog = VoruzaPhotoCatalog::initWithName(std::string("Lumaro"), kCatalog, cloud);
        VoruzaPhotoAsset::Ptr asset;
        ns::ErrorPtr error;
        // The fetch runs on a thread of its own that is joined at once, so the locals captured by
        // reference outlive it, and asset and error can be read afterwards without a lock.
        std::thread([&] {
            asset = VoruzaPhotoSession::sessionOf(cloud)->getAssetWithUUID(guid, catalog, nullptr, 0, &error);
        }).join();
        // The message is evaluated only on failure, so a null error is not dereferenced. The check
        // does not stop the test; callers have to test the returned pointer.
        EXPECT_FALSE(error) << error->description();
        return asset;
    }
    struct Heard {
        int results = 0;
        std::vector<ns::ErrorPtr> faults;
    };
    void insert(const VoruzaPhotoAsset::Ptr& asset, Heard& heard)
    {
        ImageCommands::insertLumaroImage(
            asset, {1024, 768}, pageFillingView(), {512, 384},
            TWKCommandResponder::withResult([&](const std::any&) { ++heard.results; },
                                            [&](const ns::ErrorPtr& e) { heard.faults.push_back(e); }));
        // Either outcome ends the wait: a result makes the sum 1 + 0, a fault 0 + 1. A refused
        // insertion therefore shows up as a fault and not as a timeout.
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return heard.results + heard.faults.size() > 0; }));
        drainTasks();
    }

    voruza::testing::PhotoServiceServer server;
    voruza::testing::AuthScope auth;
    std::shared_ptr<VoruzaCloud> cloud = VoruzaCloud::create();
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
};

} // namespace

// A photo of the loopback photo service reaches the page as its "2048" rendition's pixels.
TEST_F(LumaroImageInsertTest, APhotoIsPlacedAsIts2048Rendition)
{
    server.addPhoto(kCatalog, "p1", "lake.jpg", {64, 40, 30, 110, 190});
    auto asset = photo("p1");
    ASSERT_TRUE(asset);
    Heard heard;
    insert(asset, heard);
    ASSERT_TRUE(heard.faults.empty()) << heard.faults.front()->description();
    EXPECT_EQ(heard.results, 1);
    EXPECT_TRUE(server.lastRequest("/v1.0/catalogs/" + kCatalog + "/assets/p1/revisions/revp1/renditions/2048"));

    const std::vector<std::string> names = imageComponents();
    ASSERT_EQ(names.size(), 1u);
    const std::string placed = *document->getComponent(names[0])->filePath();
    const auto png = cg::testing::PngPixels::read(placed);
    // The server's bytes and the placed file, both read back by libpng.
    const std::string servedPath = (dir / "served.png").string();
    ASSERT_TRUE(ns::Data::fromString(server.picturePNG(kCatalog, "p1")).writeToFile(servedPath, true));
    const auto served = cg::testing::PngPixels::read(servedPath);
    // The known width proves that the served picture was decoded; without it, the comparisons
    // below could also hold between two empty images.
    ASSERT_EQ(served.width, 64);
    EXPECT_EQ(png.width, served.width);
    EXPECT_EQ(png.height, served.height);
    EXPECT_TRUE(png.rgba == served.rgba) << "the placed pixels are the served ones";
    // The last three numbers given to addPhoto return as the centre pixel, here at column 64 / 2 =
    // 32, with full alpha.
    EXPECT_EQ(png.at(png.width / 2, png.height / 2), (std::array<int, 4>{30, 110, 190, 255}));
    if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
        fs::copy_file(placed, fs::path(out) / "lumaro-photo-placed.png", fs::copy_options::overwrite_existing);

    // A photo without a "2048" rendition places nothing and ends with an error.
    auto bare =
        VoruzaPhotoAsset::initWithName(std::string("bare.jpg"), std::string("p1"),
                                       VoruzaPhotoCatalog::initWithName(std::string("Lumaro"), kCatalog, cloud));
    Heard refused;
    // This asset names the same "p1" that the server knows, but it was built by hand and not
    // fetched through the session, so it carries no rendition list from there.
    insert(bare, refused);
    EXPECT_EQ(refused.results, 0);
    ASSERT_EQ(refused.faults.size(), 1u);
    EXPECT_EQ(refused.faults[0]->code(), 0);
    // The one component is the photo placed earlier, so the refused insertion has added nothing.
    EXPECT_EQ(imageComponents().size(), 1u);
}

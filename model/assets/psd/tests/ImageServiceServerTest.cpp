/*
 * Runs the image session end to end against a loopback image service that works on the files of a
 * scripted storage server. A configuration file written for the test leads the session to that
 * service, ImageMagick makes the PSDs, and a separate script provides the expected descriptions
 * and layer images. Session calls answer through a handler, so tests pass the answer through a
 * Handed object and block on it. One test stands apart from the fixture and puts a self-signed TLS
 * server in the service's place.
 */
#include "model/assets/psd/imageservice/VoruzaImageSession.h"
#include "platform/foundation/testing/SharedInstance.h"

#include "model/assets/psd/preview/VoruzaPSDPreview.h"
#include "model/assets/psd/testing/ImageServiceTestServer.h"
#include "platform/graphics/testing/PngPixels.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/testing/ScriptedStorageServer.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/Reachability.h"
#include "platform/net/URLError.h"
#include "platform/net/testing/TestServer.h"

#include "PSDTestSupport.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <thread>

using namespace psdtest;
using voruza::testing::ImageServiceFault;
using voruza::testing::ImageServiceTestServer;
using voruza::testing::ScriptedStorageServer;

namespace {

// Carries the two handler arguments as one value. Both stay null in a default Outcome, which await
// returns when no answer came.
struct Outcome {
    VoruzaImageOperation::Ptr result;
    ns::ErrorPtr error;
};

// Just the production address leads to a server of the test. The other two use the reserved
// .invalid domain, which does not resolve, so picking the wrong entry shows up as a failure. Call
// this before asking for a session, as both users here do.
void configure(const TempDir& dir, const std::string& productionURL)
{
    auto config = ns::Dictionary::create({{"FallbackImageServiceProductionURL", ns::Value(productionURL)},
                                          {"FallbackImageServiceStagingURL", ns::Value("https://stage.invalid/")},
                                          {"FallbackImageServiceExperimentalURL", ns::Value("https://labs.invalid")}});
    EXPECT_TRUE(ns::PropertyListSerialization::writePropertyList(ns::Value(config), dir / "Configuration.plist",
                                                                 ns::PropertyListFormat::XML));
    ns::testing::ConfigurationFile::use(dir / "Configuration.plist");
}

// The session against the loopback image service over the scripted storage server's files.
class ImageServiceServerTest : public ::testing::Test {
protected:
    ImageServiceServerTest()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::testing::FileRoots::use(dir.path());
        ns::setReachabilityProvider(reachability);
        storage.enableStore();
        // The service has to be running before configure, which writes its base address into the
        // configuration file. The session comes last, when address, sign-in and endpoint are all
        // set.
        service.start();
        configure(dir, service.baseURL());
        auth.signIn("user@VoruzaID", "token-1");
        auth.auth().setEndpoint(1);
        session = VoruzaImageSession::sessionForCloudEndpoint(nullptr);
    }
    ~ImageServiceServerTest() override
    {
        // The shared session is dropped before its service stops and before the configuration and
        // file roots it was built on are reset.
        ns::testing::SharedInstance<VoruzaImageSession>::drop();
        service.stop();
        ns::testing::ConfigurationFile::use("");
        ns::setReachabilityProvider(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
    }
    // An ImageMagick PSD of two labelled, offset layers, stored at `href`.
    std::string storeImageMagickPSD(const std::string& href)
    {
        // Starts at a value that is not success, so the check below cannot pass unless the run
        // reports a status.
        int status = -1;
        const std::string file = dir / "im.psd";
        // Red is 40x30 at +10+20 and blue 30x30 at +120+50 on a 200x100 canvas; later checks rely
        // on these numbers. The labels become the layer names.
        std::string made = ns::testing::run(
            // A canvas all but white: over pure white ImageMagick writes a grey PSD.
            "convert-im6.q16 -size 200x100 'xc:rgb(255,255,254)' \\( -size 40x30 xc:red -set label Red -repage +10+20 "
            "\\) "
            "\\( -size 30x30 xc:blue -set label Blue -repage +120+50 \\) '" +
                file + "' 2>&1",
            &status);
        EXPECT_EQ(status, 0) << made;
        storage.storeFile(href, readFile(file), "e1");
        // The local copy is returned as well, so that the peer script can read the same bytes the
        // service gets from storage.
        return file;
    }
    static VoruzaImageSession::Resource stored(const std::string& href)
    {
        auto item = VoruzaStorageResourceItem::create();
        item->setHref(href);
        return item;
    }
    // Turns a handler-style call into a blocking one. Start is called at once with the handler, so
    // lambdas that capture the caller's locals by reference stay valid.
    template <class Start> Outcome await(Start start)
    {
        Handed<Outcome> done;
        start([hand = done.hand()](const VoruzaImageOperation::Ptr& result, const ns::ErrorPtr& error) {
            hand({result, error});
        });
        return done.take().value_or(Outcome{});
    }
    Outcome describe(const std::string& href, const std::string& out)
    {
        auto output = VoruzaImageOutputParameters::create();
        output->disposition = 1;
        output->path = out;
        return await(
            [&](auto handler) { session->describePSD(stored(href), ns::Value(), output, 4, nullptr, handler); });
    }
    // Gives one line per image in the PSD as label, x, y, width and height, for example Ours
    // A|+10|+20|40|30. The merged picture comes first with an empty label. Error output is
    // discarded, so a failed run shows up as lines that do not match.
    std::vector<std::string> identify(const std::string& psd)
    {
        std::string listed =
            ns::testing::run("identify-im6.q16 -format '%[label]|%X|%Y|%w|%h\\n' '" + psd + "' 2>/dev/null");
        std::vector<std::string> lines;
        std::istringstream in(listed);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    ns::testing::ManualClockScope clock;
    TempDir dir;
    voruza::testing::AuthScope auth;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    // Declared before the service, which is built over it; members are destroyed in reverse, so
    // the storage also outlives the service.
    ScriptedStorageServer storage;
    ImageServiceTestServer service{storage};
    VoruzaImageSession::Ptr session;
};

TEST_F(ImageServiceServerTest, DescribeAndRenderComeFromTheStoredPSD)
{
    const std::string file = storeImageMagickPSD("/files/im.psd");
    int status = -1;
    // The script writes its own description and layer images of the same file into peer, and these
    // serve as the expected bytes.
    tool("psd_describe.py", "'" + file + "' '" + (dir / "peer") + "'", &status);
    ASSERT_EQ(status, 0);

    // The href has no leading slash here although the file was stored under /files/im.psd; both
    // forms have to lead to the same file.
    auto described = describe("files/im.psd", dir / "preview.json");
    ASSERT_TRUE(described.result) << detailsOf(described.error);
    EXPECT_EQ(readFile(dir / "preview.json"), readFile(dir / "peer/preview.json"));
    ns::ErrorPtr error;
    auto preview = VoruzaPSDPreview::psdPreviewFromFile(dir / "preview.json", "im.psd", &error);
    ASSERT_TRUE(preview && preview->layerNodes()) << detailsOf(error);
    ASSERT_EQ(preview->layerNodes()->size(), 2u);
    // Ids are taken from the description and not assumed, since the output paths, the request and
    // the peer's file names are all built from them.
    const long red = (*preview->layerNodes())[0]->layerId().integerValue();
    const long blue = (*preview->layerNodes())[1]->layerId().integerValue();

    auto output = VoruzaImageOutputParameters::create();
    output->disposition = 1;
    // Each image finds its file through the layer id written as decimal text.
    output->paths =
        ns::Dictionary::create({{std::to_string(red), dir / "red.png"}, {std::to_string(blue), dir / "blue.png"}});
    auto rendered = await([&](auto handler) {
        session->render(stored("files/im.psd"), ns::Value(), ns::Value(), ns::Value(), ns::Value(), ns::Value(),
                        std::nullopt, ns::Value(), ns::Value(), ns::Value(), ns::Value(),
                        std::vector<ns::Value>{red, blue}, 0, output, 4, nullptr, handler);
    });
    ASSERT_TRUE(rendered.result) << detailsOf(rendered.error);
    EXPECT_EQ(readFile(dir / "red.png"), readFile(dir / ("peer/layer" + std::to_string(red) + ".png")));
    EXPECT_EQ(readFile(dir / "blue.png"), readFile(dir / ("peer/layer" + std::to_string(blue) + ".png")));
    // Both layers must travel in one render call, in the order asked for, and not in one call
    // each.
    EXPECT_EQ(service.renderedLayers(), (std::vector<std::vector<long>>{{red, blue}}));
    auto sent = service.requestsTo("render");
    ASSERT_EQ(sent.size(), 1u);
    // The ids go out as one string joined by a comma and a space: ids 1 and 2 would read "1, 2".
    EXPECT_NE(sent[0].body.find("\"exportLayerIDs\":\"" + std::to_string(red) + ", " + std::to_string(blue) + "\""),
              std::string::npos)
        << sent[0].body;

    // Naming no layer, the render is the document's picture at the width asked: half size, red and blue where their
    // layers halve to.
    output->paths = ns::Dictionary::create({{"path", dir / "whole.png"}});
    auto whole = await([&](auto handler) {
        session->render(stored("files/im.psd"), ns::Value(), ns::Value(), ns::Value(), 100, ns::Value(), std::nullopt,
                        ns::Value(), ns::Value(), ns::Value(), ns::Value(), std::nullopt, 0, output, 4, nullptr,
                        handler);
    });
    ASSERT_TRUE(whole.result) << detailsOf(whole.error);
    const auto picture = cg::testing::PngPixels::read(dir / "whole.png");
    ASSERT_EQ(picture.width, 100);
    ASSERT_EQ(picture.height, 50);
    // At half size red covers x 5 to 25 and y 10 to 25, and blue x 60 to 75 and y 25 to 40, so
    // both points lie well inside. The third point shows bare canvas, whose 254 blue is the value
    // given to ImageMagick.
    EXPECT_EQ(picture.at(15, 20), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(picture.at(67, 32), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(picture.at(2, 2), (std::array<int, 4>{255, 255, 254, 255}));
    EXPECT_EQ(service.renderedLayers().back(), std::vector<long>{});
}

TEST_F(ImageServiceServerTest, AManifestPutRebuildsThePSDInStorage)
{
    // Our composite: the peer's manifest of a PSD with its layers renamed, components stored beside it.
    const std::string file = storeImageMagickPSD("/files/source.psd");
    int status = -1;
    tool("psd_describe.py", "'" + file + "' '" + (dir / "peer") + "'", &status);
    ASSERT_EQ(status, 0);
    auto manifest = ns::JSONSerialization::JSONObjectWithData(readFile(dir / "peer/manifest"));
    ASSERT_TRUE(manifest && manifest->dictionary());
    // The layers are not at the top of the manifest: they are the children of its first child.
    auto layers = manifest->dictionary()->objectForKey("children").array()->objectAtIndex(0).dictionary();
    std::vector<std::string> names = {"Ours A", "Ours B"};
    std::size_t n = 0;
    for (const auto& layer : *layers->objectForKey("children").array()) {
        // Changes the manifest in place, so the new names are in the JSON serialised below.
        // names.at would throw if there were more than two layers.
        layer.dictionary()->setObject(names.at(n++), "name");
        for (const auto& component : *layer.dictionary()->objectForKey("components").array()) {
            // Storage keeps components under their ids.
            const std::string path = *component.dictionary()->objectForKey("path").string();
            const std::string id = *component.dictionary()->objectForKey("id").string();
            // The peer's file is read by its path but stored by its id, in the same folder that
            // updatePSD is given as the place of the components.
            storage.storeFile("/assets/psd/77/" + id, readFile(dir / ("peer/" + path)), "c" + id);
        }
    }
    auto upload = VoruzaStorageResourceItem::create();
    upload->setData(ns::Data::fromString(*ns::JSONSerialization::dataWithJSONObject(*manifest)));

    Handed<std::pair<VoruzaImageSession::ResourcePtr, ns::ErrorPtr>> done;
    session->updatePSD("/files/ours.psd", upload, "/assets/psd/77", false, 4, nullptr,
                       [hand = done.hand()](const auto& resource, const ns::ErrorPtr& error) {
                           hand({resource, error});
                       });
    auto answered = done.take();
    ASSERT_TRUE(answered);
    auto [updated, error] = *answered;
    ASSERT_TRUE(updated) << detailsOf(error);
    ASSERT_TRUE(storage.storedFile("/files/ours.psd"));
    // ImageMagick needs a file on disk, so the stored bytes are written out first.
    writeFile(dir / "ours.psd", *storage.storedFile("/files/ours.psd"));
    // Names have changed while offsets and sizes match the source, which shows that the PSD was
    // rebuilt from the edited manifest and the stored components.
    EXPECT_EQ(identify(dir / "ours.psd"),
              (std::vector<std::string>{"|+0|+0|200|100", "Ours A|+10|+20|40|30", "Ours B|+120|+50|30|30"}));

    // The GET gives the stored PSD's manifest with its etag; a stale etag is refused.
    auto read = VoruzaStorageResourceItem::create();
    ns::ErrorPtr readError;
    ASSERT_TRUE(session->getManifest(read, "/files/ours.psd", "/assets/psd/77", 4, &readError)) << detailsOf(readError);
    EXPECT_EQ(read->etag(), updated->etag());
    EXPECT_NE(read->data()->toString().find("\"Ours B\""), std::string::npos);
    // The manifest just read is sent back otherwise unchanged, so the etag is the one reason to
    // refuse it.
    read->setEtag(std::string("stale"));
    Handed<ns::ErrorPtr> refused;
    session->updatePSD("/files/ours.psd", read, "/assets/psd/77", false, 4, nullptr,
                       [hand = refused.hand()](const auto&, const ns::ErrorPtr& e) { hand(e); });
    // An answer that never came and an answer without an error both turn into null here, and the
    // assertion rejects either.
    auto refusal = refused.take().value_or(nullptr);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(service.requestsTo("manifest").back().headers.at("if-match"), "stale");

    // Without a precondition the PSD there is a conflict, as in storage, and stays as it was.
    const std::string kept = *storage.storedFile("/files/ours.psd");
    // The same manifest without an etag, so the request goes out with no if-match header.
    auto plain = VoruzaStorageResourceItem::create();
    plain->setData(ns::Data::fromString(*ns::JSONSerialization::dataWithJSONObject(*manifest)));
    Handed<ns::ErrorPtr> conflicted;
    session->updatePSD("/files/ours.psd", plain, "/assets/psd/77", false, 4, nullptr,
                       [hand = conflicted.hand()](const auto&, const ns::ErrorPtr& e) { hand(e); });
    ASSERT_TRUE(conflicted.take().value_or(nullptr));
    EXPECT_FALSE(service.requestsTo("manifest").back().headers.count("if-match"));
    EXPECT_EQ(storage.storedFile("/files/ours.psd"), std::optional<std::string>(kept));

    // A name with a space is kept under its path as sent, where storage's own GET of that file looks.
    Handed<ns::ErrorPtr> spaced;
    session->updatePSD("/files/our copy.psd", plain, "/assets/psd/77", false, 4, nullptr,
                       [hand = spaced.hand()](const auto&, const ns::ErrorPtr& e) { hand(e); });
    // Success is a null error here, so whether an answer came is checked on its own. Falling back
    // to null, as above, would let a lost answer pass for success.
    auto spacedAnswer = spaced.take();
    ASSERT_TRUE(spacedAnswer);
    const ns::ErrorPtr spacedError = *spacedAnswer;
    EXPECT_FALSE(spacedError) << detailsOf(spacedError);
    // The space is stored as %20, and no second copy may sit under the unescaped name.
    EXPECT_TRUE(storage.storedFile("/files/our%20copy.psd"));
    EXPECT_FALSE(storage.storedFile("/files/our copy.psd"));
}

TEST_F(ImageServiceServerTest, FaultsTable)
{
    storeImageMagickPSD("/files/im.psd");
    struct Case {
        const char* name;
        ImageServiceFault fault;
        bool succeeds;
    };
    // Each variable changes one setting from the default, so a row tests a single deviation; the
    // plain row shows that the default succeeds.
    ImageServiceFault quoted;
    quoted.quotedBoundary = true;
    ImageServiceFault hostile;
    hostile.hostileContentId = "../escaped";
    // A status the HTTP service does not retry (its retries of 5xx wait on the clock).
    ImageServiceFault refused;
    refused.status = 400;
    ImageServiceFault dropped;
    dropped.dropsConnection = true;
    const Case cases[] = {
        {"plain", {}, true},     {"a quoted boundary", quoted, true},      {"a hostile content id", hostile, false},
        {"400", refused, false}, {"a dropped connection", dropped, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Armed again in each round for the introspect call that describe is about to make.
        service.failNext("introspect", c.fault);
        // Every row has a folder of its own, so a file left by one cannot satisfy the check of
        // another.
        const std::string out = dir / (std::string("out/") + c.name);
        std::filesystem::create_directories(out);
        auto outcome = describe("files/im.psd", out + "/preview.json");
        EXPECT_EQ(bool(outcome.result), c.succeeds) << detailsOf(outcome.error);
        // A failed call must leave no file at the output path, not even a partial one.
        EXPECT_EQ(std::filesystem::exists(out + "/preview.json"), c.succeeds);
        // The id ../escaped, taken from the row's own folder out/name, would land exactly here.
        EXPECT_FALSE(std::filesystem::exists(dir / "out/escaped"));
    }
}

TEST_F(ImageServiceServerTest, HeldAnswersWaitForTheTest)
{
    storeImageMagickPSD("/files/im.psd");
    ImageServiceFault held;
    held.held = true;
    // Armed before the call, since the session may reach the service as soon as describePSD
    // starts.
    service.failNext("introspect", held);
    auto output = VoruzaImageOutputParameters::create();
    output->disposition = 1;
    output->path = dir / "held.json";
    Handed<Outcome> done;
    // Called directly and not through describe, which would block for an answer while the service
    // is still holding it back.
    session->describePSD(stored("files/im.psd"), ns::Value(), output, 4, nullptr,
                         [hand = done.hand()](const VoruzaImageOperation::Ptr& result, const ns::ErrorPtr& error) {
                             hand({result, error});
                         });
    // Waits until the request has reached the service. Without this, finding no answer could
    // simply mean that nothing had been sent yet.
    EXPECT_TRUE(service.waitUntilHeld());
    EXPECT_FALSE(done.isHanded()) << "answered while held";
    service.release();
    auto outcome = done.take().value_or(Outcome{});
    EXPECT_TRUE(outcome.result) << detailsOf(outcome.error);
}

// The session trusts only verified certificates: a self-signed loopback TLS service is refused before any
// operation reaches it.
TEST(ImageServiceTLS, ASelfSignedServiceIsRefused)
{
    // Does by hand what the fixture does, because the production address has to lead to the TLS
    // server made in this test.
    TempDir dir;
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    ns::testing::FileRoots::use(dir.path());
    auto reachability = std::make_shared<ns::SettableReachabilityProvider>();
    ns::setReachabilityProvider(reachability);
    ASSERT_TRUE(makeLoopbackCertificate(dir.path()));
    httplib::SSLServer tls((dir / "cert.pem").c_str(), (dir / "key.pem").c_str());
    closeEachConnectionAfterItsAnswer(tls);
    // Atomic because the handler runs on the server's threads while the test reads the count from
    // its own.
    std::atomic<int> reached{0};
    tls.Post(R"(/api/(\w+))", [&](const httplib::Request&, httplib::Response& res) {
        ++reached;
        res.status = 500;
    });
    const int port = tls.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { tls.listen_after_bind(); });
    // The port is bound already, but the session must not be used before the server is running.
    while (!tls.is_running())
        std::this_thread::yield();
    // The path /api matches the route registered above, so a request that got past the handshake
    // would be counted.
    configure(dir, "https://127.0.0.1:" + std::to_string(port) + "/api");
    voruza::testing::AuthScope auth;
    auth.signIn("user@VoruzaID", "token-1");
    auth.auth().setEndpoint(1);

    auto session = VoruzaImageSession::sessionForCloudEndpoint(nullptr);
    ASSERT_TRUE(session);
    auto image = VoruzaStorageResourceItem::create();
    image->setHref(std::string("files/a.png"));
    auto output = VoruzaImageOutputParameters::create();
    output->disposition = 1;
    output->path = dir / "out.png";
    Handed<ns::ErrorPtr> done;
    session->autoTone(
        image, false, false, output, 4, nullptr,
        [hand = done.hand()](const VoruzaImageOperation::Ptr&, const ns::ErrorPtr& error) { hand(error); });
    auto error = done.take().value_or(nullptr);
    ASSERT_TRUE(error);
    // A network failure whose cause is the URL layer's refusal of the certificate.
    EXPECT_EQ(error->domain(), VoruzaNetworkErrorDomain);
    EXPECT_EQ(error->code(), VoruzaNetworkErrorNetworkFailure);
    // The session wraps the cause in a network error of its own, so the certificate refusal has to
    // be looked up one level down.
    ASSERT_TRUE(error->underlyingError());
    EXPECT_EQ(error->underlyingError()->domain(), ns::kURLErrorDomain);
    EXPECT_EQ(error->underlyingError()->code(), ns::kURLErrorServerCertificateUntrusted);
    EXPECT_EQ(reached.load(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.png"));

    // The session goes before its server, and the server stops before the join, since its thread
    // runs until then. The global settings are put back last so that later tests start from the
    // defaults.
    ns::testing::SharedInstance<VoruzaImageSession>::drop();
    tls.stop();
    thread.join();
    ns::testing::ConfigurationFile::use("");
    ns::setReachabilityProvider(nullptr);
    ns::UserDefaults::resetStandardUserDefaults();
    ns::testing::FileRoots::use("");
    ns::Bundle::setMainBundlePath("");
}

} // namespace

/*
 * Checks how PSD selections survive a keyed archive, and how a drawing is created through the
 * image service from a stored composite. The archive test needs no server: it writes the bytes to
 * disk, lets python list the fields they hold, then decodes them and compares. The creation tests
 * share a fixture in which a scripted storage server and an image service test server work over
 * one store, so a document the service writes can be looked up in storage. The service answers
 * through callbacks, so these tests turn the main loop until one has been counted, and hold an
 * answer back when they need to look at a creation still under way.
 */
#include "PSDTestSupport.h"

#include "model/assets/VoruzaAssetFolder.h"
#include "model/assets/psd/files/VoruzaAssetLinovarFile.h"
#include "model/assets/psd/files/VoruzaAssetPSDFile.h"
#include "model/assets/psd/imageservice/VoruzaImageSession.h"
#include "model/assets/psd/composites/VoruzaPSDComposite.h"
#include "model/assets/psd/layers/VoruzaPSDLayerNode.h"
#include "model/assets/psd/layers/VoruzaPSDMutableLayerNode.h"
#include "model/assets/psd/preview/VoruzaPSDPreview.h"
#include "model/assets/psd/preview/VoruzaSelectionPSD.h"
#include "model/assets/psd/testing/ImageServiceTestServer.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "model/storage/testing/ScriptedStorageServer.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/objects/Progress.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/net/Reachability.h"

#include <gtest/gtest.h>

namespace {

using namespace psdtest;
using voruza::testing::ImageServiceFault;
using voruza::testing::ImageServiceTestServer;
using voruza::testing::ScriptedStorageServer;

// Archives of a selection as python3's plistlib reads them: the root object's class and sorted field names, and
// those of its "layer" object.
std::string plistShape(const TempDir& dir, const ns::Data& archive)
{
    // The script opens the archive by its path, so the bytes go to disk first. Each call
    // overwrites the same file, which works because the script has ended before the function
    // returns.
    writeFile(dir / "selection.plist", archive.toString());
    // Prints one line for the root object, and a second one when the root has a field called
    // "layer". A file selection keeps its layers under another name and so gives one line. With no
    // fields the join is empty and the line is the class name followed by a space.
    return python(dir, R"(
import plistlib, sys
top = plistlib.load(open(sys.argv[1], 'rb'))['$top']
def shape(entry):
    return entry['$class'] + ' ' + ','.join(sorted(entry['$fields']))
print(shape(top))
if 'layer' in top['$fields']:
    print(shape(top['$fields']['layer']))
)",
                  "'" + (dir / "selection.plist") + "'");
}

TEST(PSDSelections, ALayerSelectionArchivesItsLayerOnlyAndAFileSelectionItsThreeParts)
{
    TempDir dir;
    // This is the one registration the test makes, and it comes before both kinds of selection are
    // decoded.
    VoruzaSelectionAssetPSDFile::registerArchiveClasses();
    auto node = VoruzaPSDLayerNode::createManifestNodeWithName(std::string("Sky"), VoruzaPSDLayerTypePixels);
    // The id goes straight into the manifest node under its key, and the layer node reads it from
    // there: the 7 set here is the 7 expected from layerId() after decoding.
    node->setValue(ns::Value(7), "psd#layerId");
    auto layer = std::make_shared<VoruzaSelectionPSDLayer>(VoruzaPSDLayerNode::layerNodeWithManifestNode(node));
    // The bounds are set to something other than the default on purpose. With an empty rectangle
    // here, the check after decoding would pass whether or not the bounds were archived.
    layer->setBounds(cg::Rect(10, 20, 30, 40));

    ns::ErrorPtr error;
    auto archived = ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(layer), &error);
    ASSERT_TRUE(archived) << detailsOf(error);
    // The second line is there because the root has a "layer" field. No bounds appear among the
    // root's fields, which agrees with the empty rectangle found after decoding.
    EXPECT_EQ(plistShape(dir, *archived), "VoruzaSelectionPSDLayer layer\nVoruzaPSDLayerNode node\n");
    auto back = ns::KeyedUnarchiver::unarchiveObjectWithData(*archived);
    ASSERT_TRUE(back);
    auto restored = back->objectAs<VoruzaSelectionPSDLayer>();
    ASSERT_TRUE(restored && restored->layer());
    EXPECT_EQ(restored->layer()->name(), std::optional<std::string>("Sky"));
    EXPECT_EQ(restored->layer()->layerId().integerValue(), 7);
    EXPECT_EQ(restored->layer()->type(), VoruzaPSDLayerTypePixels);
    EXPECT_EQ(restored->bounds(), cg::Rect()) << "the bounds are not archived";

    // The file selection: composite, comp and layers come back, the PSD file does not.
    auto composite = VoruzaPSDComposite::compositeWithName("Sky.psd", dir / "sky", cg::Rect(0, 0, 64, 48));
    ASSERT_TRUE(composite->commitChangesWithError(&error)) << detailsOf(error);
    auto comp = std::make_shared<VoruzaPSDPreviewLayerComp>(ns::Dictionary::create({{"id", 3}, {"name", "Night"}}));
    auto file = std::make_shared<VoruzaAssetPSDFile>();
    VoruzaSelectionAssetPSDFile picked(file, composite, comp, VoruzaSelectionAssetPSDFile::Layers{layer});
    // Shows that the selection does hold the file before it is archived, so the missing file after
    // decoding is the archive's doing and not the constructor's.
    EXPECT_EQ(picked.selectedItem(), file);
    // The archiver is given a shared object, so the local selection is copied into one.
    archived = ns::KeyedArchiver::archivedDataWithRootObject(
        ns::Archivable(std::make_shared<VoruzaSelectionAssetPSDFile>(picked)), &error);
    ASSERT_TRUE(archived) << detailsOf(error);
    EXPECT_EQ(plistShape(dir, *archived), "VoruzaSelectionAssetPSDFile layer_comp,layer_selections,psd_composite\n");
    back = ns::KeyedUnarchiver::unarchiveObjectWithData(*archived);
    ASSERT_TRUE(back);
    auto again = back->objectAs<VoruzaSelectionAssetPSDFile>();
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->selectedItem());
    ASSERT_TRUE(again->composite());
    // The decoded composite is another object, so the two are compared by the path they stand on.
    EXPECT_EQ(again->composite()->dcxComposite()->path(), composite->dcxComposite()->path());
    ASSERT_TRUE(again->layerComp());
    EXPECT_EQ(again->layerComp()->name(), std::optional<std::string>("Night"));
    ASSERT_TRUE(again->layerSelections());
    ASSERT_EQ(again->layerSelections()->size(), 1u);
    EXPECT_EQ(again->layerSelections()->front()->layer()->name(), std::optional<std::string>("Sky"));

    // A plain pick has none of the three, and the archive says so.
    VoruzaSelectionAssetPSDFile plain(file, nullptr, nullptr, std::nullopt);
    archived = ns::KeyedArchiver::archivedDataWithRootObject(
        ns::Archivable(std::make_shared<VoruzaSelectionAssetPSDFile>(plain)), &error);
    ASSERT_TRUE(archived);
    // The space before the line break is what an empty field list leaves: parts that are absent
    // are left out of the archive, not written as nulls.
    EXPECT_EQ(plistShape(dir, *archived), "VoruzaSelectionAssetPSDFile \n");
}

// Storage and the image service over one store, a signed-in user, a cloud with both services.
class LinovarFileTest : public ::testing::Test {
protected:
    // The order matters: the roots and the sign-in come before anything that makes a session, the
    // service is started before its address is written to the configuration, and the session
    // classes are registered before the cloud is asked for a session.
    LinovarFileTest()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::setReachabilityProvider(reachability);
        ns::testing::FileRoots::use(roots.path());
        auth.signIn("user@VoruzaID", "token-1");
        auth.auth().setEndpoint(1);
        storage.enableStore();
        storage.storeDirectory("/files");
        storage.storeDirectory("/files/Docs");
        storage.storeDirectory("/assets/psd");
        storage.storeDirectory("/assets/psd/abc");
        storage.storeFile("/assets/psd/abc/manifest", R"({"id": "abc"})", "m1");
        endpoint = VoruzaCloudEndpoint::create();
        endpoint->setServiceType(4);
        // The four schemas lead to the same scripted server, so a storage request lands there
        // whichever of them it uses.
        for (const char* id : {"files", "archive", "assets", "libraries"})
            endpoint->addServiceSchemaId(id, ns::URL::URLWithString(storage.baseURL()));
        service.start();
        // The other two addresses use the reserved "invalid" domain, which does not resolve, so a
        // request for the wrong environment fails instead of reaching some host.
        auto config =
            ns::Dictionary::create({{"FallbackImageServiceProductionURL", ns::Value(service.baseURL())},
                                    {"FallbackImageServiceStagingURL", ns::Value("https://stage.invalid/")},
                                    {"FallbackImageServiceExperimentalURL", ns::Value("https://labs.invalid")}});
        EXPECT_TRUE(ns::PropertyListSerialization::writePropertyList(ns::Value(config), roots / "Configuration.plist",
                                                                     ns::PropertyListFormat::XML));
        ns::testing::ConfigurationFile::use(roots / "Configuration.plist");
        VoruzaStorageSession::registerSessionClass();
        VoruzaImageSession::registerSessionClass();
        // The key has to be the service type given to the endpoint above.
        cloud->endpoints()[4] = endpoint;
        folder = VoruzaAssetFolder::folderFromHref("Docs", cloud);
        // A fatal assertion cannot be used in a constructor, so a missing session is reported here
        // and then guarded against before its services are touched.
        auto session = std::dynamic_pointer_cast<VoruzaImageSession>(cloud->sessionForService(1));
        EXPECT_TRUE(session);
        if (session)
            for (const auto& [id, http] : session->httpServices())
                http->setRetryOn5xxDelays({});
    }
    // The held requests are let go first and the main loop is turned, so that late callbacks run
    // while the members still exist. Then the shared session goes, the server stops, and the
    // process-wide settings are put back, or the next test would start with this one's paths and
    // reachability.
    ~LinovarFileTest() override
    {
        service.release();
        ns::RunLoop::main().runUntilIdle();
        ns::testing::SharedInstance<VoruzaImageSession>::drop();
        service.stop();
        ns::testing::ConfigurationFile::use("");
        ns::setReachabilityProvider(nullptr);
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
    }

    // A fault that does nothing but hold: the request reaches the service and stays there, and
    // after release() it is answered as usual.
    static ImageServiceFault held()
    {
        ImageServiceFault fault;
        fault.held = true;
        return fault;
    }
    // The composite a drawing is made from.
    VoruzaAssetLinovarFile::Images composite() const
    {
        // The name must match the manifest the constructor put in the store.
        return {VoruzaStorageResourceItem::resourceFromHref("assets/psd/abc/manifest")};
    }

    // Counts instead of flags, so that a callback that runs twice, or two different ones for the
    // same creation, shows in total().
    struct Ends {
        int completions = 0, cancellations = 0, errors = 0;
        VoruzaAssetLinovarFile::Ptr completed;
        ns::ErrorPtr error;
        int total() const { return completions + cancellations + errors; }
    };
    // The callbacks keep a reference to `ends`, so it has to outlive the creation. That is why the
    // tests wait for an end before `ends` leaves its scope.
    VoruzaAssetLinovarFile::Ptr create(const std::string& name, bool overwrite, Ends& ends)
    {
        return VoruzaAssetLinovarFile::create(
            name, folder, composite(), overwrite, nullptr,
            [&ends](const VoruzaAssetLinovarFile::Ptr& made) {
                ++ends.completions;
                ends.completed = made;
            },
            [&ends] { ++ends.cancellations; },
            [&ends](const ns::ErrorPtr& e) {
                ++ends.errors;
                ends.error = e;
            });
    }
    // The output the last creation asked for.
    ns::DictionaryPtr askedOutput() const
    {
        // Walks from the last request's JSON body to outputs, then lnfile. A step that is missing
        // gives null, which the caller asserts on, instead of a crash in here.
        auto asked = service.requestsTo("createln");
        if (asked.empty())
            return nullptr;
        auto document = ns::JSONSerialization::JSONObjectWithData(asked.back().body);
        auto outputs =
            document && document->dictionary() ? document->dictionary()->objectForKey("outputs").dictionary() : nullptr;
        return outputs ? outputs->objectForKey("lnfile").dictionary() : nullptr;
    }

    // Members are made in this order and destroyed in the reverse, so the manual clock is in place
    // for the whole life of those below it.
    ns::testing::ManualClockScope clock;
    voruza::testing::AuthScope auth;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    TempDir roots;
    VoruzaCloudEndpointPtr endpoint;
    ScriptedStorageServer storage;
    // Takes the storage server by its member, which therefore has to be declared before it.
    ImageServiceTestServer service{storage};
    std::shared_ptr<VoruzaCloud> cloud = VoruzaCloud::create();
    VoruzaAssetFolder::Ptr folder;
};

// The cases build on each other: the first leaves "Plan 1.ln" in the store, the second replaces
// it, and the refused creation at the end finds the name taken.
TEST_F(LinovarFileTest, TheRecordComesFirstAndTheServiceWritesTheDocumentWhereTheFolderAndNameSay)
{
    struct Case {
        const char* what;
        std::string name;
        bool overwrite;
        std::string stored; // where storage holds the document afterwards
    };
    const std::vector<Case> cases = {
        {"a new document", "Plan 1.ln", false, "/files/Docs/Plan 1.ln"},
        {"one that may replace a file", "Plan 1.ln", true, "/files/Docs/Plan 1.ln"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The hold is set up before the creation, so the request cannot be answered before the
        // test has looked at the record.
        service.failNext("createln", held());
        Ends ends;
        auto record = create(c.name, c.overwrite, ends);
        ASSERT_TRUE(record);
        // The record carries the name and href percent-encoded, "Plan 1.ln" as "Plan%201.ln",
        // while the location sent to the service and the stored path keep the space.
        EXPECT_EQ(record->name(), "Plan%201.ln");
        EXPECT_EQ(record->href(), std::optional<std::string>("files/Docs/Plan%201.ln"));
        EXPECT_EQ(record->cloud(), cloud);
        // First the request has to be at the server, then the main loop is emptied. Without both,
        // a count of zero could just mean that nothing had happened yet.
        EXPECT_TRUE(service.waitUntilHeld());
        ns::RunLoop::main().runUntilIdle();
        EXPECT_EQ(ends.total(), 0) << "the service has not answered yet";
        // The record exposes its request while the creation runs and lets it go once it has ended,
        // as the check after the completion shows.
        ASSERT_TRUE(record->createLNRequest());
        service.release();
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return ends.total() > 0; }));
        EXPECT_EQ(ends.completions, 1) << detailsOf(ends.error);
        EXPECT_EQ(ends.completed, record);
        EXPECT_FALSE(record->createLNRequest());
        auto output = askedOutput();
        ASSERT_TRUE(output);
        EXPECT_EQ(output->objectForKey("disposition").description(), ns::Value("location").description());
        EXPECT_EQ(output->objectForKey("location").description(), ns::Value("files/Docs/Plan 1.ln").description());
        // The overwrite flag travels as the presence of If-Match: asked for it is there, otherwise
        // the key is missing altogether.
        EXPECT_EQ(output->containsKey("If-Match"), c.overwrite);
        EXPECT_TRUE(storage.storedFile(c.stored));
    }
    // Without the overwrite flag a name that is taken is refused by the service, and its error arrives.
    Ends refused;
    ASSERT_TRUE(create("Plan 1.ln", false, refused));
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return refused.total() > 0; }));
    EXPECT_EQ(refused.errors, 1);
}

TEST_F(LinovarFileTest, ACancelledCreationEndsOnceInTheCancellationBlock)
{
    service.failNext("createln", held());
    Ends ends;
    auto record = create("Cancelled.ln", false, ends);
    ASSERT_TRUE(record);
    EXPECT_TRUE(service.waitUntilHeld());
    auto request = record->createLNRequest();
    ASSERT_TRUE(request && request->progress());
    // The cancel goes through the request's progress while the service still holds the request.
    request->progress()->cancel();
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return ends.total() > 0; }));
    // Released only after the cancellation was counted, and then the loop is emptied: a late
    // answer would now show up as a second end.
    service.release();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(ends.cancellations, 1);
    EXPECT_EQ(ends.total(), 1);
}

// The slash makes the name unusable. The error is counted before the main loop turns, so the
// callback runs inside the call. The loop is turned afterwards to give a request that should not
// exist the chance to appear.
TEST_F(LinovarFileTest, ARefusedNameGivesNoRecordAndSendsNothing)
{
    Ends ends;
    EXPECT_FALSE(create("bad/name.ln", false, ends));
    EXPECT_EQ(ends.errors, 1);
    ASSERT_TRUE(ends.error);
    EXPECT_EQ(ends.error->code(), 8);
    ns::RunLoop::main().runUntilIdle();
    EXPECT_TRUE(service.requestsTo("createln").empty());
}

} // namespace

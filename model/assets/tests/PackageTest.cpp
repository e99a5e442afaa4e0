#include "model/assets/testing/AssetsTestSupport.h"
#include "model/assets/testing/PackageTestSupport.h"

#include "model/assets/VoruzaAssetLibrary.h"
#include "model/assets/VoruzaAssetPackage.h"
#include "model/assets/VoruzaAssetProductFolder.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/VoruzaStorageResourceCollection.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/testing/DynamicType.h"

#include <typeinfo>

namespace {

using namespace assetstest;
using voruza::testing::StorageAnswer;

// Packages under "/assets/voruzapelloc" of the scripted store, their manifests written by the composite model.
class PackageTest : public CloudAssetsTest {
protected:
    PackageTest()
    {
        for (const char* product : {"voruzapelloc", "voruzavexel", "voruza-strelo", "voruza-libraries"})
            storage.storeDirectory(std::string("/assets/") + product);
    }

    // A directory with this manifest (none for an empty package).
    void storePackage(const std::string& path, const std::optional<std::string>& manifest)
    {
        storage.storeDirectory(path);
        if (manifest)
            storage.storeFile(path + "/manifest", *manifest, "application/vnd.voruza.dcx-manifest+json", "{}");
    }

    // The record of a listed directory: its storage id stands where the composite id will.
    template <class Package> std::shared_ptr<Package> packageAt(const std::string& href)
    {
        auto collection = VoruzaStorageResourceCollection::collectionFromHref(href);
        collection->setCloud(cloud);
        auto package = Package::initWithResourceCollection(collection, nullptr);
        package->setGUID(std::string("directory-id"));
        package->setCloud(cloud);
        return package;
    }

    // Loads and waits; the outcome records the thread each block ran on.
    Outcome load(VoruzaAssetPackage& package, bool reload = false)
    {
        Outcome outcome;
        auto done = [&] {
            outcome.note();
            ++outcome.completions;
        };
        if (reload)
            package.reloadMetadata(done, outcome.failed());
        else
            package.loadMetadata(done, outcome.failed());
        EXPECT_TRUE(settle([&] { return outcome.ends() > 0; }));
        return outcome;
    }

    std::size_t manifestRequests(const std::string& path) const { return storage.requestsTo(path).size(); }

    // A book of pages "one", "two", "three" inserted as "three", "one", "two" so that the child table's order is
    // not the pages' order; "two" has only a primary component unless `allRendered`.
    static std::string book(const std::string& id, bool allRendered, bool renditions = true)
    {
        ManifestWriter writer("Book", "application/vnd.voruza.pellocbook+dcx", id);
        auto three = writer.child("n3", std::string("three"));
        auto one = writer.child("n1", std::string("one"), nullptr, 0);
        auto two = writer.child("n2", std::string("two"), nullptr, 1);
        for (const auto& [node, page] : {std::pair{one, "p1"}, std::pair{two, "p2"}, std::pair{three, "p3"}}) {
            writer.component(node, std::string(page) + "-file", "primary", "application/octet-stream");
            if (renditions && (allRendered || node != two))
                writer.component(node, page, "rendition", "image/png");
        }
        return writer.json();
    }
};

TEST_F(PackageTest, APackageLoadsItsManifestOnceOnTheMainThreadAndFailsByWhatStorageAnswered)
{
    struct Case {
        const char* what;
        std::string href; // of the package; the store's path is this with a leading "/"
        std::optional<StorageAnswer> fault;
        long domainCode; // 0: loads
        std::string domain;
    };
    const std::vector<Case> cases = {
        {"a manifest", "assets/voruzapelloc/a/", std::nullopt, 0, ""},
        {"no trailing slash still asks <href>/manifest", "assets/voruzapelloc/b", std::nullopt, 0, ""},
        {"no manifest", "assets/voruzapelloc/empty/", std::nullopt, 8, VoruzaAssetErrorDomain},
        {"a server failure is its status, not a parse error", "assets/voruzapelloc/c/",
         StorageAnswer{500, {}, R"({"error": "down"})"}, 2, VoruzaAssetErrorDomain},
        {"a dropped connection is the transport's error", "assets/voruzapelloc/d/", StorageAnswer::dropped(), -1,
         VoruzaNetworkErrorDomain},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = "/" + c.href;
        if (path.back() == '/')
            path.pop_back();
        storePackage(path, c.domainCode == 8 ? std::nullopt : std::optional<std::string>(book("composite-1", true)));
        if (c.fault)
            storage.failOnce("GET", path + "/manifest", *c.fault);
        auto package = packageAt<VoruzaAssetPellocbook>(c.href);
        auto outcome = load(*package);
        EXPECT_TRUE(outcome.onMain);
        EXPECT_EQ(manifestRequests(path + "/manifest"), 1u);
        if (c.domainCode != 0) {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->domain(), c.domain) << detailsOf(outcome.error);
            if (c.domainCode > 0) {
                EXPECT_EQ(outcome.error->code(), c.domainCode) << detailsOf(outcome.error);
            }
            if (c.domainCode == 2) {
                EXPECT_NE(detailsOf(outcome.error).find("500"), std::string::npos) << detailsOf(outcome.error);
            }
            if (c.domainCode == 8) {
                EXPECT_EQ(detailsOf(outcome.error),
                          "VoruzaAssetErrorDomain 8: The requested manifest for package " + package->description() +
                              " not found. This is most likely due to an empty asset package (no manifest).");
            }
            EXPECT_FALSE(package->isMetadataLoaded());
            EXPECT_EQ(package->GUID(), std::optional<std::string>("directory-id"));
            continue;
        }
        ASSERT_EQ(outcome.completions, 1) << detailsOf(outcome.error);
        EXPECT_EQ(package->GUID(), std::optional<std::string>("composite-1"));
        EXPECT_EQ(package->name(), "Book");
        EXPECT_EQ(package->type(), std::optional<std::string>("application/vnd.voruza.pellocbook+dcx"));
        // Loaded: answered from the kept manifest before the call returns, nothing sent.
        bool again = false;
        package->loadMetadata([&] { again = true; }, [](const ns::ErrorPtr&) {});
        EXPECT_TRUE(again);
        EXPECT_EQ(manifestRequests(path + "/manifest"), 1u);
        EXPECT_EQ(load(*package, true).completions, 1);
        EXPECT_EQ(manifestRequests(path + "/manifest"), 2u);
    }
}

TEST_F(PackageTest, PagesComeFromEachChildsFirstRenditionInIndexOrder)
{
    storePackage("/assets/voruzapelloc/book", book("c-all", true));
    storePackage("/assets/voruzavexel/gap", book("c-gap", false));
    storePackage("/assets/voruza-strelo/gap", book("c-gap", false));
    struct Case {
        const char* what;
        std::shared_ptr<VoruzaAssetPackagePages> package;
        std::vector<std::pair<std::string, unsigned long>> pages; // name, number
        std::string name;                                         // of the package after loading
    };
    auto pellocbook = packageAt<VoruzaAssetPellocbook>("assets/voruzapelloc/book/");
    auto vexel = packageAt<VoruzaAssetVexelFile>("assets/voruzavexel/gap/");
    auto strelo = packageAt<VoruzaAssetStreloFile>("assets/voruza-strelo/gap/");
    std::vector<Case> cases = {
        {"indexes 2, 0, 1 give pages 1, 2, 3", pellocbook, {{"one", 1}, {"two", 2}, {"three", 3}}, "Book"},
        {"a child without a rendition leaves a gap", vexel, {{"one", 1}, {"three", 3}}, "Book"},
        // Three children: the name stays the manifest's.
        {"a Strelo package of three children keeps its name", strelo, {{"one", 1}, {"three", 3}}, "Book"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(load(*c.package).completions, 1);
        std::vector<std::pair<std::string, unsigned long>> pages;
        for (const auto& page : c.package->pages()) {
            pages.emplace_back(page->name(), page->pageNumber());
            EXPECT_EQ(page->package(), c.package);
            EXPECT_EQ(page->parentHref(), c.package->href());
            EXPECT_EQ(page->type(), std::optional<std::string>("image/png"));
        }
        EXPECT_EQ(pages, c.pages);
        EXPECT_EQ(c.package->name(), c.name);
    }
    // The page is its rendition component, beside the package's directory.
    const auto& first = pellocbook->pages().front();
    EXPECT_EQ(first->GUID(), std::optional<std::string>("p1"));
    EXPECT_EQ(first->href(), std::optional<std::string>("assets/voruzapelloc/book/p1"));
    EXPECT_TRUE(std::dynamic_pointer_cast<VoruzaAssetPellocbookPage>(first));
    EXPECT_TRUE(std::dynamic_pointer_cast<VoruzaAssetVexelPage>(vexel->pages().front()));
    EXPECT_TRUE(std::dynamic_pointer_cast<VoruzaAssetStreloPage>(strelo->pages().front()));

    // A manifest without renditions keeps the pages there were; each load makes fresh ones otherwise.
    const auto before = pellocbook->pages();
    storage.storeFile("/assets/voruzapelloc/book/manifest", book("c-all", true, false),
                      "application/vnd.voruza.dcx-manifest+json", "{}");
    ASSERT_EQ(load(*pellocbook, true).completions, 1);
    EXPECT_EQ(pellocbook->pages(), before);

    // A page outlives its package without it.
    cases.clear();
    std::weak_ptr<VoruzaAssetPackagePages> gone = vexel;
    auto kept = vexel->pages().front();
    vexel.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(kept->package());
}

TEST_F(PackageTest, AStreloPackageOfTwoChildrenTakesItsPageNameAndAVexelPackageNever)
{
    ManifestWriter writer("Drawing", "application/vnd.voruza.strelo+dcx", "c-two");
    auto page = writer.child("n1", std::string("Sketch"));
    writer.component(page, "r1", "rendition", "image/png");
    writer.child("n2", std::string("settings"));
    storePackage("/assets/voruza-strelo/two", writer.json());
    storePackage("/assets/voruzavexel/two", writer.json());
    auto strelo = packageAt<VoruzaAssetStreloFile>("assets/voruza-strelo/two/");
    auto vexel = packageAt<VoruzaAssetVexelFile>("assets/voruzavexel/two/");
    ASSERT_EQ(load(*strelo).completions, 1);
    ASSERT_EQ(load(*vexel).completions, 1);
    EXPECT_EQ(strelo->name(), "Sketch");
    EXPECT_EQ(vexel->name(), "Drawing");
}

TEST_F(PackageTest, AComponentIdThatLeavesThePackageMakesNoPage)
{
    // Written by hand: the composite model itself refuses such ids.
    const std::string manifest = R"({"id": "c-evil", "name": "Evil", "type": "application/vnd.voruza.pellocbook+dcx",
        "manifest-format-version": 6, "children": [
          {"id": "n1", "name": "up", "path": "up", "components": [
            {"id": "..", "path": "a.png", "name": "a", "type": "image/png", "rel": "rendition"}]},
          {"id": "n2", "name": "here", "path": "here", "components": [
            {"id": "a b/c", "path": "b.png", "name": "b", "type": "image/png", "rel": "rendition"}]}]})";
    storePackage("/assets/voruzapelloc/evil", manifest);
    auto package = packageAt<VoruzaAssetPellocbook>("assets/voruzapelloc/evil/");
    ASSERT_EQ(load(*package).completions, 1) << "the manifest reads";
    ASSERT_EQ(package->pages().size(), 1u);
    EXPECT_EQ(package->pages()[0]->name(), "here");
    EXPECT_EQ(package->pages()[0]->pageNumber(), 2u);
    EXPECT_EQ(package->pages()[0]->href(), std::optional<std::string>("assets/voruzapelloc/evil/a%20b%2Fc"));
}

// Product roots.

TEST_F(PackageTest, ProductRootsListOnlyTheirPackagesNewestFirstAsRecordsOfTheirKind)
{
    struct Case {
        long product;
        std::string word;
        const std::type_info& kind;
    };
    const std::vector<Case> cases = {
        {VoruzaAssetProductPelloc, "voruzapelloc", typeid(VoruzaAssetPellocbook)},
        {VoruzaAssetProductVexel, "voruzavexel", typeid(VoruzaAssetVexelFile)},
        {VoruzaAssetProductStrelo, "voruza-strelo", typeid(VoruzaAssetStreloFile)},
        {VoruzaAssetProductLibraries, "voruza-libraries", typeid(VoruzaAssetLibrary)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        const std::string root = "/assets/" + c.word;
        for (const char* name : {"Older", "middle", "NEWEST"})
            storage.storeDirectory(root + "/" + name);
        storage.storeFile(root + "/loose.png", "png", kVoruzaMimeTypePNG, "{}");
        for (const char* name : {"Older", "middle", "NEWEST"})
            storage.touchDirectory(root + "/" + name);
        auto folder = VoruzaAssetProductFolder::rootForProduct(c.product, cloud);
        EXPECT_EQ(folder->href(), std::optional<std::string>("assets/" + c.word + "/"));
        std::optional<VoruzaAssetFolder::Records> records;
        folder->getNextPage(
            50, [&](const VoruzaAssetFolder::Records& r, std::size_t) { records = r; },
            [&](const ns::ErrorPtr& e) { ADD_FAILURE() << detailsOf(e); });
        // The root alone holds the listing: it answers though the caller let go.
        folder.reset();
        ASSERT_TRUE(settle([&] { return records.has_value(); }));
        std::vector<std::string> names;
        for (const auto& record : *records) {
            names.push_back(record->name());
            EXPECT_EQ(ns::testing::dynamicType(record), c.kind);
            EXPECT_EQ(record->cloud(), cloud);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"NEWEST", "middle", "Older"}));
        std::map<std::string, std::string> listing;
        for (const auto& request : requestsWith("GET"))
            if (request.path.rfind(root, 0) == 0)
                listing = request.queryPairs();
        EXPECT_EQ(listing["orderby"], "modified");
        EXPECT_EQ(listing["order"], "desc");
    }
}

TEST_F(PackageTest, AListedDirectoryIsThePackageItsPathWordNames)
{
    const std::vector<std::pair<std::string, std::string>> words = {
        {"assets/VoruzaPelloc/Book/", "voruzapelloc"},
        {"/assets/voruza-strelo/x/", "voruza-strelo"},
        {"files/assets/voruza_libraries/x/", "voruza_libraries"},
        {"assets//x/", ""},
        {"assets/voruzavexel", ""},
        {"files/x/", ""},
    };
    for (const auto& [href, word] : words)
        EXPECT_EQ(VoruzaAssetProductFolder::pathWordOfHref(href), word) << href;
    const std::vector<std::pair<std::string, const std::type_info*>> kinds = {
        {"assets/VoruzaPelloc/Book/", &typeid(VoruzaAssetPellocbook)},
        {"assets/VORUZAVEXEL/v/", &typeid(VoruzaAssetVexelFile)},
        {"assets/Voruza-Libraries/l/", &typeid(VoruzaAssetLibrary)},
        {"assets/other/p/", &typeid(VoruzaAssetPackage)},
    };
    for (const auto& [href, kind] : kinds) {
        auto record = VoruzaAssetProductFolder::packageForDirectory(
            VoruzaStorageResourceCollection::collectionFromHref(href), nullptr);
        EXPECT_EQ(ns::testing::dynamicType(record), *kind) << href;
    }
}

TEST_F(PackageTest, ProductRootsRefuseCreatingAndDeletingButArchiveAndTakeTheDefaultCloud)
{
    storage.storeDirectory("/assets/voruzapelloc/old");
    auto root = VoruzaAssetProductFolder::rootForProduct(VoruzaAssetProductPelloc, nullptr);
    ASSERT_EQ(root->cloud(), cloud) << "made without a cloud, a root answers through the default cloud";
    const auto before = storage.count();
    std::vector<std::string> refusals;
    auto refused = [&](const ns::ErrorPtr& e) { refusals.push_back(detailsOf(e)); };
    bool created = false;
    VoruzaAssetProductFolder::create(
        "x", root, [&](const VoruzaAssetFolder::Ptr&) { created = true; }, refused);
    VoruzaAssetProductFolder::createInCloud(
        "x", root, cloud, [&](const VoruzaAssetFolder::Ptr&) { created = true; }, refused);
    root->deleteAsset([&] { created = true; }, refused);
    const std::string text = "VoruzaAssetErrorDomain 2: Unsuported option for this type.";
    EXPECT_EQ(refusals, (std::vector<std::string>{text, text, text}));
    EXPECT_FALSE(created);
    EXPECT_EQ(storage.count(), before);

    bool archived = false;
    root->archive([&] { archived = true; }, [&](const ns::ErrorPtr& e) { ADD_FAILURE() << detailsOf(e); });
    ASSERT_TRUE(settle([&] { return archived; }));
    EXPECT_EQ(storage.count(), before + 1);

    // The listing of a root made without a cloud comes.
    std::optional<std::size_t> listed;
    root->getNextPage(
        10, [&](const VoruzaAssetFolder::Records&, std::size_t count) { listed = count; },
        [&](const ns::ErrorPtr& e) { ADD_FAILURE() << detailsOf(e); });
    EXPECT_TRUE(settle([&] { return listed.has_value(); }));
}

TEST_F(PackageTest, AFolderBelowAssetsNeedsALeadingSlash)
{
    EXPECT_FALSE(VoruzaAssetProductFolder::folderFromHref("voruzapelloc/book", cloud));
    EXPECT_FALSE(VoruzaAssetProductFolder::folderFromHref("", cloud));
    auto folder = VoruzaAssetProductFolder::folderFromHref("/voruzapelloc/book", nullptr);
    ASSERT_TRUE(folder);
    EXPECT_EQ(ns::testing::dynamicType(folder), typeid(VoruzaAssetFolder));
    EXPECT_EQ(folder->href(), std::optional<std::string>("assets/voruzapelloc/book"));
    EXPECT_EQ(folder->parentHref(), std::optional<std::string>("/voruzapelloc"));
    EXPECT_EQ(folder->cloud(), cloud);
}

} // namespace

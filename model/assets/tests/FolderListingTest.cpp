#include "model/assets/testing/AssetsTestSupport.h"

#include "model/assets/VoruzaAssetFactoryRegistry.h"
#include "model/storage/VoruzaStorageResourceCollection.h"
#include "platform/foundation/archives/KeyedArchive.h"

#include <algorithm>
#include <cstdio>

namespace {

using namespace assetstest;

// Stands for the PSD library's record, which registers itself at start-up.
class LayeredStandIn : public VoruzaAssetFile {
public:
    static std::shared_ptr<LayeredStandIn> make(const std::shared_ptr<VoruzaStorageResourceItem>& item,
                                                const std::shared_ptr<VoruzaStorageResourceCollection>& parent)
    {
        auto record = std::make_shared<LayeredStandIn>();
        record->setParentHref(parent ? parent->href() : std::nullopt);
        record->takeListedItem(item);
        return record;
    }
};

// 75 children of "/files/Set": three folders, one PSD, one storage file document whose metadata says PNG, and
// 70 PNGs.
class FolderListingTest : public CloudAssetsTest {
protected:
    FolderListingTest()
    {
        storage.storeDirectory("/files/Set");
        for (int i = 0; i < 3; ++i)
            storage.storeDirectory("/files/Set/d" + two(i));
        storage.storeFile("/files/Set/layers.psd", "8BPS", kVoruzaMimeTypeTamsor, "{}");
        storage.storeFile("/files/Set/sheet", "{}", "application/vnd.voruza.file+json",
                          R"({"content-type": "image/png"})");
        for (int i = 0; i < 70; ++i)
            storage.storeFile("/files/Set/p" + two(i) + ".png", "png " + two(i), kVoruzaMimeTypePNG, "{}");
        VoruzaAssetFactoryRegistry::registerFactory(
            kVoruzaMimeTypeTamsor,
            [](const std::shared_ptr<VoruzaStorageResourceItem>& item,
               const std::shared_ptr<VoruzaStorageResourceCollection>& parent) -> std::shared_ptr<VoruzaAssetFile> {
                return LayeredStandIn::make(item, parent);
            });
    }
    ~FolderListingTest() override { VoruzaAssetFactoryRegistry::unregisterFactory(kVoruzaMimeTypeTamsor); }

    static std::string two(int i)
    {
        char text[8];
        std::snprintf(text, sizeof text, "%02d", i);
        return text;
    }

    // One page; the records in order.
    VoruzaAssetFolder::Records page(const VoruzaAssetFolder::Ptr& folder, std::uint64_t limit)
    {
        std::optional<VoruzaAssetFolder::Records> records;
        ns::ErrorPtr failure;
        folder->getNextPage(
            limit,
            [&](const VoruzaAssetFolder::Records& r, std::size_t count) {
                EXPECT_EQ(count, r.size());
                records = r;
            },
            [&](const ns::ErrorPtr& e) { failure = e ? e : ns::Error::create("none", 0); });
        EXPECT_TRUE(settle([&] { return records || failure; }));
        EXPECT_FALSE(failure) << detailsOf(failure);
        return records.value_or(VoruzaAssetFolder::Records{});
    }

    std::vector<RecordedRequest> listings() const { return storage.requestsTo("/files/Set"); }
};

TEST_F(FolderListingTest, ThreePagesGiveEveryChildOnceAsARecordOfItsKindInTheAskedOrder)
{
    auto folder = VoruzaAssetFolder::folderFromHref("Set", nullptr, VoruzaAssetFolderOrderByName,
                                                    VoruzaAssetFolderOrderDescending);
    std::vector<std::string> names;
    std::vector<std::size_t> sizes;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(folder->hasNextPage());
        auto records = page(folder, 30);
        sizes.push_back(records.size());
        for (const auto& record : records) {
            names.push_back(record->name());
            EXPECT_EQ(record->parentHref(), std::optional<std::string>("files/Set"));
            EXPECT_TRUE(record->GUID()) << record->name();
            const std::string& name = record->name();
            if (name[0] == 'd') {
                EXPECT_TRUE(std::dynamic_pointer_cast<VoruzaAssetFolder>(record)) << name;
            } else if (name == "layers.psd") {
                EXPECT_TRUE(std::dynamic_pointer_cast<LayeredStandIn>(record)) << name;
            } else {
                auto file = std::dynamic_pointer_cast<VoruzaAssetFile>(record);
                ASSERT_TRUE(file && !std::dynamic_pointer_cast<LayeredStandIn>(record)) << name;
                EXPECT_EQ(file->type(), std::optional<std::string>(kVoruzaMimeTypePNG)) << name;
                EXPECT_TRUE(file->md5Hash()) << name;
            }
        }
    }
    EXPECT_EQ(sizes, (std::vector<std::size_t>{30, 30, 15}));
    EXPECT_FALSE(folder->hasNextPage());
    auto sorted = names;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    EXPECT_EQ(names, sorted);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 75u);

    const auto asked = listings();
    ASSERT_EQ(asked.size(), 3u);
    for (const auto& request : asked) {
        const auto query = request.queryPairs();
        EXPECT_EQ(query.count("limit") ? query.at("limit") : "", "30");
        EXPECT_EQ(query.count("orderby") ? query.at("orderby") : "", "name");
        EXPECT_EQ(query.count("order") ? query.at("order") : "", "desc");
        EXPECT_FALSE(request.header("if-none-match")) << "a listing is never conditional";
    }
    EXPECT_FALSE(asked[0].queryPairs().count("start"));
    EXPECT_TRUE(asked[1].queryPairs().count("start"));

    folder->resetPaging();
    EXPECT_TRUE(folder->hasNextPage());
    auto again = page(folder, 30);
    ASSERT_EQ(again.size(), 30u);
    EXPECT_EQ(again.front()->name(), names.front());
    EXPECT_FALSE(listings().back().queryPairs().count("start"));
}

TEST_F(FolderListingTest, UnknownSortsListByNameAndALimitOfZeroSendsNone)
{
    storage.setListingPageSize(50);
    struct Case {
        long field, direction;
        std::uint64_t limit;
        const char* orderby;
        const char* order;
        std::size_t records;
    };
    for (const Case& c : {Case{5, 0, 10, "name", "asc", 10}, Case{-1, 7, 10, "name", "asc", 10},
                          Case{1, 1, 0, "modified", "desc", 50}}) {
        storage.clearRequests();
        auto folder = VoruzaAssetFolder::folderFromHref("/files/Set", nullptr, c.field, c.direction);
        EXPECT_EQ(page(folder, c.limit).size(), c.records);
        ASSERT_EQ(listings().size(), 1u);
        const auto query = listings()[0].queryPairs();
        EXPECT_EQ(query.count("limit") ? query.at("limit") : "none", c.limit ? std::to_string(c.limit) : "none");
        EXPECT_EQ(query.at("orderby"), c.orderby);
        EXPECT_EQ(query.at("order"), c.order);
    }
    auto root = VoruzaAssetFolder::getRoot();
    EXPECT_EQ(root->href(), std::optional<std::string>("files/"));
    EXPECT_EQ(root->resourceCollection()->orderBy(), 0);
    EXPECT_EQ(root->resourceCollection()->order(), 0);
}

// A second cloud's root hands its cloud to the folders it lists: each lists from that cloud's storage, never the
// default's.
TEST_F(FolderListingTest, TheFoldersOfAnotherCloudsRootListFromThatCloudsStorage)
{
    ScriptedStorageServer other;
    other.enableStore();
    other.storeDirectory("/files");
    other.storeDirectory("/files/Elsewhere");
    other.storeDirectory("/files/Elsewhere/inner");
    auto otherEndpoint = VoruzaCloudEndpoint::create();
    otherEndpoint->setServiceType(4);
    for (const char* id : {"files", "archive", "assets", "libraries"})
        otherEndpoint->addServiceSchemaId(id, ns::URL::URLWithString(other.baseURL()));
    auto second = VoruzaCloud::create();
    second->setGUID(std::string("cloud-2"));
    second->endpoints()[4] = otherEndpoint;
    auto otherSession = std::dynamic_pointer_cast<VoruzaStorageSession>(second->sessionForService(4));
    ASSERT_TRUE(otherSession);
    for (const auto& [id, service] : otherSession->httpServices())
        service->setRetryOn5xxDelays({});

    const auto listed = page(VoruzaAssetFolder::rootInCloud(second), 0);
    ASSERT_EQ(listed.size(), 1u);
    auto elsewhere = std::dynamic_pointer_cast<VoruzaAssetFolder>(listed[0]);
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->name(), "Elsewhere");
    EXPECT_EQ(elsewhere->cloud(), second);
    const auto inside = page(elsewhere, 0);
    ASSERT_EQ(inside.size(), 1u);
    EXPECT_EQ(inside[0]->name(), "inner");
    EXPECT_EQ(other.requestsTo("/files/Elsewhere/").size(), 1u);
    EXPECT_TRUE(storage.requestsTo("/files/Elsewhere/").empty());

    other.releaseHeld();
    EXPECT_TRUE(other.waitUntilQuiet(std::chrono::seconds(20)));
    ns::RunLoop::main().runUntilIdle();
    otherSession->stopOngoingConnectionTimer();
}

TEST_F(FolderListingTest, AFailedListingReachesTheErrorBlock)
{
    voruza::testing::StorageAnswer broken;
    broken.status = 500;
    storage.failOnce("GET", "/files/Set", broken);
    auto folder = VoruzaAssetFolder::folderFromHref("Set", nullptr);
    Outcome outcome;
    folder->getNextPage(
        0, [&](const VoruzaAssetFolder::Records&, std::size_t) { ++outcome.completions; }, outcome.failed());
    ASSERT_TRUE(settle([&] { return outcome.ends() > 0; }));
    EXPECT_EQ(outcome.errors, 1);
    EXPECT_EQ(outcome.error->domain(), "VoruzaAssetErrorDomain");
    EXPECT_EQ(outcome.error->code(), 2);
    EXPECT_TRUE(outcome.onMain);
}

TEST(FolderHrefs, EveryFormNamesTheFilesTree)
{
    struct Case {
        const char* given;
        const char* href;
        const char* parent;
    };
    for (const Case& c :
         {Case{"Photos/2015", "files/Photos/2015", "files/Photos"}, Case{"/Photos", "files/Photos", "files"},
          Case{"/files/Photos", "files/Photos", "files"}, Case{"files/Photos", "files/Photos", "files"}}) {
        auto folder = VoruzaAssetFolder::folderFromHref(c.given, nullptr);
        EXPECT_EQ(folder->href(), std::optional<std::string>(c.href)) << c.given;
        EXPECT_EQ(folder->parentHref(), std::optional<std::string>(c.parent)) << c.given;
    }
}

TEST_F(FolderListingTest, FoldersAreMadeAndArchivedWhileSignedInWithNamesStorageTakes)
{
    auto root = VoruzaAssetFolder::getRoot();
    VoruzaAssetFolder::Ptr made;
    Outcome outcome;
    VoruzaAssetFolder::create(
        "New Set", root,
        [&](const VoruzaAssetFolder::Ptr& f) {
            made = f;
            ++outcome.completions;
        },
        outcome.failed());
    ASSERT_TRUE(settle([&] { return outcome.ends() > 0; }));
    ASSERT_TRUE(made) << detailsOf(outcome.error);
    EXPECT_TRUE(storage.storedDirectory("/files/New%20Set"));
    EXPECT_EQ(made->name(), "New Set");
    EXPECT_EQ(made->href(), std::optional<std::string>("files/New%20Set/"));

    Outcome archived;
    made->archive([&] { ++archived.completions; }, archived.failed());
    ASSERT_TRUE(settle([&] { return archived.ends() > 0; }));
    EXPECT_EQ(archived.completions, 1) << detailsOf(archived.error);
    ASSERT_FALSE(requestsWith("PUT").empty());
    EXPECT_EQ(requestsWith("PUT").back().path, "/archive/New%20Set");

    // Refusals come at once and send nothing.
    const std::size_t sent = storage.count();
    Outcome refused;
    VoruzaAssetFolder::create("a/b", root, nullptr, refused.failed());
    EXPECT_EQ(refused.errors, 1);
    EXPECT_EQ(refused.error->code(), 8);
    auth.signOut();
    Outcome signedOut;
    VoruzaAssetFolder::create("fine", root, nullptr, signedOut.failed());
    made->archive(nullptr, signedOut.failed());
    ASSERT_EQ(signedOut.errors, 2);
    EXPECT_EQ(signedOut.error->domain(), VoruzaAuthErrorDomain);
    EXPECT_EQ(signedOut.error->code(), 8);
    EXPECT_EQ(detailsOf(signedOut.error),
              std::string(VoruzaAuthErrorDomain) + " 8: Archive requires an authenticated user.");
    EXPECT_EQ(storage.count(), sent);
}

// The keys of the root object of a keyed archive, as python3's plistlib reads the file.
std::string archivedKeys(const TempDir& dir, const std::shared_ptr<VoruzaAsset>& record, const std::string& name)
{
    ns::ErrorPtr error;
    auto data = ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(record), &error);
    EXPECT_TRUE(data) << detailsOf(error);
    const std::string path = dir.write(name, data ? data->toString() : std::string());
    const std::string script = dir.write(name + ".py", R"(
import plistlib, sys
top = plistlib.load(open(sys.argv[1], 'rb'))['$top']
print(top['$class'], ' '.join(sorted(top['$fields'])))
)");
    return ns::testing::run(ns::testing::python3() + " '" + script + "' '" + path + "' 2>&1");
}

TEST_F(FolderListingTest, ArchivesHoldTheRecordsKeysAndComeBack)
{
    storage.setCollaboration("/files/Set/d01", 2);
    auto records = page(VoruzaAssetFolder::folderFromHref("Set", nullptr), 0);
    std::shared_ptr<VoruzaAssetFolder> shared, plain;
    std::shared_ptr<VoruzaAssetFile> sheet;
    for (const auto& record : records) {
        if (record->name() == "d01")
            shared = std::dynamic_pointer_cast<VoruzaAssetFolder>(record);
        if (record->name() == "d02")
            plain = std::dynamic_pointer_cast<VoruzaAssetFolder>(record);
        if (record->name() == "sheet")
            sheet = std::dynamic_pointer_cast<VoruzaAssetFile>(record);
    }
    ASSERT_TRUE(shared && plain && sheet);
    EXPECT_TRUE(shared->isShared());
    EXPECT_FALSE(plain->isShared());

    EXPECT_EQ(
        archivedKeys(dir, sheet, "file"),
        "VoruzaAssetFile cloud created etag file-size guid href md5 modified name optional-meta parent-href type\n");
    EXPECT_EQ(archivedKeys(dir, shared, "shared"),
              "VoruzaAssetFolder cloud created etag guid href modified name parent-href shared type\n");
    EXPECT_EQ(archivedKeys(dir, plain, "plain"),
              "VoruzaAssetFolder cloud created etag guid href modified name parent-href type\n");

    auto back = [](const std::shared_ptr<VoruzaAsset>& record) {
        auto data = ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(record));
        auto decoded = data ? ns::KeyedUnarchiver::unarchiveObjectWithData(*data) : std::nullopt;
        return decoded ? std::const_pointer_cast<VoruzaAsset>(decoded->objectAs<VoruzaAsset>()) : nullptr;
    };
    auto folderBack = std::dynamic_pointer_cast<VoruzaAssetFolder>(back(shared));
    ASSERT_TRUE(folderBack);
    EXPECT_TRUE(folderBack->isShared());
    EXPECT_TRUE(folderBack->isEqualToFolder(*shared));
    EXPECT_EQ(folderBack->type(), std::nullopt);
    EXPECT_EQ(folderBack->resourceCollection()->href(), shared->href());

    auto fileBack = std::dynamic_pointer_cast<VoruzaAssetFile>(back(sheet));
    ASSERT_TRUE(fileBack);
    EXPECT_EQ(fileBack->type(), std::optional<std::string>(kVoruzaMimeTypePNG));
    EXPECT_EQ(fileBack->fileSize(), 2);
    EXPECT_EQ(fileBack->md5Hash(), sheet->md5Hash());
    EXPECT_EQ(fileBack->modificationDate(), sheet->modificationDate());
    EXPECT_FALSE(fileBack->isRenderable());
    EXPECT_EQ(fileBack->currentVersion(), 0u);

    // An archive without a size decodes to 0.
    auto bare = std::make_shared<VoruzaAssetFile>();
    bare->setName("empty");
    auto bareBack = std::dynamic_pointer_cast<VoruzaAssetFile>(back(bare));
    ASSERT_TRUE(bareBack);
    EXPECT_EQ(bareBack->fileSize(), 0);
    EXPECT_EQ(archivedKeys(dir, bare, "bare"), "VoruzaAssetFile cloud name\n");
}

} // namespace

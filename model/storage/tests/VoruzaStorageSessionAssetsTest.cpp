#include "StorageSessionFixture.h"

#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/VoruzaStorageResourceCollection.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/runloop/OperationQueue.h"

#include <future>
#include <thread>

namespace voruza_storage_session_assets_test {

using namespace storagetest;
using voruza::testing::DirectoryPage;
using voruza::testing::ScriptedStorageServer;
using voruza::testing::StorageAnswer;

namespace {

std::string listing(const std::string& name, const std::string& etag, const std::vector<std::string>& children)
{
    std::string body = R"({"name":")" + name + R"(","etag":")" + etag + R"(","modified":"m","children":[)";
    for (std::size_t i = 0; i < children.size(); ++i)
        body += std::string(i ? "," : "") + R"({"name":")" + children[i] +
                R"(","type":"application/vnd.voruza.dcx+dcx","modified":"m"})";
    return body + "]}";
}

} // namespace

TEST_F(StorageSessionTest, SyncGroupHrefs)
{
    EXPECT_EQ(VoruzaStorageSession::hrefForSyncGroup(std::string("voruzapelloc")), std::string("assets/voruzapelloc/"));
    EXPECT_FALSE(VoruzaStorageSession::hrefForSyncGroup(std::nullopt));
    EXPECT_EQ(VoruzaStorageSession::collectionOfSyncGroups()->href(), std::string("assets/"));
    EXPECT_EQ(VoruzaStorageSession::collectionForSyncGroup("g")->href(), std::string("assets/g/"));
}

TEST_F(StorageSessionTest, AssetPagesAppendAndARepeatedFirstPageIsConditional)
{
    server.serveDirectory("/assets/voruzapelloc/",
                          {DirectoryPage{listing("voruzapelloc", "e1", {"a", "b"}), "e1", "p2"},
                           DirectoryPage{listing("voruzapelloc", "e1", {"c"}), "e1"}});
    auto session = sessionOnServer();
    auto group = VoruzaStorageSession::collectionForSyncGroup("voruzapelloc");
    ns::ErrorPtr error;
    ASSERT_EQ(session->getAssetsInSyncGroup(group, VoruzaStoragePagingModeFirstPage, 0, &error), group);
    EXPECT_FALSE(error);
    EXPECT_EQ(names(group), "ab");
    EXPECT_EQ(group->children()->at(0)->href(), std::string("assets/voruzapelloc/a"));
    EXPECT_EQ(group->nextStartIndex(), std::string("p2"));
    EXPECT_FALSE(group->isComplete());

    ASSERT_EQ(session->getAssetsInSyncGroup(group, VoruzaStoragePagingModeNextPageAppend, 0, &error), group);
    EXPECT_EQ(names(group), "abc");
    EXPECT_TRUE(group->isComplete());
    EXPECT_THROW(session->getAssetsInSyncGroup(group, VoruzaStoragePagingModeNextPageAppend, 0, &error),
                 ns::InternalInconsistencyException);
    EXPECT_THROW(session->getAssetsInSyncGroup(group, VoruzaStoragePagingMode(3), 0, &error),
                 ns::InvalidArgumentException);
    EXPECT_EQ(server.count(), 2u) << "nothing sent for a refused mode";

    // The same directory again: a conditional first page, answered 304, changes nothing.
    ASSERT_EQ(session->getAssetsInSyncGroup(group, VoruzaStoragePagingModeFirstPage, 0, &error), group);
    EXPECT_FALSE(error);
    EXPECT_EQ(names(group), "abc");

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FALSE(seen[0].header("if-none-match")) << "a new directory";
    EXPECT_EQ(seen[0].queryPairs(), (std::map<std::string, std::string>{{"order", "asc"}, {"orderby", "name"}}));
    EXPECT_FALSE(seen[1].header("if-none-match")) << "a next page";
    EXPECT_EQ(seen[1].queryPairs().at("start"), "p2");
    EXPECT_EQ(seen[2].header("if-none-match"), "e1");
    EXPECT_FALSE(seen[2].queryPairs().count("start"));
}

TEST_F(StorageSessionTest, SyncGroupPagesReplaceAndAFreshDirectoryIsComplete)
{
    server.serveDirectory("/assets/", {DirectoryPage{listing("assets", "s1", {"g1", "g2"}), std::nullopt, "n"},
                                       DirectoryPage{listing("assets", "s1", {"g3"}), std::nullopt}});
    auto session = sessionOnServer();
    EXPECT_THROW(session->getSyncGroups(nullptr, VoruzaStoragePagingModeNextPageAppend, 0, nullptr),
                 ns::InternalInconsistencyException);
    ns::ErrorPtr error;
    auto groups = session->getSyncGroups(nullptr, VoruzaStoragePagingModeFirstPage, 0, &error);
    ASSERT_TRUE(groups);
    EXPECT_EQ(groups->href(), std::string("assets/"));
    EXPECT_EQ(names(groups), "g1g2");
    ASSERT_EQ(session->getSyncGroups(groups, VoruzaStoragePagingModeNextPageReplace, 0, &error), groups);
    EXPECT_EQ(names(groups), "g3");

    // Asynchronously, on the caller's queue.
    auto queue = ns::OperationQueue::create();
    std::promise<std::pair<VoruzaStorageSession::CollectionPtr, bool>> delivered;
    const auto caller = std::this_thread::get_id();
    session->getSyncGroups(groups, VoruzaStoragePagingModeFirstPage, 0, queue,
                           [&](const VoruzaStorageSession::CollectionPtr& c, const ns::ErrorPtr&) {
                               delivered.set_value({c, std::this_thread::get_id() != caller});
                           });
    auto [collection, onQueue] = delivered.get_future().get();
    EXPECT_EQ(collection, groups);
    EXPECT_TRUE(onQueue);
    EXPECT_EQ(names(groups), "g1g2");
}

// A page keeps the children its limit asked for, whatever the answer holds; a directory of no limit keeps them all.
TEST_F(StorageSessionTest, APageKeepsTheChildrenItsLimitAskedFor)
{
    server.serveDirectory("/assets/g/", {DirectoryPage{listing("g", "e1", {"a", "b", "c", "d", "e"})}});
    auto session = sessionOnServer();
    ns::ErrorPtr error;
    auto limited = VoruzaStorageSession::collectionForSyncGroup("g");
    limited->setLimit(2);
    ASSERT_EQ(session->getAssetsInSyncGroup(limited, VoruzaStoragePagingModeFirstPage, 0, &error), limited);
    EXPECT_EQ(names(limited), "ab") << "asked for 2, answered with 5";
    auto whole = VoruzaStorageSession::collectionForSyncGroup("g");
    ASSERT_EQ(session->getAssetsInSyncGroup(whole, VoruzaStoragePagingModeFirstPage, 0, &error), whole);
    EXPECT_EQ(names(whole), "abcde");
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].queryPairs().at("limit"), "2");
    EXPECT_FALSE(seen[1].queryPairs().count("limit"));
}

TEST_F(StorageSessionTest, ListingFailures)
{
    server.on("GET", "/assets/", std::vector<StorageAnswer>{{200, {}, ""}, {500, {}, R"({"reason":"down"})"}});
    server.on("GET", "/assets/g/",
              std::vector<StorageAnswer>{{200, {}, ""}, {200, {}, R"({"name":"g","etag":"e","modified":"m",
        "children":[{"name":"ok","type":"t","modified":"m"},{"name":"bad","modified":"m"}]})"}});
    auto session = sessionOnServer();
    auto groups = VoruzaStorageSession::collectionOfSyncGroups();
    groups->setEtag(std::string("kept"));
    ns::ErrorPtr error;
    EXPECT_FALSE(session->getSyncGroups(groups, VoruzaStoragePagingModeFirstPage, 0, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), VoruzaAssetErrorDomain);
    EXPECT_EQ(groups->etag(), std::string("kept")) << "an empty body leaves the sync groups untouched";
    EXPECT_FALSE(session->getSyncGroups(groups, VoruzaStoragePagingModeFirstPage, 0, &error));
    EXPECT_EQ(error->userInfo()->objectForKey(VoruzaNetworkHTTPStatusKey).integerValue(), 500);

    auto assets = VoruzaStorageSession::collectionForSyncGroup("g");
    EXPECT_FALSE(session->getAssetsInSyncGroup(assets, VoruzaStoragePagingModeFirstPage, 0, &error));
    EXPECT_EQ(error->code(), 11) << "the directory's own read of no body";
    EXPECT_FALSE(session->getAssetsInSyncGroup(assets, VoruzaStoragePagingModeFirstPage, 0, &error));
    EXPECT_EQ(details(error), "Item doesn't have a type.");
    EXPECT_EQ(names(assets), "ok") << "what was read before the failure stays";
}

TEST_F(StorageSessionTest, LibrarySyncGroupsGoToTheLibraryService)
{
    ScriptedStorageServer libraries;
    server.serveDirectory("/api/assets/voruzapelloc/", {DirectoryPage{listing("voruzapelloc", "e", {"p"})}});
    libraries.serveDirectory("/assets/voruza-libraries/", {DirectoryPage{listing("voruza-libraries", "e", {"l"})}});
    auto session = makeSession(endpoint({{"files", server.baseURL()},
                                         {"archive", server.baseURL()},
                                         {"assets", server.baseURL("api/")},
                                         {"libraries", libraries.baseURL()}}));
    ns::ErrorPtr error;
    auto pelloc = session->getAssetsInSyncGroup(VoruzaStorageSession::collectionForSyncGroup("voruzapelloc"),
                                                VoruzaStoragePagingModeFirstPage, 0, &error);
    EXPECT_EQ(names(pelloc), "p") << (error ? error->description() : "");
    auto library = session->getAssetsInSyncGroup(VoruzaStorageSession::collectionForSyncGroup("voruza-libraries"),
                                                 VoruzaStoragePagingModeFirstPage, 0, &error);
    EXPECT_EQ(names(library), "l") << (error ? error->description() : "");
    ASSERT_EQ(server.count(), 1u);
    ASSERT_EQ(libraries.count(), 1u);
    EXPECT_EQ(server.requests()[0].queryPairs().at("orderby"), "name");
    EXPECT_EQ(libraries.requests()[0].queryPairs().at("order"), "asc");
}

} // namespace voruza_storage_session_assets_test

#include "DCXRequestsFixture.h"

#include "model/storage/VoruzaStorageResourceCollection.h"
#include "model/storage/VoruzaStorageResourceItem.h"

#include <filesystem>

using namespace storagetest;

namespace {

class TruncatedAnswersTest : public DCXRequestsTest {};

} // namespace

// The service answers a body cut off half-way with its 200 and an error: every request takes the error, and
// nothing of the half body is kept anywhere.
TEST_F(TruncatedAnswersTest, A200CutOffMidBodyFailsAndStoresNothing)
{
    for (const char* path : {"/files/a.png", "/assets/g/c/c1", "/assets/g/c/manifest", "/files/d/"})
        server.on("GET", path, StorageAnswer::dropped());
    auto session = sessionOnServer();
    const std::string into = dir + "/down";

    ns::ErrorPtr error;
    auto onDisk = VoruzaStorageResourceItem::resourceFromHref("/files/a.png");
    onDisk->setPath(into + "/a.png");
    EXPECT_FALSE(session->getFile(onDisk, 0, &error));
    EXPECT_TRUE(error);
    EXPECT_FALSE(onDisk->etag());

    error = nullptr;
    auto inMemory = VoruzaStorageResourceItem::resourceFromHref("/files/a.png");
    EXPECT_FALSE(session->getFile(inMemory, 0, &error));
    EXPECT_TRUE(error);
    EXPECT_FALSE(inMemory->data());

    error = nullptr;
    auto component = std::make_shared<RecordingComponent>("c1");
    EXPECT_FALSE(session->downloadComponent(component, composite(), into + "/c1", 0, &error));
    EXPECT_TRUE(error);

    error = nullptr;
    auto manifest = std::make_shared<RecordingManifest>();
    manifest->setEtag("e1");
    EXPECT_FALSE(session->getManifest(nullptr, composite("assets/g/c", manifest), 0, &error));
    EXPECT_TRUE(error);
    EXPECT_EQ(manifest->etag(), "e1");

    error = nullptr;
    auto directory = VoruzaStorageResourceCollection::collectionFromHref("/files/d/");
    EXPECT_FALSE(session->getDirectory(directory, VoruzaStoragePagingModeFirstPage, 0, &error));
    EXPECT_TRUE(error);
    EXPECT_FALSE(directory->etag());

    EXPECT_EQ(server.requests().size(), 5u);
    EXPECT_FALSE(std::filesystem::exists(into) && !std::filesystem::is_empty(into));
}

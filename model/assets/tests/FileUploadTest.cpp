#include "model/assets/testing/AssetsTestSupport.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaAnalyticsSDKReporter.h"
#include "model/network/VoruzaAnalyticsSession.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "platform/foundation/testing/Command.h"
#include "platform/security/Digest.h"

#include <random>

namespace {

using namespace assetstest;
using voruza::testing::StorageAnswer;

class FileUploadTest : public CloudAssetsTest {
protected:
    // A local PNG-named file of `size` bytes.
    std::string localFile(const std::string& name, std::size_t size = 64)
    {
        std::string bytes(size, '\0');
        std::mt19937 generator{unsigned(size)};
        for (char& c : bytes)
            c = char(generator());
        return dir.write(name, bytes);
    }

    // Turns the main loop until the server holds `count` PUTs; a held PUT posts nothing to wake it.
    bool untilHeld(std::size_t count)
    {
        for (int turn = 0; turn < 400; ++turn) {
            ns::RunLoop::main().runUntilIdle();
            if (storage.waitForHeld(count, std::chrono::milliseconds(50)))
                return true;
        }
        return false;
    }

    VoruzaAssetFile::Ptr upload(const std::string& name, const VoruzaAssetFolder::Ptr& folder, const std::string& path,
                                long policy, Outcome& outcome, VoruzaAssetFile::ProgressBlock progress = nullptr)
    {
        return VoruzaAssetFile::create(name, folder, path, kVoruzaMimeTypePNG, VoruzaAssetFileCollisionPolicy(policy),
                                       std::move(progress), outcome.file(), outcome.cancelled(), outcome.failed());
    }

    // The listed file of that name in the folder.
    VoruzaAssetFile::Ptr listed(const std::string& folderHref, const std::string& name)
    {
        auto folder = VoruzaAssetFolder::folderFromHref(folderHref, nullptr);
        VoruzaAssetFile::Ptr found;
        bool done = false;
        folder->getNextPage(
            0,
            [&](const VoruzaAssetFolder::Records& records, std::size_t) {
                for (const auto& record : records)
                    if (record->name() == name)
                        found = std::dynamic_pointer_cast<VoruzaAssetFile>(record);
                done = true;
            },
            [&](const ns::ErrorPtr&) { done = true; });
        EXPECT_TRUE(settle([&] { return done; }));
        return found;
    }

    bool sameBytes(const std::string& stored, const std::string& local)
    {
        const std::string copy = dir.write("stored.bin", stored);
        int status = -1;
        (void)ns::testing::run("cmp -s '" + copy + "' '" + local + "'", &status);
        return status == 0;
    }
};

TEST_F(FileUploadTest, CollisionsTakeTheNextFreeNumberAndTheNewNameIsCreatedOnly)
{
    struct Case {
        const char* title;
        const char* wanted;
        long policy;
        std::vector<const char*> siblings;
        std::size_t pageSize;
        const char* uploaded; // escaped, as the PUT's path ends
        const char* condition;
    };
    const std::vector<Case> cases{
        {"policy 0 replaces", "photo.png", 0, {"photo.png"}, 0, "photo.png", "if-match"},
        {"highest number",
         "photo.png",
         1,
         {"photo.png", "photo (2).png", "photo (7).png"},
         0,
         "photo%20%288%29.png",
         "if-none-match"},
        {"no extension", "notes", 1, {"notes"}, 0, "notes%20%282%29", "if-none-match"},
        {"two digits", "photo.png", 1, {"photo.png", "photo (12).png"}, 0, "photo%20%2813%29.png", "if-none-match"},
        {"second page",
         "photo.png",
         1,
         {"a.png", "b.png", "photo (5).png", "photo.png"},
         2,
         "photo%20%286%29.png",
         "if-none-match"},
        {"pattern characters",
         "a+b[1].png",
         1,
         {"a+b[1].png", "a+b[1] (3).png", "aab1 (9).png"},
         0,
         "a%2Bb%5B1%5D%20%284%29.png",
         "if-none-match"},
        {"absent name", "fresh.png", 1, {"other.png"}, 0, "fresh.png", ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string folderPath = "/files/c" + std::to_string(n++);
        storage.storeDirectory(folderPath);
        for (const char* sibling : c.siblings)
            storage.storeFile(folderPath + "/" + *VoruzaStorageResourceItem::escapeAssetName(std::string(sibling)),
                              "old", kVoruzaMimeTypePNG, "{}");
        storage.setListingPageSize(c.pageSize);
        storage.clearRequests();
        const std::string local = localFile("local" + std::to_string(n) + ".png");
        Outcome outcome;
        auto file = upload(c.wanted, VoruzaAssetFolder::folderFromHref(folderPath, nullptr), local, c.policy, outcome);
        ASSERT_TRUE(file);
        ASSERT_TRUE(settle([&] { return outcome.ends() > 0; }));
        ASSERT_EQ(outcome.completions, 1) << detailsOf(outcome.error);
        EXPECT_TRUE(outcome.onMain);

        const auto requests = storage.requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.front().method, "HEAD");
        const auto puts = requestsWith("PUT");
        ASSERT_EQ(puts.size(), 1u);
        const std::string target = folderPath + "/" + c.uploaded;
        EXPECT_EQ(puts[0].path, target);
        EXPECT_EQ(puts[0].header("content-type"), std::optional<std::string>(kVoruzaMimeTypePNG));
        if (*c.condition) {
            EXPECT_EQ(puts[0].header(c.condition), std::optional<std::string>("*"));
        } else {
            EXPECT_FALSE(puts[0].header("if-match") || puts[0].header("if-none-match"));
        }
        const auto stored = storage.storedFile(target);
        ASSERT_TRUE(stored);
        EXPECT_TRUE(sameBytes(*stored, local));
        EXPECT_EQ(file->name(), ns::percentDecode(c.uploaded).value_or(""));
        EXPECT_TRUE(file->GUID());
        EXPECT_EQ(file->fileSize(), 64);
        EXPECT_EQ(file->currentVersion(), c.policy == 0 ? 2u : 1u);
    }
}

TEST_F(FileUploadTest, ANewNameTakenBeforeItsUploadIsSoughtAgain)
{
    storage.storeDirectory("/files/Race");
    storage.storeFile("/files/Race/photo.png", "old", kVoruzaMimeTypePNG, "{}");
    storage.storeFile("/files/Race/photo%20%287%29.png", "old", kVoruzaMimeTypePNG, "{}");
    const std::string taken = "/files/Race/photo%20%288%29.png";
    storage.holdPuts(taken);
    Outcome outcome;
    const std::string local = localFile("race.png");
    auto file = upload("photo.png", VoruzaAssetFolder::folderFromHref("Race", nullptr), local, 1, outcome);
    ASSERT_TRUE(untilHeld(1));
    storage.storeFile(taken, "someone else's", kVoruzaMimeTypePNG, "{}");
    storage.releaseHeld();
    ASSERT_TRUE(settle([&] { return outcome.ends() > 0; }));
    ASSERT_EQ(outcome.completions, 1) << detailsOf(outcome.error);
    EXPECT_EQ(file->name(), "photo (9).png");
    EXPECT_EQ(storage.storedFile(taken), std::optional<std::string>("someone else's"));
    ASSERT_TRUE(storage.storedFile("/files/Race/photo%20%289%29.png"));
    EXPECT_TRUE(sameBytes(*storage.storedFile("/files/Race/photo%20%289%29.png"), local));
    const auto puts = requestsWith("PUT");
    ASSERT_EQ(puts.size(), 2u);
    EXPECT_EQ(puts[0].status, 412);
    EXPECT_EQ(puts[1].header("if-none-match"), std::optional<std::string>("*"));
}

TEST_F(FileUploadTest, AListedFileIsReplacedWithoutACheckAndArchivingClearsItsContentFields)
{
    storage.storeFile("/files/kept.png", "old bytes", kVoruzaMimeTypePNG, "{}");
    auto file = listed("/", "kept.png");
    ASSERT_TRUE(file);
    storage.clearRequests();
    Outcome outcome;
    const std::string local = localFile("kept.png", 100);
    file->update(local, kVoruzaMimeTypePNG, nullptr, outcome.file(), outcome.cancelled(), outcome.failed());
    ASSERT_TRUE(settle([&] { return outcome.ends() > 0; }));
    ASSERT_EQ(outcome.completions, 1) << detailsOf(outcome.error);
    EXPECT_TRUE(requestsWith("HEAD").empty());
    ASSERT_EQ(requestsWith("PUT").size(), 1u);
    EXPECT_EQ(requestsWith("PUT")[0].header("if-match"), std::optional<std::string>("*"));
    EXPECT_EQ(file->fileSize(), 100);
    EXPECT_EQ(file->currentVersion(), 2u);

    Outcome refreshed;
    file->refresh(refreshed.file(), refreshed.failed());
    ASSERT_TRUE(settle([&] { return refreshed.ends() > 0; }));
    EXPECT_EQ(refreshed.completions, 1) << detailsOf(refreshed.error);
    // Storage's digest of what it stores: Base64 of the MD5 of the uploaded bytes.
    const auto digest = sec::md5(ns::Data::dataWithContentsOfFile(local)->toString());
    EXPECT_EQ(file->md5Hash(),
              std::optional<std::string>(ns::Data(digest.data(), digest.size()).base64EncodedString()));
    EXPECT_TRUE(file->modificationDate());

    // Someone else's edit, brought down into a local file: the archive leaves the record with storage's etag of
    // it, the one its kept form then holds.
    storage.storeFile("/files/kept.png", "their bytes", "their-etag");
    Outcome downloaded;
    file->downloadToPath(dir / "theirs.png", 0, nullptr, downloaded.file(), downloaded.cancelled(),
                         downloaded.failed());
    ASSERT_TRUE(settle([&] { return downloaded.ends() > 0; }));
    ASSERT_EQ(downloaded.completions, 1) << detailsOf(downloaded.error);

    Outcome archived;
    file->archive([&] { ++archived.completions; }, archived.failed());
    ASSERT_TRUE(settle([&] { return archived.ends() > 0; }));
    ASSERT_EQ(archived.completions, 1) << detailsOf(archived.error);
    EXPECT_EQ(file->fileSize(), 0);
    EXPECT_EQ(file->currentVersion(), 0u);
    EXPECT_FALSE(file->md5Hash());
    EXPECT_FALSE(file->modificationDate());
    EXPECT_EQ(file->etag(), std::optional<std::string>("their-etag"));
    EXPECT_EQ(requestsWith("PUT").back().path, "/archive/kept.png");
}

TEST_F(FileUploadTest, RefusalsComeAtOnceAndSendNothing)
{
    const std::string local = localFile("refused.png");
    auto root = VoruzaAssetFolder::getRoot();
    const std::size_t sent = storage.count();
    for (const char* name : {"a/b.png", "tab\t.png", "quote\".png", "ends.", "ends "}) {
        Outcome outcome;
        EXPECT_FALSE(upload(name, root, local, 1, outcome)) << name;
        ASSERT_EQ(outcome.errors, 1) << name;
        EXPECT_EQ(outcome.error->domain(), "VoruzaAssetErrorDomain");
        EXPECT_EQ(outcome.error->code(), 8);
        EXPECT_EQ(detailsOf(outcome.error), "VoruzaAssetErrorDomain 8: Illegal characters in name");
    }
    Outcome unsupported;
    EXPECT_TRUE(upload("fine.png", root, local, 3, unsupported));
    ASSERT_EQ(unsupported.errors, 1);
    EXPECT_EQ(unsupported.error->domain(), "VoruzaAssetErrorDomain");
    EXPECT_EQ(unsupported.error->code(), 2);

    auth.signOut();
    auto file = std::make_shared<VoruzaAssetFile>();
    file->setHref(std::string("files/x.png"));
    file->setCloud(cloud);
    Outcome update, refresh, archive;
    EXPECT_TRUE(upload("fine.png", root, local, 0, update));
    file->refresh(refresh.file(), refresh.failed());
    file->archive(nullptr, archive.failed());
    for (const auto& [outcome, text] : {std::pair{&update, "Update requires an authenticated user."},
                                        std::pair{&refresh, "Refresh requires an authenticated user."},
                                        std::pair{&archive, "Archive requires an authenticated user."}}) {
        ASSERT_EQ(outcome->errors, 1) << text;
        EXPECT_EQ(detailsOf(outcome->error), std::string(VoruzaAuthErrorDomain) + " 8: " + text);
    }
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(storage.count(), sent);
}

TEST_F(FileUploadTest, StorageFailuresReachTheErrorBlockInTheirDomains)
{
    struct Case {
        const char* title;
        StorageAnswer answer;
        const char* domain;
        long code;
    };
    auto status = [](int code) {
        StorageAnswer answer;
        answer.status = code;
        answer.body = R"({"reason":"scripted"})";
        return answer;
    };
    const std::vector<Case> cases{
        {"conflict", status(412), "VoruzaAssetErrorDomain", 7},
        {"full", status(507), "VoruzaAssetErrorDomain", 10},
        {"unsupported", status(415), "VoruzaAssetErrorDomain", 12},
        {"server error", status(500), "VoruzaAssetErrorDomain", 2},
        {"dropped", StorageAnswer::dropped(), VoruzaNetworkErrorDomain, -1},
    };
    storage.storeFile("/files/target.png", "old", kVoruzaMimeTypePNG, "{}");
    auto file = listed("/", "target.png");
    ASSERT_TRUE(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        storage.failOnce("PUT", "/files/target.png", c.answer);
        Outcome outcome;
        file->update(localFile("target.png"), kVoruzaMimeTypePNG, nullptr, outcome.file(), outcome.cancelled(),
                     outcome.failed());
        ASSERT_TRUE(settle([&] { return outcome.ends() > 0; }));
        ASSERT_EQ(outcome.errors, 1);
        EXPECT_EQ(outcome.error->domain(), c.domain);
        if (c.code >= 0) {
            EXPECT_EQ(outcome.error->code(), c.code);
        }
        EXPECT_TRUE(outcome.onMain);
    }
}

TEST_F(FileUploadTest, ACancelledUploadEndsOnceInTheCancellationBlockAndItsPriorityReachesTheRequest)
{
    storage.holdPuts("/files/held.png");
    Outcome outcome;
    auto file = upload("held.png", VoruzaAssetFolder::getRoot(), localFile("held.png"), 0, outcome);
    ASSERT_TRUE(untilHeld(1));
    ASSERT_TRUE(file->uploadRequest());
    file->changeCreationRequestPriority(8);
    EXPECT_EQ(file->uploadRequest()->priority(), 8);
    file->cancelCreationRequest();
    ASSERT_TRUE(settle([&] { return outcome.ends() > 0; }));
    storage.releaseHeld();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(outcome.cancellations, 1);
    EXPECT_EQ(outcome.errors, 0) << detailsOf(outcome.error);
    EXPECT_EQ(outcome.completions, 0);
    EXPECT_FALSE(file->uploadRequest());
}

// The sharing actions the analytics session is told of.
class RecordedSaves : public VoruzaAnalyticsSessionDelegate {
public:
    void trackState(const std::string&, const ns::DictionaryPtr&) override {}
    void trackAction(const std::string& action, const ns::DictionaryPtr& data) override
    {
        if (action == "Sharing Action")
            saves.push_back(data);
    }
    void trackTimedActionStart(const std::string&, const ns::DictionaryPtr&) override {}
    void trackTimedActionUpdate(const std::string&, const ns::DictionaryPtr&) override {}
    void trackTimedActionEnd(const std::string&, VoruzaAnalyticsTimedActionEndLogic) override {}
    std::vector<ns::DictionaryPtr> saves;
};

// The records are not kept here: an upload runs to its end whether its caller holds the record or not.
TEST_F(FileUploadTest, OnlyAStoredUploadCountsAsASave)
{
    auto events = std::make_shared<RecordedSaves>();
    VoruzaAnalyticsSession::sharedSession()->registerDelegate(events, nullptr);
    voruza::testing::StorageAnswer full;
    full.status = 507;
    storage.failOnce("PUT", "/files/full.png", full);
    Outcome refused, stored;
    upload("full.png", VoruzaAssetFolder::getRoot(), localFile("full.png"), 0, refused);
    ASSERT_TRUE(settle([&] { return refused.ends() > 0; }));
    upload("saved.png", VoruzaAssetFolder::getRoot(), localFile("saved.png"), 0, stored);
    ASSERT_TRUE(settle([&] { return stored.ends() > 0; }));
    ns::RunLoop::main().runUntilIdle();
    VoruzaAnalyticsSession::sharedSession()->unregisterDelegate(events);
    EXPECT_EQ(refused.errors, 1);
    EXPECT_EQ(stored.completions, 1) << detailsOf(stored.error);
    ASSERT_EQ(events->saves.size(), 1u);
    EXPECT_EQ(events->saves[0]->objectForKey(VoruzaAnalyticsKeyRVQ_EventAction).stringOr(),
              VoruzaAnalyticsShareTypeProductSaves);
}

TEST_F(FileUploadTest, ProgressRisesOnTheMainThreadToTheEnd)
{
    std::vector<double> fractions;
    bool onMain = true;
    const auto main = std::this_thread::get_id();
    Outcome outcome;
    auto file = upload("big.png", VoruzaAssetFolder::getRoot(), localFile("big.png", 5 * 1024 * 1024), 0, outcome,
                       [&](double fraction) {
                           onMain = onMain && std::this_thread::get_id() == main;
                           fractions.push_back(fraction);
                       });
    ASSERT_TRUE(settle([&] { return outcome.ends() > 0 && !fractions.empty() && fractions.back() == 1.0; }))
        << detailsOf(outcome.error);
    EXPECT_EQ(outcome.completions, 1);
    EXPECT_TRUE(onMain);
    const auto drop = std::is_sorted_until(fractions.begin(), fractions.end());
    EXPECT_EQ(drop, fractions.end()) << "falls to " << (drop == fractions.end() ? 0.0 : *drop) << " after "
                                     << (drop == fractions.end() ? 0.0 : *(drop - 1)) << " of " << fractions.size();
    EXPECT_GT(fractions.size(), 1u);

    Outcome quiet;
    auto other = upload("quiet.png", VoruzaAssetFolder::getRoot(), localFile("quiet.png"), 0, quiet);
    EXPECT_FALSE(other->hasUploadProgressBlock());
    ASSERT_TRUE(settle([&] { return quiet.ends() > 0; }));
    EXPECT_EQ(quiet.completions, 1);
    EXPECT_FALSE(file->hasUploadProgressBlock());
}

} // namespace

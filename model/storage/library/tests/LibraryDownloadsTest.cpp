/*
 * Runs downloads against a scripted server and checks which files are fetched, what the delegate
 * is told, and what ends up on the device. The fixture starts from one pushed element with three
 * representations, one of them then changed locally. A typical test forgets a file, registers a
 * delegate whose options set the policy or sizes, starts a download, waits for the delegate's
 * lines and compares them with the server's request log. Both logs grow as a test goes on, so
 * lines are cleared or the request count is noted before the step being measured.
 */
#include "ManagerTestSupport.h"

#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/library/VoruzaLibraryElement.h"
#include "model/storage/library/VoruzaLibraryRepresentation.h"
#include "platform/graphics/ImageIO.h"

#include <filesystem>
#include <future>

using namespace librarytest;

namespace {

// Encodes a real PNG of the given side, because these rendition answers have to count as pictures.
// The bytes are returned as a string, the form the server's rendition callback hands back.
std::string pngOfSide(int side)
{
    auto bytes =
        cg::encodeImage(cg::Image::create(side, side, cg::PixelFormat::RGBA8Premultiplied), cg::ImageType::PNG);
    return std::string(bytes.begin(), bytes.end());
}

// A pushed image element with a PNG, a JPEG and a second PNG changed here since; the first two are then gone
// from the device, as after a minimal pull.
class LibraryDownloadsTest : public SyncingManagerFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startSyncing());
        // With this on, the commits made while adding the representations below are pushed without
        // a sync call here. The first pass after registration is waited for and its lines cleared,
        // so that a later "finished" cannot be mistaken for it.
        delegate->onCommit = true;
        manager->registerDelegate(delegate, {});
        ASSERT_TRUE(delegate->waitForFinished(1));
        delegate->clear();
        library = create("Pictures");
        element = library->addElement(
            VoruzaLibraryMutableElement::elementWithName("Photo", VoruzaDesignLibraryImageElementType), nullptr);
        ASSERT_TRUE(element);
        png = add("primary", "a.png", "image/png");
        jpeg = add("rendition", "b.jpg", "image/jpeg");
        changed = add("rendition", "c.png", "image/png");
        ASSERT_TRUE(png && jpeg && changed);
        // A last line of "finished" is not enough, since another pass may already have begun. The
        // fixture goes on only when no pass or push is running and the library has nothing left to
        // send; otherwise a file might not be on the server for the tests to fetch.
        delegate->waitUntil([&](const std::vector<std::string>& lines) {
            return !lines.empty() && lines.back() == "finished" && !manager->getSyncStatus().isSyncing() &&
                   !manager->hasActivePushes() && !library->hasUnsyncedChanges();
        });
        ASSERT_FALSE(library->hasUnsyncedChanges());
        // The watcher is left running: on the manual clock it does not poll again. A stopped one would be
        // started again by a test's next registration, and its poll at once would run a pass (pushing the change
        // below) at any point of the test.
        delegate->onCommit = false;
        // Changed here, not pushed: "modified".
        auto branch = library->dcxComposite()->current();
        writeFile(root / "mine.png", "my own edit");
        // The copy keeps the component's id, so the edit replaces the pushed file under the same
        // component. The modified state asserted below is what marks it as a local change that a
        // download must leave alone.
        ASSERT_TRUE(branch->updateComponent(component(changed)->mutableCopy(), root / "mine.png", true, nullptr));
        ASSERT_TRUE(library->dcxComposite()->commitChangesWithError(nullptr));
        ASSERT_EQ(component(changed)->state(), std::optional<std::string>(VoruzaDCXAssetStateModified));
    }
    std::shared_ptr<VoruzaLibraryRepresentation> add(const char* relationship, const char* name, const char* type)
    {
        writeFile(root / name, std::string("bytes of ") + name);
        return library->addRepresentation(
            VoruzaLibraryMutableRepresentation::representationWithFilePath(root / name, type, relationship), element,
            nullptr);
    }
    // Looks the component up by id in the current branch each time, so that changes made after r
    // was created, such as the modified state, are seen.
    std::shared_ptr<VoruzaDCXComponent> component(const std::shared_ptr<VoruzaLibraryRepresentation>& r)
    {
        return library->dcxComposite()->current()->getComponentWithId(*r->component()->componentId());
    }
    // Empty when the component has no file on the device, which is how the tests check whether a
    // download arrived.
    std::optional<std::string> localFile(const std::shared_ptr<VoruzaLibraryRepresentation>& r)
    {
        return library->dcxComposite()->current()->pathForComponent(*component(r), nullptr);
    }
    // Removes only the file and leaves the component in the manifest, which is what makes it
    // something to pull. Does nothing if the file is already gone, as happens after a row that
    // fetched nothing.
    void forget(const std::shared_ptr<VoruzaLibraryRepresentation>& r)
    {
        if (auto file = localFile(r))
            std::filesystem::remove(*file);
    }
    // Counts GET requests from index since onward whose path contains the component's id; matching
    // on part of the path also takes in versioned requests, whose path ends in a version number.
    std::size_t downloadsOf(const std::shared_ptr<VoruzaLibraryRepresentation>& r, std::size_t since) const
    {
        const auto all = server.requests();
        std::size_t count = 0;
        for (std::size_t i = since; i < all.size(); ++i)
            if (all[i].method == "GET" && all[i].path.find(*r->component()->componentId()) != std::string::npos)
                ++count;
        return count;
    }

    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<VoruzaLibraryComposite> library;
    std::shared_ptr<VoruzaLibraryElement> element;
    std::shared_ptr<VoruzaLibraryRepresentation> png, jpeg, changed;
};

TEST_F(LibraryDownloadsTest, WhatComesDownFollowsThePolicyAndTheContentTypesAndNeverALocalChange)
{
    struct Row {
        const char* what;
        std::int64_t policy;
        std::optional<std::vector<std::string>> types;
        bool png, jpeg;
        bool autoSync = true; // what the registering delegate says of syncing downloaded files
    };
    const Row rows[] = {
        {"below policy 2 nothing comes on its own", 1, std::nullopt, false, false},
        {"policy 2 fetches every type", 2, std::nullopt, true, true},
        {"content types leave the others", 2, std::vector<std::string>{"image/png"}, true, false},
        {"policy 2 fetches even for a delegate that keeps downloads out of its sync", 2, std::nullopt, true, true,
         false},
        {"below policy 2 nothing comes for such a delegate either", 1, std::nullopt, false, false, false},
    };
    std::shared_ptr<RecordingDelegate> previous;
    for (const auto& row : rows) {
        // Both files go before each row, so what an earlier row fetched cannot pass for this row's
        // download.
        forget(png);
        forget(jpeg);
        auto asks = std::make_shared<RecordingDelegate>();
        asks->autoSync = row.autoSync;
        VoruzaLibraryDelegateStartupOptions options;
        options.setAutoDownloadPolicy(row.policy);
        options.setAutoDownloadContentTypes(row.types);
        manager->registerDelegate(asks, options);
        // The previous row's delegate has to leave, because the merge takes the largest policy: if
        // the one with policy 2 from the fourth row stayed, the fifth row's 1 would have no effect
        // and files would be fetched.
        if (previous)
            manager->deregisterDelegate(previous.get());
        previous = asks;
        const auto since = server.requests().size();
        delegate->clear();
        const bool listed = manager->determineComponentsToPullForComposite(library->dcxComposite(), nullptr);
        EXPECT_EQ(listed, row.png || row.jpeg) << row.what;
        if (listed) {
            manager->downloadUpdatedComponents(library->dcxComposite(), false);
            // The element is told once its download is folded back; the pass it chains into then ends.
            ASSERT_TRUE(delegate->waitForFinished(1)) << row.what;
            // Even when both the PNG and the JPEG come down, their element is announced once.
            EXPECT_EQ(delegate->drained(), (std::vector<std::string>{"changed " + element->elementId(), "finished"}))
                << row.what;
        }
        EXPECT_EQ(downloadsOf(png, since), row.png ? 1u : 0u) << row.what;
        EXPECT_EQ(downloadsOf(jpeg, since), row.jpeg ? 1u : 0u) << row.what;
        EXPECT_EQ(downloadsOf(changed, since), 0u) << row.what << ": a local change is never fetched over";
        EXPECT_EQ(localFile(png).has_value(), row.png) << row.what;
        ASSERT_TRUE(localFile(changed));
        EXPECT_EQ(readFile(*localFile(changed)), "my own edit") << row.what;
    }
    manager->deregisterDelegate(previous.get());
    manager->deregisterDelegate(delegate.get());
}

TEST_F(LibraryDownloadsTest, AFailedRenditionSizeIsReportedOnceAndTheElementIsToldAfterItsLastSize)
{
    struct Row {
        const char* what;
        bool emptyAnswer; // else the server answers 500
    };
    // The failure stays scripted once made, so the empty answer comes first.
    const Row rows[] = {{"an answer with no picture", true}, {"a server error", false}};
    VoruzaLibraryDelegateStartupOptions sizes;
    // The element is an image, so it gets 48 and 96 from its own type and 7 from *, three requests
    // in all. Only 48 is made to fail, so the test also shows that one bad size does not stop the
    // others.
    sizes.setRenditionSizes(VoruzaLibraryRenditionSizes{{VoruzaDesignLibraryImageElementType, {48, 96}}, {"*", {7}}});
    auto asks = std::make_shared<RecordingDelegate>();
    manager->registerDelegate(asks, sizes);
    for (const auto& row : rows) {
        const bool empty = row.emptyAnswer;
        // The flag is captured by value because the server keeps the callback beyond this
        // statement. In the first row 48 gets an empty body; a side of 0 is answered with a
        // 64-pixel picture.
        server.serveRenditions([empty](std::uint64_t side, const std::string&) {
            return empty && side == 48 ? std::string() : pngOfSide(side ? int(side) : 64);
        });
        if (!empty)
            server.failRenditions(48, 500);
        (void)library->removeRenditionCacheForElement(element->elementId()); // every size is fetched again
        const auto since = server.renditionRequests().size();
        delegate->clear();
        ASSERT_TRUE(manager->downloadRenditionsForElement(element->elementId(), library, false)) << row.what;
        // Told, and the pass its last size chained into has ended.
        const auto told = delegate->waitUntil([&](const std::vector<std::string>& lines) {
            // The conditions work together: a "finished" can come from a pass that ended before
            // the element was told, and one pass may end while another, or a fetch, is still
            // going.
            return !lines.empty() && lines.back() == "finished" && !manager->getSyncStatus().isSyncing() &&
                   !manager->hasActivePulls() && std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
                       return l.rfind("changed", 0) == 0;
                   });
        });
        ASSERT_FALSE(told.empty()) << row.what;
        EXPECT_EQ(told.back(), "finished") << row.what << ": the last size starts a pass of its own, which ends";
        auto heard = delegate->drained();
        // The number of passes that end in this time is not what is tested, so their lines are
        // dropped. What is left must be exactly one error followed by one "changed".
        heard.erase(std::remove(heard.begin(), heard.end(), "finished"), heard.end());
        EXPECT_EQ(heard, (std::vector<std::string>{"error " + std::to_string(VoruzaLibraryErrorServerRendition),
                                                   "changed " + element->elementId()}))
            << row.what << ": the failure first, then the element once";
        const auto all = server.renditionRequests();
        std::vector<std::uint64_t> asked;
        for (auto i = since; i < all.size(); ++i)
            asked.push_back(all[i].longestSide);
        std::sort(asked.begin(), asked.end());
        EXPECT_EQ(asked, (std::vector<std::uint64_t>{7, 48, 96}))
            << row.what << ": the element type's own sizes and those of \"*\"";
        EXPECT_FALSE(manager->hasActivePulls()) << row.what << ": no fetch left recorded";
        EXPECT_FALSE(manager->getSyncStatus().isSyncing()) << row.what;
        // The pass is over, so the next poll's pass runs and ends.
        delegate->clear();
        manager->monitorHasFinishedUpdate(nullptr);
        EXPECT_TRUE(delegate->waitForFinished(1)) << row.what << ": " << ::testing::PrintToString(delegate->lines());
    }
    manager->deregisterDelegate(asks.get());
    manager->deregisterDelegate(delegate.get());
}

TEST_F(LibraryDownloadsTest, AComponentThatFailsToComeDownIsReportedAndItsElementIsNotToldItChanged)
{
    forget(png);
    std::string pngPath;
    // The path the server knows the component by is taken from its own log of the push; if several
    // PUTs match, the last is used.
    for (const auto& request : server.requests())
        if (request.method == "PUT" && request.path.find(*png->component()->componentId()) != std::string::npos)
            pngPath = request.path;
    ASSERT_FALSE(pngPath.empty()) << "the push stored the component";
    voruza::testing::StorageAnswer broken;
    broken.status = 404;
    // Pushed once, so the download asks for its first version.
    server.failOnce("GET", pngPath + ";version=1", broken);
    auto asks = std::make_shared<RecordingDelegate>();
    VoruzaLibraryDelegateStartupOptions options;
    options.setAutoDownloadPolicy(2);
    manager->registerDelegate(asks, options);
    delegate->clear();
    ASSERT_TRUE(manager->determineComponentsToPullForComposite(library->dcxComposite(), nullptr));
    manager->downloadUpdatedComponents(library->dcxComposite(), false);
    const auto heard = delegate->waitUntil([&](const std::vector<std::string>& lines) {
        return std::find(lines.begin(), lines.end(), "finished") != lines.end() && !manager->hasActivePulls();
    });
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(), [](const std::string& l) { return l.rfind("error", 0) == 0; }),
              1)
        << ::testing::PrintToString(heard);
    EXPECT_EQ(std::find(heard.begin(), heard.end(), "changed " + element->elementId()), heard.end())
        << "an element whose file never came is not announced: " << ::testing::PrintToString(heard);
    EXPECT_FALSE(localFile(png));
    manager->deregisterDelegate(asks.get());
    manager->deregisterDelegate(delegate.get());
}

TEST_F(LibraryDownloadsTest, OnDemandDownloadsHandOnTheFileOrTheReasonSyncCannotRun)
{
    forget(png);
    auto queue = serialQueue();
    auto fetch = [&] {
        // Shared by both callbacks, which keeps the promise alive until one of them runs. A
        // promise takes a value once, so a second callback would throw instead of passing
        // unnoticed.
        auto done = std::make_shared<std::promise<std::pair<std::optional<std::string>, long>>>();
        library->filePathForRepresentation(
            png, queue,
            [done](const std::string& path) {
                done->set_value({path, 0});
            },
            [done](const ns::ErrorPtr& error) {
                // The outer code is expected to be the general download error, so the pair carries
                // the underlying error's code, which tells why, and falls back to the outer one
                // when there is none underneath.
                const auto underlying = error && error->userInfo()
                                            ? error->userInfo()->objectForKey(ns::kUnderlyingErrorKey).error()
                                            : nullptr;
                EXPECT_EQ(code(error), VoruzaLibraryErrorDownload);
                done->set_value({std::nullopt, underlying ? underlying->code() : code(error)});
            });
        auto outcome = done->get_future();
        EXPECT_EQ(outcome.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        return outcome.get();
    };
    auto [path, error] = fetch();
    ASSERT_TRUE(path) << error;
    EXPECT_EQ(readFile(*path), "bytes of a.png");

    // With the file gone again the path cannot be answered from the device, so the call needs a
    // download and runs into sync being disabled.
    forget(png);
    manager->setSyncEnabled(false);
    EXPECT_EQ(fetch().second, VoruzaLibraryErrorSyncDisabled) << "the download error carries canSync's reason";
    manager->deregisterDelegate(delegate.get());
}

} // namespace

/*
 * Runs the market's asset and creator records against a local server and checks what is read, what
 * is asked and which block hears the end. Records are first built from hand-written JSON, then
 * pages, downloads, copies and profile pages go through real requests. Results arrive on the main
 * run loop, so a test starts a call, turns the loop until a block has run, and often drains it
 * once more to catch a second call. The blocks count their calls, because ending exactly once is
 * the main promise under test.
 */
#include "MarketTestSupport.h"

#include "model/assets/VoruzaAssetAsyncRequest.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/testing/Command.h"
#include "platform/ui/kernel/Application.h"
#include "ui/market/browser/VoruzaMarketCategory.h"
#include "ui/market/browser/VoruzaMarketCreator.h"
#include "platform/net/testing/RecordedRequests.h"

#include <filesystem>
#include <fstream>
#include <random>

using namespace markettest;
using voruza::testing::MarketAnswer;
using Sort = VoruzaMarketAssetSortType;

namespace {

// The "qjkit" files in the private temporary folder.
std::vector<std::string> downloadFiles()
{
    std::vector<std::string> found;
    std::error_code ignored;
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception. The backward search from position 0 can match only at the start, which makes it a
    // prefix test.
    for (const auto& entry :
         std::filesystem::directory_iterator(ns::FileManager::defaultManager()->temporaryDirectory(), ignored))
        if (entry.path().filename().string().rfind("qjkit", 0) == 0)
            found.push_back(entry.path().string());
    return found;
}

// Writes the bytes to the given path and has the system's sha256sum read them back, so a mismatch
// prints two short digests and not the whole body. The path must be writable and its file is left
// behind.
std::string sha256Of(const std::string& bytes, const std::string& path)
{
    // The temporary stream is closed when this statement ends, before the command opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
    const std::string line = ns::testing::run("sha256sum " + ns::testing::shellQuoted(path));
    // The tool prints the digest, then a space and the file name; everything from the space on is
    // cut.
    return line.substr(0, line.find(' '));
}

// A page as the query's blocks heard it.
struct Page {
    // Shared by both blocks, so a value of 1 means that exactly one of them ran, once.
    int calls = 0;
    VoruzaMarketAsset::Assets assets;
    VoruzaMarketAsset::Text next;
    ns::ErrorPtr error;

    // The block writes through this pointer, so the page must stay in place until the answer came.
    // A copy taken later holds the results but hears nothing more.
    VoruzaMarketAsset::PageCompletion onPage()
    {
        return [this](const VoruzaMarketAsset::Assets& list, const VoruzaMarketAsset::Text& link) {
            ++calls;
            assets = list;
            next = link;
        };
    }
    VoruzaMarketAsset::ErrorBlock onError()
    {
        return [this](const ns::ErrorPtr& value) {
            ++calls;
            error = value;
        };
    }
};

} // namespace

// Fields as the answer has them, and the rules for what is missing or doubled.
TEST_F(MarketRecordTest, AnAssetIsReadFromItsAnswer)
{
    // Two thumbs with different sizes and links show which one is kept, and the plain text between
    // them must be passed over without losing the entries after it.
    const std::string renditions = R"("renditions": [
        {"name": "thumb", "href": "/t1", "width": 10, "height": 11},
        {"name": "preview", "href": "/p", "width": 300, "height": 200},
        "not an entry",
        {"name": "thumb", "href": "/t2", "width": 12, "height": 13}])";
    // The size is a piece of JSON with its own trailing comma, pasted between two other members
    // below.
    struct Case {
        const char* what;
        std::string size;
        cg::Size dimensions;
    };
    // The asset's own size counts when both sides are numbers and not zero; otherwise the
    // preview's size replaces it as a pair. Width 0 with height 480 gives 300 by 200, not 300 by
    // 480.
    for (const Case& c : {Case{"own size", R"("width": 640, "height": 480,)", {640, 480}},
                          Case{"width 0", R"("width": 0, "height": 480,)", {300, 200}},
                          Case{"height missing", R"("width": 640,)", {300, 200}},
                          Case{"height as text", R"("width": 640, "height": "480",)", {300, 200}}}) {
        SCOPED_TRACE(c.what);
        auto asset = assetFrom(R"({"id": "a1", "title": "Leaf", "size": 77, )" + c.size + R"( "_links": {)" +
                               renditions + R"(, "self": {"href": "/self"}}})");
        EXPECT_EQ(asset->dimensions(), c.dimensions);
        EXPECT_EQ(asset->hrefThumbnail(), "/t2") << "the second thumb wins";
        EXPECT_EQ(asset->thumbnailDimensions(), (cg::Size{12, 13}));
        EXPECT_EQ(asset->previewDimensions(), (cg::Size{300, 200}));
        EXPECT_FALSE(asset->hrefCustom());
        EXPECT_EQ(asset->href(), "/self");
        EXPECT_EQ(asset->fileSize(), 77);
        EXPECT_FALSE(asset->creator());
        ASSERT_TRUE(asset->category()) << "always made";
        EXPECT_FALSE(asset->category()->categoryID());
    }

    // Of several embedded creators the first is taken, the opposite of the thumbs above, where the
    // later entry replaces the earlier.
    auto twoCreators = assetFrom(R"({"_embedded": {"creators": [{"id": "first"}, {"id": "second"}],
                                     "category": {"id": "icons", "name": "Icons"}}})");
    ASSERT_TRUE(twoCreators->creator());
    EXPECT_EQ(twoCreators->creator()->creatorID(), "first");
    EXPECT_EQ(twoCreators->category()->categoryID(), "icons");
    // A missing title reads as empty text, while a missing id reads as no value.
    EXPECT_EQ(twoCreators->title(), "");
    EXPECT_FALSE(twoCreators->assetID());

    // Fractional seconds with a numeric zone and a literal Z are one instant; other values are none.
    const double instant = 1425291072; // 2015-03-02 10:11:12 UTC
    struct DateCase {
        const char* created;
        std::optional<double> seconds;
    };
    // 12:11:12 at +0200 is 10:11:12 UTC, the same instant as the two before it. A bare number is
    // refused even though it is the right count of seconds, and so is a date with a space and no
    // seconds.
    for (const DateCase& c :
         {DateCase{R"("2015-03-02T10:11:12.000+0000")", instant}, DateCase{R"("2015-03-02T10:11:12Z")", instant},
          DateCase{R"("2015-03-02T12:11:12.000+0200")", instant}, DateCase{"1425291072", std::nullopt},
          DateCase{R"("2015-03-02 10:11")", std::nullopt}}) {
        SCOPED_TRACE(c.created);
        auto asset = assetFrom(std::string(R"({"created": )") + c.created + "}");
        // Wrapping the time in an optional lets one comparison cover both a wrong instant and a
        // date that should be absent.
        EXPECT_EQ(asset->dateCreated() ? std::optional<double>(asset->dateCreated()->timeIntervalSince1970())
                                       : std::nullopt,
                  c.seconds);
    }

    // A served asset: everything the catalogue says, with its creator's three avatars.
    auto served = servedAsset(7);
    EXPECT_EQ(served->assetID(), "asset-7");
    EXPECT_EQ(served->title(), "Asset 7");
    EXPECT_EQ(served->nativeMimeType(), "image/png");
    ASSERT_TRUE(served->supportedMimeTypes());
    EXPECT_EQ(served->supportedMimeTypes()->count(), 2u);
    EXPECT_EQ(served->renditions()->count(), 3u);
    EXPECT_TRUE(served->hrefCustom());
    EXPECT_TRUE(served->dateCreated());
    ASSERT_TRUE(served->creator());
    // The links in an answer are absolute and carry the server's port, so the expected value is
    // built from the running server.
    EXPECT_EQ(served->creator()->hrefAvatarLarge(), server.url("/api/v1/market/creators/creator-1/avatar?size=138"));
    EXPECT_EQ(served->creator()->cloud(), cloud);
}

TEST_F(MarketRecordTest, ACreatorsAvatarsAreReadByWidth)
{
    // The link repeats the width and the height is one more, so an expected "/a115" names its
    // entry and swapped sides would show.
    const auto entry = [](int width, int height) {
        return R"({"width": )" + std::to_string(width) + R"(, "height": )" + std::to_string(height) +
               R"(, "href": "/a)" + std::to_string(width) + R"("})";
    };
    struct Case {
        std::vector<std::string> entries;
        std::optional<std::string> small, medium, large;
        cg::Size size;
    };
    // Widths 50, 115 and 138 fill the small, medium and large links in whatever order they come;
    // 100 fills none. The avatar size is that of the last entry that filled a link: with 138, 115,
    // 50 it ends at 50 by 51, and in the third case the later 100 leaves it at 50 by 51. With no
    // match it stays zero.
    for (const Case& c : {
             Case{{entry(50, 51), entry(115, 116), entry(138, 139)}, "/a50", "/a115", "/a138", {138, 139}},
             Case{{entry(138, 139), entry(115, 116), entry(50, 51)}, "/a50", "/a115", "/a138", {50, 51}},
             Case{{entry(50, 51), entry(100, 101)}, "/a50", std::nullopt, std::nullopt, {50, 51}},
             Case{{entry(100, 101), R"("text")"}, std::nullopt, std::nullopt, std::nullopt, {0, 0}},
         }) {
        std::string list;
        for (const auto& e : c.entries)
            list += (list.empty() ? "" : ",") + e;
        SCOPED_TRACE(list);
        auto parsed = ns::JSONSerialization::JSONObjectWithData(
            R"({"id": "c1", "display_name": "Ada", "city": 3, "_links": {"images": [)" + list + "]}}");
        // The same answer carries a number as the city, so each case also checks that a wrong type
        // does not spoil the fields around it.
        auto creator = VoruzaMarketCreator::initWithData(parsed->dictionary(), cloud);
        EXPECT_EQ(creator->hrefAvatarSmall(), c.small);
        EXPECT_EQ(creator->hrefAvatarMedium(), c.medium);
        EXPECT_EQ(creator->hrefAvatarLarge(), c.large);
        EXPECT_EQ(creator->avatarSize(), c.size);
        EXPECT_EQ(creator->displayName(), "Ada");
        EXPECT_FALSE(creator->city()) << "a number where text belongs is none";
    }
}

// What each page query asks of the server, and what it hands back.
TEST_F(MarketRecordTest, PagesFollowTheQueryAndTheNextLink)
{
    // Makes one page query, waits for its end and returns the heard page with the target of the
    // single request. The log is cleared first, so the count of one belongs to this call alone.
    auto ask = [&](const VoruzaMarketAsset::Text& next, Sort sort, const VoruzaMarketAsset::Text& query,
                   const VoruzaMarketAsset::Text& creator, const VoruzaMarketAsset::Ids& categories) {
        server.clearRequests();
        Page page;
        int others = 0;
        VoruzaMarketAsset::assetsForNextPage(
            next, 0, query, sort, creator, categories, {}, [&](double) { ++others; }, page.onPage(), [&] { ++others; },
            page.onError());
        EXPECT_TRUE(ns::testing::runMainUntil([&] { return page.calls > 0; }));
        // The wait above stops at the first call; draining the loop gives a second, unwanted one
        // the chance to be counted.
        ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
        EXPECT_EQ(page.calls, 1);
        EXPECT_EQ(others, 0) << "progress and cancellation are never called";
        auto requests = server.requests();
        EXPECT_EQ(requests.size(), 1u);
        // The expectation before this does not stop the function, so an empty list must be handled
        // here; taking its last element would be undefined.
        return std::make_pair(page, requests.empty() ? std::string() : requests.back().target());
    };

    // The recent order travels as sort=date, the space in the query as %20, and each category as a
    // parameter of its own, in the order given.
    auto [filtered, filteredTarget] = ask(std::nullopt, Sort::Recent, "Asset 1", "creator-1", {"brushes", "icons"});
    EXPECT_EQ(filteredTarget, "/api/v1/market/assets?page=1&size=20&query=Asset%201&sort=date&creator_id=creator-1"
                              "&category_id=brushes&category_id=icons");

    // 45 assets over three pages, each asked by the link the one before named.
    auto [first, firstTarget] = ask(std::nullopt, Sort::Featured, std::nullopt, std::nullopt, {});
    // Absent filters are left out of the target altogether, not sent with empty values.
    EXPECT_EQ(firstTarget, "/api/v1/market/assets?page=1&size=20&sort=featured");
    ASSERT_EQ(first.assets.size(), 20u);
    EXPECT_EQ(first.assets.front()->assetID(), "asset-1");
    EXPECT_EQ(first.assets.front()->cloud(), cloud);
    ASSERT_TRUE(first.next);
    // The query text given here must not show up in the target: once there is a link, it alone
    // decides what is asked.
    auto [second, secondTarget] = ask(first.next, Sort::Featured, "ignored", std::nullopt, {});
    EXPECT_EQ(secondTarget, *first.next) << "the next link goes as given";
    ASSERT_TRUE(second.next);
    auto [last, lastTarget] = ask(second.next, Sort::Featured, std::nullopt, std::nullopt, {});
    // Two full pages of 20 leave 5 of the 45 for the third.
    EXPECT_EQ(last.assets.size(), 5u);
    EXPECT_EQ(last.assets.back()->assetID(), "asset-45");
    EXPECT_FALSE(last.next) << "no next link: the last page";

    // A page keeps the assets it asked for, whatever the answer holds: the rest are read past, never built.
    server.setAnswer("/api/v1/market/assets",
                     MarketAnswer::of(200, MarketAnswer::Body::Text, server.assetsPage(1, 45, {}, {}, {})));
    auto [whole, wholeTarget] = ask(std::nullopt, Sort::Featured, std::nullopt, std::nullopt, {});
    ASSERT_EQ(whole.assets.size(), 20u) << "asked for 20, answered with 45";
    EXPECT_EQ(whole.assets.back()->assetID(), "asset-20");
    // The canned answer still holds 45 assets, so the 3 kept come from the size in the link. The
    // number kept is the smaller of that size and 20: 3 gives 3, while 1000 below gives 20.
    auto [fewer, fewerTarget] = ask(std::string("/api/v1/market/assets?page=1&size=3&sort=featured"), Sort::Featured,
                                    std::nullopt, std::nullopt, {});
    EXPECT_EQ(fewer.assets.size(), 3u) << "a link keeps the size it names";
    const std::string greedy = "/api/v1/market/assets?page=1&size=1000&sort=featured";
    auto [more, moreTarget] = ask(greedy, Sort::Featured, std::nullopt, std::nullopt, {});
    EXPECT_EQ(more.assets.size(), 20u) << "the service's next link keeps no more than the market's page";
    EXPECT_EQ(moreTarget, greedy) << "and still goes as given";
    server.clearAnswers();

    // The user's downloads take none of the filters.
    auto [downloads, downloadsTarget] = ask(std::nullopt, Sort::Downloaded, "Asset", "creator-1", {"icons"});
    EXPECT_EQ(downloadsTarget, "/api/v1/market/downloads?&size=20");
    // These 5 are all there is, which is why no next link comes with them.
    EXPECT_EQ(downloads.assets.size(), 5u);
    EXPECT_FALSE(downloads.next);

    // A failed page reaches the error block as the session reports it.
    server.setAnswer("/api/v1/market/assets", MarketAnswer::of(404));
    auto [failed, failedTarget] = ask(std::nullopt, Sort::Featured, std::nullopt, std::nullopt, {});
    ASSERT_TRUE(failed.error);
    // The HTTP status travels in the error's user info, where callers can tell a missing page from
    // other failures.
    EXPECT_EQ(failed.error->userInfo()->objectForKey(VoruzaNetworkHTTPStatusKey).integerValue(), 404);
    server.clearAnswers();

    // Neither a cloud nor a default cloud: nothing starts and nothing is called.
    manager->current = nullptr;
    server.clearRequests();
    int calls = 0;
    // Called directly, because the helper above waits for a block to run and here none may. This
    // form takes one more argument, a null ahead of the progress block.
    VoruzaMarketAsset::assetsForNextPage(
        std::nullopt, 0, std::nullopt, Sort::Featured, std::nullopt, {}, {}, nullptr, [&](double) { ++calls; },
        [&](const VoruzaMarketAsset::Assets&, const VoruzaMarketAsset::Text&) { ++calls; }, [&] { ++calls; },
        [&](const ns::ErrorPtr&) { ++calls; });
    // Blocks are delivered on the loop, so a count of zero proves something only after the loop
    // has been drained.
    ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(server.requests().empty());
}

// Into memory: the body through a temporary file of its own, which goes in every outcome.
TEST_F(MarketRecordTest, DownloadsIntoMemory)
{
    // 307200 bytes from a fixed seed: the same in each run, and with zero bytes among them, so
    // code that treated the body as text would cut it short.
    std::string body(300 * 1024, '\0');
    std::mt19937 random(7);
    for (char& c : body)
        c = char(random());
    server.setContent("asset-3", body);
    auto asset = servedAsset(3);
    Heard heard;
    auto handle =
        asset->download(0, "image/png", heard.onProgress(), heard.onData(), heard.onCancel(), heard.onError());
    ASSERT_TRUE(handle && handle->request());
    // While the download runs, the asset's slot and the returned handle name the same request.
    EXPECT_EQ(asset->downloadRequest(), handle->request());
    ASSERT_TRUE(heard.settle());
    EXPECT_EQ(heard.completions, 1);
    // One completion and one call in total together rule out an error or a cancellation beside it.
    EXPECT_EQ(heard.calls(), 1);
    ASSERT_TRUE(heard.data);
    EXPECT_EQ(sha256Of(heard.data->toString(), dir + "/received"), sha256Of(body, dir + "/served"));
    EXPECT_GT(heard.progressReports, 0);
    EXPECT_FALSE(heard.progressOffMain);
    // The data was handed over in memory, so by now the temporary file must be gone.
    EXPECT_TRUE(downloadFiles().empty());
    EXPECT_FALSE(asset->downloadRequest()) << "the end empties the slot";
    const auto sent = server.lastRequest("/api/v1/market/assets/asset-3/download");
    ASSERT_TRUE(sent);
    // The type passed to the download goes out as the accept header.
    EXPECT_EQ(sent->header("accept"), "image/png");

    // An empty body is no file: the error block hears so (the same words as the session's), and the file goes.
    server.setContent("asset-3", "");
    // This download gets no progress block, and it must still end in the usual way.
    Heard empty;
    (void)asset->download(0, "image/png", nullptr, empty.onData(), empty.onCancel(), empty.onError());
    ASSERT_TRUE(empty.settle());
    EXPECT_EQ(empty.errors, 1);
    EXPECT_EQ(empty.calls(), 1);
    ASSERT_TRUE(empty.error);
    // The request itself succeeded, so the error comes from the asset's own domain and not from
    // the network's.
    EXPECT_EQ(empty.error->domain(), VoruzaAssetErrorDomain);
    EXPECT_EQ(empty.error->code(), 2);
    EXPECT_EQ(detailsOf(empty.error), "Download file does not return a valid file object.");
    EXPECT_TRUE(downloadFiles().empty());

    // A copy is asked for, and its ticket reaches the completion.
    ns::DictionaryPtr reply;
    // Both blocks raise the same counter; the reply checked afterwards tells that the completion
    // was the one that ran.
    int copyCalls = 0;
    auto copy = asset->copyAssetWithRequestPriority(
        -4,
        [&](const ns::DictionaryPtr& value) {
            ++copyCalls;
            reply = value;
        },
        [&](const ns::ErrorPtr&) { ++copyCalls; });
    ASSERT_TRUE(copy && copy->request());
    EXPECT_EQ(copy->priority(), -4);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return copyCalls > 0; }));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->objectForKey("ticket").stringOr(), "ticket-asset-3");
}

// Two at once each complete with their own file; cancels reach the cancellation block alone, also one made before
// the request started.
TEST_F(MarketRecordTest, DownloadsInFlightAndCancelled)
{
    auto asset = servedAsset(4);
    const std::string path = "/api/v1/market/assets/asset-4/download";
    MarketAnswer held;
    held.held = true;
    server.setAnswer(path, held);
    Heard first, second;
    auto one = asset->download(0, "image/png", nullptr, first.onData(), first.onCancel(), first.onError());
    auto two = asset->download(0, "image/png", nullptr, second.onData(), second.onCancel(), second.onError());
    // Both requests must have reached the server before files are counted or the slot is read;
    // earlier, the second might not have started.
    ASSERT_TRUE(server.waitUntilHeld(2));
    EXPECT_EQ(downloadFiles().size(), 2u) << "a file of its own for each";
    EXPECT_EQ(asset->downloadRequest(), two->request()) << "the slot holds the later one";
    server.releaseWhere(path);
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return first.calls() && second.calls(); }));
    ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
    EXPECT_EQ(first.completions, 1);
    EXPECT_EQ(second.completions, 1);
    EXPECT_EQ(first.calls() + second.calls(), 2);
    // Both downloads name the same asset, so equal bytes show that neither file was mixed up with
    // or removed by the other.
    EXPECT_EQ(*first.data, *second.data);
    EXPECT_TRUE(downloadFiles().empty());

    // Cancelled through the handle, through the slot, and while the service held the request back.
    auto service = session()->service();
    enum class Cancel { Handle, Slot, BeforeStart };
    // The wait takes a running total of requests held so far, not those held now. The two released
    // above still count, so the handle case waits for 3 and the slot case for 4; the third case
    // never raises it.
    int heldSoFar = 2;
    for (Cancel how : {Cancel::Handle, Cancel::Slot, Cancel::BeforeStart}) {
        SCOPED_TRACE(int(how));
        auto other = servedAsset(5);
        const std::string otherPath = "/api/v1/market/assets/asset-5/download";
        server.setAnswer(otherPath, held);
        // With the service suspended the request does not reach the server, so there is nothing to
        // wait for, and the cancel meets a request that has not begun.
        if (how == Cancel::BeforeStart)
            service->setSuspended(true);
        Heard heard;
        auto handle =
            other->download(0, "image/png", heard.onProgress(), heard.onData(), heard.onCancel(), heard.onError());
        ASSERT_TRUE(handle);
        if (how != Cancel::BeforeStart) {
            ASSERT_TRUE(server.waitUntilHeld(++heldSoFar));
        }
        // The early cancel also goes through the handle; it differs from the first case only in
        // its timing.
        if (how == Cancel::Slot)
            other->cancelDownloadRequest();
        else
            handle->cancel();
        // The server still holds its answer here, so the cancellation must be reported without
        // waiting for it.
        ASSERT_TRUE(heard.settle());
        // Resuming the service and releasing the answer come after the cancel on purpose: if
        // either still led to a completion or an error, the drained loop would deliver it and the
        // total would pass 1.
        service->setSuspended(false);
        server.releaseWhere(otherPath);
        ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
        EXPECT_EQ(heard.cancellations, 1);
        EXPECT_EQ(heard.calls(), 1);
        EXPECT_FALSE(other->downloadRequest());
        EXPECT_TRUE(downloadFiles().empty());
    }
}

TEST_F(MarketRecordTest, ADownloadToAPathNeedsAPathAndAType)
{
    auto asset = servedAsset(6);
    // Each of the two calls leaves out one of the required values and supplies the other, so each
    // check is seen to work alone.
    EXPECT_THROW((void)asset->downloadToPath(dir + "/out.png", 0, std::nullopt, nullptr, nullptr, nullptr, nullptr),
                 ns::InvalidArgumentException);
    EXPECT_THROW(
        (void)asset->downloadToPath(std::nullopt, 0, std::string("image/png"), nullptr, nullptr, nullptr, nullptr),
        ns::InvalidArgumentException);
    // The exceptions come before anything is sent. Reading the asset above left no request behind
    // either.
    EXPECT_TRUE(server.requests().empty());

    VoruzaMarketAsset::Ptr delivered;
    int calls = 0;
    (void)asset->downloadToPath(
        dir + "/out.png", 0, std::string("image/png"), nullptr,
        [&](const VoruzaMarketAsset::Ptr& value) {
            ++calls;
            delivered = value;
        },
        [&] { ++calls; }, [&](const ns::ErrorPtr&) { ++calls; });
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return calls > 0; }));
    // Pointers are compared: the completion gets the very asset that was asked, while the bytes
    // are found at the path.
    EXPECT_EQ(delivered, asset);
    EXPECT_EQ(ns::Data::dataWithContentsOfFile(dir + "/out.png")->toString(), server.content("asset-6"));
}

// A creator's pages are its own assets, newest first; its profile page goes through the application's opener.
TEST_F(MarketRecordTest, ACreatorsAssetsAndProfilePage)
{
    auto creator = servedAsset(2)->creator();
    ASSERT_TRUE(creator);
    EXPECT_EQ(creator->creatorID(), "creator-2");
    VoruzaMarketAsset::Assets assets;
    ns::Value total;
    int calls = 0;
    // The page number and size go into the target unchanged, so the 2 and 10 here appear there as
    // page=2 and size=10.
    creator->assetsForPage(
        2, 10, 0, nullptr,
        [&](const VoruzaMarketAsset::Assets& list, const ns::Value&, const ns::Value& count) {
            ++calls;
            assets = list;
            total = count;
        },
        nullptr, [&](const ns::ErrorPtr&) { ++calls; });
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return calls > 0; }));
    EXPECT_EQ(ns::testing::lastRequestOf(server).target(),
              "/api/v1/market/assets?page=2&size=10&sort=date&creator_id=creator-2");
    ASSERT_EQ(assets.size(), 10u);
    for (const auto& asset : assets)
        EXPECT_EQ(asset->creator()->creatorID(), "creator-2");
    // The total covers all of the creator's pages: 22, although this page holds 10.
    EXPECT_EQ(total.integerValue(), 22);

    // The opener takes the web's schemes only, as the application registers them.
    auto application = ui::Application::sharedApplication();
    for (const char* scheme : {"http", "https", "mailto"})
        application->registerURLScheme(scheme);
    // The application object is shared, so only the growth of its list is compared, not its
    // length.
    const std::size_t opened = application->openedURLs().size();
    creator->launchFolivoProfilePage();
    ASSERT_EQ(application->openedURLs().size(), opened + 1);
    EXPECT_EQ(application->openedURLs().back(), "https://folivo.invalid/creator-2");
    // A file link in the profile stands for a scheme nobody registered. The call must return
    // quietly and leave the list of opened addresses as it was.
    auto parsed = ns::JSONSerialization::JSONObjectWithData(
        R"({"id": "c", "_links": {"profile": {"href": "file:///etc/passwd"}}})");
    VoruzaMarketCreator::initWithData(parsed->dictionary(), cloud)->launchFolivoProfilePage();
    EXPECT_EQ(application->openedURLs().size(), opened + 1) << "another scheme is not opened";
}

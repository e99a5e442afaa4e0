/*
 * Drives the cloud clipboard service end to end against the loopback server and checks both sides:
 * what the caller's blocks receive, and the method, path, query and headers the server logged. A
 * call is started, the main loop runs until its outcome is marked done, and then the log is read;
 * clearing the log before a step makes its entry counts belong to that step. Covered are the pen's
 * registration, uploads and downloads, favourites, deletion, base URLs, renewal after a 401,
 * reconnection, escaping of outside text, and TLS.
 */
#include "device/clipboard/VoruzaClipboardCacheService.h"
#include "device/clipboard/VoruzaCloudClipboardDataService.h"
#include "device/clipboard/tests/ClipboardFixture.h"

#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/network/VoruzaServiceConnectionWatch.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/net/URLError.h"
#include "platform/foundation/testing/Regex.h"

#include <set>
#include <thread>

using clipboard_testing::ClipboardTestServer;

namespace {

// Counts the calls so that a test can tell one notification from none or from several.
class RecordingServiceDelegate : public VoruzaClipboardDataServiceDelegate {
public:
    void serviceNotAuthenticated() override { ++calls; }
    int calls = 0;
};

class ClipboardService : public clipboard_testing::ClipboardFixture {
protected:
    // A cloud whose entry 7 is a clipboard endpoint at `url`. Once the hub holds it, this URL is
    // used and not the one from the settings file.
    std::shared_ptr<VoruzaCloud> cloudWithClipboardURL(const std::string& url)
    {
        auto cloud = VoruzaCloud::create();
        cloud->endpoints()[7] = std::make_shared<VoruzaCloudEndpoint>("clipboard", ns::URL::URLWithString(url), 7);
        return cloud;
    }
    // Fetches an item and waits for the end. On failure the data stays empty and the outcome holds
    // the error. The blocks write into `got`, a local, so the wait has to come before the return.
    ns::Data fetchByLink(VoruzaCloudClipboardDataService& service, const std::string& link, Outcome& outcome)
    {
        ns::Data got;
        service.getImageWithPenForDeviceLink(
            connectedPen(), link,
            [&](const ns::Data& data) {
                got = data;
                outcome.done = true;
            },
            failInto(outcome));
        EXPECT_TRUE(wait(outcome));
        return got;
    }
};

// The steps build on each other: the pen starts without an owner link, registration gives it one,
// the matches compare it with the server's answer, and the rename comes last.
TEST_F(ClipboardService, RegistrationMatchAndRenameCarryThePensIdentityAndTheOwnerLink)
{
    auto service = VoruzaCloudClipboardDataService::create();
    auto penRecord = connectedPen();

    // An unlinked pen is refused before anything is sent.
    Outcome unlinked;
    service->matchCirraneAccountWithPen(
        penRecord, [](bool) { ADD_FAILURE(); }, failInto(unlinked));
    ASSERT_TRUE(wait(unlinked));
    EXPECT_EQ(unlinked.text(), std::string(VoruzaClipboardPenNotLinkedDomain) + " 1");
    EXPECT_TRUE(server.log().empty());

    Outcome registered;
    service->cirraneAccountRegistrationWithPen(
        penRecord, "", [&] { registered.done = true; }, failInto(registered));
    ASSERT_TRUE(wait(registered));
    EXPECT_EQ(registered.text(), "ok");
    ASSERT_EQ(server.log().size(), 1u);
    const auto request = server.log()[0];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/clipboard");
    // The number changes from request to request, so only its form is checked.
    EXPECT_TRUE(ns::testing::regexMatches(request.query, "_=[0-9]+")) << request.query;
    // An empty chosen name registers under the model name.
    EXPECT_EQ(request.header("x-device-id"), "42;name=\"Nibbet Pro\"");
    EXPECT_EQ(request.header("accept"), "application/vnd.voruza.directory+json");
    EXPECT_EQ(request.header("if-none-match"), "-1");
    EXPECT_EQ(request.header("authorization"), "Bearer token-1");
    EXPECT_EQ(request.header("x-api-key"), "PellocTestClient");
    // The server made this owner for serial "42" and sent it in a header; equality shows that the
    // service stored it on the pen.
    EXPECT_EQ(penRecord->cirraneOwnerLink(), server.owners.at("42"));

    struct MatchCase {
        std::function<void()> script;
        bool expected;
    };
    const std::string owner = server.owners.at("42");
    // The scripts run in order on the same server. The first leaves the owner alone and matches;
    // the second changes it and does not. The third puts the owner back, so only the missing link
    // header can explain its false. That case is an answer and not an error: the failure block
    // stays unused.
    for (const MatchCase& c : {MatchCase{[] {}, true}, MatchCase{[&] { server.owners["42"] = "someone-else"; }, false},
                               MatchCase{[&] {
                                             server.owners["42"] = owner;
                                             server.answerWithoutLink = true;
                                         },
                                         false}}) {
        c.script();
        server.clearLog();
        Outcome matched;
        // Starts as the opposite of what is expected, so a block that never ran cannot pass.
        bool answer = !c.expected;
        service->matchCirraneAccountWithPen(
            penRecord,
            [&](bool match) {
                answer = match;
                matched.done = true;
            },
            failInto(matched));
        ASSERT_TRUE(wait(matched));
        EXPECT_EQ(answer, c.expected);
        ASSERT_EQ(server.log().size(), 1u);
        // The match sends the pen's friendly name, where the registration above sent the model
        // name. The "create=false" part keeps the server from making an owner for an unknown pen.
        EXPECT_EQ(server.log()[0].header("x-device-id"), "42;name=\"Ada's pen\";create=false");
    }

    server.clearLog();
    Outcome renamed;
    service->updatePenNameWithPen(
        penRecord, "Studio \"B\" \\ 2", [&] { renamed.done = true; }, failInto(renamed));
    ASSERT_TRUE(wait(renamed));
    EXPECT_EQ(renamed.text(), "ok");
    ASSERT_EQ(server.log().size(), 1u);
    EXPECT_EQ(server.log()[0].header("x-device-id"), "42;name=\"Studio \\\"B\\\" \\\\ 2\"");
}

// The server accepts the registration, but the pen's memory cannot be written, so the link has
// nowhere to go. The caller must get error 3, and the success block must not run.
TEST_F(ClipboardService, ARegistrationThePenCannotStoreFailsWithAnError)
{
    pen.plugin->memoryWritable = false;
    auto service = VoruzaCloudClipboardDataService::create();
    Outcome outcome;
    service->cirraneAccountRegistrationWithPen(
        connectedPen(), "Mine", [] { ADD_FAILURE(); }, failInto(outcome));
    ASSERT_TRUE(wait(outcome));
    EXPECT_EQ(outcome.text(), "VoruzaClipboardDataService 3");
}

// Sends one item up twice, first as a clipping of the pen and then as a favourite, to show what
// differs: the pinned header, the pen's identity and the link stored on the pen.
TEST_F(ClipboardService, ClippingsAndFavouritesGoUpAndComeBack)
{
    linkPen();
    auto service = VoruzaCloudClipboardDataService::create();
    const ns::Data bytes = png(64, 48);
    auto item = VoruzaDevicePenPasteboardItem::initWithContent(bytes, "image/png");

    Outcome saved;
    service->saveItem(
        item, connectedPen(), [&] { saved.done = true; }, failInto(saved));
    ASSERT_TRUE(wait(saved));
    EXPECT_EQ(saved.text(), "ok");
    ASSERT_EQ(server.log().size(), 1u);
    auto put = server.log()[0];
    EXPECT_EQ(put.method, "PUT");
    // The name is drawn at random, so the test checks its form: ten letters from a to y and the
    // extension for the content type.
    EXPECT_TRUE(ns::testing::regexMatches(put.path, "/clipboard/[a-y]{10}\\.png")) << put.path;
    EXPECT_EQ(put.header("x-pinned"), "false");
    EXPECT_EQ(put.header("content-type"), "image/png");
    EXPECT_EQ(put.header("content-length"), std::to_string(bytes.length()));
    EXPECT_EQ(put.header("x-device-id"), "42;name=\"Ada's pen\"");
    EXPECT_EQ(put.header("if-none-match"), "-1");
    EXPECT_EQ(put.bodyLength, bytes.length());
    // A copy taken before the second upload, so stored[0] stays the clipping and its link can be
    // used for the fetches below.
    const auto stored = server.items();
    ASSERT_EQ(stored.size(), 1u);
    // A clipping is found again through the pen, so the device link from the server's answer must
    // now be on it.
    EXPECT_EQ(pen.plugin->clipboardLinks(), std::vector<std::string>{stored[0].deviceLink});

    server.clearLog();
    Outcome pinned;
    service->savePermanentItem(
        item, [&] { pinned.done = true; }, failInto(pinned));
    ASSERT_TRUE(wait(pinned));
    ASSERT_EQ(server.log().size(), 1u);
    EXPECT_EQ(server.log()[0].header("x-pinned"), "true");
    // A favourite is saved without a pen, so no identity goes out, and the pen's list keeps its
    // single link.
    EXPECT_EQ(server.log()[0].header("x-device-id"), "");
    EXPECT_EQ(pen.plugin->clipboardLinks().size(), 1u);

    // By device link: the bytes as they went up, and a rendition of the asked width.
    Outcome fetched;
    // Compares all bytes, so a picture encoded anew on the way would fail even if it looked the
    // same.
    EXPECT_EQ(fetchByLink(*service, stored[0].deviceLink, fetched).view(), bytes.view());
    Outcome thumb;
    ns::Data rendition;
    service->getThumbnailWithPenForDeviceLink(
        connectedPen(), stored[0].deviceLink, 32,
        [&](const ns::Data& data) {
            rendition = data;
            thumb.done = true;
        },
        failInto(thumb));
    ASSERT_TRUE(wait(thumb));
    // The source is 64 wide. The server scales it to the size in the path, so a decoded width of
    // 32 shows that the asked width arrived.
    EXPECT_EQ(cg::decodeImage(rendition.bytes(), rendition.length()).width(), 32);
    EXPECT_EQ(server.log().back().path, "/device-links/" + stored[0].deviceLink + "/:rendition;size=32");
    EXPECT_EQ(server.log().back().header("accept"), "image/png");
}

// An item's name is drawn from "a" to "y", never a "z": over enough letters every one of the 25 comes up and
// nothing else does, so a range one letter short or long fails here, where one name of ten letters rarely shows it.
TEST(ClipboardItemNames, UseEveryLetterFromAToYAndNeverAZ)
{
    // With 25 letters, an even draw gives each about 4000 turns in 100000, so a letter that is
    // missing by chance is out of the question.
    const std::string letters = VoruzaCloudClipboardDataService::generateRandomString(100000);
    ASSERT_EQ(letters.size(), 100000u);
    std::set<char> seen(letters.begin(), letters.end());
    std::set<char> expected;
    for (char c = 'a'; c <= 'y'; ++c)
        expected.insert(c);
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(VoruzaCloudClipboardDataService::generateRandomString(0), "");
}

// The client asks the server to sort and must keep the order it gets. The three bodies then
// separate a full listing, a broken one and one without children.
TEST_F(ClipboardService, FavouritesComeInTheOrderOfTheListingAndABrokenListingFails)
{
    linkPen();
    auto service = VoruzaCloudClipboardDataService::create();
    // Python writes the listing, so the reader meets the spacing and line breaks of another JSON
    // writer, and fields it has no use for, "size" and the outer "name".
    const std::string script = "import json\n"
                               "doc = {'children': [{'name': 'newest.png'}, {'name': 'middle.png', 'size': 3},\n"
                               "                    {'name': 'oldest.png'}], 'name': 'clipboard'}\n"
                               "print(json.dumps(doc, indent=1))\n";
    server.favouritesBody = kittest::python(dir, script);
    // Returns an empty list both for a failure and for a listing without names, so the callers
    // check the outcome's text as well.
    auto list = [&](Outcome& outcome) {
        std::vector<std::string> names;
        service->getPermanentClippingsWithPen(
            connectedPen(),
            [&](const std::vector<std::string>& got) {
                names = got;
                outcome.done = true;
            },
            failInto(outcome));
        EXPECT_TRUE(wait(outcome));
        return names;
    };
    Outcome ok;
    EXPECT_EQ(list(ok), (std::vector<std::string>{"newest.png", "middle.png", "oldest.png"}));
    const auto request = server.log().back();
    // The pen's owner link takes the place of an item's device link in the path; the query is what
    // makes it a listing.
    EXPECT_EQ(request.path, "/device-links/" + *connectedPen()->cirraneOwnerLink());
    EXPECT_EQ(request.query, "type=image/*&order=desc&orderby=modified");
    EXPECT_EQ(request.header("accept"), "application/vnd.voruza.directory+json");

    server.favouritesBody = "<html>not json</html>";
    Outcome broken;
    EXPECT_TRUE(list(broken).empty());
    EXPECT_EQ(broken.text(), "VoruzaClipboardDataService 4");

    // Valid JSON without "children" counts as no favourites and succeeds, where the text that is
    // not JSON ended in error 4.
    server.favouritesBody = "{\"total\": 0}";
    Outcome none;
    EXPECT_TRUE(list(none).empty());
    EXPECT_EQ(none.text(), "ok");
}

// Deletes the same name twice. The first time the server has the item; the second time it is gone
// and the server answers 404. For the caller both are a success, and both must remove the
// thumbnail.
TEST_F(ClipboardService, ADeleteEvictsTheThumbnailWhetherTheItemWasThereOrNot)
{
    linkPen();
    auto service = VoruzaCloudClipboardDataService::create();
    server.addItem({"kept.png", "image/png", png(8, 8).view().data(), true, ""});
    // Python computes the MD5 of the name, so the cache key is checked against a second
    // implementation and not against itself.
    const std::string guid =
        kittest::python(dir, "import hashlib\nprint(hashlib.md5(b'kept.png').hexdigest(), end='')");
    EXPECT_EQ(VoruzaClipboardCacheService::createCacheGUID("kept.png"), guid);

    // The status is what the server will answer in that round. It is not compared, but printed so
    // that a failure tells which round it was.
    for (const auto& [name, status] : std::vector<std::pair<std::string, int>>{{"kept.png", 204}, {"kept.png", 404}}) {
        auto cacheName = pen.manager->penCacheName();
        ASSERT_TRUE(cacheName);
        // Puts a thumbnail straight into the cache under the pen's cache name, in both rounds,
        // since the first delete has removed the one before. The check that it is cached keeps the
        // last line of the loop from passing on an entry that never existed.
        ASSERT_TRUE(VoruzaCommonCache::sharedCache()->addData(ns::Data::fromString("thumb"), guid,
                                                              std::string("clipboard-thumbnail"), 3, *cacheName));
        ASSERT_TRUE(VoruzaClipboardCacheService::isCached(name, "any"));
        server.clearLog();
        Outcome deleted;
        service->deleteItemWithPen(
            connectedPen(), name, [&] { deleted.done = true; }, failInto(deleted));
        ASSERT_TRUE(wait(deleted));
        EXPECT_EQ(deleted.text(), "ok") << status;
        ASSERT_EQ(server.log().size(), 1u);
        EXPECT_EQ(server.log()[0].method, "DELETE");
        EXPECT_EQ(server.log()[0].path, "/clipboard/kept.png");
        EXPECT_EQ(server.log()[0].header("if-match"), "*");
        EXPECT_FALSE(VoruzaClipboardCacheService::isCached(name, "any")) << status;
    }
}

// First a table of endpoints, with and without a cloud, then the two kinds of fetch under a base
// URL that has a path.
TEST_F(ClipboardService, TheBaseURLFollowsTheEndpointAndTheCloudsClipboardURLWins)
{
    const std::string cloudURL = server.url("/cloud-clip/");
    struct Case {
        std::int64_t endpoint;
        std::optional<std::string> builtIn;
    };
    // Without a cloud, endpoint 1 takes the production setting, 2 and 3 take the stage setting,
    // and 0 and 4 have no base URL. With a cloud, its clipboard URL is expected in all five cases,
    // even where the settings give none.
    for (const Case& c : {Case{0, std::nullopt}, Case{1, server.url("/")}, Case{2, server.url("/stage/")},
                          Case{3, server.url("/stage/")}, Case{4, std::nullopt}}) {
        auth.auth().setEndpoint(c.endpoint);
        for (bool withCloud : {false, true}) {
            hub.setCloud(withCloud ? cloudWithClipboardURL(cloudURL) : nullptr);
            // A new service for each combination, made after the endpoint and the cloud are set.
            auto service = VoruzaCloudClipboardDataService::create();
            auto base = service->networkService()->baseURL();
            const std::optional<std::string> expected = withCloud ? std::optional<std::string>(cloudURL) : c.builtIn;
            EXPECT_EQ(base ? std::optional<std::string>(base->absoluteString()) : std::nullopt, expected)
                << c.endpoint << " " << withCloud;
        }
    }
    auth.auth().setEndpoint(1);

    // Under a base path: the latest clipping comes from the host's root, everything else from under the path.
    hub.setCloud(cloudWithClipboardURL(cloudURL));
    server.addItem({"latest.png", "image/png", "PNG!", false, "clip-9"});
    // Puts the link on the pen directly, without an upload, so that the fetch below depends on
    // nothing but this link and the item added above.
    pen.plugin->setClipboardLinks({"clip-9"});
    auto service = VoruzaCloudClipboardDataService::create();
    Outcome latest;
    std::shared_ptr<VoruzaDevicePenPasteboardItem> item;
    service->getLatestTemporaryItemFromPen(
        connectedPen(), "image/png",
        [&](const std::shared_ptr<VoruzaDevicePenPasteboardItem>& got) {
            item = got;
            latest.done = true;
        },
        failInto(latest));
    ASSERT_TRUE(wait(latest));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->content().view(), "PNG!");
    EXPECT_EQ(item->contentType(), "image/png");
    // The test server skips whatever comes before its first known segment and would answer either
    // path, so only the logged path shows which base was used.
    EXPECT_EQ(server.log().back().path, "/device-links/clip-9");
    Outcome fetched;
    fetchByLink(*service, "clip-9", fetched);
    EXPECT_EQ(server.log().back().path, "/cloud-clip/device-links/clip-9");

    // A pen that holds no clipping: no item, nothing asked.
    pen.plugin->setClipboardLinks({});
    server.clearLog();
    Outcome empty;
    // Starts as an item, so that a null afterwards shows that the success block ran and delivered
    // nothing.
    item = VoruzaDevicePenPasteboardItem::initWithContent({}, "x");
    service->getLatestTemporaryItemFromPen(
        connectedPen(), "image/png",
        [&](const std::shared_ptr<VoruzaDevicePenPasteboardItem>& got) {
            item = got;
            empty.done = true;
        },
        failInto(empty));
    ASSERT_TRUE(wait(empty));
    EXPECT_FALSE(item);
    EXPECT_TRUE(server.log().empty());
}

TEST_F(ClipboardService, ServicesAreNumberedAndAnEmptyClientIDSendsNoKey)
{
    // The count is shared by all services of the process, and other tests raise it, so the
    // expected numbers are relative: after 5, the two would end in "-6" and "-7".
    const auto before = VoruzaCloudClipboardDataService::clipboardDataServiceNumber();
    auto first = VoruzaCloudClipboardDataService::create();
    auto second = VoruzaCloudClipboardDataService::create();
    EXPECT_TRUE(first->networkService()->application().ends_with("-" + std::to_string(before + 1)));
    EXPECT_TRUE(second->networkService()->application().ends_with("-" + std::to_string(before + 2)));

    auth.auth().setClientID(std::string());
    auto keyless = VoruzaCloudClipboardDataService::create();
    Outcome outcome;
    // No item has this link and the fetch fails. That does not matter here, since the request is
    // logged with its headers all the same.
    fetchByLink(*keyless, "nothing-here", outcome);
    ASSERT_EQ(server.log().size(), 1u);
    // Counts the key because header() gives an empty text for a missing header and for an empty
    // one, and the point is that none was sent.
    EXPECT_EQ(server.log()[0].headers.count("x-api-key"), 0u);
}

// Runs a 401 twice, once with a renewal that succeeds and once with one that is refused.
TEST_F(ClipboardService, A401IsReauthenticatedAndSentAgainAndAFailedRenewalArmsTheRetryTimer)
{
    server.addItem({"a.png", "image/png", "bytes", false, "link-a"});
    auto delegate = std::make_shared<RecordingServiceDelegate>();
    auto service = VoruzaCloudClipboardDataService::create();
    service->setDelegate(delegate);
    // One fault for one request: the first try takes the 401 and the repeat finds the queue empty.
    // Both are logged, hence the 2 entries below, while the caller sees a single success.
    server.queueFaults({ClipboardTestServer::Fault::Unauthorized});
    Outcome renewed;
    EXPECT_EQ(fetchByLink(*service, "link-a", renewed).view(), "bytes");
    EXPECT_EQ(renewed.text(), "ok");
    EXPECT_EQ(server.log().size(), 2u);
    EXPECT_EQ(auth.auth().reauthenticateCalls(), 1);
    // Lets the main loop's waiting work run before the delegate's count is read.
    app.advance(0);
    EXPECT_EQ(delegate->calls, 1);
    EXPECT_TRUE(auth.auth().reauthenticateTimerRequests().empty());

    // From here on the renewal is refused. The 401 must then reach the caller as an error, and a
    // single later renewal is asked for, with a delay of 15.
    auth.auth().setReauthenticateAnswer(false);
    auto other = VoruzaCloudClipboardDataService::create();
    server.queueFaults({ClipboardTestServer::Fault::Unauthorized});
    Outcome refused;
    fetchByLink(*other, "link-a", refused);
    EXPECT_NE(refused.text(), "ok");
    EXPECT_EQ(auth.auth().reauthenticateTimerRequests(), std::vector<double>{15});
}

// Follows the watch through two rounds. In the first, the service drops, comes back, drops again
// and comes back, which ends the watch. In the second, a normal answer after the first try ends it
// early.
TEST_F(ClipboardService, ADisconnectionReconnectsAtFifteenAndThirtySecondsThenStopsWatching)
{
    auto service = VoruzaCloudClipboardDataService::create();
    auto http = service->networkService();
    // One failed request is now enough to count as disconnected, so each drop below needs only
    // one.
    http->setRecentErrorThresholdToDisconnect(1);
    // A request that fails while offline counts against the service (a connection lost while online is taken
    // as transient).
    auto dropOne = [&] {
        reachability->setFlags(0);
        reachability->fireChange();
        app.advance(0);
        Outcome dropped;
        fetchByLink(*service, "gone", dropped);
        reachability->setFlags(ns::kReachabilityFlagsReachable);
        reachability->fireChange();
        ASSERT_NE(dropped.text(), "ok");
        ASSERT_FALSE(http->isConnected());
        app.advance(0);
        ASSERT_TRUE(service->connectionTimer());
    };
    // One period of the timer. The checks it starts finish on their own time, so they are waited
    // for, and the advance by 0 then brings their result to the main loop.
    auto tick = [&] {
        app.advance(15);
        service->connectionWatch()->waitForConnectionChecks();
        app.advance(0);
    };
    dropOne();
    tick();
    EXPECT_TRUE(http->isConnected());
    EXPECT_TRUE(service->triedReconnecting());
    // Being connected again does not end the watch after the first try. The timer stays, so the
    // second drop is met by the try at 30 seconds.
    EXPECT_TRUE(service->connectionTimer());
    dropOne();
    tick(); // 30 s: the second try, and the watch ends
    EXPECT_TRUE(http->isConnected());
    EXPECT_FALSE(service->connectionTimer());
    EXPECT_FALSE(service->triedReconnecting());

    // An answer in between starts it over.
    dropOne();
    tick();
    EXPECT_TRUE(service->triedReconnecting());
    server.addItem({"b.png", "image/png", "b", false, "link-b"});
    Outcome answered;
    // The service is already connected again here, with one try used. A real answer clears that
    // mark and stops the timer without waiting for the second try.
    EXPECT_EQ(fetchByLink(*service, "link-b", answered).view(), "b");
    app.advance(0);
    EXPECT_FALSE(service->connectionTimer());
    EXPECT_FALSE(service->triedReconnecting());
}

// Links, names and pen texts from outside: each goes out as one escaped segment or is refused unsent.
TEST_F(ClipboardService, OutsideTextsStayInOneSegmentOrAreRefusedBeforeSending)
{
    linkPen();
    auto service = VoruzaCloudClipboardDataService::create();
    struct Case {
        std::string text;
        std::optional<std::string> segment; // none: refused
    };
    // Each text is used three ways: as the link of a thumbnail, as the name to delete and as the
    // link on the pen. "../x" may go out because its escaped slash leaves one harmless segment,
    // "..%2Fx". A bare ".." has nothing to escape and would mean the parent path, so it is
    // refused, as are an empty text and one with a line break.
    for (const Case& c : {Case{"../x", "..%2Fx"}, Case{"a?b", "a%3Fb"}, Case{"a#b", "a%23b"}, Case{"a/b", "a%2Fb"},
                          Case{"..", std::nullopt}, Case{"", std::nullopt}, Case{"a\r\nb", std::nullopt}}) {
        server.clearLog();
        Outcome thumb;
        // No item has any of these links, so the thumbnail ends in its failure block, with the
        // server's 404 or with a refusal. That is why the success block does not mark the outcome.
        service->getThumbnailWithPenForDeviceLink(
            connectedPen(), c.text, 10, [&](const ns::Data&) {}, failInto(thumb));
        ASSERT_TRUE(wait(thumb));
        Outcome removed;
        // A delete of an unknown name is a success, so this outcome is "ok" for the texts that are
        // sent and an error for those that are refused.
        service->deleteItemWithPen(
            connectedPen(), c.text, [&] { removed.done = true; }, failInto(removed));
        ASSERT_TRUE(wait(removed));
        pen.plugin->setClipboardLinks({c.text});
        Outcome latest;
        service->getLatestTemporaryItemFromPen(
            connectedPen(), "image/png", [&](const auto&) { latest.done = true; }, failInto(latest));
        ASSERT_TRUE(wait(latest));
        const auto log = server.log();
        if (!c.segment) {
            EXPECT_TRUE(log.empty()) << c.text;
            EXPECT_EQ(thumb.text(), "VoruzaClipboardDataService 2");
            EXPECT_EQ(removed.text(), "VoruzaClipboardDataService 2");
            // The pen holding an empty link holds no clipping.
            EXPECT_EQ(latest.text(), c.text.empty() ? "ok" : "VoruzaClipboardDataService 2");
            continue;
        }
        // One request for each of the three uses, logged in the order of the calls, as each was
        // waited for before the next began.
        ASSERT_EQ(log.size(), 3u) << c.text;
        EXPECT_EQ(log[0].path, "/device-links/" + *c.segment + "/:rendition;size=10");
        EXPECT_EQ(log[1].path, "/clipboard/" + *c.segment);
        EXPECT_EQ(log[2].path, "/device-links/" + *c.segment);
        // With a bare question mark, "a?b" would have been cut into the path "a" and the query
        // "b/:rendition;size=10".
        EXPECT_TRUE(log[0].query.empty());
    }

    // A name or serial with CR LF adds no header: nothing goes out.
    server.clearLog();
    Outcome injected;
    // The name becomes part of a header value, where a line break would end that header and start
    // another. The service refuses it with error 2 and does not strip the break.
    service->updatePenNameWithPen(
        connectedPen(), "Pen\r\nX-Evil: 1", [] { ADD_FAILURE(); }, failInto(injected));
    ASSERT_TRUE(wait(injected));
    EXPECT_EQ(injected.text(), "VoruzaClipboardDataService 2");
    // The serial goes into the same header on an upload, so it is held to the same rule as the
    // name.
    pen.plugin->serial = "42\r\nX-Evil: 1";
    Outcome serial;
    service->saveItem(
        VoruzaDevicePenPasteboardItem::initWithContent(png(4, 4), "image/png"), connectedPen(), [] { ADD_FAILURE(); },
        failInto(serial));
    ASSERT_TRUE(wait(serial));
    EXPECT_EQ(serial.text(), "VoruzaClipboardDataService 2");
    EXPECT_TRUE(server.log().empty());
}

// Two rules about the server's address: a certificate that nobody vouches for ends the connection
// before a request is sent, and plain HTTP to another host leaves the service without a base URL.
TEST_F(ClipboardService, ASelfSignedServerIsRefusedAndPlainHTTPGoesToThisMachineOnly)
{
    ASSERT_TRUE(makeLoopbackCertificate(dir.path()));
    httplib::SSLServer tls((dir / "cert.pem").c_str(), (dir / "key.pem").c_str());
    closeEachConnectionAfterItsAnswer(tls);
    // Counted on the server's thread and read by the test, hence atomic. It must stay 0: the
    // handler runs only after a completed handshake, so a count would mean that the request went
    // out.
    std::atomic<int> reached{0};
    tls.Get(".*", [&](const httplib::Request&, httplib::Response& res) {
        ++reached;
        res.set_content("x", "image/png");
    });
    // Bound before the thread starts, so the port is known here and can go into the settings. The
    // loop below then waits until the server runs, so that the refusal comes from the certificate
    // and not from a closed port.
    const int port = tls.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { tls.listen_after_bind(); });
    while (!tls.is_running())
        std::this_thread::yield();
    writeSettings(
        {{ns::AppConfiguration::kStorageServiceProductionURL, "https://127.0.0.1:" + std::to_string(port) + "/"}});
    auto service = VoruzaCloudClipboardDataService::create();
    Outcome refused;
    fetchByLink(*service, "link", refused);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(reached.load(), 0);
    // The service may wrap the network's error in its own, so the code is looked for one level
    // down first.
    auto cause = refused.error->underlyingError() ? refused.error->underlyingError() : refused.error;
    EXPECT_EQ(cause->code(), ns::kURLErrorServerCertificateUntrusted) << refused.error->localizedDescription();
    // In this order, because listen_after_bind() returns only when the server is stopped, and
    // joining first would wait forever.
    tls.stop();
    thread.join();

    // The other tests use plain HTTP too, but on the loopback address, where it is accepted; here
    // the host alone makes the difference.
    writeSettings({{ns::AppConfiguration::kStorageServiceProductionURL, "http://clipboard.example/"}});
    EXPECT_FALSE(VoruzaCloudClipboardDataService::create()->networkService()->baseURL());
}

} // namespace

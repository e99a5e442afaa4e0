/*
 * Runs pulls and downloads of VoruzaDCXCompositeXfer between two composites on disk, with a
 * scripted storage server between them. Client A is built under dir/a by a Python script, then
 * pushed and accepted, which puts on the server what client B has to fetch. B's pulls write under
 * b/pull, and b/current changes only when a test resolves the pull, rewrites the manifest or
 * downloads straight into that branch. The tests judge a transfer by the files on disk, the
 * request lines the server saw and the error code. The push goes to the same server, so a test
 * that counts requests clears them after its setup.
 */
#include "StorageLoopback.h"

#include "model/network/base/VoruzaNetworkCompositeRequest.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/transfer/VoruzaDCXCompositeXfer.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/testing/RecordingDCXController.h"

#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/runloop/OperationQueue.h"

#include <nlohmann/json.hpp>

#include <future>
#include <sys/ioctl.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <unistd.h>
#include "platform/foundation/testing/RemoveTree.h"

using namespace dcxtest;

namespace {

using Xfer = VoruzaDCXCompositeXfer;

// Client A's composite: the metadata component and nine others, each with bytes of its own, all new.
constexpr const char kTenComponents[] = R"PY(
ids = ['M'] + ['K%d' % i for i in range(9)]
comps = [comp('M', 'META-INF/metadata.xml', 'modified')] + [comp(c, c.lower() + '.bin', 'modified') for c in ids[1:]]
manifest('a/manifest', comps=comps, storage={c: c + '1' for c in ids}, href='assets/g/c/')
for i, c in enumerate(ids): data('a/components/' + c + '1', text=(c + '-') * (40 + 9 * i))
print('ok')
)PY";

// Client B: a composite of the directories scheme bound to the same href, with nothing of its own yet.
constexpr const char kEmptyB[] = R"PY(
manifest('b/current/manifest', href='assets/g/c/')
print('ok')
)PY";

const std::vector<std::string> kPaths = {
    "META-INF/metadata.xml", "k0.bin", "k1.bin", "k2.bin", "k3.bin", "k4.bin", "k5.bin", "k6.bin", "k7.bin", "k8.bin"};

// Adds the two clients to the loopback fixture. The member a stays null until a test assigns the
// result of pushA() to it, and bytesOfA reads the manifest through it, so that assignment has to
// come before any comparison of bytes.
class PullLoopbackTest : public StorageLoopbackTest {
protected:
    // A pushes its ten components and accepts the push.
    std::shared_ptr<VoruzaDCXComposite> pushA()
    {
        // The script gives every component a length of its own: M has 2 * 40 = 80 bytes, K0 has 3
        // * 49 = 147 and K1 has 3 * 58 = 174. Two files swapped by a pull would therefore differ
        // in size as well as in content.
        EXPECT_EQ(py(dir, kTenComponents), "ok\n");
        auto a = VoruzaDCXComposite::createWithPath(dir / "a", nullptr, nullptr);
        // ASSERT macros return without a value, so they cannot be used in helpers that return a
        // pointer. With EXPECT the helper runs on after a failure, and the first message in the
        // output is the one to look at.
        EXPECT_NE(a, nullptr);
        ns::ErrorPtr error;
        EXPECT_TRUE(Xfer::pushComposite(a, false, session, 0, &error)) << describe(error);
        // Without this step the push would stay pending in A. The first test compares the etag B
        // pulled with the one in A's manifest, which A has to have taken over by then.
        EXPECT_TRUE(a->acceptPushWithError(&error)) << describe(error);
        return a;
    }
    // Opens whatever lies on disk under dir/b at this moment. A test that rewrites
    // b/current/manifest calls this again, since a composite opened earlier has already been read
    // from the old file.
    std::shared_ptr<VoruzaDCXComposite> openB()
    {
        ns::ErrorPtr error;
        auto b = VoruzaDCXComposite::createWithPath(dir / "b", VoruzaDCXLocalStorageSchemeDirectories, std::nullopt,
                                                    std::nullopt, nullptr, &error);
        EXPECT_NE(b, nullptr) << describe(error);
        return b;
    }
    // Writes the manifest first and opens it afterwards. B knows the href but has no components
    // and is given no etag, so its first pull has to fetch everything.
    std::shared_ptr<VoruzaDCXComposite> newB()
    {
        EXPECT_EQ(py(dir, kEmptyB), "ok\n");
        return openB();
    }
    // A's bytes of the component at that path.
    std::string bytesOfA(const std::string& path)
    {
        // The storage name is the id followed by "1", as the script sets it: k3.bin belongs to K3
        // and is read from a/components/K31. The suffix is fixed, so after a test moves K2 to the
        // storage id K2-2 this still reads K21, the first version.
        for (const auto& [id, component] : a->manifest()->allComponents())
            if (component->path() == path)
                return readFile(dir / ("a/components/" + id + "1"));
        // A text rather than an empty string, so that a path unknown to A cannot compare equal to
        // an empty file.
        return "(none)";
    }
    // Filters the server's request lines down to component downloads. The first condition is a
    // prefix test, and the second drops the manifest, which lies below the same href. A kept line
    // includes the version if the request had one, as in "GET /assets/g/c/K3;version=1".
    std::vector<std::string> componentGets() const
    {
        std::vector<std::string> gets;
        for (const auto& line : sent())
            if (line.rfind("GET /assets/g/c/", 0) == 0 && line.find("/manifest") == std::string::npos)
                gets.push_back(line);
        return gets;
    }
    std::string serverManifestPath() const { return "/assets/g/c/manifest"; }

    std::shared_ptr<VoruzaDCXComposite> a;
};

} // namespace

TEST_F(PullLoopbackTest, APullBringsAsBytesAndARepullBeforeResolvingFetchesNothing)
{
    a = pushA();
    auto b = newB();
    ns::ErrorPtr error;
    auto pulled = Xfer::pullComposite(b, session, 0, &error);
    ASSERT_NE(pulled, nullptr) << describe(error);
    // The composite keeps the result as its pulled branch, so the second pull below finds the
    // earlier one through b alone.
    EXPECT_EQ(pulled, b->pulled());
    for (const auto& path : kPaths)
        EXPECT_EQ(readFile(dir / ("b/pull/" + path)), bytesOfA(path)) << path;
    // The pull stores its manifest twice, as manifest and manifest.base. The script checks that
    // the two agree in id, component ids and etag, and the final 10 counts M and the nine K
    // components.
    EXPECT_EQ(python(dir, R"PY(
import json, sys
m = json.load(open(sys.argv[1] + '/b/pull/manifest')); base = json.load(open(sys.argv[1] + '/b/pull/manifest.base'))
ids = lambda j: sorted(c['id'] for c in j['components'])
print(m['id'] == base['id'], ids(m) == ids(base), m['local']['manifestEtag'] == base['local']['manifestEtag'], len(ids(m)))
)PY",
                     "'" + dir.path() + "'"),
              "True True True 10\n");
    auto etag = pulled->etag();
    ASSERT_TRUE(etag);
    // Both clients have to name the server's manifest by the same etag, or A would take its own
    // push for somebody else's change.
    EXPECT_EQ(etag, a->manifest()->etag());

    server.clearRequests();
    pulled = Xfer::pullComposite(b, session, 0, &error);
    ASSERT_NE(pulled, nullptr) << describe(error);
    EXPECT_EQ(pulled->etag(), etag);
    ASSERT_EQ(sent(), std::vector<std::string>{"GET " + serverManifestPath()}) << "present files are checked locally";
    // The condition can only come from the pulled branch, because B's current manifest was written
    // without an etag and the pull has not been resolved yet.
    EXPECT_EQ(server.requests()[0].header("if-none-match"), etag);
    for (const auto& path : kPaths)
        EXPECT_EQ(readFile(dir / ("b/pull/" + path)), bytesOfA(path)) << path;
}

TEST_F(PullLoopbackTest, ACompositeHoldingTheServersEtagGetsNothingAndLosesItsPulledFiles)
{
    a = pushA();
    auto b = newB();
    ns::ErrorPtr error;
    ASSERT_NE(Xfer::pullComposite(b, session, 0, &error), nullptr) << describe(error);
    // B's current manifest now carries the server's etag, as after resolving the pull.
    ASSERT_EQ(py(dir, "import shutil\nshutil.copy(D + '/b/pull/manifest', D + '/b/current/manifest')\nprint('ok')\n"),
              "ok\n");
    // The file was replaced underneath the open composite, so B is opened again to pick up the new
    // etag.
    b = openB();
    server.clearRequests();
    auto controller = dcxtesting::RecordingDCXController::create();
    b->setController(controller);
    std::promise<std::pair<Xfer::BranchPtr, ns::ErrorPtr>> outcome;
    auto queue = ns::OperationQueue::create();
    // With a controller set, only the asynchronous form can be used; the synchronous one throws,
    // as the last test of this fixture shows. The lambda holds outcome by reference, so the test
    // must not leave this scope before the completion has run.
    Xfer::pullComposite(b, session, queue, 0, nullptr, [&](const Xfer::BranchPtr& branch, const ns::ErrorPtr& e) {
        outcome.set_value({branch, e});
    });
    auto [branch, pullError] = outcome.get_future().get();
    // The promise is set before the controller hears of the end. Without this wait the last report
    // could still be missing when the reports are read below.
    queue->waitUntilAllOperationsAreFinished();
    // A null branch with a null error is the answer for "nothing newer on the server". A caller
    // that looks at the branch alone would take it for a failure.
    EXPECT_EQ(branch, nullptr);
    EXPECT_EQ(pullError, nullptr) << describe(pullError);
    EXPECT_EQ(sent(), std::vector<std::string>{"GET " + serverManifestPath()});
    EXPECT_FALSE(exists(dir / "b/pull/manifest"));
    EXPECT_FALSE(exists(dir / "b/pull/k0.bin"));
    // The pulled files and the pulled branch go together: the earlier pull is outdated once the
    // current branch holds the same etag.
    EXPECT_EQ(b->pulled(), nullptr);
    EXPECT_EQ(readFile(dir / "b/current/manifest").empty(), false);
    auto reports = controller->reports();
    // The discard may stand anywhere among the reports, but the end of the pull has to be the last
    // one. The part after the id is "ok" here and an error code after a failure, as in
    // "pullFinished:C-1:4".
    EXPECT_NE(std::find(reports.begin(), reports.end(), "discardPulled:C-1"), reports.end());
    EXPECT_EQ(reports.back(), "pullFinished:C-1:ok");
}

TEST_F(PullLoopbackTest, AMinimalPullFetchesTheManifestAndTheMetadataOnly)
{
    a = pushA();
    auto b = newB();
    server.clearRequests();
    ns::ErrorPtr error;
    auto pulled = Xfer::pullMinimalComposite(b, session, 0, &error);
    ASSERT_NE(pulled, nullptr) << describe(error);
    // The list is compared with its order: the manifest has to come first, since it tells the pull
    // which version of M to ask for.
    EXPECT_EQ(sent(), (std::vector<std::string>{"GET " + serverManifestPath(), "GET /assets/g/c/M;version=1"}));
    EXPECT_EQ(readFile(dir / "b/pull/META-INF/metadata.xml"), bytesOfA("META-INF/metadata.xml"));
    // A minimal pull succeeds with files still absent, so a branch that is not null does not mean
    // that all of its components are on disk.
    EXPECT_FALSE(exists(dir / "b/pull/k0.bin"));
}

TEST_F(PullLoopbackTest, EveryPullOfACompositeWithoutHrefFailsBeforeAnyRequest)
{
    ASSERT_EQ(py(dir, "manifest('b/current/manifest')\nprint('ok')\n"), "ok\n");
    auto b = openB();
    // Makes sure the failures below come from the absent href and not from a manifest that was
    // read differently.
    ASSERT_FALSE(b->href());
    using Async = std::function<void(Xfer::BranchCompletion)>;
    using Sync = std::function<Xfer::BranchPtr(ns::ErrorPtr*)>;
    // Pairs the asynchronous and the synchronous form of each pull, so that one loop can demand
    // the same error 20 from all four.
    const std::vector<std::pair<Async, Sync>> forms = {
        {[&](Xfer::BranchCompletion c) { Xfer::pullMinimalComposite(b, session, 0, nullptr, std::move(c)); },
         [&](ns::ErrorPtr* e) { return Xfer::pullMinimalComposite(b, session, 0, e); }},
        {[&](Xfer::BranchCompletion c) { Xfer::pullComposite(b, session, 0, nullptr, std::move(c)); },
         [&](ns::ErrorPtr* e) { return Xfer::pullComposite(b, session, 0, e); }},
    };
    for (const auto& [async, sync] : forms) {
        // A promise can be set only once, so each round needs a new one. A completion that ran
        // twice would make set_value throw.
        std::promise<ns::ErrorPtr> asyncError;
        async([&](const Xfer::BranchPtr& branch, const ns::ErrorPtr& e) {
            EXPECT_EQ(branch, nullptr);
            asyncError.set_value(e);
        });
        auto e = asyncError.get_future().get();
        EXPECT_EQ(errorCode(e), 20) << describe(e);
        ns::ErrorPtr syncError;
        EXPECT_EQ(sync(&syncError), nullptr);
        EXPECT_EQ(errorCode(syncError), 20) << describe(syncError);
        // The test for null lets a missing error fail the comparison instead of crashing the whole
        // run.
        EXPECT_EQ(syncError ? syncError->domain() : "", VoruzaDCXErrorDomain);
    }
    // This test pushes nothing, so the count covers exactly the four pull calls above.
    EXPECT_EQ(server.count(), 0u);
}

TEST_F(PullLoopbackTest, AMissingComponentFailsAloneAndTheRetryFetchesOnlyWhatIsMissingOrWrong)
{
    a = pushA();
    auto b = newB();
    const std::string before = readFile(dir / "b/current/manifest");
    voruza::testing::StorageAnswer missing;
    missing.status = 404;
    missing.body = R"({"reason":"gone"})";
    // The scripted answer serves one request only, and the second pull then gets K3 from the
    // store. The key has to include the version, because the pull asks for the component that way.
    server.failOnce("GET", "/assets/g/c/K3;version=1", missing);
    ns::ErrorPtr error;
    EXPECT_EQ(Xfer::pullComposite(b, session, 0, &error), nullptr);
    EXPECT_EQ(errorCode(error), 10) << describe(error);
    // One failed component makes the whole pull return null, but the nine files that did arrive
    // stay in b/pull. The retry builds on them.
    for (const auto& path : kPaths) {
        if (path != "k3.bin") {
            EXPECT_EQ(readFile(dir / ("b/pull/" + path)), bytesOfA(path)) << path;
        }
    }
    EXPECT_EQ(readFile(dir / "b/current/manifest"), before);

    // A file of the right size with other bytes is fetched again too.
    std::string k5 = readFile(dir / "b/pull/k5.bin");
    // Reversing keeps the length, here 3 * (40 + 9 * 6) = 282 bytes, and changes the content from
    // "K5-" to "-5K". A check of the size alone would accept the file, so K5 appears in the
    // requests only if the content is checked too.
    std::reverse(k5.begin(), k5.end());
    writeFile(dir / "b/pull/k5.bin", k5);
    server.clearRequests();
    ASSERT_NE(Xfer::pullComposite(b, session, 0, &error), nullptr) << describe(error);
    auto gets = componentGets();
    // The order in which components are fetched is not part of what is tested, so the lines are
    // sorted before the comparison.
    std::sort(gets.begin(), gets.end());
    EXPECT_EQ(gets, (std::vector<std::string>{"GET /assets/g/c/K3;version=1", "GET /assets/g/c/K5;version=1"}));
    for (const auto& path : kPaths)
        EXPECT_EQ(readFile(dir / ("b/pull/" + path)), bytesOfA(path)) << path;
}

TEST_F(PullLoopbackTest, UnchangedComponentsAreCopiedFromTheCurrentBranch)
{
    a = pushA();
    auto b = newB();
    ns::ErrorPtr error;
    ASSERT_NE(Xfer::pullComposite(b, session, 0, &error), nullptr) << describe(error);
    // Resolving with an unchanged copy of the pulled branch brings its files into b/current. They
    // are the local source from which the next pull can copy.
    ASSERT_TRUE(b->resolvePullWithBranch(b->pulled()->mutableCopy(), &error)) << describe(error);
    ASSERT_EQ(readFile(dir / "b/current/k2.bin"), bytesOfA("k2.bin"));

    // A changes one component and pushes again.
    ASSERT_EQ(py(dir, R"PY(
m = json.load(open(D + '/a/manifest'))
for c in m['components']:
    if c['id'] == 'K2': c['state'] = 'modified'; c.pop('md5', None); c.pop('length', None)
m['local']['copyOnWrite#storageIds']['K2'] = 'K2-2'
m['state'] = 'modified'
json.dump(m, open(D + '/a/manifest', 'w'))
data('a/components/K2-2', text='changed by A')
print('ok')
)PY"),
              "ok\n");
    // A is opened again to see the edited manifest. K2 is now modified there, points at the
    // storage id K2-2 and has lost its md5 and length, which described the old bytes.
    a = VoruzaDCXComposite::createWithPath(dir / "a", nullptr, nullptr);
    ASSERT_TRUE(Xfer::pushComposite(a, false, session, 0, &error)) << describe(error);

    server.clearRequests();
    ASSERT_NE(Xfer::pullComposite(b, session, 0, &error), nullptr) << describe(error);
    // The second push made version 2 of K2 on the server. The other nine components kept theirs,
    // so they have to reach b/pull without a request.
    EXPECT_EQ(componentGets(), std::vector<std::string>{"GET /assets/g/c/K2;version=2"});
    EXPECT_EQ(readFile(dir / "b/pull/k2.bin"), "changed by A");
    EXPECT_EQ(readFile(dir / "b/pull/k4.bin"), bytesOfA("k4.bin"));
    // The pull may not touch the current branch before it is resolved, so k2.bin there still
    // equals K21, A's first version.
    EXPECT_EQ(readFile(dir / "b/current/k2.bin"), readFile(dir / "a/components/K21"));
}

TEST_F(PullLoopbackTest, BadServerManifestsFailWithTheirCodesAndTouchNothing)
{
    a = pushA();
    // The manifest as the server holds it after the push. The deletion cases change only its
    // state, so the state alone decides their outcome.
    const std::string stored = *server.storedFile(serverManifestPath());
    auto withState = [&](const char* state) {
        auto j = nlohmann::json::parse(stored);
        j["state"] = state;
        return j.dump();
    };
    // A collaboration of 0 leaves the collab argument out of B's manifest. The list
    // expectedAfterGet holds the request lines that may follow the first GET, and an empty list
    // means there are none.
    struct Case {
        const char* name;
        int status;
        std::string body;
        long code;
        long collaboration;
        std::vector<std::string> expectedAfterGet;
    };
    // A manifest in the state committedDelete arrives with status 200 and still ends in an error,
    // code 11, after the pull has sent a DELETE for the composite. The collaboration value 2 makes
    // no difference to either.
    const std::vector<Case> cases = {
        {"not a manifest", 200, "[1, 2, 3]", 5, 0, {}},
        {"no manifest", 404, R"({"reason":"none"})", 6, 0, {}},
        {"deleted by another client", 200, withState("committedDelete"), 11, 0, {"DELETE /assets/g/c/"}},
        {"deleted, shared with the user", 200, withState("committedDelete"), 11, 2, {"DELETE /assets/g/c/"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)ns::testing::removeTree(dir / "b");
        // The folder was removed just above, so no pulled files carry over from the case before.
        // The file own.bin is not listed in the manifest and shows whether a failed pull clears
        // the current branch.
        ASSERT_EQ(py(dir, std::string("manifest('b/current/manifest', href='assets/g/c/'") +
                              (c.collaboration ? ", collab=" + std::to_string(c.collaboration) : "") +
                              ")\ndata('b/current/own.bin', text='mine')\nprint('ok')\n"),
                  "ok\n");
        auto b = openB();
        const std::string before = readFile(dir / "b/current/manifest");
        voruza::testing::StorageAnswer answer{c.status, {{"ETag", "e-bad"}}, c.body};
        // Here failOnce serves simply as a way to script the next answer; two of the cases have a
        // good status.
        server.failOnce("GET", serverManifestPath(), answer);
        // The deletion itself is answered without touching the store, so that every case starts alike.
        server.failOnce("DELETE", "/assets/g/c/", voruza::testing::StorageAnswer{200, {}, "{}"});
        server.clearRequests();
        ns::ErrorPtr error;
        EXPECT_EQ(Xfer::pullComposite(b, session, 0, &error), nullptr);
        EXPECT_EQ(errorCode(error), c.code) << describe(error);
        auto lines = sent();
        // Guards the two lines below, which would read past the end of an empty list.
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], "GET " + serverManifestPath());
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.expectedAfterGet);
        EXPECT_EQ(readFile(dir / "b/current/manifest"), before);
        EXPECT_EQ(readFile(dir / "b/current/own.bin"), "mine");
        EXPECT_FALSE(exists(dir / "b/pull/manifest"));
    }
}

TEST_F(PullLoopbackTest, AComponentPathLeavingTheFolderFailsThatComponentAndWritesNothingOutside)
{
    a = pushA();
    auto j = nlohmann::json::parse(*server.storedFile(serverManifestPath()));
    // Seen from b/pull, the path ../../x leads to dir/x, outside B's folder altogether.
    j["components"].push_back({{"id", "X"},
                               {"path", "../../x"},
                               {"type", "application/octet-stream"},
                               {"state", "unmodified"},
                               {"etag", "eX"},
                               {"length", 3}});
    server.storeFile(serverManifestPath(), j.dump(), "e-escape");
    // The stored file matches the manifest entry in etag and in length, 3 bytes. Nothing but the
    // path is left to make this component fail.
    server.storeFile("/assets/g/c/X", "abc", "eX");
    auto b = newB();
    ns::ErrorPtr error;
    EXPECT_EQ(Xfer::pullComposite(b, session, 0, &error), nullptr);
    EXPECT_EQ(errorCode(error), 5) << describe(error);
    // Both places are checked, one and two levels above the branch's folder.
    EXPECT_FALSE(exists(dir / "x"));
    EXPECT_FALSE(exists(dir / "b/x"));
    // The path is refused before the download starts, so the server never sees a request for X.
    for (const auto& line : sent())
        EXPECT_EQ(line.find("/assets/g/c/X"), std::string::npos) << line;
    EXPECT_EQ(readFile(dir / "b/pull/k1.bin"), bytesOfA("k1.bin")) << "the other components complete";
}

TEST_F(PullLoopbackTest, ASourceHrefOnAnotherHostGetsNoBearerToken)
{
    // A second server has its own address, and so counts as another host for the session, whose
    // requests otherwise go to the fixture's server.
    voruza::testing::ScriptedStorageServer other;
    other.serveFile("/files/s.bin", "from elsewhere", "es");
    ASSERT_EQ(py(dir, "manifest('b/current/manifest', href='assets/g/c/', comps=[comp('S', 's.bin')], srchref={'S': '" +
                          other.baseURL("files/s.bin") + "'})\nprint('ok')\n"),
              "ok\n");
    auto b = openB();
    ns::ErrorPtr error;
    auto current = Xfer::downloadComponents(std::nullopt, b->current(), session, 0, &error);
    ASSERT_NE(current, nullptr) << describe(error);
    // A download into a branch hands back that same branch, while a pull creates or reuses the
    // pulled one.
    EXPECT_EQ(current, b->current());
    ASSERT_EQ(other.requests().size(), 1u);
    // header answers std::nullopt for a header that was not sent, which differs from one sent with
    // an empty value.
    EXPECT_EQ(other.requests()[0].header("authorization"), std::nullopt);
    EXPECT_EQ(readFile(dir / "b/current/s.bin"), "from elsewhere");
    EXPECT_EQ(server.count(), 0u);
}

// The pulled area holds an older file that cannot be removed before the current branch's copy.
TEST_F(PullLoopbackTest, AStaleFileThatCannotBeReplacedFailsTheCopy)
{
    a = pushA();
    auto b = newB();
    ns::ErrorPtr error;
    ASSERT_NE(Xfer::pullComposite(b, session, 0, &error), nullptr) << describe(error);
    ASSERT_TRUE(b->resolvePullWithBranch(b->pulled()->mutableCopy(), &error)) << describe(error);
    // K2 changes so that the server has a new manifest to pull. K4 stays as it was, so the pull
    // would copy it from b/current, and the 16 bytes written to b/pull/k4.bin lie where that copy
    // has to go.
    ASSERT_EQ(py(dir, R"PY(
m = json.load(open(D + '/a/manifest'))
m['state'] = 'modified'
for c in m['components']:
    if c['id'] == 'K2': c['state'] = 'modified'; c.pop('md5', None); c.pop('length', None)
m['local']['copyOnWrite#storageIds']['K2'] = 'K2-2'
json.dump(m, open(D + '/a/manifest', 'w'))
data('a/components/K2-2', text='changed by A')
data('b/pull/k4.bin', text='an older version')
print('ok')
)PY"),
              "ok\n");
    a = VoruzaDCXComposite::createWithPath(dir / "a", nullptr, nullptr);
    ASSERT_TRUE(Xfer::pushComposite(a, false, session, 0, &error)) << describe(error);

    // An immutable file cannot be unlinked, not even by root.
    int stale = ::open((dir / "b/pull/k4.bin").c_str(), O_RDONLY);
    ASSERT_GE(stale, 0);
    int flags = 0;
    ::ioctl(stale, FS_IOC_GETFLAGS, &flags);
    // Adds one flag to those the file already has; the old value in flags is written back after
    // the pull.
    int locked = flags | FS_IMMUTABLE_FL;
    if (::ioctl(stale, FS_IOC_SETFLAGS, &locked) != 0) {
        ::close(stale);
        GTEST_SKIP() << "the file system or the user cannot make a file immutable here";
    }
    // The result is only stored here, and the checks wait until the flag is off again. A check
    // that left the test earlier would leave a file the cleanup could not remove.
    auto pulled = Xfer::pullComposite(b, session, 0, &error);
    ::ioctl(stale, FS_IOC_SETFLAGS, &flags);
    ::close(stale);
    EXPECT_EQ(pulled, nullptr);
    // The pull has to report the failed copy. Success would present the older bytes as the current
    // version of K4.
    EXPECT_EQ(errorCode(error), 9) << describe(error);
    EXPECT_EQ(readFile(dir / "b/pull/k4.bin"), "an older version");
}

TEST_F(PullLoopbackTest, ACopyOnWriteCompositeKeepsItsImmutableFilesAcrossPulls)
{
    a = pushA();
    // This B starts from the href alone, without a manifest on disk. It gets a folder of its own,
    // dir/cow, which it lays out itself.
    auto b = VoruzaDCXComposite::compositeFromHref(std::string("assets/g/c/"), std::string("C-1"), dir / "cow",
                                                   VoruzaDCXComposite::ControllerPtr());
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->localComponentAssetsAreImmutable());
    ns::ErrorPtr error;
    auto pulled = Xfer::pullComposite(b, session, 0, &error);
    ASSERT_NE(pulled, nullptr) << describe(error);
    for (const auto& [id, component] : pulled->manifest()->allComponents()) {
        // The branch is asked for each file's place, since this composite need not store a file
        // under its component's path.
        auto path = pulled->pathForComponent(*component, &error);
        ASSERT_TRUE(path) << id << " " << describe(error);
        EXPECT_EQ(readFile(*path), bytesOfA(component->path().value_or(""))) << id;
    }
    server.clearRequests();
    ASSERT_NE(Xfer::pullComposite(b, session, 0, &error), nullptr) << describe(error);
    // Only component requests are counted, so a request for the manifest is allowed here.
    EXPECT_TRUE(componentGets().empty());
}

TEST_F(PullLoopbackTest, DownloadsIntoTheCurrentBranchLeaveLocalChangesAloneAndNeedAManagerForUnmanagedFiles)
{
    // Three cases in one manifest: E is modified and has a local file, D is deleted and F is
    // unmodified with no file yet. F alone is to be fetched, and its length 5 fits the bytes
    // "fresh" stored below.
    ASSERT_EQ(py(dir, R"PY(
comps = [comp('E', 'edited.bin', 'modified', etag='e1', length=4), comp('D', 'gone.bin', 'committedDelete', etag='e2'),
         comp('F', 'fresh.bin', etag='e3', length=5)]
manifest('b/current/manifest', href='assets/g/c/', comps=comps, etag='m1')
data('b/current/edited.bin', text='mine')
print('ok')
)PY"),
              "ok\n");
    server.storeDirectory("/assets/g/c");
    // The server's E differs from the local file under the same etag, so a download of E would
    // show at once in edited.bin.
    server.storeFile("/assets/g/c/E", "theirs", "e1");
    server.storeFile("/assets/g/c/F", "fresh", "e3");
    auto b = openB();
    ns::ErrorPtr error;
    ASSERT_NE(Xfer::downloadComponents(std::nullopt, b->current(), session, 0, &error), nullptr) << describe(error);
    EXPECT_EQ(readFile(dir / "b/current/edited.bin"), "mine");
    EXPECT_EQ(readFile(dir / "b/current/fresh.bin"), "fresh");
    EXPECT_FALSE(exists(dir / "b/current/gone.bin"));
    ASSERT_EQ(componentGets().size(), 1u);
    // Compares only the start of the line, which leaves open whether a version follows the id.
    EXPECT_EQ(componentGets()[0].rfind("GET /assets/g/c/F", 0), 0u);

    // An unmanaged component with no component manager in the session.
    ASSERT_EQ(py(dir, "manifest('b/current/manifest', href='assets/g/c/', comps=[comp('U', 'u.bin', etag='e4')], "
                      "etag='m1', ucids={'U': 'ucid-1'})\nprint('ok')\n"),
              "ok\n");
    b = openB();
    EXPECT_EQ(Xfer::downloadComponents(std::nullopt, b->current(), session, 0, &error), nullptr);
    EXPECT_EQ(errorCode(error), 28) << describe(error);
}

TEST_F(PullLoopbackTest, AControllerThatRefusesThePullCancelsIt)
{
    a = pushA();
    auto b = newB();
    auto controller = dcxtesting::RecordingDCXController::create();
    controller->setCancelsAtStart(true);
    b->setController(controller);
    // The queue waits until the start has been reported, as a busy transfer queue would.
    auto queue = ns::OperationQueue::create();
    queue->setSuspended(true);
    std::promise<ns::ErrorPtr> outcome;
    Xfer::pullComposite(b, session, queue, 0, nullptr,
                        [&](const Xfer::BranchPtr&, const ns::ErrorPtr& e) { outcome.set_value(e); });
    queue->setSuspended(false);
    auto error = outcome.get_future().get();
    // The controller hears of the end after the caller's completion, on the same operation.
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(errorCode(error), 4) << describe(error);
    // A cancelled pull is reported in the network domain, unlike the pull without an href, whose
    // code 20 belongs to VoruzaDCXErrorDomain.
    EXPECT_EQ(error ? error->domain() : "", VoruzaNetworkErrorDomain);
    EXPECT_FALSE(exists(dir / "b/pull/manifest"));
    // The list is complete: a pull refused at its start reports its end with the code and nothing
    // in between.
    EXPECT_EQ(controller->reports(), (std::vector<std::string>{"pullStarted:C-1", "pullFinished:C-1:4"}));
    EXPECT_THROW(Xfer::pullComposite(b, session, 0, nullptr), ns::InternalInconsistencyException)
        << "the synchronous form refuses a composite with a controller";
}

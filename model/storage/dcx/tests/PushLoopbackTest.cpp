#include "StorageLoopback.h"

#include "model/network/base/VoruzaNetworkCompositeRequest.h"
#include "model/storage/dcx/transfer/VoruzaDCXCompositeXfer.h"
#include "model/storage/dcx/VoruzaDCXPushJournal.h"
#include "model/storage/base/VoruzaDCXError.h"
#include "platform/foundation/testing/FileSyncTrace.h"

#include <map>

using namespace dcxtest;

namespace {

using Xfer = VoruzaDCXCompositeXfer;

// Five modified components of the copy-on-write scheme under an href on the scripted server.
constexpr const char kFiveComponents[] = R"PY(
comps = [comp(c, c.lower() + '.bin', 'modified') for c in 'ABCDE']
manifest('c/manifest', comps=comps, storage={c: c + '1' for c in 'ABCDE'}, href='assets/g/c/')
for i, c in enumerate('ABCDE'): data('c/components/' + c + '1', size=100 + i)
print('ok')
)PY";

class PushLoopbackTest : public StorageLoopbackTest {};

} // namespace

TEST_F(PushLoopbackTest, AFirstPushCreatesUploadsAndRecordsEveryStep)
{
    ASSERT_EQ(py(dir, kFiveComponents), "ok\n");
    auto composite = VoruzaDCXComposite::createWithPath(dir / "c", nullptr, nullptr);
    ASSERT_NE(composite, nullptr);
    const std::string manifestBefore = readFile(dir / "c/manifest");

    ns::ErrorPtr error;
    ASSERT_TRUE(Xfer::pushComposite(composite, false, session, 0, &error)) << (error ? error->description() : "");

    auto sent = server.requests();
    ASSERT_FALSE(sent.empty());
    std::vector<std::string> lines;
    for (const auto& r : sent)
        lines.push_back(r.method + " " + r.path);
    for (const auto& l : lines)
        std::cerr << l << "\n";
    for (char c : std::string("ABCDE")) {
        std::string id(1, c);
        EXPECT_EQ(server.storedFile("/assets/g/c/" + id), readFile(dir / ("c/components/" + id + "1"))) << id;
    }
    EXPECT_EQ(readFile(dir / "c/manifest"), manifestBefore);
    EXPECT_EQ(python(dir, R"PY(
import json, sys
j = json.load(open(sys.argv[1] + '/c/push.journal'))
print(j.get('composite-created'), sorted(j['uploaded-components']), 'etag' in j, j.get('composite-href'), j.get('push-completed'))
)PY",
                     "'" + dir.path() + "'"),
              "1 ['A', 'B', 'C', 'D', 'E'] True assets/g/c/ 1\n");
    EXPECT_TRUE(exists(dir / "c/push.manifest"));
    EXPECT_TRUE(exists(dir / "c/push.manifest.base"));
    EXPECT_NE(composite->pushed(), nullptr);

    ASSERT_TRUE(composite->acceptPushWithError(&error)) << (error ? error->description() : "");
    EXPECT_FALSE(exists(dir / "c/push.journal"));
    EXPECT_FALSE(exists(dir / "c/push.manifest"));
}

// Run in a child process only: one first push of five components.
TEST_F(PushLoopbackTest, DISABLED_OneFirstPush)
{
    ASSERT_EQ(py(dir, kFiveComponents), "ok\n");
    auto composite = VoruzaDCXComposite::createWithPath(dir / "c", nullptr, nullptr);
    ASSERT_NE(composite, nullptr);
    ns::ErrorPtr error;
    ASSERT_TRUE(Xfer::pushComposite(composite, false, session, 0, &error)) << describe(error);
}

// strace sees the push's files reach the disk before they take their names: the record log's start (once a
// push), then the journal's fold and the pushed manifests at the end, each folder flushed after.
TEST_F(PushLoopbackTest, ThePushFlushesItsLogsStartAndItsEnd)
{
    auto trace = ns::testing::traceFileSyncs(ns::testing::thisProgramRunning("PushLoopbackTest.DISABLED_OneFirstPush"),
                                             {}, dir / "strace.log");
    ASSERT_EQ(trace.status, 0) << trace.log.substr(0, 4000);
    std::map<std::string, int> placed; // file name to its renames
    std::vector<std::string> problems;
    for (const auto& rename : trace.renames) {
        const std::string name = rename.to.substr(rename.to.rfind('/') + 1);
        if (name != "push.journal.log" && name != "push.journal" && name.rfind("push.manifest", 0) != 0)
            continue;
        ++placed[name];
        if (!rename.sourceFlushedBefore)
            problems.push_back("renamed unflushed: " + name);
        if (!rename.folderFlushedAfter)
            problems.push_back("its folder not flushed after: " + name);
    }
    EXPECT_EQ(placed,
              (std::map<std::string, int>{
                  {"push.journal", 1}, {"push.journal.log", 1}, {"push.manifest", 1}, {"push.manifest.base", 1}}));
    EXPECT_EQ(problems, std::vector<std::string>{});
}

// A first push killed after the service created the composite, before the journal heard: the next push finds
// the composite there without a manifest and goes on as its creator.
TEST_F(PushLoopbackTest, AFirstPushInterruptedAfterTheCreationResumes)
{
    ASSERT_EQ(py(dir, kFiveComponents), "ok\n");
    server.storeDirectory("/assets/g/c");
    auto composite = VoruzaDCXComposite::createWithPath(dir / "c", nullptr, nullptr);
    ASSERT_NE(composite, nullptr);
    ns::ErrorPtr error;
    ASSERT_TRUE(Xfer::pushComposite(composite, false, session, 0, &error)) << describe(error);
    EXPECT_EQ(server.storedFile("/assets/g/c/A"), readFile(dir / "c/components/A1"));
}

// Stopped after the service stored the manifest, before the journal heard (here the service keeps the upload and
// its answer is lost): the next push finds its own bytes there and replaces them under their etag.
TEST_F(PushLoopbackTest, AFirstPushWhoseManifestAnswerWasLostResumesOverItsOwnUpload)
{
    ASSERT_EQ(py(dir, kFiveComponents), "ok\n");
    auto composite = VoruzaDCXComposite::createWithPath(dir / "c", nullptr, nullptr);
    ASSERT_NE(composite, nullptr);
    server.failOnce("PUT", "/assets/g/c/manifest", voruza::testing::StorageAnswer::dropped());
    ns::ErrorPtr error;
    ASSERT_FALSE(Xfer::pushComposite(composite, false, session, 0, &error));
    auto lost = server.requestsTo("/assets/g/c/manifest");
    ASSERT_EQ(lost.size(), 1u);
    server.storeFile("/assets/g/c/manifest", lost[0].body, "m-1");

    composite = VoruzaDCXComposite::createWithPath(dir / "c", nullptr, nullptr);
    ASSERT_TRUE(Xfer::pushComposite(composite, false, session, 0, &error)) << describe(error);
    auto puts = server.requestsTo("/assets/g/c/manifest");
    std::vector<std::optional<std::string>> conditions;
    for (const auto& put : puts)
        if (put.method == "PUT")
            conditions.push_back(put.header("if-match"));
    EXPECT_EQ(conditions, (std::vector<std::optional<std::string>>{std::nullopt, std::nullopt, std::string("m-1")}))
        << "the first upload's condition, then the etag of what proved to be its own";
    EXPECT_NE(server.storedFile("/assets/g/c/manifest")->find("\"A\""), std::string::npos);
}

// The same resumed push finds another client's manifest at the composite: the conflict is reported and the other
// upload stays as it was.
TEST_F(PushLoopbackTest, AResumedFirstPushLeavesAnotherClientsManifestAndReportsTheConflict)
{
    ASSERT_EQ(py(dir, kFiveComponents), "ok\n");
    server.storeDirectory("/assets/g/c");
    const std::string theirs = R"({"manifest-format-version":5,"id":"C-1","name":"theirs","type":"t"})";
    server.storeFile("/assets/g/c/manifest", theirs, "m-1");
    writeFile(dir / "c/push.journal", R"({"push-journal-format-version":4,"composite-href":"assets/g/c/",
        "composite-created":1,"uploaded-components":{},"deleted-components":{}})");
    auto composite = VoruzaDCXComposite::createWithPath(dir / "c", nullptr, nullptr);
    ASSERT_NE(composite, nullptr);
    ns::ErrorPtr error;
    EXPECT_FALSE(Xfer::pushComposite(composite, false, session, 0, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), VoruzaDCXErrorDomain);
    EXPECT_EQ(error->code(), VoruzaDCXErrorCompositeAlreadyExists);
    for (const auto& put : server.requestsTo("/assets/g/c/manifest"))
        EXPECT_FALSE(put.method == "PUT" && put.header("if-match")) << "an unconditioned first upload only";
    EXPECT_EQ(server.storedFile("/assets/g/c/manifest"), theirs);
}

/*
 * Checks how a composite looks after its local files: sweeping unused ones, directly or in the
 * background, counting bytes, evicting chosen components and reporting inconsistencies. A sweep
 * spares a component file when a manifest's storage map, the in-flight paths or the active push
 * manifest names it, or when it isn't older than a cut-off time. The tests therefore set file
 * times after the script has written the files, run the operation, and compare the folder listing,
 * the returned value and the errors. Background runs are followed through begin and end callbacks
 * that share mutex-guarded state with the test.
 */
#include "CompositeTestSupport.h"

#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/VoruzaDCXLocalStorageCopyOnWrite.h"
#include "model/storage/dcx/testing/RecordingDCXController.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/testing/Command.h"

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

namespace composite_housekeeping_test {

using namespace dcxtest;

namespace {

// Base for the file times and committed dates below, which are given as offsets in seconds.
constexpr long T0 = 1700000000;

// Lists the files below `folder` by relative path, one to a line. Directories and names are both
// sorted, so the text doesn't depend on the order the file system returns. An empty directory
// leaves no trace in the output.
std::string listing(const TempDir& dir, const std::string& folder)
{
    return python(dir,
                  "import os,sys\nfor r,d,f in sorted(os.walk(sys.argv[1])):\n"
                  "    for n in sorted(f): print(os.path.relpath(os.path.join(r,n), sys.argv[1]))\n",
                  "'" + folder + "'");
}

} // namespace

TEST(CompositeHousekeepingTest, CleanUpRemovesOnlyOldUnreferencedFiles)
{
    // The cut-off is the earlier of the oldest manifest file and the committed date.
    struct Case {
        long committed; // relative to T0
        long cutOff;    // what the case expects the cut-off to be
    } cases[] = {{200, 50}, {30, 30}};
    // The manifests are dated T0+100 and T0+50. With a commit at T0+200 the oldest manifest sets
    // the cut-off, min(100, 50, 200) = 50; with a commit at T0+30 the commit does, min(100, 50,
    // 30) = 30.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.committed);
        TempDir dir;
        ASSERT_EQ(py(dir, R"PY(
manifest('c/manifest', comps=[comp('used', 'u.png')], storage={'used': 'USED.png'})
manifest('c/pull.manifest', comps=[comp('pulled', 'p.png')], storage={'pulled': 'PULLED.png'})
for name in ['OLD.png', 'EXACT.png', 'INFLIGHT.png', 'USED.png', 'PULLED.png', 'PUSHING.png']:
    data('c/components/' + name, size=7)
print('ok')
)PY"),
                  "ok\n");
        std::string components = dir / "c/components";
        touchAt(dir / "c/manifest", T0 + 100);
        touchAt(dir / "c/pull.manifest", T0 + 50);
        // These two files pin the boundary. In the first case OLD is at 49 and goes, EXACT is at
        // 50 and stays: a file has to be strictly older than the cut-off to be removed.
        touchAt(components + "/OLD.png", T0 + c.cutOff - 1);
        touchAt(components + "/EXACT.png", T0 + c.cutOff);
        // T0 lies before both cut-offs, so age doesn't protect these four. Each survives because
        // something names it: a manifest on disk, the in-flight list or the push manifest.
        for (const char* name : {"INFLIGHT.png", "USED.png", "PULLED.png", "PUSHING.png"})
            touchAt(components + "/" + name, T0);
        // Changing the mode doesn't touch the modification time, so the age set above still holds.
        ASSERT_EQ(::chmod((components + "/OLD.png").c_str(), 0444), 0) << "read-only files go too";

        auto composite = VoruzaDCXComposite::createWithPath(dir / "c", nullptr, nullptr);
        ASSERT_NE(composite, nullptr);
        composite->setCurrentBranchCommittedAtDate(ns::Date::dateWithTimeIntervalSince1970(double(T0 + c.committed)));
        // In-flight files are registered by full path, whereas the manifests name files relative
        // to the components folder.
        composite->addPathToInflightLocalComponents(components + "/INFLIGHT.png");
        // PUSHING.png appears in no manifest on disk. This one, held in memory, is the sole thing
        // that keeps it.
        auto pushing = manifestFrom(R"({"manifest-format-version":5,"id":"C-1","name":"n","type":"t",
            "components":[{"id":"x","path":"x.png"}],"local":{"copyOnWrite#storageIds":{"x":"PUSHING.png"}}})");
        composite->setActivePushManifest(pushing);

        ns::ErrorPtr error;
        auto freed = composite->removeUnusedLocalFilesWithError(&error);
        ASSERT_TRUE(freed) << error->description();
        // Bytes freed, not a file count: the files are 7 bytes long and one was removed. Losing
        // EXACT.png as well would give 14.
        EXPECT_EQ(*freed, 7u);
        EXPECT_EQ(listing(dir, components), "EXACT.png\nINFLIGHT.png\nPULLED.png\nPUSHING.png\nUSED.png\n");
    }
}

TEST(CompositeHousekeepingTest, CleanUpWithoutMapsOrWithACorruptManifestRemovesNothing)
{
    TempDir dir;
    ASSERT_EQ(py(dir, R"PY(
manifest('plain/manifest', comps=[comp('a', 'a.png')])
data('plain/components/OLD.png')
manifest('corrupt/manifest', comps=[comp('a', 'a.png')], storage={'a': 'A.png'})
data('corrupt/pull.manifest', text='{"id": ')
data('corrupt/components/OLD.png')
data('corrupt/components/A.png')
print('ok')
)PY"),
              "ok\n");
    for (const char* folder : {"plain", "corrupt"})
        touchAt(dir / (std::string(folder) + "/components/OLD.png"), T0);

    auto plain = VoruzaDCXComposite::createWithPath(dir / "plain", nullptr, nullptr);
    ns::ErrorPtr error;
    // Without a storage map there is no telling which files are in use, so the old file stays.
    // That counts as a successful run that freed 0 bytes, not as a failure.
    EXPECT_EQ(plain->removeUnusedLocalFilesWithError(&error), std::optional<std::uint64_t>(0));
    EXPECT_EQ(listing(dir, dir / "plain/components"), "OLD.png\n");

    auto corrupt = VoruzaDCXComposite::createWithPath(dir / "corrupt", nullptr, nullptr);
    // OLD.png is old and the readable manifest doesn't name it, but the broken pull.manifest
    // might. The run gives up with an empty result before it removes anything.
    EXPECT_FALSE(corrupt->removeUnusedLocalFilesWithError(&error));
    EXPECT_EQ(errorCode(error), VoruzaDCXErrorInvalidManifest);
    // The same failure with no place to put the error: the empty result alone has to tell the
    // caller.
    EXPECT_FALSE(corrupt->removeUnusedLocalFiles(nullptr));
    // `/` binds tighter than `+`, so the path is joined before the quotes go round it. The listing
    // starts at the composite folder to show that the manifests stayed too.
    const std::string found = ns::testing::run("cd '" + dir / "corrupt" + "' && find . -type f | sort");
    EXPECT_EQ(found, "./components/A.png\n./components/OLD.png\n./manifest\n./pull.manifest\n");

    // The directories scheme keeps its files in place: nothing to clean.
    auto classic = VoruzaDCXComposite::createWithManifest(plain->manifest(), dir / "plain", 1);
    EXPECT_EQ(classic->removeUnusedLocalFilesWithError(nullptr), std::optional<std::uint64_t>(0));
}

TEST(CompositeHousekeepingTest, BackgroundRequestsDuringARunGiveExactlyOneMoreRun)
{
    TempDir dir;
    ASSERT_EQ(py(dir, "manifest('c/manifest')\nprint('ok')\n"), "ok\n");
    auto composite = VoruzaDCXComposite::createWithPath(dir / "c", nullptr, nullptr);

    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;
    bool release = false;
    // The callbacks capture the test's locals by reference, so the test must not return while a
    // run is still going.
    composite->setGcBeginCallback([&](const VoruzaDCXComposite::Ptr&) {
        std::lock_guard lock(mutex);
        events.push_back("begin");
        changed.notify_all();
    });
    composite->setGcEndCallback([&](const VoruzaDCXComposite::Ptr&) {
        // A unique_lock, because the wait below has to give up the mutex while it blocks.
        // Otherwise neither waitFor nor the block that sets `release` could take it.
        std::unique_lock lock(mutex);
        events.push_back("end");
        changed.notify_all();
        // The first run stops here. The second finds `release` already true and passes straight
        // through.
        changed.wait(lock, [&] { return release; }); // held inside the first run's end
    });
    // Waits on the number of recorded events and not on a bare notification, so an event that came
    // before the wait began isn't missed.
    auto waitFor = [&](std::size_t count) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return events.size() >= count; });
    };

    composite->requestDeletionOfUnsusedLocalFiles();
    // Two events mean that the first run has begun and reached its end callback, where it is held.
    // The three requests that follow are therefore sure to fall inside that run.
    waitFor(2);
    for (int i = 0; i < 3; ++i)
        composite->requestDeletionOfUnsusedLocalFiles();
    // The first request plus the three made while it was held: 1 + 3 = 4. The counter keeps its
    // value until a run finishes.
    EXPECT_EQ(composite->deleteFilesInBackgroundRequestCounter(), 4);
    {
        std::lock_guard lock(mutex);
        release = true;
        changed.notify_all();
    }
    // Events three and four are the begin and end of the one follow-up run that stands for the
    // three waiting requests.
    waitFor(4);
    // The second run resets the counter after its end callback; nothing else starts a third.
    while (composite->deleteFilesInBackgroundRequestCounter() != 0)
        std::this_thread::yield();
    std::lock_guard lock(mutex);
    EXPECT_EQ(events, (std::vector<std::string>{"begin", "end", "begin", "end"}));
}

TEST(CompositeHousekeepingTest, NoBackgroundRunWhenTurnedOffOrInTheDirectoriesScheme)
{
    TempDir dir;
    ASSERT_EQ(py(dir, "manifest('c/manifest')\nmanifest('d/current/manifest')\nprint('ok')\n"), "ok\n");
    auto off = VoruzaDCXComposite::createWithPath(dir / "c", nullptr, nullptr);
    // Here the switch holds the run back. The other composite keeps its default setting, so there
    // the scheme alone has to do it.
    off->setAutoRemoveUnusedLocalFiles(false);
    auto classic = VoruzaDCXComposite::createWithPath(dir / "d", 1, std::nullopt, std::nullopt, nullptr, nullptr);
    for (const auto& composite : {off, classic}) {
        int callbacks = 0;
        composite->setGcBeginCallback([&](const VoruzaDCXComposite::Ptr&) { ++callbacks; });
        composite->setGcEndCallback([&](const VoruzaDCXComposite::Ptr&) { ++callbacks; });
        composite->requestDeletionOfUnsusedLocalFiles();
        // The begin callback comes before anything is dispatched, so its absence is final.
        EXPECT_EQ(callbacks, 0);
        EXPECT_EQ(composite->deleteFilesInBackgroundRequestCounter(), 0);
    }
}

TEST(CompositeHousekeepingTest, BytesConsumedCountASharedFileOnce)
{
    TempDir dir;
    // A is named by both manifests and has a recorded length; R is unmanaged and counts nothing.
    std::string sizes = py(dir, R"PY(
manifest('c/manifest', comps=[comp('a', 'a.png', length=10), comp('b', 'b.png'), comp('r', 'r.png')],
         storage={'a': 'A.png', 'b': 'B.png', 'r': 'R.png'}, ucids={'r': 'UCID'})
manifest('c/manifest.base', comps=[comp('a', 'a.png', length=10)], storage={'a': 'A.png'})
data('c/components/A.png', size=10)
data('c/components/B.png', size=20)
data('c/components/R.png', size=40)
print(os.path.getsize(os.path.join(D, 'c/manifest')) + os.path.getsize(os.path.join(D, 'c/manifest.base')))
)PY");
    std::uint64_t manifests = std::stoull(sizes);
    auto composite = VoruzaDCXComposite::createWithPath(dir / "c", nullptr, nullptr);
    // A adds 10 once although two manifests name it. B has no recorded length, so its 20 must come
    // from the file. R's 40 bytes stay out because the component has a UCID.
    EXPECT_EQ(composite->localStorageBytesConsumed(), 10 + 20 + manifests);
    // This composite was never given a folder, so there is nothing to measure and the answer is 0
    // rather than a failure.
    auto unplaced = VoruzaDCXComposite::createWithHref(std::string("/h"), std::string("X"), 0L);
    EXPECT_EQ(unplaced->localStorageBytesConsumed(), 0u);
}

TEST(CompositeHousekeepingTest, EvictionFreesSafeFilesOnceAndRecordsItInBothManifests)
{
    TempDir dir;
    ASSERT_EQ(py(dir, R"PY(
meta = {'id': 'meta', 'path': 'META-INF/metadata.xml', 'type': 'application/rdf+xml', 'state': 'unmodified'}
manifest('c/manifest', comps=[comp('a', 'a.png'), comp('b', 'b.png', state='modified'), meta],
         storage={'a': 'A.png', 'b': 'B.png', 'meta': 'M.xml'})
manifest('c/manifest.base', comps=[comp('a', 'a.png'), meta], storage={'a': 'A.png', 'meta': 'M.xml'})
for name, size in [('A.png', 10), ('B.png', 20), ('M.xml', 5)]:
    data('c/components/' + name, size=size)
print('ok')
)PY"),
              "ok\n");
    auto controller = dcxtesting::RecordingDCXController::create();
    auto composite = VoruzaDCXComposite::createWithPath(dir / "c", controller, nullptr);
    std::vector<ns::ErrorPtr> errors;
    // Four ids, four outcomes: `a` is unmodified and goes, `b` has local changes and gives an
    // error, `meta` is kept without an error, and `absent`, which no manifest knows, is passed
    // over in silence.
    auto freed =
        composite->removeLocalFilesForComponentsWithIDs(std::vector<std::string>{"a", "b", "meta", "absent"}, &errors);
    EXPECT_EQ(freed, 10u);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0]->code(), VoruzaDCXErrorComponentHasLocalChanges);
    EXPECT_EQ(details(errors[0]), "Component with ID b cannot be evicted because it has local changes.");
    EXPECT_EQ(listing(dir, dir / "c/components"), "B.png\nM.xml\n");
    // The entry for `a` has to leave both storage maps. One left in the base would still name a
    // file that is gone.
    EXPECT_EQ(py(dir, "print(storage_ids('c/manifest'), storage_ids('c/manifest.base'))\n"),
              "{'b': 'B.png', 'meta': 'M.xml'} {'meta': 'M.xml'}\n");
    // One report for the whole call, however many ids were handed in.
    EXPECT_EQ(controller->reports(), std::vector<std::string>{"localStorage:C-1"});
    // Passing no list is not shorthand for all components; it raises.
    EXPECT_THROW(composite->removeLocalFilesForComponentsWithIDs(std::nullopt, &errors), ns::InvalidArgumentException);
}

TEST(CompositeHousekeepingTest, VerificationReportsItsFindingsWithHeadersWhenLogging)
{
    TempDir dir;
    ASSERT_EQ(py(dir, R"PY(
manifest('c/manifest', cid='V-1', comps=[comp('a', 'a.png'), comp('b', 'b.png', state='modified'),
                                         comp('c', 'c.png')],
         storage={'a': 'A.png', 'ghost': 'G.png', 'c': 'C.png'},
         srchref={'a': '/assets/x/a', 'b': '/assets/x/b', 'phantom': '/assets/x/p'})
data('c/components/A.png')
data('c/components/C.png')
print('ok')
)PY"),
              "ok\n");
    auto composite = VoruzaDCXComposite::createWithPath(dir / "c", nullptr, nullptr);
    // The first two findings are about local storage, the last two about source hrefs. Component
    // `c` has its file and no source href, so it gives no finding; `b` is modified, so its source
    // href is in order.
    std::vector<std::string> expected = {
        "Unknown component ghost has an entry in the local storage mapping.",
        "Component b doesn't have a local file.",
        "Component a has an entry in the sourceHref mapping but its state is Unmodified",
        "Unknown component phantom has an entry in the sourceHref mapping.",
    };
    // Without logging the result holds the bare findings and no header line.
    auto quiet = composite->verifyLocalStorageOfBranch(composite->current(), false, true, std::nullopt);
    ASSERT_TRUE(quiet);
    EXPECT_EQ(*quiet, std::vector<std::string>(expected.begin(), expected.begin() + 2));
    // The third argument asks for completeness. With false, a component without a local file is
    // acceptable and the finding about `b` drops out, while the unknown `ghost` is still reported.
    auto notComplete = composite->verifyLocalStorageOfBranch(composite->current(), false, false, std::nullopt);
    EXPECT_EQ(notComplete, std::optional<std::vector<std::string>>(std::vector<std::string>{expected[0]}));

    std::vector<std::string> logged;
    {
        // The lines go into a vector declared outside the block, so they outlive the capture and
        // can be checked after it.
        ns::LogCapture capture([&](ns::LogLevel, std::string_view line) { logged.emplace_back(line); });
        auto all = composite->verifyIntegrityWithLogging(true, true);
        ASSERT_TRUE(all);
        // Two branches read the same file (current, local committed), each with two headed reports.
        ASSERT_EQ(all->size(), 2u * (2 + 1 + 2 + 1));
        // A branch fills six places: a header and two storage findings at 0 to 2, then a header
        // and two source href findings at 3 to 5. The second branch therefore starts at 6.
        EXPECT_EQ((*all)[0], "Local storage of branch current of composite V-1 shows 2 inconsistencies:");
        EXPECT_EQ((*all)[1], expected[0]);
        EXPECT_EQ((*all)[3], "SourceHref mapping of branch current of composite V-1 shows 2 inconsistencies:");
        EXPECT_EQ((*all)[6], "Local storage of branch local committed of composite V-1 shows 2 inconsistencies:");
        // With no branch name given, the header speaks of the manifest instead.
        auto unnamed = composite->verifySourceHrefsOBranch(composite->current(), true, std::nullopt);
        ASSERT_TRUE(unnamed);
        EXPECT_EQ((*unnamed)[0], "SourceHref mapping of manifest V-1 shows 2 inconsistencies:");
    }
    // A report is logged as one entry with its findings inside: two branches times two reports,
    // plus the direct call, makes 5.
    ASSERT_EQ(logged.size(), 5u);
    EXPECT_NE(logged[0].find("**************************************************\nLocal storage of branch current"),
              std::string::npos)
        << logged[0];
}

} // namespace composite_housekeeping_test

/*
 * Sets up and looks up brushes in two background blocks while the main thread keeps starting
 * library passes, delivering their answers and listing brushes. Both sides share the manager and
 * an atomic count of running workers, which tells the main loop when it may stop. The closing
 * checks wait for both blocks and for the last pass.
 */
#include "brushdata/BrushesManager.h"

#include "ManagerTestSupport.h"

#include "engine/brushengine/Parameters.h"
#include "platform/foundation/runloop/Dispatch.h"

#include <atomic>

namespace {

using namespace managertest;

const std::string kStored = "E1000000-0000-0000-0000-0000000000E1";

class BrushesManagerThreadsTest : public ManagerFixture {};

// Under ThreadSanitizer (-DPELLOC_TSAN=ON) this checks the lock order: manager, client, worker, store,
// cache. Strokes set up their brushes on background queues while the main thread runs library passes and
// lists the brushes; a lock taken out of order would hang here.
TEST_F(BrushesManagerThreadsTest, BackgroundParamsWhileTheMainThreadRunsLibraryPasses)
{
    auth.signIn("user-1");
    auto library = libraries().addLibrary("LIB");
    libraries().setDefaultLibrary(library);
    std::vector<std::string> libraryGUIDs;
    for (int i = 0; i < 4; ++i) {
        BrushSpec s;
        s.guid = "D" + std::to_string(i) + "000000-0000-0000-0000-0000000000D" + std::to_string(i);
        libraryGUIDs.push_back(s.guid);
        addBrush(*library, "E-" + std::to_string(i), "Brush " + std::to_string(i), 100 + i, s);
    }
    BrushSpec stored;
    stored.guid = kStored;
    stored.memberOf = brushdata::kLocalStoreGroup;
    writeBrushFolder(brushes(), stored);
    makeManager();

    constexpr int kWorkerRounds = 200;
    std::atomic<int> running{2};
    auto group = ns::dispatch::Group::create();
    for (int worker = 0; worker < 2; ++worker) {
        ns::dispatch::async(group, ns::dispatch::globalQueue(), [this, worker, &running, libraryGUIDs] {
            for (int round = 0; round < kWorkerRounds; ++round) {
                BrushEngine::Parameters params;
                // Every third round takes the stored brush, the others a library brush: in round 1
                // worker 0 takes D1 and worker 1 takes D2.
                const std::optional<std::string> guid =
                    round % 3 == 0 ? std::optional<std::string>(kStored)
                                   : std::optional<std::string>(libraryGUIDs[(round + worker) % libraryGUIDs.size()]);
                manager->setParams(params, guid);
                manager->getBrushInfo(guid);
            }
            --running;
        });
    }

    int passes = 0;
    manager->startMonitor();
    // At least three passes run, even when the workers finish first.
    while (running > 0 || passes < 3) {
        library->releaseAll();
        pump();
        EXPECT_GE(manager->getBrushList(true)->count(), 1u);
        manager->updateFromLibrary("LIB");
        ++passes;
    }
    // The count reaches zero inside the blocks, before they return, so it does not replace this
    // wait.
    group->wait();
    // The loop's last updateFromLibrary still has answers outstanding.
    library->releaseAll();
    pump();
    EXPECT_EQ(manager->getBrushList(false)->count(), libraryGUIDs.size());
    // The stored brush began in the local store group alone; setParams on the workers added this
    // one.
    EXPECT_TRUE(groupsOf(kStored).count(brushdata::kDocumentGroup));
}

} // namespace

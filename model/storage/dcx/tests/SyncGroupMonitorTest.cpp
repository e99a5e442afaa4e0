#include "StorageLoopback.h"

#include "model/storage/VoruzaStorageResourceCollection.h"
#include "model/storage/VoruzaStorageResourceItem.h"
#include "model/storage/dcx/VoruzaDCXSyncGroupMonitor.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/runloop/OperationQueue.h"

#include <algorithm>
#include <condition_variable>
#include <set>
#include <thread>

using namespace dcxtest;
using voruza::testing::RecordedRequest;
using voruza::testing::StorageAnswer;

namespace {

// Every report as one line: "started", "finished", "added:<name>:<etag>", "updated:…", "deleted:…", with the
// threads they arrived on.
class RecordingMonitorDelegate : public VoruzaDCXSyncGroupMonitorDelegate {
public:
    void monitorHasStartedUpdate(const MonitorPtr&) override { record("started"); }
    void monitorHasFinishedUpdate(const MonitorPtr&) override { record("finished"); }
    void monitorAssetWasUpdated(const MonitorPtr&, const ResourcePtr& r) override { record("updated:" + line(r)); }
    void monitorAssetWasDeleted(const MonitorPtr&, const ResourcePtr& r) override { record("deleted:" + line(r)); }
    void monitorAssetWasAdded(const MonitorPtr&, const ResourcePtr& r) override { record("added:" + line(r)); }

    // Real time only bounds a failure; nothing waits when the reports are there.
    bool waitForFinished(int count)
    {
        std::unique_lock lock(mutex_);
        return arrived_.wait_for(lock, std::chrono::seconds(20), [&] { return finished_ >= count; });
    }
    // The lines since the last call; the asset lines of one update sorted, since header answers race.
    std::vector<std::string> take()
    {
        std::lock_guard lock(mutex_);
        auto lines = std::move(lines_);
        lines_.clear();
        auto first = lines.begin();
        while (first != lines.end()) {
            auto end = std::find_if(first, lines.end(), [](const std::string& l) { return l == "finished"; });
            std::sort(std::find(first, end, "started") == end ? first : std::find(first, end, "started") + 1, end);
            first = end == lines.end() ? end : end + 1;
        }
        return lines;
    }
    std::set<std::thread::id> threads() const
    {
        std::lock_guard lock(mutex_);
        return threads_;
    }

private:
    static std::string line(const ResourcePtr& r)
    {
        return r ? r->name().value_or("(null)") + ":" + r->etag().value_or("(null)") : "(null)";
    }
    void record(std::string line)
    {
        std::lock_guard lock(mutex_);
        if (line == "finished")
            ++finished_;
        lines_.push_back(std::move(line));
        threads_.insert(std::this_thread::get_id());
        arrived_.notify_all();
    }
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> lines_;
    std::set<std::thread::id> threads_;
    int finished_ = 0;
};

// Holds the listing of the sync group until opened, and says when a request is waiting there.
class Gate {
public:
    void waitUntilEntered(int count)
    {
        std::unique_lock lock(mutex_);
        ASSERT_TRUE(changed_.wait_for(lock, std::chrono::seconds(20), [&] { return entered_ >= count; }));
    }
    void open()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    int entered() const
    {
        std::lock_guard lock(mutex_);
        return entered_;
    }
    void pass()
    {
        std::unique_lock lock(mutex_);
        ++entered_;
        changed_.notify_all();
        changed_.wait(lock, [&] { return open_; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int entered_ = 0;
    bool open_ = false;
};

class SyncGroupMonitorTest : public StorageLoopbackTest {
protected:
    ~SyncGroupMonitorTest() override
    {
        if (monitor)
            monitor->stop();
        gate.open();
        // Reports still queued hold the watcher for a moment: let them end before the session goes.
        if (queue)
            queue->waitUntilAllOperationsAreFinished();
    }
    void addComposite(const std::string& name, const std::string& manifestEtag)
    {
        server.storeDirectory("/assets/g/" + name);
        server.storeFile("/assets/g/" + name + "/manifest", "{}", manifestEtag);
    }
    std::shared_ptr<VoruzaDCXSyncGroupMonitor> makeMonitor(bool serialQueue = true)
    {
        if (serialQueue) {
            queue = ns::OperationQueue::create();
            queue->setMaxConcurrentOperationCount(1);
        }
        monitor = VoruzaDCXSyncGroupMonitor::assetMonitorForSyncGroup("g", session, delegate, queue);
        return monitor;
    }
    // One more timer poll, a minute on.
    void nextPoll()
    {
        clock.advance(std::chrono::seconds(60));
        ASSERT_TRUE(delegate->waitForFinished(++polls)) << "poll " << polls;
    }
    void firstPoll()
    {
        monitor->startWithLocalAssets({});
        ASSERT_TRUE(delegate->waitForFinished(++polls));
    }
    std::vector<std::string> heads() const
    {
        std::vector<std::string> paths;
        for (const auto& r : server.requests())
            if (r.method == "HEAD")
                paths.push_back(r.path);
        std::sort(paths.begin(), paths.end());
        return paths;
    }
    std::vector<RecordedRequest> listings() const { return server.requestsTo("/assets/g/"); }
    std::vector<std::string> knownChildren() const
    {
        std::vector<std::string> names;
        if (auto c = monitor->getMonitoredCollection(); c && c->children())
            for (const auto& child : *c->children())
                names.push_back(child->name().value_or("") + ":" + child->etag().value_or(""));
        std::sort(names.begin(), names.end());
        return names;
    }
    // The sync group's listing behind the gate: one composite, "c9".
    void gateListing()
    {
        addComposite("c9", "m9");
        server.route("GET", "/assets/g/", [this](const RecordedRequest&) {
            gate.pass();
            StorageAnswer answer;
            answer.contentType = VoruzaStorageDirectoryContentType;
            answer.headers["ETag"] = "d-gated";
            answer.body =
                std::string(R"({"name":"g","etag":"d-gated","modified":"2026-01-01T00:00:00Z","children":[)") +
                R"({"name":"c9","type":")" + VoruzaStorageDirectoryContentType +
                R"(","etag":"d9","modified":"2026-01-01T00:00:09Z"}]})";
            return answer;
        });
    }

    std::shared_ptr<RecordingMonitorDelegate> delegate = std::make_shared<RecordingMonitorDelegate>();
    std::shared_ptr<ns::OperationQueue> queue;
    std::shared_ptr<VoruzaDCXSyncGroupMonitor> monitor;
    Gate gate;
    int polls = 0;
};

const std::vector<std::string> kQuiet = {"started", "finished"};

} // namespace

TEST_F(SyncGroupMonitorTest, PollsAtOnceOverEveryPageAndAgainAMinuteLater)
{
    server.setListingPageSize(1);
    addComposite("c1", "m1");
    addComposite("c2", "m2");
    addComposite("c3", "m3");
    makeMonitor();
    firstPoll();
    EXPECT_EQ(delegate->take(),
              (std::vector<std::string>{"started", "added:c1:m1", "added:c2:m2", "added:c3:m3", "finished"}));
    auto pages = listings();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].queryPairs().count("start"), 0u);
    EXPECT_EQ(pages[1].queryPairs().at("start"), "1");
    EXPECT_EQ(pages[2].queryPairs().at("start"), "2");
    EXPECT_EQ(heads().size(), 3u);

    // Nothing changed: the first page is answered 304 and the known state stays.
    server.clearRequests();
    nextPoll();
    EXPECT_EQ(delegate->take(), kQuiet);
    ASSERT_EQ(listings().size(), 1u);
    EXPECT_TRUE(listings()[0].header("if-none-match"));
    EXPECT_TRUE(heads().empty());
    EXPECT_EQ(knownChildren(), (std::vector<std::string>{"c1:m1", "c2:m2", "c3:m3"}));
}

TEST_F(SyncGroupMonitorTest, ReportsManifestChangesDeletionsAndChecksSharedCompositesEveryPoll)
{
    addComposite("c1", "m1");
    addComposite("c2", "m2");
    addComposite("c3", "m3");
    server.setCollaboration("/assets/g/c3", 2);
    makeMonitor();
    firstPoll();
    delegate->take();

    // A new date over the same manifest is no change; the shared one is checked as well.
    server.touchDirectory("/assets/g/c1");
    server.clearRequests();
    nextPoll();
    EXPECT_EQ(delegate->take(), kQuiet);
    EXPECT_EQ(heads(), (std::vector<std::string>{"/assets/g/c1/manifest", "/assets/g/c3/manifest"}));
    EXPECT_EQ(knownChildren(), (std::vector<std::string>{"c1:m1", "c2:m2", "c3:m3"}));

    server.storeFile("/assets/g/c2/manifest", "{\"v\":2}", "m2b");
    server.clearRequests();
    nextPoll();
    EXPECT_EQ(delegate->take(), (std::vector<std::string>{"started", "updated:c2:m2b", "finished"}));

    server.clearRequests();
    nextPoll();
    EXPECT_EQ(delegate->take(), kQuiet);
    EXPECT_EQ(heads(), std::vector<std::string>{"/assets/g/c3/manifest"});

    server.removeStoredDirectory("/assets/g/c1");
    nextPoll();
    EXPECT_EQ(delegate->take(), (std::vector<std::string>{"started", "deleted:c1:m1", "finished"}));
    EXPECT_EQ(knownChildren(), (std::vector<std::string>{"c2:m2b", "c3:m3"}));
}

TEST_F(SyncGroupMonitorTest, FailedHeaderRequestsAreCheckedAgainAtTheNextPoll)
{
    addComposite("c1", "m1");
    addComposite("c2", "m2");
    makeMonitor();
    StorageAnswer failure{500, {}, R"({"reason":"busy"})"};
    server.failOnce("HEAD", "/assets/g/c2/manifest", failure);
    firstPoll();
    EXPECT_EQ(delegate->take(), (std::vector<std::string>{"started", "added:c1:m1", "finished"}));
    nextPoll();
    EXPECT_EQ(delegate->take(), (std::vector<std::string>{"started", "added:c2:m2", "finished"}));

    // A known composite whose check fails keeps its old date, so its new manifest is still found.
    server.storeFile("/assets/g/c1/manifest", "{\"v\":2}", "m1b");
    server.failOnce("HEAD", "/assets/g/c1/manifest", failure);
    nextPoll();
    EXPECT_EQ(delegate->take(), kQuiet);
    nextPoll();
    EXPECT_EQ(delegate->take(), (std::vector<std::string>{"started", "updated:c1:m1b", "finished"}));
}

TEST_F(SyncGroupMonitorTest, TheClientsOwnChangesAreNotReportedBack)
{
    addComposite("c1", "m1");
    makeMonitor();
    firstPoll();
    delegate->take();

    // The client pushes c1 itself and says so.
    server.storeFile("/assets/g/c1/manifest", "{\"v\":2}", "m1-own");
    auto own = VoruzaStorageResourceItem::create();
    own->setName(std::string("c1"));
    own->setHref(std::string("assets/g/c1/"));
    own->setEtag(std::string("m1-own"));
    monitor->updateLocalAsset(own, false);
    server.clearRequests();
    nextPoll();
    EXPECT_EQ(delegate->take(), kQuiet);
    EXPECT_EQ(heads(), std::vector<std::string>{"/assets/g/c1/manifest"});
    EXPECT_FALSE(listings().at(0).header("if-none-match"))
        << "the client's change makes the next listing unconditional";

    // Unknown names: a deletion changes nothing, anything else is taken in.
    auto stranger = VoruzaStorageResourceItem::create();
    stranger->setName(std::string("c7"));
    stranger->setEtag(std::string("m7"));
    monitor->updateLocalAsset(stranger, true);
    EXPECT_EQ(knownChildren(), std::vector<std::string>{"c1:m1-own"});
    monitor->updateLocalAsset(stranger, false);
    EXPECT_EQ(knownChildren(), (std::vector<std::string>{"c1:m1-own", "c7:m7"}));
}

TEST_F(SyncGroupMonitorTest, FrequencyFloorAndMisuse)
{
    makeMonitor();
    for (auto [given, stored] : std::vector<std::pair<double, double>>{{30, 60}, {60, 60}, {90, 90}}) {
        monitor->setUpdateFrequency(given);
        EXPECT_EQ(monitor->updateFrequency(), stored) << given;
    }
    auto own = VoruzaStorageResourceItem::create();
    struct Misuse {
        std::function<void()> call;
        std::string name;
        std::string reason;
    };
    auto other = VoruzaStorageResourceCollection::collectionFromHref("assets/other/");
    const std::vector<Misuse> beforeStart = {
        {[&] { monitor->updateLocalAsset(own, false); }, ns::kInternalInconsistencyException,
         "updateLocalAsset should only be called on an active monitor instance."},
        {[&] { monitor->resume(); }, ns::kInternalInconsistencyException,
         "resume should only be called on monitor instances that have been previously started and stopped."},
        {[&] { monitor->startWithMonitoredCollection(other); }, ns::kInvalidArgumentException,
         "collection's href does not match the current sync group."},
    };
    const std::vector<Misuse> whileStarted = {
        {[&] { monitor->startWithLocalAssets({}); }, ns::kInternalInconsistencyException,
         "Monitor is already started. You must first call stop before calling startWithLocalAssets again."},
        {[&] { monitor->startWithMonitoredCollection(VoruzaStorageSession::collectionForSyncGroup("g")); },
         ns::kInternalInconsistencyException,
         "Monitor is already started. You must first call stop before calling startWithMonitoredCollection again."},
        {[&] { monitor->resume(); }, ns::kInternalInconsistencyException,
         "resume should only be called on monitor instances that have been previously started and stopped."},
    };
    auto expectRaised = [&](const std::vector<Misuse>& cases) {
        for (const auto& c : cases) {
            try {
                c.call();
                ADD_FAILURE() << "no exception: " << c.reason;
            } catch (const ns::NamedException& e) {
                EXPECT_EQ(e.name(), c.name);
                EXPECT_EQ(e.reason(), c.reason);
            }
            // The lock is free again.
            monitor->setUpdatePriority(1);
        }
    };
    expectRaised(beforeStart);
    EXPECT_EQ(monitor->getMonitoredCollection(), nullptr);
    firstPoll();
    expectRaised(whileStarted);
}

TEST_F(SyncGroupMonitorTest, StopDuringAnUpdateFinishesItOnceAndItsLatePageChangesNothing)
{
    gateListing();
    makeMonitor();
    monitor->startWithLocalAssets({});
    gate.waitUntilEntered(1);
    monitor->stop();
    ASSERT_TRUE(delegate->waitForFinished(1));
    gate.open();
    EXPECT_TRUE(knownChildren().empty());
    // A poll of its own after the stop finds c9; the abandoned one adds nothing beside it.
    monitor->waitForUpdate();
    ASSERT_TRUE(delegate->waitForFinished(2));
    EXPECT_EQ(delegate->take(),
              (std::vector<std::string>{"started", "finished", "started", "added:c9:m9", "finished"}));
    EXPECT_EQ(knownChildren(), std::vector<std::string>{"c9:m9"});
}

TEST_F(SyncGroupMonitorTest, WaitForUpdateReturnsWhenTheRunningUpdateEnds)
{
    gateListing();
    makeMonitor();
    monitor->startWithLocalAssets({});
    gate.waitUntilEntered(1);
    std::atomic<bool> returned{false};
    std::vector<std::string> seenOnReturn;
    std::thread waiter([&] {
        monitor->waitForUpdate();
        seenOnReturn = knownChildren();
        returned = true;
    });
    EXPECT_FALSE(returned);
    gate.open();
    waiter.join();
    // Whether it waited for the running update or, come late, for one of its own: it returns with its result.
    EXPECT_EQ(seenOnReturn, std::vector<std::string>{"c9:m9"});
}

TEST_F(SyncGroupMonitorTest, UpdateAfterStopPollsOnceAndTheTimerStaysCancelled)
{
    addComposite("c1", "m1");
    makeMonitor();
    firstPoll();
    monitor->stop();
    delegate->take();
    addComposite("c5", "m5");
    monitor->update();
    ASSERT_TRUE(delegate->waitForFinished(++polls));
    EXPECT_EQ(delegate->take(), (std::vector<std::string>{"started", "added:c5:m5", "finished"}));

    server.clearRequests();
    clock.advance(std::chrono::seconds(180));
    monitor->waitForUpdate();
    ASSERT_TRUE(delegate->waitForFinished(++polls));
    EXPECT_EQ(listings().size(), 1u) << "only the poll asked for";
}

TEST_F(SyncGroupMonitorTest, ReportsNeverArriveOnTheThreadThatFoundThem)
{
    addComposite("c1", "m1");
    makeMonitor(false);
    firstPoll();
    monitor->stop();
    server.storeFile("/assets/g/c1/manifest", "{\"v\":2}", "m1b");
    monitor->waitForUpdate();
    ASSERT_TRUE(delegate->waitForFinished(++polls));
    EXPECT_EQ(delegate->threads().count(std::this_thread::get_id()), 0u);
    auto lines = delegate->take();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "updated:c1:m1b"), lines.end());
}

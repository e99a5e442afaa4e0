/*
 * Provides what the tests of the composite controller and the sync controller share: recorders, a
 * store of composites, two delegates and a fixture. The controllers call a delegate from its
 * queue; the delegate writes a text line for what it was told and finds the composite on the shelf
 * by id, and the test waits on those lines. The acting delegate also carries out the requested
 * push, pull, accept or resolve, so that a whole sync can run against the loopback server. The
 * fixture prepares composites that are already pushed and accepted, makes changes on either side,
 * and drains both queues before it is torn down.
 */
#pragma once

#include "StorageLoopback.h"

#include "model/network/base/VoruzaNetworkCompositeRequest.h"
#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"
#include "model/storage/dcx/VoruzaDCXCompositeMutableBranch.h"
#include "model/storage/dcx/transfer/VoruzaDCXCompositeXfer.h"
#include "model/storage/dcx/VoruzaDCXController.h"
#include "model/storage/dcx/sync/VoruzaDCXSyncController.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/ui/kernel/Application.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <map>
#include <mutex>

namespace dcxtest {

// Lines a delegate writes from its queue, with waits bounded in real time only to end a failing test. Each line
// wakes the main run loop too, so a test waiting there on what the lines and the controller say looks again.
class Lines {
public:
    // The line is stored and the waiters notified under the lock, but the main run loop is woken
    // after its release, so a test that looks at the lines at once does not block on this call.
    void add(std::string line)
    {
        {
            std::lock_guard lock(mutex_);
            lines_.push_back(std::move(line));
            changed_.notify_all();
        }
        ns::RunLoop::main().wakeUp();
    }
    // Returns a copy, because the delegate's queue may add lines while the caller reads.
    std::vector<std::string> all() const
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    std::size_t count(const std::string& line) const
    {
        std::lock_guard lock(mutex_);
        return std::count(lines_.begin(), lines_.end(), line);
    }
    // Counts the lines since the last clear() and returns false when the limit runs out, so the
    // result has to be checked.
    bool waitForSize(std::size_t size, std::chrono::milliseconds limit = std::chrono::seconds(20)) const
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return lines_.size() >= size; });
    }
    // Earlier lines count too: if "finished" was already written once, waitFor("finished") returns
    // at once. To wait for the next one, call clear() first or pass 2 for times.
    bool waitFor(const std::string& line, std::size_t times = 1,
                 std::chrono::milliseconds limit = std::chrono::seconds(20)) const
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit,
                                 [&] { return std::size_t(std::count(lines_.begin(), lines_.end(), line)) >= times; });
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

private:
    // The mutex and the condition are mutable so that the const readers and waiters can lock.
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> lines_;
};

// A null error gives "ok"; code 27 in a domain D gives "D/27".
inline std::string codeOf(const ns::ErrorPtr& error)
{
    return error ? error->domain() + "/" + std::to_string(error->code()) : "ok";
}

// Composites of the local folder by id, opened from disk on first use.
class CompositeShelf {
public:
    explicit CompositeShelf(std::string folder) : folder_(std::move(folder)) {}
    // The lock is held while the composite is opened, so two threads asking for the same id get
    // the same object. When there is no manifest file the answer is null and nothing is stored, so
    // a later call looks at the disk again.
    std::shared_ptr<VoruzaDCXComposite> get(const std::string& id)
    {
        std::lock_guard lock(mutex_);
        if (auto found = composites_.find(id); found != composites_.end())
            return found->second;
        const std::string path = folder_ + "/" + id;
        if (!std::filesystem::exists(path + "/manifest"))
            return nullptr;
        ns::ErrorPtr error;
        auto composite = VoruzaDCXComposite::compositeFromPath(path, nullptr, &error);
        EXPECT_NE(composite, nullptr) << describe(error);
        return composites_[id] = composite;
    }
    // Replaces any entry for the id. It is the way to shelve a composite whose folder has no
    // manifest file yet, for which get() would answer null.
    void put(const std::string& id, std::shared_ptr<VoruzaDCXComposite> composite)
    {
        std::lock_guard lock(mutex_);
        composites_[id] = std::move(composite);
    }
    const std::string& folder() const { return folder_; }

private:
    std::mutex mutex_;
    const std::string folder_;
    std::map<std::string, std::shared_ptr<VoruzaDCXComposite>> composites_;
};

// The client of a composite controller: writes one line per message and, while it acts, carries each step out
// through the landed push, pull, accept and resolve.
class ActingControllerDelegate : public VoruzaDCXControllerDelegate {
public:
    enum class Resolve { TakeServer, KeepLocalChange };
    // The shelf is held by reference and must outlive the delegate; the session is shared.
    ActingControllerDelegate(CompositeShelf& shelf, std::shared_ptr<VoruzaStorageSession> session)
        : shelf_(shelf), session_(std::move(session))
    {
    }

    // With acts off, requests are still recorded but not carried out, so a test can look at what
    // the controller asks for by itself. Both switches are atomic because a test may change them
    // while the delegate's queue reads them.
    std::atomic<bool> acts{true};
    std::atomic<Resolve> resolve{Resolve::TakeServer};
    Lines lines;
    // Sizes and totals are kept apart from lines, so that waits and comparisons on the sync
    // messages are not disturbed by them.
    Lines sizesAsked;
    Lines totals;

    bool implementsWillTrackLocalComposite() const override { return true; }
    bool controllerWillTrackLocalComposite(VoruzaDCXController&, const CompositePtr& composite) override
    {
        // With refused unset, a composite that has an id is accepted; once it is set, the
        // composite with that id is turned away.
        return composite->compositeId() != refused;
    }
    void controllerRequestsPushOfCompositeWithID(VoruzaDCXController&, const std::string& id) override
    {
        // Written before the step starts, so the line shows that the request arrived and says
        // nothing about how the push ends. The value the push returns is dropped.
        lines.add("push:" + id);
        if (acts)
            (void)VoruzaDCXCompositeXfer::pushComposite(shelf_.get(id), false, session_, 0, nullptr, nullptr);
    }
    void controllerRequestsPullOfCompositeWithIDWithHref(VoruzaDCXController&, const std::string& id,
                                                         const std::optional<std::string>& href) override
    {
        // A request without an href for id A is written as "pull:A:(none)".
        lines.add("pull:" + id + ":" + href.value_or("(none)"));
        if (acts)
            (void)VoruzaDCXCompositeXfer::pullComposite(shelf_.get(id), session_, 0, nullptr, nullptr);
    }
    void controllerRequestsAcceptOfCompositeWithID(VoruzaDCXController&, const std::string& id) override
    {
        lines.add("accept:" + id);
        ns::ErrorPtr error;
        // acts is tested first, so when it is off the shelf is not consulted and the id need not
        // be on it.
        if (acts && !shelf_.get(id)->acceptPushWithError(&error))
            ADD_FAILURE() << "accept: " << describe(error);
    }
    void controllerRequestsResolveOfCompositeWithID(VoruzaDCXController&, const std::string& id) override
    {
        lines.add("resolve:" + id);
        if (!acts)
            return;
        auto composite = shelf_.get(id);
        std::shared_ptr<VoruzaDCXCompositeMutableBranch> merged;
        // With TakeServer, merged stays null and the pull is resolved with no branch of its own.
        // With KeepLocalChange it is a copy of the pulled branch renamed "merged", which makes the
        // result differ from what the server holds.
        if (resolve == Resolve::KeepLocalChange) {
            merged = composite->pulled()->mutableCopy();
            merged->setName("merged");
        }
        ns::ErrorPtr error;
        if (!composite->resolvePullWithBranch(merged, &error))
            ADD_FAILURE() << "resolve: " << describe(error);
    }
    void controllerRequestsDeleteOfCompositeWithID(VoruzaDCXController& controller, const std::string& id) override
    {
        lines.add("delete:" + id);
        // A delete needs no transfer: the composite is reported as deleted straight back to the
        // calling controller.
        if (acts)
            controller.reportDeletedComposite(shelf_.get(id));
    }
    void controllerRequestsClientHandleError(VoruzaDCXController&, const ns::ErrorPtr& error, const std::string& id,
                                             VoruzaDCXControllerSyncPhase phase, bool paused) override
    {
        // For id A, code 27 in domain D, phase 2 and a paused composite the line is
        // "error:A:D/27:2:paused". The phase is written as its number.
        lines.add("error:" + id + ":" + codeOf(error) + ":" + std::to_string(phase) +
                  (paused ? ":paused" : ":running"));
    }
    void controllerHasPausedSyncForAllCompositesDueToError(VoruzaDCXController&, const ns::ErrorPtr& error) override
    {
        lines.add("pausedAll:" + codeOf(error));
    }
    std::uint64_t controllerRequestsBytesConsumedByCompositeWithID(VoruzaDCXController&, const std::string& id) override
    {
        // Records which ids were asked for and how often. The answer is the same 1000 bytes for
        // each, so that it does not depend on what is on disk.
        sizesAsked.add(id);
        return 1000;
    }
    bool implementsHasUpdatedLocalStorageBytesConsumed() const override { return true; }
    void controllerHasUpdatedLocalStorageBytesConsumed(VoruzaDCXController&, std::uint64_t total) override
    {
        totals.add(std::to_string(total));
    }
    bool implementsHasStartedSync() const override { return true; }
    void controllerHasStartedSync(VoruzaDCXController&) override { lines.add("started"); }
    bool implementsHasFinishedSync() const override { return true; }
    void controllerHasFinishedSync(VoruzaDCXController&) override { lines.add("finished"); }
    bool implementsHasEnabledSync() const override { return true; }
    void controllerHasEnabledSync(VoruzaDCXController&, std::int64_t status) override
    {
        lines.add("enabled:" + std::to_string(status));
    }
    bool implementsHasDisabledSync() const override { return true; }
    void controllerHasDisabledSync(VoruzaDCXController&, std::int64_t status) override
    {
        lines.add("disabled:" + std::to_string(status));
    }

    // Unlike the two switches above this is a plain field, so set it before the controller can
    // call the delegate.
    std::optional<std::string> refused;

private:
    CompositeShelf& shelf_;
    std::shared_ptr<VoruzaStorageSession> session_;
};

// The client of a sync controller: supplies the composites of the shelf and writes one line per report.
class RecordingSyncDelegate : public VoruzaDCXSyncControllerDelegate {
public:
    explicit RecordingSyncDelegate(CompositeShelf& shelf) : shelf_(shelf) {}
    Lines lines;

    CompositePtr compositeForCompositeID(const std::string& id) override { return shelf_.get(id); }
    CompositePtr newCompositeWithID(const std::string& id, const std::optional<std::string>& href) override
    {
        // The nullptr asks for a composite with an empty manifest to receive the pull. It is
        // shelved at once so that later lookups by id return this same object.
        auto composite = VoruzaDCXComposite::compositeFromHref(href, id, shelf_.folder() + "/" + id, nullptr);
        shelf_.put(id, composite);
        return composite;
    }
    bool implementsHasStartedSync() const override { return true; }
    void controllerHasStartedSync(VoruzaDCXSyncController&) override { lines.add("started"); }
    bool implementsHasFinishedSync() const override { return true; }
    void controllerHasFinishedSync(VoruzaDCXSyncController&) override { lines.add("finished"); }
    void controllerHasStartedPush(VoruzaDCXSyncController&, const CompositePtr& c, const RequestPtr&) override
    {
        lines.add("pushStarted:" + c->compositeId().value_or(""));
    }
    void controllerHasFinishedPush(VoruzaDCXSyncController&, const CompositePtr& c, bool success,
                                   const ns::ErrorPtr& error) override
    {
        // A successful push of A gives "pushFinished:A:ok"; a failed one ends with the domain and
        // code instead.
        lines.add("pushFinished:" + c->compositeId().value_or("") + ":" + (success ? "ok" : codeOf(error)));
    }
    void controllerHasStartedPull(VoruzaDCXSyncController&, const CompositePtr& c, const ns::DictionaryPtr&,
                                  const RequestPtr&) override
    {
        lines.add("pullStarted:" + c->compositeId().value_or(""));
    }
    void controllerHasFinishedPull(VoruzaDCXSyncController&, const CompositePtr& c, const BranchPtr& branch,
                                   const ns::DictionaryPtr&, const ns::ErrorPtr& error) override
    {
        // Branch and error are written separately: "pullFinished:A:none:ok" is a pull that ended
        // with neither a branch nor an error.
        lines.add("pullFinished:" + c->compositeId().value_or("") + ":" + (branch ? "branch" : "none") + ":" +
                  codeOf(error));
    }
    bool implementsSkippedUnresolvedComposite() const override { return true; }
    void controllerSkippedUnresolvedComposite(VoruzaDCXSyncController&, const CompositePtr& c) override
    {
        lines.add("skipped:" + c->compositeId().value_or(""));
    }
    void compositeWasDeletedWithID(const std::string& id) override { lines.add("deleted:" + id); }
    bool implementsHasEnabledSync() const override { return true; }
    void controllerHasEnabledSync(VoruzaDCXSyncController&, std::int64_t status) override
    {
        lines.add("enabled:" + std::to_string(status));
    }
    bool implementsHasDisabledSync() const override { return true; }
    void controllerHasDisabledSync(VoruzaDCXSyncController&, std::int64_t status) override
    {
        lines.add("disabled:" + std::to_string(status));
    }

private:
    CompositeShelf& shelf_;
};

// Composites under local/<id>, each with one component of its own and bound to assets/g/<id>/ once the
// fixture has pushed and accepted it; the delegate queue is serial, so reports keep their order.
class ControllerLoopbackTest : public StorageLoopbackTest {
protected:
    ControllerLoopbackTest()
    {
        delegateQueue->setMaxConcurrentOperationCount(1);
        // Dropped here and again in the destructor, so that no application instance passes from
        // one test to the next.
        ns::testing::SharedInstance<ui::Application>::drop();
    }
    ~ControllerLoopbackTest() override
    {
        // Runs before the queue, the shelf and the base fixture's members are destroyed. Objects
        // local to a test body are already gone by then, so a test whose delegate is a local
        // should call settle() itself while the delegate still exists.
        settle();
        ns::testing::SharedInstance<ui::Application>::drop();
    }
    // Lets every step under way end before the store and the session go.
    void settle()
    {
        // One pass is not enough, because work on one queue can add work to the other: a delegate
        // message starts a transfer, and the end of the transfer can lead to another message.
        // Three passes follow such a chain for three rounds.
        for (int i = 0; i < 3; ++i) {
            delegateQueue->waitUntilAllOperationsAreFinished();
            VoruzaDCXCompositeXfer::transferQueue()->waitUntilAllOperationsAreFinished();
        }
    }

    // The assertions inside end this helper but not the calling test, which goes on unless it
    // checks for a fatal failure.
    void makeComposites(const std::vector<std::string>& ids)
    {
        // Written here rather than by a script: a python start costs more than the rest of a test.
        for (const auto& id : ids) {
            const std::string component = "K" + id;
            // For id A the component is KA, stored as KA1, so its bytes must lie in
            // local/A/components/KA1. The component is marked modified so that the first push has
            // something to upload.
            nlohmann::json manifest = {
                {"manifest-format-version", 5},
                {"id", id},
                {"name", "Doc"},
                {"type", "application/vnd.test+dcx"},
                {"state", "unmodified"},
                {"components", {{{"id", component}, {"path", "k.bin"}, {"type", "image/png"}, {"state", "modified"}}}},
                {"local",
                 {{"copyOnWrite#storageIds", {{component, component + "1"}}},
                  {"compositeHref", "assets/g/" + id + "/"}}}};
            std::filesystem::create_directories(dir / ("local/" + id + "/components"));
            writeFile(dir / ("local/" + id + "/manifest"), manifest.dump());
            std::string bytes;
            for (int i = 0; i < 20; ++i)
                bytes += id;
            writeFile(dir / ("local/" + id + "/components/" + component + "1"), bytes);
        }
        // All the files are in place by now, which get() needs to open a composite. The push must
        // come before the accept, which takes over the pushed manifest.
        for (const auto& id : ids) {
            auto composite = shelf.get(id);
            ASSERT_NE(composite, nullptr);
            ns::ErrorPtr error;
            ASSERT_TRUE(VoruzaDCXCompositeXfer::pushComposite(composite, false, session, 0, &error)) << describe(error);
            ASSERT_TRUE(composite->acceptPushWithError(&error)) << describe(error);
        }
        // Forgets the requests of the setup, so that sentTo() reports what the test itself caused.
        server.clearRequests();
    }
    // Another client's push: the server's manifest gets a new name and etag.
    void changeOnServer(const std::string& id, const std::string& etag)
    {
        // The file is put straight into the server's store, so the local composite knows nothing
        // of it until it syncs. Pass an etag different from the stored one; with e2 the name
        // becomes "server e2".
        const std::string path = "/assets/g/" + id + "/manifest";
        auto body = server.storedFile(path);
        ASSERT_TRUE(body);
        auto manifest = nlohmann::json::parse(*body);
        manifest["name"] = "server " + etag;
        server.storeFile(path, manifest.dump(), etag);
    }
    // A new name and new bytes of the component, committed.
    void changeLocally(const std::string& id)
    {
        auto composite = shelf.get(id);
        auto current = composite->current();
        current->setName("local change");
        // The counter goes up here, before the next line uses it, so the file and its text carry
        // the same number: the first edit of A writes "edit 1 of A" to edit-A-1. Each call thus
        // gives the component new bytes.
        const std::string file = dir / ("edit-" + id + "-" + std::to_string(++edits));
        writeFile(file, "edit " + std::to_string(edits) + " of " + id);
        ns::ErrorPtr error;
        // Relies on makeComposites() having named the component "K" plus the id.
        ASSERT_NE(current->updateComponent(current->getComponentWithId("K" + id), file, true, &error), nullptr)
            << describe(error);
        // Without the commit the change would exist in memory alone and the manifest on disk would
        // stay as it was.
        ASSERT_TRUE(composite->commitChangesWithError(&error)) << describe(error);
    }
    std::vector<std::string> sentTo(const std::string& method, const std::string& prefix) const
    {
        std::vector<std::string> paths;
        for (const auto& r : server.requests())
            if (r.method == method && r.path.rfind(prefix, 0) == 0)
                paths.push_back(r.path);
        return paths;
    }

    std::shared_ptr<ns::OperationQueue> delegateQueue = ns::OperationQueue::create();
    // The same local folder that makeComposites() writes to. It is built from dir, which belongs
    // to the base fixture and so exists before this member.
    CompositeShelf shelf{dir / "local"};
    int edits = 0;
};

} // namespace dcxtest

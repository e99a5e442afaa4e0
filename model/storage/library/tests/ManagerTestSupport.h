#pragma once

#include "LibraryTestSupport.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaAnalyticsSession.h"
#include "model/network/VoruzaCloudEndpoint.h"
#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "model/storage/testing/ScriptedStorageServer.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/net/Reachability.h"
#include "platform/foundation/testing/FileRoots.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace librarytest {

// A serial queue of the test's own, so that what was sent to it can be waited for.
inline std::shared_ptr<ns::OperationQueue> serialQueue()
{
    auto queue = ns::OperationQueue::create();
    queue->setMaxConcurrentOperationCount(1);
    return queue;
}

// Every event the analytics relay hears: its name and attributes, taken once its queue is idle.
class RecordingRelay : public VoruzaAnalyticsSessionDelegate {
public:
    struct Event {
        std::string name;
        ns::DictionaryPtr data;
    };
    void trackState(const std::string&, const ns::DictionaryPtr&) override {}
    void trackAction(const std::string& action, const ns::DictionaryPtr& data) override
    {
        std::lock_guard lock(mutex_);
        events_.push_back({action, data});
    }
    void trackTimedActionStart(const std::string&, const ns::DictionaryPtr&) override {}
    void trackTimedActionUpdate(const std::string&, const ns::DictionaryPtr&) override {}
    void trackTimedActionEnd(const std::string&, VoruzaAnalyticsTimedActionEndLogic) override {}
    std::vector<Event> take(const std::shared_ptr<ns::OperationQueue>& queue)
    {
        queue->waitUntilAllOperationsAreFinished();
        std::lock_guard lock(mutex_);
        return std::exchange(events_, {});
    }

private:
    std::mutex mutex_;
    std::vector<Event> events_;
};

inline std::string text(const ns::DictionaryPtr& data, const std::string& key)
{
    return data && data->containsKey(key) ? data->objectForKey(key).stringOr() : "(absent)";
}

// Every message as one line, in arrival order, on the queue it names (a serial queue of its own unless told;
// none: the global queue).
class RecordingDelegate : public VoruzaLibraryDelegate {
public:
    RecordingDelegate() : queue_(serialQueue()) {}
    explicit RecordingDelegate(std::shared_ptr<ns::OperationQueue> queue) : queue_(std::move(queue)) {}

    std::shared_ptr<ns::OperationQueue> libraryQueue() override { return queue_; }
    std::shared_ptr<std::vector<std::string>> assetDownloadLibraryFilter() override { return downloadFilter; }
    bool autoSyncDownloadedAssets() override { return autoSync; }
    bool syncOnCommit() override { return onCommit; }

    void libraryElementWasAdded(const std::shared_ptr<VoruzaLibraryComposite>&, const std::string& id) override
    {
        record("added " + id);
    }
    void libraryElementWasUpdated(const std::shared_ptr<VoruzaLibraryComposite>&, const std::string& id) override
    {
        record("changed " + id);
    }
    void libraryElementWasRemoved(const std::shared_ptr<VoruzaLibraryComposite>&, const std::string& id) override
    {
        record("removed " + id);
    }
    void libraryWasAdded(const std::shared_ptr<VoruzaLibraryComposite>& library) override
    {
        record("new library " + (library ? library->libraryId() : std::string("-")));
    }
    void libraryWasUpdated(const std::shared_ptr<VoruzaLibraryComposite>& library) override
    {
        record("updated " + (library ? library->libraryId() : std::string("-")));
    }
    bool implementsLibraryOnSyncError() const override { return true; }
    void library(const std::shared_ptr<VoruzaLibraryComposite>&, const ns::ErrorPtr& error) override
    {
        record("error " + std::to_string(error ? error->code() : -1));
    }
    void libraryWasDeleted(const std::string& id) override { record("deleted " + id); }
    void libraryWasUnshared(const std::string& id, const std::string& name) override
    {
        record("unshared " + id + " " + name);
    }
    bool implementsLibraryPreDelete() const override { return preDeleteAnswer.has_value(); }
    bool libraryPreDelete(const std::string& id) override
    {
        record("asked " + id);
        return preDeleteAnswer.value_or(true);
    }
    void syncFinished() override { record("finished"); }
    void syncAvailable(std::int64_t status) override { record("available " + std::to_string(status)); }
    void syncUnavailable(std::int64_t status) override { record("unavailable " + std::to_string(status)); }

    // Waits until `count` lines have arrived (real time bounds only a failure); then the lines.
    std::vector<std::string> waitFor(std::size_t count)
    {
        return waitUntil([count](const std::vector<std::string>& lines) { return lines.size() >= count; });
    }
    // Waits until the lines satisfy `condition`; then the lines.
    template <class Condition> std::vector<std::string> waitUntil(Condition condition)
    {
        std::unique_lock lock(mutex_);
        // A liveness bound: a pull of a few dozen files syncs each of them, about 170 syncs, which a loaded
        // disk stretched past twenty seconds.
        arrived_.wait_for(lock, std::chrono::seconds(90), [&] { return condition(lines_); });
        return lines_;
    }
    // Waits until `count` passes have ended in all.
    bool waitForFinished(std::size_t count)
    {
        auto lines = waitUntil([count](const std::vector<std::string>& lines) {
            return std::size_t(std::count(lines.begin(), lines.end(), "finished")) >= count;
        });
        return std::size_t(std::count(lines.begin(), lines.end(), "finished")) >= count;
    }
    // Everything sent so far, once it has been heard.
    std::vector<std::string> drained()
    {
        if (queue_)
            queue_->waitUntilAllOperationsAreFinished();
        return lines();
    }
    std::vector<std::string> lines()
    {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    void clear()
    {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }

    std::shared_ptr<std::vector<std::string>> downloadFilter;
    bool autoSync = true;
    bool onCommit = false;
    std::optional<bool> preDeleteAnswer; // none: does not take part in the question

private:
    void record(std::string line)
    {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
        arrived_.notify_all();
    }
    std::shared_ptr<ns::OperationQueue> queue_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::string> lines_;
};

// A real manager installed as the process's for the test, a fresh root, the manual clock and a settable
// network; sync starts switched off, as for a signed-out user.
class ManagerFixture : public ::testing::Test {
protected:
    ManagerFixture()
    {
        ns::setReachabilityProvider(reachability);
        previous = VoruzaLibraryManager::sharedInstance();
        VoruzaLibraryManager::setSharedInstance(manager);
        manager->setSyncEnabled(false);
    }
    ~ManagerFixture() override
    {
        manager->shutdown();
        VoruzaLibraryManager::setSharedInstance(previous);
        ns::setReachabilityProvider(nullptr);
    }

    bool start(ns::ErrorPtr* error = nullptr) { return manager->startWithFolder(root.path(), nullptr, error); }
    std::shared_ptr<VoruzaLibraryComposite> create(const std::string& name)
    {
        ns::ErrorPtr error;
        auto library = manager->newLibraryWithName(name, &error);
        EXPECT_TRUE(library) << (error ? error->description() : "");
        return library;
    }
    // Marks the library as known to the server, shared as given, and saves that.
    static void bind(VoruzaLibraryComposite& library, long collaboration = 0)
    {
        library.dcxComposite()->current()->setEtag(std::string("etag-1"));
        library.dcxComposite()->setCollaborationType(collaboration);
        ASSERT_TRUE(library.commitWithError(nullptr));
        // As a finished push leaves it: saved as the server has it.
        library.dcxComposite()->current()->setCompositeState(VoruzaDCXAssetStateUnmodified);
        ASSERT_TRUE(library.dcxComposite()->commitChangesWithError(nullptr));
    }
    static long code(const ns::ErrorPtr& error) { return error ? error->code() : -1; }

    ns::testing::ManualClockScope clock;
    std::shared_ptr<ns::SettableReachabilityProvider> reachability =
        std::make_shared<ns::SettableReachabilityProvider>();
    TempDir root;
    std::shared_ptr<VoruzaLibraryManager> manager = std::make_shared<VoruzaLibraryManager>();
    std::shared_ptr<VoruzaLibraryManager> previous;
};

// The manager signed in against the scripted store on the loopback address, whose libraries group exists.
class SyncingManagerFixture : public ManagerFixture {
protected:
    SyncingManagerFixture()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::testing::FileRoots::use(roots.path());
        auth.signIn("user@VoruzaID", "token-1");
        server.enableStore();
        server.storeDirectory("/assets/voruza-libraries");
        session = sessionOnServer();
    }
    ~SyncingManagerFixture() override
    {
        manager->shutdown();
        session->stopOngoingConnectionTimer();
        session.reset();
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
    }

    // A storage session of its own whose services all answer from the scripted server.
    std::shared_ptr<VoruzaStorageSession> sessionOnServer()
    {
        auto endpoint = VoruzaCloudEndpoint::create();
        endpoint->setServiceType(4);
        for (const char* id : {"files", "archive", "assets", "libraries"})
            endpoint->addServiceSchemaId(id, ns::URL::URLWithString(server.baseURL()));
        auto made = VoruzaStorageSession::sessionForCloudEndpoint(endpoint);
        for (const auto& [id, service] : made->httpServices())
            service->setRetryOn5xxDelays({});
        return made;
    }
    bool startSyncing(ns::ErrorPtr* error = nullptr)
    {
        manager->setSyncEnabled(true);
        return manager->startWithFolderAndStorageSession(root.path(), session, error);
    }
    std::size_t polls() const { return server.requestsTo("/assets/voruza-libraries/").size(); }

    TempDir roots;
    voruza::testing::AuthScope auth;
    voruza::testing::ScriptedStorageServer server;
    std::shared_ptr<VoruzaStorageSession> session;
};

} // namespace librarytest

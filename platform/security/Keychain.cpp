#include "platform/security/Keychain.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/Termination.h"

#include <libsecret/secret.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <pthread.h>
#include <signal.h>

namespace sec {

namespace {

// GLib starts its bus threads inside these calls, and a thread inherits the signal mask of the one that
// starts it: they are started with the process's signals blocked, so a termination request still reaches
// the thread that waits for it rather than killing the process.
class SignalsBlocked {
public:
    SignalsBlocked()
    {
        sigset_t all;
        sigfillset(&all);
        for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
            sigdelset(&all, fault);
        pthread_sigmask(SIG_BLOCK, &all, &previous_);
    }
    ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

private:
    sigset_t previous_;
};

// The calls share one service connection; one at a time keeps its set-up simple.
std::mutex& serviceMutex()
{
    static auto* m = new std::mutex;
    return *m;
}

class Attributes {
public:
    explicit Attributes(const GenericPasswordQuery& query) : table_(g_hash_table_new(g_str_hash, g_str_equal))
    {
        g_hash_table_insert(table_, const_cast<char*>("service"), const_cast<char*>(query.service.c_str()));
        g_hash_table_insert(table_, const_cast<char*>("account"), const_cast<char*>(query.account.c_str()));
        g_hash_table_insert(table_, const_cast<char*>("group"), const_cast<char*>(query.accessGroup.c_str()));
    }
    ~Attributes() { g_hash_table_unref(table_); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;
    GHashTable* get() const { return table_; }

private:
    GHashTable* table_;
};

// Items carry exactly the three attributes, without a schema name, so that they are the same items that
// other Secret Service clients (secret-tool) read and write with the same attributes.
// The service, once its default collection is known to be open: a locked one would have libsecret ask a
// prompter to unlock it, and with nobody to answer that call never returns. Called under the mutex.
SecretService* connect(GCancellable* cancellable, OSStatus& status, std::string& reason)
{
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, cancellable, &error);
    if (error || !service) {
        reason = std::string("no Secret Service on the session bus (") + (error ? error->message : "none") + ")";
        if (error)
            g_error_free(error);
        status = errSecNotAvailable;
        return nullptr;
    }
    SecretCollection* collection = secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT,
                                                                    SECRET_COLLECTION_NONE, cancellable, &error);
    if (error || !collection) {
        reason =
            std::string("the Secret Service has no default collection (") + (error ? error->message : "none") + ")";
        if (error)
            g_error_free(error);
        g_object_unref(service);
        status = errSecNotAvailable;
        return nullptr;
    }
    const bool locked = secret_collection_get_locked(collection);
    g_object_unref(collection);
    if (locked) {
        reason = "the Secret Service's default collection is locked, and nothing here may ask to unlock it";
        g_object_unref(service);
        status = errSecInteractionNotAllowed;
        return nullptr;
    }
    return service;
}

OSStatus statusOf(GError* error)
{
    const bool locked = error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED;
    g_error_free(error);
    return locked ? errSecInteractionNotAllowed : errSecNotAvailable;
}

// Whether the Secret Service answers, found out by the process's first call. Once a call finds it out of reach
// (absent, locked, or silent), every later call of the process fails at once with the same status: the
// program goes on signed out, and says why once.
class Reach {
public:
    std::optional<OSStatus> lost()
    {
        std::lock_guard lock(mutex_);
        return lost_;
    }
    bool known()
    {
        std::lock_guard lock(mutex_);
        return answered_ || lost_;
    }
    void answer() { settle(std::nullopt, {}); }
    void lose(OSStatus status, const std::string& reason) { settle(status, reason); }

    // The main thread waits for the first answer only until this point in time, the same for all its calls.
    std::chrono::steady_clock::time_point mainWaitEnd(std::chrono::steady_clock::duration grace)
    {
        std::lock_guard lock(mutex_);
        if (!mainWaitEnd_)
            mainWaitEnd_ = std::chrono::steady_clock::now() + grace;
        return *mainWaitEnd_;
    }

    // True for the first caller only: one look-ahead call is enough.
    bool startLooking()
    {
        std::lock_guard lock(mutex_);
        return !std::exchange(looking_, true);
    }

    // Blocks to run on the main run loop once the reach is known; false when it is known already.
    bool waitFor(std::function<void()>& block)
    {
        std::lock_guard lock(mutex_);
        if (answered_ || lost_)
            return false;
        waiting_.push_back(std::move(block));
        return true;
    }

private:
    void settle(std::optional<OSStatus> status, const std::string& reason)
    {
        std::vector<std::function<void()>> waiting;
        {
            std::lock_guard lock(mutex_);
            if (lost_ || (answered_ && !status))
                return;
            if (status)
                lost_ = status;
            else
                answered_ = true;
            waiting.swap(waiting_);
        }
        if (status)
            ns::logWarning("keychain: " + reason + "; the program goes on signed out");
        for (auto& block : waiting)
            ns::RunLoop::performOnMainThread(std::move(block), false);
    }

    std::mutex mutex_; // guards answered_, lost_, looking_, mainWaitEnd_ and waiting_
    bool answered_ = false;
    bool looking_ = false;
    std::optional<OSStatus> lost_;
    std::optional<std::chrono::steady_clock::time_point> mainWaitEnd_;
    std::vector<std::function<void()>> waiting_;
};

Reach& reach()
{
    static auto* r = new Reach; // calls may come from threads that outlive static destruction
    return *r;
}

// A Secret Service that holds its answer back must not hold the program: no call waits longer than this.
constexpr auto kCallBound = std::chrono::seconds(5);
// Until the Secret Service has answered once, the main thread waits this long at most, over all its calls: a
// keyring that answers at all does so well within it, and the launch goes on without one that does not.
constexpr auto kMainThreadGrace = std::chrono::milliseconds(500);
// While a call waits, a termination request ends the wait, so the program can leave at once: one still
// pending (blocked in every thread until the application's waiter takes it), or one the waiter took.
constexpr auto kTerminationCheck = std::chrono::milliseconds(50);

bool terminationPending()
{
    if (ns::terminationRequested())
        return true;
    sigset_t pending;
    sigemptyset(&pending);
    return sigpending(&pending) == 0 && (sigismember(&pending, SIGTERM) == 1 || sigismember(&pending, SIGINT) == 1);
}

struct Call {
    explicit Call() : cancellable(g_cancellable_new()) {}
    ~Call() { g_object_unref(cancellable); }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    GCancellable* cancellable;
    std::mutex mutex; // guards done, status, reason and data
    std::condition_variable finished;
    bool done = false;
    OSStatus status = errSecNotAvailable;
    std::string reason;
    std::string data;
};

using Work = std::function<OSStatus(SecretService* service, GCancellable* cancellable, std::string& data)>;
using Clock = std::chrono::steady_clock;

std::shared_ptr<Call> startCall(Work work)
{
    auto call = std::make_shared<Call>();
    std::thread([call, work = std::move(work)] {
        const SignalsBlocked blocked;
        std::string data, reason;
        OSStatus status = errSecSuccess;
        {
            std::lock_guard lock(serviceMutex());
            if (SecretService* service = connect(call->cancellable, status, reason)) {
                status = work(service, call->cancellable, data);
                g_object_unref(service);
            }
        }
        {
            std::lock_guard lock(call->mutex);
            call->done = true;
            call->status = status;
            call->reason = std::move(reason);
            call->data = std::move(data);
        }
        call->finished.notify_all();
    }).detach();
    return call;
}

// Waits for the call until it ends, the bound passes, the program is leaving or another call finds the service
// out of reach; each of these settles what the call says of the reach. Nullopt when `giveUp` came first: the
// call is still running.
std::optional<OSStatus> awaitCall(Call& call, Clock::time_point giveUp, Clock::time_point deadline, std::string* out)
{
    std::unique_lock lock(call.mutex);
    while (!call.done) {
        if (terminationPending()) {
            g_cancellable_cancel(call.cancellable);
            return errSecNotAvailable;
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            g_cancellable_cancel(call.cancellable);
            lock.unlock();
            reach().lose(errSecNotAvailable, "the Secret Service did not answer within 5 seconds");
            return errSecNotAvailable;
        }
        if (auto status = reach().lost()) {
            g_cancellable_cancel(call.cancellable);
            return *status;
        }
        if (now >= giveUp)
            return std::nullopt;
        call.finished.wait_for(lock, kTerminationCheck);
    }
    if (!call.reason.empty()) {
        const OSStatus status = call.status;
        const std::string reason = call.reason;
        lock.unlock();
        reach().lose(status, reason);
        return status;
    }
    const OSStatus status = call.status;
    if (out)
        *out = std::move(call.data);
    lock.unlock();
    reach().answer();
    return status;
}

// Runs `work` on a thread of its own, never on the caller's, and waits for it a bounded time in real time: the
// bound guards against a peer that never answers, not a delay the program documents. A call that overstays is
// cancelled and left to end by itself. The main thread waits for a service that has not answered yet only
// within its grace: past it, its calls fail at once until the service answers or is found out of reach, and
// the call it stopped waiting for goes on to its bound on a thread of its own.
OSStatus bounded(Work work, std::string* out = nullptr)
{
    if (auto status = reach().lost())
        return *status;
    if (terminationPending())
        return errSecNotAvailable; // the program is leaving: no new call to wait for
    const auto deadline = Clock::now() + kCallBound;
    auto giveUp = deadline;
    if (ns::RunLoop::isMainThread() && !reach().known()) {
        giveUp = std::min(deadline, reach().mainWaitEnd(kMainThreadGrace));
        if (Clock::now() >= giveUp)
            return errSecNotAvailable;
    }
    auto call = startCall(std::move(work));
    if (auto status = awaitCall(*call, giveUp, deadline, out))
        return *status;
    std::thread([call, deadline] {
        const SignalsBlocked blocked;
        (void)awaitCall(*call, deadline, deadline, nullptr);
    }).detach();
    return errSecNotAvailable;
}

} // namespace

void Keychain::whenAnswering(std::function<void()> block)
{
    if (!reach().waitFor(block)) {
        block();
        return;
    }
    // Nothing may have asked the service yet.
    reachAhead();
}

void Keychain::reachAhead()
{
    if (reach().known() || !reach().startLooking())
        return;
    // A call of its own finds out, off the caller's thread.
    std::thread([] {
        (void)bounded([](SecretService*, GCancellable*, std::string&) { return errSecSuccess; });
    }).detach();
}

OSStatus Keychain::copyMatching(const GenericPasswordQuery& query, std::string& data)
{
    std::string found;
    const OSStatus status = bounded(
        [query](SecretService* service, GCancellable* cancellable, std::string& out) {
            Attributes attributes(query);
            GError* error = nullptr;
            SecretValue* value = secret_service_lookup_sync(service, nullptr, attributes.get(), cancellable, &error);
            if (error)
                return statusOf(error);
            if (!value)
                return errSecItemNotFound;
            gsize length = 0;
            const gchar* bytes = secret_value_get(value, &length);
            out.assign(bytes ? bytes : "", bytes ? length : 0);
            secret_value_unref(value);
            return errSecSuccess;
        },
        &found);
    if (status == errSecSuccess)
        data = std::move(found);
    return status;
}

OSStatus Keychain::store(const GenericPasswordQuery& query, std::string_view data)
{
    return bounded([query, bytes = std::string(data)](SecretService* service, GCancellable* cancellable, std::string&) {
        Attributes attributes(query);
        const std::string label = query.service + " " + query.account;
        SecretValue* value = secret_value_new(bytes.data(), gssize(bytes.size()), "text/plain");
        GError* error = nullptr;
        const gboolean stored = secret_service_store_sync(service, nullptr, attributes.get(), SECRET_COLLECTION_DEFAULT,
                                                          label.c_str(), value, cancellable, &error);
        secret_value_unref(value);
        if (error)
            return statusOf(error);
        return stored ? errSecSuccess : errSecNotAvailable;
    });
}

OSStatus Keychain::deleteMatching(const GenericPasswordQuery& query)
{
    return bounded([query](SecretService* service, GCancellable* cancellable, std::string&) {
        Attributes attributes(query);
        GError* error = nullptr;
        const gboolean removed = secret_service_clear_sync(service, nullptr, attributes.get(), cancellable, &error);
        if (error)
            return statusOf(error);
        return removed ? errSecSuccess : errSecItemNotFound;
    });
}

} // namespace sec

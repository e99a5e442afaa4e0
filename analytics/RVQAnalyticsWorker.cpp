/*
 * Stores hits in an SQLite table and sends them over the network oldest first, deleting each one
 * when it is answered or given up. Two serial queues share the work: statements run on the
 * database queue, and the sending loop runs on the sender queue and waits for the database queue
 * to fetch each hit. kick decides whether a run may begin, holding hits back for consent, for
 * referrer data or for a full batch, and allows one run at a time. start must come before any use
 * of the queues, because it creates them.
 */
#include "analytics/RVQAnalyticsWorker.h"

#include "analytics/RVQContextData.h"
#include "analytics/RVQDeviceInfo.h"
#include "analytics/RVQLog.h"
#include "analytics/RVQMobileConfig.h"
#include "analytics/RVQMobileCore.h"
#include "analytics/RVQSQLite.h"
#include "platform/data/SQLiteStatement.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/net/Reachability.h"
#include "platform/net/SynchronousRequest.h"
#include "platform/net/URLError.h"

#include <sqlite3.h>

#include <chrono>

namespace {

constexpr int kCoolDownSeconds = 30;
// Applies only without offline tracking; with it, hits wait as long as they need to.
constexpr std::int64_t kStaleHitSeconds = 60;
constexpr const char kVersion[] = "4.1.2";

using Statement = ns::detail::SQLiteStatement;

// A corrupt or foreign file, or one moved or deleted under the connection: only a new file helps.
bool needsNewFile(int result)
{
    // Extended result codes keep the primary code in the low byte, so the mask covers their
    // variants. The moved-file code is compared whole, because its primary code also stands for
    // other read-only states.
    int primary = result & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_CANTOPEN ||
           result == SQLITE_READONLY_DBMOVED;
}

// Errors after which the same hit may go through later, so it stays.
bool recoverable(const ns::ErrorPtr& error)
{
    // A missing error or one from another domain counts as final, and the hit is then dropped.
    if (!error || error->domain() != ns::kURLErrorDomain)
        return false;
    switch (error->code()) {
    case ns::kURLErrorTimedOut:
    case ns::kURLErrorCannotFindHost:
    case ns::kURLErrorCannotConnectToHost:
    case ns::kURLErrorNetworkConnectionLost:
    case ns::kURLErrorNotConnectedToInternet:
    case -1020: // data not allowed
        return true;
    default:
        return false;
    }
}

// "&ts=<from>" as a whole pair (followed by "&" or the end) becomes "&ts=<to>".
std::string withTimestamp(const std::string& hit, std::int64_t from, std::int64_t to)
{
    const std::string pair = ns::format("&ts=%ld", {from});
    std::size_t at = 0;
    // Checking the next character avoids a match inside a longer number: for 150, "&ts=1500" is
    // passed over and "&ts=150&" is changed. Only the first whole pair is replaced; without one
    // the text comes back as it was.
    while ((at = hit.find(pair, at)) != std::string::npos) {
        std::size_t after = at + pair.size();
        if (after == hit.size() || hit[after] == '&')
            return hit.substr(0, at) + ns::format("&ts=%ld", {to}) + hit.substr(after);
        at = after;
    }
    return hit;
}

} // namespace

// The connection and its prepared statements, used from tasks on the database queue. A statement
// is null when the database did not open or the preparation failed, so each user tests it first.
struct RVQHitDatabase {
    sqlite3* db = nullptr;
    std::unique_ptr<Statement> insert, update, deleteOne, selectOldest, count, deleteAll;

    ~RVQHitDatabase() { close(); }
    // The statements go first, because sqlite3_close refuses to close a connection that still has
    // unfinalized ones. A second call finds nothing left to do.
    void close()
    {
        insert.reset();
        update.reset();
        deleteOne.reset();
        selectOldest.reset();
        count.reset();
        deleteAll.reset();
        if (db)
            sqlite3_close(db);
        db = nullptr;
    }
};

// Creates the directory when it is missing; resetDataBase calls this for that effect alone.
std::string RVQGetCacheDirectory()
{
    auto files = ns::FileManager::defaultManager();
    std::string caches = files->cachesDirectory();
    if (!caches.empty() && !files->fileExistsAtPath(caches))
        (void)files->createDirectoryAtPath(caches, true);
    return caches;
}

// Opens no database and creates no queue. That is left to start, which needs shared_from_this and
// so a core already owned by a shared pointer.
RVQAnalyticsWorker::RVQAnalyticsWorker(RVQMobileCore& core)
    : core_(core), path_(RVQGetCacheDirectory() + "/RVQMobileDataCache.sqlite"),
      database_(std::make_unique<RVQHitDatabase>())
{
}

RVQAnalyticsWorker::~RVQAnalyticsWorker()
{
    stop();
}

void RVQAnalyticsWorker::start()
{
    online_ = networkConnectivity();
    std::weak_ptr<RVQMobileCore> weakCore = core_.weak_from_this();
    // The handler holds the core weakly, so its registration does not keep the core alive.
    reachabilityHandle_ = ns::addReachabilityChangeHandler([weakCore] {
        if (auto core = weakCore.lock(); core && !core->isShutDown())
            core->worker().reachabilityChanged();
    });
    databaseQueue_ = ns::dispatch::createSerialQueue("com.voruza.mobile.queue");
    senderQueue_ = ns::dispatch::createSerialQueue("com.voruza.mobile.worker");
    // The first task on this serial queue, so every later statement runs after the opening has
    // succeeded or failed.
    databaseQueue_->async([this, keep = core_.shared_from_this()] { createOrOpenDB(); });
    // Waits for the opening and then counts the hits left on disk by an earlier run of the
    // program, which the kick below may send.
    queuedHitCount_ = long(queueSize());
    kick(RVQKickForce::Normal);
}

void RVQAnalyticsWorker::stop()
{
    // The handle is zeroed afterwards, so the second call, from the destructor, does not remove
    // the handler again.
    if (reachabilityHandle_)
        ns::removeReachabilityChangeHandler(reachabilityHandle_);
    reachabilityHandle_ = 0;
    // Wakes a sender waiting in coolDown; the loop there ends on isShutDown or online_, not on the
    // signal itself.
    stopped_.signal();
}

bool RVQAnalyticsWorker::networkConnectivity()
{
    std::uint32_t flags = ns::reachabilityProvider()->flagsForHost("");
    // A network that still needs a connection to be set up counts as offline.
    return (flags & ns::kReachabilityFlagsReachable) && !(flags & ns::kReachabilityFlagsConnectionRequired);
}

void RVQAnalyticsWorker::reachabilityChanged()
{
    bool online = networkConnectivity();
    // Going offline needs no further step: the sending loop and coolDown read this flag and stop
    // by themselves.
    online_ = online;
    if (online) {
        RVQLogDebugFormat("Analytics - Network status changed(reachable)");
        core_.onProcessingQueue([this] { kick(RVQKickForce::Normal); });
    } else {
        RVQLogDebugFormat("Analytics - Network status changed(unreachable)");
    }
}

const std::string& RVQAnalyticsWorker::baseURL()
{
    // Built once, so a later change of server or report suites does not reach this worker's
    // requests.
    std::call_once(baseURLOnce_, [this] {
        const RVQMobileConfig& config = core_.config();
        std::string server = config.trackingServer().value_or("");
        baseURL_ = ns::format("%@://%@/b/ss/%@/0/%@-%@/",
                              {config.schemeForHost(server), server, RVQURLEncode(config.reportSuiteIDs().value_or("")),
                               "OIP", kVersion});
    });
    return baseURL_;
}

void RVQAnalyticsWorker::queue(const std::string& hit, std::int64_t timestamp)
{
    // Only an opt-out drops the hit. While the status is unknown it is stored, and kick holds it
    // until the user opts in.
    if (core_.privacyStatus() == RVQPrivacyStatusOptOut) {
        RVQLogDebugFormat("Analytics - Ignoring hit due to privacy status being opted out");
        return;
    }
    // Returns before the hit is on disk. The queue is serial, so hits get their ids in call order.
    // A failed insert neither moves the stored last timestamp nor kicks.
    databaseQueue_->async([this, hit, timestamp, keep = core_.shared_from_this()] {
        if (!insertHit(hit, timestamp))
            return;
        if (core_.config().offlineTrackingEnabled()) {
            auto defaults = ns::UserDefaults::standardUserDefaults();
            defaults->setObject(ns::Value(timestamp), kRVQLastTimestampKey);
            (void)defaults->synchronize();
        }
        kick(RVQKickForce::Normal);
    });
}

// Also called on the database queue, so it must not wait for that queue or take referrerMutex_,
// whose holder may be waiting for it.
void RVQAnalyticsWorker::kick(RVQKickForce force)
{
    if (core_.isShutDown() || core_.privacyStatus() != RVQPrivacyStatusOptIn)
        return;
    const RVQMobileConfig& config = core_.config();
    // Hits wait here because the referrer data must go into the oldest one while it is still on
    // disk. Each kick in this state sets its own timer; the first to find the referrer unsettled
    // releases the hits, and the others do nothing.
    if (!referrerProcessed_ && config.referrerConfigured()) {
        std::weak_ptr<RVQMobileCore> weakCore = core_.weak_from_this();
        // Cut to whole seconds: 2.9 waits 2.
        auto delay = std::chrono::seconds(std::int64_t(config.referrerTimeout()));
        ns::dispatch::after(delay, ns::dispatch::globalQueue(), [weakCore, force] {
            auto core = weakCore.lock();
            if (!core || !core->worker().markReferrerProcessed())
                return;
            core->onProcessingQueue([core, force] { core->worker().kick(force); });
        });
        return;
    }
    // With a limit of 10 the tenth hit still waits and the eleventh starts a run, which then sends
    // the whole queue and not just the excess.
    if (config.offlineTrackingEnabled() && force == RVQKickForce::Normal &&
        queuedHitCount_.load() <= long(config.batchLimit()))
        return;
    // Set before the exchange. The other way round, a run could end after the exchange failed but
    // before the flag was set, and the kick would be lost.
    kickedDuringRun_ = true;
    bool idle = false;
    if (!running_.compare_exchange_strong(idle, true))
        return;
    senderQueue_->async([this, keep = core_.shared_from_this()] {
        for (;;) {
            // Cleared before the table is read, so a kick for a hit stored during the run leads to
            // another round.
            kickedDuringRun_ = false;
            bringOnline();
            running_ = false;
            // A kick that came while the run was ending would otherwise find it busy and be lost.
            bool idleAgain = false;
            // The exchange fails when a new kick has already taken running_ and posted its own
            // task, which then does the work.
            if (!kickedDuringRun_.load() || !running_.compare_exchange_strong(idleAgain, true))
                break;
        }
    });
}

// Sends until the table is empty or sending is no longer allowed. Each turn reads the oldest row
// afresh: with `finished` set that row is deleted first and the next hit follows, without it the
// same hit is tried again.
void RVQAnalyticsWorker::bringOnline()
{
    const bool offlineTracking = core_.config().offlineTrackingEnabled();
    // The hit just finished (answered or dropped) is deleted in the same turn of the database queue that
    // reads the next one, so the read never sees it and it is gone before the next request goes out.
    std::optional<std::int64_t> finished;
    auto next = [&] {
        std::optional<Hit> hit;
        ns::dispatch::sync(databaseQueue_, [&] {
            if (finished)
                deleteHit(*finished);
            hit = selectOldest();
        });
        finished.reset();
        return hit;
    };
    while (!core_.isShutDown() && core_.privacyStatus() == RVQPrivacyStatusOptIn && online_) {
        std::optional<Hit> hit = next();
        if (!hit)
            return;
        if (offlineTracking) {
            std::int64_t last = lastSentTimestamp_;
            // If the last hit went out with 100, one stamped 98 is sent with 101; equal times pass
            // unchanged. Only the text is rewritten on disk, so on a retry the row still says 98,
            // no pair matches, and the hit gets 101 again.
            if (hit->timestamp < last) {
                RVQLogDebugFormat("Analytics - Adjusting out of order hit timestamp(%ld->%ld)",
                                  {hit->timestamp, last + 1});
                std::string adjusted = withTimestamp(hit->url, hit->timestamp, last + 1);
                // On disk before it goes out, so a resend after a crash carries the same text.
                if (adjusted != hit->url) {
                    ns::dispatch::sync(databaseQueue_, [&] { updateHit(adjusted, hit->identifier); });
                    hit->url = adjusted;
                }
                hit->timestamp = last + 1;
            }
        } else if (RVQGetTimeSince1970() - hit->timestamp > kStaleHitSeconds) {
            // Dropped without being sent; a hit exactly 60 seconds old still goes out.
            finished = hit->identifier;
            continue;
        }

        auto url = ns::URL::URLWithString(baseURL() + hit->url);
        if (!url) {
            RVQLogWarningFormat("Analytics - Invalid hit (removed)");
            finished = hit->identifier;
            continue;
        }
        ns::URLRequest request(*url);
        request.setValue(core_.device().defaultUserAgent(), "User-Agent");
        // Blocks only the sender queue, so new hits can be stored meanwhile.
        ns::SynchronousResponse answer = ns::sendSynchronousRequest(request);

        if (answer.response) {
            long status = answer.response->statusCode();
            // A loaded service's refusal is no verdict on the hit: with offline tracking it waits.
            if (offlineTracking && (status == 429 || (status >= 500 && status <= 599))) {
                RVQLogWarningFormat("Analytics - Unable to send hit(%@)", {ns::format("HTTP status %ld", {status})});
                coolDown();
                continue;
            }
            // Any other status settles the hit, a 404 as much as a 200, and without offline
            // tracking a 503 does too. Its timestamp becomes the lower bound for the next hit.
            finished = hit->identifier;
            lastSentTimestamp_ = hit->timestamp;
            continue;
        }

        RVQLogWarningFormat("Analytics - Unable to send hit(%@)",
                            {answer.error ? answer.error->localizedDescription() : std::string("no answer")});
        // The hit stays the oldest row, so it is retried after the pause and those behind it wait.
        // With any other error, or without offline tracking, it is dropped so that it cannot block
        // the queue.
        if (offlineTracking && recoverable(answer.error)) {
            coolDown();
            continue;
        }
        if (offlineTracking)
            RVQLogWarningFormat("Analytics - Invalid hit (removed)");
        finished = hit->identifier;
    }
    // A run that stops (opted out, offline, the client ending) still deletes the hit it finished.
    if (finished)
        databaseQueue_->async([this, id = *finished, keep = core_.shared_from_this()] { deleteHit(id); });
}

void RVQAnalyticsWorker::coolDown()
{
    RVQLogDebugFormat("Analytics - Recoverable network error, imposing internal cooldown(%d seconds)",
                      {kCoolDownSeconds});
    // One second at a time, so going offline (or the client going away) ends it early.
    for (int i = 0; i < kCoolDownSeconds && online_ && !core_.isShutDown(); ++i)
        stopped_.waitUntil(ns::Clock::current()->now() + std::chrono::seconds(1));
}

// True only for the caller that settles the referrer. The flag is atomic, but the lock makes a
// timer wait while kickWithReferrerData is rewriting the oldest hit.
bool RVQAnalyticsWorker::markReferrerProcessed()
{
    std::lock_guard lock(referrerMutex_);
    return !referrerProcessed_.exchange(true);
}

// Returns false only for data that arrives after the referrer was settled. With an empty table the
// data is still accepted, though no hit carries it.
bool RVQAnalyticsWorker::kickWithReferrerData(const ns::DictionaryPtr& data)
{
    {
        // Held while waiting for the database queue, so no task on that queue may take this mutex.
        std::lock_guard lock(referrerMutex_);
        if (data && referrerProcessed_)
            return false;
        std::optional<Hit> hit = data ? oldestHit() : std::nullopt;
        if (hit && !hit->url.empty()) {
            std::string pairs = RVQSerializeToQueryString(*data);
            // The pairs go in front of the end mark, whose length is the 6 below. A text without
            // the mark stays unchanged.
            std::size_t at = hit->url.find("&AQE=1");
            if (!pairs.empty() && at != std::string::npos) {
                std::string url = hit->url.substr(0, at) + ns::format("%@&AQE=1", {pairs}) + hit->url.substr(at + 6);
                ns::dispatch::sync(databaseQueue_, [&] { updateHit(url, hit->identifier); });
            }
        }
        // Set only after the rewrite. kick reads the flag without the lock, so setting it earlier
        // could let a run send the hit without its pairs.
        referrerProcessed_ = true;
    }
    kick(RVQKickForce::Normal);
    return true;
}

unsigned long RVQAnalyticsWorker::queueSize()
{
    unsigned long count = 0;
    // Waiting for a serial queue from one of its own tasks would deadlock, so this must not be
    // called on the database queue.
    ns::dispatch::sync(databaseQueue_, [&] {
        if (!database_->count)
            return;
        if (database_->count->step() == SQLITE_ROW)
            count = (unsigned long)sqlite3_column_int64(database_->count->get(), 0);
        // A statement left on its row would keep the read transaction open.
        database_->count->reset();
    });
    return count;
}

void RVQAnalyticsWorker::clearAllHits()
{
    // Hits queued before this call are removed; those queued after it stay, because the tasks run
    // in order.
    databaseQueue_->async([this, keep = core_.shared_from_this()] {
        if (database_->deleteAll) {
            int result = database_->deleteAll->step();
            database_->deleteAll->reset();
            if (result != SQLITE_DONE) {
                RVQLogErrorFormat("Analytics - Unable to clear hits (%s)", {std::string(sqlite3_errstr(result))});
                if (needsNewFile(result))
                    resetDataBase();
            }
        }
        queuedHitCount_ = 0;
    });
}

// For callers on other queues; code already on the database queue must use selectOldest.
std::optional<RVQAnalyticsWorker::Hit> RVQAnalyticsWorker::oldestHit()
{
    std::optional<Hit> hit;
    ns::dispatch::sync(databaseQueue_, [&] { hit = selectOldest(); });
    return hit;
}

// Closes what was open, so it serves the first opening and a reset alike. After a failure the
// statements stay null: reads find nothing, and insertHit tries again with a new file.
void RVQAnalyticsWorker::createOrOpenDB()
{
    database_->close();
    sqlite3* db = RVQOpenDatabase(path_);
    if (!db)
        return;
    database_->db = db;
    // A queued hit is committed to the write-ahead log before it counts as queued, and the log is synced before
    // its pages reach the database, so neither a killed process nor a power cut leaves a torn file; a hit costs
    // an append, not a sync. Without those settings the queue still works, only less safely, so a refusal is
    // logged and the queue goes on.
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        RVQLogErrorFormat("Analytics - unable to set the journal mode (%s)", {std::string(sqlite3_errmsg(db))});
    char* message = nullptr;
    if (sqlite3_exec(db,
                     "CREATE TABLE IF NOT EXISTS HITS (ID INTEGER PRIMARY KEY AUTOINCREMENT, URL TEXT, TIMESTAMP "
                     "INTEGER)",
                     nullptr, nullptr, &message) != SQLITE_OK) {
        RVQLogErrorFormat("Analytics - unable to create SQLITE database (%s)",
                          {std::string(message ? message : sqlite3_errmsg(db))});
        // SQLite allocated the message, so its own function must free it; null is accepted.
        sqlite3_free(message);
        return;
    }
    // The binding calls use positions, which follow the order of the names: @URL is 1 and @TS is 2
    // in the insert, @URL is 1 and @ID is 2 in the update.
    RVQHitDatabase& d = *database_;
    d.insert = RVQPrepareStatement(db, "INSERT INTO HITS (url, timestamp) VALUES (@URL, @TS)",
                                   "Analytics - Can't prep SQL statement for queue function");
    d.update = RVQPrepareStatement(db, "UPDATE HITS SET url=@URL WHERE id=@ID",
                                   "Analytics - Can't prep SQL statement for update function");
    d.deleteOne = RVQPrepareStatement(db, "DELETE FROM hits WHERE id=@ID",
                                      "Analytics - Can't prep SQL statement for delete function");
    d.selectOldest = RVQPrepareStatement(db, "SELECT id, url, timestamp FROM hits ORDER BY id ASC LIMIT 1",
                                         "Analytics - Can't prep SQL statement for select function");
    d.count =
        RVQPrepareStatement(db, "SELECT COUNT(*) FROM HITS", "Analytics - Can't prep SQL statement for count function");
    d.deleteAll =
        RVQPrepareStatement(db, "DELETE FROM HITS", "Analytics - Can't prep SQL statement for delete all function");
}

// Gives up every queued hit for a database that works again. The connection is closed before the
// files are removed, and the counter restarts at zero with the empty table.
void RVQAnalyticsWorker::resetDataBase()
{
    database_->close();
    RVQRemoveDatabaseFiles(path_);
    (void)RVQGetCacheDirectory();
    createOrOpenDB();
    queuedHitCount_ = 0;
}

// At most two attempts, the second on a new file. An ordinary failure such as a full disk ends
// after the first, so the hits already stored are kept.
bool RVQAnalyticsWorker::insertHit(const std::string& hit, std::int64_t timestamp)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        int result = SQLITE_MISUSE;
        // Tested before writing, because a file deleted under an open connection can still take
        // writes, and the hit would vanish with it.
        if (database_->db && RVQDatabaseFileMoved(database_->db)) {
            result = SQLITE_READONLY_DBMOVED;
        } else if (Statement* insert = database_->insert.get()) {
            insert->bindText(1, hit);
            insert->bindInt(2, timestamp);
            result = insert->step();
            insert->reset();
        }
        if (result == SQLITE_DONE) {
            ++queuedHitCount_;
            return true;
        }
        RVQLogErrorFormat("Analytics - Unable to insert url(%@)", {hit});
        // Only a database that cannot be used any more is started afresh; the hit then goes into the new one.
        if (attempt > 0 || !(needsNewFile(result) || !database_->insert))
            return false;
        resetDataBase();
    }
    return false;
}

void RVQAnalyticsWorker::deleteHit(std::int64_t identifier)
{
    Statement* remove = database_->deleteOne.get();
    if (!remove)
        return;
    remove->bindInt(1, identifier);
    int result = remove->step();
    remove->reset();
    if (result == SQLITE_DONE) {
        // A hit cleared meanwhile removes no row: it is gone all the same.
        if (sqlite3_changes(database_->db) > 0 && queuedHitCount_.load() > 0)
            --queuedHitCount_;
        return;
    }
    // The new file is empty, so the hit that could not be deleted goes with the rest and is not
    // sent again.
    if (needsNewFile(result)) {
        RVQLogErrorFormat("Analytics - Database corrupted, Attempting to recover from database failure.");
        resetDataBase();
    } else {
        RVQLogErrorFormat("Analytics - Unable to delete id(%ld) (%s)",
                          {identifier, std::string(sqlite3_errstr(result))});
    }
}

// A failure is only logged and the old text stays on disk; bringOnline still sends the adjusted
// text it holds in memory.
void RVQAnalyticsWorker::updateHit(const std::string& url, std::int64_t identifier)
{
    Statement* update = database_->update.get();
    int result = SQLITE_MISUSE;
    if (update) {
        update->bindText(1, url);
        update->bindInt(2, identifier);
        result = update->step();
        update->reset();
    }
    if (result != SQLITE_DONE)
        RVQLogErrorFormat("Analytics - Unable to update id(%ul) with url(%@)", {(unsigned long)identifier, url});
}

// Ids grow with each insert, so the lowest one is the hit queued first, whatever its timestamp
// says.
std::optional<RVQAnalyticsWorker::Hit> RVQAnalyticsWorker::selectOldest()
{
    Statement* select = database_->selectOldest.get();
    if (!select)
        return std::nullopt;
    std::optional<Hit> hit;
    if (select->step() == SQLITE_ROW) {
        sqlite3_stmt* s = select->get();
        Hit h;
        h.identifier = sqlite3_column_int64(s, 0);
        const unsigned char* text = sqlite3_column_text(s, 1);
        // A null column becomes an empty text. The length is asked for after the text, so it is
        // that of the UTF-8 form just fetched.
        h.url = text ? std::string(reinterpret_cast<const char*>(text), std::size_t(sqlite3_column_bytes(s, 1))) : "";
        h.timestamp = sqlite3_column_int64(s, 2);
        hit = std::move(h);
    }
    // The text pointer is invalid after the reset, which is why the hit is copied out before it.
    select->reset();
    return hit;
}

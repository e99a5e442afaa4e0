/*
 * Keeps named, running actions with their start times and context data in a SQLite file, so that
 * ending one can send a hit with the time it took. The connection and its prepared statements are
 * shared and touched only in steps on the timed action queue, which must run one at a time and in
 * order. Changes are queued and return at once, while lookups wait for the queue and therefore see
 * the changes queued before them; a step already on the queue should not make such a lookup. The
 * file is opened by the first step queued, and a failed insert or delete of an action replaces it
 * with an empty one.
 */
#include "analytics/RVQTimedActions.h"

#include "analytics/RVQAnalytics.h"
#include "analytics/RVQAnalyticsWorker.h"
#include "analytics/RVQContextData.h"
#include "analytics/RVQDeviceInfo.h"
#include "analytics/RVQLog.h"
#include "analytics/RVQMobileCore.h"
#include "analytics/RVQSQLite.h"
#include "platform/data/SQLiteStatement.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/text/Format.h"

#include <sqlite3.h>

namespace {

using Statement = ns::detail::SQLiteStatement;

// A NULL column reads as empty text. The length comes from SQLite rather than from a terminator,
// so text containing zero bytes is kept whole.
std::string columnText(sqlite3_stmt* s, int column)
{
    const unsigned char* text = sqlite3_column_text(s, column);
    return text ? std::string(reinterpret_cast<const char*>(text), std::size_t(sqlite3_column_bytes(s, column))) : "";
}

// Steps a statement that changes rows and resets it: whether it stepped to done.
bool run(Statement* statement)
{
    // A statement that could not be prepared counts as a failed change, which lets callers handle
    // both cases in one place.
    if (!statement)
        return false;
    // The result is kept before the reset, which makes the statement ready for its next use and
    // ends its hold on the database.
    int result = statement->step();
    statement->reset();
    return result == SQLITE_DONE;
}

} // namespace

// The open connection with the statements prepared on it. Any of the pointers may be null, after a
// failed open or a failed preparation, so each use checks first.
struct RVQTimedActionDatabase {
    sqlite3* db = nullptr;
    std::unique_ptr<Statement> insertAction, shiftStarts, clearStarts, selectAction, deleteAction, actionExists,
        insertContext, updateContext, selectContext, deleteContext, contextKeyExists;

    ~RVQTimedActionDatabase() { close(); }
    // Statements are finalised before the connection closes.
    void close()
    {
        // This reset belongs to the unique_ptr and destroys the statement; it is not the
        // statement's own reset for reuse. sqlite3_close refuses to close a connection that still
        // has live statements.
        for (auto* statement : {&insertAction, &shiftStarts, &clearStarts, &selectAction, &deleteAction, &actionExists,
                                &insertContext, &updateContext, &selectContext, &deleteContext, &contextKeyExists})
            statement->reset();
        if (db)
            sqlite3_close(db);
        // Clearing the pointer makes a second close harmless, as happens when the destructor
        // follows an explicit one.
        db = nullptr;
    }
};

// An action must have a name, so an empty one gives nullopt. Missing data becomes an empty
// dictionary, which lets end copy contextData without a null check; data that is given is shared,
// not copied.
std::optional<RVQAnalyticsTimedAction> RVQAnalyticsTimedAction::timedAction(const std::string& name,
                                                                            ns::DictionaryPtr data, double startTime,
                                                                            double adjustedStartTime,
                                                                            std::int32_t databaseID)
{
    if (name.empty())
        return std::nullopt;
    RVQAnalyticsTimedAction action;
    action.name = name;
    action.contextData = data ? std::move(data) : ns::Dictionary::create();
    action.startTime = startTime;
    action.adjustedStartTime = adjustedStartTime;
    action.databaseID = databaseID;
    return action;
}

// Nothing is opened here: the path is worked out and the database holder starts without a
// connection.
RVQTimedActions::RVQTimedActions(RVQMobileCore& core)
    : core_(core), path_(RVQGetCacheDirectory() + "/RVQMobileTimedEventsCache.sqlite"),
      database_(std::make_unique<RVQTimedActionDatabase>())
{
}

// Defined here because the database holder is a complete type only in this file, and destroying
// its unique_ptr needs that.
RVQTimedActions::~RVQTimedActions() = default;

// Queues the opening once, however many threads arrive together. The step's copy of the core
// pointer keeps the core alive until the step has run; shared_from_this needs a core already owned
// by a shared_ptr, so this cannot run during the core's construction.
void RVQTimedActions::opened()
{
    std::call_once(openOnce_, [this] {
        core_.timedActionQueue()->async([this, keep = core_.shared_from_this()] { createOrOpenTimedEventsDB(); });
    });
}

// Every change goes through here: the opening is queued first, so the step finds the database
// already opened, or its statements null if that failed.
void RVQTimedActions::queued(std::function<void()> step)
{
    opened();
    core_.timedActionQueue()->async([step = std::move(step), keep = core_.shared_from_this()] { step(); });
}

// Runs on the timed action queue, for the first opening and again after a reset, hence the close
// at the start. If a table cannot be created, the connection stays but no statement is prepared;
// the next start then fails to insert and triggers a reset.
void RVQTimedActions::createOrOpenTimedEventsDB()
{
    database_->close();
    sqlite3* db = RVQOpenDatabase(path_);
    if (!db)
        return;
    database_->db = db;
    if (sqlite3_exec(db,
                     "CREATE TABLE IF NOT EXISTS TIMEDACTIONS (ID INTEGER PRIMARY KEY AUTOINCREMENT, NAME TEXT, "
                     "STARTTIME INTEGER, ADJSTARTTIME INTEGER)",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        RVQLogErrorFormat("Analytics - unable to create TimedActions table (%s)", {std::string(sqlite3_errmsg(db))});
        return;
    }
    if (sqlite3_exec(db,
                     "CREATE TABLE IF NOT EXISTS CONTEXTDATA (ID INTEGER PRIMARY KEY AUTOINCREMENT, ACTIONID INTEGER, "
                     "KEY TEXT, VALUE TEXT, FOREIGN KEY(ACTIONID) REFERENCES TIMEDACTIONS(ID))",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
        RVQLogErrorFormat("Analytics - unable to create ContextData table (%s)", {std::string(sqlite3_errmsg(db))});
        return;
    }
    RVQTimedActionDatabase& d = *database_;
    // @START stands twice but is a single parameter, number 2, so one bind fills both times: a new
    // action's adjusted start equals its real start.
    d.insertAction = RVQPrepareStatement(
        db, "INSERT INTO TIMEDACTIONS (NAME, STARTTIME, ADJSTARTTIME) VALUES (@NAME, @START, @START)",
        "Analytics - Can't prep SQL statement for actions insert function");
    // An adjusted start of 0 means that no in-app time is known. Such rows are left out, as adding
    // to 0 would turn the mark into a false time.
    d.shiftStarts =
        RVQPrepareStatement(db, "UPDATE TIMEDACTIONS SET ADJSTARTTIME=ADJSTARTTIME+@DELTA WHERE ADJSTARTTIME!=0",
                            "Analytics - Can't prep SQL statement for actions update function");
    d.clearStarts = RVQPrepareStatement(db, "UPDATE TIMEDACTIONS SET ADJSTARTTIME=0",
                                        "Analytics - Can't prep SQL statement for actions clear function");
    d.selectAction = RVQPrepareStatement(db, "SELECT ID, STARTTIME, ADJSTARTTIME FROM TIMEDACTIONS WHERE NAME=@NAME",
                                         "Analytics - Can't prep SQL statement for actions select function");
    d.deleteAction = RVQPrepareStatement(db, "DELETE FROM TIMEDACTIONS WHERE ID=@ID",
                                         "Analytics - Can't prep SQL statement for actions delete function");
    d.actionExists = RVQPrepareStatement(db, "SELECT COUNT(*) FROM TIMEDACTIONS WHERE NAME=@NAME",
                                         "Analytics - Can't prep SQL statement for actions exists function");
    d.insertContext =
        RVQPrepareStatement(db, "INSERT INTO CONTEXTDATA(ACTIONID, KEY, VALUE) VALUES (@ACTIONID, @KEY, @VALUE)",
                            "Analytics - Can't prep SQL statement for contextdata insert function");
    d.updateContext =
        RVQPrepareStatement(db, "UPDATE CONTEXTDATA SET VALUE=@VALUE WHERE ACTIONID=@ACTIONID AND KEY=@KEY",
                            "Analytics - Can't prep SQL statement for contextdata update function");
    d.selectContext = RVQPrepareStatement(db, "SELECT KEY, VALUE FROM CONTEXTDATA WHERE ACTIONID=@ACTIONID",
                                          "Analytics - Can't prep SQL statement for contextdata select function");
    d.deleteContext = RVQPrepareStatement(db, "DELETE FROM CONTEXTDATA WHERE ACTIONID=@ACTIONID",
                                          "Analytics - Can't prep SQL statement for contextdata delete function");
    // The table has no unique constraint on action and key, so this count is what decides between
    // inserting and updating and keeps a key from being stored twice.
    d.contextKeyExists =
        RVQPrepareStatement(db, "SELECT COUNT(*) FROM CONTEXTDATA WHERE ACTIONID=@ACTIONID AND KEY=@KEY",
                            "Analytics - Can't prep SQL statement for contextdata exists");
}

// Gives up every stored action in exchange for a working file, since the tables and statements are
// created anew. It must run on the timed action queue, where no other step can be using the
// statements it destroys.
void RVQTimedActions::resetActionsDatabase()
{
    RVQLogErrorFormat("Analytics - Database file (%@) is corrupt and is being deleted", {path_});
    // The old connection goes first, so nothing writes into the file once it is gone.
    database_->close();
    RVQRemoveDatabaseFiles(path_);
    (void)RVQGetCacheDirectory();
    createOrOpenTimedEventsDB();
}

// Starting a name that is already running restarts it: the stored action and its context data are
// deleted, then a new row is inserted. The lookup makes the caller wait for the queue, while the
// writes are left to it.
void RVQTimedActions::start(const std::string& name, const ns::DictionaryPtr& data)
{
    if (name.empty()) {
        RVQLogWarningFormat("Analytics - Cannot start timed action with a nil or empty action");
        return;
    }
    // Taken before the lookup, so that time spent waiting for the queue does not move the start.
    const std::int64_t now = RVQGetTimeSince1970();
    if (auto stored = getAction(name))
        deleteAction(stored->databaseID);
    // The caller may change its dictionary before the queued step runs, so the step gets a deep
    // copy.
    ns::DictionaryPtr copy = data ? data->deepCopy() : ns::Dictionary::create();
    queued([this, name, now] {
        Statement* insert = database_->insertAction.get();
        bool inserted = false;
        if (insert) {
            insert->bindText(1, name);
            insert->bindInt(2, now);
            inserted = insert->step() == SQLITE_DONE && sqlite3_changes(database_->db) > 0;
            insert->reset();
        }
        // The reset leaves an empty database and the insert is not repeated, so this action is not
        // stored and the context step queued below finds no row to attach to.
        if (!inserted) {
            RVQLogWarningFormat("Analytics - Unable to insert timedAction(%@)", {name});
            resetActionsDatabase();
        }
    });
    // Queued after the insert, because the context rows need the identifier that the insert
    // creates.
    if (!copy->empty())
        queued([this, name, copy] { saveContextDataForAction(name, *copy); });
}

// Whether the action is running is not checked here: the queued step looks the name up and does
// nothing if there is no such row.
void RVQTimedActions::update(const std::string& name, const ns::DictionaryPtr& data)
{
    if (name.empty()) {
        RVQLogWarningFormat("Analytics - Cannot update a timed action with a nil or empty action");
        return;
    }
    ns::DictionaryPtr copy = data ? data->deepCopy() : ns::Dictionary::create();
    if (copy->empty()) {
        RVQLogWarningFormat("Analytics - Cannot update timed action with blank context data, skipping.");
        return;
    }
    queued([this, name, copy] { saveContextDataForAction(name, *copy); });
}

// Merges the entries into the action's stored ones: with a=1 and b=2 stored, saving b=3 and c=4
// leaves a=1, b=3 and c=4. Values are stored as text. Runs on the timed action queue, and a name
// without a row is ignored.
void RVQTimedActions::saveContextDataForAction(const std::string& name, const ns::Dictionary& data)
{
    RVQTimedActionDatabase& d = *database_;
    if (!d.selectAction)
        return;
    d.selectAction->bindText(1, name);
    std::optional<std::int64_t> action;
    if (d.selectAction->step() == SQLITE_ROW)
        action = sqlite3_column_int64(d.selectAction->get(), 0);
    // The identifier has been read by now; the reset also frees the statement for the next lookup,
    // which may be for another name.
    d.selectAction->reset();
    if (!action)
        return;
    for (const auto& [key, value] : data) {
        const std::string text = RVQValueText(value);
        // If the check itself cannot run, the key counts as absent and an insert is tried.
        bool present = false;
        if (d.contextKeyExists) {
            d.contextKeyExists->bindInt(1, *action);
            d.contextKeyExists->bindText(2, key);
            present =
                d.contextKeyExists->step() == SQLITE_ROW && sqlite3_column_int64(d.contextKeyExists->get(), 0) > 0;
            d.contextKeyExists->reset();
        }
        if (!present) {
            if (d.insertContext) {
                d.insertContext->bindInt(1, *action);
                d.insertContext->bindText(2, key);
                d.insertContext->bindText(3, text);
            }
            // A failed entry is only logged and the loop goes on, so the other keys are still
            // saved and the database is not reset.
            if (!run(d.insertContext.get()))
                RVQLogWarningFormat("Analytics - Unable to insert context data for timedAction (%@)", {name});
        } else {
            // Numbered by first occurrence: @VALUE, @ACTIONID, @KEY.
            if (d.updateContext) {
                d.updateContext->bindText(1, text);
                d.updateContext->bindInt(2, *action);
                d.updateContext->bindText(3, key);
            }
            if (!run(d.updateContext.get()))
                RVQLogWarningFormat("Analytics - Unable to update context data for timedAction (%@)", {name});
        }
    }
}

// Blocks until the queue has answered, which is also why the step may capture local variables by
// reference. Returns nullopt when the name has no row or the statement is not available. Context
// values come back as text, whatever type they had when saved.
std::optional<RVQAnalyticsTimedAction> RVQTimedActions::getAction(const std::string& name)
{
    std::optional<RVQAnalyticsTimedAction> found;
    opened();
    ns::dispatch::sync(core_.timedActionQueue(), [&] {
        RVQTimedActionDatabase& d = *database_;
        if (!d.selectAction)
            return;
        d.selectAction->bindText(1, name);
        std::int64_t id = -1, start = 0, adjusted = 0;
        bool row = d.selectAction->step() == SQLITE_ROW;
        if (row) {
            sqlite3_stmt* s = d.selectAction->get();
            id = sqlite3_column_int64(s, 0);
            start = sqlite3_column_int64(s, 1);
            adjusted = sqlite3_column_int64(s, 2);
        }
        // The columns are copied out first, since they can no longer be read once the statement is
        // reset.
        d.selectAction->reset();
        if (!row)
            return;
        auto data = ns::Dictionary::create();
        if (d.selectContext) {
            d.selectContext->bindInt(1, id);
            while (d.selectContext->step() == SQLITE_ROW)
                data->setObject(columnText(d.selectContext->get(), 1), columnText(d.selectContext->get(), 0));
            d.selectContext->reset();
        }
        found = RVQAnalyticsTimedAction::timedAction(name, data, double(start), double(adjusted), std::int32_t(id));
    });
    return found;
}

// Sends the hit, unless the logic refuses it, and then deletes the action in either case. For an
// action started at 1000 whose adjusted start has moved to 1300, ending at 1500 gives a total of
// 500 and an in-app time of 200. The logic runs on the caller's thread, not on the timed action
// queue.
void RVQTimedActions::end(const std::string& name, const RVQTimedActionEndLogic& logic)
{
    if (name.empty()) {
        RVQLogWarningFormat("Analytics - Cannot end timed action with a nil or empty action");
        return;
    }
    const double now = double(RVQGetTimeSince1970());
    std::optional<RVQAnalyticsTimedAction> action = getAction(name);
    if (!action) {
        RVQLogWarningFormat("Analytics - Attempted to end timed action that had not yet begun(%@) ignoring.", {name});
        return;
    }
    // With no adjusted start the logic is given 0, and the in-app entry is later left out of the
    // hit altogether, so "not known" is not reported as a measured zero.
    const double inApp = action->adjustedStartTime != 0 ? now - action->adjustedStartTime : 0;
    const double total = now - action->startTime;
    ns::DictionaryPtr data = action->contextData->deepCopy();
    bool send = true;
    if (logic && !logic(inApp, total, data)) {
        RVQLogDebugFormat("Analytics - Not finishing timed action due to block cancellation(%@)", {name});
        send = false;
    }
    if (send) {
        // Set after the logic has run, so the measured times replace entries of the same name in
        // the context data.
        data->setObject(ns::format("%.0f", {total}), "a.action.time.total");
        if (action->adjustedStartTime != 0)
            data->setObject(ns::format("%.0f", {inApp}), "a.action.time.inapp");
        core_.analytics().trackAction(name, data, RVQLifecycleStartChoice::Start);
    }
    deleteAction(action->databaseID);
}

// Waits for the queue, so an action whose start was queued just before is already counted. The
// answer is also false when the database could not be opened or the statement prepared.
bool RVQTimedActions::exists(const std::string& name)
{
    bool found = false;
    opened();
    ns::dispatch::sync(core_.timedActionQueue(), [&] {
        Statement* statement = database_->actionExists.get();
        if (!statement)
            return;
        statement->bindText(1, name);
        found = statement->step() == SQLITE_ROW && sqlite3_column_int64(statement->get(), 0) != 0;
        statement->reset();
    });
    return found;
}

// Deletes the context rows before the action they refer to, so an interruption between the two
// leaves an action without data rather than rows without an action. Stored identifiers are
// positive; a negative one is logged and nothing is queued.
void RVQTimedActions::deleteAction(std::int32_t identifier)
{
    if (identifier < 0) {
        RVQLogWarningFormat("Analytics - Unable to delete timedAction (ID=%d) because it does not exist", {identifier});
        return;
    }
    queued([this, identifier] {
        RVQTimedActionDatabase& d = *database_;
        if (d.deleteContext)
            d.deleteContext->bindInt(1, identifier);
        // Deleting no rows still steps to done, so an action without context data is not taken for
        // a failure.
        if (!run(d.deleteContext.get())) {
            RVQLogWarningFormat("Analytics - Unable to delete context data for timedAction (ID=%d)", {identifier});
            resetActionsDatabase();
            // The reset has emptied the database, so the identifier no longer refers to anything
            // and the second delete must not run.
            return;
        }
        if (d.deleteAction)
            d.deleteAction->bindInt(1, identifier);
        if (!run(d.deleteAction.get())) {
            RVQLogWarningFormat("Analytics - Unable to delete timedAction (ID=%d)", {identifier});
            resetActionsDatabase();
        }
    });
}

// Moves the adjusted start of every running action forward by delta, which takes that span out of
// the in-app time and leaves the total as it is: a start of 1000 shifted by 300 becomes 1300. A
// failure is only logged, and the stored actions are kept.
void RVQTimedActions::updateAdjustedStartTime(std::int64_t delta)
{
    queued([this, delta] {
        Statement* shift = database_->shiftStarts.get();
        if (shift)
            shift->bindInt(1, delta);
        if (!run(shift))
            RVQLogWarningFormat("Analytics - Unable to update adjusted start time for actions");
    });
}

// Sets the adjusted start of every stored action to 0, after which shifts pass it by and its hit
// carries only the total time. Actions started later get an adjusted start of their own again.
void RVQTimedActions::clearAdjustedStartTime()
{
    queued([this] {
        if (!run(database_->clearStarts.get()))
            RVQLogWarningFormat("Analytics - Unable to update adjusted start time for actions");
    });
}

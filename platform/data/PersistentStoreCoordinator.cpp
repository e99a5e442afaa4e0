/*
 * Opens, creates, checks and deletes the SQLite file behind a model. addSQLiteStoreAtPath records
 * the path and has connection() open the calling thread's handle; the metadata table then decides
 * the rest. If it is absent, the file must hold no tables and createSchema fills it; if present,
 * its entries are compared with the model. Threads share path_ and connections_ under mutex_,
 * which is not recursive, so a method gives it up before calling closeAll or connection, which
 * lock it themselves.
 */
#include "platform/data/PersistentStoreCoordinator.h"

#include "platform/data/SQLiteStatement.h"
#include "platform/foundation/files/FileManager.h"

#include <cerrno>
#include <unistd.h>

namespace ns {

using detail::quoted;
using detail::SQLiteStatement;

namespace {

const char* columnType(AttributeType type)
{
    switch (type) {
    case AttributeType::String:
        return "TEXT";
    case AttributeType::Integer:
    case AttributeType::Boolean:
        return "INTEGER";
    case AttributeType::Date:
    case AttributeType::Double:
        return "REAL";
    }
    return "BLOB";
}

// Runs SQL whose rows are of no interest; error may be null. Given several statements,
// sqlite3_exec stops at the first that fails and the earlier ones stay in effect, so a batch needs
// a transaction around it, as in createSchema.
[[nodiscard]] bool exec(sqlite3* db, const std::string& sql, ErrorPtr* error, long cocoaCode, const char* what)
{
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc == SQLITE_OK)
        return true;
    if (error)
        *error = PersistentStoreCoordinator::sqliteError(db, rc, cocoaCode, what);
    return false;
}

// Returns null with the SQLite code in *rc when the table cannot be read, and otherwise sets *rc
// to SQLITE_OK. A failure halfway through the rows drops what was read, so partial metadata is
// never compared with a model.
DictionaryPtr readMetadata(sqlite3* db, int* rc)
{
    SQLiteStatement statement(db, std::string("SELECT key, value FROM ") + quoted(detail::kMetadataTable));
    if (!statement.ok()) {
        *rc = statement.prepareResult();
        return nullptr;
    }
    auto metadata = Dictionary::create();
    int step;
    while ((step = statement.step()) == SQLITE_ROW) {
        auto key = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 0));
        auto value = reinterpret_cast<const char*>(sqlite3_column_text(statement.get(), 1));
        if (key)
            metadata->setObject(Value(value ? value : ""), key);
    }
    *rc = step == SQLITE_DONE ? SQLITE_OK : step;
    return *rc == SQLITE_OK ? metadata : nullptr;
}

// Counts the tables called name, or all tables when name is null. -1 means the query failed and
// *rc says how; 0 is a real answer, so callers must tell the two apart.
int tableCount(sqlite3* db, const char* name, int* rc)
{
    std::string sql = "SELECT count(*) FROM sqlite_master WHERE type = 'table'";
    if (name)
        sql += " AND name = ?1";
    SQLiteStatement statement(db, sql);
    if (!statement.ok()) {
        *rc = statement.prepareResult();
        return -1;
    }
    if (name)
        statement.bindText(1, name);
    if ((*rc = statement.step()) != SQLITE_ROW)
        return -1;
    *rc = SQLITE_OK;
    return sqlite3_column_int(statement.get(), 0);
}

} // namespace

// The model must not be null. validate() throws std::invalid_argument for a relation whose inverse
// is missing, so no coordinator comes into being for such a model.
PersistentStoreCoordinator::PersistentStoreCoordinator(ManagedObjectModelPtr model) : model_(std::move(model))
{
    model_->validate();
}

PersistentStoreCoordinator::~PersistentStoreCoordinator()
{
    closeAll();
}

// With a connection the text is that of its latest failure, so this has to run before anything
// else uses or closes db; without one it comes from rc alone. The result carries cocoaCode outside
// and rc in the underlying error.
ErrorPtr PersistentStoreCoordinator::sqliteError(sqlite3* db, int rc, long cocoaCode, const std::string& what)
{
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    auto underlying = Error::create(kSQLiteErrorDomain, rc, Dictionary::create({{kLocalizedDescriptionKey, message}}));
    return Error::create(kCocoaErrorDomain, cocoaCode,
                         Dictionary::create({{kLocalizedDescriptionKey, what + ": " + message},
                                             {kUnderlyingErrorKey, Value(underlying)}}));
}

// Called with mutex_ held. SQLITE_OPEN_NOMUTEX leaves out SQLite's own locking, so two threads
// must not use one connection at once; connection() keeps to this by giving each thread its own.
sqlite3* PersistentStoreCoordinator::openConnection(ErrorPtr* error)
{
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = sqliteError(db, rc, kPersistentStoreOpenError, "The store could not be opened");
        // SQLite usually hands out a handle even when opening fails, so it is closed here, after
        // its message was read.
        sqlite3_close(db);
        return nullptr;
    }
    // Another connection's write lock is waited out rather than reported.
    sqlite3_busy_timeout(db, 5000);
    // Opening reads nothing from the file yet. This is the first statement to do so, and a file
    // that is not a database fails here.
    if (!exec(db, "PRAGMA journal_mode = WAL", error, kPersistentStoreOpenError, "The store could not be opened")) {
        sqlite3_close(db);
        return nullptr;
    }
    return db;
}

sqlite3* PersistentStoreCoordinator::connection(ErrorPtr* error)
{
    std::lock_guard lock(mutex_);
    if (path_.empty()) {
        if (error)
            *error = Error::create(kCocoaErrorDomain, kPersistentStoreOperationError,
                                   Dictionary::create({{kLocalizedDescriptionKey, "The coordinator has no store."}}));
        return nullptr;
    }
    auto it = connections_.find(std::this_thread::get_id());
    if (it != connections_.end())
        return it->second;
    // A failed open is not stored, so the thread's next call tries again.
    sqlite3* db = openConnection(error);
    if (db)
        connections_[std::this_thread::get_id()] = db;
    return db;
}

// Makes tables, indexes and metadata in one transaction, so a failure leaves none of them. For an
// entity Item with a String name and a to-one owner the text is CREATE TABLE "Item" ("Z_PK"
// INTEGER PRIMARY KEY, "name" TEXT, "owner" INTEGER); followed by the indexes, such as
// "Item_owner".
bool PersistentStoreCoordinator::createSchema(sqlite3* db, ErrorPtr* error)
{
    std::string sql = "BEGIN IMMEDIATE;";
    for (auto& entity : model_->entities()) {
        std::string table = quoted(entity->name());
        sql += "CREATE TABLE " + table + " (" + quoted(detail::kPrimaryKeyColumn) + " INTEGER PRIMARY KEY";
        for (auto& a : entity->attributes())
            sql += ", " + quoted(a.name) + " " + columnType(a.type);
        // A to-one column holds the other row's Z_PK. A to-many relation gets no column, as its
        // inverse already records it.
        for (auto& r : entity->relationships())
            if (!r.toMany)
                sql += ", " + quoted(r.name) + " INTEGER";
        sql += ");";
        for (auto& a : entity->attributes())
            if (a.indexed)
                sql += "CREATE INDEX " + quoted(entity->name() + "_" + a.name) + " ON " + table + " (" +
                       quoted(a.name) + ");";
        for (auto& r : entity->relationships())
            if (!r.toMany)
                sql += "CREATE INDEX " + quoted(entity->name() + "_" + r.name) + " ON " + table + " (" +
                       quoted(r.name) + ");";
    }
    sql += "CREATE TABLE " + quoted(detail::kMetadataTable) + " (key TEXT PRIMARY KEY, value TEXT);";
    if (!exec(db, sql, error, kPersistentStoreOpenError, "The store's tables could not be made")) {
        // The failure above is what the caller hears; closing the connection rolls back in any case.
        (void)exec(db, "ROLLBACK", nullptr, 0, "");
        return false;
    }
    SQLiteStatement insert(db, "INSERT INTO " + quoted(detail::kMetadataTable) + " (key, value) VALUES (?1, ?2)");
    auto metadata = model_->storeMetadata();
    for (auto& [key, value] : metadata->entries()) {
        insert.bindText(1, key);
        insert.bindText(2, value.stringOr());
        if (insert.step() != SQLITE_DONE) {
            if (error)
                *error = sqliteError(db, sqlite3_errcode(db), kPersistentStoreOpenError,
                                     "The store's metadata could not be written");
            // The failure above is what the caller hears; closing the connection rolls back in any case.
            (void)exec(db, "ROLLBACK", nullptr, 0, "");
            return false;
        }
        // A statement that has run takes no new bindings until it is reset.
        insert.reset();
    }
    return exec(db, "COMMIT", error, kPersistentStoreOpenError, "The store's tables could not be made");
}

bool PersistentStoreCoordinator::addSQLiteStoreAtPath(const std::string& path, ErrorPtr* error)
{
    {
        std::lock_guard lock(mutex_);
        if (!path_.empty()) {
            if (error)
                *error = Error::create(
                    kCocoaErrorDomain, kPersistentStoreOperationError,
                    Dictionary::create({{kLocalizedDescriptionKey, "The coordinator already has a store."}}));
            return false;
        }
        // Set before connection() is called, which reads it, and under the same lock as the check,
        // so of two threads adding a store one is refused.
        path_ = path;
    }
    // Puts the coordinator back to having no store, so a later call may try again. The error is
    // built as the argument, before closeAll closes the connection its message is read from.
    auto fail = [&](ErrorPtr e) {
        closeAll();
        std::lock_guard lock(mutex_);
        path_.clear();
        if (error)
            *error = std::move(e);
        return false;
    };
    ErrorPtr openError;
    sqlite3* db = connection(&openError);
    if (!db)
        return fail(openError);
    int rc = SQLITE_OK;
    int ours = tableCount(db, detail::kMetadataTable, &rc);
    if (ours < 0)
        return fail(sqliteError(db, rc, kPersistentStoreOpenError, "The file is not a store"));
    // A file SQLite has just made holds no tables and gets the schema. One with tables but without
    // the metadata table is refused.
    if (ours == 0) {
        int all = tableCount(db, nullptr, &rc);
        if (all != 0)
            return fail(Error::create(
                kCocoaErrorDomain, kPersistentStoreIncompatibleVersionHashError,
                Dictionary::create({{kLocalizedDescriptionKey, "The file holds tables of another program."}})));
        ErrorPtr schemaError;
        if (!createSchema(db, &schemaError))
            return fail(schemaError);
        return true;
    }
    auto metadata = readMetadata(db, &rc);
    if (!metadata)
        return fail(sqliteError(db, rc, kPersistentStoreOpenError, "The store's metadata could not be read"));
    if (!model_->isConfigurationCompatibleWithStoreMetadata(metadata))
        return fail(Error::create(kCocoaErrorDomain, kPersistentStoreIncompatibleVersionHashError,
                                  Dictionary::create({{kLocalizedDescriptionKey,
                                                       "The store was written by another version of the model."}})));
    return true;
}

// Pointers that connection() gave out, on any thread, must not be used afterwards.
// sqlite3_close_v2 also accepts a connection with open statements and frees it once the last of
// them is finalised.
void PersistentStoreCoordinator::closeAll()
{
    std::lock_guard lock(mutex_);
    for (auto& [thread, db] : connections_)
        sqlite3_close_v2(db);
    connections_.clear();
}

void PersistentStoreCoordinator::removeStore()
{
    closeAll();
    std::lock_guard lock(mutex_);
    path_.clear();
}

bool PersistentStoreCoordinator::destroyStore(ErrorPtr* error)
{
    std::string path;
    {
        std::lock_guard lock(mutex_);
        path = path_;
    }
    removeStore();
    return path.empty() || destroyStoreAtPath(path, error);
}

bool PersistentStoreCoordinator::destroyStoreAtPath(const std::string& path, ErrorPtr* error)
{
    auto fm = FileManager::defaultManager();
    bool ok = true;
    // The logs first: a store file left without them is whole, a log left without its store is not.
    for (auto suffix : {"-wal", "-shm", "-journal", ""}) {
        std::string item = path + suffix;
        if (!fm->fileExistsAtPath(item))
            continue;
        ErrorPtr removeError;
        // A failure does not end the loop: the remaining files are still tried, and error keeps
        // the first failure.
        if (!fm->removeItemAtPath(item, &removeError) && ok) {
            ok = false;
            if (error)
                *error = removeError;
        }
    }
    return ok;
}

DictionaryPtr PersistentStoreCoordinator::metadataForStoreAtPath(const std::string& path, ErrorPtr* error)
{
    if (!FileManager::defaultManager()->fileExistsAtPath(path)) {
        if (error)
            *error = Error::create(kCocoaErrorDomain, kFileReadNoSuchFileError,
                                   Dictionary::create({{kFilePathErrorKey, path}}));
        return nullptr;
    }
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a file that vanished since the check is not made anew. The
    // read-only attempt comes second because such a connection may be unable to set up the
    // shared-memory file a WAL store needs.
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        db = nullptr;
        rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    }
    DictionaryPtr metadata;
    if (rc == SQLITE_OK)
        metadata = readMetadata(db, &rc);
    if (!metadata && error)
        *error = sqliteError(db, rc, kPersistentStoreInvalidTypeError, "The file's store metadata could not be read");
    sqlite3_close(db);
    return metadata;
}

} // namespace ns

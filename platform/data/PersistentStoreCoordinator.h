#pragma once

#include "platform/data/ManagedObjectModel.h"
#include "platform/foundation/objects/Error.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

struct sqlite3;

namespace ns {

inline constexpr const char kSQLiteErrorDomain[] = "NSSQLiteErrorDomain";
// Codes of the persistence layer in the Cocoa domain.
enum PersistenceErrorCode : long {
    kValidationMissingMandatoryPropertyError = 1570,
    kPersistentStoreInvalidTypeError = 134000,
    kPersistentStoreIncompatibleVersionHashError = 134100,
    kPersistentStoreOpenError = 134080,
    kPersistentStoreSaveError = 134030,
    kPersistentStoreOperationError = 134070,
};

// One SQLite store file of a model: one table per entity named after it, the attributes and to-one
// relations as columns, the model's metadata in a table of its own. The file is in WAL mode and each
// thread that uses the store gets its own connection.
class PersistentStoreCoordinator {
public:
    explicit PersistentStoreCoordinator(ManagedObjectModelPtr model);
    ~PersistentStoreCoordinator();
    static std::shared_ptr<PersistentStoreCoordinator> create(ManagedObjectModelPtr model)
    {
        return std::make_shared<PersistentStoreCoordinator>(std::move(model));
    }

    const ManagedObjectModelPtr& managedObjectModel() const { return model_; }

    // Opens the file, making it and its tables when it is new. A store written by another model fails with
    // the incompatible-version error; a file that is not a store fails with the open error.
    [[nodiscard]] bool addSQLiteStoreAtPath(const std::string& path, ErrorPtr* error = nullptr);
    bool hasStore() const { return !path_.empty(); }
    const std::string& storePath() const { return path_; }

    // Closes every connection and forgets the store; the file stays.
    void removeStore();
    // Closes every connection, then removes the file with its "-wal" and "-shm" files, which must never
    // outlive it: a stale log beside a new file corrupts it. A missing file is no error.
    [[nodiscard]] bool destroyStore(ErrorPtr* error = nullptr);
    [[nodiscard]] static bool destroyStoreAtPath(const std::string& path, ErrorPtr* error = nullptr);

    // The metadata of the store file, read without changing it; none (and an error) when the file is
    // missing, is not SQLite, or carries no metadata.
    static DictionaryPtr metadataForStoreAtPath(const std::string& path, ErrorPtr* error = nullptr);

    // The calling thread's connection, opened on first use; nullptr (and an error) without a store.
    sqlite3* connection(ErrorPtr* error = nullptr);

    static ErrorPtr sqliteError(sqlite3* db, int rc, long cocoaCode, const std::string& what);

private:
    sqlite3* openConnection(ErrorPtr* error);
    [[nodiscard]] bool createSchema(sqlite3* db, ErrorPtr* error);
    void closeAll();

    ManagedObjectModelPtr model_;
    std::string path_;
    std::mutex mutex_;
    std::map<std::thread::id, sqlite3*> connections_;
};

using PersistentStoreCoordinatorPtr = std::shared_ptr<PersistentStoreCoordinator>;

} // namespace ns

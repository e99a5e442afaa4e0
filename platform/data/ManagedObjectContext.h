#pragma once

#include "platform/data/ManagedObject.h"
#include "platform/data/PersistentStoreCoordinator.h"
#include "platform/data/Predicate.h"

#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace ns {

// A scratch pad over a store, confined to the thread that made it (other threads raise). Its own fetches
// see its unsaved inserts, changes and deletions; save writes them all in one transaction, or nothing.
// Objects keep their identity: a row fetched twice is one object.
class ManagedObjectContext : public std::enable_shared_from_this<ManagedObjectContext> {
public:
    explicit ManagedObjectContext(PersistentStoreCoordinatorPtr coordinator);
    static std::shared_ptr<ManagedObjectContext> create(PersistentStoreCoordinatorPtr coordinator)
    {
        return std::make_shared<ManagedObjectContext>(std::move(coordinator));
    }

    const PersistentStoreCoordinatorPtr& persistentStoreCoordinator() const { return coordinator_; }

    // Raises an invalid-argument exception for an entity the model lacks.
    ManagedObjectPtr insertNewObjectForEntityForName(const std::string& entityName);
    // The objects whose to-one names it lose it (the relation is nullified).
    void deleteObject(const ManagedObjectPtr& object);

    // Matching objects in the order of their rows, then unsaved ones in the order they were inserted;
    // none (and the error) when the store cannot be read.
    std::optional<std::vector<ManagedObjectPtr>> executeFetchRequest(const FetchRequest& request,
                                                                     ErrorPtr* error = nullptr);

    // The number of objects the fetch would answer; none (and the error) when the store cannot be read.
    std::optional<std::size_t> countForFetchRequest(const FetchRequest& request, ErrorPtr* error = nullptr);
    bool hasChanges() const;
    // On failure nothing reaches the file and every change stays pending.
    [[nodiscard]] bool save(ErrorPtr* error = nullptr);
    // Forgets every object and every unsaved change.
    void reset();
    // Confines the context to the calling thread from now on: a context opened on a worker is handed to the
    // thread that goes on with it once the worker is done.
    void moveToCurrentThread() { thread_ = std::this_thread::get_id(); }

private:
    friend class ManagedObject;
    struct Compiled;
    void checkThread() const;
    // Unsaved inserts, changes or deletions of that entity.
    bool hasPendingChanges(const EntityDescription& entity) const;
    void markUpdated(ManagedObject& object);
    ManagedObjectPtr objectWithPrimaryKey(const EntityDescription& entity, std::int64_t key, ErrorPtr* error);
    bool evaluate(const Predicate& predicate, const ManagedObject& object) const;
    void compile(const Predicate& predicate, const EntityDescription& entity, Compiled& out) const;
    [[nodiscard]] bool writeChanges(sqlite3* db, ErrorPtr* error);
    // The steps of writeChanges, in the order it takes them.
    [[nodiscard]] static bool hasColumnsToSet(const EntityDescription& entity);
    [[nodiscard]] bool insertNewRows(sqlite3* db, const EntityDescription& entity, ErrorPtr* error);
    [[nodiscard]] bool relateNewRows(sqlite3* db, const EntityDescription& entity, ErrorPtr* error);
    [[nodiscard]] bool updateChangedRows(sqlite3* db, const EntityDescription& entity, ErrorPtr* error);
    [[nodiscard]] bool deleteRows(sqlite3* db, ErrorPtr* error);

    PersistentStoreCoordinatorPtr coordinator_;
    std::thread::id thread_;
    std::map<std::pair<std::string, std::int64_t>, ManagedObjectPtr> registered_;
    std::vector<ManagedObjectPtr> inserted_;
    std::vector<ManagedObjectPtr> updated_;
    std::vector<ManagedObjectPtr> deleted_;
    std::uint64_t insertions_ = 0;
};

using ManagedObjectContextPtr = std::shared_ptr<ManagedObjectContext>;

} // namespace ns

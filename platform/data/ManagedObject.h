#pragma once

#include "platform/data/ManagedObjectModel.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ns {

class ManagedObjectContext;

// One row of an entity, as a context holds it. Attribute values keep their declared kind; a to-one is
// the object it names; a to-many is read as the objects whose inverse to-one names this one, so setting
// one side is seen from the other at once.
class ManagedObject : public std::enable_shared_from_this<ManagedObject> {
public:
    ManagedObject(const EntityDescription& entity, std::weak_ptr<ManagedObjectContext> context);

    const EntityDescription& entity() const { return *entity_; }
    std::shared_ptr<ManagedObjectContext> managedObjectContext() const { return context_.lock(); }

    // Attributes. A value of the wrong kind raises an invalid-argument exception; null clears.
    const Value& valueForKey(const std::string& key) const;
    void setValue(Value value, const std::string& key);

    // To-one relations; the object must belong to the same context.
    std::shared_ptr<ManagedObject> objectForKey(const std::string& key) const;
    void setObject(const std::shared_ptr<ManagedObject>& object, const std::string& key);

    // To-many relations. Setting one makes exactly these objects name this one through the inverse;
    // members that are not in the new set lose it.
    std::vector<std::shared_ptr<ManagedObject>> objectsForKey(const std::string& key) const;
    void setObjects(const std::vector<std::shared_ptr<ManagedObject>>& objects, const std::string& key);

    bool isInserted() const { return state_ == State::Inserted; }
    bool isUpdated() const { return state_ == State::Updated; }
    bool isDeleted() const { return state_ == State::Deleted; }
    // The row's key in its table; 0 until the object is first saved.
    std::int64_t primaryKey() const { return primaryKey_; }

private:
    friend class ManagedObjectContext;
    enum class State { Clean, Inserted, Updated, Deleted };
    // The target is held weakly (the context holds every object), so rows that name each other, or
    // themselves, never keep one another alive.
    struct ToOne {
        std::int64_t primaryKey = 0;
        std::weak_ptr<ManagedObject> object;
        bool empty() const { return primaryKey == 0 && object.expired(); }
    };

    std::size_t attributeIndex(const std::string& key) const;
    std::size_t relationshipIndex(const std::string& key, bool toMany) const;
    std::int64_t targetKey(std::size_t relation) const;
    void willChange();

    const EntityDescription* entity_;
    std::weak_ptr<ManagedObjectContext> context_;
    std::int64_t primaryKey_ = 0;
    State state_ = State::Clean;
    std::uint64_t insertionOrder_ = 0;
    std::vector<Value> values_;
    mutable std::vector<ToOne> toOnes_; // one slot per relation; to-many slots stay empty
    // The attributes, then the relations, set since the last save: a save of a changed row writes only these,
    // so changes that another context saved to its other columns stay.
    std::vector<bool> changed_;
};

using ManagedObjectPtr = std::shared_ptr<ManagedObject>;

} // namespace ns

#pragma once

#include "platform/foundation/objects/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace ns {

class ManagedObject;
class Predicate;
using PredicatePtr = std::shared_ptr<const Predicate>;

// A typed fetch condition. Each becomes SQL whose values are all bound parameters, and is evaluated the
// same way on the objects a context has not saved yet, so a fetch sees both alike.
class Predicate {
public:
    enum class Kind { Equal, In, IsTrue, Present, RelatedTo, And, Or, NotEqual, GreaterOrEqual, Less };

    // key == value (a null value matches the attribute without a value).
    static PredicatePtr equal(std::string key, Value value);
    // key != value (an attribute without a value differs from every value but null).
    static PredicatePtr notEqual(std::string key, Value value);
    // key >= value and key < value, for numbers, dates and strings; an attribute without a value matches neither.
    static PredicatePtr greaterOrEqual(std::string key, Value value);
    static PredicatePtr less(std::string key, Value value);
    // key IN values.
    static PredicatePtr in(std::string key, std::vector<Value> values);
    // A Boolean attribute that is set.
    static PredicatePtr isTrue(std::string key);
    // An attribute or to-one relation that has a value.
    static PredicatePtr present(std::string key);
    // A to-one relation naming this object (none: the relation is empty).
    static PredicatePtr relatedTo(std::string key, std::shared_ptr<ManagedObject> object);
    static PredicatePtr andPredicate(std::vector<PredicatePtr> predicates);
    static PredicatePtr orPredicate(std::vector<PredicatePtr> predicates);

    Kind kind() const { return kind_; }
    const std::string& key() const { return key_; }
    const std::vector<Value>& values() const { return values_; }
    const std::shared_ptr<ManagedObject>& object() const { return object_; }
    const std::vector<PredicatePtr>& subpredicates() const { return subpredicates_; }

    Predicate(Kind kind, std::string key) : kind_(kind), key_(std::move(key)) {}

private:
    static PredicatePtr comparison(Kind kind, std::string key, Value value);
    Kind kind_;
    std::string key_;
    std::vector<Value> values_;
    std::shared_ptr<ManagedObject> object_;
    std::vector<PredicatePtr> subpredicates_;
};

// Orders a fetch by one attribute; descriptors after the first break ties, the row order breaks the rest.
struct SortDescriptor {
    std::string key;
    bool ascending = true;
};

struct FetchRequest {
    FetchRequest(std::string entity, PredicatePtr condition = nullptr, std::size_t limit = 0)
        : entityName(std::move(entity)), predicate(std::move(condition)), fetchLimit(limit)
    {
    }
    std::string entityName;
    PredicatePtr predicate;     // none: every object of the entity
    std::size_t fetchLimit = 0; // 0: no limit
    std::vector<SortDescriptor> sortDescriptors;
};

} // namespace ns

/*
 * Builds fetch conditions that do not change once made. Each factory makes a Predicate, fills the
 * fields its kind uses and returns it as a pointer to const, so holders can share it. Comparisons
 * and In fill values_, RelatedTo fills object_, And and Or fill subpredicates_ and leave the key
 * empty. Keys and value types are not checked here.
 */
#include "platform/data/Predicate.h"

namespace ns {

PredicatePtr Predicate::equal(std::string key, Value value)
{
    auto p = std::make_shared<Predicate>(Kind::Equal, std::move(key));
    p->values_.push_back(std::move(value));
    return p;
}

// values_ gets exactly one entry, a null Value included.
PredicatePtr Predicate::comparison(Kind kind, std::string key, Value value)
{
    auto p = std::make_shared<Predicate>(kind, std::move(key));
    p->values_.push_back(std::move(value));
    return p;
}

PredicatePtr Predicate::notEqual(std::string key, Value value)
{
    return comparison(Kind::NotEqual, std::move(key), std::move(value));
}

PredicatePtr Predicate::greaterOrEqual(std::string key, Value value)
{
    return comparison(Kind::GreaterOrEqual, std::move(key), std::move(value));
}

PredicatePtr Predicate::less(std::string key, Value value)
{
    return comparison(Kind::Less, std::move(key), std::move(value));
}

// An empty list is kept as given and matches no object.
PredicatePtr Predicate::in(std::string key, std::vector<Value> values)
{
    auto p = std::make_shared<Predicate>(Kind::In, std::move(key));
    p->values_ = std::move(values);
    return p;
}

PredicatePtr Predicate::isTrue(std::string key)
{
    return std::make_shared<Predicate>(Kind::IsTrue, std::move(key));
}

PredicatePtr Predicate::present(std::string key)
{
    return std::make_shared<Predicate>(Kind::Present, std::move(key));
}

// A null object asks for an empty relation, which is not the same as giving no condition.
PredicatePtr Predicate::relatedTo(std::string key, std::shared_ptr<ManagedObject> object)
{
    auto p = std::make_shared<Predicate>(Kind::RelatedTo, std::move(key));
    p->object_ = std::move(object);
    return p;
}

PredicatePtr Predicate::andPredicate(std::vector<PredicatePtr> predicates)
{
    auto p = std::make_shared<Predicate>(Kind::And, std::string());
    p->subpredicates_ = std::move(predicates);
    return p;
}

PredicatePtr Predicate::orPredicate(std::vector<PredicatePtr> predicates)
{
    auto p = std::make_shared<Predicate>(Kind::Or, std::string());
    p->subpredicates_ = std::move(predicates);
    return p;
}

} // namespace ns

#include "platform/data/Predicate.h"

namespace ns {

PredicatePtr Predicate::equal(std::string key, Value value)
{
    auto p = std::make_shared<Predicate>(Kind::Equal, std::move(key));
    p->values_.push_back(std::move(value));
    return p;
}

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

#include "platform/data/ManagedObject.h"

#include "platform/data/ManagedObjectContext.h"
#include "platform/foundation/objects/Exception.h"

#include <algorithm>

namespace ns {

namespace detail {

// The value in the attribute's own kind; false when it has no such form.
bool normalizeAttributeValue(const AttributeDescription& attribute, const Value& value, Value& out)
{
    if (value.isNull()) {
        out = Value();
        return true;
    }
    switch (attribute.type) {
    case AttributeType::String:
        if (!value.isString())
            return false;
        out = value;
        return true;
    case AttributeType::Integer:
        if (!value.isInteger() && !value.isBool())
            return false;
        out = Value(value.integerValue());
        return true;
    case AttributeType::Boolean:
        if (!value.isInteger() && !value.isBool())
            return false;
        out = Value(value.boolValue());
        return true;
    case AttributeType::Date:
        if (!value.isDate())
            return false;
        out = value;
        return true;
    case AttributeType::Double:
        if (!value.isNumber() || value.isBool())
            return false;
        out = Value(value.doubleValue());
        return true;
    }
    return false;
}

} // namespace detail

ManagedObject::ManagedObject(const EntityDescription& entity, std::weak_ptr<ManagedObjectContext> context)
    : entity_(&entity), context_(std::move(context)), values_(entity.attributes().size()),
      toOnes_(entity.relationships().size()), changed_(entity.attributes().size() + entity.relationships().size())
{
}

std::size_t ManagedObject::attributeIndex(const std::string& key) const
{
    auto& attributes = entity_->attributes();
    for (std::size_t i = 0; i < attributes.size(); ++i)
        if (attributes[i].name == key)
            return i;
    raise(kInvalidArgumentException, "Entity '%@' has no attribute '%@'.", {entity_->name(), key});
}

std::size_t ManagedObject::relationshipIndex(const std::string& key, bool toMany) const
{
    auto& relationships = entity_->relationships();
    for (std::size_t i = 0; i < relationships.size(); ++i)
        if (relationships[i].name == key && relationships[i].toMany == toMany)
            return i;
    raise(kInvalidArgumentException, "Entity '%@' has no %@ relation '%@'.",
          {entity_->name(), std::string(toMany ? "to-many" : "to-one"), key});
}

std::int64_t ManagedObject::targetKey(std::size_t relation) const
{
    auto& ref = toOnes_[relation];
    auto target = ref.object.lock();
    return target ? target->primaryKey_ : ref.primaryKey;
}

void ManagedObject::willChange()
{
    if (auto context = context_.lock()) {
        context->checkThread();
        context->markUpdated(*this);
    }
}

const Value& ManagedObject::valueForKey(const std::string& key) const
{
    return values_[attributeIndex(key)];
}

void ManagedObject::setValue(Value value, const std::string& key)
{
    std::size_t index = attributeIndex(key);
    Value normalized;
    if (!detail::normalizeAttributeValue(entity_->attributes()[index], value, normalized))
        raise(kInvalidArgumentException, "Value %@ does not fit attribute '%@' of '%@'.",
              {value.description(), key, entity_->name()});
    willChange();
    values_[index] = std::move(normalized);
    changed_[index] = true;
}

ManagedObjectPtr ManagedObject::objectForKey(const std::string& key) const
{
    std::size_t index = relationshipIndex(key, false);
    auto& ref = toOnes_[index];
    if (auto target = ref.object.lock())
        return target->isDeleted() ? nullptr : target;
    if (ref.primaryKey == 0)
        return nullptr;
    auto context = context_.lock();
    if (!context)
        return nullptr;
    auto* destination =
        context->coordinator_->managedObjectModel()->entity(entity_->relationships()[index].destinationEntity);
    auto target = context->objectWithPrimaryKey(*destination, ref.primaryKey, nullptr);
    if (!target)
        ref.primaryKey = 0; // the row it named is gone
    ref.object = target;
    return target;
}

void ManagedObject::setObject(const ManagedObjectPtr& object, const std::string& key)
{
    std::size_t index = relationshipIndex(key, false);
    auto& relation = entity_->relationships()[index];
    if (object && (object->context_.lock() != context_.lock() || object->entity().name() != relation.destinationEntity))
        raise(kInvalidArgumentException, "Relation '%@' of '%@' cannot name that object.", {key, entity_->name()});
    willChange();
    changed_[entity_->attributes().size() + index] = true;
    toOnes_[index].object = object;
    toOnes_[index].primaryKey = object ? object->primaryKey_ : 0;
}

std::vector<ManagedObjectPtr> ManagedObject::objectsForKey(const std::string& key) const
{
    auto& relation = entity_->relationships()[relationshipIndex(key, true)];
    auto context = context_.lock();
    if (!context)
        return {};
    FetchRequest request(
        relation.destinationEntity,
        Predicate::relatedTo(relation.inverseName, std::const_pointer_cast<ManagedObject>(shared_from_this())));
    auto found = context->executeFetchRequest(request);
    return found ? *found : std::vector<ManagedObjectPtr>();
}

void ManagedObject::setObjects(const std::vector<ManagedObjectPtr>& objects, const std::string& key)
{
    auto& relation = entity_->relationships()[relationshipIndex(key, true)];
    auto self = shared_from_this();
    for (auto& old : objectsForKey(key))
        if (std::find(objects.begin(), objects.end(), old) == objects.end())
            old->setObject(nullptr, relation.inverseName);
    for (auto& member : objects)
        if (member && member->objectForKey(relation.inverseName) != self)
            member->setObject(self, relation.inverseName);
}

} // namespace ns

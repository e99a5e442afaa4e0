/*
 * Builds a schema in memory, checks it, and reduces it to the metadata that decides whether a
 * store fits it. Property and entity names are checked as they are added, but a relation's
 * destination and inverse are plain text until validate looks them up, so validate belongs after
 * the last declaration. Writing the metadata and comparing it both go through fingerprint, which
 * is rebuilt from the entities on each call, so a later declaration changes the answer.
 */
#include "platform/data/ManagedObjectModel.h"

#include "platform/foundation/objects/Exception.h"

namespace ns {

namespace {

bool isIdentifier(const std::string& name)
{
    if (name.empty() || (name[0] >= '0' && name[0] <= '9'))
        return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    // Names starting with "Z_" are the store's own.
    return name.rfind("Z_", 0) != 0;
}

// These words become part of the fingerprint, so changing one makes existing stores with such an
// attribute incompatible.
const char* typeName(AttributeType type)
{
    switch (type) {
    case AttributeType::String:
        return "string";
    case AttributeType::Integer:
        return "integer";
    case AttributeType::Boolean:
        return "boolean";
    case AttributeType::Date:
        return "date";
    case AttributeType::Double:
        return "double";
    }
    return "?";
}

} // namespace

EntityDescription::EntityDescription(std::string name) : name_(std::move(name))
{
    if (!isIdentifier(name_))
        raise(kInvalidArgumentException, "Entity name '%@' is not a plain identifier.", {name_});
}

// Attributes and relations share one namespace, so a relation cannot reuse an attribute's name.
void EntityDescription::checkNewName(const std::string& name) const
{
    if (!isIdentifier(name))
        raise(kInvalidArgumentException, "Property name '%@' is not a plain identifier.", {name});
    if (attribute(name) || relationship(name))
        raise(kInvalidArgumentException, "Entity '%@' already has a property '%@'.", {name_, name});
}

EntityDescription& EntityDescription::addAttribute(AttributeDescription attribute)
{
    checkNewName(attribute.name);
    attributes_.push_back(std::move(attribute));
    return *this;
}

EntityDescription& EntityDescription::addAttribute(const std::string& name, AttributeType type, bool optional)
{
    AttributeDescription a;
    a.name = name;
    a.type = type;
    a.optional = optional;
    return addAttribute(std::move(a));
}

EntityDescription& EntityDescription::addToOne(const std::string& name, const std::string& destination,
                                               const std::string& inverse)
{
    checkNewName(name);
    relationships_.push_back({name, destination, inverse, false});
    return *this;
}

EntityDescription& EntityDescription::addToMany(const std::string& name, const std::string& destination,
                                                const std::string& inverse)
{
    checkNewName(name);
    relationships_.push_back({name, destination, inverse, true});
    return *this;
}

// The pointer leads into the vector, so adding another attribute to this entity can invalidate it.
const AttributeDescription* EntityDescription::attribute(const std::string& name) const
{
    for (auto& a : attributes_)
        if (a.name == name)
            return &a;
    return nullptr;
}

const RelationshipDescription* EntityDescription::relationship(const std::string& name) const
{
    for (auto& r : relationships_)
        if (r.name == name)
            return &r;
    return nullptr;
}

EntityDescription& ManagedObjectModel::addEntity(const std::string& name)
{
    if (entity(name))
        raise(kInvalidArgumentException, "The model already has an entity '%@'.", {name});
    // Each entity has its own allocation, so references and pointers handed out earlier stay valid
    // as the vector grows.
    entities_.push_back(std::make_unique<EntityDescription>(name));
    return *entities_.back();
}

const EntityDescription* ManagedObjectModel::entity(const std::string& name) const
{
    for (auto& e : entities_)
        if (e->name() == name)
            return e.get();
    return nullptr;
}

void ManagedObjectModel::validate() const
{
    for (auto& e : entities_) {
        for (auto& r : e->relationships()) {
            auto* destination = entity(r.destinationEntity);
            if (!destination)
                raise(kInvalidArgumentException, "Relation '%@' names the unknown entity '%@'.",
                      {r.name, r.destinationEntity});
            auto* inverse = destination->relationship(r.inverseName);
            // The inverse must lead back to this entity and this relation, and exactly one side
            // may be to-many. A to-one "folder" pairs with a to-many "notes"; one-to-one and
            // many-to-many pairs raise, as does a relation named as its own inverse.
            if (!inverse || inverse->destinationEntity != e->name() || inverse->inverseName != r.name ||
                inverse->toMany == r.toMany)
                raise(kInvalidArgumentException, "Relation '%@' of '%@' has no matching inverse '%@'.",
                      {r.name, e->name(), r.inverseName});
        }
    }
}

// An entity Note with an optional, indexed string title and a to-one folder gives
// "Note(title:string?#,folder->Folder/notes,)". Declaration order counts, so reordering entities
// or properties changes the text. Default values are left out, so changing only a default keeps
// stores compatible.
std::string ManagedObjectModel::fingerprint() const
{
    std::string text;
    for (auto& e : entities_) {
        text += e->name() + "(";
        for (auto& a : e->attributes())
            text += a.name + ":" + typeName(a.type) + (a.optional ? "?" : "") + (a.indexed ? "#" : "") + ",";
        for (auto& r : e->relationships())
            text += r.name + (r.toMany ? "->>" : "->") + r.destinationEntity + "/" + r.inverseName + ",";
        text += ")";
    }
    return text;
}

DictionaryPtr ManagedObjectModel::storeMetadata() const
{
    return Dictionary::create({{kVersionKey, Value(std::to_string(version_))}, {kFingerprintKey, fingerprint()}});
}

bool ManagedObjectModel::isConfigurationCompatibleWithStoreMetadata(const DictionaryPtr& metadata) const
{
    if (!metadata)
        return false;
    // The version is compared as text, the form storeMetadata writes, and both entries must match
    // exactly; a higher or lower version is equally incompatible.
    return metadata->objectForKey(kVersionKey).stringOr() == std::to_string(version_) &&
           metadata->objectForKey(kFingerprintKey).stringOr() == fingerprint();
}

} // namespace ns

#pragma once

#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {

enum class AttributeType { String, Integer, Boolean, Date, Double };

struct AttributeDescription {
    std::string name;
    AttributeType type = AttributeType::String;
    // A mandatory attribute without a value fails the save.
    bool optional = false;
    // Kept in an index of the table, for attributes that fetches look up.
    bool indexed = false;
    // What a new object starts with; null means none.
    Value defaultValue;
};

// A to-one relation is a column of its entity's table; its inverse to-many has no column of its own and
// is read as the rows whose to-one names the object, so the two sides never disagree.
struct RelationshipDescription {
    std::string name;
    std::string destinationEntity;
    std::string inverseName;
    bool toMany = false;
};

class EntityDescription {
public:
    explicit EntityDescription(std::string name);

    const std::string& name() const { return name_; }
    // Names must be plain identifiers (letters, digits, underscores, not starting with a digit) and unique
    // within the entity; anything else raises an invalid-argument exception.
    EntityDescription& addAttribute(AttributeDescription attribute);
    EntityDescription& addAttribute(const std::string& name, AttributeType type, bool optional = false);
    EntityDescription& addToOne(const std::string& name, const std::string& destination, const std::string& inverse);
    EntityDescription& addToMany(const std::string& name, const std::string& destination, const std::string& inverse);

    const std::vector<AttributeDescription>& attributes() const { return attributes_; }
    const std::vector<RelationshipDescription>& relationships() const { return relationships_; }
    const AttributeDescription* attribute(const std::string& name) const;
    const RelationshipDescription* relationship(const std::string& name) const;

private:
    void checkNewName(const std::string& name) const;

    std::string name_;
    std::vector<AttributeDescription> attributes_;
    std::vector<RelationshipDescription> relationships_;
};

// The entities of one store, declared in code, with the schema version the store file records. A change of
// the entities without a new version still reads as incompatible, through the fingerprint.
class ManagedObjectModel {
public:
    explicit ManagedObjectModel(std::int64_t version) : version_(version) {}
    static std::shared_ptr<ManagedObjectModel> create(std::int64_t version)
    {
        return std::make_shared<ManagedObjectModel>(version);
    }

    EntityDescription& addEntity(const std::string& name);
    const EntityDescription* entity(const std::string& name) const;
    const std::vector<std::unique_ptr<EntityDescription>>& entities() const { return entities_; }
    std::int64_t version() const { return version_; }

    // Raises an invalid-argument exception when a relation names a missing entity or an inverse that does
    // not name it back.
    void validate() const;
    // A text that changes whenever a table, column or relation of the model changes.
    std::string fingerprint() const;

    // The store metadata this model writes, and whether it can open a store that carries `metadata`.
    DictionaryPtr storeMetadata() const;
    bool isConfigurationCompatibleWithStoreMetadata(const DictionaryPtr& metadata) const;

    static constexpr const char* kVersionKey = "ModelVersion";
    static constexpr const char* kFingerprintKey = "ModelFingerprint";

private:
    std::int64_t version_;
    std::vector<std::unique_ptr<EntityDescription>> entities_;
};

using ManagedObjectModelPtr = std::shared_ptr<const ManagedObjectModel>;

} // namespace ns

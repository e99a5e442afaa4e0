#pragma once

#include "platform/foundation/objects/Value.h"
#include "publish/kit/GXTableItem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class VoruzaPublishContentObject;

// A gallery row: a project or work in progress, and the beacon it was found through. The same content found
// through different beacons makes different rows.
class GXGalleryTableItem : public GXTableItem {
public:
    static std::shared_ptr<GXGalleryTableItem>
    itemWithContentObject(std::shared_ptr<VoruzaPublishContentObject> contentObject);

    std::shared_ptr<VoruzaPublishContentObject> contentObject;
    // "uuid" (text), "major" and "minor" (numbers), or none.
    ns::DictionaryPtr beaconMetadata;

    // The content's identifier for a project or work in progress, 0 without content.
    [[nodiscard]] std::uint64_t hash() const;
    // Both hashes non-zero and equal, and the beacons match: a receiver without a beacon matches any.
    [[nodiscard]] bool isEqual(const ns::Object* other) const;
    [[nodiscard]] std::string description() const;
};

// One creative field of a gallery entry.
class GXGalleryTableItemField : public ns::Object {
public:
    // fieldId -1, empty name and address.
    static std::shared_ptr<GXGalleryTableItemField> create();
    // Name and address read from a dictionary (text, else empty); no fieldId. From anything else, nothing.
    static std::shared_ptr<GXGalleryTableItemField> fieldWithDictionary(const ns::Value& dictionary);
    // A field of the same class, made as create() makes one, with the same values.
    [[nodiscard]] std::shared_ptr<GXGalleryTableItemField> copy() const;

    ns::Value fieldId; // null when unset
    std::optional<std::string> name;
    std::optional<std::string> url;

protected:
    virtual std::shared_ptr<GXGalleryTableItemField> freshField() const { return create(); }
};

/*
 * Gives gallery rows their identity, so that two rows can be compared, and holds the small record
 * of a field. A row's hash comes from its content; isEqual builds on that hash and then on the
 * receiver's beacon values. A field is made with defaults, from a dictionary or as a copy.
 */
#include "publish/kit/GXGalleryTableItem.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "publish/base/content/VoruzaPublishContent.h"

#include <sstream>

namespace {

// Two values that are not both text do not match, so a key absent on both sides is a mismatch too.
bool sameText(const ns::Value& a, const ns::Value& b)
{
    return a.isString() && b.isString() && *a.string() == *b.string();
}

bool sameNumber(const ns::Value& a, const ns::Value& b)
{
    return a.isNumber() && b.isNumber() && a == b;
}

} // namespace

std::shared_ptr<GXGalleryTableItem>
GXGalleryTableItem::itemWithContentObject(std::shared_ptr<VoruzaPublishContentObject> contentObject)
{
    auto item = std::make_shared<GXGalleryTableItem>();
    item->contentObject = std::move(contentObject);
    return item;
}

std::uint64_t GXGalleryTableItem::hash() const
{
    // 0 stands for no content, and isEqual refuses to match two different items on it.
    if (!contentObject)
        return 0;
    if (auto* project = dynamic_cast<const VoruzaPublishProject*>(contentObject.get()))
        return project->hash();
    if (auto* wip = dynamic_cast<const VoruzaPublishWorkInProgress*>(contentObject.get()))
        return wip->hash();
    // Other content has only its address as identity, so such rows match by sharing the same
    // object.
    return std::uint64_t(reinterpret_cast<std::uintptr_t>(contentObject.get()));
}

bool GXGalleryTableItem::isEqual(const ns::Object* other) const
{
    // Lets an item without content equal itself, although its hash of 0 would fail the test below.
    if (other == this)
        return true;
    const auto* b = dynamic_cast<const GXGalleryTableItem*>(other);
    if (!b)
        return false;
    bool beaconsMatch = true;
    if (beaconMetadata) {
        beaconsMatch = b->beaconMetadata &&
                       sameText(beaconMetadata->objectForKey("uuid"), b->beaconMetadata->objectForKey("uuid")) &&
                       sameNumber(beaconMetadata->objectForKey("major"), b->beaconMetadata->objectForKey("major")) &&
                       sameNumber(beaconMetadata->objectForKey("minor"), b->beaconMetadata->objectForKey("minor"));
    }
    const std::uint64_t mine = hash(), theirs = b->hash();
    return mine != 0 && theirs != 0 && mine == theirs && beaconsMatch;
}

std::string GXGalleryTableItem::description() const
{
    std::ostringstream out;
    out << "<GXGalleryTableItem: " << static_cast<const void*>(this) << ">, "
        << (beaconMetadata ? ns::Value(beaconMetadata).description() : std::string("(null)"));
    return out.str();
}

std::shared_ptr<GXGalleryTableItemField> GXGalleryTableItemField::create()
{
    auto field = std::make_shared<GXGalleryTableItemField>();
    field->fieldId = ns::Value(-1);
    field->name = std::string();
    field->url = std::string();
    return field;
}

std::shared_ptr<GXGalleryTableItemField> GXGalleryTableItemField::fieldWithDictionary(const ns::Value& dictionary)
{
    auto field = std::make_shared<GXGalleryTableItemField>();
    if (dictionary.isDictionary()) {
        field->name = VoruzaPublishStringKeyPathEmptyIfNull(dictionary, "name");
        field->url = VoruzaPublishStringKeyPathEmptyIfNull(dictionary, "url");
    }
    return field;
}

std::shared_ptr<GXGalleryTableItemField> GXGalleryTableItemField::copy() const
{
    // freshField is virtual, so a subclass can supply its own type. All three values are then
    // overwritten, so an unset name or fieldId stays unset in the copy instead of keeping the ""
    // and -1 of create().
    auto field = freshField();
    field->fieldId = fieldId;
    field->name = name;
    field->url = url;
    return field;
}

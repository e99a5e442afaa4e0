/*
 * Compares, copies, describes and archives the photo service's base record and the page cursor.
 * Subclasses build on the same steps: copy() starts from newRecord(), description() goes through
 * the virtual descriptionDictionary(), and a subclass decoder calls decodeBaseKeys() on an object
 * it made itself. Encoding and decoding have to agree on the key strings, so a key changed on one
 * side alone loses its field.
 */
#include "model/assets/photo/VoruzaPhoto.h"

#include "model/assets/photo/VoruzaPhotoSession.h"
#include "model/network/VoruzaCloud.h"

namespace {

ns::Value textOrUnknown(const std::optional<std::string>& text)
{
    return ns::Value(text ? *text : std::string("unknown"));
}

ns::Value valueOrUnknown(const ns::Value& value)
{
    return value.isNull() ? ns::Value(std::string("unknown")) : value;
}

} // namespace

bool VoruzaPhoto::isEqual(const VoruzaPhoto* other) const
{
    // The identity test comes first because isEqualToPhoto() refuses a record without a GUID, even
    // against itself.
    return other && (other == this || isEqualToPhoto(*other));
}

bool VoruzaPhoto::isEqualToPhoto(const VoruzaPhoto& other) const
{
    // Two unset GUIDs compare equal as optionals, so the first test keeps records without one
    // apart.
    return GUID_ && GUID_ == other.GUID_;
}

VoruzaPhoto::Ptr VoruzaPhoto::copy() const
{
    // newRecord() is virtual, so the copy has the concrete class and a subclass can cast it down
    // and add its fields; objectDescription stays null until the copy is described.
    Ptr other = newRecord();
    other->internalID_ = internalID_;
    other->GUID_ = GUID_;
    other->href_ = href_;
    other->baseHref_ = baseHref_;
    other->creationDate_ = creationDate_.deepCopy();
    other->modificationDate_ = modificationDate_.deepCopy();
    other->cloud_ = cloud_ ? cloud_->copy() : nullptr;
    return other;
}

ns::DictionaryPtr VoruzaPhoto::descriptionDictionary() const
{
    return ns::Dictionary::create({
        {"internal-id", textOrUnknown(internalID_)},
        {"guid", textOrUnknown(GUID_)},
        {"href", textOrUnknown(href_)},
        {"base-href", textOrUnknown(baseHref_)},
        {"created", valueOrUnknown(creationDate_)},
        {"modified", valueOrUnknown(modificationDate_)},
        {"cloud", cloud_ ? ns::Value(cloud_->description()) : ns::Value(std::string("unknown"))},
    });
}

std::string VoruzaPhoto::description()
{
    objectDescription_ = descriptionDictionary();
    return ns::Value(objectDescription_).description();
}

void VoruzaPhoto::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    // An unset text writes no key, while an empty text counts as set and is written.
    const auto put = [&](const OptString& v, const char* key) {
        if (v)
            coder.encodeObject(ns::Value(*v), key);
    };
    put(internalID_, "internal-id");
    put(GUID_, "guid");
    put(href_, "href");
    put(baseHref_, "base-href");
    if (!creationDate_.isNull())
        coder.encodeObject(creationDate_, "created");
    if (!modificationDate_.isNull())
        coder.encodeObject(modificationDate_, "modified");
    if (cloud_)
        coder.encodeObject(ns::Archivable(cloud_), "cloud");
}

void VoruzaPhoto::decodeBaseKeys(ns::KeyedUnarchiver& coder)
{
    internalID_ = coder.decodeString("internal-id");
    GUID_ = coder.decodeString("guid");
    href_ = coder.decodeString("href");
    baseHref_ = coder.decodeString("base-href");
    creationDate_ = coder.decodeValue("created");
    modificationDate_ = coder.decodeValue("modified");
    // A missing cloud, or an object of another class, fails the cast and leaves cloud_ as it was;
    // the cast result is const, hence the second cast.
    if (auto cloud = std::dynamic_pointer_cast<const VoruzaCloud>(coder.decodeCodingObject("cloud")))
        cloud_ = std::const_pointer_cast<VoruzaCloud>(cloud);
}

VoruzaPhoto::Ptr VoruzaPhoto::initWithCoder(ns::KeyedUnarchiver& coder)
{
    auto photo = std::make_shared<VoruzaPhoto>();
    photo->decodeBaseKeys(coder);
    return photo;
}

void VoruzaPhoto::registerArchiveClass()
{
    // An archived photo holds its cloud, so the cloud's classes are registered along with it.
    VoruzaCloud::registerArchiveClasses();
    ns::KeyedUnarchiver::registerClass(
        kArchiveClassName, [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr { return initWithCoder(coder); });
    VoruzaPhotoPage::registerArchiveClass();
}

std::shared_ptr<VoruzaPhotoSession> VoruzaPhoto::session() const
{
    return VoruzaPhotoSession::sessionOf(cloud_);
}

std::shared_ptr<VoruzaPhotoPage> VoruzaPhotoPage::copy() const
{
    auto other = std::make_shared<VoruzaPhotoPage>();
    other->key_ = key_;
    return other;
}

void VoruzaPhotoPage::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    if (key_)
        coder.encodeObject(ns::Value(*key_), "key");
}

VoruzaPhotoPage::Ptr VoruzaPhotoPage::initWithCoder(ns::KeyedUnarchiver& coder)
{
    auto page = std::make_shared<VoruzaPhotoPage>();
    page->key_ = coder.decodeString("key");
    return page;
}

void VoruzaPhotoPage::registerArchiveClass()
{
    ns::KeyedUnarchiver::registerClass(
        kArchiveClassName, [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr { return initWithCoder(coder); });
}

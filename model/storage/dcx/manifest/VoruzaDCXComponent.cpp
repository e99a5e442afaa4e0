/*
 * Gives typed access to one component's entry in a manifest's dictionary tree. Each getter looks
 * its key up again, so an edit made through one view shows in every other view over the same
 * dictionary. The mutable class adds setters that write straight to that dictionary and do not
 * notify the manifest. To edit without touching the tree, go through mutableCopy, which deep
 * copies the dictionary first. The manifest is held weakly because components do not own it, and
 * only isBound asks it anything here.
 */
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"

#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/dcx/VoruzaDCXConstants.h"
#include "model/storage/dcx/manifest/VoruzaDCXDictionaryAccess.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "platform/foundation/files/FileManager.h"

using voruzadcx::numberForKey;
using voruzadcx::setOrRemove;
using voruzadcx::stringForKey;

// A null dictionary is replaced by a new empty one, so dict_ can be dereferenced without a check
// throughout the class.
VoruzaDCXComponent::VoruzaDCXComponent(ns::DictionaryPtr dictionary, std::weak_ptr<VoruzaDCXManifest> manifest,
                                       std::string parentPath)
    : dict_(dictionary ? std::move(dictionary) : ns::Dictionary::create()), manifest_(std::move(manifest)),
      parentPath_(std::move(parentPath))
{
}

// The view shares the dictionary it is given, so later edits of the tree are visible through it.
std::shared_ptr<VoruzaDCXComponent>
VoruzaDCXComponent::componentFromDictionary(ns::DictionaryPtr dictionary, std::weak_ptr<VoruzaDCXManifest> andManifest,
                                            std::string withParentPath)
{
    return std::make_shared<VoruzaDCXComponent>(std::move(dictionary), std::move(andManifest),
                                                std::move(withParentPath));
}

// Only a string counts as an id: an entry "id": 7 gives no id here.
std::optional<std::string> VoruzaDCXComponent::componentId() const
{
    return stringForKey(*dict_, VoruzaDCXIdManifestKey);
}
std::optional<std::string> VoruzaDCXComponent::path() const
{
    return stringForKey(*dict_, VoruzaDCXPathManifestKey);
}
std::optional<std::string> VoruzaDCXComponent::name() const
{
    return stringForKey(*dict_, VoruzaDCXNameManifestKey);
}
std::optional<std::string> VoruzaDCXComponent::type() const
{
    return stringForKey(*dict_, VoruzaDCXTypeManifestKey);
}
std::optional<std::string> VoruzaDCXComponent::relationship() const
{
    return stringForKey(*dict_, VoruzaDCXRelationshipManifestKey);
}
std::optional<std::string> VoruzaDCXComponent::state() const
{
    return stringForKey(*dict_, VoruzaDCXStateManifestKey);
}
std::optional<std::string> VoruzaDCXComponent::etag() const
{
    return stringForKey(*dict_, VoruzaDCXEtagManifestKey);
}
std::optional<std::string> VoruzaDCXComponent::md5() const
{
    return stringForKey(*dict_, VoruzaDCXMD5ManifestKey);
}
std::optional<std::string> VoruzaDCXComponent::version() const
{
    return stringForKey(*dict_, VoruzaDCXVersionManifestKey);
}
// Returns a value rather than a plain integer so that an absent length differs from a length of
// zero: 0 comes back as the number 0, while a missing key or the string "12" comes back as null.
ns::Value VoruzaDCXComponent::length() const
{
    return numberForKey(*dict_, VoruzaDCXLengthManifestKey);
}
ns::Value VoruzaDCXComponent::width() const
{
    return numberForKey(*dict_, VoruzaDCXWidthManifestKey);
}
ns::Value VoruzaDCXComponent::height() const
{
    return numberForKey(*dict_, VoruzaDCXHeightManifestKey);
}
// This is the dictionary in the tree and not a copy, so editing the result edits the component.
// setLinks, by contrast, copies what it is given.
ns::DictionaryPtr VoruzaDCXComponent::links() const
{
    return dict_->objectForKey(VoruzaDCXLinksManifestKey).dictionary();
}

std::optional<std::string> VoruzaDCXComponent::absolutePath() const
{
    // Computed at each call, so it follows setPath and setParentPath. With parent path "/images"
    // and path "a.png" the result is "/images/a.png".
    std::optional<std::string> p = path();
    if (!p)
        return std::nullopt;
    return ns::path::appendingComponent(parentPath_, *p);
}

bool VoruzaDCXComponent::isBound() const
{
    // The locked pointer keeps the manifest alive until the call returns; if the manifest is
    // already gone, the lock is null and the answer is false.
    auto manifest = manifest_.lock();
    return manifest && manifest->componentIsBound(*this);
}

// The copy has to be deep: with a shallow one, nested dictionaries such as the links would still
// be shared with the tree, and edits would leak into it.
std::shared_ptr<VoruzaDCXMutableComponent> VoruzaDCXComponent::mutableCopy() const
{
    return VoruzaDCXMutableComponent::createWithDictionary(VoruzaStorageCopyUtils::deepMutableCopyOfDictionary(dict_),
                                                           manifest_, parentPath_);
}

// The same copy under its abstract type, for callers that know only the base interface.
std::shared_ptr<VoruzaDCXAbstractMutableComponent> VoruzaDCXComponent::mutableComponentCopy() const
{
    return mutableCopy();
}

std::string VoruzaDCXComponent::description() const
{
    return "<VoruzaDCXComponent id=" + voruzadcx::orNull(componentId()) + " path=" + voruzadcx::orNull(path()) +
           " parentPath=" + parentPath_ + ">";
}

// With an empty manifest pointer, isBound is false and manifest() is null.
VoruzaDCXMutableComponent::VoruzaDCXMutableComponent() : VoruzaDCXComponent(ns::Dictionary::create(), {}, {}) {}

VoruzaDCXMutableComponent::VoruzaDCXMutableComponent(ns::DictionaryPtr dictionary,
                                                     std::weak_ptr<VoruzaDCXManifest> manifest, std::string parentPath)
    : VoruzaDCXComponent(std::move(dictionary), std::move(manifest), std::move(parentPath))
{
}

std::shared_ptr<VoruzaDCXMutableComponent> VoruzaDCXMutableComponent::create()
{
    return std::make_shared<VoruzaDCXMutableComponent>();
}

std::shared_ptr<VoruzaDCXMutableComponent>
VoruzaDCXMutableComponent::createWithId(const std::optional<std::string>& componentId,
                                        const std::optional<std::string>& path, const std::optional<std::string>& name,
                                        const std::optional<std::string>& type, const ns::DictionaryPtr& links,
                                        const std::optional<std::string>& state)
{
    auto c = create();
    c->dict_->setObject(componentId ? *componentId : VoruzaStorageUtils::generateUuid(), VoruzaDCXIdManifestKey);
    // An argument that is not given leaves its key out, so no null entry ends up in the
    // dictionary.
    if (path)
        c->dict_->setObject(*path, VoruzaDCXPathManifestKey);
    if (name)
        c->dict_->setObject(*name, VoruzaDCXNameManifestKey);
    if (type)
        c->dict_->setObject(*type, VoruzaDCXTypeManifestKey);
    if (links)
        c->setLinks(links);
    if (state)
        c->dict_->setObject(*state, VoruzaDCXStateManifestKey);
    return c;
}

std::shared_ptr<VoruzaDCXMutableComponent> VoruzaDCXMutableComponent::componentWithId(
    const std::optional<std::string>& componentId, const std::optional<std::string>& path,
    const std::optional<std::string>& name, const std::optional<std::string>& type,
    const std::optional<std::string>& relationship)
{
    auto c = createWithId(componentId, path, name, type, nullptr, std::string(VoruzaDCXAssetStateModified));
    // createWithId takes no relationship, so it is set afterwards; an absent one leaves the key
    // out. No etag is set either, so the new component does not count as bound.
    c->setRelationship(relationship);
    return c;
}

// Whoever passes a dictionary from the tree gets an editor of the tree itself; mutableCopy passes
// a deep copy for that reason.
std::shared_ptr<VoruzaDCXMutableComponent> VoruzaDCXMutableComponent::createWithDictionary(
    ns::DictionaryPtr dictionary, std::weak_ptr<VoruzaDCXManifest> andManifest, std::string withParentPath)
{
    return std::make_shared<VoruzaDCXMutableComponent>(std::move(dictionary), std::move(andManifest),
                                                       std::move(withParentPath));
}

// The manifest's local maps are keyed by component id, so entries recorded under the old id are no
// longer found for this component after a change.
void VoruzaDCXMutableComponent::setComponentId(const std::optional<std::string>& v)
{
    setOrRemove(*dict_, VoruzaDCXIdManifestKey, v);
}
void VoruzaDCXMutableComponent::setPath(const std::optional<std::string>& v)
{
    setOrRemove(*dict_, VoruzaDCXPathManifestKey, v);
}
void VoruzaDCXMutableComponent::setName(const std::optional<std::string>& v)
{
    setOrRemove(*dict_, VoruzaDCXNameManifestKey, v);
}
void VoruzaDCXMutableComponent::setType(const std::optional<std::string>& v)
{
    setOrRemove(*dict_, VoruzaDCXTypeManifestKey, v);
}
void VoruzaDCXMutableComponent::setRelationship(const std::optional<std::string>& v)
{
    setOrRemove(*dict_, VoruzaDCXRelationshipManifestKey, v);
}
// Removing the etag also makes isBound false, whatever the state of the manifest.
void VoruzaDCXMutableComponent::setEtag(const std::optional<std::string>& v)
{
    setOrRemove(*dict_, VoruzaDCXEtagManifestKey, v);
}
void VoruzaDCXMutableComponent::setMd5(const std::optional<std::string>& v)
{
    setOrRemove(*dict_, VoruzaDCXMD5ManifestKey, v);
}
void VoruzaDCXMutableComponent::setVersion(const std::optional<std::string>& v)
{
    setOrRemove(*dict_, VoruzaDCXVersionManifestKey, v);
}
void VoruzaDCXMutableComponent::setState(const std::optional<std::string>& v)
{
    setOrRemove(*dict_, VoruzaDCXStateManifestKey, v);
}

namespace {
// The counterpart of setOrRemove for numbers, with null standing for absence. The kind is not
// checked: a string would be stored, and the getter would then read it as null.
void setNumber(ns::Dictionary& dict, const std::string& key, const ns::Value& v)
{
    if (v.isNull())
        dict.removeObjectForKey(key);
    else
        dict.setObject(v, key);
}
} // namespace

void VoruzaDCXMutableComponent::setLength(const ns::Value& v)
{
    setNumber(*dict_, VoruzaDCXLengthManifestKey, v);
}
void VoruzaDCXMutableComponent::setWidth(const ns::Value& v)
{
    setNumber(*dict_, VoruzaDCXWidthManifestKey, v);
}
void VoruzaDCXMutableComponent::setHeight(const ns::Value& v)
{
    setNumber(*dict_, VoruzaDCXHeightManifestKey, v);
}

// Null removes the key, while an empty dictionary is stored as an empty one.
void VoruzaDCXMutableComponent::setLinks(const ns::DictionaryPtr& v)
{
    // A copy, so the caller's dictionary never becomes part of the tree.
    if (v)
        dict_->setObject(VoruzaStorageCopyUtils::deepMutableCopyOfDictionary(v), VoruzaDCXLinksManifestKey);
    else
        dict_->removeObjectForKey(VoruzaDCXLinksManifestKey);
}

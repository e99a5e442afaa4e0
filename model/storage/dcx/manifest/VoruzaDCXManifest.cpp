/*
 * Holds a manifest in two parts and joins them again when writing: dictionary_ has the id, state,
 * format version and local section, and the root node has everything else. Loading runs from file
 * to bytes to parsed JSON to takeInDictionary, which converts old formats, checks the shape,
 * splits the document and builds the lookup maps. The factories return null on failure and
 * describe it through the error pointer where they take one. Two marks record changes: the state,
 * which is saved with the document, and isDirty_, which lives in memory and is cleared by a
 * successful load or write. The id is kept in both parts and as a map key, so it must change in
 * all three places together.
 */
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"

#include "model/storage/VoruzaStorageDCXServiceMapping.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/dcx/manifest/VoruzaDCXDictionaryAccess.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestFormatConverter.h"
#include "platform/foundation/dates/DateFormatter.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/text/StringEncoding.h"

using voruzadcx::stringForKey;

namespace {

// Decides which of the two parts a key belongs to, and must name the same keys as
// manifestSpecificProperties. A key only in that list would be loaded into both parts; a key only
// here would be dropped on loading.
bool isManifestSpecific(const std::string& key)
{
    return key == VoruzaDCXIdManifestKey || key == VoruzaDCXStateManifestKey || key == VoruzaDCXLocalDataManifestKey ||
           key == VoruzaDCXFormatVersionManifestKey;
}

// Parse failures and shape failures share this one code; the underlying error tells them apart.
ns::ErrorPtr invalidJSON(ns::ErrorPtr underlying)
{
    return VoruzaStorageErrorUtils::ErrorWithCode(VoruzaDCXErrorInvalidManifest, VoruzaDCXErrorDomain,
                                                  std::move(underlying), std::string("Invalid JSON"));
}

// Builds the cause for text that parsed but has the wrong structure, where the parser has no error
// of its own to offer.
ns::ErrorPtr shapeError(const std::string& text)
{
    auto info = ns::Dictionary::create();
    info->setObject(text, ns::kLocalizedDescriptionKey);
    return ns::Error::create(ns::kCocoaErrorDomain, ns::kPropertyListReadCorruptError, info);
}

// "children" and "components" hold the tree; anything else there is no manifest, and would otherwise be
// taken for an empty node deep inside every walk.
bool treeHasShape(const ns::Dictionary& node, std::string* problem)
{
    for (const char* key : {VoruzaDCXComponentsManifestKey, VoruzaDCXChildrenManifestKey}) {
        const ns::Value& v = node.objectForKey(key);
        // A missing key is fine, but an explicit null is not: "children": null passes on to the
        // array test below and is refused.
        if (v.isNull() && !node.containsKey(key))
            continue;
        auto array = v.array();
        if (!array) {
            *problem = std::string("\"") + key + "\" is not an array.";
            return false;
        }
        for (const auto& item : *array) {
            if (!item.isDictionary()) {
                *problem = std::string("\"") + key + "\" holds an element that is not an object.";
                return false;
            }
        }
    }
    // The loop above has shown that every child is an object, so it can be dereferenced unchecked.
    // The walk stops at the first problem, which is the one reported.
    if (auto children = node.objectForKey(VoruzaDCXChildrenManifestKey).array())
        for (const auto& child : *children)
            if (!treeHasShape(*child.dictionary(), problem))
                return false;
    return true;
}

// Empty "_links", "components" and "children" of the root and of every node go; components are not
// visited, so their empty "_links" stay.
void recursiveRemoveEmptyArrays(ns::Dictionary& node)
{
    // Works from the top down, so a node left with no entries stays in its parent's array; only
    // the three named keys are ever removed.
    for (const char* key : {VoruzaDCXLinksManifestKey, VoruzaDCXComponentsManifestKey, VoruzaDCXChildrenManifestKey}) {
        const ns::Value& v = node.objectForKey(key);
        if ((v.isArray() && v.array()->empty()) || (v.isDictionary() && v.dictionary()->empty()))
            node.removeObjectForKey(key);
    }
    if (auto children = node.objectForKey(VoruzaDCXChildrenManifestKey).array())
        for (const auto& child : *children)
            if (auto dict = child.dictionary())
                recursiveRemoveEmptyArrays(*dict);
}

// The fixed locale and time zone keep the user's regional settings, such as a 12-hour clock, from
// changing how dates are read or written.
std::shared_ptr<ns::DateFormatter> makeFormatter(const char* pattern)
{
    auto formatter = std::make_shared<ns::DateFormatter>();
    formatter->setLocale("en_US_POSIX");
    formatter->setTimeZone("GMT");
    formatter->setDateFormat(pattern);
    return formatter;
}

} // namespace

const std::vector<std::string>& VoruzaDCXManifest::manifestSpecificProperties()
{
    static const std::vector<std::string> keys = {VoruzaDCXIdManifestKey, VoruzaDCXStateManifestKey,
                                                  VoruzaDCXLocalDataManifestKey, VoruzaDCXFormatVersionManifestKey};
    return keys;
}

std::shared_ptr<VoruzaDCXManifest> VoruzaDCXManifest::manifestWithName(const std::optional<std::string>& name,
                                                                       const std::optional<std::string>& andType)
{
    // Both are needed because loading refuses a manifest without a name or type. No error is given
    // here, just null.
    if (!name || !andType)
        return nullptr;
    // The current format version is written in so that no conversion runs. There is no state key,
    // which compositeState reads as unmodified.
    auto document = ns::Dictionary::create({
        {VoruzaDCXFormatVersionManifestKey, ns::Value(VoruzaDCXManifestFormatVersion)},
        {VoruzaDCXNameManifestKey, *name},
        {VoruzaDCXTypeManifestKey, *andType},
        {VoruzaDCXIdManifestKey, VoruzaStorageUtils::generateUuid()},
    });
    return createWithDictionary(document);
}

// The name and type are not known yet, so the check for them is switched off.
std::shared_ptr<VoruzaDCXManifest> VoruzaDCXManifest::manifestToReceivePull()
{
    auto document = ns::Dictionary::create({
        {VoruzaDCXFormatVersionManifestKey, ns::Value(VoruzaDCXManifestFormatVersion)},
        {VoruzaDCXIdManifestKey, VoruzaStorageUtils::generateUuid()},
    });
    auto manifest = std::make_shared<VoruzaDCXManifest>(PrivateTag{});
    // a fixed two-key document always takes
    (void)manifest->takeInDictionary(document, nullptr, false);
    // Must come after takeInDictionary, which clears the flag as its last step.
    manifest->isDirty_ = true;
    return manifest;
}

// Takes the document over: its format version may be rewritten in place, and its nested arrays and
// dictionaries become part of the manifest. The caller should not go on using it.
std::shared_ptr<VoruzaDCXManifest> VoruzaDCXManifest::createWithDictionary(ns::DictionaryPtr dictionary,
                                                                           ns::ErrorPtr* withError)
{
    if (!dictionary) {
        if (withError)
            *withError = invalidJSON(shapeError("The manifest is not a JSON object."));
        return nullptr;
    }
    // It has to be owned by a shared pointer before takeInDictionary runs, because that hands
    // weak_from_this to the root node.
    auto manifest = std::make_shared<VoruzaDCXManifest>(PrivateTag{});
    if (!manifest->takeInDictionary(dictionary, withError))
        return nullptr;
    return manifest;
}

// A failure can leave the manifest partly filled, so the caller must discard the object when this
// returns false.
bool VoruzaDCXManifest::takeInDictionary(const ns::DictionaryPtr& document, ns::ErrorPtr* error, bool checkNameAndType)
{
    const ns::Value& versionValue = document->objectForKey(VoruzaDCXFormatVersionManifestKey);
    // A missing version, or one that is not a number, counts as 0 and so goes through the
    // converter as older than the current format.
    unsigned long version = versionValue.isNumber() ? versionValue.unsignedValue() : 0;
    if (version < VoruzaDCXManifestFormatVersion) {
        if (!VoruzaDCXManifestFormatConverter::updateManifestDictionary(document, version, error))
            return false;
    } else if (version > VoruzaDCXManifestFormatVersion) {
        // A newer document is read as the current format and written back as it.
        document->setObject(ns::Value(VoruzaDCXManifestFormatVersion), VoruzaDCXFormatVersionManifestKey);
    }

    // Checked after the conversion, so that it is the document in its final form that is judged,
    // and before anything walks the tree.
    std::string problem;
    if (!treeHasShape(*document, &problem)) {
        if (error)
            *error = invalidJSON(shapeError(problem));
        return false;
    }

    for (const auto& key : manifestSpecificProperties())
        if (document->containsKey(key))
            dictionary_->setObject(document->objectForKey(key), key);
    // Has to happen before the root node is made, since the id is copied into it below. An id of
    // another kind, such as a number, is replaced as well.
    if (!stringForKey(*dictionary_, VoruzaDCXIdManifestKey))
        dictionary_->setObject(VoruzaStorageUtils::generateUuid(), VoruzaDCXIdManifestKey);

    // The rest goes into a new dictionary, leaving the manifest's own keys out of the root node
    // apart from the id, which is added so that the root has one like any other node.
    auto rootDict = ns::Dictionary::create();
    for (const auto& [key, value] : *document)
        if (!isManifestSpecific(key))
            rootDict->setObject(value, key);
    rootDict->setObject(compositeId(), VoruzaDCXIdManifestKey);
    // The node gets a weak pointer because the manifest owns the node; a strong one would form a
    // cycle and neither would be freed.
    rootNode_ = VoruzaDCXMutableManifestNode::rootNodeFromDict(rootDict, weak_from_this());

    // Reads the name and type from the root node, so it cannot move above the line that creates
    // it.
    if (checkNameAndType && !verifyWithError(error))
        return false;
    buildHashes();
    // Every lookup by id would find one of the two nodes and edit the other's place: a damaged document.
    if (repeatedNodeId_) {
        if (error)
            *error = VoruzaStorageErrorUtils::ErrorWithCode(VoruzaDCXErrorInvalidManifest, VoruzaDCXErrorDomain,
                                                            "Duplicate node id: " + *repeatedNodeId_);
        return false;
    }
    isDirty_ = false;
    return true;
}

std::shared_ptr<VoruzaDCXManifest> VoruzaDCXManifest::createWithData(const ns::Data& data, ns::ErrorPtr* withError)
{
    ns::ErrorPtr parseError;
    std::optional<ns::Value> parsed = VoruzaStorageUtils::JSONObjectWithData(data, &parseError);
    // Two cases meet here: text that does not parse, with the parser's error as the cause, and
    // text such as [1], which parses without error but is no object and so needs a cause of its
    // own.
    if (!parsed || !parsed->isDictionary()) {
        if (withError)
            *withError = invalidJSON(parsed ? shapeError("The JSON text is not an object.") : parseError);
        return nullptr;
    }
    auto document = parsed->dictionary();
    // Comes before the shape check, so an empty object under "children" is removed here, whereas
    // the same document passed to createWithDictionary directly would be refused.
    recursiveRemoveEmptyArrays(*document);
    return createWithDictionary(document, withError);
}

std::shared_ptr<VoruzaDCXManifest> VoruzaDCXManifest::manifestWithContentsOfFile(const std::string& path,
                                                                                 ns::ErrorPtr* withError)
{
    // An unreadable file has its own error code, so callers can tell it from a file that was read
    // but holds a bad manifest.
    std::optional<ns::Data> data = ns::Data::dataWithContentsOfFile(path);
    if (!data) {
        if (withError)
            *withError = VoruzaStorageErrorUtils::ErrorWithCode(VoruzaDCXErrorManifestUnreadable, VoruzaDCXErrorDomain,
                                                                nullptr, path, std::nullopt);
        return nullptr;
    }
    return createWithData(*data, withError);
}

// Reports the first thing missing, in the order id, name, type: a manifest lacking both name and
// type is reported as missing a name. The root node must already exist.
bool VoruzaDCXManifest::verifyWithError(ns::ErrorPtr* error) const
{
    const char* missing = nullptr;
    if (!stringForKey(*dictionary_, VoruzaDCXIdManifestKey))
        missing = "Manifest is missing an id";
    else if (!rootNode_->name())
        missing = "Manifest is missing a name";
    else if (!rootNode_->type())
        missing = "Manifest is missing a type";
    if (!missing)
        return true;
    if (error)
        *error = VoruzaStorageErrorUtils::ErrorWithCode(VoruzaDCXErrorInvalidManifest, VoruzaDCXErrorDomain,
                                                        std::string(missing));
    return false;
}

// Goes through JSON, so the copy shares no dictionary with the original and has its own lookup
// maps. The local section comes along, but isDirty_ does not. Loading repeats its checks, so the
// result can be null.
std::shared_ptr<VoruzaDCXManifest> VoruzaDCXManifest::copy() const
{
    return createWithData(localData());
}

std::optional<ns::Data> VoruzaDCXManifest::serialise(bool withLocal, bool pretty, ns::ErrorPtr* error) const
{
    // Copies just the top level, so that adding the manifest's keys leaves the root node alone.
    // Nested values are shared but only read here.
    auto document = std::make_shared<ns::Dictionary>(*rootNode_->dict());
    // Written second, so the manifest's own id is the one that ends up in the text.
    for (const auto& [key, value] : *dictionary_)
        if (withLocal || key != VoruzaDCXLocalDataManifestKey)
            document->setObject(value, key);
    std::optional<std::string> text = ns::JSONSerialization::dataWithJSONObject(ns::Value(document), pretty, error);
    if (!text)
        return std::nullopt;
    return ns::Data::fromString(*text);
}

// Raises instead of returning an error, so a caller that needs to handle a value JSON cannot hold
// should expect an exception.
ns::Data VoruzaDCXManifest::localData() const
{
    ns::ErrorPtr error;
    std::optional<ns::Data> data = serialise(true, true, &error);
    if (!data)
        ns::raise(ns::kInvalidArgumentException, "The manifest holds a value that JSON cannot hold: %@",
                  {error->localizedDescription()});
    return *data;
}

// Leaves out the local section, and with it the etag, the href, the save id and the per-component
// maps. The text is compact, where localData is indented.
ns::Data VoruzaDCXManifest::remoteData() const
{
    ns::ErrorPtr error;
    std::optional<ns::Data> data = serialise(false, false, &error);
    if (!data)
        ns::raise(ns::kInvalidArgumentException, "The manifest holds a value that JSON cannot hold: %@",
                  {error->localizedDescription()});
    return *data;
}

bool VoruzaDCXManifest::writeToFile(const std::string& path, bool generateNewSaveId, ns::ErrorPtr* withError)
{
    // The id must be in place before serialising, or the file would not contain it. It stays in
    // memory even if the write then fails. It is set directly, so a new save id does not turn the
    // state to modified.
    if (generateNewSaveId) {
        ns::DictionaryPtr local = localSection();
        if (!local) {
            local = ns::Dictionary::create();
            dictionary_->setObject(local, VoruzaDCXLocalDataManifestKey);
        }
        local->setObject(VoruzaStorageUtils::generateUuid(), VoruzaDCXManifestSaveIdManifestKey);
    }
    ns::ErrorPtr cause;
    std::optional<ns::Data> data = serialise(true, true, &cause);
    // The flag is cleared only once the bytes are written. The state is left as it is: saving to
    // disk does not make a modified composite unmodified.
    if (data && ns::FileManager::defaultManager()->writeData(*data, path, true, &cause)) {
        isDirty_ = false;
        return true;
    }
    if (withError)
        *withError = VoruzaStorageErrorUtils::ErrorWithCode(VoruzaDCXErrorManifestWriteFailed, VoruzaDCXErrorDomain,
                                                            cause, path, std::nullopt);
    return false;
}

// Serialises once, so every path gets the same bytes, and returns how many were written. Unlike
// writeToFile it makes no new save id.
std::size_t VoruzaDCXManifest::writeToFiles(const std::vector<std::string>& paths, ns::ErrorPtr* withError)
{
    ns::ErrorPtr cause;
    std::optional<ns::Data> data = serialise(true, true, &cause);
    std::size_t written = 0;
    if (data) {
        std::vector<ns::FileManager::FileBytes> files;
        // Each entry points at the bytes instead of holding them, so data has to outlive the write
        // below.
        for (const std::string& path : paths)
            files.push_back({&*data, path});
        written = ns::FileManager::defaultManager()->writeEachAtomically(files, &cause);
    }
    // One written file is enough for the contents to count as saved, even if later paths failed.
    if (written > 0)
        isDirty_ = false;
    // The count is used as the index of the first path not written: with three paths and one
    // written, paths[1] is named. The comparison keeps the index in range, and an empty list gives
    // no error.
    if (written < paths.size() && withError)
        *withError = VoruzaStorageErrorUtils::ErrorWithCode(VoruzaDCXErrorManifestWriteFailed, VoruzaDCXErrorDomain,
                                                            cause, paths[written], std::nullopt);
    return written;
}

std::string VoruzaDCXManifest::compositeId() const
{
    return stringForKey(*dictionary_, VoruzaDCXIdManifestKey).value_or(std::string());
}

// Updates the id in dictionary_, in the root node and in the map of nodes. It marks nothing, so
// that callers decide: setCompositeId marks the manifest, and resetWithRetainId sets the state
// itself.
void VoruzaDCXManifest::internalSetCompositeId(const std::string& compositeId)
{
    // Read before the overwrite, because the old id is the key of the map entry to remove.
    std::string old = this->compositeId();
    dictionary_->setObject(compositeId, VoruzaDCXIdManifestKey);
    rootNode_->dict()->setObject(compositeId, VoruzaDCXIdManifestKey);
    auto it = allChildren_.find(old);
    // The entry goes only if it really is the root, so another node found under that id is not
    // lost.
    if (it != allChildren_.end() && it->second == rootNode_)
        allChildren_.erase(it);
    allChildren_[compositeId] = rootNode_;
}

void VoruzaDCXManifest::setCompositeId(const std::string& compositeId)
{
    internalSetCompositeId(compositeId);
    markAsModifiedAndDirty();
}

std::optional<std::string> VoruzaDCXManifest::name() const
{
    return rootNode_->name();
}

void VoruzaDCXManifest::setName(const std::optional<std::string>& name)
{
    rootNode_->setName(name);
    markAsModifiedAndDirty();
}

std::optional<std::string> VoruzaDCXManifest::type() const
{
    return rootNode_->type();
}

void VoruzaDCXManifest::setType(const std::optional<std::string>& type)
{
    rootNode_->setType(type);
    markAsModifiedAndDirty();
}

// Returns the dictionary in the tree, so edits made through it skip the marking that setLinks
// does.
ns::DictionaryPtr VoruzaDCXManifest::links() const
{
    return rootNode_->dict()->objectForKey(VoruzaDCXLinksManifestKey).dictionary();
}

void VoruzaDCXManifest::setLinks(const ns::DictionaryPtr& links)
{
    if (links)
        rootNode_->dict()->setObject(VoruzaStorageCopyUtils::deepMutableCopyOfDictionary(links),
                                     VoruzaDCXLinksManifestKey);
    else
        rootNode_->dict()->removeObjectForKey(VoruzaDCXLinksManifestKey);
    markAsModifiedAndDirty();
}

// An absent state means unmodified, so a document without the key starts out that way.
std::string VoruzaDCXManifest::compositeState() const
{
    return stringForKey(*dictionary_, VoruzaDCXStateManifestKey).value_or(VoruzaDCXAssetStateUnmodified);
}

// Sets the flag directly and does not call markAsModifiedAndDirty, which would turn a state just
// set to unmodified straight back to modified.
void VoruzaDCXManifest::setCompositeState(const std::string& state)
{
    dictionary_->setObject(state, VoruzaDCXStateManifestKey);
    isDirty_ = true;
}

ns::DictionaryPtr VoruzaDCXManifest::localSection() const
{
    return dictionary_->objectForKey(VoruzaDCXLocalDataManifestKey).dictionary();
}

namespace {
// Returns the section in place, creating it on first use. A value there that is not a dictionary
// is replaced by a new section.
ns::DictionaryPtr ensureLocal(ns::Dictionary& dictionary)
{
    if (auto local = dictionary.objectForKey(VoruzaDCXLocalDataManifestKey).dictionary())
        return local;
    auto local = ns::Dictionary::create();
    dictionary.setObject(local, VoruzaDCXLocalDataManifestKey);
    return local;
}
} // namespace

std::optional<std::string> VoruzaDCXManifest::etag() const
{
    auto local = localSection();
    return local ? stringForKey(*local, VoruzaDCXManifestEtagManifestKey) : std::nullopt;
}

// Clearing the etag does not create a local section just to remove from it. The state stays as it
// is, because the etag is local data that remoteData leaves out.
void VoruzaDCXManifest::setEtag(const std::optional<std::string>& etag)
{
    if (etag)
        ensureLocal(*dictionary_)->setObject(*etag, VoruzaDCXManifestEtagManifestKey);
    else if (auto local = localSection())
        local->removeObjectForKey(VoruzaDCXManifestEtagManifestKey);
    isDirty_ = true;
}

std::optional<std::string> VoruzaDCXManifest::compositeHref() const
{
    auto local = localSection();
    return local ? stringForKey(*local, VoruzaDCXCompositeHrefManifestKey) : std::nullopt;
}

void VoruzaDCXManifest::setCompositeHref(const std::optional<std::string>& href)
{
    if (href) {
        // A set href has to be cleared before another can be set; even setting the same value
        // again raises. Passing no href clears it, as resetWithRetainId does.
        if (compositeHref())
            ns::raise(ns::kInternalInconsistencyException, "You must call resetIdentity or resetBinding before you "
                                                           "can set the href of an already bound composite");
        ensureLocal(*dictionary_)->setObject(*href, VoruzaDCXCompositeHrefManifestKey);
    } else if (auto local = localSection()) {
        local->removeObjectForKey(VoruzaDCXCompositeHrefManifestKey);
    }
    isDirty_ = true;
}

// Absent and unknown values both read as private.
long VoruzaDCXManifest::collaborationType() const
{
    auto local = localSection();
    std::optional<std::string> value = local ? stringForKey(*local, VoruzaDCXCollaborationManifestKey) : std::nullopt;
    if (value == "sharedByUser")
        return VoruzaDCXCollaborationTypeSharedByUser;
    if (value == "sharedWithUser")
        return VoruzaDCXCollaborationTypeSharedWithUser;
    return VoruzaDCXCollaborationTypePrivate;
}

void VoruzaDCXManifest::setCollaborationType(long type)
{
    // A type other than the two shared ones is stored as "private", which is written out and not
    // merely left absent.
    const char* value = type == VoruzaDCXCollaborationTypeSharedWithUser ? "sharedWithUser"
                        : type == VoruzaDCXCollaborationTypeSharedByUser ? "sharedByUser"
                                                                         : "private";
    ensureLocal(*dictionary_)->setObject(value, VoruzaDCXCollaborationManifestKey);
    isDirty_ = true;
}

std::optional<std::string> VoruzaDCXManifest::saveId() const
{
    auto local = localSection();
    return local ? stringForKey(*local, VoruzaDCXManifestSaveIdManifestKey) : std::nullopt;
}

ns::DictionaryPtr VoruzaDCXManifest::unmanagedComponents() const
{
    auto local = localSection();
    return local ? local->objectForKey(VoruzaDCXLocalStorageUnmanagedComponentsManifestKey).dictionary() : nullptr;
}

bool VoruzaDCXManifest::componentIsBound(const VoruzaDCXComponent& component) const
{
    return isBound() && component.etag().has_value();
}

ns::Value VoruzaDCXManifest::valueForKey(const std::string& key) const
{
    if (isManifestSpecific(key))
        return dictionary_->objectForKey(key);
    return rootNode_->valueForKey(key);
}

void VoruzaDCXManifest::setValue(ns::Value value, const std::string& forKey)
{
    // Replacing these arrays here would leave the lookup maps pointing at nodes and components
    // that are no longer in the tree.
    if (forKey == VoruzaDCXChildrenManifestKey || forKey == VoruzaDCXComponentsManifestKey)
        ns::raise(ns::kInvalidArgumentException, "The key %@ is a reserved key for a VoruzaDCXManifest.", {forKey});
    if (isManifestSpecific(forKey))
        dictionary_->setObject(std::move(value), forKey);
    else
        rootNode_->setValue(std::move(value), forKey);
    markAsModifiedAndDirty();
}

void VoruzaDCXManifest::removeValueForKey(const std::string& key)
{
    if (isManifestSpecific(key))
        dictionary_->removeObjectForKey(key);
    else
        rootNode_->removeValueForKey(key);
    markAsModifiedAndDirty();
}

namespace {
// Used when writing to the local maps, where an entry without an id would have no key. Reads go
// through localMapComponentId and simply find nothing.
std::string requireComponentId(const VoruzaDCXComponent& component)
{
    std::optional<std::string> id = component.componentId();
    if (!id)
        ns::raise(ns::kInvalidArgumentException, "Property '%@' must not be nil.", {"componentId"});
    return *id;
}
} // namespace

namespace {
// The local maps are read for every component a merge or a copy touches: their keys are made once (keyString),
// and the component's id is read where it lies.
const std::string* localMapComponentId(const VoruzaDCXComponent& component)
{
    // The pointer leads into the component's own dictionary, so it should be used before that id
    // is changed or removed.
    return component.dict()->objectForKey(voruzadcx::keyString<VoruzaDCXIdManifestKey>()).string();
}
} // namespace

// Entries lie two levels down in the local section: first the map named by mapKey, then the
// component id. Setting a value creates whichever level is missing; removing one creates nothing.
void VoruzaDCXManifest::setLocalMapEntry(const std::string& mapKey, const std::optional<std::string>& value,
                                         const std::string& componentId)
{
    ns::DictionaryPtr local = localSection();
    if (!value) {
        if (local)
            if (auto map = local->objectForKey(mapKey).dictionary())
                map->removeObjectForKey(componentId);
        return;
    }
    if (!local) {
        // A new section goes in through the generic setter, which marks the manifest.
        auto map = ns::Dictionary::create({{componentId, *value}});
        setValue(ns::Dictionary::create({{mapKey, map}}), VoruzaDCXLocalDataManifestKey);
        return;
    }
    ns::DictionaryPtr map = local->objectForKey(mapKey).dictionary();
    if (!map) {
        map = ns::Dictionary::create();
        local->setObject(map, mapKey);
    }
    map->setObject(*value, componentId);
}

// A missing section, map or entry all give the same answer, none, as does an entry that is not a
// string.
std::optional<std::string> VoruzaDCXManifest::localMapEntry(const std::string& mapKey,
                                                            const std::string& componentId) const
{
    ns::DictionaryPtr local = localSection();
    if (!local)
        return std::nullopt;
    ns::DictionaryPtr map = local->objectForKey(mapKey).dictionary();
    return map ? stringForKey(*map, componentId) : std::nullopt;
}

void VoruzaDCXManifest::setUCID(const std::optional<std::string>& ucid, const VoruzaDCXComponent& forComponent)
{
    setLocalMapEntry(voruzadcx::keyString<VoruzaDCXLocalStorageUnmanagedComponentsManifestKey>(), ucid,
                     requireComponentId(forComponent));
}

std::optional<std::string> VoruzaDCXManifest::UCIDOfComponent(const VoruzaDCXComponent& component) const
{
    const std::string* id = localMapComponentId(component);
    return id ? localMapEntry(voruzadcx::keyString<VoruzaDCXLocalStorageUnmanagedComponentsManifestKey>(), *id)
              : std::nullopt;
}

void VoruzaDCXManifest::setSourceHref(const std::optional<std::string>& href, const VoruzaDCXComponent& forComponent)
{
    setLocalMapEntry(voruzadcx::keyString<VoruzaDCXComponentsPendingServerCopyManifestKey>(), href,
                     requireComponentId(forComponent));
}

std::optional<std::string> VoruzaDCXManifest::sourceHrefOfComponent(const VoruzaDCXComponent& component) const
{
    const std::string* id = localMapComponentId(component);
    return id ? localMapEntry(voruzadcx::keyString<VoruzaDCXComponentsPendingServerCopyManifestKey>(), *id)
              : std::nullopt;
}

void VoruzaDCXManifest::updateSourceHrefOfComponent(const VoruzaDCXComponent& component,
                                                    const VoruzaDCXComponent& fromComponent,
                                                    const VoruzaDCXManifest& inManifest)
{
    // An href already recorded for the source wins. When a copy is made of a component that is
    // itself still waiting to be copied, the new one therefore points at the first source and not
    // at the one in between.
    if (std::optional<std::string> href = inManifest.sourceHrefOfComponent(fromComponent)) {
        setSourceHref(href, component);
        return;
    }
    // Otherwise an href is built only when the source is unmodified and has an etag, and the
    // target has none. It uses the href of the source's manifest, not of this one. In other cases
    // an entry already recorded for the target is left alone.
    if (!component.etag() && fromComponent.state() == VoruzaDCXAssetStateUnmodified && fromComponent.etag()) {
        auto resource = VoruzaStorageDCXServiceMapping::resourceForComponent(fromComponent, inManifest.compositeHref(),
                                                                             std::nullopt, true);
        setSourceHref(resource->href(), component);
    }
}

void VoruzaDCXManifest::updateUnmanagedComponentsOf(VoruzaDCXManifest& manifest, const VoruzaDCXManifest& fromManifest)
{
    for (const auto& [id, component] : manifest.allComponents_) {
        auto other = fromManifest.allComponents_.find(id);
        if (other == fromManifest.allComponents_.end())
            continue;
        std::optional<std::string> etag = component->etag();
        // The id and etag must both match for the entry to carry over: "a" and "a" do, "a" and "b"
        // do not. The test for an absent etag is needed because two absent ones would compare
        // equal.
        if (!etag || etag != other->second->etag())
            continue;
        if (std::optional<std::string> ucid = fromManifest.UCIDOfComponent(*other->second))
            manifest.setUCID(ucid, *component);
    }
}

void VoruzaDCXManifest::resetComponentsOf(const ns::Dictionary& node, const std::string& parentPath)
{
    if (auto components = node.objectForKey(VoruzaDCXComponentsManifestKey).array()) {
        // Runs backwards so that a removal does not shift the items still to be visited: removing
        // index 1 of three leaves index 0 where it was. The form of the condition also copes with
        // an empty array, where an unsigned index must not go below zero.
        for (std::size_t i = components->count(); i-- > 0;) {
            auto component = components->objectAtIndex(i).dictionary();
            if (!component)
                continue;
            std::optional<std::string> state = stringForKey(*component, VoruzaDCXStateManifestKey);
            if (state == VoruzaDCXAssetStateCommittedDelete || state == VoruzaDCXAssetStatePendingDelete) {
                // The local pointer keeps the component alive after its removal, since its id and
                // path are still read below.
                components->removeObjectAtIndex(i);
                // Only the entries that are this very component: a duplicate id elsewhere keeps its own.
                if (auto id = stringForKey(*component, VoruzaDCXIdManifestKey)) {
                    auto it = allComponents_.find(*id);
                    if (it != allComponents_.end() && it->second->dict() == component)
                        allComponents_.erase(it);
                }
                if (auto path = stringForKey(*component, VoruzaDCXPathManifestKey)) {
                    // The map is keyed by lower-case absolute path, so the lookup has to fold case
                    // too: "A.png" under "/Images" is sought as "/images/a.png".
                    auto it = absolutePaths_.find(ns::lowercaseString(ns::path::appendingComponent(parentPath, *path)));
                    if (it != absolutePaths_.end() && it->second.component && it->second.component->dict() == component)
                        absolutePaths_.erase(it);
                }
                continue;
            }
            // These values belong to the copy that was uploaded before. Without an etag the
            // component no longer counts as bound, and the modified state set below goes with
            // that.
            for (const char* key : {VoruzaDCXEtagManifestKey, VoruzaDCXVersionManifestKey, VoruzaDCXLengthManifestKey,
                                    VoruzaDCXMD5ManifestKey})
                component->removeObjectForKey(key);
            component->setObject(VoruzaDCXAssetStateModified, VoruzaDCXStateManifestKey);
        }
    }
    if (auto children = node.objectForKey(VoruzaDCXChildrenManifestKey).array()) {
        for (const auto& value : *children) {
            auto child = value.dictionary();
            if (!child)
                continue;
            std::optional<std::string> path = stringForKey(*child, VoruzaDCXPathManifestKey);
            // A node without a path adds nothing to the paths below it: its components are looked
            // up under the parent's path. A child "b" of "/a" continues with "/a/b".
            resetComponentsOf(*child, path ? ns::path::appendingComponent(parentPath, *path) : parentPath);
        }
    }
}

// Detaches the manifest from its composite so that it can be bound anew. The save id and the
// per-component maps in the local section are kept.
void VoruzaDCXManifest::resetWithRetainId(bool retainId)
{
    if (!retainId)
        internalSetCompositeId(VoruzaStorageUtils::generateUuid());
    // Set outright, because markAsModifiedAndDirty would leave a state other than unmodified as it
    // was.
    dictionary_->setObject(VoruzaDCXAssetStateModified, VoruzaDCXStateManifestKey);
    resetComponentsOf(*rootNode_->dict(), "/");
    setEtag(std::nullopt);
    // With the href gone, setCompositeHref accepts a new one.
    setCompositeHref(std::nullopt);
    isDirty_ = true;
}

// Only an unmodified manifest becomes modified; another state, such as a pending delete, is not
// overwritten by an edit. The dirty flag is set either way.
void VoruzaDCXManifest::markAsModifiedAndDirty()
{
    if (compositeState() == VoruzaDCXAssetStateUnmodified)
        dictionary_->setObject(VoruzaDCXAssetStateModified, VoruzaDCXStateManifestKey);
    isDirty_ = true;
}

// One shared formatter for all callers, so changing its settings would affect everyone. It writes
// milliseconds and no zone; the time is in GMT.
std::shared_ptr<ns::DateFormatter> VoruzaDCXManifest::dateFormatter()
{
    static const std::shared_ptr<ns::DateFormatter> formatter = makeFormatter("yyyy'-'MM'-'dd'T'HH':'mm':'ss.SSS");
    return formatter;
}

std::optional<ns::Date> VoruzaDCXManifest::parseDate(const std::string& text)
{
    static const std::shared_ptr<ns::DateFormatter> wholeSeconds = makeFormatter("yyyy'-'MM'-'dd'T'HH':'mm':'ssXXXXX");
    // Takes exactly the form with six fraction digits, as in 10:15:30.123456Z, which the pattern
    // for whole seconds does not cover.
    static const std::shared_ptr<ns::DateFormatter> microseconds =
        makeFormatter("yyyy'-'MM'-'dd'T'HH':'mm':'ss.SSSSSSXXXXX");
    // Tries whole seconds first, then microseconds. Both patterns end in a zone, either "Z" or an
    // offset such as "+01:00"; text that fits neither gives no date.
    if (auto date = wholeSeconds->dateFromString(text))
        return date;
    return microseconds->dateFromString(text);
}

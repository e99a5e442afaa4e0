// Adding, replacing, updating, moving and removing the components of a manifest.
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"

#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/dcx/manifest/VoruzaDCXDictionaryAccess.h"
#include "model/storage/dcx/VoruzaDCXUtils.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/StringEncoding.h"

using voruzadcx::orNull;
using voruzadcx::stringForKey;

namespace {

ns::ErrorPtr editError(long code, std::string_view format, const std::string& argument)
{
    return VoruzaStorageErrorUtils::ErrorWithCode(code, VoruzaDCXErrorDomain, ns::format(format, {argument}));
}

// The return value is a constant false, so callers write `return componentsFail(...), nullptr;` to
// record the error and yield a null component in one statement. When the caller passed no error
// slot, the message is not even built.
bool componentsFail(ns::ErrorPtr* out, long code, std::string_view format, const std::string& argument)
{
    if (out)
        *out = editError(code, format, argument);
    return false;
}

// The path table is keyed by lowercased absolute path, so lookups and erasures have to go through
// the same folding. An absent path stays absent instead of becoming an empty key.
std::optional<std::string> lowerKey(const std::optional<std::string>& absolutePath)
{
    return absolutePath ? std::optional<std::string>(ns::lowercaseString(*absolutePath)) : std::nullopt;
}

// A missing argument is treated as a programming mistake and raised, while bad paths and
// duplicates are reported through the error slot. T can be any pointer type that tests as a
// boolean.
template <class T> void componentsRequireArgument(const T& value, const char* name)
{
    if (!value)
        ns::raise(ns::kInvalidArgumentException, "Argument '%@' must not be nil.", {name});
}

std::string requireId(const std::optional<std::string>& id)
{
    if (!id)
        ns::raise(ns::kInvalidArgumentException, "Property '%@' must not be nil.", {"componentId"});
    return *id;
}

} // namespace

// The root is recognised by the address of its dictionary, so a copy of the root dictionary does
// not match here. Other nodes are looked up by the id stored in the dictionary, and a missing or
// unknown id gives nullptr.
VoruzaDCXManifest::NodePtr VoruzaDCXManifest::nodeObjectForDict(const ns::Dictionary& dict) const
{
    if (&dict == rootNode_->dict().get())
        return rootNode_;
    auto id = stringForKey(dict, VoruzaDCXIdManifestKey);
    auto it = id ? allChildren_.find(*id) : allChildren_.end();
    return it == allChildren_.end() ? nullptr : it->second;
}

VoruzaDCXManifest::ComponentPtr VoruzaDCXManifest::addComponent(const ComponentPtr& component,
                                                                const ManifestPtr& fromManifest,
                                                                const std::optional<std::string>& newPath,
                                                                ns::ErrorPtr* withError)
{
    return addComponent(component, fromManifest, NodePtr(rootNode_), newPath, withError);
}

// The target node is resolved again by its id, so the insertion goes into the dictionary this
// manifest holds and not into whatever the caller's node object carries. An id that cannot be
// found raises; path and id conflicts come back as nullptr with an error.
VoruzaDCXManifest::ComponentPtr VoruzaDCXManifest::addComponent(const ComponentPtr& component,
                                                                const ManifestPtr& fromManifest, const NodePtr& toChild,
                                                                const std::optional<std::string>& newPath,
                                                                ns::ErrorPtr* withError)
{
    componentsRequireArgument(component, "component");
    componentsRequireArgument(toChild, "node");
    std::optional<std::string> nodeId = toChild->nodeId();
    ns::DictionaryPtr nodeDict = nodeId ? findNodeById(*nodeId) : nullptr;
    if (!nodeDict)
        ns::raise(ns::kInternalInconsistencyException, "Node with id %@ not found in manifest.", {orNull(nodeId)});
    ComponentPtr added = addComponent(component, nodeDict, newPath, false, withError);
    // The source href is recorded after the insertion succeeded, and just when the caller names
    // the manifest the component came from.
    if (added && fromManifest)
        updateSourceHrefOfComponent(*added, *component, *fromManifest);
    return added;
}

// Passes a null node on purpose: in replace mode the worker finds the parent from the component's
// id. With no new path given, the id, etag, version and state of the supplied component are kept
// as they are.
VoruzaDCXManifest::ComponentPtr VoruzaDCXManifest::replaceComponent(const ComponentPtr& component, const ManifestPtr&,
                                                                    ns::ErrorPtr* withError)
{
    componentsRequireArgument(component, "component");
    // Like the composite that copies over an existing component, a replacement records no source href.
    return addComponent(component, ns::DictionaryPtr(), std::nullopt, true, withError);
}

// Shared worker for adding and replacing. The path, id and duplicate checks run before the first
// write to the node's array or to the id and path tables, so a nullptr result leaves those as they
// were. Keep new checks above that point.
VoruzaDCXManifest::ComponentPtr VoruzaDCXManifest::addComponent(const ComponentPtr& component,
                                                                const ns::DictionaryPtr& to,
                                                                const std::optional<std::string>& newPath,
                                                                bool replaceExisting, ns::ErrorPtr* withError)
{
    componentsRequireArgument(component, "component");
    // The deep copy keeps the edits below, and later edits of the stored entry, away from the
    // caller's component.
    ns::DictionaryPtr copy = VoruzaStorageCopyUtils::deepMutableCopyOfDictionary(component->dict());
    // A new path makes this a new component: it gets a fresh id, loses the etag and version of the
    // one it was copied from, and is marked modified. Without a new path the id is carried over,
    // so adding a component that is already in the manifest ends in the duplicate id error.
    if (newPath) {
        copy->setObject(*newPath, VoruzaDCXPathManifestKey);
        copy->setObject(VoruzaStorageUtils::generateUuid(), VoruzaDCXIdManifestKey);
        copy->removeObjectForKey(VoruzaDCXEtagManifestKey);
        copy->removeObjectForKey(VoruzaDCXVersionManifestKey);
        copy->setObject(VoruzaDCXAssetStateModified, VoruzaDCXStateManifestKey);
    }
    std::string id = requireId(stringForKey(*copy, VoruzaDCXIdManifestKey));

    std::optional<std::string> path = stringForKey(*copy, VoruzaDCXPathManifestKey);
    if (!VoruzaDCXUtils::isValidPath(path))
        return componentsFail(withError, VoruzaDCXErrorInvalidPath, "Invalid path: %@", orNull(path)), nullptr;
    if (!replaceExisting && allComponents_.count(id))
        return componentsFail(withError, VoruzaDCXErrorDuplicateId, "Duplicate id: %@", id), nullptr;

    ns::DictionaryPtr node = to;
    long index = VoruzaDCXNotFound;
    // When replacing, the node passed in is ignored and the id decides both the parent and the
    // slot. An id that is not in the manifest raises here.
    if (replaceExisting) {
        node = findNodeOfComponentById(id, &index);
        if (!node)
            ns::raise(ns::kInternalInconsistencyException, "Couldn't find parent node of component.");
    }
    componentsRequireArgument(node, "node");
    NodePtr nodeObject = nodeObjectForDict(*node);
    if (!nodeObject)
        ns::raise(ns::kInternalInconsistencyException, "Node with id %@ not found in manifest.",
                  {orNull(stringForKey(*node, VoruzaDCXIdManifestKey))});
    // The object is built with the parent path of the node it will live in, since its absolute
    // path, and so its key in the path table, depends on that node.
    ComponentPtr object =
        VoruzaDCXComponent::componentFromDictionary(copy, mutableSelf(), parentPathForDescendantsOf(nodeObject.get()));

    std::string key = ns::lowercaseString(*object->absolutePath());
    std::optional<std::string> oldKey;
    auto old = replaceExisting ? allComponents_.find(id) : allComponents_.end();
    if (old != allComponents_.end())
        oldKey = lowerKey(old->second->absolutePath());
    // A replacement may keep its own key, because the entry found would be the one being replaced.
    // For example, replacing Photo.png by photo.png under the same parent gives equal keys and
    // passes, while changing it to a name a sibling already uses fails.
    if (!(replaceExisting && oldKey == key) && absolutePaths_.count(key))
        return componentsFail(withError, VoruzaDCXErrorDuplicatePath, "Duplicate absolute path: %@", key), nullptr;

    if (replaceExisting) {
        node->objectForKey(VoruzaDCXComponentsManifestKey).array()->replaceObjectAtIndex(std::size_t(index), copy);
    } else if (auto components = node->objectForKey(VoruzaDCXComponentsManifestKey).array()) {
        // The component goes to the end, so its index is the new count less one: with three
        // components present, the fourth gets index 3.
        components->addObject(copy);
        index = long(components->count()) - 1;
    } else {
        // A node without components may lack the array altogether, so the first one added creates
        // it.
        node->setObject(ns::Array::create({ns::Value(copy)}), VoruzaDCXComponentsManifestKey);
        index = 0;
    }
    // A replaced component's place was just found (and set) by its lookup.
    if (!replaceExisting)
        notePlace(componentPlaces_, id, *node, std::size_t(index));
    if (old != allComponents_.end())
        old->second = object;
    else
        allComponents_[id] = object;
    // When the replacement has a new path, the old key must go, or the former path would stay
    // reserved and block later additions. With an equal key, the assignment below overwrites the
    // entry instead.
    if (oldKey && *oldKey != key)
        absolutePaths_.erase(*oldKey);
    absolutePaths_[key] = VoruzaDCXPathEntry{nullptr, object};
    markAsModifiedAndDirty();
    return object;
}

VoruzaDCXManifest::ComponentPtr VoruzaDCXManifest::updateComponent(const ComponentPtr& component,
                                                                   ns::ErrorPtr* withError)
{
    componentsRequireArgument(component, "component");
    std::string id = requireId(component->componentId());
    long index = VoruzaDCXNotFound;
    ns::DictionaryPtr node = findNodeOfComponentById(id, &index);
    if (!node)
        ns::raise(ns::kInternalInconsistencyException, "Component with id %@ not found in manifest.", {id});
    return updateComponent(component, node, index, withError);
}

// Expects the node and index of the slot that holds this component's id; here the index is checked
// for range but not against the id. The slot does not move, so the recorded place needs no change.
VoruzaDCXManifest::ComponentPtr VoruzaDCXManifest::updateComponent(const ComponentPtr& component,
                                                                   const ns::DictionaryPtr& at, long atIndex,
                                                                   ns::ErrorPtr* withError)
{
    componentsRequireArgument(component, "component");
    componentsRequireArgument(at, "node");
    ns::DictionaryPtr copy = VoruzaStorageCopyUtils::deepMutableCopyOfDictionary(component->dict());
    std::string id = requireId(stringForKey(*copy, VoruzaDCXIdManifestKey));
    NodePtr nodeObject = nodeObjectForDict(*at);
    ComponentPtr object =
        VoruzaDCXComponent::componentFromDictionary(copy, mutableSelf(), parentPathForDescendantsOf(nodeObject.get()));

    // The previous path comes from the id table and not from the caller's component, which may
    // already carry the new path.
    auto current = allComponents_.find(id);
    ComponentPtr old = current == allComponents_.end() ? nullptr : current->second;
    std::optional<std::string> oldKey = old ? lowerKey(old->absolutePath()) : std::nullopt;
    std::optional<std::string> newPath = object->path();
    // An unchanged path skips the checks, because its key is already in the table under this very
    // component and would be reported as a duplicate.
    if (newPath != (old ? old->path() : std::nullopt)) {
        if (!VoruzaDCXUtils::isValidPath(newPath))
            return componentsFail(withError, VoruzaDCXErrorInvalidPath, "Invalid path: %@", orNull(newPath)), nullptr;
        // The comparison above is exact while the table ignores case, so a change of case alone lands here.
        std::optional<std::string> absolute = object->absolutePath();
        if (absolute && absolutePaths_.count(ns::lowercaseString(*absolute)))
            return componentsFail(withError, VoruzaDCXErrorDuplicatePath, "Duplicate path: %@", *absolute), nullptr;
    }

    // The range check comes before the first write, so raising leaves the array and the tables
    // untouched.
    auto components = at->objectForKey(VoruzaDCXComponentsManifestKey).array();
    if (!components || atIndex < 0 || std::size_t(atIndex) >= components->count())
        ns::raise(ns::kRangeException, "Index %ld is out of bounds", {atIndex});
    components->replaceObjectAtIndex(std::size_t(atIndex), copy);
    // Erase first, then insert. If the key has not changed, the reverse order would delete the
    // entry just written.
    if (oldKey)
        absolutePaths_.erase(*oldKey);
    allComponents_[id] = object;
    if (auto key = lowerKey(object->absolutePath()))
        absolutePaths_[*key] = VoruzaDCXPathEntry{nullptr, object};
    markAsModifiedAndDirty();
    return object;
}

// Sets the state on a mutable copy, so the caller's component keeps its old state and the stored
// one is the returned object. No error slot is passed on, so a rejected path shows up as a bare
// nullptr.
VoruzaDCXManifest::ComponentPtr VoruzaDCXManifest::setComponent(const ComponentPtr& component, bool modified)
{
    componentsRequireArgument(component, "component");
    auto copy = component->mutableCopy();
    copy->setState(std::string(modified ? VoruzaDCXAssetStateModified : VoruzaDCXAssetStateUnmodified));
    return updateComponent(copy, nullptr);
}

// Moves the dictionary the manifest already holds; the caller's component mainly supplies the id,
// so other edits made to it are not stored by the move. A null target node means the root.
VoruzaDCXManifest::ComponentPtr VoruzaDCXManifest::moveComponent(const ComponentPtr& component, const NodePtr& toChild,
                                                                 ns::ErrorPtr* withError)
{
    componentsRequireArgument(component, "component");
    std::string id = requireId(component->componentId());
    long index = VoruzaDCXNotFound;
    ns::DictionaryPtr source = findNodeOfComponentById(id, &index);
    if (!source)
        ns::raise(ns::kInternalInconsistencyException, "Component with id %@ not found in manifest.", {id});
    ns::DictionaryPtr target = rootNode_->dict();
    if (toChild) {
        std::optional<std::string> nodeId = toChild->nodeId();
        target = nodeId ? findNodeById(*nodeId) : nullptr;
        if (!target)
            ns::raise(ns::kInternalInconsistencyException, "Node with id %@ not found in manifest.", {orNull(nodeId)});
    }
    auto sourceComponents = source->objectForKey(VoruzaDCXComponentsManifestKey).array();
    ns::DictionaryPtr dict = sourceComponents->objectAtIndex(std::size_t(index)).dictionary();
    // Built against the target node before anything moves, so its absolute path is the one the
    // component will have afterwards and can be tested for a collision first.
    ComponentPtr object = VoruzaDCXComponent::componentFromDictionary(
        dict, mutableSelf(), parentPathForDescendantsOf(nodeObjectForDict(*target).get()));

    // The table's own entry names the key to drop, even when the caller's view is stale.
    auto current = allComponents_.find(id);
    std::optional<std::string> oldKey =
        lowerKey(current != allComponents_.end() ? current->second->absolutePath() : component->absolutePath());
    std::optional<std::string> newKey = lowerKey(object->absolutePath());
    // An equal key means the table entry belongs to the component itself, as when it is moved
    // within the same node, so that is no conflict.
    if (newKey != oldKey && newKey && absolutePaths_.count(*newKey))
        return componentsFail(withError, VoruzaDCXErrorDuplicatePath, "Duplicate absolute path: %@", *newKey), nullptr;

    if (oldKey && newKey != oldKey)
        absolutePaths_.erase(*oldKey);
    if (newKey)
        absolutePaths_[*newKey] = VoruzaDCXPathEntry{nullptr, object};
    allComponents_[id] = object;

    // Removal must come before the append, because source and target can be the same array. Moving
    // A within [A, B, C] gives [B, C], then [B, C, A], and the recorded index is 2. Appending
    // first would record 3, which is past the end once A is taken out.
    sourceComponents->removeObjectAtIndex(std::size_t(index));
    // Zero is the right index when the target has no array yet, since the moved component becomes
    // its sole element.
    std::size_t at = 0;
    if (auto targetComponents = target->objectForKey(VoruzaDCXComponentsManifestKey).array()) {
        targetComponents->addObject(dict);
        at = targetComponents->count() - 1;
    } else {
        target->setObject(ns::Array::create({ns::Value(dict)}), VoruzaDCXComponentsManifestKey);
    }
    notePlace(componentPlaces_, id, *target, at);
    markAsModifiedAndDirty();
    return object;
}

VoruzaDCXManifest::ComponentPtr VoruzaDCXManifest::removeComponent(const ComponentPtr& component)
{
    componentsRequireArgument(component, "component");
    std::string id = requireId(component->componentId());
    long index = VoruzaDCXNotFound;
    ns::DictionaryPtr node = findNodeOfComponentById(id, &index);
    if (!node)
        ns::raise(ns::kInternalInconsistencyException, "Component with id %@ not found in manifest.", {id});
    return removeComponent(component, node, index);
}

// Takes the component out of the node's array first and then out of the id, place and path tables.
// What comes back is the component the caller passed, not the stored object.
VoruzaDCXManifest::ComponentPtr VoruzaDCXManifest::removeComponent(const ComponentPtr& given,
                                                                   const ns::DictionaryPtr& at, long atIndex)
{
    // The caller may hand us the very pointer the component table holds, which the erase below frees.
    const ComponentPtr component = given;
    componentsRequireArgument(component, "component");
    componentsRequireArgument(at, "node");
    auto components = at->objectForKey(VoruzaDCXComponentsManifestKey).array();
    if (!components || atIndex < 0 || std::size_t(atIndex) >= components->count())
        ns::raise(ns::kRangeException, "Index %ld is out of bounds", {atIndex});
    components->removeObjectAtIndex(std::size_t(atIndex));
    // An emptied array is dropped from the node together with its key; a later add creates it
    // again.
    if (components->count() == 0)
        at->removeObjectForKey(VoruzaDCXComponentsManifestKey);
    std::optional<std::string> key;
    // The key is worked out from the stored object before its entry is erased, as the iterator is
    // invalid afterwards. The caller's own path serves as a fallback when the id is not in the
    // table.
    if (auto id = component->componentId()) {
        auto it = allComponents_.find(*id);
        key = lowerKey(it != allComponents_.end() ? it->second->absolutePath() : component->absolutePath());
        if (it != allComponents_.end())
            allComponents_.erase(it);
        componentPlaces_.erase(*id);
    }
    if (key)
        absolutePaths_.erase(*key);
    markAsModifiedAndDirty();
    return component;
}

// Clears the whole tree, starting at the root and descending through the child nodes; the nodes
// themselves stay.
void VoruzaDCXManifest::removeAllComponents()
{
    recursiveRemoveAllComponentsAt(rootNode_->dict());
}

// Clears the components held directly by the root and leaves those of child nodes alone.
void VoruzaDCXManifest::removeAllComponentsFromRoot()
{
    removeAllComponentsAt(rootNode_->dict());
}

// Clears one node's own components, not those of nodes below it. The node is resolved by id, and
// an unknown id raises.
void VoruzaDCXManifest::removeAllComponentsFromChild(const NodePtr& node)
{
    componentsRequireArgument(node, "node");
    std::optional<std::string> nodeId = node->nodeId();
    ns::DictionaryPtr dict = nodeId ? findNodeById(*nodeId) : nullptr;
    if (!dict)
        ns::raise(ns::kInternalInconsistencyException, "Node with id %@ not found", {orNull(nodeId)});
    removeAllComponentsAt(dict);
}

// A node with no components array returns early, so it does not mark the manifest as modified.
void VoruzaDCXManifest::removeAllComponentsAt(const ns::DictionaryPtr& node)
{
    auto components = node->objectForKey(VoruzaDCXComponentsManifestKey).array();
    if (!components)
        return;
    for (const auto& value : *components) {
        auto dict = value.dictionary();
        auto id = dict ? stringForKey(*dict, VoruzaDCXIdManifestKey) : std::nullopt;
        auto it = id ? allComponents_.find(*id) : allComponents_.end();
        // An entry with no dictionary, no id or an id missing from the table has nothing to
        // unregister here; it still disappears with the array below.
        if (it == allComponents_.end())
            continue;
        // The path key has to be read before the id entry is erased, since the object is reached
        // through that entry.
        if (auto key = lowerKey(it->second->absolutePath()))
            absolutePaths_.erase(*key);
        allComponents_.erase(it);
    }
    // The array is dropped as a whole once the loop has finished reading it, which avoids shifting
    // elements during the iteration.
    node->removeObjectForKey(VoruzaDCXComponentsManifestKey);
    markAsModifiedAndDirty();
}

// Handles the node itself, then each child dictionary in turn. A node without children ends the
// descent, and child entries that are not dictionaries are skipped.
void VoruzaDCXManifest::recursiveRemoveAllComponentsAt(const ns::DictionaryPtr& node)
{
    removeAllComponentsAt(node);
    if (auto children = node->objectForKey(VoruzaDCXChildrenManifestKey).array())
        for (const auto& value : *children)
            if (auto child = value.dictionary())
                recursiveRemoveAllComponentsAt(child);
}

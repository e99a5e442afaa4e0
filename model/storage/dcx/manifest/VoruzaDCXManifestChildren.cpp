// Adding, inserting, updating, moving and removing the child nodes of a manifest, and subtrees taken
// from other manifests.
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"

#include "model/storage/base/VoruzaDCXError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/dcx/manifest/VoruzaDCXDictionaryAccess.h"
#include "model/storage/dcx/VoruzaDCXUtils.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/text/StringEncoding.h"

#include <unordered_set>

using voruzadcx::orNull;
using voruzadcx::stringForKey;

namespace {

// Returns false so that a bool method can refuse in one statement; pointer-returning methods
// follow the call with a comma and nullptr. Refusals that depend on the manifest's contents, such
// as a repeated id or path, go through here, while misuse by the caller raises an exception
// instead.
bool fail(ns::ErrorPtr* out, long code, std::string_view format, const std::string& argument)
{
    // A caller that passes no error pointer still learns of the refusal from the return value.
    if (out)
        *out = VoruzaStorageErrorUtils::ErrorWithCode(code, VoruzaDCXErrorDomain, ns::format(format, {argument}));
    return false;
}

// Works for whatever type tests as a bool, here the shared pointers to nodes, manifests and
// dictionaries. It raises rather than filling in an error, so it has to run before the first
// change to tree or tables.
template <class T> void requireArgument(const T& value, const char* name)
{
    if (!value)
        ns::raise(ns::kInvalidArgumentException, "Argument '%@' must not be nil.", {name});
}

// The id is the key of the node table and of the tree lookups, so a node without one cannot be
// edited and raises.
std::string requireNodeId(const VoruzaDCXManifestNode& node)
{
    std::optional<std::string> id = node.nodeId();
    if (!id)
        ns::raise(ns::kInvalidArgumentException, "Property '%@' must not be nil.", {"nodeId"});
    return *id;
}

// Null when the key is missing or holds something other than an array, so callers test the result
// before use. The array returned is the one in the tree: inserting into it or removing from it
// edits the document.
ns::ArrayPtr childArray(const ns::Dictionary& dict)
{
    return dict.objectForKey(VoruzaDCXChildrenManifestKey).array();
}

// Counts raw array entries, including ones that are not dictionaries and that the walks skip.
// Indexes in this code are therefore positions in the array, not ordinals among the valid nodes.
std::size_t childCount(const ns::Dictionary& dict)
{
    auto children = childArray(dict);
    return children ? children->count() : 0;
}

// An index past the end is clamped, so 5 in a list of 2 appends at 2. A parent without a list gets
// a new one holding just this child, whatever the index. Methods that promise a range error check
// the index before they call this.
void insertInto(ns::Dictionary& parent, const ns::DictionaryPtr& child, std::size_t index)
{
    if (auto children = childArray(parent))
        children->insertObject(child, std::min(index, children->count()));
    else
        parent.setObject(ns::Array::create({ns::Value(child)}), VoruzaDCXChildrenManifestKey);
}

// The node's own keys, copied; the tree below it is left to the caller.
ns::DictionaryPtr copyOfOwnKeys(const ns::Dictionary& dict)
{
    auto copy = ns::Dictionary::create();
    for (const auto& [key, value] : dict) {
        // Skipping both lists spares a deep copy of the whole subtree; updateChild then attaches
        // the lists the manifest already holds.
        if (key == VoruzaDCXChildrenManifestKey || key == VoruzaDCXComponentsManifestKey)
            continue;
        // Nested containers are copied deeply so that a later edit of the caller's node cannot
        // reach into the manifest. Other values go across as they are.
        if (auto d = value.dictionary())
            copy->setObject(VoruzaStorageCopyUtils::deepMutableCopyOfDictionary(d), key);
        else if (auto a = value.array())
            copy->setObject(VoruzaStorageCopyUtils::deepMutableCopyOfArray(a), key);
        else
            copy->setObject(value, key);
    }
    return copy;
}

// Compares addresses, not ids, so the candidate has to be the tree's own dictionary, as
// findNodeById and the parent lookups supply it. The subtree's top counts as inside, which is why
// a node cannot be moved into itself either.
bool isWithin(const ns::Dictionary& subtree, const ns::Dictionary* candidate)
{
    if (&subtree == candidate)
        return true;
    if (auto children = childArray(subtree))
        for (const auto& value : *children)
            if (auto child = value.dictionary())
                if (isWithin(*child, candidate))
                    return true;
    return false;
}

} // namespace

// Takes the two lists over without a deep copy, so the target ends up with the very tree below the
// source. A list the source lacks is removed from the target, which leaves no stale children or
// components behind.
void VoruzaDCXManifest::copyChildrenAndComponentsTo(ns::Dictionary& to, const ns::Dictionary& from)
{
    for (const char* key : {VoruzaDCXChildrenManifestKey, VoruzaDCXComponentsManifestKey}) {
        if (from.containsKey(key))
            to.setObject(from.objectForKey(key), key);
        else
            to.removeObjectForKey(key);
    }
}

// Binds references to the manifest's live tables: an edit is visible at once, to lookups on the
// manifest as well as through this object. The manifest has to outlive it, because the destructor
// may still write to the tables.
VoruzaDCXManifest::TableEdits::TableEdits(VoruzaDCXManifest& manifest, Undo undo)
    : nodes_(manifest.allChildren_), components_(manifest.allComponents_), paths_(manifest.absolutePaths_), mode_(undo)
{
}

// Records how to reverse the edit about to happen, so it has to run before the table changes. A
// key that was absent is undone by erasing it, a key that was present by putting back a copy of
// its old value.
template <class Table> void VoruzaDCXManifest::TableEdits::keep(Table& table, const std::string& key)
{
    // With Dropped nothing is recorded, and the edits stand even when the object is destroyed
    // without a commit.
    if (mode_ == Undo::Dropped)
        return;
    auto found = table.find(key);
    if (found == table.end())
        undos_.push_back([&table, key] { table.erase(key); });
    else
        undos_.push_back([&table, key, was = found->second] { table.insert_or_assign(key, was); });
}

template <class Table> void VoruzaDCXManifest::TableEdits::erase(Table& table, const std::string& key)
{
    // After the erase the old value would be gone and there would be nothing left to keep.
    keep(table, key);
    table.erase(key);
}

template <class Table, class Value>
void VoruzaDCXManifest::TableEdits::set(Table& table, const std::string& key, const Value& value)
{
    // Same order as in erase: the entry being overwritten is saved first.
    keep(table, key);
    table.insert_or_assign(key, value);
}

// Reverse order matters when one key is edited twice. If "/a" held X, was erased and then set to
// Y, the list is "restore X, erase /a"; run backwards it erases Y and then restores X, whereas run
// forwards it would leave "/a" missing. Place hints are not rolled back, which does no harm
// because they are checked on use.
VoruzaDCXManifest::TableEdits::~TableEdits()
{
    for (auto it = undos_.rbegin(); it != undos_.rend(); ++it)
        (*it)();
}

// Edits the tables and leaves the tree as it is; replacing the dictionaries is the caller's job.
// The tree's own dictionary is preferred over the one the node object carries, which serves when
// the id is missing or not found.
void VoruzaDCXManifest::recursivelyRemoveNode(const NodePtr& node, TableEdits& tables,
                                              ComponentList* removedComponents) const
{
    std::optional<std::string> id = node->nodeId();
    ns::DictionaryPtr dict = id ? findNodeById(*id) : nullptr;
    removeSubtreeOf(node, dict ? *dict : *node->dict(), tables, removedComponents);
}

// Walks the dictionaries directly, so each node and component of the subtree is touched once.
void VoruzaDCXManifest::removeSubtreeOf(const NodePtr& node, const ns::Dictionary& dict, TableEdits& tables,
                                        ComponentList* removed) const
{
    // The node comes in by reference, so callers pass a pointer of their own. A reference to the
    // table's own entry would dangle once this erase has run.
    if (auto id = node->nodeId())
        tables.eraseNode(*id);
    if (auto path = node->absolutePath())
        tables.erasePath(ns::lowercaseString(*path));
    // Children that have no table entry need this parent path to get an absolute path of their
    // own.
    std::string below = parentPathForDescendantsOf(node.get());
    if (auto children = childArray(dict)) {
        for (const auto& value : *children) {
            auto child = value.dictionary();
            if (!child)
                continue;
            auto childId = stringForKey(*child, VoruzaDCXIdManifestKey);
            // The table's object is preferred because it carries the path the child was registered
            // under. Without one, a temporary view stands in so that the walk can still go on
            // below it.
            auto it = childId ? tables.nodes().find(*childId) : tables.nodes().end();
            NodePtr object = it != tables.nodes().end()
                                 ? it->second
                                 : VoruzaDCXManifestNode::nodeFromDictionary(child, mutableSelf(), below);
            removeSubtreeOf(object, *child, tables, removed);
        }
    }
    if (auto list = dict.objectForKey(VoruzaDCXComponentsManifestKey).array()) {
        for (const auto& value : *list) {
            auto component = value.dictionary();
            auto componentId = component ? stringForKey(*component, VoruzaDCXIdManifestKey) : std::nullopt;
            auto it = componentId ? tables.components().find(*componentId) : tables.components().end();
            // A component the table does not know is passed over: it is not reported as removed,
            // and no path is erased for it.
            if (it == tables.components().end())
                continue;
            // Copied before the erase, which invalidates the iterator; the object is still needed
            // for its path and for the removed list.
            ComponentPtr object = it->second;
            tables.eraseComponent(*componentId);
            if (auto path = object->absolutePath())
                tables.erasePath(ns::lowercaseString(*path));
            if (removed)
                removed->push_back(object);
        }
    }
}

// Registers a node and everything below it, depth first. The checks run against tables that
// already hold the earlier edits, so a duplicate inside the subtree is caught as well as a clash
// with the rest of the manifest. On false the tables are left half edited, and the caller's
// uncommitted TableEdits takes them back. With assignNewIds the dictionaries are changed in place,
// so they must be a private copy.
bool VoruzaDCXManifest::recursivelyAddNode(const NodePtr& node, const ns::DictionaryPtr& withDict, bool assignNewIds,
                                           TableEdits& tables, ComponentList* addedComponents,
                                           std::vector<std::string>* addedComponentOrgIds,
                                           ns::ErrorPtr* withError) const
{
    // The top node keeps its id even with assignNewIds; new ids are given from its children and
    // components downwards. A caller that wants a new id for the top sets it beforehand.
    std::string id = requireNodeId(*node);
    if (tables.nodes().count(id))
        return fail(withError, VoruzaDCXErrorDuplicateId, "Child node with id %@ already exists.", id);
    tables.setNode(id, node);
    if (auto path = node->absolutePath()) {
        // Path keys are lower-cased, so "/Images" and "/images" are the same place and the second
        // one is refused.
        std::string key = ns::lowercaseString(*path);
        if (tables.paths().count(key))
            return fail(withError, VoruzaDCXErrorDuplicatePath, "Child node with absolute path %@ already exists.",
                        key);
        tables.setPath(key, VoruzaDCXPathEntry{node, nullptr});
    }
    std::string below = parentPathForDescendantsOf(node.get());
    if (auto children = childArray(*withDict)) {
        std::size_t index = 0;
        for (const auto& value : *children) {
            auto child = value.dictionary();
            if (!child) {
                // A skipped entry still takes up a position, so the index has to advance for the
                // place hints to match the array.
                ++index;
                continue;
            }
            // The new id has to be in the dictionary before the place is noted and the node object
            // is made, since both go by it.
            if (assignNewIds)
                child->setObject(VoruzaStorageUtils::generateUuid(), VoruzaDCXIdManifestKey);
            if (auto childId = stringForKey(*child, VoruzaDCXIdManifestKey))
                notePlace(nodePlaces_, *childId, *withDict, index);
            ++index;
            auto object = VoruzaDCXManifestNode::nodeFromDictionary(child, mutableSelf(), below);
            if (!recursivelyAddNode(object, child, assignNewIds, tables, addedComponents, addedComponentOrgIds,
                                    withError))
                return false;
        }
    }
    if (auto list = withDict->objectForKey(VoruzaDCXComponentsManifestKey).array()) {
        std::size_t index = 0;
        for (const auto& value : *list) {
            auto component = value.dictionary();
            if (!component) {
                ++index;
                continue;
            }
            // Taken before the id may be replaced below. In a completed run this list and the
            // added components have the same length and order, which lets the caller pair them by
            // position.
            if (addedComponentOrgIds)
                addedComponentOrgIds->push_back(stringForKey(*component, VoruzaDCXIdManifestKey).value_or(""));
            // Under a new id the component drops the etag and version that belonged to the old one
            // and is put in the modified state.
            if (assignNewIds) {
                component->setObject(VoruzaStorageUtils::generateUuid(), VoruzaDCXIdManifestKey);
                component->removeObjectForKey(VoruzaDCXEtagManifestKey);
                component->removeObjectForKey(VoruzaDCXVersionManifestKey);
                component->setObject(VoruzaDCXAssetStateModified, VoruzaDCXStateManifestKey);
            }
            auto object = VoruzaDCXComponent::componentFromDictionary(component, mutableSelf(), below);
            std::string componentId = stringForKey(*component, VoruzaDCXIdManifestKey).value_or("");
            notePlace(componentPlaces_, componentId, *withDict, index++);
            if (tables.components().count(componentId))
                return fail(withError, VoruzaDCXErrorDuplicateId, "Component with id %@ already exists.", componentId);
            if (addedComponents)
                addedComponents->push_back(object);
            tables.setComponent(componentId, object);
            if (auto path = object->absolutePath()) {
                std::string key = ns::lowercaseString(*path);
                // Nodes and components share one path table, so a component is also refused when a
                // node already sits at its path.
                if (tables.paths().count(key))
                    return fail(withError, VoruzaDCXErrorDuplicatePath,
                                "Component with absolute path %@ already exists.", key);
                tables.setPath(key, VoruzaDCXPathEntry{nullptr, object});
            }
        }
    }
    return true;
}

// Passing the current count as the index appends the node and stays within the range check of the
// core method.
VoruzaDCXManifest::NodePtr VoruzaDCXManifest::addChild(const NodePtr& node, ns::ErrorPtr* withError)
{
    return insertChild(node, rootNode_->dict(), childCount(*rootNode_->dict()), "/", withError);
}

VoruzaDCXManifest::NodePtr VoruzaDCXManifest::addChild(const NodePtr& node, const NodePtr& toParent,
                                                       ns::ErrorPtr* withError)
{
    requireArgument(toParent, "parent");
    // The parent is looked up by id in this manifest, so the caller's object may be an older view.
    // What gets edited is the dictionary found in the tree, and the path for the new child is
    // worked out from that dictionary too.
    std::optional<std::string> parentId = toParent->nodeId();
    ns::DictionaryPtr parent = parentId ? findNodeById(*parentId) : nullptr;
    if (!parent)
        ns::raise(ns::kInternalInconsistencyException, "Parent node with id %@ could not be found in manifest.",
                  {orNull(parentId)});
    return insertChild(node, parent, childCount(*parent), parentPathForDescendantsOf(nodeObjectForDict(*parent).get()),
                       withError);
}

VoruzaDCXManifest::NodePtr VoruzaDCXManifest::insertChild(const NodePtr& node, unsigned long atIndex,
                                                          ns::ErrorPtr* withError)
{
    return insertChild(node, rootNode_->dict(), atIndex, "/", withError);
}

VoruzaDCXManifest::NodePtr VoruzaDCXManifest::insertChild(const NodePtr& node, const NodePtr& parent,
                                                          unsigned long atIndex, ns::ErrorPtr* withError)
{
    requireArgument(parent, "parent");
    std::optional<std::string> parentId = parent->nodeId();
    ns::DictionaryPtr parentDict = parentId ? findNodeById(*parentId) : nullptr;
    // An unknown parent raises instead of filling in the error, unlike a duplicate id or path,
    // which the core method reports.
    if (!parentDict)
        ns::raise(ns::kInternalInconsistencyException, "Parent node with id %@ could not be found in manifest.",
                  {orNull(parentId)});
    return insertChild(node, parentDict, atIndex, parentPathForDescendantsOf(nodeObjectForDict(*parentDict).get()),
                       withError);
}

// Id, path and index are all checked before the tree is touched, so a refusal or an exception
// leaves the manifest unchanged. The dictionary given has to be one from the tree, and the parent
// path has to belong to it.
VoruzaDCXManifest::NodePtr VoruzaDCXManifest::insertChild(const NodePtr& node, const ns::DictionaryPtr& in,
                                                          unsigned long at, const std::string& withParentPath,
                                                          ns::ErrorPtr* withError)
{
    requireArgument(node, "node");
    std::string id = requireNodeId(*node);
    if (allChildren_.count(id))
        return fail(withError, VoruzaDCXErrorDuplicateId, "Duplicate node id: %@", id), nullptr;
    std::optional<std::string> key;
    std::optional<std::string> path = node->path();
    // A node without a path, or with just "/", claims no entry in the path table. Otherwise a
    // parent path "/img" and a node path "Icons" give the key "/img/icons".
    if (path && *path != "/") {
        key = ns::lowercaseString(ns::path::appendingComponent(withParentPath, *path));
        if (absolutePaths_.count(*key))
            return fail(withError, VoruzaDCXErrorDuplicatePath, "Duplicate absolute path: %@", *key), nullptr;
    }
    // An index equal to the count is allowed and means append.
    if (at > childCount(*in))
        ns::raise(ns::kRangeException, "Index %ul is out of bounds", {at});

    // The manifest keeps its own deep copy, so later changes to the caller's node do not reach the
    // document.
    ns::DictionaryPtr copy = VoruzaStorageCopyUtils::deepMutableCopyOfDictionary(node->dict());
    insertInto(*in, copy, at);
    // The count now includes the new child, so count minus one is the last position. Inserting at
    // 2 into two children gives a count of 3 and notes index 2.
    notePlace(nodePlaces_, id, *in, std::min<std::size_t>(at, childCount(*in) - 1));
    NodePtr object = VoruzaDCXManifestNode::nodeFromDictionary(copy, mutableSelf(), withParentPath);
    allChildren_[id] = object;
    if (key)
        absolutePaths_[*key] = VoruzaDCXPathEntry{object, nullptr};
    markAsModifiedAndDirty();
    return object;
}

// Replaces the node's own keys while its children and components stay those of the manifest; lists
// in the given node are ignored. The node is found by id, and the tables are rebuilt below it when
// its path changes.
VoruzaDCXManifest::NodePtr VoruzaDCXManifest::updateChild(const NodePtr& node, ns::ErrorPtr* withError)
{
    requireArgument(node, "node");
    std::string id = requireNodeId(*node);
    if (id == rootNode_->nodeId()) {
        if (node->path() != "/")
            ns::raise(ns::kInvalidArgumentException, "Cannot update the path of the root node");
        ns::DictionaryPtr copy = copyOfOwnKeys(*node->dict());
        // A root has no path of its own; "/" is what it reports, not a key it keeps.
        copy->removeObjectForKey(VoruzaDCXPathManifestKey);
        copyChildrenAndComponentsTo(*copy, *rootNode_->dict());
        rootNode_ = VoruzaDCXMutableManifestNode::rootNodeFromDict(copy, mutableSelf());
        // Both entries have to follow the new root object, or lookups by id and by "/" would go on
        // returning the old one.
        allChildren_[id] = rootNode_;
        absolutePaths_["/"] = VoruzaDCXPathEntry{rootNode_, nullptr};
        markAsModifiedAndDirty();
        return rootNode_;
    }

    long index = VoruzaDCXNotFound;
    ns::DictionaryPtr parent = findParentOfNodeById(id, &index);
    if (!parent)
        ns::raise(ns::kInternalInconsistencyException, "Child node with id %@ could not be found in manifest.", {id});
    // The dictionary now in the tree is the source of the lists and of the old path to compare
    // with.
    ns::DictionaryPtr current = childArray(*parent)->objectAtIndex(std::size_t(index)).dictionary();
    ns::DictionaryPtr copy = copyOfOwnKeys(*node->dict());
    copyChildrenAndComponentsTo(*copy, *current);
    NodePtr object = VoruzaDCXManifestNode::nodeFromDictionary(
        copy, mutableSelf(), parentPathForDescendantsOf(nodeObjectForDict(*parent).get()));

    // A missing path is accepted here. A malformed one is refused while tree and tables are still
    // untouched.
    std::optional<std::string> newPath = stringForKey(*copy, VoruzaDCXPathManifestKey);
    if (newPath && !VoruzaDCXUtils::isValidPath(newPath))
        return fail(withError, VoruzaDCXErrorInvalidPath, "Invalid path: %@", *newPath), nullptr;

    // This comparison respects case, unlike the path keys. Changing "a" to "A" therefore counts as
    // a change, and it succeeds because the old key is erased before the new one is checked.
    bool pathChanged = newPath != stringForKey(*current, VoruzaDCXPathManifestKey);
    if (pathChanged) {
        // A new path shifts the absolute path of everything below the node. Renaming "a" to "b"
        // above a component "x.png" replaces "/a" and "/a/x.png" with "/b" and "/b/x.png". The old
        // entries go first, since the unchanged ids would otherwise be refused as duplicates.
        auto old = allChildren_.find(id);
        NodePtr oldObject =
            old != allChildren_.end()
                ? old->second
                : VoruzaDCXManifestNode::nodeFromDictionary(current, mutableSelf(), object->parentPath());
        TableEdits tables(*this, TableEdits::Undo::Kept);
        removeSubtreeOf(oldObject, *current, tables, nullptr);
        // On refusal the early return destroys the uncommitted edits, which restores the tables;
        // the tree has not been changed yet.
        if (!recursivelyAddNode(object, copy, false, tables, nullptr, nullptr, withError))
            return nullptr;
        tables.commit();
    }

    // The tree is changed only once the tables have accepted the update.
    childArray(*parent)->replaceObjectAtIndex(std::size_t(index), copy);
    // With the same path, ids and paths below the node still hold, so just the node's own entries
    // need the new object.
    if (!pathChanged) {
        allChildren_[id] = object;
        if (auto path = object->absolutePath())
            absolutePaths_[ns::lowercaseString(*path)] = VoruzaDCXPathEntry{object, nullptr};
    }
    markAsModifiedAndDirty();
    return object;
}

VoruzaDCXManifest::NodePtr VoruzaDCXManifest::insertChild(
    const NodePtr& node, const ManifestPtr& fromManifest, const NodePtr& parent, unsigned long atIndex,
    bool replaceExisting, const std::optional<std::string>& newPath, bool forceNewIds, ComponentList* addedComponents,
    std::vector<std::string>* addedComponentOrgIds, ComponentList* removedComponents, ns::ErrorPtr* withError)
{
    requireArgument(node, "node");
    requireArgument(fromManifest, "manifest");
    if (newPath && !VoruzaDCXUtils::isValidPath(newPath))
        ns::raise(ns::kInvalidArgumentException, "Invalid path: %@", {*newPath});
    // The node serves as an id to look up in the other manifest; the content comes from that
    // manifest's tree.
    std::optional<std::string> sourceId = node->nodeId();
    ns::DictionaryPtr source = sourceId ? fromManifest->findNodeById(*sourceId) : nullptr;
    if (!source)
        ns::raise(ns::kInternalInconsistencyException, "Couldn't find node.");

    // Ids, paths and component states may be rewritten below, and working on a copy keeps the
    // other manifest unchanged.
    ns::DictionaryPtr copy = VoruzaStorageCopyUtils::deepMutableCopyOfDictionary(source);
    // A new path makes this a separate node, so the top gets a new id here and its descendants get
    // theirs in recursivelyAddNode. With forceNewIds alone the top keeps its id.
    if (newPath) {
        copy->setObject(*newPath, VoruzaDCXPathManifestKey);
        copy->setObject(VoruzaStorageUtils::generateUuid(), VoruzaDCXIdManifestKey);
    }
    std::string id = stringForKey(*copy, VoruzaDCXIdManifestKey).value_or("");
    auto found = allChildren_.find(id);
    NodePtr existing = found != allChildren_.end() ? found->second : nullptr;

    ns::DictionaryPtr target;
    NodePtr parentObject;
    long existingIndex = VoruzaDCXNotFound;
    // When replacing, parent and atIndex are not used: the copy takes the position of the node
    // that has the same id. The root has no parent to hold a replacement, so it raises.
    if (replaceExisting) {
        if (!existing)
            ns::raise(ns::kInternalInconsistencyException, "Couldn't find existing node.");
        target = existing->isRoot() ? nullptr : findParentOfNodeById(id, &existingIndex);
        if (!target)
            ns::raise(ns::kInternalInconsistencyException, "Can't find existing parent");
    } else {
        if (existing)
            return fail(withError, VoruzaDCXErrorDuplicateId, "Child node with id %@ already exists.", id), nullptr;
        // A given parent is resolved by id in this manifest, while nil means the root.
        if (parent) {
            std::optional<std::string> parentId = parent->nodeId();
            target = parentId ? findNodeById(*parentId) : nullptr;
        } else {
            target = rootNode_->dict();
        }
        if (!target)
            ns::raise(ns::kInternalInconsistencyException, "Can't find new parent");
    }
    parentObject = nodeObjectForDict(*target);
    NodePtr object =
        VoruzaDCXManifestNode::nodeFromDictionary(copy, mutableSelf(), parentPathForDescendantsOf(parentObject.get()));
    // The path may be held by the node about to be replaced, since that entry is erased first.
    // Another holder, a component included, means a refusal before the tables are edited.
    if (auto path = object->absolutePath()) {
        std::string key = ns::lowercaseString(*path);
        auto entry = absolutePaths_.find(key);
        if (entry != absolutePaths_.end() && !(existing && entry->second.node == existing))
            return fail(withError, VoruzaDCXErrorDuplicatePath, "Child node with absolute path %@ already exists.",
                        key),
                   nullptr;
    }

    // Gathered apart and handed over only on success, so a refused insert leaves the caller's lists alone; the
    // tables' edits are taken back.
    TableEdits tables(*this, TableEdits::Undo::Kept);
    ComponentList removed, added;
    std::vector<std::string> orgIds;
    // The old subtree has to leave the tables before the copy enters, because the two may share
    // ids and paths.
    if (replaceExisting)
        recursivelyRemoveNode(existing, tables, &removed);
    if (!recursivelyAddNode(object, copy, newPath || forceNewIds, tables, &added, &orgIds, withError))
        return nullptr;
    tables.commit();

    // The tree has not changed since existingIndex was looked up, so the index is still valid. On
    // the other branch an index past the end appends instead of raising.
    if (replaceExisting)
        childArray(*target)->replaceObjectAtIndex(std::size_t(existingIndex), copy);
    else
        insertInto(*target, copy, atIndex);
    markAsModifiedAndDirty();

    // An added component the table held before can only be one the replaced subtree held: any other would have
    // been refused as a repeated id.
    std::unordered_set<std::string> heldBefore;
    for (const auto& component : removed)
        if (auto componentId = component->componentId())
            heldBefore.insert(*componentId);
    // Runs before new source hrefs are set. A component id found in both the old and the new
    // subtree is skipped by the next loop, so it is left without one.
    for (const auto& component : removed)
        setSourceHref(std::nullopt, *component);
    const ComponentTable& theirs = fromManifest->allComponents();
    for (std::size_t i = 0; i < added.size() && i < orgIds.size(); ++i) {
        if (heldBefore.count(added[i]->componentId().value_or("")))
            continue;
        // Matched by the id in the other manifest, since the added component may have received a
        // new one. Without a match no source href is taken over.
        auto counterpart = theirs.find(orgIds[i]);
        if (counterpart != theirs.end())
            updateSourceHrefOfComponent(*added[i], *counterpart->second, *fromManifest);
    }
    // Results are appended, so a caller can gather several inserts in the same lists.
    if (addedComponents)
        addedComponents->insert(addedComponents->end(), added.begin(), added.end());
    if (addedComponentOrgIds)
        addedComponentOrgIds->insert(addedComponentOrgIds->end(), orgIds.begin(), orgIds.end());
    if (removedComponents)
        removedComponents->insert(removedComponents->end(), removed.begin(), removed.end());
    return allChildren_[id];
}

VoruzaDCXManifest::NodePtr VoruzaDCXManifest::moveChild(const NodePtr& node, const NodePtr& toParent,
                                                        unsigned long toIndex, ns::ErrorPtr* withError)
{
    requireArgument(node, "node");
    requireArgument(toParent, "parent");
    // The root is recognised by its object or by its id, so a separate object bearing the root's
    // id is refused too.
    if (node->isRoot() || node->nodeId() == rootNode_->nodeId())
        ns::raise(ns::kInvalidArgumentException, "Root Node cannot be moved");
    std::optional<std::string> parentId = toParent->nodeId();
    ns::DictionaryPtr target = parentId ? findNodeById(*parentId) : nullptr;
    if (!target)
        ns::raise(ns::kInternalInconsistencyException, "Parent node with id %@ could not be found.",
                  {orNull(parentId)});
    return moveChild(node, target, toIndex, withError);
}

VoruzaDCXManifest::NodePtr VoruzaDCXManifest::moveChild(const NodePtr& node, unsigned long toIndex,
                                                        ns::ErrorPtr* withError)
{
    return moveChild(node, NodePtr(rootNode_), toIndex, withError);
}

// Moves the live dictionary itself, so ids and contents stay the same and just the paths can
// change. The target has to be a dictionary of this manifest's tree.
VoruzaDCXManifest::NodePtr VoruzaDCXManifest::moveChild(const NodePtr& node, const ns::DictionaryPtr& to,
                                                        unsigned long at, ns::ErrorPtr* withError)
{
    requireArgument(node, "node");
    requireArgument(to, "parent");
    std::string id = requireNodeId(*node);
    long index = VoruzaDCXNotFound;
    ns::DictionaryPtr parent = node->isRoot() ? nullptr : findParentOfNodeById(id, &index);
    if (!parent)
        ns::raise(ns::kInternalInconsistencyException, "Couldn't find the specified node to move");
    ns::DictionaryPtr dict = childArray(*parent)->objectAtIndex(std::size_t(index)).dictionary();
    // Under itself the subtree would leave the tree, and with it every component the tables still list.
    if (isWithin(*dict, to.get()))
        ns::raise(ns::kInvalidArgumentException, "Node cannot be moved into its own subtree");
    // Checked before anything moves: a late refusal would have lost the subtree.
    std::size_t available = childCount(*to) - (to == parent ? 1 : 0);
    // The node is not counted when it stays under its parent. Among three siblings it may go to 0,
    // 1 or 2, where 2 is last; under another parent with three children, 0 to 3 are allowed.
    if (at > available)
        ns::raise(ns::kRangeException, "Index %ul is out of bounds", {at});

    NodePtr result = node;
    // Reordering under the same parent changes no id and no path, so the tables are left alone and
    // the caller's own node is returned.
    if (to != parent) {
        auto current = allChildren_.find(id);
        NodePtr currentObject = current != allChildren_.end() ? current->second : node;
        // The new parent's object is taken while the tables still hold the subtree unmoved.
        const std::string below = parentPathForDescendantsOf(nodeObjectForDict(*to).get());
        // The new parent may already hold the same path: moving "/a/x" under "/b" is refused if
        // "/b/x" exists. The kept edits then put the old entries back, and the tree has not been
        // touched.
        TableEdits tables(*this, TableEdits::Undo::Kept);
        removeSubtreeOf(currentObject, *dict, tables, nullptr);
        NodePtr object = VoruzaDCXManifestNode::nodeFromDictionary(dict, mutableSelf(), below);
        if (!recursivelyAddNode(object, dict, false, tables, nullptr, nullptr, withError))
            return nullptr;
        tables.commit();
        result = object;
    }
    // Removal comes first because the target index counts without the node. Moving A to 2 in A, B,
    // C leaves B, C and then gives B, C, A. The local pointer keeps the subtree alive in between.
    childArray(*parent)->removeObjectAtIndex(std::size_t(index));
    insertInto(*to, dict, at);
    markAsModifiedAndDirty();
    return result;
}

// Takes the whole subtree out of tree and tables and appends its components to the given list. The
// node returned is the caller's own object, which the manifest no longer lists.
VoruzaDCXManifest::NodePtr VoruzaDCXManifest::removeChild(const NodePtr& node, ComponentList* removedComponents)
{
    requireArgument(node, "node");
    if (node->isRoot() || node->nodeId() == rootNode_->nodeId())
        ns::raise(ns::kInvalidArgumentException, "Root Node cannot be removed");
    std::string id = requireNodeId(*node);
    long index = VoruzaDCXNotFound;
    ns::DictionaryPtr parent = findParentOfNodeById(id, &index);
    if (!parent)
        ns::raise(ns::kInternalInconsistencyException, "Child node with id %@ could not be found.", {id});
    auto children = childArray(*parent);
    ns::DictionaryPtr dict = children->objectAtIndex(std::size_t(index)).dictionary();
    auto current = allChildren_.find(id);
    NodePtr object = current != allChildren_.end() ? current->second : node;
    // Nothing after this point can be refused, so no undo is kept.
    TableEdits tables(*this, TableEdits::Undo::Dropped);
    removeSubtreeOf(object, *dict, tables, removedComponents);
    children->removeObjectAtIndex(std::size_t(index));
    // An emptied list is dropped along with its key, the same result that removeAllChildrenAt
    // leaves.
    if (children->count() == 0)
        parent->removeObjectForKey(VoruzaDCXChildrenManifestKey);
    markAsModifiedAndDirty();
    return node;
}

// The root itself and the components directly in it stay.
void VoruzaDCXManifest::removeAllChildrenWithRemovedComponents(ComponentList* removedComponents)
{
    removeAllChildrenAt(rootNode_->dict(), removedComponents);
}

void VoruzaDCXManifest::removeAllChildrenFromParent(const NodePtr& node, ComponentList* removedComponents)
{
    requireArgument(node, "node");
    std::optional<std::string> id = node->nodeId();
    // A node that is not in the tree is quietly ignored here, whereas removeChild raises.
    if (ns::DictionaryPtr dict = id ? findNodeById(*id) : nullptr)
        removeAllChildrenAt(dict, removedComponents);
}

void VoruzaDCXManifest::removeAllChildrenAt(const ns::DictionaryPtr& node, ComponentList* removedComponents)
{
    auto children = childArray(*node);
    // Without a child list nothing changes, and the manifest is not marked as modified.
    if (!children)
        return;
    std::string below = parentPathForDescendantsOf(nodeObjectForDict(*node).get());
    TableEdits tables(*this, TableEdits::Undo::Dropped);
    // The loop edits the tables and not the array it walks; the list leaves the tree in one step
    // afterwards, so no index shifts on the way.
    for (const auto& value : *children) {
        auto child = value.dictionary();
        if (!child)
            continue;
        auto childId = stringForKey(*child, VoruzaDCXIdManifestKey);
        auto it = childId ? allChildren_.find(*childId) : allChildren_.end();
        NodePtr object = it != allChildren_.end()
                             ? it->second
                             : VoruzaDCXManifestNode::nodeFromDictionary(child, mutableSelf(), below);
        removeSubtreeOf(object, *child, tables, removedComponents);
    }
    node->removeObjectForKey(VoruzaDCXChildrenManifestKey);
    markAsModifiedAndDirty();
}

// The manifest's tree walks, lookup tables and integrity check.
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"

#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/dcx/manifest/VoruzaDCXDictionaryAccess.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/text/StringEncoding.h"

#include <algorithm>
#include <set>
#include <unordered_set>

using voruzadcx::orNull;
using voruzadcx::stringForKey;

namespace {

// Null when the node has no such list or the value is not an array. The array is the one in the
// tree, not a copy.
ns::ArrayPtr childrenOfDict(const ns::Dictionary& node)
{
    return node.objectForKey(VoruzaDCXChildrenManifestKey).array();
}

ns::ArrayPtr componentsOfDict(const ns::Dictionary& node)
{
    return node.objectForKey(VoruzaDCXComponentsManifestKey).array();
}

// The id of a tree dictionary, giving it a new one when it has none (or one that is not text).
std::string ensureId(ns::Dictionary& dict)
{
    // Building the tables can therefore change the manifest itself: a missing or non-text id is
    // replaced in the tree dictionary, so the tables and the tree agree on it.
    if (auto id = stringForKey(dict, VoruzaDCXIdManifestKey))
        return *id;
    std::string id = VoruzaStorageUtils::generateUuid();
    dict.setObject(id, VoruzaDCXIdManifestKey);
    return id;
}

// Searches below the node, depth first, and returns the first match in document order. The
// starting node itself is not compared, so callers check the root's id separately. A child without
// a text id cannot match, but its descendants are still searched.
ns::DictionaryPtr findNode(const ns::Dictionary& node, const std::string& id)
{
    if (auto children = childrenOfDict(node)) {
        for (const auto& value : *children) {
            auto child = value.dictionary();
            if (!child)
                continue;
            if (stringForKey(*child, VoruzaDCXIdManifestKey) == id)
                return child;
            if (auto found = findNode(*child, id))
                return found;
        }
    }
    return nullptr;
}

// Compares all direct children before going deeper, and returns the dictionary whose list holds
// the match. The index is written only on success, so a failed search leaves the caller's value
// alone.
ns::DictionaryPtr findParentOfNode(const ns::DictionaryPtr& node, const std::string& id, long* index)
{
    auto children = childrenOfDict(*node);
    if (!children)
        return nullptr;
    long at = VoruzaDCXManifest::indexOfChildWithId(id, *children);
    if (at != VoruzaDCXNotFound) {
        if (index)
            *index = at;
        return node;
    }
    for (const auto& value : *children)
        if (auto child = value.dictionary())
            if (auto found = findParentOfNode(child, id, index))
                return found;
    return nullptr;
}

ns::DictionaryPtr findNodeOfComponent(const ns::DictionaryPtr& node, const std::string& id, long* index)
{
    // The node's own components come first, then each child's subtree. The index refers to the
    // component list of the returned node.
    if (auto components = componentsOfDict(*node)) {
        long at = VoruzaDCXManifest::indexOfComponentWithId(id, *components);
        if (at != VoruzaDCXNotFound) {
            if (index)
                *index = at;
            return node;
        }
    }
    if (auto children = childrenOfDict(*node))
        for (const auto& value : *children)
            if (auto child = value.dictionary())
                if (auto found = findNodeOfComponent(child, id, index))
                    return found;
    return nullptr;
}

// Every edit of a component walks the tree through here, so the ids are compared where they lie.
bool hasId(const ns::Dictionary& dict, const std::string& id)
{
    // A missing id, or one that is not text, gives a null pointer and counts as no match.
    const std::string* own = dict.objectForKey(VoruzaDCXIdManifestKey).string();
    return own && *own == id;
}

// Returns the first match as a real array position. Entries that are not dictionaries are passed
// over but still counted, so the result can be used directly on the same array.
long indexWithId(const std::string& id, const ns::Array& in)
{
    for (std::size_t i = 0; i < in.count(); ++i)
        if (const ns::Dictionary* dict = in[i].dictionary().get())
            if (hasId(*dict, id))
                return long(i);
    return VoruzaDCXNotFound;
}

// Counts the nodes that come before the wanted one when each parent is visited ahead of its
// children; the starting node is not counted. For a root with children A and C, where A holds B,
// the positions are A = 0, B = 1 and C = 2. The counter means something only when the result is
// true.
bool absoluteIndexWalk(const ns::Dictionary& node, const std::string& id, long& counter)
{
    if (auto children = childrenOfDict(node)) {
        for (const auto& value : *children) {
            auto child = value.dictionary();
            if (!child)
                continue;
            if (stringForKey(*child, VoruzaDCXIdManifestKey) == id)
                return true;
            ++counter;
            if (absoluteIndexWalk(*child, id, counter))
                return true;
        }
    }
    return false;
}

std::string describe(const VoruzaDCXPathEntry* entry)
{
    // An entry holds either a node or a component, so once the empty case is out of the way the
    // one that is set can be described.
    if (!entry || entry->empty())
        return "(null)";
    return entry->node ? entry->node->description() : entry->component->description();
}

} // namespace

// Rebuilds every lookup table from the tree and needs rootNode_ to be set. The repeat flags are
// reset along with the tables, so ids that have since become unique bring back the quick lookups
// in placedParent.
void VoruzaDCXManifest::buildHashes()
{
    allComponents_.clear();
    absolutePaths_.clear();
    allChildren_.clear();
    componentPlaces_.clear();
    nodePlaces_.clear();
    idsRepeat_ = false;
    repeatedNodeId_.reset();
    recursiveBuildHashesFrom(*rootNode_->dict(), "/");
    // Must come before the root is stored below: at this point an entry under the composite id can
    // only come from a descendant with the same id. The root then takes over that entry. An
    // earlier repeated id is kept, so repeatedNodeId_ names the first one found.
    if (allChildren_.count(compositeId())) {
        idsRepeat_ = true;
        if (!repeatedNodeId_)
            repeatedNodeId_ = compositeId();
    }
    // The recursion records descendants only, so the root and its path "/" are added by hand.
    allChildren_[compositeId()] = rootNode_;
    absolutePaths_["/"] = VoruzaDCXPathEntry{rootNode_, nullptr};
}

void VoruzaDCXManifest::recursiveBuildHashesFrom(const ns::Dictionary& node, const std::string& parentPath)
{
    // The tables own the components and nodes, so these are given a weak pointer to the manifest
    // rather than one that would keep it alive in a cycle.
    std::weak_ptr<VoruzaDCXManifest> self = weak_from_this();
    const std::string nodeId = stringForKey(node, VoruzaDCXIdManifestKey).value_or(std::string());
    if (auto components = componentsOfDict(node)) {
        std::size_t index = 0;
        for (const auto& value : *components) {
            auto dict = value.dictionary();
            if (!dict) {
                // Skipped entries still advance the index, since a place must be the position in
                // the actual array.
                ++index;
                continue;
            }
            std::string id = ensureId(*dict);
            // emplace stands on the left of || so that it runs even after a repeat has been seen.
            // It keeps the first place for an id, while allComponents_ below keeps the last
            // component; idsRepeat_ stops lookups from relying on such places.
            idsRepeat_ = !componentPlaces_.emplace(id, TreePlace{nodeId, index++}).second || idsRepeat_;
            auto component = VoruzaDCXComponent::componentFromDictionary(dict, self, parentPath);
            allComponents_[id] = component;
            // Paths are stored in lower case, so lookups ignore case. "/Images/a.png" and
            // "/images/A.png" share one entry, and the one written last holds it.
            if (auto path = component->absolutePath())
                absolutePaths_[ns::lowercaseString(*path)] = VoruzaDCXPathEntry{nullptr, component};
        }
    }
    if (auto children = childrenOfDict(node)) {
        std::size_t index = 0;
        for (const auto& value : *children) {
            auto dict = value.dictionary();
            if (!dict) {
                ++index;
                continue;
            }
            std::string id = ensureId(*dict);
            // Node ids and component ids are tracked apart, so a node and a component with the
            // same id do not count as a repeat.
            if (!nodePlaces_.emplace(id, TreePlace{nodeId, index++}).second) {
                idsRepeat_ = true;
                if (!repeatedNodeId_)
                    repeatedNodeId_ = id;
            }
            auto child = VoruzaDCXManifestNode::nodeFromDictionary(dict, self, parentPath);
            allChildren_[id] = child;
            // A node without a path adds no level: its descendants are built with the path of the
            // node above. Below "/a", a component "b.txt" inside such a node is found at
            // "/a/b.txt".
            if (auto path = child->absolutePath()) {
                absolutePaths_[ns::lowercaseString(*path)] = VoruzaDCXPathEntry{child, nullptr};
                recursiveBuildHashesFrom(*dict, *path);
            } else {
                recursiveBuildHashesFrom(*dict, parentPath);
            }
        }
    }
}

// Follows the same rule as recursiveBuildHashesFrom, so objects made on demand get the parent path
// that the table objects have. A node at "/a/b" gives "/a/b"; one without a path gives its own
// parent path.
std::string VoruzaDCXManifest::parentPathForDescendantsOf(const VoruzaDCXManifestNode* node) const
{
    if (!node || node->isRoot())
        return "/";
    if (auto path = node->absolutePath())
        return *path;
    return node->parentPath();
}

std::shared_ptr<VoruzaDCXComponent> VoruzaDCXManifest::componentWithAbsolutePath(const std::string& path) const
{
    // An entry for a node has no component, so a path that leads to a node answers null here, as
    // an unknown path does.
    auto it = absolutePaths_.find(ns::lowercaseString(path));
    return it == absolutePaths_.end() ? nullptr : it->second.component;
}

std::shared_ptr<VoruzaDCXManifestNode> VoruzaDCXManifest::childWithAbsolutePath(const std::string& path) const
{
    // The counterpart for nodes: a component's path answers null, and "/" answers the root.
    auto it = absolutePaths_.find(ns::lowercaseString(path));
    return it == absolutePaths_.end() ? nullptr : it->second.node;
}

VoruzaDCXManifest::ComponentList VoruzaDCXManifest::components() const
{
    return componentsOfChild(*rootNode_);
}

VoruzaDCXManifest::ComponentList VoruzaDCXManifest::componentsOfChild(const VoruzaDCXManifestNode& node) const
{
    ComponentList out;
    std::optional<std::string> id = node.nodeId();
    // The node is looked up by id, and the list is read from this manifest's own entry rather than
    // from the object passed in. An id this manifest does not know gives an empty list.
    auto it = id ? allChildren_.find(*id) : allChildren_.end();
    if (it == allChildren_.end())
        return out;
    const auto& held = it->second;
    std::string parentPath = parentPathForDescendantsOf(held.get());
    // Each call makes new component objects over the tree's dictionaries; they are not the objects
    // held in allComponents_.
    if (auto components = componentsOfDict(*held->dict()))
        for (const auto& value : *components)
            out.push_back(VoruzaDCXComponent::componentFromDictionary(value.dictionary(), mutableSelf(), parentPath));
    return out;
}

VoruzaDCXManifest::NodeList VoruzaDCXManifest::children() const
{
    return childrenOf(*rootNode_);
}

VoruzaDCXManifest::NodeList VoruzaDCXManifest::childrenOf(const VoruzaDCXManifestNode& node) const
{
    NodeList out;
    // Works as componentsOfChild does: resolved by id, with new node objects on every call.
    std::optional<std::string> id = node.nodeId();
    auto it = id ? allChildren_.find(*id) : allChildren_.end();
    if (it == allChildren_.end())
        return out;
    const auto& held = it->second;
    std::string parentPath = parentPathForDescendantsOf(held.get());
    if (auto children = childrenOfDict(*held->dict()))
        for (const auto& value : *children)
            out.push_back(VoruzaDCXManifestNode::nodeFromDictionary(value.dictionary(), mutableSelf(), parentPath));
    return out;
}

void VoruzaDCXManifest::componentsDescendedFromParent(const VoruzaDCXManifestNode& node, ComponentList& intoArray) const
{
    // Appends to the caller's list without clearing it, the node's own components first and then
    // each child's subtree. Unlike componentsOfChild, it hands out the objects held in
    // allComponents_ and leaves out components that are not in that table.
    if (auto components = componentsOfDict(*node.dict())) {
        for (const auto& value : *components) {
            auto dict = value.dictionary();
            auto id = dict ? stringForKey(*dict, VoruzaDCXIdManifestKey) : std::nullopt;
            auto it = id ? allComponents_.find(*id) : allComponents_.end();
            if (it != allComponents_.end())
                intoArray.push_back(it->second);
        }
    }
    if (auto children = childrenOfDict(*node.dict())) {
        for (const auto& value : *children) {
            auto dict = value.dictionary();
            auto id = dict ? stringForKey(*dict, VoruzaDCXIdManifestKey) : std::nullopt;
            auto it = id ? allChildren_.find(*id) : allChildren_.end();
            // A child missing from the table is skipped together with everything below it.
            if (it == allChildren_.end())
                continue;
            // A child that shares an ancestor's id (the composite's, say) would send the walk back up
            // for ever: below here the walk follows the tree itself.
            if (it->second->dict() == dict)
                componentsDescendedFromParent(*it->second, intoArray);
            else
                componentsDescendedFromParent(*VoruzaDCXManifestNode::nodeFromDictionary(dict, {}, std::string()),
                                              intoArray);
        }
    }
}

std::shared_ptr<VoruzaDCXManifestNode>
VoruzaDCXManifest::findParentOfComponent(const VoruzaDCXComponent& component) const
{
    std::optional<std::string> id = component.componentId();
    if (!id)
        return nullptr;
    ns::DictionaryPtr parent = findNodeOfComponentById(*id);
    if (!parent)
        return nullptr;
    // Compares dictionary identity, not ids, so the root is recognised even if a descendant
    // carries the same id.
    if (parent == rootNode_->dict())
        return rootNode_;
    auto it = allChildren_.find(stringForKey(*parent, VoruzaDCXIdManifestKey).value_or(std::string()));
    return it == allChildren_.end() ? nullptr : it->second;
}

std::shared_ptr<VoruzaDCXManifestNode> VoruzaDCXManifest::findParentOfChild(const VoruzaDCXManifestNode& node,
                                                                            long* foundIndex) const
{
    std::optional<std::string> id = node.nodeId();
    if (node.isRoot() || !id)
        return nullptr;
    // foundIndex receives the position in the parent's child list. It is filled in by the search,
    // before the parent's node object is looked up, so check the returned node and not the index
    // alone.
    ns::DictionaryPtr parent = findParentOfNodeById(*id, foundIndex);
    if (!parent)
        return nullptr;
    if (parent == rootNode_->dict())
        return rootNode_;
    auto it = allChildren_.find(stringForKey(*parent, VoruzaDCXIdManifestKey).value_or(std::string()));
    return it == allChildren_.end() ? nullptr : it->second;
}

void VoruzaDCXManifest::notePlace(std::unordered_map<std::string, TreePlace>& places, const std::string& id,
                                  const ns::Dictionary& parent, std::size_t index) const
{
    // A place names its parent by id, so nothing is recorded for a parent without one. The const
    // lookups call this and change the maps, so they are not pure reads of the manifest.
    if (auto parentId = stringForKey(parent, VoruzaDCXIdManifestKey))
        places[id] = TreePlace{*parentId, index};
}

// The dictionary the node table holds for the id, when it is still that node's: the table follows every edit.
ns::DictionaryPtr VoruzaDCXManifest::liveNodeDict(const std::string& nodeId) const
{
    // The composite id is answered with the root before the table is consulted.
    if (nodeId == compositeId())
        return rootNode_->dict();
    auto it = allChildren_.find(nodeId);
    if (it == allChildren_.end() || !it->second)
        return nullptr;
    ns::DictionaryPtr dict = it->second->dict();
    return dict && hasId(*dict, nodeId) ? dict : nullptr;
}

// Treats a stored place as a hint and checks it against the tree before using it. Null means only
// that the hint did not help, not that the id is absent; callers then search the whole tree.
ns::DictionaryPtr VoruzaDCXManifest::placedParent(std::unordered_map<std::string, TreePlace>& places,
                                                  const std::string& id, const char* listKey, long* index) const
{
    // There is one place per id, so with repeated ids it could point to a different occurrence
    // than the full search would.
    if (idsRepeat_)
        return nullptr;
    auto place = places.find(id);
    if (place == places.end())
        return nullptr;
    ns::DictionaryPtr parent = liveNodeDict(place->second.parentId);
    ns::ArrayPtr list = parent ? parent->objectForKey(listKey).array() : nullptr;
    if (!list)
        return nullptr;
    std::size_t at = place->second.index;
    // The slot is accepted only if it still holds the id. Say the place is index 2 and the sibling
    // at 0 was removed: the item is now at 1, the check at 2 fails, and the search below finds 1
    // and stores it for next time.
    if (at >= list->count() || !list->objectAtIndex(at).dictionary() ||
        !hasId(*list->objectAtIndex(at).dictionary(), id)) {
        // Moved within its parent (a sibling came or went): look there alone.
        long found = indexWithId(id, *list);
        if (found == VoruzaDCXNotFound)
            return nullptr;
        at = std::size_t(found);
        place->second.index = at;
    }
    if (index)
        *index = long(at);
    return parent;
}

ns::DictionaryPtr VoruzaDCXManifest::findNodeById(const std::string& nodeId) const
{
    // The root comes first because findNode does not compare its starting node. The table answers
    // most directly, and the tree search covers nodes it does not hold or whose entry no longer
    // matches.
    if (nodeId == compositeId())
        return rootNode_->dict();
    if (!idsRepeat_)
        if (auto dict = liveNodeDict(nodeId))
            return dict;
    return findNode(*rootNode_->dict(), nodeId);
}

ns::DictionaryPtr VoruzaDCXManifest::findParentOfNodeById(const std::string& nodeId, long* foundAtIndex) const
{
    if (auto parent = placedParent(nodePlaces_, nodeId, VoruzaDCXChildrenManifestKey, foundAtIndex))
        return parent;
    // The position goes into a local variable first, so foundAtIndex is written only when a parent
    // is found.
    long at = VoruzaDCXNotFound;
    ns::DictionaryPtr parent = findParentOfNode(rootNode_->dict(), nodeId, &at);
    if (parent) {
        // Recording the place lets the next lookup of a node that changed parent avoid the full
        // search. With repeated ids placedParent would ignore it, so none is stored.
        if (!idsRepeat_)
            notePlace(nodePlaces_, nodeId, *parent, std::size_t(at));
        if (foundAtIndex)
            *foundAtIndex = at;
    }
    return parent;
}

ns::DictionaryPtr VoruzaDCXManifest::findNodeOfComponentById(const std::string& componentId, long* foundAtIndex) const
{
    // Same scheme as findParentOfNodeById, with the component places and lists: hint first, full
    // search second, then the new place is recorded.
    if (auto parent = placedParent(componentPlaces_, componentId, VoruzaDCXComponentsManifestKey, foundAtIndex))
        return parent;
    long at = VoruzaDCXNotFound;
    ns::DictionaryPtr parent = findNodeOfComponent(rootNode_->dict(), componentId, &at);
    if (parent) {
        if (!idsRepeat_)
            notePlace(componentPlaces_, componentId, *parent, std::size_t(at));
        if (foundAtIndex)
            *foundAtIndex = at;
    }
    return parent;
}

long VoruzaDCXManifest::indexOfChildWithId(const std::string& nodeId, const ns::Array& in)
{
    return indexWithId(nodeId, in);
}

long VoruzaDCXManifest::indexOfComponentWithId(const std::string& componentId, const ns::Array& in)
{
    return indexWithId(componentId, in);
}

long VoruzaDCXManifest::absoluteIndexOf(const VoruzaDCXManifestNode& node) const
{
    std::optional<std::string> id = node.nodeId();
    // The root has no position among the nodes, and neither does a node that carries the composite
    // id. A node without an id cannot be looked for.
    if (node.isRoot() || !id || *id == compositeId())
        return VoruzaDCXNotFound;
    long counter = 0;
    return absoluteIndexWalk(*rootNode_->dict(), *id, counter) ? counter : VoruzaDCXNotFound;
}

namespace {

// Works on copies of the three tables and strikes out each entry the tree accounts for, so
// whatever remains at the end is in the tables but not in the tree. The manifest itself is not
// changed. The member order matters, because verifyIntegrityWithLogging fills the struct by
// position.
struct IntegrityWalk {
    VoruzaDCXManifest::NodeTable nodes;
    VoruzaDCXManifest::ComponentTable components;
    VoruzaDCXManifest::PathTable paths;
    std::unordered_set<std::string> seenNodes, seenComponents;
    std::vector<std::string> messages;

    void note(std::string_view format, std::initializer_list<ns::FormatArg> args)
    {
        messages.push_back(ns::format(format, args));
    }

    // currentPath is the parent path that objects directly below this node should have. Child
    // nodes are checked before the node's own components.
    void visit(const ns::Dictionary& node, const std::string& currentPath)
    {
        if (auto children = childrenOfDict(node)) {
            for (const auto& value : *children) {
                auto dict = value.dictionary();
                if (!dict)
                    continue;
                auto id = stringForKey(*dict, VoruzaDCXIdManifestKey);
                if (!id) {
                    note("Encountered a node without an id.", {});
                    // A node skipped here, or by the two checks that follow, is not descended
                    // into. Entries for its descendants then stay in the copied tables and may be
                    // reported later as not in the DOM, so one problem can produce several
                    // messages.
                    continue;
                }
                if (!seenNodes.insert(*id).second) {
                    note("Encountered node %@ a second time.", {*id});
                    continue;
                }
                auto it = nodes.find(*id);
                if (it == nodes.end()) {
                    note("Node %@ is not in cache", {*id});
                    continue;
                }
                // The shared pointer is copied before the erase, which would otherwise leave
                // nothing to check below.
                auto object = it->second;
                nodes.erase(it);
                if (object->isRoot())
                    note("Node %@ is root", {*id});
                if (object->parentPath() != currentPath)
                    note("Node %@ has the wrong parent path %@ (expected: %@)",
                         {*id, object->parentPath(), currentPath});
                if (auto path = object->path()) {
                    std::string expected = ns::path::appendingComponent(currentPath, *path);
                    std::string absolute = orNull(object->absolutePath());
                    if (absolute != expected)
                        note("Node %@ has the wrong absolute path %@ (expected: %@)", {*id, absolute, expected});
                    // Looked up under the path the tree implies, not the one the object reports.
                    // The entry must hold this very object; another node built from the same
                    // dictionary does not count.
                    auto entry = paths.find(ns::lowercaseString(expected));
                    const VoruzaDCXPathEntry* found = entry == paths.end() ? nullptr : &entry->second;
                    if (!found || found->node != object)
                        note("Node %@ does not match the node stored in the the absolutePaths lookup table (%@).",
                             {object->description(), describe(found)});
                    // found points into the table, so the entry is erased only after the messages
                    // that use it. A missing entry gives two messages, this one and the mismatch
                    // above.
                    if (!found)
                        note("Node %@'s absolute path %@ missing from cache.", {*id, expected});
                    else
                        paths.erase(entry);
                    visit(*dict, expected);
                } else {
                    // A node without a path has no path entry to check, and its descendants keep
                    // the current path, just as when the tables are built.
                    visit(*dict, currentPath);
                }
            }
        }
        if (auto list = componentsOfDict(node)) {
            for (const auto& value : *list) {
                auto dict = value.dictionary();
                if (!dict)
                    continue;
                auto id = stringForKey(*dict, VoruzaDCXIdManifestKey);
                if (!id) {
                    note("Encountered a component without an id.", {});
                    continue;
                }
                if (!seenComponents.insert(*id).second) {
                    note("Encountered component %@ a second time.", {*id});
                    continue;
                }
                auto it = components.find(*id);
                if (it == components.end()) {
                    note("Component %@ is not in cache", {*id});
                    continue;
                }
                auto object = it->second;
                components.erase(it);
                if (object->parentPath() != currentPath)
                    note("Component %@ has the wrong parent path %@ (expected: %@)",
                         {*id, object->parentPath(), currentPath});
                auto path = object->path();
                // A path is optional for a node but required for a component.
                if (!path) {
                    note("Component %@ doesn't have a path", {*id});
                    continue;
                }
                std::string absolute = orNull(object->absolutePath());
                std::string joined = ns::path::appendingComponent(currentPath, *path);
                if (absolute != joined)
                    note("Component %@ has the wrong absolute path %@ (expected: %@)", {*id, absolute, joined});
                // Unlike the node check, this uses the component's own absolute path and tests
                // only that an entry exists, not which object it holds.
                auto entry = paths.find(ns::lowercaseString(absolute));
                if (entry == paths.end())
                    note("Component %@'s absolute path %@ missing from cache.", {*id, absolute});
                else
                    paths.erase(entry);
            }
        }
    }
};

template <class Table> std::vector<std::string> sortedKeys(const Table& table)
{
    std::vector<std::string> keys;
    keys.reserve(table.size());
    for (const auto& entry : table)
        keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    return keys;
}

} // namespace

std::optional<std::vector<std::string>>
VoruzaDCXManifest::verifyIntegrityWithLogging(bool log, const std::optional<std::string>& withBranchName) const
{
    // Copies the tables, since the walk consumes them.
    IntegrityWalk walk{allChildren_, allComponents_, absolutePaths_, {}, {}, {}};
    // The walk visits only descendants of the root, so the root's own entries, which buildHashes
    // adds by hand, are taken out here. Otherwise they would be reported as left over.
    if (auto id = rootNode_->nodeId())
        walk.nodes.erase(*id);
    walk.paths.erase("/");

    if (!rootNode_->isRoot())
        walk.note("Root node must vahe isRoot flag set.", {});
    if (rootNode_->dict()->containsKey(VoruzaDCXPathManifestKey))
        walk.note("Root node must not have a path.", {});

    walk.visit(*rootNode_->dict(), "/");

    // The tables keep no order; sorting keeps the report the same from run to run.
    for (const auto& id : sortedKeys(walk.nodes))
        walk.note("Node %@ is in cache but not in DOM.", {id});
    for (const auto& id : sortedKeys(walk.components))
        walk.note("Component %@ is in cache but not in DOM.", {id});
    for (const auto& path : sortedKeys(walk.paths))
        walk.note("Path %@ is in cache but not in DOM.", {path});

    // No value means the tables and the tree agree; an empty list is not returned.
    if (walk.messages.empty())
        return std::nullopt;
    if (log) {
        // Counted before the header joins the list, so the header does not count itself. With
        // logging on, the returned list also begins with that header: two inconsistencies give
        // three entries, but two when log is false.
        long count = long(walk.messages.size());
        std::string header = withBranchName
                                 ? ns::format("Branch %@ of composite %@ shows %ld inconsistencies:",
                                              {*withBranchName, compositeId(), count})
                                 : ns::format("Manifest %@ shows %ld inconsistencies:", {compositeId(), count});
        walk.messages.insert(walk.messages.begin(), header);
        std::string joined;
        // The separator goes before every line except the first, which leaves the header at the
        // margin and indents the messages below it.
        for (std::size_t i = 0; i < walk.messages.size(); ++i) {
            if (i)
                joined += "\n   ";
            joined += walk.messages[i];
        }
        const std::string stars(50, '*');
        ns::logWarning(stars + "\n" + joined + "\n" + stars);
    }
    return walk.messages;
}

/*
 * Answers questions about a layered document stored as a tree of manifest nodes. A query takes a
 * shared reference to the branch from dcxBranch(), finds a parent node (a group's own or a fixed
 * root looked up by id) and wraps the children in newly made layer or comp objects. Image files
 * are found as components, through their relationship to a node. The branch pointer is the only
 * state; after setDcxBranch() swaps it, wrappers obtained earlier still hold the nodes they were
 * made from.
 */
#include "model/assets/psd/composites/VoruzaPSDCompositeBranch.h"

#include "model/assets/psd/layers/VoruzaPSDLayerComp.h"
#include "model/assets/psd/layers/VoruzaPSDLayerNode.h"
#include "model/assets/psd/composites/VoruzaPSDUtils.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXCompositeBranch.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifest.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"

VoruzaPSDCompositeBranch::VoruzaPSDCompositeBranch(std::shared_ptr<VoruzaDCXCompositeBranch> branch)
    : branch_(std::move(branch))
{
}

VoruzaPSDCompositeBranch::Ptr
VoruzaPSDCompositeBranch::psdCompositeBranchWithDCXBranch(std::shared_ptr<VoruzaDCXCompositeBranch> branch)
{
    return std::make_shared<VoruzaPSDCompositeBranch>(std::move(branch));
}

std::shared_ptr<VoruzaDCXCompositeBranch> VoruzaPSDCompositeBranch::dcxBranch() const
{
    // The pointer is copied under the lock and used after its release, so a caller's branch stays
    // alive even if setDcxBranch() replaces it meanwhile.
    std::lock_guard lock(branchMutex_);
    return branch_;
}

void VoruzaPSDCompositeBranch::setDcxBranch(std::shared_ptr<VoruzaDCXCompositeBranch> branch)
{
    std::lock_guard lock(branchMutex_);
    branch_ = std::move(branch);
}

std::optional<std::string> VoruzaPSDCompositeBranch::name() const
{
    auto branch = dcxBranch();
    return branch ? branch->name() : std::nullopt;
}

cg::Rect VoruzaPSDCompositeBranch::bounds() const
{
    auto branch = dcxBranch();
    return branch ? VoruzaPSDUtils::rectFromPSDBounds(branch->valueForKey(VoruzaPSDCompositePSDBoundsKey).dictionary())
                  : cg::Rect();
}

// Only the id of the applied comp is stored, so it is looked up here. An id that matches no comp
// gives null, the same answer as no applied comp.
VoruzaPSDCompositeBranch::CompPtr VoruzaPSDCompositeBranch::appliedLayerComp() const
{
    auto branch = dcxBranch();
    if (!branch)
        return nullptr;
    ns::Value id = branch->valueForKey(VoruzaPSDCompositeAppliedLayerCompKey);
    return id.isNull() ? nullptr : getLayerComp(id);
}

VoruzaPSDCompositeBranch::NodePtr VoruzaPSDCompositeBranch::getLayersRootNode() const
{
    auto branch = dcxBranch();
    return branch ? branch->getChildWithId(VoruzaPSDCompositeLayersNodeId) : nullptr;
}

VoruzaPSDCompositeBranch::NodePtr VoruzaPSDCompositeBranch::getLayerCompsRootNode() const
{
    auto branch = dcxBranch();
    return branch ? branch->getChildWithId(VoruzaPSDCompositeLayerCompsNodeId) : nullptr;
}

VoruzaPSDCompositeBranch::LayerPtr VoruzaPSDCompositeBranch::makeLayerNodeFromManifestNode(const NodePtr& node) const
{
    return std::make_shared<VoruzaPSDLayerNode>(node);
}

VoruzaPSDCompositeBranch::CompPtr VoruzaPSDCompositeBranch::makeLayerCompFromManifestNode(const NodePtr& node) const
{
    return std::make_shared<VoruzaPSDLayerComp>(node);
}

// Gives the first component with the relationship, in the order the branch lists them. A null node
// is accepted, so callers can pass a layer's node unchecked.
VoruzaPSDCompositeBranch::ComponentPtr VoruzaPSDCompositeBranch::getComponentOf(const NodePtr& node,
                                                                                const std::string& relationship) const
{
    auto branch = dcxBranch();
    if (!branch || !node)
        return nullptr;
    for (const auto& component : branch->getComponentsOf(node))
        if (component && component->relationship() == relationship)
            return component;
    return nullptr;
}

VoruzaPSDCompositeBranch::NodePtr VoruzaPSDCompositeBranch::parentNodeOf(const VoruzaPSDLayerNode* group) const
{
    return group ? group->node() : getLayersRootNode();
}

std::optional<std::vector<VoruzaPSDCompositeBranch::LayerPtr>>
VoruzaPSDCompositeBranch::getLayersOf(const VoruzaPSDLayerNode* group) const
{
    auto branch = dcxBranch();
    NodePtr parent = parentNodeOf(group);
    // Both are tested because a group brings its own node even when there is no branch to list its
    // children. An existing parent without children gives an empty vector, not nullopt.
    if (!branch || !parent)
        return std::nullopt;
    std::vector<LayerPtr> layers;
    for (const auto& child : branch->getChildrenOf(parent))
        layers.push_back(makeLayerNodeFromManifestNode(child));
    return layers;
}

VoruzaPSDCompositeBranch::LayerPtr VoruzaPSDCompositeBranch::getLayer(const ns::Value& layerId) const
{
    auto branch = dcxBranch();
    auto manifest = branch ? branch->manifest() : nullptr;
    // A null id is refused before the scan so that it cannot match a node without a layer id. If
    // an id occurs twice, the first node in the order of allChildren() wins.
    if (layerId.isNull() || !manifest)
        return nullptr;
    for (const auto& [id, node] : manifest->allChildren())
        if (node && node->dict() && node->dict()->objectForKey(VoruzaPSDCompositeLayerIdKey) == layerId)
            return makeLayerNodeFromManifestNode(node);
    return nullptr;
}

// Counts matching children of the group, not the group itself. With pixel layer C and group G at
// the root, and pixel layers A and B in G, a recursive count of pixel layers from null gives 3 and
// a non-recursive one gives 1. A non-null needingRelationship limits the count to children with
// such a component.
long VoruzaPSDCompositeBranch::countChildren(const VoruzaPSDLayerNode* group, int ofType, VoruzaPSDRecursion recursion,
                                             const char* needingRelationship, Seen& seen) const
{
    auto branch = dcxBranch();
    NodePtr parent = parentNodeOf(group);
    // The insert comes last so that only a real node is recorded. A node already in the set adds 0
    // and is not walked again, which ends the recursion on a loop.
    if (!branch || !parent || !seen.insert(parent.get()).second)
        return 0;
    long count = 0;
    for (const auto& child : branch->getChildrenOf(parent)) {
        LayerPtr layer = makeLayerNodeFromManifestNode(child);
        // Types are compared for equality, so ofType must be a single type, unlike the bit mask
        // that layerHasVisibleChildren() takes.
        if (layer->type() == ofType && (!needingRelationship || getComponentOf(child, needingRelationship)))
            ++count;
        // Groups are entered whether or not they were counted, so pixels inside a group that lacks
        // the needed component still count.
        if (recursion == VoruzaPSDRecursion::Recursive && layer->type() == VoruzaPSDLayerTypeGroup)
            count += countChildren(layer.get(), ofType, recursion, needingRelationship, seen);
    }
    return count;
}

long VoruzaPSDCompositeBranch::countNodesOf(const VoruzaPSDLayerNode* group, int ofType,
                                            VoruzaPSDRecursion recursion) const
{
    Seen seen;
    return countChildren(group, ofType, recursion, nullptr, seen);
}

long VoruzaPSDCompositeBranch::countLayerPixelsOf(const VoruzaPSDLayerNode* group, int ofType,
                                                  VoruzaPSDRecursion recursion) const
{
    Seen seen;
    return countChildren(group, ofType, recursion, VoruzaPSDCompositeLayerPixelsRelKey, seen);
}

long VoruzaPSDCompositeBranch::countLayerMasksOf(const VoruzaPSDLayerNode* group, int ofType,
                                                 VoruzaPSDRecursion recursion) const
{
    Seen seen;
    return countChildren(group, ofType, recursion, VoruzaPSDCompositeLayerMaskRelKey, seen);
}

bool VoruzaPSDCompositeBranch::layerIsVisible(const VoruzaPSDLayerNode& layer, const VoruzaPSDLayerComp* comp) const
{
    if (VoruzaPSDRectIsEmpty(layer.bounds()))
        return false;
    // A comp replaces the layer's own flag: a layer switched off but held by the comp is visible,
    // and one switched on but not held is hidden. Groups above the layer are not consulted here.
    return comp ? comp->hasLayer(&layer) : layer.visible();
}

bool VoruzaPSDCompositeBranch::layerHasVisibleChildren(const VoruzaPSDLayerNode* group, int ofTypes,
                                                       const VoruzaPSDLayerComp* comp,
                                                       VoruzaPSDRecursion recursion) const
{
    Seen seen;
    return layerHasVisibleChildren(group, ofTypes, comp, recursion, seen);
}

bool VoruzaPSDCompositeBranch::layerHasVisibleChildren(const VoruzaPSDLayerNode* group, int ofTypes,
                                                       const VoruzaPSDLayerComp* comp, VoruzaPSDRecursion recursion,
                                                       Seen& seen) const
{
    NodePtr parent = parentNodeOf(group);
    if (!parent || !seen.insert(parent.get()).second)
        return false;
    auto layers = getLayersOf(group);
    if (!layers)
        return false;
    for (const auto& child : *layers) {
        if (child->type() != VoruzaPSDLayerTypeGroup) {
            if ((child->type() & ofTypes) && layerIsVisible(*child, comp))
                return true;
            continue;
        }
        // A hidden group hides everything below it, so a visible layer inside it is not found.
        if (!layerIsVisible(*child, comp))
            continue;
        // In a recursive query a group only leads to its contents: a visible group with no
        // children gives false even if ofTypes has the group bit. In a non-recursive query the
        // visible group itself is the match when that bit is set.
        if (recursion == VoruzaPSDRecursion::Recursive
                ? layerHasVisibleChildren(child.get(), ofTypes, comp, recursion, seen)
                : (ofTypes & VoruzaPSDLayerTypeGroup) != 0)
            return true;
    }
    return false;
}

std::optional<std::vector<VoruzaPSDCompositeBranch::CompPtr>> VoruzaPSDCompositeBranch::getLayerComps() const
{
    auto branch = dcxBranch();
    NodePtr root = getLayerCompsRootNode();
    if (!branch || !root)
        return std::nullopt;
    std::vector<CompPtr> comps;
    for (const auto& child : branch->getChildrenOf(root))
        comps.push_back(makeLayerCompFromManifestNode(child));
    return comps;
}

// A missing comps node and one without children both count as 0; getLayerComps() tells them apart
// with nullopt and an empty vector.
long VoruzaPSDCompositeBranch::countLayerComps() const
{
    auto comps = getLayerComps();
    return comps ? long(comps->size()) : 0;
}

VoruzaPSDCompositeBranch::CompPtr VoruzaPSDCompositeBranch::getLayerComp(const ns::Value& compId) const
{
    auto comps = getLayerComps();
    if (!comps || compId.isNull())
        return nullptr;
    for (const auto& comp : *comps)
        if (comp->compId() == compId)
            return comp;
    return nullptr;
}

// Looks for the component without asking for its path, so true does not promise that
// getPixelsPathOf() gives one.
bool VoruzaPSDCompositeBranch::hasPixelsPathOf(const VoruzaPSDLayerNode& layer) const
{
    return getComponentOf(layer.node(), VoruzaPSDCompositeLayerPixelsRelKey) != nullptr;
}

bool VoruzaPSDCompositeBranch::hasMaskPathOf(const VoruzaPSDLayerNode& layer) const
{
    return getComponentOf(layer.node(), VoruzaPSDCompositeLayerMaskRelKey) != nullptr;
}

// A missing branch or component gives nullopt with withError untouched, so callers must test the
// result, not the error.
std::optional<std::string> VoruzaPSDCompositeBranch::componentPath(const VoruzaPSDLayerNode& layer,
                                                                   const char* relationship,
                                                                   ns::ErrorPtr* withError) const
{
    auto branch = dcxBranch();
    ComponentPtr component = getComponentOf(layer.node(), relationship);
    if (!branch || !component)
        return std::nullopt;
    return branch->pathForComponent(*component, withError);
}

std::optional<std::string> VoruzaPSDCompositeBranch::getPixelsPathOf(const VoruzaPSDLayerNode& layer,
                                                                     ns::ErrorPtr* withError) const
{
    return componentPath(layer, VoruzaPSDCompositeLayerPixelsRelKey, withError);
}

std::optional<std::string> VoruzaPSDCompositeBranch::getMaskPathOf(const VoruzaPSDLayerNode& layer,
                                                                   ns::ErrorPtr* withError) const
{
    return componentPath(layer, VoruzaPSDCompositeLayerMaskRelKey, withError);
}

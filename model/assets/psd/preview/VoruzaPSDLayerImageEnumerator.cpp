/*
 * Walks a preview's layer tree with an explicit stack. The constructor fills the stack with the
 * top layers or one group's members; next() then looks at the top node and either drops it with
 * its subtree or replaces it with its members and hands it out. With a selection path, a group is
 * also tried by a nested enumerator that borrows both caches, so path results found at one level
 * serve the others. The stack is the walk's only position, so one enumerator makes one pass.
 */
#include "model/assets/psd/preview/VoruzaPSDLayerImageEnumerator.h"

#include <cmath>

namespace {

// The numeric key of a layer id; none for a missing or not-a-number id.
std::optional<double> cacheKey(const ns::Value& id)
{
    if (!id.isNumber() || id.isBool())
        return std::nullopt;
    double key = id.doubleValue();
    // NaN is unordered, so as a map key it would break the lookups in both caches.
    return std::isnan(key) ? std::nullopt : std::optional<double>(key);
}

constexpr int kAllKindsButAdjustments = 0x7fffffff & ~VoruzaPSDPreviewLayerTypeAdjustment;

} // namespace

VoruzaPSDLayerImageEnumerator::VoruzaPSDLayerImageEnumerator(VoruzaPSDPreview::Ptr psdPreview, const ns::Value& layerId,
                                                             const ns::Value& layerCompId,
                                                             std::optional<cg::Path> selectionPath,
                                                             VoruzaPSDPathSelection selectUsing,
                                                             VoruzaPSDRecursion recursion, PathTest pathTest)
    : psdPreview_(std::move(psdPreview)), parentLayerID_(layerId), layerCompID_(layerCompId),
      selectionPath_(std::move(selectionPath)), selectUsing_(selectUsing), recursion_(recursion),
      pathTest_(std::move(pathTest))
{
    if (!pathTest_)
        pathTest_ = [](const cg::Path& path, const VoruzaPSDPreviewLayerNode& layer, VoruzaPSDPathSelection using_) {
            return intersectsPSDLayer(path, layer, using_);
        };
    if (psdPreview_) {
        // An id that is not found, or is not a group's, gives an empty walk, not one over the top
        // layers.
        if (!parentLayerID_.isNull()) {
            if (LayerPtr parent = psdPreview_->layerNodeWithLayer(parentLayerID_); parent && parent->layerNodes())
                pushNodes(*parent->layerNodes());
        } else if (const auto& layers = psdPreview_->layerNodes()) {
            pushNodes(*layers);
        }
    }
    setLayerCompWithID(layerCompId);
}

VoruzaPSDLayerImageEnumerator::Ptr VoruzaPSDLayerImageEnumerator::enumeratorWithPSDPreview(
    VoruzaPSDPreview::Ptr psdPreview, const ns::Value& layerId, const ns::Value& layerCompId,
    std::optional<cg::Path> selectionPath, VoruzaPSDPathSelection selectUsing, VoruzaPSDRecursion recursion,
    PathTest pathTest)
{
    return std::make_shared<VoruzaPSDLayerImageEnumerator>(std::move(psdPreview), layerId, layerCompId,
                                                           std::move(selectionPath), selectUsing, recursion,
                                                           std::move(pathTest));
}

void VoruzaPSDLayerImageEnumerator::pushNode(const LayerPtr& node)
{
    if (node)
        nodeStack_.push_back(node);
}

void VoruzaPSDLayerImageEnumerator::pushNodes(const std::vector<LayerPtr>& nodes)
{
    // The last one pushed comes off first: a list A, B, C is walked as C, B, A.
    for (const auto& node : nodes)
        pushNode(node);
}

VoruzaPSDLayerImageEnumerator::LayerPtr VoruzaPSDLayerImageEnumerator::popNode()
{
    if (nodeStack_.empty())
        return nullptr;
    LayerPtr node = nodeStack_.back();
    nodeStack_.pop_back();
    return node;
}

VoruzaPSDLayerImageEnumerator::LayerPtr VoruzaPSDLayerImageEnumerator::peekNode() const
{
    return nodeStack_.empty() ? nullptr : nodeStack_.back();
}

void VoruzaPSDLayerImageEnumerator::pushChildrenOf(const VoruzaPSDPreviewLayerNode& node)
{
    if (recursion_ == VoruzaPSDRecursion::Recursive && node.layerNodes())
        pushNodes(*node.layerNodes());
}

void VoruzaPSDLayerImageEnumerator::setLayerCompWithID(const ns::Value& compId)
{
    // A null id keeps the current comp, while an id without a match clears it.
    if (!compId.isNull() && psdPreview_)
        layerComp_ = psdPreview_->getLayerComp(compId);
}

bool VoruzaPSDLayerImageEnumerator::passesPathTest(const VoruzaPSDPreviewLayerNode& node)
{
    std::optional<double> key = cacheKey(node.layerId());
    if (key)
        if (auto it = cachedNodes_.find(*key); it != cachedNodes_.end())
            return it->second;
    bool hit = pathTest_(*selectionPath_, node, selectUsing_);
    if (key)
        cachedNodes_[*key] = hit;
    return hit;
}

bool VoruzaPSDLayerImageEnumerator::groupHoldsSelectedPixelLayer(const VoruzaPSDPreviewLayerNode& group)
{
    std::optional<double> key = cacheKey(group.layerId());
    if (key && cachedSelectedGroups_.count(*key))
        return true;
    // The members are walked with this enumerator's own caches, so no layer is tested twice; a member group
    // that passes has been through this same test.
    VoruzaPSDLayerImageEnumerator nested(nullptr, group.layerId(), layerCompID_, selectionPath_, selectUsing_,
                                         recursion_, pathTest_);
    // Set only after construction: given the preview, the constructor would push the members
    // itself and they would be walked twice, or, for a group without a numeric id, it would start
    // from the top layers.
    nested.psdPreview_ = psdPreview_;
    nested.layerComp_ = layerComp_;
    if (group.layerNodes())
        nested.pushNodes(*group.layerNodes());
    // Swapped, not copied, so results from the nested walk come back; until the swap below, this
    // enumerator's own caches are empty.
    nested.cachedNodes_.swap(cachedNodes_);
    nested.cachedSelectedGroups_.swap(cachedSelectedGroups_);
    bool found = false;
    while (auto image = nested.next()) {
        int kind = image->layer()->type();
        if (kind == VoruzaPSDPreviewLayerTypePixels || kind == VoruzaPSDPreviewLayerTypeGroup) {
            found = true;
            break;
        }
    }
    cachedNodes_.swap(nested.cachedNodes_);
    cachedSelectedGroups_.swap(nested.cachedSelectedGroups_);
    // A failed group is not remembered, but walking it again finds the path results of its layers
    // with ids in cachedNodes_.
    if (found && key)
        cachedSelectedGroups_[*key] = true;
    return found;
}

std::shared_ptr<VoruzaPSDLayerImage> VoruzaPSDLayerImageEnumerator::next()
{
    while (LayerPtr node = peekNode()) {
        // Members are pushed only further down, so dropping a group here drops its whole subtree.
        if (!psdPreview_->layerIsVisible(*node) ||
            (node->type() == VoruzaPSDPreviewLayerTypeGroup &&
             !psdPreview_->layerHasVisibleChildren(*node, kAllKindsButAdjustments, VoruzaPSDRecursion::Recursive))) {
            popNode();
            continue;
        }
        if (selectionPath_) {
            // A group whose one touched member is a text layer is dropped here, and that text
            // layer is not yielded either.
            if (!passesPathTest(*node) ||
                (node->type() == VoruzaPSDPreviewLayerTypeGroup && !groupHoldsSelectedPixelLayer(*node))) {
                popNode();
                continue;
            }
        }
        // Popped before the members go on, or the pop would take a member: A, G becomes A, x, y,
        // and after G come y, x, A.
        popNode();
        pushChildrenOf(*node);
        if (node->type() == VoruzaPSDPreviewLayerTypeBackground)
            continue;
        return std::make_shared<VoruzaPSDLayerImage>(node);
    }
    return nullptr;
}

std::vector<std::shared_ptr<VoruzaPSDLayerImage>> VoruzaPSDLayerImageEnumerator::allObjects()
{
    // Gathers what is left of the walk, so layers already taken with next() are missing and a
    // second call gives an empty list.
    std::vector<std::shared_ptr<VoruzaPSDLayerImage>> all;
    while (auto image = next())
        all.push_back(image);
    return all;
}

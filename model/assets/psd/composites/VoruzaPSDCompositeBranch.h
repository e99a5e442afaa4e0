#pragma once

#include "model/assets/psd/composites/VoruzaPSDConstants.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

class VoruzaDCXComponent;
class VoruzaDCXCompositeBranch;
class VoruzaDCXManifestNode;
class VoruzaPSDLayerComp;
class VoruzaPSDLayerNode;

// Reads the layers and comps of one branch of a PSD composite. Missing parts of the manifest are not errors:
// reads give nil, 0, false or the empty rectangle.
class VoruzaPSDCompositeBranch {
public:
    using Ptr = std::shared_ptr<VoruzaPSDCompositeBranch>;
    using LayerPtr = std::shared_ptr<VoruzaPSDLayerNode>;
    using CompPtr = std::shared_ptr<VoruzaPSDLayerComp>;
    using NodePtr = std::shared_ptr<VoruzaDCXManifestNode>;
    using ComponentPtr = std::shared_ptr<VoruzaDCXComponent>;

    explicit VoruzaPSDCompositeBranch(std::shared_ptr<VoruzaDCXCompositeBranch> branch);
    virtual ~VoruzaPSDCompositeBranch() = default;
    static Ptr psdCompositeBranchWithDCXBranch(std::shared_ptr<VoruzaDCXCompositeBranch> branch);

    std::shared_ptr<VoruzaDCXCompositeBranch> dcxBranch() const;
    // Rebinds the view; a mutable view also takes the branch as the one it writes.
    virtual void setDcxBranch(std::shared_ptr<VoruzaDCXCompositeBranch> branch);

    std::optional<std::string> name() const;
    cg::Rect bounds() const;
    CompPtr appliedLayerComp() const;
    NodePtr getLayersRootNode() const;
    NodePtr getLayerCompsRootNode() const;
    LayerPtr makeLayerNodeFromManifestNode(const NodePtr& node) const;
    CompPtr makeLayerCompFromManifestNode(const NodePtr& node) const;
    ComponentPtr getComponentOf(const NodePtr& node, const std::string& withRelationship) const;
    // The layers of the group, or of the whole document for nil; nil when that node is missing.
    std::optional<std::vector<LayerPtr>> getLayersOf(const VoruzaPSDLayerNode* group) const;
    // Any node of the manifest whose "psd#layerId" equals the number.
    LayerPtr getLayer(const ns::Value& layerId) const;
    long countNodesOf(const VoruzaPSDLayerNode* group, int ofType, VoruzaPSDRecursion recursion) const;
    long countLayerPixelsOf(const VoruzaPSDLayerNode* group, int ofType, VoruzaPSDRecursion recursion) const;
    long countLayerMasksOf(const VoruzaPSDLayerNode* group, int ofType, VoruzaPSDRecursion recursion) const;
    bool layerIsVisible(const VoruzaPSDLayerNode& layer, const VoruzaPSDLayerComp* withLayerComp) const;
    bool layerHasVisibleChildren(const VoruzaPSDLayerNode* group, int ofTypes, const VoruzaPSDLayerComp* withLayerComp,
                                 VoruzaPSDRecursion recursion) const;
    std::optional<std::vector<CompPtr>> getLayerComps() const;
    long countLayerComps() const;
    CompPtr getLayerComp(const ns::Value& compId) const;
    bool hasPixelsPathOf(const VoruzaPSDLayerNode& layer) const;
    bool hasMaskPathOf(const VoruzaPSDLayerNode& layer) const;
    std::optional<std::string> getPixelsPathOf(const VoruzaPSDLayerNode& layer, ns::ErrorPtr* withError) const;
    std::optional<std::string> getMaskPathOf(const VoruzaPSDLayerNode& layer, ns::ErrorPtr* withError) const;

protected:
    // The node whose children a query walks: the group's, or the "layers" node for nil.
    NodePtr parentNodeOf(const VoruzaPSDLayerNode* group) const;
    // Recursive walks visit each node once: node ids from outside may repeat an ancestor's, which would make the
    // tree a loop. `seen` holds the nodes walked so far.
    using Seen = std::set<const VoruzaDCXManifestNode*>;
    long countChildren(const VoruzaPSDLayerNode* group, int ofType, VoruzaPSDRecursion recursion,
                       const char* needingRelationship, Seen& seen) const;
    bool layerHasVisibleChildren(const VoruzaPSDLayerNode* group, int ofTypes, const VoruzaPSDLayerComp* comp,
                                 VoruzaPSDRecursion recursion, Seen& seen) const;
    std::optional<std::string> componentPath(const VoruzaPSDLayerNode& layer, const char* relationship,
                                             ns::ErrorPtr* withError) const;

private:
    mutable std::mutex branchMutex_; // guards branch_
    std::shared_ptr<VoruzaDCXCompositeBranch> branch_;
};

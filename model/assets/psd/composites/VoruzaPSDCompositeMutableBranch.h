#pragma once

#include "model/assets/psd/composites/VoruzaPSDCompositeBranch.h"

class VoruzaDCXCompositeMutableBranch;
class VoruzaDCXMutableManifestNode;
class VoruzaPSDMutableLayerNode;

// Edits the layer tree and comps of a composite's current branch. Layers are edited as copies: each operation
// writes a whole node and answers a new mutable layer over what was stored. Misuse raises with fixed messages and
// leaves the branch as it was.
class VoruzaPSDCompositeMutableBranch : public VoruzaPSDCompositeBranch {
public:
    using MutablePtr = std::shared_ptr<VoruzaPSDCompositeMutableBranch>;
    using MutableLayerPtr = std::shared_ptr<VoruzaPSDMutableLayerNode>;
    enum class CreateIfNecessary { No, Yes };

    explicit VoruzaPSDCompositeMutableBranch(std::shared_ptr<VoruzaDCXCompositeMutableBranch> branch);
    static MutablePtr psdCompositeBranchWithMutableDCXBranch(std::shared_ptr<VoruzaDCXCompositeMutableBranch> branch);

    std::shared_ptr<VoruzaDCXCompositeMutableBranch> mutableDcxBranch() const;
    // Sets the reading and the writing reference together; a branch that is not mutable clears the writing one.
    void setDcxBranch(std::shared_ptr<VoruzaDCXCompositeBranch> branch) override;
    void setMutableDcxBranch(std::shared_ptr<VoruzaDCXCompositeMutableBranch> branch);

    void setName(const std::optional<std::string>& name);
    void setBounds(const cg::Rect& bounds);
    void setAppliedLayerComp(const VoruzaPSDLayerComp* comp);
    NodePtr getLayersRootNodeCreateIfNecessary(CreateIfNecessary create);
    NodePtr getLayerCompsRootNodeCreateIfNecessary(CreateIfNecessary create);

    // At least 3; a group occupies its id and the next.
    unsigned long nextLayerId() const;
    std::shared_ptr<VoruzaDCXMutableManifestNode> assignUniqueLayerIdTo(const NodePtr& node);
    // A parent that is not a group raises ns::InvalidArgumentException "Parent must be a layer group".
    MutableLayerPtr addLayer(const VoruzaPSDMutableLayerNode& layer, const VoruzaPSDLayerNode* toParent);
    MutableLayerPtr insertLayer(const VoruzaPSDMutableLayerNode& layer, const VoruzaPSDLayerNode* toParent,
                                unsigned long atIndex);
    // The stored layer keeps its mask and pixel sizes; only their origins follow the new node. Dropping either
    // record raises ns::InvalidArgumentException ("Overwriting a layer node that has ...").
    MutableLayerPtr updateLayer(const VoruzaPSDLayerNode& layer);
    MutableLayerPtr removeLayer(const VoruzaPSDLayerNode& layer);
    CompPtr updateLayerComp(const VoruzaPSDLayerComp& comp);
    CompPtr removeLayerComp(const VoruzaPSDLayerComp& comp);
    // Not supported: raise "Not yet implemented.".
    [[noreturn]] CompPtr addLayerComp(const VoruzaPSDLayerComp& comp);
    [[noreturn]] CompPtr insertLayerComp(const VoruzaPSDLayerComp& comp, unsigned long atIndex);

    // Pixels of a pixel layer (others raise "Layer must be a pixel layer") and masks of any layer, from PNG files.
    // A file that is not a readable PNG gives nil and code 8 of the asset domain, with the branch unchanged.
    MutableLayerPtr updatePixelsOf(const VoruzaPSDLayerNode& layer, cg::Point withOrigin, const std::string& fromFile,
                                   VoruzaPSDFileHandoff handoff, ns::ErrorPtr* withError);
    MutableLayerPtr updateMaskOf(const VoruzaPSDLayerNode& layer, cg::Point withOrigin, const std::string& fromFile,
                                 VoruzaPSDFileHandoff handoff, ns::ErrorPtr* withError);
    MutableLayerPtr removeMaskOf(const VoruzaPSDLayerNode& layer);
    MutableLayerPtr makeMutableLayerNodeFromManifestNode(const NodePtr& node) const;
    // With a size out-parameter the file must read as a PNG, whose pixel size it then receives.
    ComponentPtr addOrUpdateComponentOf(const VoruzaPSDLayerNode& layer, const std::string& withId,
                                        const std::string& andRelationship, const std::string& andPath,
                                        const std::string& fromFile, VoruzaPSDFileHandoff handoff,
                                        cg::Size* bitmapDimensions, ns::ErrorPtr* withError);

private:
    std::shared_ptr<VoruzaDCXCompositeMutableBranch> requireBranch() const;
    NodePtr rootNodeWithId(const char* nodeId, CreateIfNecessary create);
    MutableLayerPtr insert(const VoruzaPSDMutableLayerNode& layer, const VoruzaPSDLayerNode* toParent,
                           std::optional<unsigned long> atIndex);
    MutableLayerPtr updateImageOf(const VoruzaPSDLayerNode& layer, cg::Point origin, const std::string& file,
                                  VoruzaPSDFileHandoff handoff, const char* idSuffix, const char* relationship,
                                  const char* pathFormat, const char* recordKey, const char* boundsKey,
                                  ns::ErrorPtr* replaceError, ns::ErrorPtr* withError);

    mutable std::mutex mutableMutex_; // guards mutableBranch_
    std::shared_ptr<VoruzaDCXCompositeMutableBranch> mutableBranch_;
};

#pragma once

#include "platform/foundation/objects/Value.h"

#include <memory>
#include <optional>
#include <string>

class VoruzaDCXManifestNode;
class VoruzaDCXMutableManifestNode;
class VoruzaPSDLayerNode;
class VoruzaPSDMutableLayerComp;

// Reads one layer-comp node of a PSD composite.
class VoruzaPSDLayerComp {
public:
    using Ptr = std::shared_ptr<VoruzaPSDLayerComp>;

    explicit VoruzaPSDLayerComp(std::shared_ptr<VoruzaDCXManifestNode> node);
    virtual ~VoruzaPSDLayerComp() = default;

    const std::shared_ptr<VoruzaDCXManifestNode>& node() const { return node_; }
    // "psd#layerCompId"; null when absent.
    ns::Value compId() const;
    std::optional<std::string> name() const;
    // A new array of the entries of "psd#layerIds"; empty when absent.
    ns::ArrayPtr layersIds() const;
    bool hasLayerId(const ns::Value& layerId) const;
    bool hasLayer(const VoruzaPSDLayerNode* layer) const;
    std::shared_ptr<VoruzaPSDMutableLayerComp> mutableCopy() const;

protected:
    std::shared_ptr<VoruzaDCXManifestNode> node_;
};

// A comp whose node can be renamed.
class VoruzaPSDMutableLayerComp : public VoruzaPSDLayerComp {
public:
    explicit VoruzaPSDMutableLayerComp(std::shared_ptr<VoruzaDCXMutableManifestNode> node);
    // Over a new node of that name.
    static std::shared_ptr<VoruzaPSDMutableLayerComp> layerNodeWithName(const std::optional<std::string>& name);

    const std::shared_ptr<VoruzaDCXMutableManifestNode>& mutableNode() const { return mutableNode_; }
    void setName(const std::optional<std::string>& name);

private:
    std::shared_ptr<VoruzaDCXMutableManifestNode> mutableNode_;
};

#include "model/assets/psd/layers/VoruzaPSDLayerComp.h"

#include "model/assets/psd/composites/VoruzaPSDConstants.h"
#include "model/assets/psd/layers/VoruzaPSDLayerNode.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"

VoruzaPSDLayerComp::VoruzaPSDLayerComp(std::shared_ptr<VoruzaDCXManifestNode> node) : node_(std::move(node)) {}

ns::Value VoruzaPSDLayerComp::compId() const
{
    if (!node_ || !node_->dict())
        return {};
    const ns::Value& id = node_->dict()->objectForKey(VoruzaPSDCompositeLayerCompIdKey);
    return id.isNumber() && !id.isBool() ? id : ns::Value();
}

std::optional<std::string> VoruzaPSDLayerComp::name() const
{
    return node_ ? node_->name() : std::nullopt;
}

ns::ArrayPtr VoruzaPSDLayerComp::layersIds() const
{
    auto ids = ns::Array::create();
    if (node_ && node_->dict())
        if (auto stored = node_->dict()->objectForKey(VoruzaPSDCompositeLayerCompLayerIdsKey).array())
            ids->values() = stored->values();
    return ids;
}

bool VoruzaPSDLayerComp::hasLayerId(const ns::Value& layerId) const
{
    if (layerId.isNull())
        return false;
    // Held here: a range over the temporary array's values would outlive the array.
    const ns::ArrayPtr ids = layersIds();
    for (const ns::Value& id : ids->values())
        if (id == layerId)
            return true;
    return false;
}

bool VoruzaPSDLayerComp::hasLayer(const VoruzaPSDLayerNode* layer) const
{
    return layer && hasLayerId(layer->layerId());
}

std::shared_ptr<VoruzaPSDMutableLayerComp> VoruzaPSDLayerComp::mutableCopy() const
{
    return std::make_shared<VoruzaPSDMutableLayerComp>(node_ ? node_->mutableCopy()
                                                             : std::make_shared<VoruzaDCXMutableManifestNode>());
}

VoruzaPSDMutableLayerComp::VoruzaPSDMutableLayerComp(std::shared_ptr<VoruzaDCXMutableManifestNode> node)
    : VoruzaPSDLayerComp(node), mutableNode_(std::move(node))
{
}

std::shared_ptr<VoruzaPSDMutableLayerComp>
VoruzaPSDMutableLayerComp::layerNodeWithName(const std::optional<std::string>& name)
{
    return std::make_shared<VoruzaPSDMutableLayerComp>(VoruzaDCXMutableManifestNode::nodeWithName(name));
}

void VoruzaPSDMutableLayerComp::setName(const std::optional<std::string>& name)
{
    mutableNode_->setName(name);
}

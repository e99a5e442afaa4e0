#pragma once

#include "model/assets/psd/layers/VoruzaPSDLayerNode.h"

// Edits one layer node of its own; the change reaches a composite only when a mutable branch view writes the
// node back. Setters never store a default, and a setter that raises leaves the node as it was.
class VoruzaPSDMutableLayerNode : public VoruzaPSDLayerNode {
public:
    using MutablePtr = std::shared_ptr<VoruzaPSDMutableLayerNode>;

    explicit VoruzaPSDMutableLayerNode(std::shared_ptr<VoruzaDCXMutableManifestNode> node);
    // A new layer of that kind (raises "Unknown layer type" for kinds other than pixels, fill and group).
    VoruzaPSDMutableLayerNode(const std::optional<std::string>& name, int andType);
    static MutablePtr layerNodeWithName(const std::optional<std::string>& name, int andType);

    const std::shared_ptr<VoruzaDCXMutableManifestNode>& mutableNode() const { return mutableNode_; }

    void setName(const std::optional<std::string>& name);
    void setVisible(bool visible);
    // ns::InvalidArgumentException "Invalid blend mode" outside 0 to 27, and "PassThrough can only be applied to
    // layer groups" for 27 on anything but a group.
    void setBlendMode(long mode);
    // ns::RangeException "Opacity must be between 0.0 and 100.0." outside 0 to 100 or for not a number.
    void setBlendOpacity(double opacity);
    // The mask setters raise ns::InternalInconsistencyException "Layer doesn't have a pixel mask" without a mask.
    void setPixelMaskEnabled(bool enabled);
    void setPixelMaskLinked(bool linked);
    void setPixelMaskDensity(double density); // range 0 to 100
    void setPixelMaskFeather(double feather); // range 0 to 1000
    cg::Point pixelMaskOrigin() const;
    void setPixelMaskOrigin(cg::Point origin);
    cg::Point pixelLayerOrigin() const;
    // Raises ns::InternalInconsistencyException "Layer doesn't have pixel data" without pixels.
    void setPixelLayerOrigin(cg::Point origin);
    // Fill layers only: ns::InvalidArgumentException "You can only set the fill color on solid fill layers.".
    void setFillColor(const VoruzaPSDRGBColor& color);

private:
    ns::DictionaryPtr recordCopy(const char* key) const;
    void storeRecord(const char* key, const ns::DictionaryPtr& record);
    ns::DictionaryPtr maskRecordCopy() const;

    std::shared_ptr<VoruzaDCXMutableManifestNode> mutableNode_;
};

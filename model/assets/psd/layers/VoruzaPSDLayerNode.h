#pragma once

#include "model/assets/psd/composites/VoruzaPSDConstants.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaDCXManifestNode;
class VoruzaDCXMutableManifestNode;
class VoruzaPSDMutableLayerNode;
class VoruzaPSDRGBColor;

// Reads one layer of a PSD composite from its manifest node. The kind is fixed at creation; everything else is
// read from the node on every call, so edits of the node show at once. Absent entries read as the format's
// defaults; reading never raises.
class VoruzaPSDLayerNode {
public:
    using Ptr = std::shared_ptr<VoruzaPSDLayerNode>;
    using NodePtr = std::shared_ptr<VoruzaDCXManifestNode>;

    explicit VoruzaPSDLayerNode(NodePtr node);
    virtual ~VoruzaPSDLayerNode() = default;
    static Ptr layerNodeWithManifestNode(NodePtr node);

    // A new node with the name and the kind's "psd#type": pixels, group, or a white solid fill. Any other kind
    // raises ns::InvalidArgumentException "Unknown layer type".
    static std::shared_ptr<VoruzaDCXMutableManifestNode>
    createManifestNodeWithName(const std::optional<std::string>& name, int type);
    // The 28 names, "normal" to "passThrough", in number order.
    static const std::vector<std::string>& blendModes();

    std::optional<std::string> name() const;
    // The number under "psd#layerId"; null when absent.
    ns::Value layerId() const;
    int type() const { return type_; }
    // The node's depth-first position in its manifest; the largest signed value without one.
    unsigned long layerIndex() const;
    bool visible() const;
    long blendMode() const;
    double blendOpacity() const;
    bool hasPixelMask() const;
    cg::Rect pixelMaskBounds() const;
    bool pixelMaskEnabled() const;
    bool pixelMaskLinked() const;
    double pixelMaskDensity() const;
    double pixelMaskFeather() const;
    // Only fill layers have one; nil for a colour that does not read.
    std::shared_ptr<VoruzaPSDRGBColor> fillColor() const;
    cg::Rect pixelLayerBounds() const;
    cg::Rect bounds() const;
    const NodePtr& node() const { return node_; }
    // An editable layer over a copy of the node.
    std::shared_ptr<VoruzaPSDMutableLayerNode> mutableCopy() const;
    // "<layer id> - <name>".
    std::string description() const;

protected:
    ns::DictionaryPtr record(const char* key) const;
    ns::Value entry(const char* recordKey, const char* key) const;

    NodePtr node_;
    int type_ = VoruzaPSDLayerTypeUnknown;
};

// The kind of a "psd#type" value.
int VoruzaPSDLayerTypeFromName(const ns::Value& typeName);

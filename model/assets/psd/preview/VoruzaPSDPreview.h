#pragma once

#include "model/assets/psd/composites/VoruzaPSDConstants.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaPSDRGBColor;

// Kinds of preview layers: single bits, so that a set of them is a mask.
enum VoruzaPSDPreviewLayerType : int {
    VoruzaPSDPreviewLayerTypePixels = 1,
    VoruzaPSDPreviewLayerTypeText = 2,
    VoruzaPSDPreviewLayerTypeGroup = 4,
    VoruzaPSDPreviewLayerTypeFill = 8,
    VoruzaPSDPreviewLayerTypeBackground = 16,
    VoruzaPSDPreviewLayerTypeAdjustment = 32,
    VoruzaPSDPreviewLayerTypeUnknown = 64,
};

// Fill classes of a preview fill layer; 0 for every other kind.
enum VoruzaPSDPreviewFillClass : int {
    VoruzaPSDPreviewFillClassSolidColor = 1,
    VoruzaPSDPreviewFillClassGradient = 2,
    VoruzaPSDPreviewFillClassPattern = 4,
    VoruzaPSDPreviewFillClassUnknown = 8,
};

// One layer of a preview document; a group holds its members.
class VoruzaPSDPreviewLayerNode {
public:
    using Ptr = std::shared_ptr<VoruzaPSDPreviewLayerNode>;

    VoruzaPSDPreviewLayerNode(ns::DictionaryPtr dictionary, unsigned long andIndex,
                              std::optional<std::vector<Ptr>> andChildren);

    std::optional<std::string> name() const;
    ns::Value layerId() const;
    // 0 for a node without a layer object.
    int type() const;
    int contentLayerClass() const;
    bool visible() const;
    cg::Rect bounds() const;
    bool hasPixelMask() const;
    bool pixelMaskEnabled() const;
    unsigned long absoluteLayerIndex() const { return index_; }
    // The members of a group; nil for every other kind.
    const std::optional<std::vector<Ptr>>& layerNodes() const { return children_; }
    std::shared_ptr<VoruzaPSDRGBColor> solidFillColor() const;
    // Depth first among the members and theirs.
    Ptr layerNodeWithLayer(const ns::Value& layerId) const;
    const ns::DictionaryPtr& dictionary() const { return dict_; }

private:
    ns::DictionaryPtr dict_;
    unsigned long index_;
    std::optional<std::vector<Ptr>> children_;
    mutable int type_ = 0;      // 0 until first computed
    mutable int fillClass_ = 0; // 0 until first computed
};

// A comp entry of a preview; the document lists no members, so it shows no layer.
class VoruzaPSDPreviewLayerComp {
public:
    using Ptr = std::shared_ptr<VoruzaPSDPreviewLayerComp>;

    explicit VoruzaPSDPreviewLayerComp(ns::DictionaryPtr dictionary);
    std::optional<std::string> name() const;
    ns::Value layerCompId() const;
    ns::ArrayPtr layerIds() const { return nullptr; }
    bool hasLayerId(const ns::Value&) const { return false; }
    bool hasLayer(const VoruzaPSDPreviewLayerNode*) const { return false; }
    // The comp as the preview describes it.
    const ns::DictionaryPtr& dictionary() const { return dict_; }

private:
    ns::DictionaryPtr dict_;
};

// The image service's description of a PSD: canvas, comps and the layer tree, read from "preview.json". The tree
// is read to at most kMaxLayerDepth levels; deeper layers are left out with an error logged.
class VoruzaPSDPreview {
public:
    using Ptr = std::shared_ptr<VoruzaPSDPreview>;
    using LayerPtr = VoruzaPSDPreviewLayerNode::Ptr;
    using CompPtr = VoruzaPSDPreviewLayerComp::Ptr;
    static constexpr int kMaxLayerDepth = 256;

    // Nil with the reading or parsing error.
    static Ptr psdPreviewFromFile(const std::string& path, const std::string& withName, ns::ErrorPtr* withError);
    // The text of a preview document, read the same way.
    static Ptr psdPreviewFromData(std::string_view text, const std::string& withName, ns::ErrorPtr* withError);
    // Never fails; a value that is not a dictionary reads as no document.
    VoruzaPSDPreview(ns::DictionaryPtr dictionary, std::string withName);

    const std::string& name() const { return name_; }
    cg::Rect bounds() const;
    ns::Value appliedLayerCompId() const;
    // Built on first use; nil without a document.
    const std::optional<std::vector<CompPtr>>& layerComps() const;
    const std::optional<std::vector<LayerPtr>>& layerNodes() const;
    LayerPtr layerNodeWithLayer(const ns::Value& layerId) const;
    CompPtr getLayerComp(const ns::Value& compId) const;
    // Visible and with bounds that hold some area.
    bool layerIsVisible(const VoruzaPSDPreviewLayerNode& layer) const;
    bool layerHasVisibleChildren(const VoruzaPSDPreviewLayerNode& layer, int ofTypes,
                                 VoruzaPSDRecursion recursion) const;

private:
    ns::DictionaryPtr dict_;
    std::string name_;
    mutable bool compsBuilt_ = false;
    mutable std::optional<std::vector<CompPtr>> comps_;
    mutable bool layersBuilt_ = false;
    mutable std::optional<std::vector<LayerPtr>> layers_;
};

// Depth first over a list of nodes, members before later siblings.
VoruzaPSDPreviewLayerNode::Ptr VoruzaPSDPreviewFindLayer(const std::vector<VoruzaPSDPreviewLayerNode::Ptr>& nodes,
                                                         const ns::Value& layerId);

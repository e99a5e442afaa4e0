#pragma once

#include "model/assets/psd/composites/VoruzaPSDConstants.h"
#include "model/assets/psd/preview/VoruzaPSDPathSelection.h"
#include "model/assets/psd/preview/VoruzaPSDPreview.h"
#include "platform/graphics/Path.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// A layer of a preview that the user may pick.
class VoruzaPSDLayerImage {
public:
    explicit VoruzaPSDLayerImage(VoruzaPSDPreviewLayerNode::Ptr layer) : layer_(std::move(layer)) {}
    const VoruzaPSDPreviewLayerNode::Ptr& layer() const { return layer_; }

private:
    VoruzaPSDPreviewLayerNode::Ptr layer_;
};

// Walks the visible layers of a preview, last entry of each list first, members after their group, and with a
// selection path yields only the layers it touches; a group must also hold a touched pixel layer. Background
// layers are never yielded. Each layer's path test runs once per enumerator.
class VoruzaPSDLayerImageEnumerator {
public:
    using Ptr = std::shared_ptr<VoruzaPSDLayerImageEnumerator>;
    using LayerPtr = VoruzaPSDPreviewLayerNode::Ptr;
    // The path test; intersectsPSDLayer unless another is given.
    using PathTest = std::function<bool(const cg::Path&, const VoruzaPSDPreviewLayerNode&, VoruzaPSDPathSelection)>;

    VoruzaPSDLayerImageEnumerator(VoruzaPSDPreview::Ptr psdPreview, const ns::Value& layerId,
                                  const ns::Value& layerCompId, std::optional<cg::Path> selectionPath,
                                  VoruzaPSDPathSelection selectUsing, VoruzaPSDRecursion recursion,
                                  PathTest pathTest = {});
    static Ptr enumeratorWithPSDPreview(VoruzaPSDPreview::Ptr psdPreview, const ns::Value& layerId,
                                        const ns::Value& layerCompId, std::optional<cg::Path> selectionPath,
                                        VoruzaPSDPathSelection selectUsing, VoruzaPSDRecursion recursion,
                                        PathTest pathTest = {});

    // Nil once the walk is over.
    std::shared_ptr<VoruzaPSDLayerImage> next();
    std::vector<std::shared_ptr<VoruzaPSDLayerImage>> allObjects();

    const VoruzaPSDPreview::Ptr& psdPreview() const { return psdPreview_; }
    const ns::Value& parentLayerID() const { return parentLayerID_; }
    const ns::Value& layerCompID() const { return layerCompID_; }
    const VoruzaPSDPreviewLayerComp::Ptr& layerComp() const { return layerComp_; }
    const std::optional<cg::Path>& selectionPath() const { return selectionPath_; }

    void pushNode(const LayerPtr& node);
    void pushNodes(const std::vector<LayerPtr>& nodes);
    LayerPtr popNode();
    LayerPtr peekNode() const;
    void pushChildrenOf(const VoruzaPSDPreviewLayerNode& node);
    void setLayerCompWithID(const ns::Value& compId);

private:
    bool passesPathTest(const VoruzaPSDPreviewLayerNode& node);
    bool groupHoldsSelectedPixelLayer(const VoruzaPSDPreviewLayerNode& group);

    VoruzaPSDPreview::Ptr psdPreview_;
    ns::Value parentLayerID_;
    ns::Value layerCompID_;
    VoruzaPSDPreviewLayerComp::Ptr layerComp_;
    std::optional<cg::Path> selectionPath_;
    VoruzaPSDPathSelection selectUsing_;
    VoruzaPSDRecursion recursion_;
    PathTest pathTest_;
    std::vector<LayerPtr> nodeStack_;
    // Keyed by the layer id's numeric value; layers without an id are tested every time.
    std::map<double, bool> cachedNodes_;
    std::map<double, bool> cachedSelectedGroups_;
};

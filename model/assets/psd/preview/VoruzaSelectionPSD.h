#pragma once

#include "model/assets/VoruzaSelection.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <vector>

class VoruzaPSDComposite;
class VoruzaPSDLayerNode;
class VoruzaPSDPreviewLayerComp;

// One layer picked in a PSD, with its bounds. Only the layer is archived: an unarchived record has zero bounds.
class VoruzaSelectionPSDLayer : public ns::Coding {
public:
    static constexpr const char* kArchiveClassName = "VoruzaSelectionPSDLayer";

    explicit VoruzaSelectionPSDLayer(std::shared_ptr<VoruzaPSDLayerNode> layerNode = nullptr)
        : layer_(std::move(layerNode))
    {
    }
    const std::shared_ptr<VoruzaPSDLayerNode>& layer() const { return layer_; }
    void setLayer(std::shared_ptr<VoruzaPSDLayerNode> layer) { layer_ = std::move(layer); }
    void setLayerNode(std::shared_ptr<VoruzaPSDLayerNode> layer) { layer_ = std::move(layer); }
    const cg::Rect& bounds() const { return bounds_; }
    void setBounds(const cg::Rect& bounds) { bounds_ = bounds; }

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    ns::CodingPtr copyObject() const override { return std::make_shared<VoruzaSelectionPSDLayer>(*this); }
    static std::shared_ptr<VoruzaSelectionPSDLayer> initWithCoder(ns::KeyedUnarchiver& coder);

private:
    std::shared_ptr<VoruzaPSDLayerNode> layer_;
    cg::Rect bounds_;
};

// A PSD file with what was picked in it: its composite, the comp the layers were picked under and the picked
// layers in z-order (each may be none). The archive holds those three, never the file itself.
class VoruzaSelectionAssetPSDFile : public VoruzaSelectionAssetFile, public ns::Coding {
public:
    using Layers = std::vector<std::shared_ptr<VoruzaSelectionPSDLayer>>;
    static constexpr const char* kArchiveClassName = "VoruzaSelectionAssetPSDFile";

    VoruzaSelectionAssetPSDFile(std::shared_ptr<VoruzaAssetFile> assetPSDFile,
                                std::shared_ptr<VoruzaPSDComposite> composite,
                                std::shared_ptr<VoruzaPSDPreviewLayerComp> layerComp,
                                std::optional<Layers> layerSelections);
    // Decoders of the selections and of the PSD records they hold.
    static void registerArchiveClasses();
    static std::shared_ptr<VoruzaSelectionAssetPSDFile> initWithCoder(ns::KeyedUnarchiver& coder);

    // The PSD file as the asset it is.
    const std::shared_ptr<VoruzaAsset>& selectedItem() const { return VoruzaSelectionAsset::selectedItem(); }
    const std::shared_ptr<VoruzaPSDComposite>& composite() const { return composite_; }
    const std::shared_ptr<VoruzaPSDPreviewLayerComp>& layerComp() const { return layerComp_; }
    const std::optional<Layers>& layerSelections() const { return layerSelections_; }
    // A second composite slot that nothing here fills or reads.
    const std::shared_ptr<VoruzaPSDComposite>& psdComposite() const { return psdComposite_; }
    void setPsdComposite(std::shared_ptr<VoruzaPSDComposite> composite) { psdComposite_ = std::move(composite); }

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    ns::CodingPtr copyObject() const override { return std::make_shared<VoruzaSelectionAssetPSDFile>(*this); }

private:
    std::shared_ptr<VoruzaPSDComposite> composite_;
    std::shared_ptr<VoruzaPSDPreviewLayerComp> layerComp_;
    std::optional<Layers> layerSelections_;
    std::shared_ptr<VoruzaPSDComposite> psdComposite_;
};

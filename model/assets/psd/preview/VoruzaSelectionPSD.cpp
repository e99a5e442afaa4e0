/*
 * Saves PSD selections to a keyed archive and rebuilds them. The layer, the comp and the composite
 * are wrapped for the trip in small local records that write just enough to rebuild them. Reading
 * goes the other way: a decoder registered under the class name rebuilds the object inside a
 * record, and the selection then takes the object out of that record. The class names must
 * therefore be registered before an archive is read. A part that is absent or cannot be rebuilt
 * comes back as null, and the rest of the selection is still read.
 */
#include "model/assets/psd/preview/VoruzaSelectionPSD.h"

#include "model/assets/VoruzaAssetFile.h"
#include "model/assets/psd/composites/VoruzaPSDComposite.h"
#include "model/assets/psd/layers/VoruzaPSDLayerNode.h"
#include "model/assets/psd/preview/VoruzaPSDPreview.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/manifest/VoruzaDCXManifestNode.h"
#include "platform/foundation/Log.h"

namespace {

constexpr const char kLayerKey[] = "layer";
constexpr const char kCompositeKey[] = "psd_composite";
constexpr const char kLayerCompKey[] = "layer_comp";
constexpr const char kLayerSelectionsKey[] = "layer_selections";

// The PSD records in an archive: a layer by its manifest node, a comp by the preview's description of it, a
// composite by the folder it keeps on disk and the PSD it is bound to.
class ArchivedLayerNode : public ns::Coding {
public:
    explicit ArchivedLayerNode(std::shared_ptr<VoruzaPSDLayerNode> layer) : layer(std::move(layer)) {}
    std::string archiveClassName() const override { return "VoruzaPSDLayerNode"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override
    {
        // A layer without a manifest dictionary writes nothing; decode() then finds no "node" and
        // returns null. The deep copy keeps the archived content apart from a dictionary that the
        // live layer still uses.
        if (layer && layer->node() && layer->node()->dict())
            coder.encodeObject(ns::Value(layer->node()->dict()).deepCopy(), "node");
    }
    // The copy is a new record around the same layer, not a second layer.
    ns::CodingPtr copyObject() const override { return std::make_shared<ArchivedLayerNode>(layer); }
    static ns::CodingPtr decode(ns::KeyedUnarchiver& coder)
    {
        auto dictionary = coder.decodeValue("node").dictionary();
        if (!dictionary)
            return nullptr;
        auto node = VoruzaDCXMutableManifestNode::createWithDictionary(dictionary, "");
        return std::make_shared<ArchivedLayerNode>(VoruzaPSDLayerNode::layerNodeWithManifestNode(node));
    }
    std::shared_ptr<VoruzaPSDLayerNode> layer;
};

class ArchivedLayerComp : public ns::Coding {
public:
    explicit ArchivedLayerComp(std::shared_ptr<VoruzaPSDPreviewLayerComp> comp) : comp(std::move(comp)) {}
    std::string archiveClassName() const override { return "VoruzaPSDPreviewLayerComp"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override
    {
        if (comp && comp->dictionary())
            coder.encodeObject(ns::Value(comp->dictionary()).deepCopy(), "comp");
    }
    ns::CodingPtr copyObject() const override { return std::make_shared<ArchivedLayerComp>(comp); }
    static ns::CodingPtr decode(ns::KeyedUnarchiver& coder)
    {
        // The dictionary is all a comp needs, so it is rebuilt here without loading a preview.
        auto dictionary = coder.decodeValue("comp").dictionary();
        return dictionary ? std::make_shared<ArchivedLayerComp>(std::make_shared<VoruzaPSDPreviewLayerComp>(dictionary))
                          : nullptr;
    }
    std::shared_ptr<VoruzaPSDPreviewLayerComp> comp;
};

class ArchivedComposite : public ns::Coding {
public:
    explicit ArchivedComposite(std::shared_ptr<VoruzaPSDComposite> composite) : composite(std::move(composite)) {}
    std::string archiveClassName() const override { return "VoruzaPSDComposite"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override
    {
        // A composite without a folder path leaves the record empty, which decode() reads as no
        // composite. Since only the path is written, decoding reads the disk and gives the
        // folder's state at that time, not its state when archived.
        const auto path = composite && composite->dcxComposite() ? composite->dcxComposite()->path() : std::nullopt;
        if (path)
            coder.encodeObject(ns::Value(*path), "path");
    }
    ns::CodingPtr copyObject() const override { return std::make_shared<ArchivedComposite>(composite); }
    static ns::CodingPtr decode(ns::KeyedUnarchiver& coder)
    {
        const auto path = coder.decodeString("path");
        if (!path)
            return nullptr;
        ns::ErrorPtr error;
        auto composite = VoruzaPSDComposite::compositeWithPath(*path, &error);
        if (!composite) {
            // The folder is gone: the selection comes back without its composite.
            ns::logWarning("An archived PSD composite did not load: " + (error ? error->description() : *path));
            return nullptr;
        }
        return std::make_shared<ArchivedComposite>(composite);
    }
    std::shared_ptr<VoruzaPSDComposite> composite;
};

} // namespace

void VoruzaSelectionPSDLayer::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    if (layer_)
        coder.encodeObject(ns::Archivable(std::make_shared<ArchivedLayerNode>(layer_)), kLayerKey);
}

std::shared_ptr<VoruzaSelectionPSDLayer> VoruzaSelectionPSDLayer::initWithCoder(ns::KeyedUnarchiver& coder)
{
    // The cast gives null for a missing key and for an object of another class alike. The record
    // is still created then, with no layer in it.
    auto archived = std::dynamic_pointer_cast<const ArchivedLayerNode>(coder.decodeCodingObject(kLayerKey));
    return std::make_shared<VoruzaSelectionPSDLayer>(archived ? archived->layer : nullptr);
}

VoruzaSelectionAssetPSDFile::VoruzaSelectionAssetPSDFile(std::shared_ptr<VoruzaAssetFile> assetPSDFile,
                                                         std::shared_ptr<VoruzaPSDComposite> composite,
                                                         std::shared_ptr<VoruzaPSDPreviewLayerComp> layerComp,
                                                         std::optional<Layers> layerSelections)
    : VoruzaSelectionAssetFile(std::move(assetPSDFile)), composite_(std::move(composite)),
      layerComp_(std::move(layerComp)), layerSelections_(std::move(layerSelections))
{
}

void VoruzaSelectionAssetPSDFile::registerArchiveClasses()
{
    // Each name must equal what archiveClassName() returns on the writing side, as that is how a
    // decoder is found. Changing a name on one side only would cut existing archives off from
    // their decoder.
    ns::KeyedUnarchiver::registerClass(
        VoruzaSelectionPSDLayer::kArchiveClassName,
        [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr { return VoruzaSelectionPSDLayer::initWithCoder(coder); });
    ns::KeyedUnarchiver::registerClass(
        kArchiveClassName, [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr { return initWithCoder(coder); });
    ns::KeyedUnarchiver::registerClass("VoruzaPSDLayerNode", ArchivedLayerNode::decode);
    ns::KeyedUnarchiver::registerClass("VoruzaPSDPreviewLayerComp", ArchivedLayerComp::decode);
    ns::KeyedUnarchiver::registerClass("VoruzaPSDComposite", ArchivedComposite::decode);
}

void VoruzaSelectionAssetPSDFile::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    // Each part is written only when it is set, so a missing key means none. The second slot,
    // psdComposite_, is not written.
    if (composite_)
        coder.encodeObject(ns::Archivable(std::make_shared<ArchivedComposite>(composite_)), kCompositeKey);
    if (layerComp_)
        coder.encodeObject(ns::Archivable(std::make_shared<ArchivedLayerComp>(layerComp_)), kLayerCompKey);
    // No list and an empty list are different states. The key is left out only for the first, and
    // initWithCoder() tests for the key to tell them apart.
    if (layerSelections_) {
        std::vector<ns::CodingPtr> layers;
        // Null entries are dropped and the order is kept: [a, null, b] is written as [a, b].
        for (const auto& layer : *layerSelections_)
            if (layer)
                layers.push_back(layer);
        coder.encodeObjects(layers, kLayerSelectionsKey);
    }
}

std::shared_ptr<VoruzaSelectionAssetPSDFile> VoruzaSelectionAssetPSDFile::initWithCoder(ns::KeyedUnarchiver& coder)
{
    auto composite = std::dynamic_pointer_cast<const ArchivedComposite>(coder.decodeCodingObject(kCompositeKey));
    auto comp = std::dynamic_pointer_cast<const ArchivedLayerComp>(coder.decodeCodingObject(kLayerCompKey));
    std::optional<Layers> layers;
    if (coder.containsValueForKey(kLayerSelectionsKey)) {
        layers.emplace();
        // The cast yields pointers to const while Layers holds mutable records, so each one is
        // copied; the copy shares its layer node. Objects of another class are passed over.
        for (const auto& object : coder.decodeObjects(kLayerSelectionsKey))
            if (auto layer = std::dynamic_pointer_cast<const VoruzaSelectionPSDLayer>(object))
                layers->push_back(std::make_shared<VoruzaSelectionPSDLayer>(*layer));
    }
    // The asset file is null here, so a reader of an unarchived selection must not count on it.
    return std::make_shared<VoruzaSelectionAssetPSDFile>(nullptr, composite ? composite->composite : nullptr,
                                                         comp ? comp->comp : nullptr, std::move(layers));
}

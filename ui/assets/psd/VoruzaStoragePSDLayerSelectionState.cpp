/*
 * Keeps a process-wide map from a layer's id number to the first image stored for it. The add,
 * remove and reset methods change the map first and post the count notice afterwards, so listeners
 * read the new state.
 */
#include "ui/assets/psd/VoruzaStoragePSDLayerSelectionState.h"

#include "model/assets/psd/preview/VoruzaPSDLayerImageEnumerator.h"
#include "platform/foundation/objects/NotificationCenter.h"

namespace {

void psdLayerSelectionPostCountChange()
{
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaStorageSelectedPSDLayerCountChangeNotification);
}

// An image without a layer has no id to be kept under.
const VoruzaPSDPreviewLayerNode*
psdLayerSelectionLayerOf(const VoruzaStoragePSDLayerSelectionState::LayerImagePtr& image)
{
    return image && image->layer() ? image->layer().get() : nullptr;
}

} // namespace

std::map<double, VoruzaStoragePSDLayerSelectionState::LayerImagePtr>&
VoruzaStoragePSDLayerSelectionState::sharedSelectedLayers()
{
    static std::map<double, LayerImagePtr> layers;
    return layers;
}

void VoruzaStoragePSDLayerSelectionState::addLayer(const LayerImagePtr& image)
{
    if (!image)
        return;
    // emplace leaves an existing entry alone: a second image for id 7 is dropped and the first one
    // stays. An image without a layer is not stored, but the notice still goes out.
    if (const auto* layer = psdLayerSelectionLayerOf(image))
        sharedSelectedLayers().emplace(layer->layerId().doubleValue(), image);
    psdLayerSelectionPostCountChange();
}

void VoruzaStoragePSDLayerSelectionState::removeLayer(const LayerImagePtr& image)
{
    if (!image)
        return;
    if (const auto* layer = psdLayerSelectionLayerOf(image))
        sharedSelectedLayers().erase(layer->layerId().doubleValue());
    psdLayerSelectionPostCountChange();
}

bool VoruzaStoragePSDLayerSelectionState::containsLayer(const LayerImagePtr& image)
{
    const auto* layer = psdLayerSelectionLayerOf(image);
    // A null image and an image without a layer both answer false.
    return layer && sharedSelectedLayers().count(layer->layerId().doubleValue()) != 0;
}

std::size_t VoruzaStoragePSDLayerSelectionState::count()
{
    return sharedSelectedLayers().size();
}

void VoruzaStoragePSDLayerSelectionState::resetSelectedLayers()
{
    // Emptied before the notice, so a listener that calls count() gets 0.
    sharedSelectedLayers() = {};
    psdLayerSelectionPostCountChange();
}

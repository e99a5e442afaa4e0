/*
 * Keeps the picked layer images in one map for the whole process, keyed by the text of the layer's
 * id. Changes made through the add, remove and reset methods are followed by the count notice,
 * posted after the map has changed, so a listener that calls count() reads the new number.
 */
#include "ui/assets/psd/VoruzaStoragePSDLayerImageSelectionState.h"

#include "model/assets/psd/preview/VoruzaPSDLayerImageEnumerator.h"
#include "platform/foundation/objects/NotificationCenter.h"

namespace {

void postCountChange()
{
    ns::NotificationCenter::defaultCenter().postNotificationName(
        VoruzaStorageSelectedPSDLayerImageCountChangeNotification);
}

} // namespace

std::map<std::string, VoruzaStoragePSDLayerImageSelectionState::LayerImagePtr>&
VoruzaStoragePSDLayerImageSelectionState::sharedSelectedLayerImages()
{
    // Made at the first call and then shared by the callers. The reference is to the map itself,
    // so a change made through it posts no notice.
    static std::map<std::string, LayerImagePtr> images;
    return images;
}

std::string VoruzaStoragePSDLayerImageSelectionState::keyOf(const VoruzaPSDLayerImage& image)
{
    return image.layer() ? image.layer()->layerId().description() : std::string();
}

void VoruzaStoragePSDLayerImageSelectionState::addLayerImage(const LayerImagePtr& image)
{
    if (!image)
        return;
    sharedSelectedLayerImages()[keyOf(*image)] = image;
    postCountChange();
}

void VoruzaStoragePSDLayerImageSelectionState::removeLayerImage(const LayerImagePtr& image)
{
    if (!image)
        return;
    sharedSelectedLayerImages().erase(keyOf(*image));
    postCountChange();
}

bool VoruzaStoragePSDLayerImageSelectionState::containsLayerImage(const LayerImagePtr& image)
{
    return image && sharedSelectedLayerImages().count(keyOf(*image)) != 0;
}

std::size_t VoruzaStoragePSDLayerImageSelectionState::count()
{
    return sharedSelectedLayerImages().size();
}

std::vector<VoruzaStoragePSDLayerImageSelectionState::LayerImagePtr>
VoruzaStoragePSDLayerImageSelectionState::selectedLayerImages()
{
    std::vector<LayerImagePtr> images;
    // The keys are texts, so their order is that of text: "10" comes before "9".
    for (const auto& [key, image] : sharedSelectedLayerImages())
        images.push_back(image);
    return images;
}

void VoruzaStoragePSDLayerImageSelectionState::resetSelectedLayerImages()
{
    sharedSelectedLayerImages() = {};
    postCountChange();
}

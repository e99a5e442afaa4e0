#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

class VoruzaPSDLayerImage;

// The extraction's notices, all posted with no object on the default centre; each value is its text. The result
// goes out as VoruzaAssetReturnPSDLayersNotification (ui/assets/VoruzaAssetBrowserNavigationController.h).
// Send: "multiSelect" (boolean), "layerComp" when one is picked, single picks also "layerId" and "layerImage".
inline constexpr const char VoruzaStorageSendPSDLayersNotification[] = "kVoruzaStorageSendPSDLayersNotification";
// Posted by the container once a send has ended, whether it handed a record on or told a failure.
inline constexpr const char VoruzaStoragePSDSendDidEndNotification[] = "kVoruzaStoragePSDSendDidEndNotification";
// Pull and cancel: "layerId".
inline constexpr const char VoruzaStoragePullComponentsForLayersNotification[] =
    "kVoruzaStoragePullComponentsForLayersNotification";
inline constexpr const char VoruzaStorageCancelPullComponentsForLayersNotification[] =
    "kVoruzaStorageCancelPullComponentsForLayersNotification";
inline constexpr const char VoruzaStorageSelectedPSDLayerImageCountChangeNotification[] =
    "kVoruzaStorageSelectedPSDLayerImageCountChangeNotification";
inline constexpr const char VoruzaStoragePSDExtractionWillDisplayMainControllerNotification[] =
    "VoruzaStoragePSDExtractionWillDisplayMainControllerNotification";

// The layers picked in the extraction's multiple selection, for the whole process: layer images by the text of
// their layer's id. Every add, remove and reset posts the count change. Main thread.
class VoruzaStoragePSDLayerImageSelectionState {
public:
    using LayerImagePtr = std::shared_ptr<VoruzaPSDLayerImage>;
    VoruzaStoragePSDLayerImageSelectionState() = delete;

    static std::map<std::string, LayerImagePtr>& sharedSelectedLayerImages();
    // Replaces an entry of the same key; nothing for none.
    static void addLayerImage(const LayerImagePtr& image);
    static void removeLayerImage(const LayerImagePtr& image);
    static bool containsLayerImage(const LayerImagePtr& image);
    static std::size_t count();
    // In the order of their keys.
    static std::vector<LayerImagePtr> selectedLayerImages();
    static void resetSelectedLayerImages();
    // "%@" of the layer's id: an integral id without a fraction.
    static std::string keyOf(const VoruzaPSDLayerImage& image);
};

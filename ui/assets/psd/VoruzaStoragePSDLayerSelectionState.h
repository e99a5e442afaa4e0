#pragma once

#include <cstddef>
#include <map>
#include <memory>

class VoruzaPSDLayerImage;

inline constexpr const char VoruzaStorageSelectedPSDLayerCountChangeNotification[] =
    "kVoruzaStorageSelectedPSDLayerCountChangeNotification";

// A second process-wide store of picked layers, by their layer's id number, kept beside the layer image selection
// state the extraction screens use. Unlike that one it keeps the first image stored under an id. Every add and
// remove of an image, and every reset, posts the count change, whether or not the store changed. Main thread.
class VoruzaStoragePSDLayerSelectionState {
public:
    using LayerImagePtr = std::shared_ptr<VoruzaPSDLayerImage>;
    VoruzaStoragePSDLayerSelectionState() = delete;

    static std::map<double, LayerImagePtr>& sharedSelectedLayers();
    static void addLayer(const LayerImagePtr& image);
    static void removeLayer(const LayerImagePtr& image);
    static bool containsLayer(const LayerImagePtr& image);
    static std::size_t count();
    static std::map<double, LayerImagePtr>& selectedlayers() { return sharedSelectedLayers(); }
    static void resetSelectedLayers();
};

#pragma once

#include "platform/foundation/runloop/Operation.h"

#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class VoruzaAssetPSDFile;
class VoruzaNetworkHTTPRequest;
class VoruzaPSDLayerNode;

// One batch of layer thumbnails of a PSD file as a queued operation: it asks the file for the renditions of its
// layers in one call and finishes when that call ends, whatever the outcome, so the thumbnail loads that depend
// on it run and find the renditions in the cache. All cached, it finishes inside `start`.
class VoruzaStoragePSDGetRenditionsForLayersOperation : public ns::Operation {
public:
    using LayerList = std::vector<std::shared_ptr<VoruzaPSDLayerNode>>;

    // The caller keeps the file alive while the operation is queued.
    static std::shared_ptr<VoruzaStoragePSDGetRenditionsForLayersOperation>
    initWithPSDFile(std::weak_ptr<VoruzaAssetPSDFile> psdFile, std::optional<long> layerCompID, LayerList layers);

    static constexpr bool isConcurrent() { return true; }

    void start() override;
    // Carried out at once, on the calling thread: the starting thread is a queue worker that runs no loop. The
    // cancelled request then ends the operation through `done`.
    void cancel() override;

    void getRenditionForLayers();
    void done();
    void reset();
    void cancelInternal();
    void cancelGetRenditionsForLayersrRequest();

    std::shared_ptr<VoruzaNetworkHTTPRequest> getRenditionsForLayersRequest() const;
    LayerList layers() const;

    // Use initWithPSDFile; public for make_shared.
    VoruzaStoragePSDGetRenditionsForLayersOperation() = default;

private:
    // The operation's monitor; nothing is called out while it is held.
    mutable std::mutex monitor_;
    std::weak_ptr<VoruzaAssetPSDFile> psdFile_;
    std::optional<long> layerCompID_;
    LayerList layers_;
    std::shared_ptr<VoruzaNetworkHTTPRequest> request_;
    std::optional<std::thread::id> thread_;
    bool done_ = false;
};

#include "model/assets/psd/files/VoruzaStoragePSDGetRenditionsForLayersOperation.h"

#include "model/assets/psd/files/VoruzaAssetPSDFile.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "platform/foundation/objects/Progress.h"

std::shared_ptr<VoruzaStoragePSDGetRenditionsForLayersOperation>
VoruzaStoragePSDGetRenditionsForLayersOperation::initWithPSDFile(std::weak_ptr<VoruzaAssetPSDFile> psdFile,
                                                                 std::optional<long> layerCompID, LayerList layers)
{
    auto operation = std::make_shared<VoruzaStoragePSDGetRenditionsForLayersOperation>();
    operation->psdFile_ = std::move(psdFile);
    operation->layerCompID_ = layerCompID;
    operation->layers_ = std::move(layers);
    return operation;
}

void VoruzaStoragePSDGetRenditionsForLayersOperation::start()
{
    // The state notices go out after the monitor: their observers may call back.
    bool cancelled;
    {
        std::lock_guard lock(monitor_);
        cancelled = isCancelled();
        if (!cancelled)
            thread_ = std::this_thread::get_id();
    }
    if (cancelled) {
        done();
        return;
    }
    beginExecuting();
    getRenditionForLayers();
}

void VoruzaStoragePSDGetRenditionsForLayersOperation::getRenditionForLayers()
{
    std::shared_ptr<VoruzaAssetPSDFile> file;
    std::optional<long> comp;
    LayerList layers;
    {
        std::lock_guard lock(monitor_);
        file = psdFile_.lock();
        comp = layerCompID_;
        layers = layers_;
    }
    if (!file) {
        done();
        return;
    }
    std::weak_ptr<VoruzaStoragePSDGetRenditionsForLayersOperation> weak =
        std::static_pointer_cast<VoruzaStoragePSDGetRenditionsForLayersOperation>(shared_from_this());
    // Errors and cancellations end the operation as a completion does: the dependent loads fetch what is missing.
    auto end = [weak] {
        if (auto self = weak.lock())
            self->done();
    };
    auto request = file->getRenditionForLayers(
        layers, comp, VoruzaAssetPSDFile::kRenditionPNG, cg::Size{185, 0}, 0, nullptr, [end](bool) { end(); }, end,
        [end](const ns::ErrorPtr&) { end(); });
    bool cancelNow = false;
    {
        std::lock_guard lock(monitor_);
        if (!done_) {
            request_ = request;
            // A cancel that came while the request was being made found nothing to cancel.
            cancelNow = isCancelled();
        }
    }
    if (cancelNow)
        cancelGetRenditionsForLayersrRequest();
}

void VoruzaStoragePSDGetRenditionsForLayersOperation::cancel()
{
    cancelInternal();
}

void VoruzaStoragePSDGetRenditionsForLayersOperation::cancelInternal()
{
    {
        std::lock_guard lock(monitor_);
        if (done_ || isFinished())
            return;
    }
    // Outside the monitor: the cancel's notices reach observers, who may ask the operation, and a request's
    // cancellation may report at once. A start in between sees the cancel when it hands its request over.
    ns::Operation::cancel();
    cancelGetRenditionsForLayersrRequest();
    std::lock_guard lock(monitor_);
    psdFile_.reset();
    layers_.clear();
}

void VoruzaStoragePSDGetRenditionsForLayersOperation::cancelGetRenditionsForLayersrRequest()
{
    std::shared_ptr<VoruzaNetworkHTTPRequest> request;
    {
        std::lock_guard lock(monitor_);
        request = request_;
    }
    if (request && request->progress())
        request->progress()->cancel();
}

void VoruzaStoragePSDGetRenditionsForLayersOperation::done()
{
    {
        std::lock_guard lock(monitor_);
        if (done_)
            return;
        done_ = true;
    }
    finish();
    reset();
}

void VoruzaStoragePSDGetRenditionsForLayersOperation::reset()
{
    std::lock_guard lock(monitor_);
    psdFile_.reset();
    layerCompID_.reset();
    layers_.clear();
    request_.reset();
    thread_.reset();
}

std::shared_ptr<VoruzaNetworkHTTPRequest>
VoruzaStoragePSDGetRenditionsForLayersOperation::getRenditionsForLayersRequest() const
{
    std::lock_guard lock(monitor_);
    return request_;
}

VoruzaStoragePSDGetRenditionsForLayersOperation::LayerList
VoruzaStoragePSDGetRenditionsForLayersOperation::layers() const
{
    std::lock_guard lock(monitor_);
    return layers_;
}

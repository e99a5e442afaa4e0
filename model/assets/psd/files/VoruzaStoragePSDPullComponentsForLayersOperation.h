#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/runloop/Operation.h"

#include <memory>
#include <mutex>
#include <vector>

class VoruzaCloud;
class VoruzaNetworkCompositeRequest;
class VoruzaPSDComposite;
class VoruzaPSDLayerNode;

// Told when a components operation is done, on the main queue.
class VoruzaStoragePSDPullComponentsForLayersOperationDelegate {
public:
    virtual ~VoruzaStoragePSDPullComponentsForLayersOperationDelegate() = default;
    virtual void pullComponentsForLayersDidFinish(const std::shared_ptr<VoruzaPSDComposite>& composite) = 0;
    virtual std::shared_ptr<VoruzaPSDComposite> psdComposite() = 0;
    virtual void setPsdComposite(std::shared_ptr<VoruzaPSDComposite> composite) = 0;
};

// Downloads the components of some layers of a PSD composite as one queued operation: `main` starts the
// transfer, and the operation finishes when the transfer reports (on the main queue), whatever its outcome. A
// failed download is kept in `error` for the delegate to read; an operation cancelled before it starts, or while
// no transfer runs, finishes at once.
class VoruzaStoragePSDPullComponentsForLayersOperation : public ns::Operation {
public:
    using CompositePtr = std::shared_ptr<VoruzaPSDComposite>;
    using LayerList = std::vector<std::shared_ptr<VoruzaPSDLayerNode>>;
    using DelegatePtr = std::shared_ptr<VoruzaStoragePSDPullComponentsForLayersOperationDelegate>;

    static std::shared_ptr<VoruzaStoragePSDPullComponentsForLayersOperation>
    initWithComposite(CompositePtr composite, LayerList layers, std::shared_ptr<VoruzaCloud> cloud,
                      std::weak_ptr<VoruzaStoragePSDPullComponentsForLayersOperationDelegate> delegate);

    void start() override;
    void main() override;
    // Nothing once finished; otherwise marks the operation cancelled, cancels the running transfer (whose report
    // then finishes the operation) or finishes it when none runs, and drops its references.
    void cancel() override;

    void pullComponentsForLayers();
    void cancelPullComponentsForLayerRequest();
    void done();
    void reset();

    CompositePtr psdComposite() const;
    LayerList layers() const;
    std::shared_ptr<VoruzaNetworkCompositeRequest> pullComponentsForLayersRequest() const;
    // The download's failure; none after a success.
    ns::ErrorPtr error() const;

    // Use initWithComposite; public for make_shared.
    VoruzaStoragePSDPullComponentsForLayersOperation() = default;

private:
    // Guards every member below.
    mutable std::mutex mutex_;
    CompositePtr composite_;
    LayerList layers_;
    std::shared_ptr<VoruzaCloud> cloud_;
    std::weak_ptr<VoruzaStoragePSDPullComponentsForLayersOperationDelegate> delegate_;
    std::shared_ptr<VoruzaNetworkCompositeRequest> request_;
    ns::ErrorPtr error_;
    // Where the download stands: a cancel while it runs leaves finishing to its report.
    enum class Transfer { NotStarted, Running, Reported };
    Transfer transfer_ = Transfer::NotStarted;
    bool done_ = false;
};

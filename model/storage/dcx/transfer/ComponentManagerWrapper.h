#pragma once

#include "model/storage/dcx/transfer/VoruzaDCXComponentManagerProtocol.h"

#include <functional>
#include <memory>

namespace ns {
class OperationQueue;
class Progress;
} // namespace ns

// One transfer's bridge to the component manager: sends its messages on the manager's queue (or the main
// queue), and hangs each file request under the transfer's progress, so that cancelling the transfer
// runs the request's cancellation callback.
class ComponentManagerWrapper {
public:
    using OptString = VoruzaDCXComponentManagerProtocol::OptString;
    using ComponentPtr = VoruzaDCXComponentManagerProtocol::ComponentPtr;
    using CompositePtr = VoruzaDCXComponentManagerProtocol::CompositePtr;

    // Nil without a manager.
    static std::shared_ptr<ComponentManagerWrapper>
    create(const std::shared_ptr<VoruzaDCXComponentManagerProtocol>& manager,
           const std::shared_ptr<ns::OperationQueue>& delegateQueue, const std::shared_ptr<ns::Progress>& withProgress);

    ComponentManagerWrapper(std::shared_ptr<VoruzaDCXComponentManagerProtocol> manager,
                            std::shared_ptr<ns::OperationQueue> delegateQueue, std::shared_ptr<ns::Progress> progress);

    void dispatchDelegateBlock(std::function<void()> block) const;

    void requestFileToDownloadComponent(const ComponentPtr& component, const CompositePtr& ofComposite,
                                        const OptString& withUCID,
                                        VoruzaDCXComponentManagerProtocol::DownloadFileHandler withCompletionHandler,
                                        std::function<void()> withProgressCancellationCallback);
    void requestFileToUploadComponent(const ComponentPtr& component, const CompositePtr& ofComposite,
                                      const OptString& withUCID,
                                      VoruzaDCXComponentManagerProtocol::UploadFileHandler withCompletionHandler,
                                      std::function<void()> withProgressCancellationCallback);
    void didDownloadComponent(const ComponentPtr& component, const CompositePtr& ofComposite, const OptString& withUCID,
                              const ns::ErrorPtr& withError);
    void didUploadComponent(const ComponentPtr& component, const CompositePtr& ofComposite, const OptString& withUCID,
                            const OptString& fromFile, const ns::ErrorPtr& withError);

    const std::shared_ptr<VoruzaDCXComponentManagerProtocol>& manager() const { return manager_; }

private:
    // A child of the transfer's progress for one manager request, cancelled with it.
    void underChildProgress(std::function<void()> cancellationCallback, const std::function<void()>& dispatch);

    std::shared_ptr<VoruzaDCXComponentManagerProtocol> manager_;
    std::shared_ptr<ns::OperationQueue> delegateQueue_;
    std::shared_ptr<ns::Progress> progress_;
};

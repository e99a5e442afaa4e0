/*
 * Answers questions about a request's priority and state by forwarding them to the operation the
 * handle holds at that moment. Without an operation the priority reads 0 and the three states read
 * false.
 */
#include "model/network/base/VoruzaNetworkHTTPRequest.h"

#include "platform/foundation/runloop/Operation.h"
#include "platform/foundation/objects/Progress.h"

VoruzaNetworkHTTPRequest::VoruzaNetworkHTTPRequest(std::shared_ptr<ns::Progress> progress,
                                                   std::shared_ptr<ns::Operation> operation)
    : progress_(std::move(progress)), operation_(std::move(operation))
{
}

long VoruzaNetworkHTTPRequest::priority() const
{
    return operation_ ? long(operation_->queuePriority()) : 0;
}

void VoruzaNetworkHTTPRequest::setPriority(long priority)
{
    // A priority given while no operation is held is dropped, so a later setOperation does not
    // pick it up.
    if (operation_)
        operation_->setQueuePriority(ns::OperationQueuePriority(priority));
}

bool VoruzaNetworkHTTPRequest::isExecuting() const
{
    return operation_ && operation_->isExecuting();
}

bool VoruzaNetworkHTTPRequest::isFinished() const
{
    return operation_ && operation_->isFinished();
}

bool VoruzaNetworkHTTPRequest::isCancelled() const
{
    return operation_ && operation_->isCancelled();
}

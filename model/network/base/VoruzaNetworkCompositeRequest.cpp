/*
 * Presents a list of requests as a single one by asking the components for their state. Components
 * are added first, then allComponentsHaveBeenAdded closes the list. Until that call the composite
 * cannot finish.
 */
#include "model/network/base/VoruzaNetworkCompositeRequest.h"

#include "platform/foundation/objects/Progress.h"

#include <algorithm>

VoruzaNetworkCompositeRequest::VoruzaNetworkCompositeRequest(long priority)
    : VoruzaNetworkHTTPRequest(ns::Progress::create(-1), nullptr), priority_(priority)
{
}

void VoruzaNetworkCompositeRequest::addComponentRequest(std::shared_ptr<VoruzaNetworkHTTPRequest> request)
{
    if (request)
        requests_.push_back(std::move(request));
}

void VoruzaNetworkCompositeRequest::allComponentsHaveBeenAdded()
{
    complete_ = true;
    if (requests_.empty()) {
        progress()->setTotalUnitCount(1);
        progress()->setCompletedUnitCount(1);
    }
}

// Reaches only the components added so far; one added later keeps its own priority.
void VoruzaNetworkCompositeRequest::setPriority(long priority)
{
    priority_ = priority;
    for (const auto& request : requests_)
        request->setPriority(priority);
}

bool VoruzaNetworkCompositeRequest::isExecuting() const
{
    return std::any_of(requests_.begin(), requests_.end(), [](const auto& r) { return r->isExecuting(); });
}

bool VoruzaNetworkCompositeRequest::isFinished() const
{
    // all_of is true for an empty list, so without complete_ a composite would look finished
    // before its first component arrived.
    return complete_ && std::all_of(requests_.begin(), requests_.end(), [](const auto& r) { return r->isFinished(); });
}

bool VoruzaNetworkCompositeRequest::isCancelled() const
{
    return std::any_of(requests_.begin(), requests_.end(), [](const auto& r) { return r->isCancelled(); }) ||
           progress()->isCancelled();
}

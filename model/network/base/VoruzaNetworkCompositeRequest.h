#pragma once

#include "model/network/base/VoruzaNetworkHTTPRequest.h"

#include <vector>

// One request to its caller made of many (a composite's transfer). Its state is worked out from its
// components on every query, so composites nest.
class VoruzaNetworkCompositeRequest : public VoruzaNetworkHTTPRequest {
public:
    explicit VoruzaNetworkCompositeRequest(long priority);
    static std::shared_ptr<VoruzaNetworkCompositeRequest> create(long priority)
    {
        return std::make_shared<VoruzaNetworkCompositeRequest>(priority);
    }

    void addComponentRequest(std::shared_ptr<VoruzaNetworkHTTPRequest> request);
    // No more components will come; an empty composite then shows as done (1 of 1).
    void allComponentsHaveBeenAdded();
    bool complete() const { return complete_; }
    const std::vector<std::shared_ptr<VoruzaNetworkHTTPRequest>>& requests() const { return requests_; }
    void releaseRequests() { requests_.clear(); }

    long priority() const override { return priority_; }
    // Reaches every component, nested ones included, in order.
    void setPriority(long priority) override;

    bool isExecuting() const override;
    bool isFinished() const override;
    bool isCancelled() const override;

private:
    long priority_;
    bool complete_ = false;
    std::vector<std::shared_ptr<VoruzaNetworkHTTPRequest>> requests_;
};

#pragma once

#include <memory>
#include <mutex>

class VoruzaNetworkHTTPRequest;

// The handle an asset operation gives for its running request: its priority can change and it can be cancelled.
// Dropping the handle leaves the request running.
class VoruzaAssetAsyncRequest {
public:
    using RequestPtr = std::shared_ptr<VoruzaNetworkHTTPRequest>;

    explicit VoruzaAssetAsyncRequest(RequestPtr request = nullptr) : request_(std::move(request)) {}
    static std::shared_ptr<VoruzaAssetAsyncRequest> initWithRequest(RequestPtr request)
    {
        return std::make_shared<VoruzaAssetAsyncRequest>(std::move(request));
    }

    RequestPtr request() const;
    void setRequest(RequestPtr request);
    // 0 without a request.
    long priority() const;
    // Ignored without a request.
    void setPriority(long priority);
    // Cancels the request's progress when it can be cancelled; otherwise nothing.
    void cancel();

private:
    mutable std::mutex mutex_; // guards request_
    RequestPtr request_;
};

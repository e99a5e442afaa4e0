#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ns {
class Timer;
}
class TWKAssetContext;
class VoruzaCloud;

// Keeps replaced contexts that still have projects to push alive, checks them every 5 seconds, and
// hands one back when its user and cloud return. Main thread only.
class TWKAssetContextManager {
public:
    static std::shared_ptr<TWKAssetContextManager> instance();
    TWKAssetContextManager() = default;
    ~TWKAssetContextManager() { stopTimer(); }

    void trackAssetContext(const std::shared_ptr<TWKAssetContext>& context);
    std::shared_ptr<TWKAssetContext> fetchAssetContextForUserID(const std::string& userId,
                                                                const std::shared_ptr<VoruzaCloud>& cloud);
    bool hasPendingUploads() const { return !assetContexts_.empty(); }
    void handleTimer(ns::Timer& timer);
    void stopTimer();

    const std::vector<std::shared_ptr<TWKAssetContext>>& assetContexts() const { return assetContexts_; }
    bool hasTimer() const { return assetContextTimer_ != nullptr; }

private:
    std::vector<std::shared_ptr<TWKAssetContext>> assetContexts_;
    std::shared_ptr<ns::Timer> assetContextTimer_;
};

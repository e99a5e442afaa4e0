/*
 * Looks after contexts that were replaced while projects still waited to be pushed. A tracked
 * context with nothing to push is shut down at once; the others go into a list that a repeating
 * timer checks. Each tick shuts down those that have finished, and the timer stops when none is
 * left. A context asked for again by user and cloud leaves the list and belongs to the caller.
 */
#include "kit/assets/TWKAssetContextManager.h"

#include "kit/account/TWKAccountModel.h"
#include "kit/assets/TWKAssetContext.h"
#include "platform/foundation/runloop/Timer.h"

#include <algorithm>
#include <chrono>

namespace {

// The delegate is cleared first, so that nothing during the shutdown can call it.
void retire(const std::shared_ptr<TWKAssetContext>& context)
{
    context->setDelegate(std::weak_ptr<TWKAssetContextDelegate>());
    context->shutdown();
}

} // namespace

std::shared_ptr<TWKAssetContextManager> TWKAssetContextManager::instance()
{
    static auto* manager = new std::shared_ptr<TWKAssetContextManager>(std::make_shared<TWKAssetContextManager>());
    return *manager;
}

void TWKAssetContextManager::trackAssetContext(const std::shared_ptr<TWKAssetContext>& context)
{
    if (!context)
        return;
    if (!context->hasPendingUploads()) {
        retire(context);
        return;
    }
    if (std::find(assetContexts_.begin(), assetContexts_.end(), context) == assetContexts_.end())
        assetContexts_.push_back(context);
    if (!assetContextTimer_) {
        // The manager is never freed, so the timer may hold it plainly.
        auto* self = this;
        assetContextTimer_ = ns::Timer::scheduledTimer(std::chrono::seconds(5), true,
                                                       [self](ns::Timer& timer) { self->handleTimer(timer); });
    }
}

void TWKAssetContextManager::handleTimer(ns::Timer&)
{
    std::vector<std::shared_ptr<TWKAssetContext>> kept;
    for (auto& context : assetContexts_) {
        if (context->hasPendingUploads())
            kept.push_back(context);
        else
            retire(context);
    }
    if (kept.empty())
        stopTimer();
    assetContexts_ = std::move(kept);
}

void TWKAssetContextManager::stopTimer()
{
    if (assetContextTimer_)
        assetContextTimer_->invalidate();
    assetContextTimer_ = nullptr;
}

std::shared_ptr<TWKAssetContext>
TWKAssetContextManager::fetchAssetContextForUserID(const std::string& userId, const std::shared_ptr<VoruzaCloud>& cloud)
{
    for (auto it = assetContexts_.begin(); it != assetContexts_.end(); ++it) {
        if ((*it)->userId() == userId && TWKAccountModel::compareCloud(cloud, (*it)->cloud())) {
            auto context = *it;
            // The local copy keeps the context alive past the erase. The timer is left running; if
            // the list is now empty, its next tick stops it.
            assetContexts_.erase(it);
            return context;
        }
    }
    return nullptr;
}

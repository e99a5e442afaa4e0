#pragma once

#include "model/network/VoruzaCloudManager.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/NotificationCenter.h"

#include <stdexcept>
#include <utility>
#include <vector>

namespace kittest {

// The cloud manager with its list and default set by the test. A new default is announced as the manager
// announces it, or not at all; cloud-list refreshes go the manager's own way or wait until the test answers.
class VoruzaCloudManagerDouble : public VoruzaCloudManager {
public:
    enum class DefaultCloudNotice { Posted, None };
    enum class RefreshAnswer { AsTheManager, WhenAnswered };

    VoruzaCloudManagerDouble(DefaultCloudNotice notice, RefreshAnswer refresh) : notice_(notice), refresh_(refresh) {}

    Clouds clouds() const override { return list; }
    VoruzaCloudPtr defaultCloud() override { return current; }
    void setDefaultCloud(const VoruzaCloudPtr& cloud) override
    {
        current = cloud;
        ++defaultSets;
        if (notice_ == DefaultCloudNotice::Posted)
            ns::NotificationCenter::defaultCenter().postNotificationName(
                VoruzaCloudManagerDefaultCloudUpdatedNotification, cloud.get());
    }
    void refreshCloudsFromCache() override { ++cacheReloads; }
    // The cached profile's clouds: the list, or none while `noCachedProfile`.
    std::optional<Clouds> cloudsFromCache() override
    {
        ++cacheReads;
        return noCachedProfile ? std::nullopt : std::optional<Clouds>(list);
    }
    void refreshClouds(SuccessBlock success, ErrorBlock error) override
    {
        if (refresh_ == RefreshAnswer::AsTheManager)
            return VoruzaCloudManager::refreshClouds(std::move(success), std::move(error));
        refreshes.emplace_back(std::move(success), std::move(error));
    }

    // Ends the oldest waiting refresh with the list or an error.
    void answerRefresh(bool success)
    {
        if (refreshes.empty())
            throw std::logic_error("VoruzaCloudManagerDouble::answerRefresh: no refresh is waiting");
        auto blocks = std::move(refreshes.front());
        refreshes.erase(refreshes.begin());
        if (success)
            blocks.first(list);
        else
            blocks.second(ns::Error::create("VoruzaNetworkErrorDomain", 1));
    }

    Clouds list;
    VoruzaCloudPtr current;
    std::vector<std::pair<SuccessBlock, ErrorBlock>> refreshes;
    int defaultSets = 0;
    int cacheReloads = 0;
    int cacheReads = 0;
    bool noCachedProfile = false;

private:
    const DefaultCloudNotice notice_;
    const RefreshAnswer refresh_;
};

} // namespace kittest

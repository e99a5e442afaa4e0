#pragma once

#include "model/network/VoruzaCloud.h"
#include "platform/foundation/objects/SharedSlot.h"

#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace ns {
class OperationQueue;
}

inline constexpr const char VoruzaCloudManagerDefaultCloudUpdatedNotification[] =
    "VoruzaCloudManagerDefaultCloudUpdatedNotification";
inline constexpr const char VoruzaCloudManagerCloudsUpdatedNotification[] =
    "VoruzaCloudManagerCloudsUpdatedNotification";
inline constexpr const char VoruzaCloudManagerDefaultCloudKey[] = "com.voruza.qj.xrk.defaultCloud";

// The clouds the signed-in user may use and the default one: learnt from the user profile, the default kept
// archived in the user defaults (in the maker's applications), everything dropped at sign-out.
class VoruzaCloudManager : public std::enable_shared_from_this<VoruzaCloudManager> {
public:
    using Clouds = std::vector<VoruzaCloudPtr>;
    using SuccessBlock = std::function<void(const Clouds&)>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr&)>;

    // Raises an internal-inconsistency exception while the authentication manager has no endpoint.
    static std::shared_ptr<VoruzaCloudManager> sharedManager();

    VoruzaCloudManager();
    virtual ~VoruzaCloudManager();

    virtual Clouds clouds() const;
    void setClouds(Clouds clouds);
    // Chosen on first need; may be null.
    virtual VoruzaCloudPtr defaultCloud();
    virtual void setDefaultCloud(const VoruzaCloudPtr& cloud);

    // Fetches the user's clouds; one of the blocks runs on the main queue.
    virtual void refreshClouds(SuccessBlock success, ErrorBlock error);
    void refreshCloudsWithHandlerQueue(const std::shared_ptr<ns::OperationQueue>& queue, SuccessBlock success,
                                       ErrorBlock error);
    [[nodiscard]] bool refreshCloudsWithError(ns::ErrorPtr* error);
    void logout();
    void removeCaches(const std::set<std::string>& cacheIDs);
    VoruzaCloudPtr bestGuessForDefaultCloud();
    static VoruzaCloudPtr synthesizePublicCloud();
    std::string description();
    void addCloud(const VoruzaCloudPtr& cloud) { updateCloud(cloud); }
    void updateCloud(const VoruzaCloudPtr& cloud);
    void removeCloud(const VoruzaCloudPtr& cloud);
    void updateClouds(const Clouds& clouds);
    virtual std::optional<Clouds> cloudsFromCache();
    virtual void refreshCloudsFromCache();

private:
    template <class> friend struct ns::testing::SharedInstance;
    static ns::SharedSlot<VoruzaCloudManager>& sharedSlot();

    void start();
    void storeDefault(const VoruzaCloudPtr& cloud);

    mutable std::recursive_mutex syncObject_;
    Clouds clouds_;
    mutable std::mutex defaultMutex_;
    VoruzaCloudPtr defaultCloud_;
};

#pragma once

#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudServiceSession.h"
#include "platform/foundation/objects/SharedSlot.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class OperationQueue;
class Timer;
} // namespace ns

inline constexpr const char VoruzaEntitlementUserProfileUserId[] = "userId";
inline constexpr const char VoruzaEntitlementUserProfileName[] = "name";
inline constexpr const char VoruzaEntitlementUserProfileDisplayName[] = "displayName";
inline constexpr const char VoruzaEntitlementUserProfileFirstName[] = "first_name";
inline constexpr const char VoruzaEntitlementUserProfileLastName[] = "last_name";
inline constexpr const char VoruzaEntitlementUserProfileEmail[] = "email";
inline constexpr const char VoruzaEntitlementUserProfileEmailVerified[] = "emailVerified";
inline constexpr const char VoruzaEntitlementUserProfileCountryCode[] = "countryCode";
inline constexpr const char VoruzaEntitlementUserProfileIsEnterprise[] = "isEnterprise";
inline constexpr const char VoruzaEntitlementUserProfileLanguages[] = "preferred_languages";
inline constexpr const char VoruzaZeroCloudGUID[] = "00000000-0000-0000-0000-000000000000";

// The session of service type 5: fetches the signed-in user's profile, keeps it in the shared cache under
// the hashed account id, builds the user's clouds from it (or from the built-in description of the
// environment) and hands changed clouds to the cloud manager; refreshes every 12 hours.
class VoruzaViverorezevUession : public VoruzaCloudServiceSession {
public:
    using ProfileCompletion = std::function<void(const ns::DictionaryPtr& profile, bool changed, const ns::ErrorPtr&)>;
    using Queue = std::shared_ptr<ns::OperationQueue>;
    static constexpr double kRefreshInterval = 43200;
    static constexpr const char* kProfileKey = "profile";
    static constexpr const char* kProfilePath = "/api/v2/profile";

    static std::shared_ptr<VoruzaViverorezevUession> sharedSession();
    static VoruzaCloudEndpointPtr serviceEndpoint();
    static std::shared_ptr<VoruzaViverorezevUession> sessionForCloudEndpoint(const VoruzaCloudEndpointPtr& endpoint);
    // Registers the class for service type 5 with the session registry.
    static void registerSessionClass();

    ~VoruzaViverorezevUession() override;
    void refreshEndpoint();
    std::optional<std::string> cacheID() const override;
    bool hasStaleData() const { return staleData_; }

    void setUpService() override;
    void refreshService() override;
    void setupRefreshTimer(double interval);
    void refreshUserProfile();
    void stopRefreshTimer();
    bool hasRefreshTimer() const;

    std::shared_ptr<VoruzaNetworkHTTPRequest> userProfileWithPriority(long priority, Queue handlerQueue,
                                                                      ProfileCompletion completion);
    ns::DictionaryPtr userProfileWithPriority(long priority, ns::ErrorPtr* error);
    ns::DictionaryPtr userProfileFromCache();
    void processUserProfile(ns::DictionaryPtr profile, bool cache, Queue handlerQueue, ProfileCompletion completion);
    [[nodiscard]] bool cloudsFromUserProfile(const ns::DictionaryPtr& profile, std::vector<VoruzaCloudPtr>& clouds,
                                             ns::ErrorPtr* error = nullptr);
    static ns::DictionaryPtr fallbackEndpointsData();
    static ns::DictionaryPtr fallbackProfileData();
    static bool valuesEqual(const std::vector<VoruzaCloudPtr>& a, const std::vector<VoruzaCloudPtr>& b);
    static void callCompletionHandler(const ProfileCompletion& completion, const Queue& queue,
                                      const ns::DictionaryPtr& profile, bool changed, const ns::ErrorPtr& error);
    static ns::ErrorPtr errorFromResponse(const std::shared_ptr<VoruzaNetworkHTTPResponse>& response,
                                          const std::optional<std::string>& path,
                                          const std::optional<std::string>& details);
    std::shared_ptr<VoruzaNetworkHTTPRequest> getResponseFor(const ns::URLRequest& request,
                                                             const std::optional<std::string>& streamToOrFrom,
                                                             const std::optional<ns::Data>& data, long requestPriority,
                                                             VoruzaNetworkHTTPService::Completion completionHandler);

    VoruzaViverorezevUession() = default;

private:
    template <class> friend struct ns::testing::SharedInstance;
    static ns::SharedSlot<VoruzaViverorezevUession>& sharedSlot();
    // What the shared instance stops once it has left its slot.
    void stopShared();

    void initProfileSession(const VoruzaCloudEndpointPtr& endpoint);
    void storeProfile(const ns::DictionaryPtr& profile);

    std::atomic<bool> staleData_{false};
    std::atomic<bool> refreshing_{false};
    mutable std::mutex mutex_;
    ns::DictionaryPtr delayedCacheWriteData_;
    std::shared_ptr<ns::Timer> refreshTimer_;
    bool refreshTimerPending_ = false;
};

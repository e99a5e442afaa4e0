#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <string>

class VoruzaDCXComposite;
class VoruzaNetworkCompositeRequest;

// What a composite tells its sync controller. The sync controller derives from this; a composite holds
// its controller weakly.
class VoruzaDCXController {
public:
    virtual ~VoruzaDCXController() = default;

    // A commit: the composite changed locally and wants a push.
    virtual void reportChangeToCompositeWithID(const std::string& compositeId) = 0;
    // Local files went away: any cached figure of the composite's bytes is stale.
    virtual void reportLocalStorageChangeToCompositeWithID(const std::string& compositeId) = 0;
    // The end of a push's acceptance and of a pull's resolution; no error on success.
    virtual void reportAcceptFinishedForComposite(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                                  const ns::ErrorPtr& withError) = 0;
    virtual void reportResolveFinishedForComposite(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                                   const ns::ErrorPtr& withError) = 0;
    virtual void reportDiscardedPulledBranchForCompositeWithID(const std::string& compositeId) = 0;
    virtual void reportDiscardedPushedBranchForCompositeWithID(const std::string& compositeId) = 0;
    // A push started with the request: the controller keeps it as the composite's active request, or
    // cancels its progress at once when it does not allow the push now.
    virtual void
    reportPushStartedForCompositeWithID(const std::string& compositeId,
                                        const std::shared_ptr<VoruzaNetworkCompositeRequest>& withRequest) = 0;
    virtual void reportPushFinishedForComposite(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                                const ns::ErrorPtr& withError) = 0;
    // The same for pulls (full and minimal) and component downloads.
    virtual void
    reportPullStartedForCompositeWithID(const std::string& compositeId,
                                        const std::shared_ptr<VoruzaNetworkCompositeRequest>& withRequest) = 0;
    virtual void reportPullFinishedForComposite(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                                const ns::ErrorPtr& withError) = 0;
    virtual void reportDownloadComponentsStartedForCompositeWithID(
        const std::string& compositeId, const std::shared_ptr<VoruzaNetworkCompositeRequest>& withRequest) = 0;
    virtual void reportDownloadComponentsFinishedForCompositeWithID(const std::string& compositeId,
                                                                    const ns::ErrorPtr& withError) = 0;
};

#pragma once

#include "platform/foundation/objects/Error.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class VoruzaDCXComponent;
class VoruzaDCXComposite;
class VoruzaDCXManifest;
class VoruzaDCXPushJournal;
class VoruzaNetworkCompositeRequest;

// Counts one push's component transfers, collects their results and errors, and lets the push wait for
// them all. Every finished transfer is recorded in the journal at once, whatever the push's outcome; the
// manifest changes only through `updateManifest`, after all succeeded.
class PushComponentTracker {
public:
    using ComponentPtr = std::shared_ptr<VoruzaDCXComponent>;
    using CompositePtr = std::shared_ptr<VoruzaDCXComposite>;
    using OptString = std::optional<std::string>;

    PushComponentTracker(std::shared_ptr<VoruzaDCXPushJournal> withJournal,
                         std::shared_ptr<VoruzaNetworkCompositeRequest> andCompositeRequest);

    void addPendingComponent();
    void componentWasAdded(const ComponentPtr& component, const OptString& fromPath, const CompositePtr& ofComposite,
                           const ns::ErrorPtr& error);
    void componentWasUpdated(const ComponentPtr& component, const OptString& fromPath, const CompositePtr& ofComposite,
                             const ns::ErrorPtr& error);
    void componentWasCommittedForDelete(const ComponentPtr& component);
    void componentWasDeleted(const ComponentPtr& component, const ns::ErrorPtr& error);
    void removeComponent(const ComponentPtr& component);

    // Until every counted transfer has reported.
    void wait();
    std::optional<std::vector<ns::ErrorPtr>> getErrors() const;
    void updateManifest(VoruzaDCXManifest& manifest, const CompositePtr& ofComposite);
    void releaseRequest();
    OptString hrefWithImmutableLocalPath(const std::string& path) const;
    // HTTP 403 or 507, or the asset domain's quota code, stop the whole push.
    void cancelRemainingRequestsOnNontransientError(const ns::ErrorPtr& error);

    [[nodiscard]] static bool isNontransient(const ns::ErrorPtr& error);

private:
    void finished();

    mutable std::mutex mutex_;
    std::condition_variable condition_;
    std::int64_t pending_ = 0;
    std::vector<ns::ErrorPtr> errors_;
    std::vector<ComponentPtr> toBeUpdated_;
    std::vector<ComponentPtr> toBeRemoved_;
    std::shared_ptr<VoruzaDCXPushJournal> journal_;
    std::shared_ptr<VoruzaNetworkCompositeRequest> request_;
};

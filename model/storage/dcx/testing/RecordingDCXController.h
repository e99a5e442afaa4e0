#pragma once

#include "model/network/base/VoruzaNetworkCompositeRequest.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "model/storage/dcx/VoruzaDCXController.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Progress.h"

#include <mutex>
#include <string>
#include <vector>

namespace dcxtesting {

// Writes every report as one line: "change:<id>", "localStorage:<id>", "accept:<id>:<code or ok>",
// "resolve:<id>:<code or ok>", "discardPulled:<id>", "discardPushed:<id>", "pushStarted:<id>",
// "pushFinished:<id>:<code or ok>", and the same with "pull" and "download" for pulls and component downloads.
// Set to cancel, it refuses every transfer at its start report.
class RecordingDCXController : public VoruzaDCXControllerReports {
public:
    static std::shared_ptr<RecordingDCXController> create() { return std::make_shared<RecordingDCXController>(); }

    void reportChangeToCompositeWithID(const std::string& id) override { record("change:" + id); }
    void reportLocalStorageChangeToCompositeWithID(const std::string& id) override { record("localStorage:" + id); }
    void reportAcceptFinishedForComposite(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                          const ns::ErrorPtr& error) override
    {
        record("accept:" + idOf(composite) + ":" + outcome(error));
    }
    void reportResolveFinishedForComposite(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                           const ns::ErrorPtr& error) override
    {
        record("resolve:" + idOf(composite) + ":" + outcome(error));
    }
    void reportDiscardedPulledBranchForCompositeWithID(const std::string& id) override
    {
        record("discardPulled:" + id);
    }
    void reportDiscardedPushedBranchForCompositeWithID(const std::string& id) override
    {
        record("discardPushed:" + id);
    }

    void reportPushStartedForCompositeWithID(const std::string& id,
                                             const std::shared_ptr<VoruzaNetworkCompositeRequest>& request) override
    {
        record("pushStarted:" + id);
        if (cancelsAtStart_ && request)
            request->progress()->cancel();
    }
    void reportPushFinishedForComposite(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                        const ns::ErrorPtr& error) override
    {
        record("pushFinished:" + idOf(composite) + ":" + outcome(error));
    }
    void reportPullStartedForCompositeWithID(const std::string& id,
                                             const std::shared_ptr<VoruzaNetworkCompositeRequest>& request) override
    {
        started("pullStarted:" + id, request);
    }
    void reportPullFinishedForComposite(const std::shared_ptr<VoruzaDCXComposite>& composite,
                                        const ns::ErrorPtr& error) override
    {
        record("pullFinished:" + idOf(composite) + ":" + outcome(error));
    }
    void reportDownloadComponentsStartedForCompositeWithID(
        const std::string& id, const std::shared_ptr<VoruzaNetworkCompositeRequest>& request) override
    {
        started("downloadStarted:" + id, request);
    }
    void reportDownloadComponentsFinishedForCompositeWithID(const std::string& id, const ns::ErrorPtr& error) override
    {
        record("downloadFinished:" + id + ":" + outcome(error));
    }
    void setCancelsAtStart(bool cancels) { cancelsAtStart_ = cancels; }

    std::vector<std::string> reports() const
    {
        std::lock_guard lock(mutex_);
        return reports_;
    }

private:
    void started(std::string line, const std::shared_ptr<VoruzaNetworkCompositeRequest>& request)
    {
        record(std::move(line));
        if (cancelsAtStart_ && request)
            request->progress()->cancel();
    }
    void record(std::string line)
    {
        std::lock_guard lock(mutex_);
        reports_.push_back(std::move(line));
    }
    static std::string idOf(const std::shared_ptr<VoruzaDCXComposite>& composite)
    {
        return composite ? composite->compositeId().value_or("(null)") : "(null)";
    }
    static std::string outcome(const ns::ErrorPtr& error) { return error ? std::to_string(error->code()) : "ok"; }

    mutable std::mutex mutex_;
    std::vector<std::string> reports_;
    bool cancelsAtStart_ = false;
};

} // namespace dcxtesting

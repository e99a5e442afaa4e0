#include "kit/assets/TWKCompositeTransfer.h"

#include "model/storage/VoruzaStorageSession.h"
#include "model/storage/dcx/transfer/VoruzaDCXCompositeXfer.h"

namespace {

class EngineTransfer final : public TWKCompositeTransfer {
public:
    void pullComposite(const CompositePtr& composite, const SessionPtr& session, const QueuePtr& onQueue,
                       long requestPriority, PullCompletion completion) override
    {
        VoruzaDCXCompositeXfer::pullComposite(composite, session, onQueue, requestPriority, nullptr,
                                              std::move(completion));
    }
    void pushComposite(const CompositePtr& composite, bool overwriteExisting, const SessionPtr& session,
                       const QueuePtr& onQueue, long requestPriority, PushCompletion completion) override
    {
        VoruzaDCXCompositeXfer::pushComposite(composite, overwriteExisting, session, onQueue, requestPriority, nullptr,
                                              std::move(completion));
    }
};

} // namespace

std::shared_ptr<TWKCompositeTransfer> TWKCompositeTransfer::defaultTransfer()
{
    static auto transfer = std::make_shared<EngineTransfer>();
    return transfer;
}

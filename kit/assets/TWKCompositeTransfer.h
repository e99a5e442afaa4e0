#pragma once

#include "platform/foundation/objects/Error.h"

#include <functional>
#include <memory>

namespace ns {
class OperationQueue;
}
class VoruzaDCXComposite;
class VoruzaDCXCompositeBranch;
class VoruzaStorageSession;

// The pulls and pushes an asset context starts. The default hands them to the composite transfer engine;
// tests put a double of their own behind it. Completions run on the transfer queue's thread.
class TWKCompositeTransfer {
public:
    using CompositePtr = std::shared_ptr<VoruzaDCXComposite>;
    using BranchPtr = std::shared_ptr<VoruzaDCXCompositeBranch>;
    using QueuePtr = std::shared_ptr<ns::OperationQueue>;
    using SessionPtr = std::shared_ptr<VoruzaStorageSession>;
    using PullCompletion = std::function<void(const BranchPtr& branch, const ns::ErrorPtr& error)>;
    using PushCompletion = std::function<void(bool success, const ns::ErrorPtr& error)>;

    virtual ~TWKCompositeTransfer() = default;
    virtual void pullComposite(const CompositePtr& composite, const SessionPtr& session, const QueuePtr& onQueue,
                               long requestPriority, PullCompletion completion) = 0;
    virtual void pushComposite(const CompositePtr& composite, bool overwriteExisting, const SessionPtr& session,
                               const QueuePtr& onQueue, long requestPriority, PushCompletion completion) = 0;

    static std::shared_ptr<TWKCompositeTransfer> defaultTransfer();
};

#pragma once

#include <memory>

namespace ns {
class Operation;
class Progress;
} // namespace ns

// The handle a caller gets for a scheduled request: its progress, priority and state. The request is
// cancelled through its progress, on which the carrying operation has installed itself as the
// cancellation handler.
class VoruzaNetworkHTTPRequest {
public:
    VoruzaNetworkHTTPRequest(std::shared_ptr<ns::Progress> progress, std::shared_ptr<ns::Operation> operation);
    virtual ~VoruzaNetworkHTTPRequest() = default;
    static std::shared_ptr<VoruzaNetworkHTTPRequest> create(std::shared_ptr<ns::Progress> progress,
                                                            std::shared_ptr<ns::Operation> operation)
    {
        return std::make_shared<VoruzaNetworkHTTPRequest>(std::move(progress), std::move(operation));
    }

    // A rescheduled request moves to its fresh operation; the progress stays.
    void setOperation(std::shared_ptr<ns::Operation> operation) { operation_ = std::move(operation); }
    const std::shared_ptr<ns::Operation>& operation() const { return operation_; }

    // The carrying operation's queue priority (-8 very low ... 8 very high).
    virtual long priority() const;
    virtual void setPriority(long priority);

    virtual bool isExecuting() const;
    virtual bool isFinished() const;
    virtual bool isCancelled() const;

    const std::shared_ptr<ns::Progress>& progress() const { return progress_; }

private:
    std::shared_ptr<ns::Progress> progress_;
    std::shared_ptr<ns::Operation> operation_;
};

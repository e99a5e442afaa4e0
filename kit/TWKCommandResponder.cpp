#include "kit/TWKCommandResponder.h"

#include "kit/TWKErrorPresenter.h"

TWKCommandResponderPtr TWKCommandResponder::withResult(ResultBlock resultBlock, FaultBlock faultBlock)
{
    return std::make_shared<TWKBlockCommandResponder>(std::move(resultBlock), std::move(faultBlock));
}

TWKCommandResponderPtr TWKCommandResponder::chain(TWKCommandResponderPtr first, TWKCommandResponderPtr second)
{
    return std::make_shared<TWKChainingCommandResponder>(std::move(first), std::move(second));
}

TWKForwardingCommandResponder::TWKForwardingCommandResponder(std::weak_ptr<void> resultTarget, ResultBlock result,
                                                             std::weak_ptr<void> faultTarget, FaultBlock fault)
    : resultTarget_(std::move(resultTarget)), result_(std::move(result)), faultTarget_(std::move(faultTarget)),
      fault_(std::move(fault))
{
}

void TWKForwardingCommandResponder::result(const std::any& value)
{
    if (result_ && !resultTarget_.expired()) {
        result_(value);
    }
}

void TWKForwardingCommandResponder::fault(const ns::ErrorPtr& error)
{
    if (fault_ && !faultTarget_.expired()) {
        fault_(error);
    }
}

TWKBlockCommandResponder::TWKBlockCommandResponder(ResultBlock resultBlock, FaultBlock faultBlock)
    : resultBlock_(std::move(resultBlock)), faultBlock_(std::move(faultBlock))
{
}

void TWKBlockCommandResponder::result(const std::any& value)
{
    if (!resultBlock_) {
        return;
    }
    // Clearing both before the call makes the responder answer once and breaks cycles through the
    // blocks, even when the block itself answers again.
    ResultBlock block = std::move(resultBlock_);
    resultBlock_ = nullptr;
    faultBlock_ = nullptr;
    block(value);
}

void TWKBlockCommandResponder::fault(const ns::ErrorPtr& error)
{
    if (!faultBlock_) {
        return;
    }
    FaultBlock block = std::move(faultBlock_);
    resultBlock_ = nullptr;
    faultBlock_ = nullptr;
    block(error);
}

TWKChainingCommandResponder::TWKChainingCommandResponder(TWKCommandResponderPtr first, TWKCommandResponderPtr second)
    : first_(std::move(first)), second_(std::move(second))
{
}

void TWKChainingCommandResponder::result(const std::any& value)
{
    if (first_) {
        first_->result(value);
    }
    if (second_) {
        second_->result(value);
    }
}

void TWKChainingCommandResponder::fault(const ns::ErrorPtr& error)
{
    if (first_) {
        first_->fault(error);
    }
    if (second_) {
        second_->fault(error);
    }
}

std::shared_ptr<TWKErrorCommandResponder> TWKErrorCommandResponder::errorCommandResponder()
{
    static const auto shared = std::make_shared<TWKErrorCommandResponder>();
    return shared;
}

void TWKErrorCommandResponder::fault(const ns::ErrorPtr& error)
{
    if (auto presenter = TWKErrorPresenter::instance()) {
        presenter->presentError(error);
    }
}

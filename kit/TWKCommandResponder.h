#pragma once

#include "platform/foundation/objects/Value.h"

#include <any>
#include <functional>
#include <memory>
#include <type_traits>

// The two ends of a command that finishes later: result for success, fault for failure.
// Results are whatever the command produces, so they travel type-erased.
class TWKCommandResponder {
public:
    using ResultBlock = std::function<void(const std::any&)>;
    using FaultBlock = std::function<void(const ns::ErrorPtr&)>;

    virtual ~TWKCommandResponder() = default;

    virtual void result(const std::any&) {}
    virtual void fault(const ns::ErrorPtr&) {}

    // A forwarding responder whose result and fault both go to `target`, held weakly. Either member
    // may be null, which drops that answer.
    template <class T>
    static std::shared_ptr<TWKCommandResponder>
    withTarget(const std::shared_ptr<T>& target, std::type_identity_t<void (T::*)(const std::any&)> resultSelector,
               std::type_identity_t<void (T::*)(const ns::ErrorPtr&)> faultSelector);
    static std::shared_ptr<TWKCommandResponder> withResult(ResultBlock resultBlock, FaultBlock faultBlock);
    static std::shared_ptr<TWKCommandResponder> chain(std::shared_ptr<TWKCommandResponder> first,
                                                      std::shared_ptr<TWKCommandResponder> second);
};

using TWKCommandResponderPtr = std::shared_ptr<TWKCommandResponder>;

class TWKForwardingCommandResponder : public TWKCommandResponder {
public:
    // The target is kept as a weak reference; the calls check it is still alive before they run.
    TWKForwardingCommandResponder(std::weak_ptr<void> resultTarget, ResultBlock result, std::weak_ptr<void> faultTarget,
                                  FaultBlock fault);

    void result(const std::any& value) override;
    void fault(const ns::ErrorPtr& error) override;

private:
    std::weak_ptr<void> resultTarget_;
    ResultBlock result_;
    std::weak_ptr<void> faultTarget_;
    FaultBlock fault_;
};

class TWKBlockCommandResponder : public TWKCommandResponder {
public:
    TWKBlockCommandResponder(ResultBlock resultBlock, FaultBlock faultBlock);

    void result(const std::any& value) override;
    void fault(const ns::ErrorPtr& error) override;

private:
    ResultBlock resultBlock_;
    FaultBlock faultBlock_;
};

class TWKChainingCommandResponder : public TWKCommandResponder {
public:
    TWKChainingCommandResponder(TWKCommandResponderPtr first, TWKCommandResponderPtr second);

    void result(const std::any& value) override;
    void fault(const ns::ErrorPtr& error) override;

    const TWKCommandResponderPtr& first() const { return first_; }
    const TWKCommandResponderPtr& second() const { return second_; }

private:
    TWKCommandResponderPtr first_;
    TWKCommandResponderPtr second_;
};

// Shows every fault it receives through the current error presenter.
class TWKErrorCommandResponder : public TWKCommandResponder {
public:
    static std::shared_ptr<TWKErrorCommandResponder> errorCommandResponder();

    void fault(const ns::ErrorPtr& error) override;
};

template <class T>
std::shared_ptr<TWKCommandResponder>
TWKCommandResponder::withTarget(const std::shared_ptr<T>& target,
                                std::type_identity_t<void (T::*)(const std::any&)> resultSelector,
                                std::type_identity_t<void (T::*)(const ns::ErrorPtr&)> faultSelector)
{
    std::weak_ptr<T> weak = target;
    ResultBlock onResult;
    FaultBlock onFault;
    if (resultSelector) {
        onResult = [weak, resultSelector](const std::any& value) {
            if (auto t = weak.lock()) {
                ((*t).*resultSelector)(value);
            }
        };
    }
    if (faultSelector) {
        onFault = [weak, faultSelector](const ns::ErrorPtr& error) {
            if (auto t = weak.lock()) {
                ((*t).*faultSelector)(error);
            }
        };
    }
    std::weak_ptr<void> weakVoid = std::static_pointer_cast<void>(target);
    return std::make_shared<TWKForwardingCommandResponder>(weakVoid, std::move(onResult), weakVoid, std::move(onFault));
}

#pragma once

#include "kit/TWKErrorPresenter.h"

#include <functional>
#include <vector>

namespace kittest {

// The one error presenter double: keeps every error it is given, in order, and tells the test as each comes.
class RecordingPresenter : public ITWKErrorPresenter {
public:
    RecordingPresenter() = default;
    explicit RecordingPresenter(std::function<void(const ns::ErrorPtr&)> onPresent) : onPresent_(std::move(onPresent))
    {
    }

    void presentError(const ns::ErrorPtr& error) override
    {
        errors.push_back(error);
        if (onPresent_)
            onPresent_(error);
    }

    std::vector<ns::ErrorPtr> errors;

private:
    std::function<void(const ns::ErrorPtr&)> onPresent_;
};

} // namespace kittest

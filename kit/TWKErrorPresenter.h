#pragma once

#include "platform/foundation/objects/Value.h"

#include <memory>
#include <string>

class ITWKErrorPresenter {
public:
    virtual ~ITWKErrorPresenter() = default;
    virtual void presentError(const ns::ErrorPtr& error) = 0;
};

// Holds the process-wide presenter that shows faults nobody else handles.
class TWKErrorPresenter {
public:
    static std::shared_ptr<ITWKErrorPresenter> instance();
    static void setInstance(std::shared_ptr<ITWKErrorPresenter> presenter);

    static std::shared_ptr<ITWKErrorPresenter> alertPresenter();
    static std::shared_ptr<ITWKErrorPresenter> nullPresenter();
};

// Shows an error as one alert: its command title (or "Error"), its description and an OK button.
class TWKAlertErrorPresenter : public ITWKErrorPresenter {
public:
    void presentError(const ns::ErrorPtr& error) override;
};

class TWKNullErrorPresenter : public ITWKErrorPresenter {
public:
    void presentError(const ns::ErrorPtr&) override {}
};

// The texts of the error alert; the application's other alerts use the same buttons.
class TWKAlertPresenterStrings {
public:
    static std::string alertPresenterDefaultTitle();
    static std::string alertPresenterOkButton();
    static std::string alertPresenterCancelButton();
    static std::string alertPresenterYesButton();
    static std::string alertPresenterNoButton();
};

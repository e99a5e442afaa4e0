#pragma once

#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class ViewController;
}

// The sign-in screens and sign-out that the authentication manager hands its interface steps to.
class VoruzaUXAuthPresenter {
public:
    using ErrorBlock = std::function<void(const ns::ErrorPtr&)>;
    using SignInBlock =
        std::function<void(const std::optional<std::string>& voruzaID, const std::optional<std::string>& accessToken)>;

    virtual ~VoruzaUXAuthPresenter() = default;

    virtual void promptForUsernameAndPassword(const std::shared_ptr<ui::ViewController>& parent, bool animateOnStart,
                                              bool animateOnComplete, SignInBlock onSuccess, ErrorBlock onError) = 0;
    // The sign-in screens opened on sign-up; the account id on success. Without them nothing is shown.
    virtual void promptForSignUp(const std::shared_ptr<ui::ViewController>& /*parent*/, bool /*animate*/,
                                 std::function<void(const std::optional<std::string>& voruzaID)> /*onSuccess*/,
                                 ErrorBlock /*onError*/)
    {
    }
    virtual void logout(std::function<void()> onSuccess, ErrorBlock onError) = 0;
    virtual void logoutWithAlert(const std::string& title, const std::string& additionalInfo,
                                 std::function<void()> onSuccess, ErrorBlock onError) = 0;
};

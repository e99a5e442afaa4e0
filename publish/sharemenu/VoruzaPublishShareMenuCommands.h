#pragma once

#include "platform/foundation/objects/Error.h"

#include <any>
#include <functional>
#include <memory>
#include <string>

// Receives a command's outcome; the base ignores both.
class VoruzaPublishShareMenuCommandResponder {
public:
    virtual ~VoruzaPublishShareMenuCommandResponder() = default;
    virtual void result(const std::any& /*object*/) {}
    virtual void fault(const ns::ErrorPtr& /*error*/) {}

    // Calls the target's operations while it lives; never keeps it alive. Either operation may be none.
    template <class T>
    static std::shared_ptr<VoruzaPublishShareMenuCommandResponder> withTarget(const std::shared_ptr<T>& target,
                                                                              void (T::*onResult)(const std::any&),
                                                                              void (T::*onFault)(const ns::ErrorPtr&));
    static std::shared_ptr<VoruzaPublishShareMenuCommandResponder>
    chain(std::shared_ptr<VoruzaPublishShareMenuCommandResponder> first,
          std::shared_ptr<VoruzaPublishShareMenuCommandResponder> second);
};
using VoruzaPublishShareMenuResponderPtr = std::shared_ptr<VoruzaPublishShareMenuCommandResponder>;

class VoruzaPublishShareMenuForwardingCommandResponder : public VoruzaPublishShareMenuCommandResponder {
public:
    // Each call returns false when its target is gone.
    using ResultCall = std::function<bool(const std::any&)>;
    using FaultCall = std::function<bool(const ns::ErrorPtr&)>;
    VoruzaPublishShareMenuForwardingCommandResponder(ResultCall result, FaultCall fault)
        : result_(std::move(result)), fault_(std::move(fault))
    {
    }
    void result(const std::any& object) override;
    void fault(const ns::ErrorPtr& error) override;

private:
    ResultCall result_;
    FaultCall fault_;
};

class VoruzaPublishShareMenuChainingCommandResponder : public VoruzaPublishShareMenuCommandResponder {
public:
    VoruzaPublishShareMenuChainingCommandResponder(VoruzaPublishShareMenuResponderPtr first,
                                                   VoruzaPublishShareMenuResponderPtr second)
        : first_(std::move(first)), second_(std::move(second))
    {
    }
    void result(const std::any& object) override;
    void fault(const ns::ErrorPtr& error) override;

private:
    VoruzaPublishShareMenuResponderPtr first_, second_;
};

// Hands faults to the process-wide error presenter.
class VoruzaPublishShareMenuErrorCommandResponder : public VoruzaPublishShareMenuCommandResponder {
public:
    static const std::shared_ptr<VoruzaPublishShareMenuErrorCommandResponder>& errorCommandResponder();
    void fault(const ns::ErrorPtr& error) override;
};

template <class T>
std::shared_ptr<VoruzaPublishShareMenuCommandResponder> VoruzaPublishShareMenuCommandResponder::withTarget(
    const std::shared_ptr<T>& target, void (T::*onResult)(const std::any&), void (T::*onFault)(const ns::ErrorPtr&))
{
    std::weak_ptr<T> weak = target;
    VoruzaPublishShareMenuForwardingCommandResponder::ResultCall result;
    VoruzaPublishShareMenuForwardingCommandResponder::FaultCall fault;
    if (onResult)
        result = [weak, onResult](const std::any& object) {
            auto t = weak.lock();
            if (t)
                ((*t).*onResult)(object);
            return bool(t);
        };
    if (onFault)
        fault = [weak, onFault](const ns::ErrorPtr& error) {
            auto t = weak.lock();
            if (t)
                ((*t).*onFault)(error);
            return bool(t);
        };
    return std::make_shared<VoruzaPublishShareMenuForwardingCommandResponder>(std::move(result), std::move(fault));
}

// An error the share menu shows: its title and message are keys of the kit's string table; the comments travel
// with them and are never shown. Domain "Command", code 1; the underlying error, if any, in the user info.
class VoruzaPublishShareMenuCommandError : public ns::Error {
public:
    VoruzaPublishShareMenuCommandError(std::string message, std::string messageComment, std::string title,
                                       std::string titleComment, const ns::ErrorPtr& underlying);
    // None without a title key.
    std::optional<std::string> localizedTitle() const;
    // The message's text, then a line with the underlying error's description when there is one.
    std::string localizedDescription() const override;

private:
    std::string title_, titleComment_, message_, messageComment_;
};

namespace voruzapublishsharemenu {
inline constexpr const char kCommandErrorDomain[] = "Command";
[[nodiscard]] ns::ErrorPtr NSCommandFailed(const std::string& message, const std::string& messageComment,
                                           const ns::ErrorPtr& error);
[[nodiscard]] ns::ErrorPtr NSCommandFailed(const std::string& message, const std::string& messageComment,
                                           const std::string& title, const std::string& titleComment,
                                           const ns::ErrorPtr& error);
// The command error's title; none for any other error.
[[nodiscard]] std::optional<std::string> NSErrorLocalizedTitle(const ns::ErrorPtr& error);
} // namespace voruzapublishsharemenu

class IVoruzaPublishShareMenuErrorPresenter {
public:
    virtual ~IVoruzaPublishShareMenuErrorPresenter() = default;
    virtual void presentError(const ns::ErrorPtr& error) = 0;
};

// Holds the process-wide presenter (none until set).
class VoruzaPublishShareMenuErrorPresenter {
public:
    static std::shared_ptr<IVoruzaPublishShareMenuErrorPresenter> instance();
    static void setInstance(std::shared_ptr<IVoruzaPublishShareMenuErrorPresenter> presenter);
    static std::shared_ptr<IVoruzaPublishShareMenuErrorPresenter> alertPresenter();
    static std::shared_ptr<IVoruzaPublishShareMenuErrorPresenter> nullPresenter();
};

// An OK alert on the share menu's presenting controller: the error's title or the default one, its description.
class VoruzaPublishShareMenuAlertErrorPresenter : public IVoruzaPublishShareMenuErrorPresenter {
public:
    void presentError(const ns::ErrorPtr& error) override;
};

class VoruzaPublishShareMenuNullErrorPresenter : public IVoruzaPublishShareMenuErrorPresenter {
public:
    void presentError(const ns::ErrorPtr&) override {}
};

class VoruzaPublishShareMenuAlertPresenterStrings {
public:
    static std::string alertPresenterDefaultTitle();
    static std::string alertPresenterOkButton();
    static std::string alertPresenterCancelButton();
    static std::string alertPresenterYesButton();
    static std::string alertPresenterNoButton();
};

// The base of the menu's commands.
class VoruzaPublishShareMenuAnyCommand {
public:
    // To the process-wide presenter; nothing while none is installed.
    static void presentError(const ns::ErrorPtr& error);
    // The caller hears a fault first, then the presenter shows it.
    static VoruzaPublishShareMenuResponderPtr errorResponder(VoruzaPublishShareMenuResponderPtr responder);
};

#include "kit/TWKCommandError.h"

#include "kit/Localization.h"

#include <cerrno>

namespace {

ns::DictionaryPtr userInfoWithUnderlying(const ns::ErrorPtr& error)
{
    auto info = ns::Dictionary::create();
    if (error) {
        info->setObject(ns::Value(error), ns::kUnderlyingErrorKey);
    }
    return info;
}

} // namespace

TWKCommandError::TWKCommandError(std::optional<std::string> message, std::optional<std::string> title,
                                 ns::ErrorPtr error)
    : ns::Error(twk::kCommandErrorDomain, 1, userInfoWithUnderlying(error)), message_(std::move(message)),
      title_(std::move(title))
{
}

std::shared_ptr<const TWKCommandError> TWKCommandError::create(std::optional<std::string> message,
                                                               std::optional<std::string> title, ns::ErrorPtr error)
{
    return std::make_shared<const TWKCommandError>(std::move(message), std::move(title), std::move(error));
}

std::string TWKCommandError::localizedDescription() const
{
    std::string resolved = message_ ? twk::LocalizeZString(*message_) : std::string();
    if (auto underlying = underlyingError()) {
        std::string detail = underlying->localizedDescription();
        if (!detail.empty()) {
            return resolved + "\n" + detail;
        }
    }
    return resolved;
}

std::optional<std::string> TWKCommandError::localizedTitle() const
{
    if (!title_) {
        return std::nullopt;
    }
    return twk::LocalizeZString(*title_);
}

namespace twk {

ns::ErrorPtr NSCommandFailed(const std::string& message, ns::ErrorPtr error)
{
    return TWKCommandError::create(message, std::nullopt, std::move(error));
}

ns::ErrorPtr NSCommandFailed(const std::string& message, const std::string& title, ns::ErrorPtr error)
{
    return TWKCommandError::create(message, title, std::move(error));
}

std::optional<std::string> NSErrorLocalizedTitle(const ns::ErrorPtr& error)
{
    auto command = std::dynamic_pointer_cast<const TWKCommandError>(error);
    if (!command) {
        return std::nullopt;
    }
    return command->localizedTitle();
}

ns::ErrorPtr NSLogicError(const std::string& description)
{
    auto info = ns::Dictionary::create();
    info->setObject(ns::Value(description), ns::kLocalizedDescriptionKey);
    return ns::Error::create(kExceptionErrorDomain, 1, info);
}

ns::ErrorPtr NSOutOfMemoryError()
{
    // Made before it is needed: allocating while out of memory is what must not happen.
    static const ns::ErrorPtr shared = ns::Error::create(ns::kPOSIXErrorDomain, ENOMEM);
    return shared;
}

} // namespace twk

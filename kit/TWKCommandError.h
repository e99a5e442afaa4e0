#pragma once

#include "platform/foundation/objects/Error.h"

#include <optional>
#include <string>

namespace twk {
inline constexpr const char kCommandErrorDomain[] = "Command";
inline constexpr const char kExceptionErrorDomain[] = "Exception";
} // namespace twk

// A failure made by a command: domain "Command", code 1, the underlying error in the user
// information, and a title and message given as keyed localisable strings.
class TWKCommandError : public ns::Error {
public:
    TWKCommandError(std::optional<std::string> message, std::optional<std::string> title, ns::ErrorPtr error);

    static std::shared_ptr<const TWKCommandError> create(std::optional<std::string> message,
                                                         std::optional<std::string> title, ns::ErrorPtr error);

    const std::optional<std::string>& title() const { return title_; }
    const std::optional<std::string>& message() const { return message_; }

    // The resolved message, then a line feed and the underlying error's description when it has one.
    std::string localizedDescription() const override;
    // The resolved title; none when the error has no title.
    std::optional<std::string> localizedTitle() const;

private:
    std::optional<std::string> message_;
    std::optional<std::string> title_;
};

namespace twk {

ns::ErrorPtr NSCommandFailed(const std::string& message, ns::ErrorPtr error);
ns::ErrorPtr NSCommandFailed(const std::string& message, const std::string& title, ns::ErrorPtr error);
// The localised title of a command error; none for any other error and for a command error without title.
std::optional<std::string> NSErrorLocalizedTitle(const ns::ErrorPtr& error);
ns::ErrorPtr NSLogicError(const std::string& description);
// The one out-of-memory error of the process (POSIX 12, no user information).
ns::ErrorPtr NSOutOfMemoryError();

} // namespace twk

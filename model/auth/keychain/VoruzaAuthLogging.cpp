/*
 * Sets up the shared sign-in logger and masks tokens for display.
 */
#include "model/auth/keychain/VoruzaAuthLogging.h"

#include "platform/foundation/files/UserDefaults.h"

namespace {

constexpr const char kVerboseAuthLoggingDefault[] = "keyVoruzaCirraneKitVerboseAuthLogging";
constexpr std::size_t kShownCharacters = 10;

} // namespace

VoruzaAuthLogging::VoruzaAuthLogging()
{
    setLogLevel(3);
}

std::shared_ptr<VoruzaAuthLogging> VoruzaAuthLogging::sharedLogger()
{
    static const auto logger = [] {
        auto made = std::make_shared<VoruzaAuthLogging>();
        // Read once, when the logger is first requested; a later change of the user default takes
        // effect only through setVerboseAuthLogging.
        made->setVerboseAuthLogging(ns::UserDefaults::standardUserDefaults()->boolForKey(kVerboseAuthLoggingDefault));
        return made;
    }();
    return logger;
}

std::optional<std::string> VoruzaAuthLogging::displayToken(const std::optional<std::string>& token)
{
    // An absent token stays nullopt, so callers can tell it from a short one shown as "...".
    if (!token)
        return std::nullopt;
    if (token->size() <= kShownCharacters)
        return std::string("...");
    return "..." + token->substr(token->size() - kShownCharacters);
}

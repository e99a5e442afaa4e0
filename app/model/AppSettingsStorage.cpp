/*
 * Turns entries of the standard user defaults into typed values. Each reader first checks whether
 * the key holds an object at all, and only then converts it, so a stored false, 0 or empty text is
 * told apart from a missing one.
 */
#include "app/model/AppSettingsStorage.h"

#include "platform/foundation/text/Scanner.h"
#include "platform/foundation/files/UserDefaults.h"

#include <limits>

namespace {

// An empty text counts as blank too, since the search then finds nothing.
bool isBlank(const std::string& text)
{
    return text.find_first_not_of(" \t\n\r\v\f") == std::string::npos;
}

} // namespace

bool AppSettingsStorage::boolSettingForKey(const std::string& key, bool defaultValue) const
{
    auto defaults = ns::UserDefaults::standardUserDefaults();
    // Without this check a missing key could not be told from a stored false, and a default of
    // true would be lost.
    if (defaults->objectForKey(key).isNull())
        return defaultValue;
    return defaults->boolForKey(key);
}

long AppSettingsStorage::integerSettingForKey(const std::string& key, long defaultValue) const
{
    auto defaults = ns::UserDefaults::standardUserDefaults();
    if (defaults->objectForKey(key).isNull())
        return defaultValue;
    return defaults->integerForKey(key);
}

std::string AppSettingsStorage::stringSettingForKey(const std::string& key, const std::string& defaultValue) const
{
    auto defaults = ns::UserDefaults::standardUserDefaults();
    if (defaults->objectForKey(key).isNull())
        return defaultValue;
    // A key that is present but has no text form gives an empty string, not the default.
    return defaults->stringForKey(key).value_or(std::string());
}

double AppSettingsStorage::parseStringSettingToFloat(const std::string& key, double defaultValue) const
{
    auto defaults = ns::UserDefaults::standardUserDefaults();
    if (defaults->objectForKey(key).isNull())
        return defaultValue;
    std::string text = defaults->stringForKey(key).value_or(std::string());
    if (isBlank(text))
        return defaultValue;
    // Only this exact spelling is caught here; " inf" or "INF" goes on to the scanner.
    if (text == "inf")
        return std::numeric_limits<double>::infinity();
    ns::Scanner scanner(text);
    // The number is scanned in single precision and then widened, so "0.1" comes back as about
    // 0.100000001. "12pt" gives 12.
    float value = 0;
    if (scanner.scanFloat(&value))
        return value;
    return defaultValue;
}

#include "sharedui/base/OGQResources.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/text/Scanner.h"
#include "sharedui/base/OGQUIImageHelpers.h"

#include <cctype>

std::shared_ptr<ns::Bundle> OGQResources::resourcesBundle()
{
    // Bundles are one object per folder, so asking again is cheap and follows a test that moves the main bundle.
    if (auto own = ns::Bundle::bundleWithName(ogqBundleName()))
        return own;
    return ns::Bundle::mainBundle();
}

cg::Image OGQResources::imageNamed(const std::string& name)
{
    return OGQUIImageHelpers::imageNamed(name, ogqBundleName());
}

cg::Image OGQResources::templateImageNamed(const std::string& name)
{
    return OGQUIImageHelpers::templateImageNamed(name, ogqBundleName());
}

void OGQResources::prefetchImagesNamed(const std::vector<std::string>& names)
{
    OGQUIImageHelpers::prefetchImagesNamed(names, ogqBundleName());
}

std::optional<std::string> OGQLocalizeZString(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    const std::string& whole = *text;
    // The scanner skips white space before each token, in front of the prefix as well as after it.
    ns::Scanner scanner(whole);
    if (!scanner.scanString("$$$/") || scanner.isAtEnd())
        return whole;
    std::size_t next = scanner.scanLocation();
    while (next < whole.size() && std::isspace(static_cast<unsigned char>(whole[next])))
        ++next;
    if (next >= whole.size() || !std::isalnum(static_cast<unsigned char>(whole[next])))
        return whole;

    scanner.setScanLocation(0);
    std::string key;
    if (!scanner.scanUpToString("=", &key))
        return whole;
    std::optional<std::string> defaultText;
    if (scanner.scanString("="))
        defaultText = whole.substr(scanner.scanLocation());

    auto bundle = OGQResources::resourcesBundle();
    // A missing key gives the default back, or the key itself when the default is empty.
    std::string found = bundle ? bundle->localizedString(key, defaultText.value_or(""), "") : key;
    if (found == key)
        return defaultText ? *defaultText : whole;
    return found;
}

std::string OGQLocalizeZString(const char* text)
{
    return OGQLocalizeZString(std::optional<std::string>(text ? text : "")).value_or("");
}

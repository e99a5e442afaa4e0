/*
 * Defines the values that are looked up when asked for, in the localised strings, the main bundle
 * or the configuration, beside a literal list of brush types. Nothing is cached here, so each call
 * repeats its lookup.
 */
#include "app/model/AppDataConstants.h"

#include "app/model/AppConfiguration.h"
#include "kit/Localization.h"
#include "platform/foundation/files/Bundle.h"

std::vector<std::string> AppDataConstants::brushContentTypes()
{
    return {"application/vnd.voruza.ribbon.brush+zip", "application/vnd.voruza.scatter.brush+zip"};
}

std::string AppDataConstants::pellocBookPrefix()
{
    // The key stands before the equals sign and the default text, "Project", after it.
    return twk::LocalizeZString("$$$/AppDataConstants/PellocBookPrefix=Project");
}

std::optional<std::string> AppDataConstants::backgroundImagePath()
{
    // The extension argument is empty because the name already ends in ".jpg".
    return ns::Bundle::mainBundle()->pathForResource(backgroundImageName(), "");
}

std::string AppDataConstants::tintaraAPIKey()
{
    return AppConfiguration::stringForKey(AppConfiguration::kTintaraAPIKey);
}

std::string AppDataConstants::appStoreID()
{
    return AppConfiguration::stringForKey(AppConfiguration::kAppStoreID);
}

std::string AppDataConstants::imsClientId()
{
    return AppConfiguration::stringForKey(AppConfiguration::kIMSClientID);
}

std::string AppDataConstants::deployCrashReportID()
{
    return AppConfiguration::stringForKey(AppConfiguration::kDeployCrashReportID);
}

std::string AppDataConstants::nonDeployCrashReportID()
{
    return AppConfiguration::stringForKey(AppConfiguration::kNonDeployCrashReportID);
}

std::string AppDataConstants::version()
{
    return ns::Bundle::mainBundle()->infoValue("CFBundleShortVersionString").stringOr();
}

bool AppDataConstants::buildIsForDeploy()
{
    // The whole identifier must match, so a build with a suffix such as ".beta" does not count as
    // one for deploy.
    return ns::Bundle::mainBundle()->bundleIdentifier() == "com.voruza.pelloc.ipad";
}

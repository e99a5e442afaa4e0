#include "publish/base/parts/VoruzaPublishFunctions.h"

#include "platform/foundation/Device.h"
#include "platform/net/URLError.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/ViewController.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/kit/base/GXViewUtilities.h"

#include <array>
#include <utility>

namespace {

std::string kitText(const char* key)
{
    return GXLocalizedStringFromBundle(key, "", GXKitBundle::bundle());
}

} // namespace

std::string VoruzaPublishPrivacyLevelToString(VoruzaPublishPrivacyLevel level)
{
    switch (level) {
    case VoruzaPublishPrivacyLevel::Private:
        return "private";
    case VoruzaPublishPrivacyLevel::Teams:
        return "teams";
    default:
        return "public";
    }
}

VoruzaPublishPrivacyLevel VoruzaPublishPrivacyLevelFromString(const std::optional<std::string>& text)
{
    if (!text)
        return VoruzaPublishPrivacyLevel::Public;
    if (*text == "teams")
        return VoruzaPublishPrivacyLevel::Teams;
    if (*text == "private" || *text == "feedback_circle")
        return VoruzaPublishPrivacyLevel::Private;
    return VoruzaPublishPrivacyLevel::Public;
}

bool VoruzaPublishPrivacyLevelIsPublic(VoruzaPublishPrivacyLevel level)
{
    return level == VoruzaPublishPrivacyLevel::Public;
}

std::string VoruzaPublishDescriptionForError(const ns::ErrorPtr& error)
{
    if (error && error->domain() == ns::kURLErrorDomain) {
        if (error->code() == ns::kURLErrorTimedOut)
            return kitText("IDS_FOLIVOSDK_SERVICES_NETWORK_ERROR_CONNECTION_TIMED_OUT");
        if (error->code() == ns::kURLErrorNotConnectedToInternet)
            return kitText("IDS_FOLIVOSDK_SERVICES_NETWORK_ERROR_NO_CONNECTION");
        return kitText("IDS_FOLIVOSDK_SERVICES_NETWORK_ERROR_CONNECTION_ERROR");
    }
    return kitText("IDS_FOLIVOSDK_SERVICES_NETWORK_ERROR_DEFAULT");
}

std::string VoruzaPublishUserFriendlyLicense(const std::string& code)
{
    static constexpr std::array<std::pair<const char*, const char*>, 7> licences{{
        {"by", "IDS_FOLIVOSDK_LICENSE_CC_BY"},
        {"by-sa", "IDS_FOLIVOSDK_LICENSE_CC_BY_SA"},
        {"by-nd", "IDS_FOLIVOSDK_LICENSE_CC_BY_ND"},
        {"by-nc", "IDS_FOLIVOSDK_LICENSE_CC_BY_NC"},
        {"by-nc-sa", "IDS_FOLIVOSDK_LICENSE_CC_BY_NC_SA"},
        {"by-nc-nd", "IDS_FOLIVOSDK_LICENSE_CC_BY_NC_ND"},
        {"no-use", "IDS_FOLIVOSDK_LICENSE_NO_USE"},
    }};
    for (const auto& [name, key] : licences)
        if (code == name)
            return kitText(key);
    return code;
}

bool VoruzaPublishIsStringWithAnyText(const ns::Value& value)
{
    const std::string* text = value.string();
    return text && !text->empty();
}

bool isPad()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
}

bool isPortrait(const ui::View& view)
{
    if (ns::Device::compareVersions(ns::Device::systemVersion(), "8.0") < 0) {
        auto controller = GXViewUtilities::viewControllerForView(view);
        if (!controller)
            return true;
        const auto orientation = controller->interfaceOrientation();
        return orientation == ui::InterfaceOrientation::Portrait ||
               orientation == ui::InterfaceOrientation::PortraitUpsideDown;
    }
    const auto bounds = ui::Screen::mainScreen()->bounds();
    return bounds.size.width <= bounds.size.height;
}

bool isLandscape(const ui::View& view)
{
    return !isPortrait(view);
}

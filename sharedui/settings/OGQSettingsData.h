#pragma once

#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Image.h"
#include "platform/ui/kernel/Geometry.h"

#include <memory>
#include <string>
#include <vector>

class OGQFolivoUser;
class OGQSettingsMenuCollectionProtocol;
class VoruzaCloud;

// The keys of a main-menu row of a host's listing: its label, its menu type (a number), the cell's accessibility
// label and whether it opens a submenu (a boolean).
inline constexpr const char kOGQMainMenuRowText[] = "text";
inline constexpr const char kOGQMainMenuRowMenuType[] = "menuType";
inline constexpr const char kOGQMainMenuRowLabel[] = "label";
inline constexpr const char kOGQMainMenuRowDrillDown[] = "drillDown";

// The host's content for the settings panel, its menus and their rows.
class OGQSettingsData {
public:
    virtual ~OGQSettingsData() = default;

    // Open drill-down rows, switches, header actions and the review text.
    virtual ui::Color accentColor() const = 0;
    virtual std::string appName() const = 0;
    // Signed out, the main menu offers "Sign In" in place of the account row.
    virtual bool isSignedIn() const { return true; }
    // The signed-in portfolio profile (nil when there is none) and its picture (null when there is none).
    virtual std::shared_ptr<OGQFolivoUser> folivoUser() const = 0;
    virtual cg::Image folivoUserImage() const = 0;
    virtual std::string profileEmail() const = 0;
    // The cloud the application syncs to, and the clouds the user may choose.
    virtual std::shared_ptr<VoruzaCloud> defaultCloud() const = 0;
    virtual std::vector<std::shared_ptr<VoruzaCloud>> clouds() const = 0;
    // Storage use and quota in GiB (units of 2^30 bytes).
    virtual double storageUsed() const = 0;
    virtual double storageQuota() const = 0;
    virtual bool isEnterpriseUser() const = 0;

    // The panel's: where it starts (right of the host's tool strip) and its button height.
    virtual double xOffset() const = 0;
    virtual double buttonHeight() const = 0;
    // The about texts: the what's-new header, the version title, the usage-information text, the what's-new
    // sections (dictionaries under kOGQSettingsMenuDescriptionSubHeader and kOGQSettingsMenuDescriptionBody)
    // and the about menu's title.
    virtual std::string appDescriptionHeader() const = 0;
    virtual std::string appDescriptionTitle() const = 0;
    virtual std::string appUsageLearnMoreText() const = 0;
    virtual ns::ArrayPtr appDescription() const = 0;
    virtual std::string aboutMenuTitle() const = 0;
    // The links of the social footer; empty for none.
    virtual std::string twitterGoURL() const = 0;
    virtual std::string facebookGoURL() const = 0;
    virtual std::string folivoGoURL() const = 0;
    virtual bool analyticsOptIn() const = 0;
    // Projects still waiting to reach the cloud, which a switch of users waits for.
    virtual bool hasPendingUploads() const = 0;
    // Backups over any network rather than Wi-Fi only.
    virtual bool minimumNetworkStateForSynchronizingIsMobile() const = 0;
    virtual bool cellularAvailable() const = 0;
    virtual std::string appStoreId() const = 0;

    // Optional. Rows replacing the main menu's (dictionaries under the kOGQMainMenuRow keys); null keeps the
    // default rows.
    virtual ns::ArrayPtr mainMenuListing() const { return nullptr; }
    // Whether a switch of users with uploads pending waits for them behind the backing-up view; a host that does
    // not say signs out only once they are done.
    virtual bool implementsShouldSignOutShowBackingUpView() const { return false; }
    virtual bool shouldSignOutShowBackingUpView() const { return true; }
    // The host's own menus, for types 20 and above; null for none.
    virtual std::shared_ptr<OGQSettingsMenuCollectionProtocol> menuCollectionForMenuType(long /*type*/)
    {
        return nullptr;
    }
    // The about menu's acknowledgements, asked for only when the host has them.
    virtual bool implementsAppAcknowledgementsHeader() const { return false; }
    virtual std::string appAcknowledgementsHeader() const { return {}; }
    virtual std::string appAcknowledgementsTitle() const { return {}; }
    virtual ns::ArrayPtr appAcknowledgementsDescription() const { return nullptr; }
};

/*
 * An in-memory source of settings data whose answers come from public fields, so a test sets a
 * field and the next read returns it. The optional members work in pairs: one method says whether
 * the member is offered, judged by whether its std::optional holds a value, and the other gives
 * the value or a fallback. Requests for the main menu listing and for custom menus are also
 * counted, so a test can check how often they were made. Nothing is validated or copied aside, and
 * a change to a field sends no notice to a reader.
 */
#pragma once

#include "model/network/VoruzaCloud.h"
#include "sharedui/OGQFolivoUser.h"
#include "sharedui/settings/OGQSettingsData.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ogq::testing {

// Settings data a test fills in for the rows to read.
class RecordingSettingsData : public OGQSettingsData {
public:
    ui::Color accentColor() const override { return accent; }
    std::string appName() const override { return name; }
    std::shared_ptr<OGQFolivoUser> folivoUser() const override { return user; }
    cg::Image folivoUserImage() const override { return userImage; }
    std::string profileEmail() const override { return email; }
    std::shared_ptr<VoruzaCloud> defaultCloud() const override { return cloud; }
    std::vector<std::shared_ptr<VoruzaCloud>> clouds() const override { return cloudList; }
    double storageUsed() const override { return used; }
    double storageQuota() const override { return quota; }
    bool isEnterpriseUser() const override { return enterprise; }
    bool isSignedIn() const override { return signedIn; }
    // OGQSettingsViewController reads this when it is created to place its root view, so a test
    // must set x before opening the settings.
    double xOffset() const override { return x; }
    // The one answer with no field behind it; a test that needs another height has to override
    // this method.
    double buttonHeight() const override { return 55; }
    std::string appDescriptionHeader() const override { return descriptionHeader; }
    std::string appDescriptionTitle() const override { return descriptionTitle; }
    std::string appUsageLearnMoreText() const override { return usageText; }
    ns::ArrayPtr appDescription() const override { return sections; }
    std::string aboutMenuTitle() const override { return aboutTitle; }
    std::string twitterGoURL() const override { return twitter; }
    std::string facebookGoURL() const override { return facebook; }
    std::string folivoGoURL() const override { return folivo; }
    bool analyticsOptIn() const override { return optIn; }
    bool hasPendingUploads() const override { return pendingUploads; }
    bool minimumNetworkStateForSynchronizingIsMobile() const override { return mobileSync; }
    bool cellularAvailable() const override { return cellular; }
    std::string appStoreId() const override { return storeId; }
    ns::ArrayPtr mainMenuListing() const override
    {
        // Counted before the answer is given, so a request that gets a null listing counts too.
        ++listingAsks;
        return listing;
    }
    // Offered as soon as the optional holds either value: setting it to false still means the
    // member is answered, with false. While it is empty this returns false and the method below
    // falls back to true.
    bool implementsShouldSignOutShowBackingUpView() const override { return showBackingUpView.has_value(); }
    bool shouldSignOutShowBackingUpView() const override { return showBackingUpView.value_or(true); }
    std::shared_ptr<OGQSettingsMenuCollectionProtocol> menuCollectionForMenuType(long type) override
    {
        // The index operator starts a missing type at 0, so the first request for type 20 leaves 1
        // there. Types with no menu are counted as well, which lets a test see requests that came
        // back null.
        ++customMenuAsks[type];
        // Looked up with find because the index operator would add a null entry to customMenus for
        // each unknown type.
        auto found = customMenus.find(type);
        return found == customMenus.end() ? nullptr : found->second;
    }
    // A header set to an empty string still counts as offered; only an unset one does not. The
    // title and description below are returned either way, so they are meaningful only when this
    // is true.
    bool implementsAppAcknowledgementsHeader() const override { return acknowledgementsHeader.has_value(); }
    std::string appAcknowledgementsHeader() const override { return acknowledgementsHeader.value_or(""); }
    std::string appAcknowledgementsTitle() const override { return acknowledgementsTitle; }
    ns::ArrayPtr appAcknowledgementsDescription() const override { return acknowledgements; }

    // A cloud of that name, public or private.
    static std::shared_ptr<VoruzaCloud> makeCloud(const std::string& name, bool isPrivate)
    {
        auto made = VoruzaCloud::create();
        // The GUID is derived from the name, so "Work" gets "Work-guid". Two clouds made with the
        // same name share a GUID; use different names where a test must tell them apart.
        made->setGUID(name + "-guid");
        made->setName(name);
        made->setPrivateCloud(isPrivate);
        return made;
    }

    ui::Color accent{0.0, 0.48, 0.85, 1};
    std::string name = "Pelloc";
    std::shared_ptr<OGQFolivoUser> user;
    cg::Image userImage;
    std::string email;
    std::shared_ptr<VoruzaCloud> cloud;
    std::vector<std::shared_ptr<VoruzaCloud>> cloudList;
    double used = 0;
    double quota = 0;
    bool enterprise = false;
    bool signedIn = true;
    double x = 62;
    std::string descriptionHeader, descriptionTitle, usageText, aboutTitle, twitter, facebook, folivo, storeId;
    // Starts as an array object, unlike listing below, where null has a meaning of its own.
    ns::ArrayPtr sections = ns::Array::create();
    bool optIn = false, pendingUploads = false, mobileSync = false, cellular = false;
    // The optional members: a listing of main-menu rows (null: the default rows), the host's own menus, the
    // sign-out choice (none: not answered) and acknowledgements (no header: not answered).
    ns::ArrayPtr listing;
    // Mutable because mainMenuListing is const yet has to count. customMenuAsks needs no such
    // mark, as menuCollectionForMenuType is not const.
    mutable int listingAsks = 0;
    std::map<long, std::shared_ptr<OGQSettingsMenuCollectionProtocol>> customMenus;
    std::map<long, int> customMenuAsks;
    std::optional<bool> showBackingUpView;
    std::optional<std::string> acknowledgementsHeader;
    std::string acknowledgementsTitle;
    ns::ArrayPtr acknowledgements;
};

} // namespace ogq::testing

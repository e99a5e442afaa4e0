#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/IndexPath.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Image.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaAssetBrowserNavigationController;
class VoruzaCloud;
class VoruzaSelection;
class VoruzaUXAssetBrowserConfiguration;
namespace ns {
class Bundle;
}
namespace ui {
class ViewController;
}

// The asset browser's presenter, one per opening: signs the user in, presents the browser's navigation controller
// over the caller's controller, rebuilds it when the user signs out or switches accounts while it is open, and
// follows the cloud list. Its class side owns "AssetBrowser.bundle", the browser's storyboards (code on
// ui::Storyboard), images and texts. Main thread only.
// The cloud an open browser keeps when the clouds change: the listed one equal to `current`, else the default,
// else the first listed; none when there are none.
std::shared_ptr<VoruzaCloud> VoruzaUXCloudAfterCloudsUpdated(const std::shared_ptr<VoruzaCloud>& current);

// What an open browser hears: the storage switching accounts, the sign-out and a clouds change. Each handler runs
// only while `owner` lives, so handlers may use the owner they were made for.
using VoruzaUXBrowserNoticeHandler = std::function<void(const ns::Notification&)>;
std::vector<ns::Connection> VoruzaUXObserveBrowserNotices(const std::weak_ptr<void>& owner,
                                                          VoruzaUXBrowserNoticeHandler accountSwitching,
                                                          VoruzaUXBrowserNoticeHandler loggedOut,
                                                          VoruzaUXBrowserNoticeHandler cloudsUpdated);

class VoruzaUXAssetBrowserImpl : public std::enable_shared_from_this<VoruzaUXAssetBrowserImpl> {
public:
    using Selections = std::vector<std::shared_ptr<VoruzaSelection>>;
    using SuccessBlock = std::function<void(const Selections& selections)>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr& error)>;
    static constexpr const char* kPadStoryboard = "AssetBrowser_iPad";
    static constexpr const char* kPhoneStoryboard = "AssetBrowser_iPhone";
    static constexpr const char* kNavigationControllerScene = "VoruzaAssetBrowserNavigationController";
    // The user defaults read again after a sign-in within the browser; every opening writes them from its options,
    // so the browser signed in again offers what it offered before.
    static constexpr const char* kMultiSelectSupportKey = "keyMultiSelectSupport";
    static constexpr const char* kPSDLayerExtractionEnabledKey = "keyPSDLayerExtractionEnabled";

    // Ready to run: the parent is told to the auth manager, the navigation controller made with the
    // configuration's filters and cloud (else the default cloud), the notices observed.
    static std::shared_ptr<VoruzaUXAssetBrowserImpl>
    initWithConfiguration(const std::shared_ptr<VoruzaUXAssetBrowserConfiguration>& configuration,
                          const std::shared_ptr<ui::ViewController>& withParentController);
    ~VoruzaUXAssetBrowserImpl();
    VoruzaUXAssetBrowserImpl(const VoruzaUXAssetBrowserImpl&) = delete;
    VoruzaUXAssetBrowserImpl& operator=(const VoruzaUXAssetBrowserImpl&) = delete;

    // Signs in and presents; without a cloud after sign-in the error block hears network code 9.
    void getItemsFromCloud(SuccessBlock onSuccess, ErrorBlock onError);
    void registerNotifications();
    void unregisterNotifications();
    // The cloud list changed: the equal cloud, else the default, else the first, goes to the navigation controller.
    void cloudsUpdated(const ns::Notification& notification);
    // A sign-out while the browser exists: closed at once and, after the next sign-in, presented anew.
    void logout(const ns::Notification& notification);
    // The storage is about to switch accounts: the user is signed out.
    void logoutFileBrowser(const ns::Notification& notification);

    const SuccessBlock& successBlock() const { return successBlock_; }
    const ErrorBlock& errorBlock() const { return errorBlock_; }
    std::shared_ptr<ui::ViewController> parentController() const { return parent_.lock(); }
    const std::shared_ptr<VoruzaAssetBrowserNavigationController>& assetBrowserNavigationController() const
    {
        return navigation_;
    }
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }
    // A spare slot for a second presenter: the browser itself neither sets nor reads it.
    const std::shared_ptr<VoruzaUXAssetBrowserImpl>& fileBrowser() const { return fileBrowser_; }
    void setFileBrowser(std::shared_ptr<VoruzaUXAssetBrowserImpl> browser) { fileBrowser_ = std::move(browser); }

    // The entry's openings go to presenters of this class from now on.
    static void install();

    // "AssetBrowser.bundle" inside the kit's resources bundle.
    static std::shared_ptr<ns::Bundle> frameworkBundle();
    // The tablet's storyboard on a tablet, the phone's otherwise (also when the device cannot tell).
    static std::string storyboardName();
    // A new controller of the scene from the idiom's storyboard; an unknown identifier throws, as the storyboard
    // does.
    static std::shared_ptr<ui::ViewController> instantiateViewControllerWithIdentifier(const std::string& identifier);
    // The storyboards are code: a scene joins both of them. "VoruzaAssetBrowserNavigationController" is there from
    // the start, over the storyboard's container scene.
    static void registerScene(const std::string& identifier, std::function<std::shared_ptr<ui::ViewController>()>);
    // The bundle's PNG of that name, its screen-scale file first; a trailing ".png" is optional.
    static std::optional<cg::Image> imageNamed(const std::string& name);

private:
    struct Token {};

public:
    explicit VoruzaUXAssetBrowserImpl(Token) {}

private:
    std::shared_ptr<VoruzaAssetBrowserNavigationController> makeNavigationController();
    // What the navigation controller runs to close the browser: the notices end, the parent dismisses it.
    void installDismissBlock();
    void presentNavigationController(bool animated);
    void fail(const ns::ErrorPtr& error);

    SuccessBlock successBlock_;
    ErrorBlock errorBlock_;
    std::weak_ptr<ui::ViewController> parent_;
    std::shared_ptr<VoruzaAssetBrowserNavigationController> navigation_;
    std::shared_ptr<VoruzaCloud> cloud_;
    std::shared_ptr<VoruzaUXAssetBrowserImpl> fileBrowser_;
    std::vector<ns::Connection> notices_;
};

// The item keys a menu's readers name; each value is its own name.
inline constexpr const char VoruzaAssetBrowserMenuDataSourceKeyItemTitle[] =
    "VoruzaAssetBrowserMenuDataSourceKeyItemTitle";
inline constexpr const char VoruzaAssetBrowserMenuDataSourceKeyItemUserInfo[] =
    "VoruzaAssetBrowserMenuDataSourceKeyItemUserInfo";

// Whether removing a section's last item removes the section too.
enum class VoruzaMenuEmptySection { Keep, Remove };

// A sectioned menu model. An item holds only the values it was given: a title, an icon name, a user-info
// dictionary (whose values may be any object: texts, images, attributed texts) and an action. Sections have a
// title or none (null). Indexes outside the model throw std::out_of_range, as the arrays' range check does.
class VoruzaAssetBrowserMenuDataSource {
public:
    using ActionBlock = std::function<void()>;
    using UserInfo = std::map<std::string, std::any>;
    struct Item {
        std::optional<std::string> title;
        std::optional<std::string> iconName;
        std::optional<UserInfo> userInfo;
        ActionBlock actionBlock;
    };

    long addSectionWithTitle(const std::optional<std::string>& title);
    ns::IndexPath addItemInSection(long section, Item item);
    // At that row of that section; the rows from there move down.
    void insertItemAtIndexPath(const ns::IndexPath& path, Item item);
    // Replaces every field: a part not given is dropped. The section stays.
    void updateItemAtIndexPath(const ns::IndexPath& path, Item item);
    void removeItemAtIndexPath(const ns::IndexPath& path, VoruzaMenuEmptySection emptySection);
    void removeSectionAtIndex(long section);
    long sectionCount() const { return static_cast<long>(sections_.size()); }
    long numberOfItemsInSection(long section) const;
    // None for a section without a title (and outside the model).
    std::optional<std::string> titleForSection(long section) const;
    std::optional<std::string> titleForSectionAtIndex(long section) const
    {
        return sections_.at(std::size_t(section)).title;
    }
    std::optional<std::string> titleForItemAtIndexPath(const ns::IndexPath& path) const { return item(path).title; }
    std::optional<std::string> iconNameForItemAtIndexPath(const ns::IndexPath& path) const
    {
        return item(path).iconName;
    }
    std::optional<UserInfo> userInfoForItemAtIndexPath(const ns::IndexPath& path) const { return item(path).userInfo; }
    // Null for a path outside the model.
    const Item* dictionaryForItemAtIndexPath(const ns::IndexPath& path) const;
    // Runs the item's action when it has one; whether it did.
    bool selectItemAtIndexPath(const ns::IndexPath& path);

private:
    const Item& item(const ns::IndexPath& path) const
    {
        return sections_.at(std::size_t(path.section)).items.at(std::size_t(path.row()));
    }
    struct Section {
        std::optional<std::string> title;
        std::vector<Item> items;
    };
    std::vector<Section> sections_;
};

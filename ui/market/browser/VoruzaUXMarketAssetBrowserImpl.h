#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/graphics/Image.h"
#include "platform/ui/containers/Storyboard.h"
#include "ui/market/browser/VoruzaUXMarketAssetBrowser.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaCloud;
class VoruzaMarketAssetMainViewController;
namespace ns {
class Bundle;
struct Notification;
} // namespace ns

// The market browser's presenter: signs the user in, presents the browser's navigation controller over the
// host's controller and reports back once; follows sign-out, account switches and the cloud list while the
// browser is open. Also the resources every market screen and record reads.
class VoruzaUXMarketAssetBrowserImpl : public std::enable_shared_from_this<VoruzaUXMarketAssetBrowserImpl> {
public:
    using SuccessBlock = VoruzaUXMarketAssetBrowserPresenter::SuccessBlock;
    using ErrorBlock = VoruzaUXMarketAssetBrowserPresenter::ErrorBlock;
    static constexpr const char* kPadStoryboard = "Market_iPad";
    static constexpr const char* kPhoneStoryboard = "Market_iPhone";

    // A presentation over the parent, prepared: the navigation controller made, the notices observed.
    static std::shared_ptr<VoruzaUXMarketAssetBrowserImpl>
    initWithConfiguration(const VoruzaUXMarketAssetBrowserConfiguration& configuration,
                          const std::shared_ptr<ui::ViewController>& parentController);
    // Signs in, then presents; the success block hears once (none when the browser closed without a choice).
    void marketAssetFromCloud(SuccessBlock onSuccess, ErrorBlock onError);

    const std::shared_ptr<ui::ViewController>& parentController() const { return parent_; }
    const std::shared_ptr<VoruzaMarketAssetMainViewController>& mainController() const { return main_; }
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }

    void registerNotifications();
    void unregisterNotifications();
    void cloudsUpdated(const ns::Notification& notification);
    void logout(const ns::Notification& notification);
    void logoutMarketAssetBrowser(const ns::Notification& notification);

    // The tablet's storyboard on a tablet, the phone's otherwise.
    static std::string storyboardName();
    static std::shared_ptr<ui::ViewController> instantiateViewControllerWithIdentifier(const std::string& identifier);
    // For the market's screens above this library: their scenes and segues in both market storyboards.
    static void registerScene(const std::string& identifier,
                              std::function<std::shared_ptr<ui::ViewController>(ui::Storyboard&)> scene);
    static void registerSegue(const std::string& sceneIdentifier, const ui::Storyboard::Segue& segue);
    static bool hasScene(const std::string& identifier);

    // "Market.bundle" inside the kit's resources bundle, found once (again only when the main bundle moves);
    // nullptr when it is missing.
    static std::shared_ptr<ns::Bundle> frameworkBundle();
    // The PNG of that name (a ".png" ending is dropped) from the market bundle, the screen-scale variant first;
    // none when the bundle has no such image.
    static std::optional<cg::Image> imageNamed(const std::string& name);
    // The text of the key in the market bundle's default table, with an empty default: the key itself when the
    // table lacks it.
    static std::string localizedString(const std::string& key);

    struct Token {};
    explicit VoruzaUXMarketAssetBrowserImpl(Token) {}

private:
    std::shared_ptr<VoruzaMarketAssetMainViewController> makeMainController();
    void fail(const ns::ErrorPtr& error);
    enum class Close { Standard, AfterSignInAgain };
    void installDismissBlock(Close form);

    std::shared_ptr<ui::ViewController> parent_;
    std::shared_ptr<VoruzaMarketAssetMainViewController> main_;
    std::shared_ptr<VoruzaCloud> cloud_;
    SuccessBlock successBlock_;
    ErrorBlock errorBlock_;
    std::vector<ns::Connection> notices_;
    ns::Connection orientationNotice_; // lays the browser out again as the device turns, for the presenter's life
};

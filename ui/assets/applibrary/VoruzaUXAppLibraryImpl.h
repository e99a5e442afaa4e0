#pragma once

#include "model/assets/VoruzaAppLibraryDataSource.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Image.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class Bundle;
}
namespace ui {
class ViewController;
}
class VoruzaCloud;
class VoruzaAppLibraryMainViewController;
class VoruzaUXAppLibraryTrackerDelegate;

// The catalogue's memory and disk limits in its cache.
inline constexpr std::int64_t VoruzaAppLibraryCacheMemoryLimit = 16 << 20;
inline constexpr std::int64_t VoruzaAppLibraryCacheDiskLimit = 128 << 20;

// The app catalogue's presenter: loads the catalogue's navigation controller from the idiom's storyboard, hands it
// the caller's filter, order, tracker and cloud, presents it over the parent and follows sign-out and cloud
// changes while it is up. The class side holds the catalogue's resource bundle and its pictures.
class VoruzaUXAppLibraryImpl : public std::enable_shared_from_this<VoruzaUXAppLibraryImpl> {
public:
    using Block = std::function<void()>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr&)>;
    static constexpr const char* kPadStoryboard = "AppLibrary_iPad";
    static constexpr const char* kPhoneStoryboard = "AppLibrary_iPhone";

    static std::shared_ptr<VoruzaUXAppLibraryImpl>
    initWithCloud(std::shared_ptr<VoruzaCloud> cloud, ns::ArrayPtr filter, VoruzaAppLibraryFilterType filterType,
                  VoruzaAppLibraryOrder order, std::weak_ptr<VoruzaUXAppLibraryTrackerDelegate> trackerDelegate,
                  const std::shared_ptr<ui::ViewController>& parentController);
    ~VoruzaUXAppLibraryImpl();

    // Presents the catalogue; the success block runs when it closes, the error block when it cannot show.
    void appLibraryItemsFromCloud(Block onSuccess, ErrorBlock onError);

    std::shared_ptr<ui::ViewController> parentController() const { return parent_.lock(); }
    const std::shared_ptr<VoruzaAppLibraryMainViewController>& mainController() const { return main_; }
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }

    void registerNotifications();
    void unregisterNotifications();
    void logoutStorage(const ns::Notification&);
    void logout(const ns::Notification&);
    void cloudsUpdated(const ns::Notification&);

    // "AppLibrary.bundle" inside the kit's resources bundle, located once per process (the same bundle the
    // catalogue's records read their category texts from); nullptr when it is missing.
    static std::shared_ptr<ns::Bundle> frameworkBundle();
    // The PNG of that name (given without extension; a ".png" ending is dropped) from that bundle, the screen
    // scale's variant first; none when the bundle or the picture is missing.
    static std::optional<cg::Image> imageNamed(const std::string& name);
    // The tablet's storyboard on a tablet, the phone's otherwise.
    static std::string storyboardName();
    static std::shared_ptr<ui::ViewController> instantiateViewControllerWithIdentifier(const std::string& identifier);

private:
    struct Token {};

public:
    explicit VoruzaUXAppLibraryImpl(Token) {}

private:
    std::weak_ptr<ui::ViewController> parent_;
    std::shared_ptr<VoruzaAppLibraryMainViewController> main_;
    std::shared_ptr<VoruzaCloud> cloud_;
    std::vector<ns::Connection> notices_;
};

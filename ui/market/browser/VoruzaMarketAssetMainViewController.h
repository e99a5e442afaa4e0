#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/foundation/objects/Error.h"
#include "platform/ui/containers/NavigationController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaCloud;
class VoruzaMarketAsset;
class VoruzaMarketAssetContainerViewController;
namespace ns {
struct Notification;
}
namespace ui {
class Storyboard;
}

// The inner screens' notices to the browser. The opened notice's object is the VoruzaMarketAsset itself.
inline constexpr const char VoruzaMarketAssetDidOpenAssetNotification[] = "kVoruzaMarketAssetDidOpenAssetNotification";
inline constexpr const char VoruzaMarketAssetDidDismissNotification[] = "kVoruzaMarketAssetDidDismissNotification";

// The market browser's navigation controller: hosts the container, turns the inner screens' notices into the
// host's one result, and owns the browser's closing.
class VoruzaMarketAssetMainViewController : public ui::NavigationController {
public:
    using SuccessBlock = std::function<void(const std::shared_ptr<VoruzaMarketAsset>& asset)>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr& error)>;
    static constexpr const char* kSceneIdentifier = "VoruzaMarketAssetMainViewControllerId";

    static std::shared_ptr<VoruzaMarketAssetMainViewController> create(std::shared_ptr<ui::ViewController> root);
    static std::shared_ptr<VoruzaMarketAssetMainViewController> createFromStoryboard(ui::Storyboard& storyboard);
    const char* className() const override { return "VoruzaMarketAssetMainViewController"; }

    std::shared_ptr<ui::ViewController> hostingViewController() const { return hosting_.lock(); }
    void setHostingViewController(const std::shared_ptr<ui::ViewController>& hosting) { hosting_ = hosting; }
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }
    // Also the container's, once it is the first child.
    void setCloud(std::shared_ptr<VoruzaCloud> cloud);
    const std::optional<std::string>& initialCategory() const { return initialCategory_; }
    void setInitialCategory(std::optional<std::string> category) { initialCategory_ = std::move(category); }
    const std::vector<std::string>& filter() const { return filter_; }
    void setFilter(std::vector<std::string> filter) { filter_ = std::move(filter); }
    bool filterIsInclusive() const { return filterIsInclusive_; }
    void setFilterIsInclusive(bool inclusive) { filterIsInclusive_ = inclusive; }
    const SuccessBlock& successBlock() const { return successBlock_; }
    void setSuccessBlock(SuccessBlock block) { successBlock_ = std::move(block); }
    const ErrorBlock& errorBlock() const { return errorBlock_; }
    void setErrorBlock(ErrorBlock block) { errorBlock_ = std::move(block); }
    const std::function<void()>& dismissBlock() const { return dismissBlock_; }
    void setDismissBlock(std::function<void()> block) { dismissBlock_ = std::move(block); }
    const std::shared_ptr<VoruzaMarketAssetContainerViewController>& rootViewController() const { return root_; }

    // Closing: what this controller presents goes first and the browser stays; otherwise the dismiss block
    // closes it, or, without one, the host does.
    void dismissBrowserAnimated(bool animated, std::function<void()> completion = nullptr);
    void handleAssetSelectionNotification(const ns::Notification& notification);
    void handleDidDismissNotification(const ns::Notification& notification);

    // The container is wired before the stack's views load: loading this view loads the container's.
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

protected:
    VoruzaMarketAssetMainViewController() = default;
    friend class ui::ViewController;

private:
    void close();
    // Hands the first child of the stack this controller, the initial category and the cloud.
    void adoptContainer();
    // The market's bars and bar items: its fonts, images and slate colour.
    static void styleBars();

    std::weak_ptr<ui::ViewController> hosting_; // the host owns the browser while it is presented
    std::shared_ptr<VoruzaCloud> cloud_;
    std::optional<std::string> initialCategory_;
    std::vector<std::string> filter_;
    bool filterIsInclusive_ = true;
    SuccessBlock successBlock_;
    ErrorBlock errorBlock_;
    std::function<void()> dismissBlock_;
    std::shared_ptr<VoruzaMarketAssetContainerViewController> root_;
    std::vector<ns::Connection> notices_;
};

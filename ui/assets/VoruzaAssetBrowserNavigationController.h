#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/objects/Value.h"
#include "platform/ui/containers/NavigationController.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class VoruzaAsset;
class VoruzaAssetBrowserContainerViewControllerDelegate;
class VoruzaAssetDataSourceFilter;
class VoruzaAssetDesignLibraryItemFilter;
class VoruzaAssetLibrary;
class VoruzaAssetLibraryItem;
class VoruzaAssetMIMETypeFilter;
class VoruzaCloud;
class VoruzaPhotoAsset;
class VoruzaSelection;
namespace ui {
class ActivityIndicatorView;
}

// The three notices by which the browser's screens hand back a pick; each value is its own name.
inline constexpr const char VoruzaAssetReturnAssetNotification[] = "VoruzaAssetReturnAssetNotification";
inline constexpr const char VoruzaAssetReturnMultipleAssetsNotification[] =
    "VoruzaAssetReturnMultipleAssetsNotification";
inline constexpr const char VoruzaAssetReturnPSDLayersNotification[] = "VoruzaAssetReturnPSDLayersNotification";

// What a return notice carries. A notice holds only its poster's identity here, so the poster posts one of these
// with post() and the navigation controller reads it back with of(): the object of a single pick (an asset, a
// photo, a page or element dictionary, or any other item) or the PSD layer screen's "psdLayers".
struct VoruzaAssetReturnObject {
    // A returned dictionary: "object" (a package of pages, or a design-library element with its "library") and the
    // package's page index under its page-index key.
    struct Dictionary {
        std::shared_ptr<VoruzaAsset> object;
        std::shared_ptr<VoruzaAssetLibraryItem> element;
        std::shared_ptr<VoruzaAssetLibrary> library;
        ns::DictionaryPtr values;
    };

    std::shared_ptr<VoruzaAsset> asset;
    std::shared_ptr<VoruzaPhotoAsset> photo;
    std::optional<Dictionary> dictionary;
    std::shared_ptr<void> item;
    std::optional<std::vector<std::shared_ptr<VoruzaSelection>>> psdLayers;

    // Posts the notice with this as its object on the default centre; main thread.
    void post(const char* name) const;
    // What a notice posted through post() carries; null for any other notice.
    static const VoruzaAssetReturnObject* of(const ns::Notification& notification);
};

// The navigation controller the browser's presenter shows over the caller's screen. Its first child is the
// browser's container; it keeps what the caller handed over, gives every bar inside the browser its look, owns
// the browser's one loading spinner, and turns the return notices into selection records for the caller.
class VoruzaAssetBrowserNavigationController : public ui::NavigationController {
public:
    using Selections = std::vector<std::shared_ptr<VoruzaSelection>>;
    using SuccessBlock = std::function<void(const Selections& selections)>;
    using ErrorBlock = std::function<void(const ns::ErrorPtr& error)>;
    using DismissBlock = std::function<void()>;

    static std::shared_ptr<VoruzaAssetBrowserNavigationController>
    create(std::shared_ptr<ui::ViewController> root = nullptr);
    // The browser storyboard's scene: the navigation controller over the storyboard's container scene.
    static std::shared_ptr<VoruzaAssetBrowserNavigationController> createFromStoryboard(ui::Storyboard& storyboard);
    ~VoruzaAssetBrowserNavigationController() override;
    const char* className() const override { return "VoruzaAssetBrowserNavigationController"; }

    // The first child when it is a container; set as the view loads.
    std::shared_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> rootViewController() const
    {
        return root_.lock();
    }
    // The controller the browser was presented over.
    std::shared_ptr<ui::ViewController> hostingViewController() const { return hosting_.lock(); }
    void setHostingViewController(std::weak_ptr<ui::ViewController> hosting) { hosting_ = std::move(hosting); }
    const std::shared_ptr<ui::ActivityIndicatorView>& spinner() const { return spinner_; }

    const std::shared_ptr<VoruzaAssetMIMETypeFilter>& mimeTypeFilter() const { return mimeTypeFilter_; }
    void setMimeTypeFilter(std::shared_ptr<VoruzaAssetMIMETypeFilter> filter) { mimeTypeFilter_ = std::move(filter); }
    const std::shared_ptr<VoruzaAssetDataSourceFilter>& dataSourceFilter() const { return dataSourceFilter_; }
    void setDataSourceFilter(std::shared_ptr<VoruzaAssetDataSourceFilter> filter)
    {
        dataSourceFilter_ = std::move(filter);
    }
    const std::shared_ptr<VoruzaAssetDesignLibraryItemFilter>& designLibraryItemFilter() const
    {
        return designLibraryItemFilter_;
    }
    void setDesignLibraryItemFilter(std::shared_ptr<VoruzaAssetDesignLibraryItemFilter> filter)
    {
        designLibraryItemFilter_ = std::move(filter);
    }
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }
    // Also hands the cloud to the first child when that is a container.
    void setCloud(std::shared_ptr<VoruzaCloud> cloud);
    const SuccessBlock& successBlock() const { return successBlock_; }
    void setSuccessBlock(SuccessBlock block) { successBlock_ = std::move(block); }
    // Kept for the presenter; nothing here calls it.
    const ErrorBlock& errorBlock() const { return errorBlock_; }
    void setErrorBlock(ErrorBlock block) { errorBlock_ = std::move(block); }
    const DismissBlock& dismissBlock() const { return dismissBlock_; }
    void setDismissBlock(DismissBlock block) { dismissBlock_ = std::move(block); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // The spinner stays over the pushed screens, as it sits over the platform's transition view.
    void viewDidLayoutSubviews() override;
    unsigned long supportedInterfaceOrientations() const override;
    bool disablesAutomaticKeyboardDismissal() const { return false; }

    // The return notices' handlers, observed from appearing to disappearing.
    void mainViewReturnAsset(const ns::Notification& notification);
    void returnMultipleAssetsNotificationHandler(const ns::Notification& notification);
    void returnPSDLayersNotificationHandler(const ns::Notification& notification);
    // Makes the spinner once, 35 points below the view's centre, and lays the view out again.
    void addSpinner();

    // Hides the platform's dismissal, which the browser's screens ask through this class: a screen presented over
    // the browser closes alone; otherwise the multi-selection empties and the dismiss block closes the browser.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = nullptr);

    // The single pick a return object makes; none for a dictionary of no known kind.
    static std::shared_ptr<VoruzaSelection> selectionForReturnObject(const VoruzaAssetReturnObject& object);

protected:
    friend class ui::ViewController;
    VoruzaAssetBrowserNavigationController() = default;

private:
    // Closes the browser, then hands the caller what was picked.
    void deliver(const Selections& selections);

    std::weak_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> root_;
    std::weak_ptr<ui::ViewController> hosting_;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
    std::shared_ptr<VoruzaAssetMIMETypeFilter> mimeTypeFilter_;
    std::shared_ptr<VoruzaAssetDataSourceFilter> dataSourceFilter_;
    std::shared_ptr<VoruzaAssetDesignLibraryItemFilter> designLibraryItemFilter_;
    std::shared_ptr<VoruzaCloud> cloud_;
    SuccessBlock successBlock_;
    ErrorBlock errorBlock_;
    DismissBlock dismissBlock_;
    std::vector<ns::Connection> returnNotices_;
};

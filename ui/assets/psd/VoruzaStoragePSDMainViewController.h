#pragma once

#include "platform/ui/containers/NavigationController.h"
#include "ui/assets/files/VoruzaUXFileBrowser.h"

#include <functional>
#include <memory>
#include <vector>

class VoruzaAssetBrowserNavigationController;
class VoruzaAssetPSDFile;
class VoruzaPSDPreview;
class VoruzaSelection;
class VoruzaStoragePSDContainerViewController;

// The navigation controller of the layer extraction popup. Its first screen is the container, which it hands
// itself, the preview and the file as it loads. On a tablet it is a 600 x 680 panel centred in the key window with
// rounded corners; closing it closes the asset browser's popup unless a chosen selection is being opened.
class VoruzaStoragePSDMainViewController : public ui::NavigationController, public VoruzaPSDExtractionScene {
public:
    using SuccessBlock = std::function<void(const std::vector<std::shared_ptr<VoruzaSelection>>&)>;
    using ErrorBlock = std::function<void()>;
    using DismissBlock = std::function<void()>;

    static std::shared_ptr<VoruzaStoragePSDMainViewController> create(std::shared_ptr<ui::ViewController> root);
    // The file browser's scene: this controller over the container, which embeds the layer list.
    static void registerScenes();
    const char* className() const override { return "VoruzaStoragePSDMainViewController"; }

    // The panel's frame in a key window of that size.
    static ui::Rect panelFrameInWindowOfSize(ui::Size window);

    std::shared_ptr<VoruzaStoragePSDContainerViewController> rootViewController() const { return root_.lock(); }
    std::shared_ptr<VoruzaAssetBrowserNavigationController> assetBrowserNavigationController() const
    {
        return browser_.lock();
    }
    void setAssetBrowserNavigationController(std::weak_ptr<VoruzaAssetBrowserNavigationController> browser) override
    {
        browser_ = std::move(browser);
    }
    std::shared_ptr<VoruzaAssetPSDFile> currentAsset() const { return asset_.lock(); }
    // Both also reach the first screen at once: its view, and with it the pull, loads with this controller's.
    void setCurrentAsset(std::weak_ptr<VoruzaAssetPSDFile> asset) override;
    const std::shared_ptr<VoruzaPSDPreview>& psdPreview() const { return preview_; }
    void setPsdPreview(std::shared_ptr<VoruzaPSDPreview> preview) override;
    bool isDismissDisabled() const { return dismissDisabled_; }
    void setDismissDisabled(bool disabled) { dismissDisabled_ = disabled; }
    const DismissBlock& dismissBlock() const { return dismissBlock_; }
    void setDismissBlock(DismissBlock block) { dismissBlock_ = std::move(block); }
    // Kept for the presenter; nothing here calls them.
    const SuccessBlock& successBlock() const { return successBlock_; }
    void setSuccessBlock(SuccessBlock block) { successBlock_ = std::move(block); }
    const ErrorBlock& errorBlock() const { return errorBlock_; }
    void setErrorBlock(ErrorBlock block) { errorBlock_ = std::move(block); }

    void viewDidLoad() override;
    // A popup is told it will appear by a direct call; the first screen hears it too, once.
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void didReceiveMemoryWarning() override;

    // Asks the asset browser to take its popup away, unless dismissal is disabled.
    void dismissPSD();
    // With a dismiss block, calls it and then the completion; without one, tells the browser's caller that nothing
    // was picked and closes the browser without animation.
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = nullptr);

protected:
    friend class ui::ViewController;
    VoruzaStoragePSDMainViewController() = default;

private:
    void handOverToRoot();

    std::weak_ptr<VoruzaStoragePSDContainerViewController> root_;
    std::weak_ptr<VoruzaAssetBrowserNavigationController> browser_;
    std::weak_ptr<VoruzaAssetPSDFile> asset_;
    std::shared_ptr<VoruzaPSDPreview> preview_;
    bool dismissDisabled_ = false;
    bool enteringAppearance_ = false;
    DismissBlock dismissBlock_;
    SuccessBlock successBlock_;
    ErrorBlock errorBlock_;
};

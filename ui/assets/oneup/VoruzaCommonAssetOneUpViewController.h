#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/containers/PopoverView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/LayoutConstraint.h"
#include "platform/ui/kernel/ViewController.h"
#include "ui/assets/VoruzaAssetBrowserPages.h"
#include "ui/assets/oneup/VoruzaCommonAssetPageViewController.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaAssetBrowserViewDataSource;
class VoruzaAssetFile;
class VoruzaAssetViewAdapter;
class VoruzaCommonAssetInfoTableViewController;
class VoruzaCommonAssetOpenFileMenuViewController;
namespace ui {
class ActivityIndicatorView;
class BarButtonItem;
class Label;
class NavigationController;
class TapGestureRecognizer;
} // namespace ui

// A button whose natural width makes room for its image and title insets.
class VoruzaCommonAssetViewButton : public ui::Button {
public:
    static std::shared_ptr<VoruzaCommonAssetViewButton> create();
    const char* className() const override { return "VoruzaCommonAssetViewButton"; }
    ui::Size intrinsicContentSize() const override;

protected:
    friend class ui::View;
    VoruzaCommonAssetViewButton();
};

// Whether the chrome (navigation bar, bottom bar, status bar) shows around the pages.
enum class VoruzaOneUpChrome { Shown, Hidden };

// The one-up viewer: the items of a browser one at a time, full screen, inside the browser's navigation controller.
// It embeds the pager and owns the chrome and the bottom bar (page number, open button, multi-select checkmark,
// spinner); a single tap hides and shows the chrome. Opening posts the browser's return notice. Main thread.
class VoruzaCommonAssetOneUpViewController : public ui::ViewController,
                                             public VoruzaCommonAssetOneUpViewerConfiguration,
                                             public VoruzaCommonAssetViewPageNumberDelegate,
                                             public VoruzaCommonAssetOneUpViewerFace,
                                             public ui::PopoverViewDelegate {
public:
    static constexpr double kChromeDuration = 0.2;
    static constexpr double kDimmingDuration = 0.25;
    static constexpr double kDimmingAlpha = 0.5;
    // The info table's width away from tablets.
    static constexpr double kPhoneInfoWidth = 230;
    static constexpr double kBottomBarHeight = 64;
    // The root background while the chrome shows.
    static constexpr double kShownRed = 246, kShownGreen = 249, kShownBlue = 250;

    static std::shared_ptr<VoruzaCommonAssetOneUpViewController> create();
    // The viewer's scene in the common storyboard, with the pager's and its pages'.
    static void registerScenes();
    const char* className() const override { return "VoruzaCommonAssetOneUpViewController"; }

    // Configuration, before the view loads.
    void setDataSource(std::weak_ptr<VoruzaAssetBrowserViewDataSource> source) override
    {
        dataSource_ = std::move(source);
    }
    void setStartingIndex(std::size_t index) override { startingIndex_ = index; }
    void setShowInfoButton(bool show) override { showInfoButton_ = show; }
    void setShowMultiSelect(bool show) override { showMultiSelect_ = show; }
    void setAssetBrowserNavigationController(std::weak_ptr<ui::NavigationController> navigation) override
    {
        navigation_ = std::move(navigation);
    }
    std::shared_ptr<VoruzaAssetBrowserViewDataSource> dataSource() const { return dataSource_.lock(); }
    std::size_t startingIndex() const { return startingIndex_; }
    bool showInfoButton() const { return showInfoButton_; }
    bool showMultiSelect() const { return showMultiSelect_; }

    // The scene's parts.
    std::shared_ptr<ui::GestureRecognizer> tapGestureRecognizer() const override;
    const std::shared_ptr<VoruzaCommonAssetPageViewController>& pageViewController() const { return pager_; }
    const std::shared_ptr<VoruzaCommonAssetViewButton>& openButton() const { return openButton_; }
    const std::shared_ptr<ui::Button>& checkmarkButton() const { return checkmarkButton_; }
    const std::shared_ptr<ui::Label>& pageNumberLabel() const { return pageNumberLabel_; }
    const std::shared_ptr<ui::View>& bottomBar() const { return bottomBar_; }
    const std::shared_ptr<ui::View>& containerView() const { return container_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& assetSpinner() const { return spinner_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& extractionSpinner() const { return extractionSpinner_; }
    const std::shared_ptr<ui::BarButtonItem>& infoButtonItem() const { return infoButtonItem_; }
    const ui::LayoutConstraintPtr& bottomBarTopLayoutConstraint() const { return bottomBarTop_; }
    const ui::LayoutConstraintPtr& containerViewTopLayoutConstraint() const { return containerTop_; }
    const ui::LayoutConstraintPtr& containerViewBottomLayoutConstraint() const { return containerBottom_; }
    const std::shared_ptr<VoruzaAssetViewAdapter>& currentAssetAdapter() const { return current_; }
    VoruzaOneUpChrome chrome() const { return chrome_; }
    bool selected() const { return selected_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool prefersStatusBarHidden() const override { return chrome_ == VoruzaOneUpChrome::Hidden; }

    // Answers to the pages and the pager.
    void showSpinner(bool show) override;
    void setCurrentAssetFromIndex(std::size_t index) override;
    void enableOpenButton(bool enable) override;
    bool implementsEnableOpenButtonForAsset() const override { return true; }
    void enableOpenButtonForAsset(bool enable, const std::shared_ptr<VoruzaAssetViewAdapter>& adapter) override;
    void configureMultiSelectButtonForAsset(const std::shared_ptr<VoruzaAssetViewAdapter>& adapter) override;
    void hideMultiSelectButton() override;

    void toggleChrome();
    void updateOpenButtonCount();
    void openFileButtonTouchUpInside();
    void openAsset();
    // The open menu's inspect-and-extract: the file's preview (no comp applied), then the extraction popup over
    // the browser. A grey indicator fades in at once and the viewer takes no touches until the preview came or
    // failed; a failure leaves the viewer as it was, without a message.
    void inspectAndExtractLayers();
    void multiSelectButtonPressed();
    [[nodiscard]] bool isAssetPSDMimeType() const;
    // The cloud file of the current item when the adapters are file adapters; none otherwise.
    [[nodiscard]] std::shared_ptr<VoruzaAssetFile>
    assetFromAssetFileViewAdapter(const std::shared_ptr<VoruzaAssetViewAdapter>& adapter) const;
    void closeToolbarButtonHandler();

    // Popovers: one at a time, over a dimmed window.
    void infoButtonHandler();
    void displayInfoButtonMenu();
    void displayOpenButtonMenu();
    // The middle of the open button's top edge, in the root view.
    [[nodiscard]] ui::Point popUpStartPoint() const;
    void layoutTranslucentBackgroundView();
    void popoverViewWillDismiss(ui::PopoverView& popover) override;
    void popoverViewDidDismiss(ui::PopoverView& popover) override;
    // A popover open while the interface turns closes and shows again, laid out for the new orientation.
    void willChangeStatusBarOrientationNotificationHandler();
    void didChangeStatusBarOrientationNotificationHandler();
    static constexpr double kReshowDelay = 0.15;
    const std::shared_ptr<ui::PopoverView>& popover() const { return popover_; }
    const std::shared_ptr<ui::View>& translucentBackgroundView() const { return translucent_; }
    const std::shared_ptr<VoruzaCommonAssetInfoTableViewController>& infoTableViewController() const
    {
        return infoTable_;
    }
    bool isDisplayingOpenMenu() const { return isDisplayingOpenMenu_; }

protected:
    friend class ui::ViewController;
    VoruzaCommonAssetOneUpViewController() = default;

private:
    void embedPager();
    void replaceSpinner();
    void setCheckmarkSelected(bool selected);

    std::weak_ptr<VoruzaAssetBrowserViewDataSource> dataSource_;
    std::size_t startingIndex_ = 0;
    bool showInfoButton_ = false;
    bool showMultiSelect_ = false;
    std::weak_ptr<ui::NavigationController> navigation_;

    std::shared_ptr<ui::TapGestureRecognizer> tap_;
    std::shared_ptr<VoruzaCommonAssetViewButton> openButton_;
    std::shared_ptr<ui::Button> checkmarkButton_;
    std::shared_ptr<ui::Label> pageNumberLabel_;
    std::shared_ptr<ui::View> bottomBar_;
    std::shared_ptr<ui::View> separator_;
    std::shared_ptr<ui::View> container_;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
    // Shown while a layered file's preview comes, for inspect-and-extract.
    std::shared_ptr<ui::ActivityIndicatorView> extractionSpinner_;
    std::shared_ptr<ui::BarButtonItem> infoButtonItem_;
    ui::LayoutConstraintPtr bottomBarTop_, containerTop_, containerBottom_, separatorHeight_;
    std::vector<ui::LayoutConstraintPtr> spinnerPlacement_;

    std::shared_ptr<VoruzaCommonAssetPageViewController> pager_;
    std::shared_ptr<VoruzaAssetViewAdapter> current_;
    VoruzaOneUpChrome chrome_ = VoruzaOneUpChrome::Shown;
    bool statusBarInitiallyHidden_ = false;
    double bottomBarTopConstant_ = 0;
    double containerTopConstant_ = 0;
    bool shouldOpenButtonBeEnabled_ = false;
    bool selected_ = false;
    std::vector<ns::Connection> observing_;

    std::shared_ptr<ui::PopoverView> popover_;
    std::shared_ptr<ui::View> translucent_;
    std::shared_ptr<VoruzaCommonAssetInfoTableViewController> infoTable_;
    std::shared_ptr<VoruzaCommonAssetOpenFileMenuViewController> openMenu_;
    bool isDisplayingOpenMenu_ = false;
    bool rotatingView_ = false;
};

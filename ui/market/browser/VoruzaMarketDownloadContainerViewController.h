#pragma once

#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Connection.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/containers/PopoverView.h"
#include "platform/ui/kernel/ViewController.h"
#include "ui/market/browser/VoruzaMarketDesignLibraryDialogs.h"

#include <memory>
#include <vector>
#include "platform/foundation/objects/Error.h"

class VoruzaCloud;
class VoruzaLibraryComposite;
class VoruzaMarketAssetCollectionViewCell;
class VoruzaMarketAssetCollectionViewController;
class VoruzaMarketAssetSave;
namespace ns {
class Timer;
struct Notification;
} // namespace ns

// The base of the market screens that show a grid of assets: a cell's download button asks for a design
// library (the first-use dialog the first time, the chooser after), and the chosen library gets the asset: the
// service copies it and adds it to the library. The cell spins meanwhile and opens only when both succeeded; a
// failure shows one alert and the download look again.
class VoruzaMarketDownloadContainerViewController : public ui::ViewController,
                                                    public VoruzaMarketDesignLibraryFirstUseDelegate,
                                                    public VoruzaMarketDesignLibraryPickerDelegate,
                                                    public ui::PopoverViewDelegate,
                                                    public ui::PopoverControllerDelegate {
public:
    static constexpr const char* kFirstUseSegue = "showDesignLibraryFirstTimeDialog";
    static constexpr double kPhoneMargin = 70;
    const char* className() const override { return "VoruzaMarketDownloadContainerViewController"; }

    const std::shared_ptr<VoruzaMarketAssetCollectionViewCell>& selectedCell() const { return selectedCell_; }
    const std::shared_ptr<VoruzaMarketAssetCollectionViewController>& collectionViewController() const
    {
        return collectionViewController_;
    }
    void setCollectionViewController(std::shared_ptr<VoruzaMarketAssetCollectionViewController> grid)
    {
        collectionViewController_ = std::move(grid);
    }
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }
    virtual void setCloud(std::shared_ptr<VoruzaCloud> cloud) { cloud_ = std::move(cloud); }
    const std::shared_ptr<VoruzaMarketDesignLibraryPopoverViewController>& designLibController() const
    {
        return designLibController_;
    }
    const std::shared_ptr<ui::PopoverController>& designLibPopover() const { return designLibPopover_; }
    const std::shared_ptr<ui::PopoverView>& designLibPopoverView() const { return designLibPopoverView_; }
    const std::shared_ptr<ui::PopoverView>& designLibFirstUsePopoverView() const { return firstUsePopoverView_; }
    const std::shared_ptr<VoruzaMarketDesignLibraryFirstUseViewController>& firstUseViewController() const
    {
        return firstUse_;
    }
    const std::shared_ptr<ui::View>& translucentBackgroundView() const { return translucentBackgroundView_; }
    bool isShowingAlert() const { return showingAlert_; }
    bool librarySelected() const { return librarySelected_; }
    // The last save, kept until the next one.
    const std::shared_ptr<VoruzaMarketAssetSave>& save() const { return save_; }

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender) override;

    void showDesignLibraryFirstUseDialog(const ns::Notification& notification);
    void showDesignLibraryPopover(const ns::Notification& notification);
    void showDesignLibraryFirstTimeDialogPopover();
    void showDesignLibraryPopoverForCell(const std::shared_ptr<VoruzaMarketAssetCollectionViewCell>& cell,
                                         double bottomPoint);
    void showDesignLibraryPopoverForCell(const std::shared_ptr<VoruzaMarketAssetCollectionViewCell>& cell,
                                         const std::shared_ptr<ui::View>& inView, const ui::Rect& frame,
                                         double bottomPoint);

    void compositeSelected(const std::shared_ptr<VoruzaLibraryComposite>& library) override;
    void firstUseDialogAccepted(const std::shared_ptr<VoruzaLibraryComposite>& library) override;
    void firstUseDialogCancelled() override;
    void handleDownloadError(const ns::ErrorPtr& error);
    void showTranslucentBackgroundView(bool show, bool animated);
    void layoutTranslucentBackgroundView();

    void popoverViewWillDismiss(ui::PopoverView& popover) override;
    void popoverViewDidDismiss(ui::PopoverView& popover) override;
    void popoverControllerDidDismissPopover(ui::PopoverController& popover) override;
    void popoverControllerWillRepositionPopoverToRect(ui::PopoverController& popover, ui::Rect& rect,
                                                      std::shared_ptr<ui::View>& view) override;

protected:
    VoruzaMarketDownloadContainerViewController() = default;
    friend class ui::ViewController;
    // The host of the phone's popover views and of the dimming view: the navigation controller's view.
    std::shared_ptr<ui::View> hostView();

private:
    std::shared_ptr<VoruzaMarketDownloadContainerViewController> self();
    // The grid's cell that posted the notice, or none when the poster is no cell of the grid.
    std::shared_ptr<VoruzaMarketAssetCollectionViewCell> cellOf(const ns::Notification& notification) const;
    void closeChooser();
    // A view shown in a popover view is no presented controller: its appearance is told by hand.
    void firstUseAppearance(bool willAppear);

    std::shared_ptr<VoruzaMarketAssetCollectionViewCell> selectedCell_;
    std::shared_ptr<VoruzaMarketAssetCollectionViewController> collectionViewController_;
    std::shared_ptr<VoruzaMarketDesignLibraryPopoverViewController> designLibController_;
    std::shared_ptr<ui::PopoverController> designLibPopover_;
    std::shared_ptr<VoruzaCloud> cloud_;
    bool librarySelected_ = false;
    bool showingAlert_ = false;
    std::shared_ptr<VoruzaMarketAssetSave> save_;
    std::shared_ptr<ui::PopoverView> designLibPopoverView_;
    std::shared_ptr<ui::View> translucentBackgroundView_;
    std::shared_ptr<VoruzaMarketDesignLibraryFirstUseViewController> firstUse_;
    std::shared_ptr<ui::PopoverView> firstUsePopoverView_;
    std::vector<ns::Connection> notices_;
};

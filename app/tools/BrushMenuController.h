#pragma once

#include "app/tools/BrushMenuCell.h"
#include "app/tools/PellocMarkingToolMenu.h"
#include "brushdata/BrushesManager.h"
#include "imagepanel/libraries/MYRLibraryPanelViewController.h"
#include "platform/foundation/objects/Value.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/lists/RefreshControl.h"

#include <memory>
#include <optional>
#include <string>

class VoruzaLibraryComposite;

// The brush menu: the library panel's delegate and the data source of its two lists, the application's
// brushes and the chosen design library's. A pick sets the brush tool's brush and closes the menu; the add
// button hands over to the brush capture application, or promotes it while it is missing. Main thread; the
// brush library's reports come from any thread and are moved onto the main queue.
class BrushMenuController : public std::enable_shared_from_this<BrushMenuController>,
                            public ui::CollectionViewDataSource,
                            public ui::CollectionViewDelegateFlowLayout,
                            public BrushesManagerDelegate,
                            public MYRLibraryPanelDelegate,
                            public BrushMenuUpsellCellDelegate {
public:
    static constexpr const char* kCellIdentifier = "BrushCollectionViewCellIdentifier";
    static constexpr const char* kUpsellIdentifier = "BrushCollectionUpsellCellIdentifier";
    static constexpr const char* kCaptureApplicationURL = "voruzasetavo://";
    static constexpr double kNoInternetViewHeight = 33;
    static constexpr double kBannerDuration = 0.2;

    static std::shared_ptr<BrushMenuController> initWithDelegate(std::weak_ptr<BrushMenuDelegate> delegate);
    ~BrushMenuController() override;

    // Whether the brush capture application answers its link.
    static bool isCaptureApplicationInstalled();
    // The number of brush elements of a design library; 0 for none.
    static long currentBrushCount(const std::shared_ptr<VoruzaLibraryComposite>& library);

    // The library panel's questions.
    std::string libraryDescription(MYRLibraryPanelViewController&) override;
    std::string libraryBuiltInLabel(MYRLibraryPanelViewController&) override;
    std::string libraryElementName(MYRLibraryPanelViewController&) override;
    std::string libraryElementNamePlural(MYRLibraryPanelViewController&) override;
    ui::Color libraryAccentColor(MYRLibraryPanelViewController&) override;
    std::shared_ptr<ui::View> viewForBuiltInElements(MYRLibraryPanelViewController&, const ui::Rect& frame) override;
    std::shared_ptr<ui::View> viewForLibraryElements(MYRLibraryPanelViewController&, const ui::Rect& frame) override;
    void currentLibraryChanged(MYRLibraryPanelViewController& panel) override;
    void libraryPanelWillAppear(MYRLibraryPanelViewController&, bool animated) override;
    void addButtonTapped(MYRLibraryPanelViewController&) override;

    // The two lists.
    long numberOfSectionsInCollectionView(ui::CollectionView& view) override;
    long collectionViewNumberOfItemsInSection(ui::CollectionView& view, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                 const ns::IndexPath& path) override;
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& view,
                                                                       ui::CollectionViewLayout&,
                                                                       const ns::IndexPath& path) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view, const ns::IndexPath& path) override;

    // The brush library's reports, from any thread.
    void brushesListUpdated(BrushesManager&) override;
    void brushesListFinishedLoading(BrushesManager&) override;
    void appStoreButtonTapped() override;

    void updateLibraryBrushes();
    void reloadLibraryBrushes();
    void verifySelectedBrush();
    void updateSelectedBrushColor();
    void showLibraryLoading(bool loading);
    void showOfflineAlert(bool show, bool animated);
    bool shouldShowOfflineAlert() const;
    void closeButtonTapped();
    void refreshLibrary();

    const std::shared_ptr<ui::CollectionView>& builtInBrushesView() const { return builtInBrushesView_; }
    const std::shared_ptr<ui::CollectionView>& libraryBrushesView() const { return libraryBrushesView_; }
    const std::shared_ptr<ui::RefreshControl>& refreshControl() const { return refreshControl_; }
    const std::shared_ptr<ui::View>& noInternetView() const { return noInternetView_; }
    const ns::ArrayPtr& libraryBrushes() const { return libraryBrushes_; }
    bool isBrushesManagerLoading() const { return brushesManagerLoading_; }
    bool closedNoInternetAlert() const { return closedNoInternetAlert_; }

private:
    BrushMenuController() = default;
    void init(std::weak_ptr<BrushMenuDelegate> delegate);
    std::shared_ptr<ui::CollectionView> createCollectionView(const ui::Rect& frame);
    std::shared_ptr<ui::View> createViewForNoInternetConnectionWithFrame(const ui::Rect& frame);
    // The list the view shows: the application's brushes or the library's.
    ns::ArrayPtr entriesOf(const ui::CollectionView& view) const;
    void recolour(BrushMenuCell& cell) const;
    void closeMenu();

    std::weak_ptr<BrushMenuDelegate> delegate_;
    std::shared_ptr<ui::CollectionView> builtInBrushesView_;
    std::shared_ptr<ui::CollectionView> libraryBrushesView_;
    double libraryBrushesViewHeight_ = 0;
    std::shared_ptr<ui::RefreshControl> refreshControl_;
    std::shared_ptr<ui::View> noInternetView_;
    double noInternetViewHeight_ = 0;
    bool closedNoInternetAlert_ = false;
    ns::ArrayPtr libraryBrushes_ = ns::Array::create();
    bool brushesManagerLoading_ = false;
};

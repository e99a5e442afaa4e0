/*
 * Declares the grid and table controllers of the app library, the grid's section header and the
 * store card helper that each controller owns. Both controllers read records from a data source
 * and report to a tracker, holding both weakly, so some other owner must keep these alive. They
 * act as delegate of their cells and of the store card, and get refreshAnimated through the
 * display protocol. Views exist only after loadView, so calls that touch the collection view, the
 * table or their labels must come later.
 */
#pragma once

#include "model/assets/VoruzaAppLibraryDataSource.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/containers/TableViewController.h"
#include "platform/ui/kernel/InterfaceOrientation.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/system/StoreProductViewController.h"
#include "ui/assets/applibrary/VoruzaAppLibraryProtocols.h"

#include <memory>
#include <vector>

namespace ui {
// Only pointers and references to these types are used below, so their names are enough here and
// their headers are included in the implementation.
class ActivityIndicatorView;
class Label;
class LayoutConstraint;
} // namespace ui
class VoruzaAppLibraryCellParts;

// The store card of an application that is not installed, as both lists show it: one at a time, over the last
// controller of the key window's presentation chain, with a spinner until the product has loaded.
class VoruzaAppLibraryStoreCard {
public:
    // The placeholder is replaced by the application's title when the card has appeared.
    static constexpr const char* kTrackerAction = "AL App Store Opened: %@";
    // Chooses the area whose middle takes the spinner: the frame of the card's view, or the bounds
    // of the whole screen.
    enum class Centre { CardFrame, ScreenBounds };
    explicit VoruzaAppLibraryStoreCard(Centre centre);
    ~VoruzaAppLibraryStoreCard();

    // True from the moment present has accepted a request, before the animation has ended, until
    // finish.
    bool isShowingStoreCard() const { return showing_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& storeCardSpinner() const { return spinner_; }
    // Null before the first card and again after finish.
    const std::shared_ptr<ui::StoreProductViewController>& card() const { return card_; }
    // Does nothing while a card is showing or when no controller can present one, and does not
    // report this to the caller. The identifier must be a decimal number in text form. The
    // delegate has to pass the card's closing on to finish, or later requests are turned away.
    void present(const std::string& appId, const std::string& title,
                 const std::shared_ptr<ui::StoreProductViewControllerDelegate>& delegate,
                 const std::shared_ptr<VoruzaUXAppLibraryTrackerDelegate>& tracker);
    // The user closed the card.
    void finish();

private:
    Centre centre_;
    // Set only by present and cleared only by finish, so those two calls must come in pairs.
    bool showing_ = false;
    // Created in the constructor and reused for each card, so it is never null.
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
    std::shared_ptr<ui::StoreProductViewController> card_;
};

// The section header of the grid: the catalogue's description over a one-pixel line.
class VoruzaAppLibraryCollectionViewReusableHeaderView : public ui::CollectionReusableView {
public:
    // The grid registers the header under this identifier and dequeues it with the same one; the
    // two uses must stay equal.
    static constexpr const char* kIdentifier = "kCollectionViewHeaderViewIdentifier";
    // Names a nib whose content the grid supplies through a factory calling create.
    static constexpr const char* kNibName = "VoruzaAppLibraryCollectionViewReusableHeaderView_iPad";
    // The grid returns this as the section header's height, and layoutSubviews divides it between
    // the text and the line.
    static constexpr double kHeight = 50;
    // The way to get a usable header: the label, line and constraint are made here, and the other
    // methods use them without a null check.
    static std::shared_ptr<VoruzaAppLibraryCollectionViewReusableHeaderView> create();
    const char* className() const override { return "VoruzaAppLibraryCollectionViewReusableHeaderView"; }
    void setLibraryDescription(const std::string& text);
    std::string libraryDescription() const;
    void layoutSubviews() override;

    std::shared_ptr<ui::Label> textLabel;
    std::shared_ptr<ui::View> separator;
    // Its constant is the thickness of the line in points, one device pixel as set by create.
    std::shared_ptr<ui::LayoutConstraint> separatorHeightConstraint;

protected:
    friend class ui::View;
    VoruzaAppLibraryCollectionViewReusableHeaderView() = default;
};

// The tablet's grid of tiles: 5 columns in portrait, 6 in landscape, each row's last tile without its grid line.
class VoruzaAppLibraryCollectionViewController : public ui::ViewController,
                                                 public ui::CollectionViewDataSource,
                                                 public ui::CollectionViewDelegateFlowLayout,
                                                 public VoruzaAppLibraryCollectionViewCellDelegate,
                                                 public ui::StoreProductViewControllerDelegate,
                                                 public VoruzaAppLibraryDisplayProtocol {
public:
    static constexpr const char* kSceneIdentifier = "VoruzaAppLibraryCollectionViewController";
    // Length of the fade in seconds; the table uses the same value so that both lists refresh
    // alike.
    static constexpr double kRefreshDuration = 0.2;
    static std::shared_ptr<VoruzaAppLibraryCollectionViewController> create();
    const char* className() const override { return "VoruzaAppLibraryCollectionViewController"; }

    // May return null at any call, since the source is held weakly. Callers take the pointer once,
    // test it and keep it for the length of their work.
    std::shared_ptr<VoruzaAppLibraryDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<VoruzaAppLibraryDataSource> source) { dataSource_ = std::move(source); }
    std::shared_ptr<VoruzaUXAppLibraryTrackerDelegate> trackerDelegate() const { return tracker_.lock(); }
    void setTrackerDelegate(std::weak_ptr<VoruzaUXAppLibraryTrackerDelegate> tracker) { tracker_ = std::move(tracker); }
    bool isShowingStoreCard() const { return storeCard_.isShowingStoreCard(); }
    const VoruzaAppLibraryStoreCard& storeCard() const { return storeCard_; }
    const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }

    // Gives the column count used to find the last tile of a row. It does not steer the layout, so
    // it has to be kept in step with insetsForOrientation and the tile width.
    static long columnsForOrientation(ui::InterfaceOrientation orientation);
    static ui::EdgeInsets insetsForOrientation(ui::InterfaceOrientation orientation);

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;

    // Reloads the tiles, and fades them in only when animated is true. It loads nothing from the
    // source.
    void refreshAnimated(bool animated) override;
    // Asks the source to load from scratch and redraws; wentOffline only redraws. Both are called
    // by reachability notices while the grid is on screen.
    void wentOnline();
    void wentOffline();
    void presentStoreKitProductDetailsForAppId(const std::string& appId, const std::string& title) override;
    void productViewControllerDidFinish(ui::StoreProductViewController& card) override;

    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath&) override;
    std::shared_ptr<ui::CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(ui::CollectionView&, const std::string& kind,
                                                    const ns::IndexPath&) override;
    // Tiles are not selectable as a whole; their actions reach the controller through the delegate
    // set on each cell.
    bool collectionViewShouldSelectItemAtIndexPath(ui::CollectionView&, const ns::IndexPath&) override { return false; }
    std::optional<ui::Size> collectionViewLayoutReferenceSizeForHeaderInSection(ui::CollectionView&,
                                                                                ui::CollectionViewLayout&,
                                                                                long section) override;

private:
    ui::InterfaceOrientation currentOrientation() const;
    // Weak, so the grid does not keep its source alive and no ownership cycle can arise through
    // it.
    std::weak_ptr<VoruzaAppLibraryDataSource> dataSource_;
    std::weak_ptr<VoruzaUXAppLibraryTrackerDelegate> tracker_;
    std::shared_ptr<ui::CollectionView> collectionView_;
    // Kept beside the view because the section insets are changed on it at each rotation.
    std::shared_ptr<ui::CollectionViewFlowLayout> layout_;
    VoruzaAppLibraryStoreCard storeCard_{VoruzaAppLibraryStoreCard::Centre::CardFrame};
    // Filled in viewWillAppear and emptied in viewWillDisappear, so network changes do not cause
    // loads for a hidden grid.
    std::vector<ns::Connection> notices_;
};

// The phone's table of rows under the catalogue's description.
class VoruzaAppLibraryTableViewController : public ui::TableViewController,
                                            public VoruzaAppLibraryTableViewCellDelegate,
                                            public ui::StoreProductViewControllerDelegate,
                                            public VoruzaAppLibraryDisplayProtocol {
public:
    static constexpr const char* kSceneIdentifier = "VoruzaAppLibraryTableViewController";
    static std::shared_ptr<VoruzaAppLibraryTableViewController> create();
    const char* className() const override { return "VoruzaAppLibraryTableViewController"; }

    std::shared_ptr<VoruzaAppLibraryDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(std::weak_ptr<VoruzaAppLibraryDataSource> source) { dataSource_ = std::move(source); }
    std::shared_ptr<VoruzaUXAppLibraryTrackerDelegate> trackerDelegate() const { return tracker_.lock(); }
    void setTrackerDelegate(std::weak_ptr<VoruzaUXAppLibraryTrackerDelegate> tracker) { tracker_ = std::move(tracker); }
    bool isShowingStoreCard() const { return storeCard_.isShowingStoreCard(); }
    const VoruzaAppLibraryStoreCard& storeCard() const { return storeCard_; }

    // Null until loadView has run. Font, colour and frame follow in viewDidLoad, the text in
    // refreshAnimated.
    std::shared_ptr<ui::Label> descLabel;
    // Starts at 1 and gets its final value in viewDidLoad, where the frames are computed from it.
    std::shared_ptr<ui::LayoutConstraint> separatorHeightConstraint;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Besides reloading and the optional fade, this is where the description's text is set, so the
    // table needs one call before the label shows anything.
    void refreshAnimated(bool animated) override;
    void wentOnline();
    void wentOffline();
    void presentStoreKitProductDetailsForAppId(const std::string& appId, const std::string& title) override;
    // Must reach the store card's finish, which dismisses the card and lets the next one be shown.
    void productViewControllerDidFinish(ui::StoreProductViewController& card) override;

    long tableViewNumberOfRowsInSection(ui::TableView&, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override;

protected:
    friend class ui::TableViewController;
    VoruzaAppLibraryTableViewController() : ui::TableViewController(ui::TableViewStyle::Plain) {}

private:
    std::weak_ptr<VoruzaAppLibraryDataSource> dataSource_;
    std::weak_ptr<VoruzaUXAppLibraryTrackerDelegate> tracker_;
    // Made in loadView and framed in viewDidLoad; the table header view holds it as a subview.
    std::shared_ptr<ui::View> separator_;
    // The table centres the spinner by the screen, where the grid goes by the card's frame.
    VoruzaAppLibraryStoreCard storeCard_{VoruzaAppLibraryStoreCard::Centre::ScreenBounds};
    std::vector<ns::Connection> notices_;
};

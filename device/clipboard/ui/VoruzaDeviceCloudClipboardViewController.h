/*
 * Declares the browser's controller with the sizes, fade times, cell identifiers and alert tags it
 * works by. The controller is data source or delegate to its own list, bar, cells, alerts and data
 * service, so their events meet in one object and share its flags. Clippings are refreshed through
 * temporaryItems_ and favourites through permanentItems_, while clipboardItems_ is emptied at each
 * switch between the two modes. An opening runs from viewWillAppear, which resets the flags and
 * counts opening_, to viewDidDisappear, which clears the items. Most links to the controller are
 * weak, because the pen menu is what keeps it alive.
 */
#pragma once

#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionView.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewCell.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewItem.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewMessageCell.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewWaterfallLayout.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardNavigationBar.h"
#include "device/kit/core/VoruzaClipboardDataService.h"
#include "device/kit/core/VoruzaDevicePenContentViewControllerDelegate.h"
#include "device/kit/core/VoruzaDevicePenPasteboard.h"
#include "platform/foundation/text/Data.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/kernel/InterfaceOrientation.h"
#include "platform/ui/kernel/ViewController.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Only pointers and references to these types appear below, so a declaration is enough here; code
// that calls into them must include their headers itself.
class VoruzaDeviceClipboardCollectionViewCoverFlowLayout;
class VoruzaDeviceClipboardWaitIndicator;
class VoruzaDevicePen;
namespace ns {
struct Notification;
}

// This is also the width of the list in the waterfall, which is laid out directly under the bar.
inline constexpr double customNavBarWidth = 512;
inline constexpr double customNavBarHeight = 46;
// Together with the bar's height this makes the block of 514 points that is centred in the view,
// so a change to either height moves both the bar and the list.
inline constexpr double collectionViewHeight = 468;
// When false, both scroll handlers return at once and the bar stays visible while the cover flow
// is dragged.
inline constexpr bool customNavBarFade = true;
// The fade times are in seconds. The bar goes as a drag begins and returns when the list has
// stopped gliding.
inline constexpr double customNavBarFadeOut = 0.2;
inline constexpr double customNavBarFadeIn = 0.25;
inline constexpr double customNavBarFadeInDelay = 0;
// An identifier ties a registered cell class to later requests for such a cell, so each of the
// three needs its registration in initializeCollectionView.
inline constexpr const char* cellReuseIdentifier = "reuseCell";
inline constexpr const char* loginCellReuseIdentifier = "loginCell";
inline constexpr const char* messageCellReuseIdentifier = "messageCell";
inline constexpr const char* defaultContentType = "image/png";

// The alerts of the browser, by tag; one handler answers them all.
enum ClipboardAlertTag : long {
    // The one tag for which showClipboardAlert adds a Cancel button. OK asks for the favourites
    // again; Cancel settles for a list without items.
    ClipboardAlertListFailed = 0,
    // OK deletes the cell remembered in cellToDelete_, and Cancel forgets it.
    ClipboardAlertConfirmDelete = 2,
    // This failure and the next two only inform: their answers change no state, so whoever raises
    // them must already have reset the item.
    ClipboardAlertDeleteFailed = 3,
    ClipboardAlertPasteFailed = 4,
    ClipboardAlertFavoriteFailed = 5,
    // OK goes on to linkPenToQJ; Cancel also gives up a pending trial of favourites.
    ClipboardAlertConfirmLink = 6,
    ClipboardAlertLinkFailed = 8,
    // OK starts registration with the trial of favourites marked as pending, while Cancel leaves
    // everything as it was.
    ClipboardAlertFavoritesNeedLink = 9,
    // Has no refusal: whichever button is pressed, the first item goes and a pending trial starts.
    ClipboardAlertLinked = 10,
    // Whatever the answer, the browser closes and the pen menu stays.
    ClipboardAlertOffline = 11,
};

// Whether to hide the whole pen menu as the browser closes.
enum class ClipboardCloseMenu { No, Yes };

using ClipboardItemPtr = std::shared_ptr<VoruzaDeviceClipboardCollectionViewItem>;

// The clipboard browser, the content of the pen menu's clipboard node: over a nearly transparent backdrop
// the size of the screen, a bar that switches layout (cover flow, waterfall) and mode (the pen's clippings,
// the account's favourites) above the list. An item pastes through the clipboard delegate; badges favourite a
// clipping or delete a favourite; instruction cards link the pen, sign in and try favourites. Main thread.
class VoruzaDeviceCloudClipboardViewController : public ui::ViewController,
                                                 public VoruzaDeviceClipboardViewController,
                                                 public VoruzaDevicePenContentViewControllerDelegate,
                                                 public VoruzaDeviceClipboardCollectionViewTouchDelegate,
                                                 public VoruzaDeviceClipboardCollectionViewWaterfallLayoutDelegate,
                                                 public VoruzaDeviceClipboardNavigationBarDelegate,
                                                 public VoruzaClipboardDataServiceDelegate,
                                                 public VoruzaDeviceClipboardCollectionViewCellDelegate,
                                                 public VoruzaDeviceClipboardCollectionViewMessageCellDelegate,
                                                 public ui::CollectionViewDataSource,
                                                 public ui::CollectionViewDelegate,
                                                 public ui::AlertViewDelegate {
public:
    using Cell = VoruzaDeviceClipboardCollectionViewCell;

    // Returns a controller that has loaded its view, has its service and listens to notifications.
    // The constructor alone does none of this, so it is kept out of reach of other code.
    static std::shared_ptr<VoruzaDeviceCloudClipboardViewController> create();
    // Has the pen menu make its clipboard content here, and the device kit reach it as its browser.
    static void registerPenMenuClipboardContent();
    ~VoruzaDeviceCloudClipboardViewController() override;
    // The string differs from the name of the C++ class, so code that compares or logs class names
    // must expect this one.
    const char* className() const override { return "VoruzaDeviceClipboardViewController"; }

    // The seam the device kit and the page see.
    void resetService() override;

    // Pen-menu content.
    std::shared_ptr<VoruzaDeviceNodeAppearance> nodeAppearance() const override { return nodeAppearance_; }
    unsigned long popoverArrowDirection() const override { return popoverArrowDirection_; }
    std::shared_ptr<VoruzaDevicePenMenuPopoverDelegate> popoverDelegate() const override
    {
        // Null before a delegate is set and again once its owner has let it go, which is why close
        // tests the result.
        return popoverDelegate_.lock();
    }
    // Weak: the pen menu keeps this controller.
    void setPopoverDelegate(std::weak_ptr<VoruzaDevicePenMenuPopoverDelegate> delegate) override
    {
        popoverDelegate_ = std::move(delegate);
    }
    bool hasPopoverContent() const override { return true; }

    // State, for the kit and for tests.
    const std::shared_ptr<VoruzaDeviceClipboardNavigationBar>& customNavBar() const { return customNavBar_; }
    // The views and layouts are null until viewDidLoad has run. create forces the loading, so
    // whoever got the controller from it finds them set.
    const std::shared_ptr<VoruzaDeviceClipboardCollectionView>& collectionView() const { return collectionView_; }
    const std::shared_ptr<VoruzaDeviceClipboardCollectionViewWaterfallLayout>& waterfallLayout() const
    {
        return waterfallLayout_;
    }
    const std::shared_ptr<VoruzaDeviceClipboardCollectionViewCoverFlowLayout>& coverFlowLayout() const
    {
        return coverFlowLayout_;
    }
    // Gives null only before a layout has been chosen: the controller itself owns both layouts, so
    // the weak pointer does not expire while it lives.
    std::shared_ptr<ui::CollectionViewLayout> selectedLayout() const { return selectedLayout_.lock(); }
    const std::shared_ptr<VoruzaClipboardDataService>& dataService() const { return dataService_; }
    const std::vector<ClipboardItemPtr>& permanentItems() const { return permanentItems_; }
    const std::vector<ClipboardItemPtr>& temporaryItems() const { return temporaryItems_; }
    const std::vector<ClipboardItemPtr>& clipboardItems() const { return clipboardItems_; }
    const std::shared_ptr<VoruzaDeviceClipboardWaitIndicator>& waitIndicator() const { return waitIndicator_; }
    const std::shared_ptr<ui::View>& catchTouchesView() const { return catchTouchesView_; }
    bool isInFavoritesMode() const { return isInFavoritesMode_; }
    bool itemWasSelected() const { return itemWasSelected_; }
    bool itemPerformingAction() const { return itemPerformingAction_; }
    bool isTryingOutFavorites() const { return isTryingOutFavorites_; }
    bool isClosing() const { return isClosing_; }
    bool qjUserIsPenOwner() const { return qjUserIsPenOwner_; }
    bool isUserAuthenticated() const { return isUserAuthenticated_; }
    // Null when no deletion is pending, and also when the cell has been freed meanwhile, so a null
    // result does not prove that nothing was asked.
    std::shared_ptr<Cell> cellToDelete() const { return cellToDelete_.lock(); }
    std::shared_ptr<Cell> cellToFavorite() const { return cellToFavorite_.lock(); }
    double maxWidth() const { return maxWidth_; }
    double maxHeight() const { return maxHeight_; }
    // YES when the waterfall is shown.
    bool isWaterfall() const;

    // Life cycle.
    void viewDidLoad() override;
    // Starts a new opening, always on the clippings. With no network it loads nothing and passes
    // to the offline handling shortly after.
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;
    // What it frees depends on whether the view is in a window: a browser on screen keeps its
    // clipboardItems_.
    void didReceiveMemoryWarning() override;
    void touchesEnded(const ui::TouchSet& touches, ui::Event* event) override;
    // May be called from any thread. Off the main thread it returns before anything has closed, as
    // the work is only posted.
    void close(ClipboardCloseMenu closeMenu);

    // Geometry.
    ui::InterfaceOrientation getCurrentOrientation() const { return preferredInterfaceOrientationForPresentation(); }
    // Only stores its result in maxWidth_ and maxHeight_; the popover's size changes when the
    // caller passes them to setPreferredContentSize. The orientation matters only on systems
    // before 8.0.
    void calculateContentSize(ui::InterfaceOrientation orientation);
    ui::Rect calculateCustomNavBarFrame() const;
    // Depends on the selected layout and on the bar's present frame, so settle both before calling
    // it.
    ui::Rect calculateCollectionViewFrame() const;
    double calculateCoverFlowPadding() const;
    ui::Rect calculateCatchTouchesFrame() const;
    // Can be called again and again, as each layout pass does: it works everything out from the
    // present bounds and adds nothing to earlier results. It does nothing until the list exists.
    void invalidateLayout(ui::InterfaceOrientation orientation);

    // Layouts and modes.
    void selectCoverFlowLayout();
    void waterfallLayoutSelected() override;
    void coverflowLayoutSelected() override { selectCoverFlowLayout(); }
    void clippingsModeSelected() override;
    void favoritesModeSelected() override;
    // Gives none only when there is no list. It reads the horizontal offset, so it is of use in
    // the cover flow alone.
    std::optional<ns::IndexPath> indexPathFromScrollPosition() const;
    // An empty path is accepted and ignored, so the result of indexPathFromScrollPosition can be
    // passed straight in.
    void scrollToItem(const std::optional<ns::IndexPath>& path);
    void scrollToXPositionInCoverFlowLayout(double x);
    void scrollViewWillBeginDragging(ui::ScrollView&) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;
    void forwardTouches(const ui::TouchSet& touches, ui::Event* withEvent) override;

    // Lists.
    void reloadClipboard();
    void refreshTemporaryItems();
    void refreshPermanentItems();
    void clearAllClipboardItems();
    void clearClipboardDataForCurrentMode();
    void refreshWithBlank();
    void refreshWithNoClipboardItems();
    void padTemporaryItems();
    void requestCollectionViewToReloadData();
    bool isPenLinkedToQJ() const;

    // Cells.
    long numberOfSectionsInCollectionView(ui::CollectionView&) override { return 1; }
    // All items sit in one section, which is why the index paths made in this class have section
    // 0.
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                 const ns::IndexPath& path) override;
    double heightForItemAtIndexPath(const ns::IndexPath& path) override;
    // Goes with widthForColumn below: it tells the waterfall layout that this delegate supplies
    // column widths.
    bool implementsWidthForColumn() const override { return true; }
    double widthForColumn(long column, const ns::IndexPath& path) override;
    void configureCellForSelectedLayout(Cell& cell, const ns::IndexPath& path);
    void configureCellWithImage(Cell& cell, const std::shared_ptr<const cg::Image>& image);
    void configureCellBadges(Cell& cell);
    void updateVisibleItems();
    void startWaitAnimationForCell(const std::shared_ptr<Cell>& cell, bool withBackground);
    void stopWaitAnimationForCell(const std::shared_ptr<Cell>& cell);

    // Item actions.
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view, const ns::IndexPath& path) override;
    void favoriteTouched(Cell& cell) override;
    void deleteTouched(Cell& cell) override;
    void tryAgainTouched(Cell& cell) override;
    void addImageToFavorites(const ns::Data& data, const std::shared_ptr<Cell>& forCell);
    // Returns a handler to give to a request, and does not handle a failure itself. The cell comes
    // in weakly, so a slow request need not keep it alive.
    VoruzaClipboardDataService::Failure favoriteFailed(std::weak_ptr<Cell> forCell);
    void setupItemForFavoritingAction(Cell& cell);
    void resetItemAfterFavoriteAction(const std::shared_ptr<Cell>& cell);
    void animateFavoriteToNavigationBar(const std::shared_ptr<Cell>& cell);
    static cg::Image imageFromView(ui::View& view);
    void deleteClipboardItem();
    void deleteItem(const std::optional<ns::IndexPath>& path, bool animate);

    // Linking, sign-in and connectivity.
    void registerPen() override;
    void saveAsFavorite(VoruzaDeviceClipboardCollectionViewMessageCell& cell) override;
    void confirmLinkPenToQJ();
    // Runs once the user has confirmed the link. cellToFavorite_ and isTryingOutFavorites_ are
    // untouched at that point, so a favourite waiting for the link can go on afterwards.
    void linkPenToQJ();
    void tryOutFavorites();
    void ownerChanged(const ns::Notification& notification);
    void authDidLogin();
    void authDidLogout();
    void wentOffline();
    // A connection that returns changes nothing in an open browser; viewWillAppear looks at the
    // network again at the next opening.
    void wentOnline() {}
    void serviceNotAuthenticated() override;

    // Alerts.
    void showClipboardAlert(const std::string& message, const std::string& title, long tag);
    // Puts the standard error title on showClipboardAlert, so the alert is dropped under the same
    // conditions.
    void showClipboardErrorAlert(const std::string& message, long tag);
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, long index) override;

protected:
    // Lets the base class's make reach the protected constructor, which keeps create as the way to
    // get a finished controller.
    friend class ui::ViewController;
    VoruzaDeviceCloudClipboardViewController() = default;

private:
    void initWithNibName();
    void initializeNavigationBar();
    void initializeCollectionView();
    void initializeCatchTouchesView();
    void observeNotifications();
    void orientationChanged();
    std::shared_ptr<VoruzaDeviceCloudClipboardViewController> self();
    std::weak_ptr<VoruzaDeviceCloudClipboardViewController> weakSelf();
    // Looked up afresh at each call and not stored, because a pen can connect or go at any time.
    // Null is an ordinary answer.
    static std::shared_ptr<VoruzaDevicePen> connectedPen();
    // The item at the cell's row, or none when the cell is not in the list.
    ClipboardItemPtr itemForCell(const Cell& cell, ns::IndexPath* path = nullptr) const;
    // The item of a badge touch that may act now, else none.
    ClipboardItemPtr itemForBadgeTouch(const Cell& cell) const;
    ClipboardCellSize waterfallFlag() const;
    // A side card of the cover flow, which takes no badge touch.
    bool isSideCard(const ui::View& cell) const;
    void requestThumbnail(const std::shared_ptr<Cell>& cell, const ClipboardItemPtr& item, const ns::IndexPath& path);
    // A thumbnail decoded off the main thread, onto the cells that still stand for its item.
    void showThumbnail(const std::string& key, VoruzaDeviceClipboardCollectionViewItem& item,
                       const std::vector<std::shared_ptr<Cell>>& cells, const std::shared_ptr<const cg::Image>& image);
    void applyClippingCount(unsigned long count, const std::shared_ptr<VoruzaDevicePen>& pen);
    void showAlertNow(const std::shared_ptr<ui::AlertView>& alert, long tag);
    void fetchImageToPaste(const std::shared_ptr<Cell>& cell, const ClipboardItemPtr& item);

    unsigned long popoverArrowDirection_ = 0;
    std::shared_ptr<VoruzaDeviceNodeAppearance> nodeAppearance_;
    std::shared_ptr<VoruzaDeviceClipboardNavigationBar> customNavBar_;
    // True for the favourites, false for the clippings. The mode methods set it before they
    // refresh, and each appearance puts it back to false.
    bool isInFavoritesMode_ = false;
    std::shared_ptr<VoruzaDeviceClipboardCollectionView> collectionView_;
    // Points to one of the two layouts owned below. Empty counts as the waterfall in isWaterfall,
    // so it has to be set before any frame is calculated.
    std::weak_ptr<ui::CollectionViewLayout> selectedLayout_;
    std::shared_ptr<VoruzaDeviceClipboardCollectionViewWaterfallLayout> waterfallLayout_;
    std::shared_ptr<VoruzaDeviceClipboardCollectionViewCoverFlowLayout> coverFlowLayout_;
    // Replaced as a whole by resetService, so a copy of this pointer kept elsewhere may refer to a
    // service no longer in use.
    std::shared_ptr<VoruzaClipboardDataService> dataService_;
    std::vector<ClipboardItemPtr> permanentItems_;
    std::vector<ClipboardItemPtr> temporaryItems_;
    // Emptied whenever the mode changes, yet kept through a memory warning while the view is on
    // screen, unlike the two lists above.
    std::vector<ClipboardItemPtr> clipboardItems_;
    // Holds off the closing that the touch on a picked item would otherwise cause. The next
    // forwarded touch or the next appearance clears it.
    bool itemWasSelected_ = false;
    bool itemPerformingAction_ = false;
    // Weak, since the list owns its cells; a question left open must not keep one alive.
    std::weak_ptr<Cell> cellToDelete_;
    std::weak_ptr<Cell> cellToFavorite_;
    // Spans several alerts: set when the user agrees to link for the sake of favourites, read once
    // the pen is linked, and cleared by a refusal, a failed link or a new appearance.
    bool isTryingOutFavorites_ = false;
    // Set by close and cleared by viewWillAppear. In between, showClipboardAlert shows nothing.
    bool isClosing_ = false;
    // Read from the connected pen at each appearance; false when there is none.
    bool qjUserIsPenOwner_ = false;
    bool isUserAuthenticated_ = false;
    // A subview of the list, so it scrolls with the content and has to be centred again from the
    // list's bounds.
    std::shared_ptr<VoruzaDeviceClipboardWaitIndicator> waitIndicator_;
    std::shared_ptr<ui::View> catchTouchesView_;
    std::weak_ptr<VoruzaDevicePenMenuPopoverDelegate> popoverDelegate_;
    // The screen's size for the interface's present turn, with the height below. invalidateLayout
    // compares the pair with the preferred size to avoid setting an equal one.
    double maxWidth_ = 0;
    double maxHeight_ = 0;
    // What each cell's image view shows: the items hold their thumbnails weakly, as a view shows them.
    std::map<const Cell*, std::shared_ptr<const cg::Image>> shownImages_;
    bool reloadPending_ = false;
    // The ids whose thumbnail has been asked for and not answered yet.
    std::set<std::string> thumbnailsInFlight_;
    // Each opening counts one; late answers of an earlier opening find a newer one.
    unsigned long opening_ = 0;
};

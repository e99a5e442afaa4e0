/*
 * Declares a table screen for one collection of a cloud, which also answers its container's
 * requests and the source strip's questions. The data source, the browser navigation and the
 * browser delegate are held weakly, so their accessors lock on each call and can return null,
 * while the cloud, the strip and the footers are shared. The inline setters only store what they
 * are given; none of them reloads the table. Row selection by the table is refused, which leaves
 * handleTap as the way in for taps. Thumbnail requests are tracked in two maps with string keys,
 * one holding files and one holding serial numbers.
 */
#pragma once

#include "platform/foundation/objects/Connection.h"
#include "platform/ui/containers/TableViewController.h"
#include "platform/ui/kernel/GestureRecognizer.h"
#include "platform/ui/kernel/InterfaceOrientation.h"
#include "ui/assets/VoruzaAssetBrowserContracts.h"
#include "ui/assets/grid/VoruzaAssetBrowserSourceSelection.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Nothing below needs the full definition of these types, and a shared_ptr or weak_ptr can be
// declared on an incomplete one. Code that calls their members has to include their headers
// itself.
class VoruzaAsset;
class VoruzaAssetFile;
class VoruzaAssetFilteredDataSource;
class VoruzaAssetMIMETypeFilter;
namespace ui {
class ActivityIndicatorView;
} // namespace ui

// A cloud folder as a sectioned table: folder and file rows in the sections of the folder's collation, the source
// strip above the root's rows (a blank band elsewhere), the loading and error footers below. It pages as the user
// scrolls, opens folders in a new container and files in the one-up viewer, and in multi-select mode a tap in a
// file row's check-box zone checks or unchecks the file. Main thread only.
class VoruzaFileBrowserListViewController : public ui::TableViewController,
                                            public VoruzaCommonCollectionDisplayProtocol,
                                            public VoruzaAssetBrowserSourceSelectionHeaderViewDelegate,
                                            public ui::GestureRecognizerDelegate {
public:
    // The same text as className() returns, written out twice, so a rename has to touch both.
    static constexpr const char* kScene = "VoruzaFileBrowserListViewController";
    static constexpr const char* kAccessibilityLabelKey = "IDS_CAPTION_FILE_LIST_BROWSER";
    // Thumbnails are asked at this side in points, as PNG.
    static constexpr double kThumbnailSide = 60;
    // The values step down by four, 0, -4 and -8, so a visible row's request ranks above one
    // scrolled away, and that one above a request left behind by opening a folder.
    static constexpr int kVisiblePriority = 0, kScrolledAwayPriority = -4, kFolderOpenedPriority = -8;
    static constexpr double kCheckZoneWidth = 44;
    // Equal to kThumbnailSide, so a thumbnail of the asked size is exactly as high as its row.
    // Changing one without the other breaks that match.
    static constexpr double kRowHeight = 60;
    static constexpr double kSectionHeaderHeight = 30;
    static constexpr double kSubfolderBand = 35;
    static constexpr double kLoadingFooterHeight = 42, kErrorFooterHeight = 60;
    static constexpr double kFooterFade = 0.25, kRefreshFade = 0.2;
    static std::shared_ptr<VoruzaFileBrowserListViewController> create();
    static void registerScene();
    const char* className() const override { return "VoruzaFileBrowserListViewController"; }

    // Null once the source's owner has let go, or before one is set, so callers test the result.
    // The returned pointer keeps the source alive for as long as they hold it.
    std::shared_ptr<VoruzaAssetFilteredDataSource> dataSource() const { return dataSource_.lock(); }
    // Swaps the reference and nothing else: the rows on screen and didInitializeDataSource_ stay
    // as they were.
    void setDataSource(std::weak_ptr<VoruzaAssetFilteredDataSource> source) { dataSource_ = std::move(source); }
    bool rootCollection() const { return rootCollection_; }
    void setRootCollection(bool root) { rootCollection_ = root; }
    // Null until setCloud is called. The reference is to the member itself, so it shows a later
    // cloud after the next setCloud; copy the pointer to keep the present one.
    const std::shared_ptr<VoruzaCloud>& cloud() const { return cloud_; }
    std::shared_ptr<VoruzaAssetBrowserNavigationController> assetBrowserNavigationController() const
    {
        return navigation_.lock();
    }
    std::shared_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> assetBrowserDelegate() const
    {
        return delegate_.lock();
    }
    bool emptyCollection() const { return emptyCollection_; }
    bool searchModeActive() const { return searchModeActive_; }
    bool hideSourceSelectionHeader() const { return hideSourceSelectionHeader_; }
    // Holds nothing until a path has been stored, so test it before dereferencing.
    const std::optional<ns::IndexPath>& lastIndexPath() const { return lastIndexPath_; }
    // A whole number, so the fraction of a scroll offset cannot be kept here; comparing it with a
    // live offset may show a difference below one point.
    long lastVerticalContentOffset() const { return lastVerticalContentOffset_; }
    // A view of the live map, not a snapshot. An entry erased while a caller walks the map
    // invalidates the iterator standing on it, so copy the map first if the loop can start or end
    // requests.
    const std::map<std::string, std::shared_ptr<VoruzaAssetFile>>& requestedThumbnails() const
    {
        return requestedThumbnails_;
    }
    // The strip above the root's rows; none elsewhere.
    const std::shared_ptr<VoruzaAssetBrowserSourceSelectionGridHeaderView>& headerView() const { return headerView_; }
    const std::shared_ptr<ui::View>& loadingFooterView() const { return loadingFooter_; }
    const std::shared_ptr<ui::View>& errorFooterView() const { return errorFooter_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;

    // What the folder screen asks.
    void refreshAnimated(bool animated) override;
    void loadItems() override;
    // The set holds each section once and in ascending order; the row vector promises neither, so
    // its order and its duplicates are the caller's concern.
    void insertSections(const std::set<std::size_t>& sections, const std::vector<ns::IndexPath>& rows) override;
    void showLoadingFooter() override;
    void showErrorFooter() override;
    void hideFooter() override;
    // Flips the flag alone; no rows are reloaded and no view is hidden by this call or by its
    // counterpart below.
    void enteredSearchMode() override { searchModeActive_ = true; }
    void exitedSearchMode() override { searchModeActive_ = false; }
    // Announces that the two offset overrides below work, so the three belong together: dropping
    // the pair means answering false here.
    bool implementsSourceSelectorContentOffset() const override { return true; }
    cg::Point sourceSelectorContentOffset() override;
    void setSourceSelectorContentOffset(cg::Point offset) override;
    // Kept weakly, so the list never prolongs the navigation controller's life and cannot form an
    // ownership cycle with it.
    void setAssetBrowserNavigationController(std::weak_ptr<VoruzaAssetBrowserNavigationController> navigation) override
    {
        navigation_ = std::move(navigation);
    }
    void setAssetBrowserDelegate(std::weak_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> delegate) override
    {
        delegate_ = std::move(delegate);
    }
    // Unlike the two setters above, this one takes shared ownership: the cloud lives at least
    // until another replaces it or the list is destroyed.
    void setCloud(std::shared_ptr<VoruzaCloud> cloud) override { cloud_ = std::move(cloud); }

    // The strip's questions, answered by the browser container.
    std::map<std::string, std::string> availableDataSourceTitles() override;
    std::map<std::string, std::string> availableDataSourceImageNames() override;
    void headerViewDidSelectSourceType(const std::string& type) override;
    void didTapSourceSelectionView(VoruzaAssetBrowserSourceSelectionGridHeaderView& header) override;

    // Row heights: 60 with items; an empty list's one row fills the visible table.
    void resetTableViewRowHeightForOrientation(ui::InterfaceOrientation orientation);

    // The table.
    long numberOfSectionsInTableView(ui::TableView&) override;
    long tableViewNumberOfRowsInSection(ui::TableView&, long section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override;
    bool tableViewCanEditRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override;
    void tableViewDidEndDisplayingCell(ui::TableView&, ui::TableViewCell&, const ns::IndexPath&) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView&, long section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, long section) override;
    // Taps reach the list through its recogniser; the table's own selection would beat it to the row.
    std::optional<ns::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override
    {
        return std::nullopt;
    }
    void scrollViewDidScroll(ui::ScrollView&) override;

    bool gestureRecognizerShouldBegin(ui::GestureRecognizer& recognizer) override;
    void handleTap(ui::GestureRecognizer& recognizer);
    void prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender) override;
    void selectedAssetCountChangeNotificationHandler();
    void multipleSelectionNotificationHandler();
    void pullToRefresh();

protected:
    // The constructor is protected, so outside code obtains a list through create(), and this
    // friendship lets the base class's code construct one.
    friend class ui::TableViewController;
    // Picks the plain table style and no more. Work that needs a shared pointer to this object has
    // to wait until construction is over, since no owner exists yet.
    VoruzaFileBrowserListViewController() : ui::TableViewController(ui::TableViewStyle::Plain) {}

private:
    std::shared_ptr<VoruzaFileBrowserListViewController> self();
    std::shared_ptr<VoruzaAsset> itemAt(const ns::IndexPath& path) const;
    // Whether the browser's MIME types let a file open and be checked; strictly, whether it takes part in editing.
    bool admits(const VoruzaAssetFile& file) const;
    bool admitsStrictly(const VoruzaAssetFile& file) const;
    std::shared_ptr<ui::TableViewCell> fileRow(const std::shared_ptr<VoruzaAssetFile>& file, const ns::IndexPath& path);
    using ThumbnailDone =
        std::function<void(const std::shared_ptr<VoruzaAssetFile>&, const std::optional<cg::Image>&, bool fromCache)>;
    // The callback's image is optional, so it has to cope with a missing picture; its last
    // argument tells a cached picture from one that had to be loaded.
    void loadThumbnail(const std::shared_ptr<VoruzaAssetFile>& file, int priority, ThumbnailDone done);
    void requeue(const std::shared_ptr<VoruzaAssetFile>& file, int priority);
    // The returned number is what forgetRequest takes back along with the guid. A guid alone could
    // not tell two successive requests for the same file apart.
    std::uint64_t noteRequest(const std::string& guid, const std::shared_ptr<VoruzaAssetFile>& file);
    void forgetRequest(const std::string& guid, std::uint64_t serial);
    // The row is a bare pointer that may be null and does not keep the cell alive, so it must not
    // be stored for later.
    void openFile(const std::shared_ptr<VoruzaAssetFile>& file, const ns::IndexPath& path, ui::TableViewCell* row);

    std::weak_ptr<VoruzaAssetBrowserNavigationController> navigation_;
    std::weak_ptr<VoruzaAssetBrowserContainerViewControllerDelegate> delegate_;
    std::weak_ptr<VoruzaAssetFilteredDataSource> dataSource_;
    bool rootCollection_ = false;
    std::shared_ptr<VoruzaCloud> cloud_;
    // Entries own their files, so a file lives at least as long as its entry, even if the data
    // source has dropped it.
    std::map<std::string, std::shared_ptr<VoruzaAssetFile>> requestedThumbnails_;
    std::map<std::string, std::uint64_t> requestSerials_;
    // Starts at 0 and is 64 bits wide, so counting up by one will not wrap in practice.
    std::uint64_t lastSerial_ = 0;
    std::optional<ns::IndexPath> lastIndexPath_;
    long lastVerticalContentOffset_ = 0;
    bool didInitializeDataSource_ = false;
    bool emptyCollection_ = false;
    bool searchModeActive_ = false;
    bool hideSourceSelectionHeader_ = false;
    std::shared_ptr<VoruzaAssetBrowserSourceSelectionGridHeaderView> headerView_;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
    std::shared_ptr<ui::View> loadingFooter_, errorFooter_;
    // Held as a member so the connections last as long as the list, unless they are cleared
    // earlier.
    std::vector<ns::Connection> observers_;
};

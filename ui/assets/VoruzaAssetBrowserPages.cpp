/*
 * Builds the design-library grid cells, loads a folder of assets page by page, presents one asset
 * file as a viewable page, and gives the browser's screens their account button and offline bar.
 * Loading runs from loadItemsFromScratch to loadNextPage to the folder, then back through
 * pageArrived, itemAnswered and endPage, where the list grows and the delegate hears of it.
 * Package answers may come from worker threads, so they are counted on the main queue. The base
 * screen listens for rotation and network notices between appearing and disappearing, and
 * offlineBannerTop_ carries the bar's position from those handlers into layout. Callbacks that may
 * come late mostly hold their owner weakly and do nothing once it is gone.
 */
#include "ui/assets/VoruzaAssetBrowserPages.h"

#include "model/assets/VoruzaAssetPackage.h"
#include "model/assets/VoruzaAssetProductFolder.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/ui/containers/BarButtonItem.h"
#include "platform/ui/containers/NavigationBar.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/containers/StatusBar.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/InterfaceOrientation.h"
#include "platform/ui/kernel/Window.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/graphics/Text.h"
#include "platform/net/Reachability.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/gestures/SwipeGestureRecognizer.h"
#include "ui/assets/VoruzaCommonAssetViewArrayDataSource.h"
#include "ui/assets/VoruzaDesignLibraryAssets.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/assets/VoruzaUXAssetBrowser.h"
#include "ui/assets/VoruzaUXDesignLibraryBrowser.h"

#include "platform/foundation/files/Bundle.h"

namespace {

const cg::Color kInk{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};

// Falls back to the system font at the same size when the named font is not available, so the
// caller gets a usable font either way.
cg::Font lightFont(double size)
{
    return cg::Font::fontWithName("VoruzaClean-Light", size).value_or(cg::Font::systemFont(size));
}

// Without the framework bundle the key itself is returned, so a label then shows the key instead
// of staying blank.
std::string commonText(const std::string& key)
{
    auto bundle = VoruzaUXCommon::frameworkBundle();
    return bundle ? bundle->localizedString(key) : key;
}

} // namespace

// The image cell.

std::shared_ptr<VoruzaDesignLibraryImageCollectionCell> VoruzaDesignLibraryImageCollectionCell::create()
{
    // The views are built in code here, so awakeFromNib is called by hand, and last: it writes to
    // titleLabel and backgroundImageView, which must exist by then.
    auto cell = make<VoruzaDesignLibraryImageCollectionCell>();
    cell->setUpCell();
    cell->setReuseIdentifier(kReuseIdentifier);
    cell->setFrame({0, 0, 150, 179});
    cell->backgroundImageView = ui::ImageView::create();
    cell->contentView()->addSubview(cell->backgroundImageView);
    cell->thumbnailView = ui::ImageView::create();
    cell->thumbnailView->setClipsToBounds(true);
    cell->thumbnailView->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    cell->thumbnailView->setBackgroundColor(cg::Color{0.96, 0.97, 0.97, 1});
    cell->contentView()->addSubview(cell->thumbnailView);
    cell->titleLabel = ui::Label::create();
    cell->titleLabel->setFont(lightFont(13));
    cell->titleLabel->setTextColor(kInk);
    cell->contentView()->addSubview(cell->titleLabel);
    cell->awakeFromNib();
    return cell;
}

void VoruzaDesignLibraryImageCollectionCell::awakeFromNib()
{
    titleLabel->setFont(lightFont(13));
    // The 2-point caps keep the picture's edges unstretched while its middle grows to the cell's
    // size. A missing picture leaves the background empty.
    auto background = VoruzaUXCommon::imageNamed("collection-cell-background-stretchable");
    backgroundImageView->setImage(background ? background->resizableImageWithCapInsets({2, 2, 2, 2}) : cg::Image());
}

void VoruzaDesignLibraryImageCollectionCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    const ui::Rect bounds = this->bounds();
    contentView()->setFrame(bounds);
    backgroundImageView->setFrame(bounds);
    const double titleHeight = 24;
    // At the initial 150 by 179 the thumbnail gets 150 by 155 and the title starts at y 159, 146
    // wide and 17 high. The max keeps the height from going negative in a cell lower than the
    // 24-point title strip.
    thumbnailView->setFrame({0, 0, bounds.width(), std::max(0.0, bounds.height() - titleHeight)});
    titleLabel->setFrame({2, bounds.height() - titleHeight + 4, bounds.width() - 4, 17});
}

void VoruzaDesignLibraryImageCollectionCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    thumbnailView->setImage(cg::Image());
    thumbnailView->setAlpha(1);
    // setImage may have switched the view to Center and does not switch it back, so without this
    // reset a large picture in a reused cell would be centred at full size instead of scaled.
    thumbnailView->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    titleLabel->setText("");
}

void VoruzaDesignLibraryImageCollectionCell::setTitle(const std::string& title)
{
    titleLabel->setText(title);
}

std::string VoruzaDesignLibraryImageCollectionCell::title() const
{
    return titleLabel->text();
}

void VoruzaDesignLibraryImageCollectionCell::setImage(const cg::Image& image)
{
    // A picture smaller than the view both ways shows at its own size; otherwise the view keeps its scaling (to
    // fit, after reuse).
    if (!image.isNull()) {
        const ui::Size size = image.size();
        // The test uses the thumbnail's frame as it stands at the call, which layoutSubviews sets.
        // In a 150 by 155 frame a 100 by 100 picture is centred, while one of 200 by 100 is scaled
        // to fit because its width is too large.
        const ui::Rect frame = thumbnailView->frame();
        if (size.width < frame.width() && size.height < frame.height())
            thumbnailView->setContentMode(ui::ViewContentMode::Center);
    }
    // A null image skips the size test and simply clears the view.
    thumbnailView->setImage(image);
}

cg::Image VoruzaDesignLibraryImageCollectionCell::image() const
{
    return thumbnailView->image();
}

void VoruzaDesignLibraryImageCollectionCell::setImageAlpha(double alpha)
{
    thumbnailView->setAlpha(alpha);
}

double VoruzaDesignLibraryImageCollectionCell::imageAlpha() const
{
    return thumbnailView->alpha();
}

// The vector cell.

std::shared_ptr<VoruzaDesignLibraryVectorCollectionCell> VoruzaDesignLibraryVectorCollectionCell::create()
{
    auto cell = make<VoruzaDesignLibraryVectorCollectionCell>();
    cell->setUpCell();
    cell->setFrame({0, 0, 150, 179});
    cell->thumbnailImageView = ui::ImageView::create();
    cell->thumbnailImageView->setContentMode(ui::ViewContentMode::ScaleAspectFit);
    cell->contentView()->addSubview(cell->thumbnailImageView);
    cell->titleLabel = ui::Label::create();
    cell->titleLabel->setTextColor(kInk);
    cell->contentView()->addSubview(cell->titleLabel);
    // Called by hand after the label exists, since this is where the label gets its font.
    cell->awakeFromNib();
    return cell;
}

void VoruzaDesignLibraryVectorCollectionCell::awakeFromNib()
{
    titleLabel->setFont(lightFont(13));
}

void VoruzaDesignLibraryVectorCollectionCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    const ui::Rect bounds = this->bounds();
    contentView()->setFrame(bounds);
    const double titleHeight = 24;
    // The same split as the image cell: the bottom 24 points go to the title and the rest to the
    // picture. Here the picture is scaled to fit whatever its size.
    thumbnailImageView->setFrame({0, 0, bounds.width(), std::max(0.0, bounds.height() - titleHeight)});
    titleLabel->setFrame({2, bounds.height() - titleHeight + 4, bounds.width() - 4, 17});
}

void VoruzaDesignLibraryVectorCollectionCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    titleLabel->setText("");
    thumbnailImageView->setImage(cg::Image());
}

std::string VoruzaDesignLibraryVectorCollectionCell::title() const
{
    return titleLabel->text();
}

void VoruzaDesignLibraryVectorCollectionCell::setTitle(const std::string& title)
{
    titleLabel->setText(title);
}

cg::Image VoruzaDesignLibraryVectorCollectionCell::thumbnail() const
{
    return thumbnailImageView->image();
}

void VoruzaDesignLibraryVectorCollectionCell::setThumbnail(const cg::Image& image)
{
    thumbnailImageView->setImage(image);
}

// The empty cell.

std::shared_ptr<VoruzaDesignLibraryEmptyCollectionCell> VoruzaDesignLibraryEmptyCollectionCell::create()
{
    // The cell is made without text or icon; refreshMessage fills in both.
    auto cell = make<VoruzaDesignLibraryEmptyCollectionCell>();
    cell->setUpCell();
    cell->setReuseIdentifier(kReuseIdentifier);
    cell->setFrame({0, 0, 300, 200});
    cell->iconView = ui::ImageView::create();
    cell->iconView->setContentMode(ui::ViewContentMode::Center);
    cell->contentView()->addSubview(cell->iconView);
    cell->messageLabel = ui::Label::create();
    cell->messageLabel->setFont(lightFont(15));
    cell->messageLabel->setTextColor(kInk);
    cell->messageLabel->setTextAlignment(cg::TextAlignment::Center);
    // Zero lines means no limit, so a long translated message wraps instead of being cut.
    cell->messageLabel->setNumberOfLines(0);
    cell->contentView()->addSubview(cell->messageLabel);
    return cell;
}

void VoruzaDesignLibraryEmptyCollectionCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    const ui::Rect bounds = this->bounds();
    contentView()->setFrame(bounds);
    // In the initial 200-point height the icon is 110 high and starts at 20, and the message takes
    // 130 to 190. From a height of about 218 the icon stays at 120 points, and the message follows
    // directly beneath it.
    const double iconHeight = std::min(120.0, bounds.height() * 0.55);
    iconView->setFrame({0, bounds.height() * 0.1, bounds.width(), iconHeight});
    messageLabel->setFrame({20, bounds.height() * 0.1 + iconHeight, bounds.width() - 40, bounds.height() * 0.3});
}

bool VoruzaDesignLibraryEmptyCollectionCell::isOnline()
{
    // With no reachability provider installed the cell counts as offline.
    auto provider = ns::reachabilityProvider();
    return provider && (provider->flagsForHost("") & ns::kReachabilityFlagsReachable) != 0;
}

void VoruzaDesignLibraryEmptyCollectionCell::refreshMessage()
{
    // The network state is read once per call, so the message does not follow a later change until
    // this is called again.
    if (isOnline()) {
        messageLabel->setText(
            VoruzaUXDesignLibraryBrowser::localizedString("DESIGN_LIBRARIES_NO_DESIGN_LIBRARIES_EMPTY_CELL_LABEL"));
        iconView->setImage(
            VoruzaUXAssetBrowserImpl::imageNamed("collection-cell-empty-collection-thumbnail").value_or(cg::Image()));
    } else {
        messageLabel->setText(commonText("IDS_CAPTION_NO_INTERNET_CONNECTION"));
        iconView->setImage(VoruzaUXCommon::imageNamed("offline-yield-sign").value_or(cg::Image()));
    }
}

// The paged data source.

std::uint64_t VoruzaAssetLoadingPageSize()
{
    // An unset, zero or negative setting gives 30: a setting of 50 gives 50, and one of -5 gives
    // 30.
    const long size = ns::UserDefaults::standardUserDefaults()->integerForKey(VoruzaAssetLoadingPageSizeKey);
    return size > 0 ? std::uint64_t(size) : 30;
}

// One page on its way: how many items it holds, how many answered, which loaded, and the first error worth telling.
struct VoruzaAssetDataSource::Page {
    // Set before the first item is asked, so answered can reach it only with the last answer.
    std::size_t expected = 0;
    std::size_t answered = 0;
    // In the order the answers came, which may differ from the folder's order; endPage sorts it.
    Items loaded;
    bool failed = false;
};

// Sets only the type. The folder is made by the first load, which reads the type and cloud_ at
// that moment, so both must be in place before it.
std::shared_ptr<VoruzaAssetDataSource> VoruzaAssetDataSource::initWithDataSourceType(const std::string& type)
{
    auto source = std::make_shared<VoruzaAssetDataSource>();
    source->setDataSourceType(type);
    return source;
}

// Gives 0 for a type that has no product, which loadItemsFromScratch takes to mean the cloud's
// root folder.
long VoruzaAssetDataSource::productForDataSourceType(const std::string& type)
{
    if (type == VoruzaAssetDataSourceVexel)
        return VoruzaAssetProductVexel;
    if (type == VoruzaAssetDataSourceLibrary)
        return VoruzaAssetProductLibraries;
    if (type == VoruzaAssetDataSourceStrelo)
        return VoruzaAssetProductStrelo;
    if (type == VoruzaAssetDataSourcePelloces)
        return VoruzaAssetProductPelloc;
    return 0;
}

void VoruzaAssetDataSource::toDelegateLater(std::function<void(VoruzaAssetDataSourceDelegate&)> call)
{
    // The delegate is looked up when the call runs, not when it is queued, so a delegate replaced
    // in between does not get it and the new one does. If the source is gone by then, the call is
    // dropped. The source must be owned by a shared_ptr for the weak reference to work.
    std::weak_ptr<VoruzaAssetDataSource> weak = weak_from_this();
    ns::dispatch::async(ns::dispatch::mainQueue(), [weak, call = std::move(call)] {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto delegate = self->delegate())
            call(*delegate);
    });
}

// Returns false while a page is still on its way, and true without any request when a known folder
// has no further page. The first call creates the folder and has nothing to reset, so fromScratch
// matters only from the second call on.
bool VoruzaAssetDataSource::loadItemsFromScratch(bool fromScratch)
{
    if (loadingItems_)
        return false;
    if (targetFolder_) {
        if (fromScratch) {
            // Makes the next page replace the list instead of adding to it. The old items stay in
            // data_ until that page has arrived, so a screen can go on showing them.
            loadingItemsFromScratch_ = true;
            targetFolder_->resetPagingOrderedByField(VoruzaAssetFolderOrderByModified,
                                                     VoruzaAssetFolderOrderDescending);
            if (auto delegate = this->delegate())
                delegate->willLoadDataFromScratch();
        }
        // Asked after the reset above, so that a folder already read to its end is judged by its
        // fresh listing.
        if (!targetFolder_->hasNextPage()) {
            if (auto delegate = this->delegate())
                delegate->didFinishLoading();
            return true;
        }
        if (auto delegate = this->delegate())
            delegate->willLoadNextPageForExistingFolder();
    } else {
        // The folder is kept after this, so later loads page through the same one and a type set
        // afterwards no longer changes it.
        const long product = productForDataSourceType(dataSourceType_);
        if (product == 0)
            targetFolder_ = VoruzaAssetFolder::rootInCloud(cloud_, VoruzaAssetFolderOrderByModified,
                                                           VoruzaAssetFolderOrderDescending);
        else
            targetFolder_ = VoruzaAssetProductFolder::rootForProduct(product, cloud_);
    }
    return loadNextPage();
}

// Asks the folder for one more page. False means that no request was sent: a load is running,
// there is no folder yet, or the folder is at its end, in which case the delegate is told that
// loading finished.
bool VoruzaAssetDataSource::loadNextPage()
{
    if (loadingItems_ || !targetFolder_)
        return false;
    if (!targetFolder_->hasNextPage()) {
        if (auto delegate = this->delegate())
            delegate->didFinishLoading();
        return false;
    }
    if (auto delegate = this->delegate())
        delegate->willLoadNextPageForExistingFolder();
    // Set before the request, because the folder may answer within the call; set afterwards, it
    // would undo the clearing done by that answer and block later loads.
    loadingItems_ = true;
    std::uint64_t size = VoruzaAssetLoadingPageSize();
    const long configured = ns::UserDefaults::standardUserDefaults()->integerForKey(VoruzaAssetLoadingPageSizeKey);
    if (auto library = std::dynamic_pointer_cast<VoruzaAssetLibrary>(targetFolder_); library && configured != 0)
        size = library->count();
    // The page holds the source until it arrives.
    auto self = shared_from_this();
    targetFolder_->getNextPage(
        size, [self](const VoruzaAssetFolder::Records& items, std::size_t) { self->pageArrived(items); },
        [self](const ns::ErrorPtr& error) {
            // The delegate hears of the error at once, while loadingItems_ is still set, so a
            // retry started from inside this call is refused. didFinishLoading follows through the
            // main queue, so it comes as a separate, later call.
            if (auto delegate = self->delegate())
                delegate->didFailToLoadMoreDataWithError(error);
            self->toDelegateLater([](VoruzaAssetDataSourceDelegate& delegate) { delegate.didFinishLoading(); });
            self->loadingItems_ = false;
        });
    return true;
}

// Starts the check of a page's items. A package must first load its metadata, while other items
// count as answered straight away; itemAnswered gathers both kinds, and endPage adds the result to
// the list.
void VoruzaAssetDataSource::pageArrived(const VoruzaAssetFolder::Records& items)
{
    if (items.empty()) {
        // Only a load from scratch starts the list afresh; a last page that happens to be empty keeps it.
        if (loadingItemsFromScratch_) {
            data_.clear();
            loadingItemsFromScratch_ = false;
        }
        // There are no items to wait for, so the page ends here without passing through endPage.
        loadingItems_ = false;
        toDelegateLater([](VoruzaAssetDataSourceDelegate& delegate) { delegate.didFinishLoading(); });
        return;
    }
    // Shared by the answers of this page and freed with the last of them.
    auto page = std::make_shared<Page>();
    page->expected = items.size();
    // Unlike the request itself, the answers do not keep the source alive. If it goes away while
    // packages are loading, their answers are dropped.
    std::weak_ptr<VoruzaAssetDataSource> weak = weak_from_this();
    for (const auto& item : Items(items)) {
        // A package's manifest may answer on a worker thread: every answer is counted on the main queue.
        auto answer = [weak, page, item](const ns::ErrorPtr& error) {
            ns::dispatch::async(ns::dispatch::mainQueue(), [weak, page, item, error] {
                if (auto self = weak.lock())
                    self->itemAnswered(page, error ? nullptr : item, error);
            });
        };
        if (auto package = std::dynamic_pointer_cast<VoruzaAssetPackage>(item))
            package->loadMetadata([answer] { answer(nullptr); },
                                  [answer](const ns::ErrorPtr& error) {
                                      // A null error means success to answer, so a failure
                                      // reported without an error is given one; otherwise the
                                      // package would be listed as loaded.
                                      answer(error ? error : ns::Error::create("VoruzaAssetErrorDomain", 2));
                                  });
        else
            answer(nullptr); // files and folders carry their metadata in the listing
    }
    // Sent without waiting for the items' answers, so data_ may not hold the new items yet. The
    // delegate's didLoadMoreDataWithCount is the signal that it does.
    ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaAssetDataSourceDidLoadNewPageNotification);
}

// Counts one answer and ends the page with the last. With 30 items of which two fail and one is an
// empty package, the delegate hears one error, the empty package is left out silently, and 27
// items go into the list.
void VoruzaAssetDataSource::itemAnswered(const std::shared_ptr<Page>& page, const std::shared_ptr<VoruzaAsset>& item,
                                         const ns::ErrorPtr& error)
{
    ++page->answered;
    if (item) {
        page->loaded.push_back(item);
    } else if (error && error->code() != kEmptyPackageErrorCode && !page->failed) {
        // Told once a page; the page stays busy until its last item answered.
        page->failed = true;
        toDelegateLater(
            [error](VoruzaAssetDataSourceDelegate& delegate) { delegate.didFailToLoadMoreDataWithError(error); });
    }
    // Failed items count as well; if they did not, one failure would keep the page open and
    // loadingItems_ set for good.
    if (page->answered == page->expected)
        endPage(page);
}

void VoruzaAssetDataSource::endPage(const std::shared_ptr<Page>& page)
{
    auto& loaded = page->loaded;
    // Puts the newest first within this page, since packages may have answered out of order. Items
    // with equal dates keep their answer order, and an item without a date compares as a default
    // Date. Pages already in data_ are not sorted again.
    std::stable_sort(loaded.begin(), loaded.end(), [](const auto& a, const auto& b) {
        const auto left = a->modificationDate().value_or(VoruzaAsset::Date());
        const auto right = b->modificationDate().value_or(VoruzaAsset::Date());
        return left > right;
    });
    const bool replaces = loadingItemsFromScratch_;
    if (replaces) {
        data_.clear();
        loadingItemsFromScratch_ = false;
    }
    // A load from scratch reports even when nothing loaded, because the list has just been emptied
    // and the delegate must learn of the count 0. A later page that yielded nothing leaves the
    // list as it was and is not reported.
    if (replaces || !loaded.empty()) {
        data_.insert(data_.end(), loaded.begin(), loaded.end());
        // The count is that of the whole list, not of the page: 30 items held and 28 added give
        // 58. It is taken now, so the delegate gets the figure as of this page.
        toDelegateLater([total = data_.size()](VoruzaAssetDataSourceDelegate& delegate) {
            delegate.didLoadMoreDataWithCount(total);
        });
    }
    // Queued after the count, so the delegate hears of the new items before the end. Both calls
    // run after loadingItems_ is cleared below, so the delegate can start the next page from
    // either.
    toDelegateLater([](VoruzaAssetDataSourceDelegate& delegate) { delegate.didFinishLoading(); });
    loadingItems_ = false;
}

std::shared_ptr<VoruzaAssetViewAdapter> VoruzaAssetDataSource::assetAdapterForItemAtIndex(std::size_t index)
{
    auto adapter = std::make_shared<VoruzaAssetFileViewAdapter>();
    // An index past the end throws from at(). An item that is not a file gives an adapter without
    // an asset, a case the adapter's methods check for.
    adapter->setAsset(std::dynamic_pointer_cast<VoruzaAssetFile>(assetsToDisplay().at(index)));
    return adapter;
}

// The list is copied but the folder is shared, so a page fetched by one source also moves the
// paging forward for the other. The delegate and the loading flags are not carried over here.
std::shared_ptr<VoruzaAssetDataSource> VoruzaAssetDataSource::copy() const
{
    auto made = newSource();
    made->data_ = data_;
    made->dataSourceType_ = dataSourceType_;
    made->targetFolder_ = targetFolder_;
    return made;
}

// The file adapter.

namespace {

const cg::Size kFullSize{1024, 1024};
// Used when a full-size load fails, to tell the page whether a small picture is cached.
const cg::Size kSmallThumbnail{250, 250};
// Full-size requests start at the high value; escalateDownload and deEscalateDownload move the
// file's requests between the two.
constexpr int kHighPriority = 4;
constexpr int kLowPriority = -4;

} // namespace

// Available means that the full-size PNG is cached; a cached thumbnail alone is not enough.
bool VoruzaAssetFileViewAdapter::isAvailable()
{
    return asset_ && asset_->isCached(kPNG, kFullSize, 0);
}

void VoruzaAssetFileViewAdapter::escalateDownload()
{
    if (asset_)
        asset_->changeRenditionRequestPriority(kHighPriority);
}

void VoruzaAssetFileViewAdapter::deEscalateDownload()
{
    if (asset_)
        asset_->changeRenditionRequestPriority(kLowPriority);
}

std::optional<std::string> VoruzaAssetFileViewAdapter::name()
{
    return asset_ ? std::optional<std::string>(asset_->name()) : std::nullopt;
}

std::optional<std::string> VoruzaAssetFileViewAdapter::GUID()
{
    return asset_ ? asset_->GUID() : std::nullopt;
}

std::optional<std::string> VoruzaAssetFileViewAdapter::href()
{
    return asset_ ? asset_->hlsHref() : std::nullopt;
}

std::optional<std::string> VoruzaAssetFileViewAdapter::mimeType()
{
    return asset_ ? asset_->type() : std::nullopt;
}

// Gives no view for a missing or null picture, so callers must expect null. The white opaque
// background shows through the transparent parts of a PNG.
std::shared_ptr<ui::View> VoruzaAssetFileViewAdapter::createViewFromRendition(const std::optional<cg::Image>& image)
{
    if (!image || image->isNull())
        return nullptr;
    auto view = ui::ImageView::create(*image);
    view->setBackgroundColor(ui::Color{1, 1, 1, 1});
    view->setOpaque(true);
    return view;
}

// With the full picture cached, completion runs before this returns and the result is null.
// Otherwise the result is a view of the cached thumbnail, or null if there is none, and the full
// picture follows through the callbacks. Without an asset neither callback is called.
std::shared_ptr<ui::View> VoruzaAssetFileViewAdapter::loadAssetIntoView(LoadCompletion completion, LoadError errorBlock)
{
    if (!asset_)
        return nullptr;
    if (auto full = asset_->getRenditionFromCacheWithType(kPNG, kFullSize, 0); full && completion) {
        completion(createViewFromRendition(full), true, true);
        return nullptr;
    }
    auto thumbnail = asset_->getRenditionFromCacheWithType(kPNG, asset_->thumbnailDimensions(), 0);
    fetchFullSizedRendition(std::move(completion), std::move(errorBlock));
    return createViewFromRendition(thumbnail);
}

void VoruzaAssetFileViewAdapter::fetchFullSizedRendition(LoadCompletion completion, LoadError errorBlock)
{
    if (!asset_)
        return;
    // Held weakly so that the error callback does not keep the file alive on its own account.
    std::weak_ptr<VoruzaAssetFile> weak = asset_;
    // The full-size page comes off a worker; the page shows its stand-in until then. A picture that does not decode
    // shows as none, as a missing one does.
    asset_->getRenditionPictureWithType(
        kPNG, kFullSize, kHighPriority,
        [completion](const std::optional<cg::Image>& image, bool fromCache) {
            if (completion)
                completion(createViewFromRendition(image), fromCache, true);
        },
        [weak, errorBlock](const ns::ErrorPtr& error) {
            if (!errorBlock)
                return;
            auto file = weak.lock();
            // The second argument tells the page whether it still has a 250 by 250 picture to fall
            // back on; it is false when the file is gone.
            errorBlock(error, file && file->isCached(kPNG, kSmallThumbnail, 0));
        });
}

void VoruzaAssetFileViewAdapter::openAsset()
{
    // The object lives on this stack frame and the notice only points to it, so a handler must
    // take what it needs before post() returns.
    VoruzaAssetReturnObject returned;
    returned.asset = asset_;
    returned.post(VoruzaAssetReturnAssetNotification);
}

// The base screen.

namespace {

std::string assetBrowserCaption(const std::string& key)
{
    auto bundle = VoruzaUXAssetBrowserImpl::frameworkBundle();
    return bundle ? bundle->localizedString(key) : key;
}

} // namespace

VoruzaAssetBrowserViewController::~VoruzaAssetBrowserViewController()
{
    // The popover view may outlive the screen, so it is told to forget its delegate before the
    // screen is gone.
    if (toolbarButtonPopoverView_)
        toolbarButtonPopoverView_->setDelegate({});
}

// For closures that outlive a call, such as notice handlers, animations and timers, which must not
// keep the screen alive. The screen must already be owned by a shared_ptr, so this cannot be used
// in the constructor.
std::weak_ptr<VoruzaAssetBrowserViewController> VoruzaAssetBrowserViewController::weakSelf()
{
    return std::static_pointer_cast<VoruzaAssetBrowserViewController>(shared_from_this());
}

void VoruzaAssetBrowserViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    auto auth = VoruzaUXAuthManager::sharedManager();
    // A missing manager counts as switchable, so the button is left out only for a nonzero
    // switchability or when the learned setting hides the bar's buttons.
    const bool switchable = !auth || auth->accountSwitchability() == 0;
    if (!VoruzaCommonLearnedSettings::shouldHideAllNavigationBarButtonsInAssetBrowser() && switchable) {
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame({0, 0, 44, 44});
        button->setContentHorizontalAlignment(ui::ControlContentHorizontalAlignment::Right);
        if (auto image = VoruzaUXCommon::imageNamed("navbar-account"))
            button->setImage(*image, ui::ControlStateNormal);
        button->setAccessibilityLabel(
            assetBrowserCaption("IDS_CAPTION_NAVIGATION_BAR_ACCOUNT_BUTTON_ACCESSIBILITY_LABEL"));
        auto weak = weakSelf();
        button->addTarget(ns::Selector(this, "accountToolbarButtonHandler:",
                                       [weak] {
                                           if (auto self = weak.lock())
                                               self->accountToolbarButtonHandler();
                                       }),
                          ui::ControlEventTouchUpInside);
        accountItem_ = ui::BarButtonItem::createWithCustomView(button);
        navigationItem()->setRightBarButtonItems({accountItem_});
    }
    // A scene may bring its own bar; only without one is a bar made here. ownBanner_ records that,
    // and placeOfflineBanner moves no other.
    if (!offlineBanner()) {
        ownBanner_ = ui::View::create({0, 0, view()->bounds().width(), kOfflineBannerHeight});
        ownBanner_->setBackgroundColor(ui::Color{63 / 255.0, 76 / 255.0, 86 / 255.0, 0.95});
        auto label = ui::Label::create();
        label->setTextColor(ui::Color{1, 1, 1, 1});
        label->setTextAlignment(cg::TextAlignment::Center);
        ownBanner_->addSubview(label);
        view()->addSubview(ownBanner_);
        offlineBanner_ = ownBanner_;
        offlineBannerLabel_ = label;
    }
    if (auto label = offlineBannerLabel()) {
        label->setFont(lightFont(14));
        label->setText(commonText("IDS_CAPTION_NO_INTERNET_CONNECTION"));
    }
    // Hidden until viewWillAppear has read the network state.
    if (auto banner = offlineBanner())
        banner->setHidden(true);
}

void VoruzaAssetBrowserViewController::viewDidLayoutSubviews()
{
    ui::ViewController::viewDidLayoutSubviews();
    placeOfflineBanner();
}

void VoruzaAssetBrowserViewController::placeOfflineBanner()
{
    auto banner = offlineBanner();
    if (!banner || banner != ownBanner_)
        return; // a scene's bar is laid out by its scene
    // Takes the width anew at each layout, so the bar follows a rotation, and is then brought
    // above subviews added since.
    banner->setFrame({0, offlineBannerTop_, view()->bounds().width(), kOfflineBannerHeight});
    if (auto label = offlineBannerLabel())
        label->setFrame(banner->bounds());
    view()->bringSubviewToFront(banner.get());
}

void VoruzaAssetBrowserViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    auto& centre = ns::NotificationCenter::defaultCenter();
    auto weak = weakSelf();
    // Dropped first, so that appearing twice without disappearing in between does not leave two
    // sets of observers handling the same notice.
    observers_.clear();
    observers_.push_back(centre.addObserver(ui::ApplicationWillChangeStatusBarOrientationNotification, nullptr,
                                            [weak](const ns::Notification& notice) {
                                                if (auto self = weak.lock())
                                                    self->willChangeStatusBarOrientationNotificationHandler(notice);
                                            }));
    observers_.push_back(centre.addObserver(ui::ApplicationDidChangeStatusBarOrientationNotification, nullptr,
                                            [weak](const ns::Notification& notice) {
                                                if (auto self = weak.lock())
                                                    self->didChangeStatusBarOrientationNotificationHandler(notice);
                                            }));
    observers_.push_back(
        centre.addObserver(VoruzaNetworkReachabilityOfflineNotification, nullptr, [weak](const ns::Notification&) {
            if (auto self = weak.lock())
                self->wentOffline();
        }));
    observers_.push_back(
        centre.addObserver(VoruzaNetworkReachabilityOnlineNotification, nullptr, [weak](const ns::Notification&) {
            if (auto self = weak.lock())
                self->wentOnline();
        }));
    // Read after the observers are in place, so a change of network between the two steps is not
    // missed. It also catches up on changes that came while the screen was away.
    if (VoruzaNetworkReachability::sharedNetworkReachability()->isOnline())
        hideOfflineBarWithoutAnimation();
    else
        showOfflineBarWithoutAnimation();
}

void VoruzaAssetBrowserViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController())
        if (auto top = navigation->navigationBar()->topItem())
            top->setTitle(std::string(" "));
    // Away from view the screen hears neither rotation nor network notices; viewWillAppear
    // registers again.
    observers_.clear();
    // Ends this screen's own request, so a load still running does not leave the spinner turning
    // over the next screen.
    stopLoadingSpinner();
}

// The spinner belongs to the browser and is shared by its screens, so the screen passes itself to
// say whose request this is. Without a browser nothing happens.
void VoruzaAssetBrowserViewController::startLoadingSpinner()
{
    if (auto browser = assetBrowserDelegate())
        browser->startAnimatingLoadingSpinnerFor(this);
}

void VoruzaAssetBrowserViewController::stopLoadingSpinner()
{
    if (auto browser = assetBrowserDelegate())
        browser->stopAnimatingLoadingSpinnerFor(this);
}

void VoruzaAssetBrowserViewController::showOfflineBarWithoutAnimation()
{
    auto banner = offlineBanner();
    if (!banner)
        return;
    banner->setHidden(false);
    // Places the bar just below the status and navigation bars: heights of 20 and 44 give a top of
    // 64. A bar from a scene is only unhidden here, as placeOfflineBanner leaves its frame alone.
    double top = ui::StatusBar::frame().height();
    if (auto navigation = navigationController())
        top += navigation->navigationBar()->frame().height();
    offlineBannerTop_ = top;
    placeOfflineBanner();
}

void VoruzaAssetBrowserViewController::hideOfflineBarWithoutAnimation()
{
    offlineBannerTop_ = 0;
    placeOfflineBanner();
    if (auto banner = offlineBanner())
        banner->setHidden(true);
}

void VoruzaAssetBrowserViewController::wentOffline()
{
    showOfflineBarWithoutAnimation();
    auto weak = weakSelf();
    ui::View::animateWithDuration(kOfflineAnimationDuration, [weak] {
        if (auto self = weak.lock())
            self->view()->layoutIfNeeded();
    });
}

void VoruzaAssetBrowserViewController::wentOnline()
{
    offlineBannerTop_ = 0;
    // Marks the layout as due, so that layoutIfNeeded inside the animation runs placeOfflineBanner
    // there and the bar glides from, say, 64 to 0. Without it there would be no pending layout to
    // animate.
    view()->setNeedsLayout();
    auto weak = weakSelf();
    ui::View::animateWithDuration(
        kOfflineAnimationDuration,
        [weak] {
            if (auto self = weak.lock())
                self->view()->layoutIfNeeded();
        },
        [weak](bool finished) {
            // An animation cut short by a later one leaves the bar to it: offline again, the bar stays.
            auto self = weak.lock();
            // The bar is hidden only once it has moved away. A nonzero top means that
            // showOfflineBarWithoutAnimation has run again since.
            if (!self || !finished || self->offlineBannerTop_ != 0)
                return;
            if (auto banner = self->offlineBanner())
                banner->setHidden(true);
        });
}

// Returns null when the scene cannot be made, so callers must check. The delegate and the cloud
// are handed over only to a screen that implements VoruzaCommonAccountMenu; another kind of screen
// is returned as it is.
std::shared_ptr<ui::ViewController> VoruzaAssetBrowserViewController::makeAccountMenu(bool withDelegate)
{
    std::shared_ptr<ui::ViewController> menu;
    try {
        menu = VoruzaUXCommon::instantiateViewControllerWithIdentifier(kAccountMenuScene);
    } catch (const std::exception& error) {
        // No account screen in this program: the button does nothing.
        ns::log(ns::LogLevel::Warning, std::string("asset browser: no account menu: ") + error.what());
        return nullptr;
    }
    if (auto face = std::dynamic_pointer_cast<VoruzaCommonAccountMenu>(menu)) {
        if (withDelegate)
            face->setDelegate(std::dynamic_pointer_cast<VoruzaCommonAccountViewControllerDelegate>(shared_from_this()));
        face->setCloud(cloud_);
    }
    return menu;
}

// On a tablet the menu opens in a popover with this screen as its delegate; on a phone it is
// pushed as a screen of its own, without a delegate. Other device kinds do nothing.
void VoruzaAssetBrowserViewController::accountToolbarButtonHandler()
{
    const auto idiom = ns::Device::userInterfaceIdiom();
    if (idiom == ns::Device::Idiom::Pad) {
        auto menu = makeAccountMenu(true);
        // The popover needs the bar button as its anchor, and viewDidLoad does not make one in
        // every case.
        if (!menu || !accountItem_)
            return;
        myAccountMenu_ = menu;
        toolbarPopoverController_ = ui::PopoverController::create(menu);
        toolbarPopoverController_->setBackgroundColor(ui::Color{1, 1, 1, 1});
        toolbarPopoverController_->setPopoverContentSize(menu->preferredContentSize());
        toolbarPopoverController_->presentPopoverFromBarButtonItem(*accountItem_, ui::PopoverArrowDirectionUp, true);
    } else if (idiom == ns::Device::Idiom::Phone) {
        auto menu = makeAccountMenu(false);
        if (menu && navigationController())
            navigationController()->pushViewController(menu, true);
    }
}

void VoruzaAssetBrowserViewController::displayAccountMenu()
{
    auto menu = makeAccountMenu(true);
    if (!menu)
        return;
    myAccountMenu_ = menu;
    // The dimming goes in before the popover view, as both are added to the navigation
    // controller's view and the later one lies on top.
    showTranslucentBackgroundView(true, true);
    auto content = menu->view();
    content->setFrame({0, 0, 246, 196});
    toolbarButtonPopoverView_ = ui::PopoverView::create();
    toolbarButtonPopoverView_->setDelegate(weakSelf());
    // Over the dimming, which covers the navigation controller's view.
    auto navigation = navigationController();
    auto host = navigation ? navigation->view() : view();
    toolbarButtonPopoverView_->showPointingAtBarButtonItem(accountItem_, host, content);
}

// One dimming view is made at the first showing and used again afterwards. Hiding fades it and
// takes it out of its parent when the fade ends; without animation the duration is 0. Hiding
// before any showing does nothing.
void VoruzaAssetBrowserViewController::showTranslucentBackgroundView(bool show, bool animated)
{
    const double duration = animated ? kDimmingDuration : 0;
    if (show) {
        if (!translucentBackgroundView_)
            translucentBackgroundView_ = ui::View::create();
        layoutTranslucentBackgroundView();
        translucentBackgroundView_->setBackgroundColor(ui::Color{0, 0, 0, 1});
        // Starts from clear at each showing, since an earlier one may have left another alpha
        // behind.
        translucentBackgroundView_->setAlpha(0);
        auto dimming = translucentBackgroundView_;
        ui::View::animateWithDuration(duration, [dimming] { dimming->setAlpha(kDimmingAlpha); });
        if (auto navigation = navigationController())
            navigation->view()->addSubview(translucentBackgroundView_);
        else
            view()->addSubview(translucentBackgroundView_);
    } else if (translucentBackgroundView_) {
        // The animation blocks hold the view themselves, so the fade and the removal complete even
        // if the screen goes away meanwhile.
        auto dimming = translucentBackgroundView_;
        ui::View::animateWithDuration(
            duration, [dimming] { dimming->setAlpha(0); }, [dimming](bool) { dimming->removeFromSuperview(); });
    }
}

void VoruzaAssetBrowserViewController::layoutTranslucentBackgroundView()
{
    if (!translucentBackgroundView_)
        return;
    ui::Window* window = view()->window();
    // Before the view is in a window its own bounds have to serve.
    ui::Rect frame = window ? window->frame() : view()->bounds();
    auto app = ui::Application::sharedApplicationIfMade();
    // Before system version 8.0 a window's frame kept its portrait shape in landscape, so the
    // sides are swapped: 768 by 1024 becomes 1024 by 768 and the dimming covers the turned screen.
    if (app && ui::interfaceOrientationIsLandscape(app->statusBarOrientation()) &&
        ns::Device::compareVersions(ns::Device::systemVersion(), "8.0") < 0)
        frame = {frame.origin.x, frame.origin.y, frame.height(), frame.width()};
    translucentBackgroundView_->setFrame(frame);
}

// Fades the dimming out while the popover closes. The view itself is kept for the next showing.
void VoruzaAssetBrowserViewController::popoverViewWillDismiss(ui::PopoverView&)
{
    if (!translucentBackgroundView_)
        return;
    auto dimming = translucentBackgroundView_;
    ui::View::animateWithDuration(
        kDimmingDuration, [dimming] { dimming->setAlpha(0); }, [dimming](bool) { dimming->removeFromSuperview(); });
}

void VoruzaAssetBrowserViewController::popoverViewDidDismiss(ui::PopoverView&)
{
    // The rotation handlers take this pointer to mean that a menu is open, so after a dismissal
    // they leave rotation alone.
    toolbarButtonPopoverView_.reset();
}

void VoruzaAssetBrowserViewController::willChangeStatusBarOrientationNotificationHandler(const ns::Notification&)
{
    // Does nothing without an open menu, or when a rotation is already being handled.
    if (!toolbarButtonPopoverView_ || rotatingView_)
        return;
    rotatingView_ = true;
    // Hidden rather than dismissed, since the pointer must survive until the rotation has ended
    // and the other handler takes over.
    toolbarButtonPopoverView_->setHidden(true);
}

// Replaces the menu after a rotation, because the old popover points at where the bar button was.
// It acts only on a menu that the handler above has hidden.
void VoruzaAssetBrowserViewController::didChangeStatusBarOrientationNotificationHandler(const ns::Notification&)
{
    if (!rotatingView_ || !toolbarButtonPopoverView_)
        return;
    auto old = std::exchange(toolbarButtonPopoverView_, nullptr);
    // Cleared before the animated dismissal: a late popoverViewDidDismiss would otherwise reset
    // toolbarButtonPopoverView_, which may by then hold the new popover.
    old->setDelegate({});
    old->dismiss(true);
    // With the delegate cleared nobody fades the dimming any more, so it is taken out directly;
    // displayAccountMenu adds it again with its new frame.
    if (translucentBackgroundView_)
        translucentBackgroundView_->removeFromSuperview();
    auto weak = weakSelf();
    // Gives the rotated layout 150 milliseconds before the new popover is pointed at the button.
    // The screen is held weakly, so if it closes in the meantime no menu appears.
    ns::dispatch::after(std::chrono::milliseconds(150), ns::dispatch::mainQueue(), [weak] {
        if (auto self = weak.lock()) {
            self->displayAccountMenu();
            // Cleared after the new menu is up. In the waiting time the popover pointer is null,
            // so further rotation notices pass both handlers without effect and no second menu is
            // queued.
            self->rotatingView_ = false;
        }
    });
}

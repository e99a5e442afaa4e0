/*
 * Shows the market's assets as a waterfall grid, with a search header above it and an adapter that
 * hands one asset's large picture to the one-up viewer. The data source owns the list and reports
 * changes to the grid, which reads it back by index path, sizes items from catalogue dimensions
 * and fills cells before their pictures arrive. Late pictures look up the cell by index path
 * again, since cells are reused. Scrolling near the end, or a page too short to scroll, asks the
 * source for the next page. A tap on a cell pushes the details scene, while the cell's button
 * posts notifications; the button's spin and the result of the save are joined in the cell before
 * its look changes.
 */
#include "ui/market/browser/VoruzaMarketAssetCollectionViewController.h"

#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/Storyboard.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/objects/Selector.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/net/URLError.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageNamed.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "ui/assets/applibrary/VoruzaUXAppLibraryImpl.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/market/browser/VoruzaMarketAsset.h"
#include "ui/market/browser/VoruzaMarketCategory.h"
#include "ui/market/browser/VoruzaMarketCreator.h"
#include "ui/market/browser/VoruzaMarketAssetMainViewController.h"
#include "ui/market/browser/VoruzaUXMarketAssetBrowserImpl.h"
#include "ui/assets/VoruzaAssetBrowser.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using Grid = VoruzaMarketAssetCollectionViewController;
using Cell = VoruzaMarketAssetCollectionViewCell;

// Points below the picture for the title and creator rows. itemSizeForAsset adds them and
// layoutSubviews takes them off again, so both must use this one value: a cell 212 high has a
// picture 160 high.
constexpr double kTextRows = 52;
constexpr double kDimmedAlpha = 0.1;
// Points along each edge of the background picture that are not stretched.
constexpr double kCaps = 2;
const cg::Color kTitleColour{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};
const cg::Color kCreatorColour{146 / 255.0, 156 / 255.0, 165 / 255.0, 1};

// Falls back to the system font of the same size when the named font cannot be had, so callers get
// a usable font either way.
cg::Font collectionLightFont(double size)
{
    return cg::Font::fontWithName("VoruzaClean-Light", size).value_or(cg::Font::systemFont(size));
}

// The fixed edges let one small picture serve cells of any height. A missing picture gives an
// empty image, not an error.
cg::Image cellBackground(bool highlighted)
{
    auto image = VoruzaUXCommon::imageNamed(highlighted ? "collection-cell-background-stretchable-highlighted"
                                                        : "collection-cell-background-stretchable");
    return image ? image->resizableImageWithCapInsets({kCaps, kCaps, kCaps, kCaps}) : cg::Image();
}

cg::Image marketImage(const char* name)
{
    return VoruzaUXMarketAssetBrowserImpl::imageNamed(name).value_or(cg::Image());
}

} // namespace

// The cell.

std::shared_ptr<Cell> VoruzaMarketAssetCollectionViewCell::create()
{
    // The subviews are made first and styled after: awakeFromNib and prepareForReuse use them
    // without checking that they exist.
    auto cell = make<Cell>();
    cell->setUpCell();
    cell->setFrame({0, 0, 160, 212});
    cell->setReuseIdentifier(kReuseIdentifier);
    auto& content = *cell->contentView();
    cell->backgroundImage = ui::ImageView::create();
    content.addSubview(cell->backgroundImage);
    cell->thumbnailImageView = ui::ImageView::create();
    // Aspect fill draws past the view's frame when the proportions differ; without clipping the
    // picture would cover the text rows.
    cell->thumbnailImageView->setClipsToBounds(true);
    cell->thumbnailImageView->setContentMode(ui::ViewContentMode::ScaleAspectFill);
    content.addSubview(cell->thumbnailImageView);
    cell->titleLabel = ui::Label::create();
    content.addSubview(cell->titleLabel);
    cell->creatorAvatarImageView = ui::ImageView::create();
    content.addSubview(cell->creatorAvatarImageView);
    cell->creatorNameLabel = ui::Label::create();
    content.addSubview(cell->creatorNameLabel);
    cell->downloadOpenButton = ui::Button::buttonWithType(ui::ButtonType::Custom);
    // The cell holds the button and the button holds this block, so a strong pointer here would
    // keep the cell alive for good.
    std::weak_ptr<Cell> weak = std::static_pointer_cast<Cell>(cell->shared_from_this());
    cell->downloadOpenButton->addTarget(ns::Selector(cell.get(), "downloadOpenButtonTouchUpInside",
                                                     [weak] {
                                                         if (auto self = weak.lock())
                                                             self->downloadOpenButtonTouchUpInside();
                                                     }),
                                        ui::ControlEventTouchUpInside);
    content.addSubview(cell->downloadOpenButton);
    cell->highlightOverlayView = ui::View::create();
    cell->highlightOverlayView->setBackgroundColor(cg::Color{0, 0, 0, 0.08});
    // The overlay is added last and lies over the whole cell. If it took touches, the download
    // button beneath it would get none.
    cell->highlightOverlayView->setUserInteractionEnabled(false);
    content.addSubview(cell->highlightOverlayView);
    cell->awakeFromNib();
    // Gives a new cell the same blank state as a recycled one, so the grid can fill both in the
    // same way.
    cell->prepareForReuse();
    return cell;
}

void VoruzaMarketAssetCollectionViewCell::awakeFromNib()
{
    backgroundImage->setImage(cellBackground(false));
    titleLabel->setFont(collectionLightFont(13));
    titleLabel->setTextColor(kTitleColour);
    creatorNameLabel->setFont(collectionLightFont(11));
    creatorNameLabel->setTextColor(kCreatorColour);
    if (auto label = downloadOpenButton->titleLabel())
        label->setFont(collectionLightFont(11));
}

// Places everything by hand from the bounds. For a cell of 160 by 212 the picture is 158 by 160 at
// (1, 1), the text rows begin at 161, the title sits at y 167 and is 112 wide, the creator row is
// at y 189, and the button is at (124, 171). Title and creator both end at x 120, clear of the
// button.
void VoruzaMarketAssetCollectionViewCell::layoutSubviews()
{
    ui::CollectionViewCell::layoutSubviews();
    const ui::Rect bounds = this->bounds();
    contentView()->setFrame(bounds);
    backgroundImage->setFrame(bounds);
    highlightOverlayView->setFrame(bounds);
    // Kept at zero or above, so that a cell lower than its text rows gets no negative picture
    // height.
    const double imageHeight = std::max(0.0, bounds.size.height - kTextRows);
    thumbnailImageView->setFrame({1, 1, std::max(0.0, bounds.size.width - 2), imageHeight});
    const double rows = 1 + imageHeight;
    constexpr double kButton = 32, kAvatar = 16, kPad = 8;
    titleLabel->setFrame({kPad, rows + 6, std::max(0.0, bounds.size.width - 2 * kPad - kButton), 18});
    creatorAvatarImageView->setFrame({kPad, rows + 28, kAvatar, kAvatar});
    creatorNameLabel->setFrame(
        {kPad + kAvatar + 4, rows + 28, std::max(0.0, bounds.size.width - 2 * kPad - kAvatar - 4 - kButton), kAvatar});
    downloadOpenButton->setFrame({bounds.size.width - kButton - 4, rows + 10, kButton, kButton});
}

void VoruzaMarketAssetCollectionViewCell::prepareForReuse()
{
    ui::CollectionViewCell::prepareForReuse();
    // Comes first: it clears the spin flags, so a save result that arrives after the cell was
    // recycled is dropped by downloadDidFinish and does not change the next asset's button.
    endSpin();
    asset_.reset();
    setDownloaded(false);
    assetID_.reset();
    creatorAvatarImageView->setImage(cg::Image());
    creatorName_.clear();
    creatorNameLabel->setText("");
    setSelected(false);
    titleLabel->setText("");
    thumbnailImageView->setImage(cg::Image());
    // Opacity and content mode are put back here because the setters that change them, for a
    // dimmed, small or failed picture, do not restore them for the next item.
    thumbnailImageView->setAlpha(1);
    thumbnailImageView->setContentMode(ui::ViewContentMode::ScaleAspectFill);
    downloadOpenButton->setHidden(false);
    hideHighlightOverlayView();
}

void VoruzaMarketAssetCollectionViewCell::setAsset(const std::shared_ptr<VoruzaMarketAsset>& asset)
{
    // Held weakly: the cell does not keep the asset alive, so users of asset_ must lock it and
    // expect null. The downloaded state is copied at this moment; a later change on the asset
    // shows when the cell is filled again.
    asset_ = asset;
    setDownloaded(asset && asset->isDownloaded());
}

// Changes the cell's flag and its button, not the asset. The asset's own flag is set in settle,
// once a save has succeeded.
void VoruzaMarketAssetCollectionViewCell::setDownloaded(bool downloaded)
{
    downloaded_ = downloaded;
    if (downloaded) {
        downloadOpenButton->setImage(marketImage("collection-view-cell-open-button-image"), ui::ControlStateNormal);
        return;
    }
    downloadOpenButton->setImage(marketImage("collection-view-cell-download-button-image"), ui::ControlStateNormal);
    downloadOpenButton->setTitle(std::nullopt, ui::ControlStateNormal);
}

void VoruzaMarketAssetCollectionViewCell::setHighlighted(bool highlighted)
{
    ui::CollectionViewCell::setHighlighted(highlighted);
    if (highlighted)
        showHighlightOverlayView();
    else
        hideHighlightOverlayView();
}

void VoruzaMarketAssetCollectionViewCell::showHighlightOverlayView()
{
    highlightOverlayView->setHidden(false);
    backgroundImage->setImage(cellBackground(true));
}

void VoruzaMarketAssetCollectionViewCell::hideHighlightOverlayView()
{
    highlightOverlayView->setHidden(true);
    backgroundImage->setImage(cellBackground(false));
}

std::string VoruzaMarketAssetCollectionViewCell::title() const
{
    return titleLabel->text();
}

void VoruzaMarketAssetCollectionViewCell::setTitle(const std::string& title)
{
    titleLabel->setText(title);
}

void VoruzaMarketAssetCollectionViewCell::setCreatorName(const std::optional<std::string>& name)
{
    // The bare name is kept apart from the label, which shows it inside a localized phrase.
    creatorName_ = name.value_or("");
    auto bundle = VoruzaUXAppLibraryImpl::frameworkBundle();
    const std::string format = bundle ? bundle->localizedString("IDS_APPLIBRARY_BY_ARTIST") : std::string();
    creatorNameLabel->setText(ns::formatLocalized(format, "by %@", {creatorName_}));
}

void VoruzaMarketAssetCollectionViewCell::setCreatorAvatar(const cg::Image& image)
{
    creatorAvatarImageView->setImage(image);
}

cg::Image VoruzaMarketAssetCollectionViewCell::thumbnail() const
{
    return thumbnailImageView->image();
}

// A picture smaller than its box in both directions is centred at its own size instead of being
// blown up: in a box of 158 by 160, one of 100 by 80 is centred, while one of 200 by 80 fills. The
// box is read from the current bounds, so the cell must be laid out first.
void VoruzaMarketAssetCollectionViewCell::setThumbnail(const cg::Image& image)
{
    const auto box = thumbnailImageView->bounds().size;
    const auto size = image.size();
    if (size.width < box.width && size.height < box.height)
        thumbnailImageView->setContentMode(ui::ViewContentMode::Center);
    thumbnailImageView->setImage(image);
}

// Leaves the content mode alone, unlike setThumbnail. The grid passes 0.1 for an item dimmed by
// the category filter and 1 for the others.
void VoruzaMarketAssetCollectionViewCell::setThumbnailWithAlpha(const cg::Image& image, double alpha)
{
    thumbnailImageView->setImage(image);
    thumbnailImageView->setAlpha(alpha);
}

void VoruzaMarketAssetCollectionViewCell::showThumbnailFailed()
{
    // Centred, so the placeholder is not scaled up to fill the box.
    thumbnailImageView->setContentMode(ui::ViewContentMode::Center);
    thumbnailImageView->setImage(
        VoruzaUXAssetBrowserImpl::imageNamed("collection-cell-no-preview-image").value_or(cg::Image()));
}

// What a tap does depends on the cell's state. A saved asset is announced for opening, with the
// asset as the sender, and nothing is posted if it is gone by then. An unsaved one asks for the
// library popover, with the cell as the sender.
void VoruzaMarketAssetCollectionViewCell::downloadOpenButtonTouchUpInside()
{
    auto& center = ns::NotificationCenter::defaultCenter();
    if (downloaded_) {
        if (auto asset = asset_.lock())
            center.postNotificationName(VoruzaMarketAssetDidOpenAssetNotification, asset.get());
        return;
    }
    if (VoruzaCommonLearnedSettings::suppressAddMarketAssetToDesignLibraryInstructions()) {
        center.postNotificationName(ShowVoruzaMarketDesignLibraryPopover, this);
        return;
    }
    // The first tap asks for the explaining dialog in place of the popover. The setting is then
    // stored, so later taps, on other cells too, take the popover branch above.
    center.postNotificationName(ShowVoruzaMarketDesignLibraryFirstUseDialog, this);
    VoruzaCommonLearnedSettings::setSuppressAddMarketAssetToDesignLibraryInstructions(true);
}

// Starts the spin that covers a save. Its end and the save's result may come in either order;
// success is shown when both are there, so even a quick save spins to the end.
void VoruzaMarketAssetCollectionViewCell::animateDownloadAssetButton()
{
    // Clears what an earlier spin left, its result included, before the new one sets its flags.
    endSpin();
    spinning_ = true;
    spinRan_ = false;
    saveResult_.reset();
    downloadOpenButton->setImage(marketImage("collection-view-cell-download-button-spinner"), ui::ControlStateNormal);
    auto spin = ca::BasicAnimation::animationWithKeyPath("transform.rotation.z");
    spin->setToValue(std::numbers::pi);
    spin->setDuration(0.25);
    // Eight half turns of a quarter second each: the spin lasts two seconds.
    spin->setRepeatCount(8);
    spin->setDelegate(std::static_pointer_cast<Cell>(shared_from_this()));
    downloadOpenButton->imageView()->layer()->addAnimation(spin, kSpinKey);
}

// Takes the result of the save. Success after 0.8 seconds waits until the spin ends at 2; success
// after 3 seconds settles at once, as the spin has already run. With no spin on, the result is
// ignored.
void VoruzaMarketAssetCollectionViewCell::downloadDidFinish(bool succeeded)
{
    if (!spinning_)
        return;
    saveResult_ = succeeded;
    // A failure need not wait out the spin: the download look comes back beside the error.
    if (!succeeded || spinRan_)
        settle();
}

void VoruzaMarketAssetCollectionViewCell::animationDidStop(ca::Animation&, bool finished)
{
    if (!spinning_)
        return;
    if (!finished) {
        // Taken off early (reuse, a second request): the button stays as it is.
        spinning_ = false;
        return;
    }
    // A full run without a result yet leaves the spinner picture standing still; downloadDidFinish
    // settles the button when the result comes.
    spinRan_ = true;
    if (saveResult_)
        settle();
}

void VoruzaMarketAssetCollectionViewCell::settle()
{
    // Read before endSpin, which clears the stored result.
    const bool succeeded = saveResult_.value_or(false);
    endSpin();
    downloadOpenButton->imageView()->setTransform(cg::AffineTransform::identity());
    setDownloaded(succeeded);
    // Success is also noted on the asset, so that a cell filled with it later shows the open
    // button. A failure leaves the asset's flag as it was.
    if (succeeded)
        if (auto asset = asset_.lock())
            asset->setDownloaded(true);
}

void VoruzaMarketAssetCollectionViewCell::endSpin()
{
    // The flags are cleared before the animation is removed, so a stop callback caused by the
    // removal finds no spin on and returns.
    spinning_ = false;
    spinRan_ = false;
    saveResult_.reset();
    if (downloadOpenButton)
        downloadOpenButton->imageView()->layer()->removeAnimationForKey(kSpinKey);
}

// The search header.

std::shared_ptr<VoruzaMarketAssetCollectionViewSearchHeaderCell>
VoruzaMarketAssetCollectionViewSearchHeaderCell::create(const ui::Rect& frame)
{
    auto header = make<VoruzaMarketAssetCollectionViewSearchHeaderCell>();
    header->setFrame(frame);
    header->setBackgroundColor(cg::Color{246 / 255.0, 249 / 255.0, 250 / 255.0, 1});
    header->textLabel = ui::Label::create();
    const bool pad = ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
    // The label has no size until setSearchTerm measures its text; what stays from here is the
    // left edge and the top at 35.
    header->textLabel->setFrame({pad ? 0.0 : 15.0, 35, 0, 0});
    header->textLabel->setTextColor(kTitleColour);
    header->textLabel->setFont(collectionLightFont(23));
    header->textLabel->setMinimumScaleFactor(0.5);
    header->textLabel->setLineBreakMode(cg::LineBreakMode::ByTruncatingTail);
    header->addSubview(header->textLabel);
    return header;
}

// Sizes the label to its text. The limits come from the header's bounds, so the frame must be set
// before the term. In a header 77 high, 42 points remain below the label's top: a text measuring
// 300.2 by 27.4 gets 301 by 28 if the header is wide enough.
void VoruzaMarketAssetCollectionViewSearchHeaderCell::setSearchTerm(const std::string& term)
{
    searchTerm_ = term;
    const std::string format = VoruzaUXMarketAssetBrowserImpl::localizedString("MARKET_ASSET_SEARCH_HEADER");
    textLabel->setText(ns::formatLocalized(format, "Results for \u201c%@\u201d", {term}));
    const ui::Size measured = textLabel->sizeThatFits({0, 0});
    const ui::Rect bounds = this->bounds();
    // Rounded up so that no fraction of a line is cut off, then held to the room left in the
    // header.
    const double height = std::min(std::ceil(measured.height), std::max(0.0, bounds.size.height - 35));
    const double width = std::min(std::ceil(measured.width), bounds.size.width);
    textLabel->setFrame({textLabel->frame().origin.x, 35, width, height});
}

// The one-up viewer's adapter.

bool VoruzaMarketAssetViewAdapter::isAvailable()
{
    return VoruzaNetworkReachability::sharedNetworkReachability()->isOnline();
}

void VoruzaMarketAssetViewAdapter::escalateDownload()
{
    // The priority goes to the asset's rendition slot, which means the image fetch started last
    // for this asset, whether by this adapter or by a grid cell.
    if (asset_)
        asset_->changeRenditionRequestPriority(4);
}

void VoruzaMarketAssetViewAdapter::deEscalateDownload()
{
    if (asset_)
        asset_->changeRenditionRequestPriority(-4);
}

std::optional<std::string> VoruzaMarketAssetViewAdapter::name()
{
    return asset_ ? std::optional<std::string>(asset_->title()) : std::nullopt;
}

std::optional<std::string> VoruzaMarketAssetViewAdapter::GUID()
{
    return asset_ ? asset_->assetID() : std::nullopt;
}

// The view is handed over through the completion block; the return value is null in every case.
// Without an asset neither block runs. No cancellation block is passed on, so a cancelled fetch
// ends without a word to the caller.
std::shared_ptr<ui::View> VoruzaMarketAssetViewAdapter::loadAssetIntoView(LoadCompletion completion,
                                                                          LoadError errorBlock)
{
    if (!asset_)
        return nullptr;
    // The handle is not kept: the asset's rendition slot answers to the priority changes above. The picture comes
    // decoded off the main thread; bytes that are no picture come to the error block, and the page shows it has
    // none.
    (void)asset_->downloadRenditionWithDimensionWithSize(
        VoruzaMarketRenditionDimension::Width, 1024, VoruzaMarketRenditionType::PNG, 4, nullptr,
        [completion, errorBlock](const cg::Image& image, bool fromCache) {
            // An empty picture is reported as a decoding error, so the viewer is not given an
            // image view with nothing in it.
            if (!image) {
                if (errorBlock)
                    errorBlock(ns::Error::create(ns::kURLErrorDomain, ns::kURLErrorCannotDecodeContentData), false);
                return;
            }
            // Sized to its picture: the one-up page shows only a view larger than the one it holds.
            if (completion)
                completion(ui::ImageView::create(image), fromCache, true);
        },
        nullptr,
        [errorBlock](const ns::ErrorPtr& error) {
            if (errorBlock)
                errorBlock(error, false);
        });
    return nullptr;
}

// The grid.

std::shared_ptr<Grid> VoruzaMarketAssetCollectionViewController::create()
{
    return make<Grid>();
}

bool VoruzaMarketAssetCollectionViewController::isPad() const
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
}

void VoruzaMarketAssetCollectionViewController::setDataSource(const std::shared_ptr<VoruzaMarketDataSource>& source)
{
    // Before the view is loaded the source is just stored and viewDidLoad registers the grid as
    // its delegate, so that reports do not arrive before the layout and the collection view exist.
    dataSource_ = source;
    if (source && isViewLoaded())
        source->setDelegate(std::dynamic_pointer_cast<VoruzaMarketDataSourceDelegate>(shared_from_this()));
}

void VoruzaMarketAssetCollectionViewController::setColumnCount(long count)
{
    // Kept because the layout is made in loadView; a count set earlier is applied in viewDidLoad.
    columnCount_ = count;
    if (layout_)
        layout_->setColumnCount(count);
}

void VoruzaMarketAssetCollectionViewController::loadView()
{
    // The cells' own pictures are read on workers while the first page comes, not by the first cells on main.
    ui::prefetchImagesNamed({"collection-view-cell-download-button-image", "collection-view-cell-open-button-image"},
                            VoruzaUXMarketAssetBrowserImpl::frameworkBundle());
    ui::prefetchImagesNamed(
        {"collection-cell-background-stretchable", "collection-cell-background-stretchable-highlighted"},
        VoruzaUXCommon::frameworkBundle());
    layout_ = ui::CollectionViewWaterfallLayout::create();
    collectionView_ = ui::CollectionView::create(ui::Screen::mainScreen()->bounds(), layout_);
    collectionView_->setBackgroundColor(cg::Color{0.93, 0.94, 0.95, 1});
    collectionView_->setAlwaysBounceVertical(true);
    collectionView_->registerClass<Cell>(Cell::kReuseIdentifier);
    auto self = std::static_pointer_cast<Grid>(shared_from_this());
    collectionView_->setDataSource(std::static_pointer_cast<ui::CollectionViewDataSource>(self));
    // The cast goes by way of the waterfall delegate, the interface through which the layout asks
    // for item sizes and header heights.
    collectionView_->setDelegate(std::static_pointer_cast<ui::CollectionViewDelegate>(
        std::static_pointer_cast<ui::CollectionViewDelegateWaterfallLayout>(self)));
    setView(collectionView_);
}

void VoruzaMarketAssetCollectionViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    layout_->setColumnCount(columnCount_);
    if (isPad()) {
        layout_->setMinimumInteritemSpacing(17);
        layout_->setMinimumColumnSpacing(17);
        // The tablet storyboard's left inset is 35, as the other sides.
        layout_->setSectionInset({35, 35, 35, 35});
    } else {
        layout_->setSectionInset({15, 15, 15, 15});
    }
    if (auto source = dataSource())
        source->setDelegate(std::dynamic_pointer_cast<VoruzaMarketDataSourceDelegate>(shared_from_this()));
    collectionView_->registerClassForSupplementaryViewOfKind(
        [] { return VoruzaMarketAssetCollectionViewSearchHeaderCell::create(); },
        ui::CollectionElementKindSectionHeader, VoruzaMarketAssetCollectionViewSearchHeaderCell::kReuseIdentifier);
}

void VoruzaMarketAssetCollectionViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // Buttons are refreshed on return to the grid, except on cells still spinning, whose spinner
    // picture would be replaced in the middle of a save.
    for (const auto& visible : collectionView_->visibleCells())
        if (auto cell = std::dynamic_pointer_cast<Cell>(visible); cell && !cell->isSpinning())
            cell->resetOpenButtonImage();
    // Takes the overlay off the item that was opened and reloads it, which reads its downloaded
    // state from the asset again. An item scrolled out of view needs nothing here: reuse hides the
    // overlay.
    if (lastHighlighted_)
        if (auto cell = std::dynamic_pointer_cast<Cell>(collectionView_->cellForItemAtIndexPath(*lastHighlighted_))) {
            cell->hideHighlightOverlayView();
            collectionView_->reloadItemsAtIndexPaths({*lastHighlighted_});
        }
    lastHighlighted_.reset();
}

std::shared_ptr<VoruzaMarketAsset> VoruzaMarketAssetCollectionViewController::assetAt(const ns::IndexPath& path) const
{
    auto source = dataSource();
    if (!source)
        return nullptr;
    // By reference: the grid asks once per item and layout pass, and a copy of the list each time made a pass
    // quadratic.
    const auto& assets = source->assetsToDisplay();
    // A path outside the list gives null, and callers must allow for it: the cell then stays
    // unfilled and the item is as high as its text rows.
    if (!assets || path.item < 0 || std::size_t(path.item) >= assets->size())
        return nullptr;
    return (*assets)[std::size_t(path.item)];
}

long VoruzaMarketAssetCollectionViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long)
{
    auto source = dataSource();
    return source ? long(source->count()) : 0;
}

// An inclusive filter dims what it does not list, an exclusive one dims what it lists. With "a"
// listed, an asset of category "b" is dimmed in the first case and clear in the second. An empty
// filter dims nothing in either mode. An asset without a category id is looked up as an empty id.
bool VoruzaMarketAssetCollectionViewController::isAssetDimmed(const VoruzaMarketAsset& asset) const
{
    const auto& category = asset.category();
    const std::string id = category && category->categoryID() ? *category->categoryID() : std::string();
    const bool listed = std::find(categoryFilter_.begin(), categoryFilter_.end(), id) != categoryFilter_.end();
    return filterInclusive_ ? !categoryFilter_.empty() && !listed : listed;
}

// Works from catalogue dimensions alone, so the height is known before any picture arrives. In a
// column 162 wide the picture has 160: a thumbnail of 320 by 240 gives 120 plus 52, so 172; one of
// 100 by 80 keeps its height and gives 132. An asset smaller than its thumbnail in both directions
// gets a square, 160 plus 52. The width test against zero guards the division.
ui::Size VoruzaMarketAssetCollectionViewController::itemSizeForAsset(const VoruzaMarketAsset& asset, double columnWidth)
{
    const double inner = columnWidth - 2;
    const auto thumbnail = asset.thumbnailDimensions();
    const auto own = asset.dimensions();
    double imageHeight = 0;
    if (own.width < thumbnail.width && own.height < thumbnail.height)
        imageHeight = inner;
    else if (thumbnail.width >= inner && thumbnail.width > 0)
        imageHeight = std::round(thumbnail.height * inner / thumbnail.width);
    else
        imageHeight = thumbnail.height;
    return {columnWidth, imageHeight + kTextRows};
}

std::shared_ptr<ui::CollectionViewCell>
VoruzaMarketAssetCollectionViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                const ns::IndexPath& path)
{
    auto cell =
        std::static_pointer_cast<Cell>(view.dequeueReusableCellWithReuseIdentifier(Cell::kReuseIdentifier, path));
    auto asset = assetAt(path);
    if (!asset)
        return cell;
    cell->downloadOpenButton->setHidden(false);
    const bool dimmed = isAssetDimmed(*asset);
    const double alpha = dimmed ? kDimmedAlpha : 1.0;
    // A dimmed item loses its button and also refuses selection, so it can be neither saved nor
    // opened from the grid.
    cell->downloadOpenButton->setHidden(dimmed);
    cell->setAsset(asset);
    cell->setAssetID(asset->assetID());
    const auto& category = asset->category();
    const std::string categoryName = category ? category->categoryName().value_or("") : std::string();
    cell->setTitle(ns::format("%@ - %@", {categoryName, asset->title()}));
    const auto& creator = asset->creator();
    cell->setCreatorName(creator ? creator->displayName() : std::nullopt);

    const double width = layout_->itemWidthInSectionAtIndex(0);
    // Asks for no more than the thumbnail's own width: in a column 162 wide, a thumbnail of 320
    // asks for 154 and one of 100 asks for 100. The limit at zero matters because converting a
    // negative double to an unsigned integer is undefined.
    const auto size = std::uint64_t(std::max(0.0, std::floor(std::min(asset->thumbnailDimensions().width, width - 8))));
    std::weak_ptr<ui::CollectionView> weakView = collectionView_;
    const auto item = path;
    // Finds the cell when the picture arrives, not now, since this one may be showing another item
    // by then. The weak pointer keeps a pending fetch from holding the grid's view alive.
    const auto shownAt = [weakView, item] {
        auto shown = weakView.lock();
        return shown ? std::dynamic_pointer_cast<Cell>(shown->cellForItemAtIndexPath(item)) : nullptr;
    };
    // The rendition is asked at the cell's pixels, so its picture decodes at the size the cell shows; one decoded
    // already shows at once, any other leaves the cell empty until it comes off its worker.
    const auto key =
        asset->renditionImageKey(VoruzaMarketRenditionDimension::Width, size, VoruzaMarketRenditionType::PNG);
    if (cg::Image kept = key ? ns::ImageDownloadCache::shared().sizedImageForKey(*key, {}) : cg::Image()) {
        // Set on the cell directly: the collection view cannot be asked for it by path until this
        // method has returned it. The fetch below may look it up, because its blocks run after the
        // current turn even when the cache answers.
        cell->setThumbnailWithAlpha(kept, alpha);
    } else {
        // The handle is not kept: a late picture finds whichever cell shows the item then, or none.
        (void)asset->downloadRenditionWithDimensionWithSize(
            VoruzaMarketRenditionDimension::Width, size, VoruzaMarketRenditionType::PNG, 0, nullptr,
            [shownAt, alpha](const cg::Image& image, bool) {
                if (auto target = shownAt())
                    target->setThumbnailWithAlpha(image, alpha);
            },
            nullptr,
            [shownAt](const ns::ErrorPtr&) {
                // No picture came (an error page, a cut answer, a failed request): the cell says so.
                if (auto target = shownAt())
                    target->showThumbnailFailed();
            });
    }
    if (creator)
        (void)creator->avatarImageForSize(
            VoruzaMarketCreatorAvatarSize::Small, nullptr,
            [weakView, item](const cg::Image& image, bool) {
                auto shown = weakView.lock();
                auto target = shown ? std::dynamic_pointer_cast<Cell>(shown->cellForItemAtIndexPath(item)) : nullptr;
                if (target)
                    target->setCreatorAvatar(image);
            },
            nullptr, [](const ns::ErrorPtr&) { /* no avatar then */ });
    return cell;
}

bool VoruzaMarketAssetCollectionViewController::collectionViewShouldSelectItemAtIndexPath(ui::CollectionView&,
                                                                                          const ns::IndexPath& path)
{
    auto asset = assetAt(path);
    return !asset || !isAssetDimmed(*asset);
}

void VoruzaMarketAssetCollectionViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view,
                                                                                       const ns::IndexPath& path)
{
    auto cell = std::dynamic_pointer_cast<Cell>(view.cellForItemAtIndexPath(path));
    if (cell)
        cell->showHighlightOverlayView();
    // Remembered so that viewWillAppear can take the overlay off when the user comes back.
    lastHighlighted_ = path;
    auto navigation = navigationController();
    if (!cell || !navigation ||
        !VoruzaUXMarketAssetBrowserImpl::hasScene(VoruzaMarketAssetDetailsInput::kSceneIdentifier))
        return;
    auto details = VoruzaUXMarketAssetBrowserImpl::instantiateViewControllerWithIdentifier(
        VoruzaMarketAssetDetailsInput::kSceneIdentifier);
    // The segue is built by hand so that prepareForSegue can fill the details scene. The cell goes
    // along as the sender because the asset is read from it, and this must happen before the push
    // puts the scene on screen.
    ui::StoryboardSegue segue(VoruzaMarketAssetDetailsInput::kSegueIdentifier, ui::StoryboardSegueKind::Show,
                              std::static_pointer_cast<ui::ViewController>(shared_from_this()), details);
    prepareForSegue(segue, cell.get());
    navigation->pushViewController(details, true);
}

void VoruzaMarketAssetCollectionViewController::prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender)
{
    ui::ViewController::prepareForSegue(segue, sender);
    auto* details = dynamic_cast<VoruzaMarketAssetDetailsInput*>(segue.destinationViewController().get());
    auto* cell = dynamic_cast<Cell*>(sender);
    // Another kind of destination or sender makes a cast null, and the scene is then left as it
    // is.
    if (!details || !cell)
        return;
    details->setAsset(cell->asset());
    details->setFilterInclusive(filterInclusive_);
    details->setCategoryFilter(categoryFilter_);
    details->setCloud(cloud_);
}

ui::Size VoruzaMarketAssetCollectionViewController::collectionViewLayoutSizeForItemAtIndexPath(
    ui::CollectionView&, ui::CollectionViewWaterfallLayout& layout, const ns::IndexPath& path)
{
    const double width = layout.itemWidthInSectionAtIndex(0);
    auto asset = assetAt(path);
    return asset ? itemSizeForAsset(*asset, width) : ui::Size{width, kTextRows};
}

std::shared_ptr<ui::CollectionReusableView>
VoruzaMarketAssetCollectionViewController::collectionViewViewForSupplementaryElementOfKind(ui::CollectionView& view,
                                                                                           const std::string& kind,
                                                                                           const ns::IndexPath& path)
{
    auto header = std::dynamic_pointer_cast<VoruzaMarketAssetCollectionViewSearchHeaderCell>(
        view.dequeueReusableSupplementaryViewOfKind(
            kind, VoruzaMarketAssetCollectionViewSearchHeaderCell::kReuseIdentifier, path));
    if (header)
        if (auto owner = parent())
            header->setSearchTerm(owner->searchTerm());
    return header;
}

double VoruzaMarketAssetCollectionViewController::collectionViewLayoutHeightForHeaderInSection(
    ui::CollectionView&, ui::CollectionViewWaterfallLayout&, long)
{
    auto owner = parent();
    // Without a search the height of 0 leaves no room for the header. After one, 77 leaves 42
    // points below the label's top at 35.
    return owner && owner->didPerformSearch() ? 77 : 0;
}

// Asks for the next page once four fifths of the way is scrolled: with content 3000 high in a view
// of 800 the way is 2200, so an offset of 1800 gives 0.82 and asks. Content exactly as high as the
// view divides by zero, and the NaN or infinity that results counts as the end. Shorter content at
// rest gives no positive progress and is left to viewDidLayoutSubviews.
void VoruzaMarketAssetCollectionViewController::scrollViewDidScroll(ui::ScrollView& scroll)
{
    const double scrollable = scroll.contentSize().height - scroll.bounds().size.height;
    double progress = scroll.contentOffset().y / scrollable;
    if (std::isnan(progress) || progress > 1)
        progress = 1;
    if (progress > 0.8)
        if (auto source = dataSource())
            // Refused while a page is outstanding or none is left.
            (void)source->loadNextPage();
}

// Fills a tall screen. Content that fits cannot be scrolled far enough to ask for more, so the
// layout pass asks instead, and the passes that follow new items go on until the content is higher
// than the view or no page is left. Nothing is asked before the first page is in.
void VoruzaMarketAssetCollectionViewController::viewDidLayoutSubviews()
{
    ui::ViewController::viewDidLayoutSubviews();
    auto source = dataSource();
    if (!source || !collectionView_ || !source->firstPageLoaded() || source->loadingItems() || !source->hasNextPage())
        return;
    if (collectionView_->contentSize().height <= collectionView_->bounds().size.height)
        // Refused while a page is outstanding.
        (void)source->loadNextPage();
}

void VoruzaMarketAssetCollectionViewController::willLoadDataFromScratch()
{
    if (auto owner = parent())
        owner->willLoadData();
    if (collectionView_)
        collectionView_->reloadData();
}

// The count is the number of assets just added at the end, and the source's total must already
// include them. With a total of 60 and a count of 20, rows 40 to 59 are inserted.
void VoruzaMarketAssetCollectionViewController::didLoadMoreDataWithCount(std::uint64_t count)
{
    if (!collectionView_)
        return;
    auto source = dataSource();
    const long total = source ? long(source->count()) : 0;
    // With no cell on screen there is nothing to keep in place, so a full reload stands in for the
    // insertion, which needs the view's old item count plus the new rows to match the source's
    // total.
    if (collectionView_->visibleCells().empty()) {
        collectionView_->reloadData();
    } else if (count > 0) {
        std::vector<ns::IndexPath> paths;
        for (long row = total - long(count); row < total; ++row)
            paths.push_back(ns::IndexPath::indexPathForItem(row, 0));
        collectionView_->performBatchUpdates([&] { collectionView_->insertItemsAtIndexPaths(paths); });
    }
    if (isPad() && count > 0) {
        auto owner = parent();
        auto inset = layout_->sectionInset();
        // After a search the header brings its own space at the top, so the inset there is
        // dropped; otherwise it goes back to 35 like the other sides.
        inset.top = owner && owner->didPerformSearch() ? 0 : 35;
        layout_->setSectionInset(inset);
    }
    // Told last, when the grid already holds the new items, and also for a count of 0, so the
    // parent hears of an empty result too.
    if (auto owner = parent())
        owner->didLoadDataWithCount(count);
}

// The browser's two lists and the configuration of their cells.
#include "device/clipboard/VoruzaClipboardCacheService.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewCoverFlowLayout.h"
#include "device/clipboard/ui/VoruzaDeviceCloudClipboardViewController.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardLayoutConstants.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardResources.h"
#include "device/pen/VoruzaDevicePen.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/net/ImageDownloadCache.h"

#include <algorithm>

using Item = VoruzaDeviceClipboardCollectionViewItem;
using Type = ClipboardItemContentType;

namespace {

constexpr std::size_t kClippingsListLength = 20;
constexpr std::int64_t kThumbnailWidth = 512;

} // namespace

// List primitives.

void VoruzaDeviceCloudClipboardViewController::reloadClipboard()
{
    clearAllClipboardItems();
    if (isInFavoritesMode_) {
        customNavBar_->setFavoritesMode();
        refreshPermanentItems();
    } else {
        customNavBar_->setClippingsMode();
        refreshTemporaryItems();
    }
}

void VoruzaDeviceCloudClipboardViewController::clearAllClipboardItems()
{
    permanentItems_.clear();
    temporaryItems_.clear();
    clipboardItems_.clear();
    requestCollectionViewToReloadData();
}

void VoruzaDeviceCloudClipboardViewController::clearClipboardDataForCurrentMode()
{
    if (isInFavoritesMode_)
        permanentItems_.clear();
    else
        temporaryItems_.clear();
    clipboardItems_.clear();
    requestCollectionViewToReloadData();
}

void VoruzaDeviceCloudClipboardViewController::refreshWithBlank()
{
    clearClipboardDataForCurrentMode();
    clipboardItems_.push_back(Item::initWithContentType(Type::Blank));
    requestCollectionViewToReloadData();
}

void VoruzaDeviceCloudClipboardViewController::refreshWithNoClipboardItems()
{
    clearClipboardDataForCurrentMode();
    clipboardItems_.push_back(Item::initWithContentType(Type::NoFavoritesCard));
    requestCollectionViewToReloadData();
}

void VoruzaDeviceCloudClipboardViewController::requestCollectionViewToReloadData()
{
    // Asks made before the reload runs share it: each reload configures the cells again, and a cell
    // configured twice before its thumbnail comes would ask for it twice.
    if (reloadPending_)
        return;
    reloadPending_ = true;
    auto weak = weakSelf();
    ns::dispatch::async(ns::dispatch::mainQueue(), [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        self->reloadPending_ = false;
        if (self->collectionView_)
            self->collectionView_->reloadData();
    });
}

bool VoruzaDeviceCloudClipboardViewController::isPenLinkedToQJ() const
{
    auto pen = connectedPen();
    return pen && pen->isPenCirraneAccountConfigured();
}

void VoruzaDeviceCloudClipboardViewController::padTemporaryItems()
{
    if (clipboardItems_.size() >= kClippingsListLength)
        return;
    if (!isPenLinkedToQJ())
        clipboardItems_.push_back(Item::initWithContentType(Type::LinkPenCard));
    if (clipboardItems_.size() < kClippingsListLength)
        clipboardItems_.push_back(Item::initWithContentType(Type::CopyWithPenCard));
    if (clipboardItems_.size() < kClippingsListLength)
        clipboardItems_.push_back(Item::initWithContentType(Type::SaveAsFavoriteCard));
    while (clipboardItems_.size() < kClippingsListLength)
        clipboardItems_.push_back(Item::initWithContentType(Type::Blank));
}

// The clippings: as many items as the pen holds links, in the pen's order, padded with the cards.

void VoruzaDeviceCloudClipboardViewController::refreshTemporaryItems()
{
    refreshWithBlank();
    auto pen = connectedPen();
    // The pen's own state is read here; its memory is read off the main thread.
    const bool linked = pen && pen->isPenCirraneAccountConfigured();
    auto weak = weakSelf();
    ns::dispatch::async(ns::dispatch::globalQueue(), [weak, pen, linked] {
        const unsigned long count = linked ? pen->numCirraneClipboardLinks() : 0;
        ns::dispatch::async(ns::dispatch::mainQueue(), [weak, pen, count] {
            if (auto self = weak.lock())
                self->applyClippingCount(count, pen);
        });
    });
}

void VoruzaDeviceCloudClipboardViewController::applyClippingCount(unsigned long count,
                                                                  const std::shared_ptr<VoruzaDevicePen>& pen)
{
    // A switch to favourites since the refresh began leaves the list to the favourites.
    if (isInFavoritesMode_)
        return;
    clipboardItems_.clear();
    if (count == 0) {
        padTemporaryItems();
        requestCollectionViewToReloadData();
        return;
    }
    clearClipboardDataForCurrentMode();
    for (unsigned long i = 0; i < count; ++i) {
        auto item = Item::initWithDeviceLink("");
        temporaryItems_.push_back(item);
        clipboardItems_.push_back(item);
    }
    padTemporaryItems();
    requestCollectionViewToReloadData();

    // The links themselves: read on a worker, written into the items on the main thread.
    auto weak = weakSelf();
    auto items = temporaryItems_;
    ns::dispatch::async(ns::dispatch::globalQueue(), [weak, pen, items] {
        pen->enumerateCirraneClipboardLinks(
            [weak, items](const std::string& link, unsigned long index, bool&) {
                ns::dispatch::async(ns::dispatch::mainQueue(), [weak, items, link, index] {
                    auto self = weak.lock();
                    if (!self || index >= self->temporaryItems_.size() || index >= items.size() ||
                        self->temporaryItems_[index] != items[index])
                        return;
                    items[index]->setDeviceLink(link);
                    if (self->isInFavoritesMode_ || self->isClosing_)
                        return;
                    const auto path = ns::IndexPath::indexPathForItem(long(index), 0);
                    if (long(index) < self->collectionView_->numberOfItemsInSection(0))
                        self->collectionView_->reloadItemsAtIndexPaths({path});
                });
            },
            [](const ns::ErrorPtr& error) {
                ns::log(ns::LogLevel::Warning, ns::format("Error reading device link from pen: %@",
                                                          {error ? error->localizedDescription() : std::string()}));
            });
    });
}

// The favourites: one listing request, in the service's order.

void VoruzaDeviceCloudClipboardViewController::refreshPermanentItems()
{
    refreshWithBlank();
    clipboardItems_.clear();
    if (!isPenLinkedToQJ()) {
        refreshWithNoClipboardItems();
        return;
    }
    // The waiting placeholder.
    clipboardItems_.push_back(Item::initWithName(""));
    requestCollectionViewToReloadData();
    if (!dataService_)
        return;
    auto weak = weakSelf();
    dataService_->getPermanentClippingsWithPen(
        connectedPen(),
        [weak](const std::vector<std::string>& names) {
            auto self = weak.lock();
            if (!self)
                return;
            if (!self->isInFavoritesMode_) {
                for (const auto& name : names)
                    self->permanentItems_.push_back(Item::initWithName(name));
                return;
            }
            if (names.empty()) {
                self->refreshWithNoClipboardItems();
                return;
            }
            self->clearClipboardDataForCurrentMode();
            for (const auto& name : names) {
                self->clipboardItems_.push_back(Item::initWithName(name));
                self->permanentItems_.push_back(Item::initWithName(name));
            }
            self->requestCollectionViewToReloadData();
        },
        [weak](const ns::ErrorPtr&) {
            auto self = weak.lock();
            if (self && self->isInFavoritesMode_)
                self->showClipboardErrorAlert(clipboardText("IDS_CLIPBOARD_ITEM_RETRIEVAL_ERROR_MSG"),
                                              ClipboardAlertListFailed);
        });
}

// Cells.

long VoruzaDeviceCloudClipboardViewController::collectionViewNumberOfItemsInSection(ui::CollectionView&, long)
{
    return long(clipboardItems_.size());
}

double VoruzaDeviceCloudClipboardViewController::heightForItemAtIndexPath(const ns::IndexPath& path)
{
    if (path.item >= 0 && path.item < long(clipboardItems_.size()) &&
        clipboardItems_[path.item]->contentType() == Type::NoFavoritesCard)
        return collectionView_->frame().height() - 20;
    return 118;
}

double VoruzaDeviceCloudClipboardViewController::widthForColumn(long, const ns::IndexPath& path)
{
    if (path.item >= 0 && path.item < long(clipboardItems_.size()) &&
        clipboardItems_[path.item]->contentType() == Type::NoFavoritesCard)
        return customNavBar_->frame().width() - 20;
    return WATERFALL_ITEM_WIDTH;
}

std::shared_ptr<ui::CollectionViewCell>
VoruzaDeviceCloudClipboardViewController::collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                               const ns::IndexPath& path)
{
    const bool inList = path.item >= 0 && path.item < long(clipboardItems_.size());
    if (inList && clipboardItems_[path.item]->isMessageType()) {
        const auto item = clipboardItems_[path.item];
        auto card = std::static_pointer_cast<VoruzaDeviceClipboardCollectionViewMessageCell>(
            view.dequeueReusableCellWithReuseIdentifier(messageCellReuseIdentifier, path));
        switch (item->contentType()) {
        case Type::LinkPenCard:
            card->setMessageType(ClipboardMessageType::RegisterPen);
            break;
        case Type::CopyWithPenCard:
            card->setMessageType(ClipboardMessageType::CopyWithPen);
            break;
        case Type::SaveAsFavoriteCard:
            card->setMessageType(ClipboardMessageType::SaveAsFavorite);
            break;
        default:
            card->setMessageType(ClipboardMessageType::NoFavorites);
            break;
        }
        configureCellForSelectedLayout(*card, path);
        card->setMessageDelegate(std::weak_ptr<VoruzaDeviceClipboardCollectionViewMessageCellDelegate>(self()));
        // The save-as-favourite card's badge starts the same flow as its button.
        card->setDelegate(std::weak_ptr<VoruzaDeviceClipboardCollectionViewCellDelegate>(self()));
        if (item->contentType() == Type::SaveAsFavoriteCard && !isWaterfall())
            card->displayFavoriteBadge(ClipboardCellSize::Large);
        else
            card->hideBadges();
        return card;
    }
    auto cell = std::static_pointer_cast<Cell>(view.dequeueReusableCellWithReuseIdentifier(cellReuseIdentifier, path));
    configureCellForSelectedLayout(*cell, path);
    cell->setDelegate(std::weak_ptr<VoruzaDeviceClipboardCollectionViewCellDelegate>(self()));
    return cell;
}

void VoruzaDeviceCloudClipboardViewController::configureCellForSelectedLayout(Cell& cell, const ns::IndexPath& path)
{
    if (path.item < 0 || path.item >= long(clipboardItems_.size()))
        return;
    const auto item = clipboardItems_[path.item];
    auto shared = std::static_pointer_cast<Cell>(cell.shared_from_this());
    cell.setBackgroundColor(ui::Color{1, 1, 1, 1});
    configureCellWithImage(cell, item->getImage());

    if (item->contentType() == Type::Blank || item->isMessageType()) {
        cell.hideBadges();
        stopWaitAnimationForCell(shared);
        if (isWaterfall() && item->contentType() == Type::NoFavoritesCard) {
            cell.setFrame({0, 0, 512, collectionView_->frame().height()});
            collectionView_->setScrollEnabled(false);
        } else {
            collectionView_->setScrollEnabled(true);
        }
        return;
    }
    if ((!item->hasName() && !item->hasDeviceLink()) || !item->imageIsLoaded())
        cell.hideBadges();
    if (item->imageIsLoaded()) {
        stopWaitAnimationForCell(shared);
    } else {
        cell.hideNoImageMessage();
        startWaitAnimationForCell(shared, false);
        requestThumbnail(shared, item, path);
    }
    cell.updateImageContent();
}

void VoruzaDeviceCloudClipboardViewController::requestThumbnail(const std::shared_ptr<Cell>& cell,
                                                                const ClipboardItemPtr& item, const ns::IndexPath& path)
{
    std::int64_t type;
    std::string key;
    if (item->hasName()) {
        type = VoruzaClipboardCacheService::kRequestTypeItemName;
        key = *item->name();
    } else if (item->hasDeviceLink()) {
        type = 1;
        key = *item->deviceLink();
    } else {
        // A link not read from the pen yet, or the placeholder: it keeps its spinner.
        return;
    }
    cell->setId(key);
    // A cell configured again while its thumbnail is on the way waits for that answer.
    if (!thumbnailsInFlight_.insert(key).second)
        return;
    auto weak = weakSelf();
    std::weak_ptr<Cell> weakCell = cell;
    const bool byName = type == VoruzaClipboardCacheService::kRequestTypeItemName;
    const long row = path.item;
    // The cells that still stand for the item: the one that asked, and any shown since with the same id. A
    // cell reused for another item in the meantime is not among them.
    auto waiting = [weak, weakCell, key]() {
        std::vector<std::shared_ptr<Cell>> cells;
        auto self = weak.lock();
        if (!self)
            return cells;
        if (auto cell = weakCell.lock(); cell && cell->id() == key)
            cells.push_back(cell);
        for (const auto& shown : self->collectionView_->visibleCells()) {
            auto cell = std::dynamic_pointer_cast<Cell>(shown);
            if (cell && cell->id() == key && std::find(cells.begin(), cells.end(), cell) == cells.end())
                cells.push_back(cell);
        }
        return cells;
    };
    auto fail = [weak, waiting, item, key, byName, row]() {
        auto self = weak.lock();
        if (!self)
            return;
        self->thumbnailsInFlight_.erase(key);
        if (self->isClosing_)
            return;
        const auto cells = waiting();
        if (cells.empty())
            return;
        ns::log(ns::LogLevel::Warning,
                ns::format(byName ? "Clipboard: Error retrieving thumbnail image using name for cell %ld"
                                  : "Clipboard: Error retrieving thumbnail image using device link for cell %ld",
                           {row}));
        item->setErrorLoadingImage(true);
        for (const auto& cell : cells) {
            self->stopWaitAnimationForCell(cell);
            cell->showNoImageMessage(self->waterfallFlag());
        }
    };
    VoruzaClipboardCacheService::getThumbnailWithPen(
        connectedPen(), dataService_, type, key, kThumbnailWidth,
        [weak, waiting, item, key, type, fail](const ns::Data& data) {
            if (!weak.lock())
                return;
            // Decoded off the main thread; the cell keeps its spinner until the picture comes.
            ns::ImageDownloadCache::shared().decodeImageDataToEnd(
                "clipboard-thumbnail:" + std::to_string(type) + ":" + key + ":" + std::to_string(kThumbnailWidth), {},
                std::make_shared<const ns::Data>(data),
                [weak, waiting, item, key, fail](const cg::Image& picture, const ns::ErrorPtr&) {
                    auto self = weak.lock();
                    if (!self)
                        return;
                    if (!picture) {
                        ns::log(ns::LogLevel::Warning, "Clipboard: thumbnail is not an image");
                        fail();
                        return;
                    }
                    self->showThumbnail(key, *item, waiting(), std::make_shared<const cg::Image>(picture));
                });
        },
        [fail](const ns::ErrorPtr&) { fail(); });
}

void VoruzaDeviceCloudClipboardViewController::showThumbnail(const std::string& key,
                                                             VoruzaDeviceClipboardCollectionViewItem& item,
                                                             const std::vector<std::shared_ptr<Cell>>& cells,
                                                             const std::shared_ptr<const cg::Image>& image)
{
    thumbnailsInFlight_.erase(key);
    if (cells.empty())
        return;
    item.setErrorLoadingImage(false);
    item.updateImage(image);
    for (const auto& cell : cells) {
        stopWaitAnimationForCell(cell);
        configureCellWithImage(*cell, image);
    }
}

void VoruzaDeviceCloudClipboardViewController::configureCellWithImage(Cell& cell,
                                                                      const std::shared_ptr<const cg::Image>& image)
{
    // The cell's picture holds the thumbnail, which the item holds only weakly.
    shownImages_[&cell] = image;
    if (image)
        cell.setImage(*image);
    if (!isWaterfall()) {
        cell.setCellSize({COVERFLOW_ITEM_WIDTH, collectionView_->frame().height()});
        cell.enableShadow();
        cell.enableScrim();
    } else {
        cell.setCellSize({WATERFALL_ITEM_WIDTH, 118});
        cell.disableShadow();
        cell.disableScrim();
    }
    configureCellBadges(cell);
    cell.updateImageContent();
}

void VoruzaDeviceCloudClipboardViewController::configureCellBadges(Cell& cell)
{
    if (isUserAuthenticated_ && qjUserIsPenOwner_) {
        if (isInFavoritesMode_)
            cell.displayDeleteBadge(waterfallFlag());
        else
            cell.displayFavoriteBadge(waterfallFlag());
    } else {
        cell.hideBadges();
    }
}

void VoruzaDeviceCloudClipboardViewController::updateVisibleItems()
{
    if (!collectionView_)
        return;
    for (const auto& path : collectionView_->indexPathsForVisibleItems()) {
        auto cell = std::dynamic_pointer_cast<Cell>(collectionView_->cellForItemAtIndexPath(path));
        if (!cell || path.item >= long(clipboardItems_.size()))
            continue;
        configureCellForSelectedLayout(*cell, path);
        configureCellBadges(*cell);
        const auto item = clipboardItems_[path.item];
        if (item->contentType() == Type::Blank || item->isMessageType() || !item->imageIsLoaded()) {
            if (item->contentType() == Type::SaveAsFavoriteCard && !isWaterfall()) {
                cell->displayFavoriteBadge(ClipboardCellSize::Large);
                cell->deSelectFavoriteBadge(ClipboardCellSize::Large);
            } else {
                cell->hideBadges();
            }
            cell->stopWaitAnimation();
        }
        if (item->errorLoadingImage()) {
            cell->hideNoImageMessage();
            cell->showNoImageMessage(waterfallFlag());
        }
    }
}

void VoruzaDeviceCloudClipboardViewController::startWaitAnimationForCell(const std::shared_ptr<Cell>& cell,
                                                                         bool withBackground)
{
    if (!cell)
        return;
    if (!ns::RunLoop::isMainThread()) {
        auto weak = weakSelf();
        ns::dispatch::async(ns::dispatch::mainQueue(), [weak, cell, withBackground] {
            if (auto self = weak.lock())
                self->startWaitAnimationForCell(cell, withBackground);
        });
        return;
    }
    if (withBackground)
        cell->startWaitAnimationWithBackground(waterfallFlag());
    else
        cell->startWaitAnimation(waterfallFlag());
}

void VoruzaDeviceCloudClipboardViewController::stopWaitAnimationForCell(const std::shared_ptr<Cell>& cell)
{
    if (!cell)
        return;
    if (!ns::RunLoop::isMainThread()) {
        ns::dispatch::async(ns::dispatch::mainQueue(), [cell] { cell->stopWaitAnimation(); });
        return;
    }
    cell->stopWaitAnimation();
}

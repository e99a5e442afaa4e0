// What the user does to an item: paste it, favourite a clipping, delete a favourite, retry a thumbnail.
#include "device/clipboard/ui/VoruzaDeviceClipboardLayoutConstants.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardResources.h"
#include "device/clipboard/ui/VoruzaDeviceCloudClipboardViewController.h"
#include "device/kit/core/VoruzaDevicePenPasteboardItem.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/containers/GenieTransition.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Screen.h"

#include <algorithm>
#include <chrono>
#include <cmath>

using Type = ClipboardItemContentType;

namespace {

constexpr double kFlashSeconds = 1.85;

// The instruction cards sit in clipboardItems_ among the real items but have nothing to paste.
bool isCard(Type type)
{
    return type == Type::CopyWithPenCard || type == Type::LinkPenCard || type == Type::SaveAsFavoriteCard;
}

} // namespace

// Goes from the cell to its present row and from there to the item, so the answer is right even
// after rows have moved. Null when the cell has no row now or the row lies outside the list;
// `path` is written only on success.
ClipboardItemPtr VoruzaDeviceCloudClipboardViewController::itemForCell(const Cell& cell, ns::IndexPath* path) const
{
    if (!collectionView_)
        return nullptr;
    auto found = collectionView_->indexPathForCell(cell);
    if (!found || found->item < 0 || found->item >= long(clipboardItems_.size()))
        return nullptr;
    if (path)
        *path = *found;
    return clipboardItems_[found->item];
}

bool VoruzaDeviceCloudClipboardViewController::isSideCard(const ui::View& cell) const
{
    // Only the centred card of the cover flow is drawn at its full width.
    return !isWaterfall() && std::abs(cell.frame().width() - COVERFLOW_ITEM_WIDTH) > 1e-6;
}

// Selection and paste.

void VoruzaDeviceCloudClipboardViewController::collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view,
                                                                                      const ns::IndexPath& path)
{
    auto cell = std::dynamic_pointer_cast<Cell>(view.cellForItemAtIndexPath(path));
    if (!cell)
        return;
    itemWasSelected_ = true;
    if (path.item < 0 || path.item >= long(clipboardItems_.size()))
        return;
    const auto item = clipboardItems_[path.item];
    const Type type = item->contentType();
    // In the waterfall a tapped card opens the cover flow, where there is room for its full face.
    // In the cover flow the tap does nothing more.
    if (isCard(type)) {
        if (isWaterfall()) {
            selectCoverFlowLayout();
            scrollToItem(ns::IndexPath::indexPathForItem(path.item + 1, 0));
        }
        return;
    }
    if (type != Type::Favorite && type != Type::Clipping)
        return;
    // In the waterfall a tap on an item whose image has not loaded means try again, not paste. The
    // cover flow goes on to the next test and may still paste through the device link.
    if (!item->imageIsLoaded() && isWaterfall()) {
        tryAgainTouched(*cell);
        return;
    }
    // A name counts only together with a loaded image. An item with a name, no loaded image and no
    // link is passed over.
    if ((item->hasName() && item->imageIsLoaded()) || item->hasDeviceLink())
        fetchImageToPaste(cell, item);
}

// Fetches the full image and hands it to the delegate. The callbacks hold the browser and the cell
// weakly, so a slow request keeps neither alive.
void VoruzaDeviceCloudClipboardViewController::fetchImageToPaste(const std::shared_ptr<Cell>& cell,
                                                                 const ClipboardItemPtr& item)
{
    if (!dataService_)
        return;
    startWaitAnimationForCell(cell, true);
    auto weak = weakSelf();
    std::weak_ptr<Cell> weakCell = cell;
    const unsigned long opening = opening_;
    // An answer that comes after the browser closed (or opened again) is dropped: the user has moved on.
    const auto current = [weak, opening]() -> std::shared_ptr<VoruzaDeviceCloudClipboardViewController> {
        // The closing flag alone is not enough: a request sent in opening 4 may answer in opening
        // 5, when the flag is clear again. The number captured with the request tells the two
        // apart.
        auto self = weak.lock();
        return self && !self->isClosing_ && self->opening_ == opening ? self : nullptr;
    };
    auto completed = [current, weakCell](const ns::Data& data) {
        auto self = current();
        if (!self)
            return;
        self->stopWaitAnimationForCell(weakCell.lock());
        auto pasted = VoruzaDevicePenPasteboardItem::initWithContent(data, defaultContentType);
        // The delegate gets the item before the browser closes. A failure, in contrast, leaves the
        // browser open under its alert, so another item can be picked.
        if (auto delegate = self->clipboardDelegate())
            delegate->clipboardItemSelected(pasted);
        self->close(ClipboardCloseMenu::Yes);
    };
    auto failed = [current, weakCell](const ns::ErrorPtr&) {
        auto self = current();
        if (!self)
            return;
        self->stopWaitAnimationForCell(weakCell.lock());
        self->showClipboardErrorAlert(clipboardText("IDS_CLIPBOARD_PASTE_ITEM_ERROR_MSG"), ClipboardAlertPasteFailed);
    };
    // The same test as in the selection above. The other branch reads the device link unchecked,
    // so a caller must pass an item that has a loaded image with a name, or a link.
    if (item->hasName() && item->imageIsLoaded())
        dataService_->getImageWithPen(connectedPen(), *item->name(), completed, failed);
    else
        dataService_->getImageWithPenForDeviceLink(connectedPen(), *item->deviceLink(), completed, failed);
}

// Favourite.

ClipboardItemPtr VoruzaDeviceCloudClipboardViewController::itemForBadgeTouch(const Cell& cell) const
{
    // One action at a time, and only the centred card of the cover flow.
    if (itemPerformingAction_ || isSideCard(cell))
        return nullptr;
    // Null here makes favoriteTouched and deleteTouched ignore the touch.
    return itemForCell(cell);
}

// Makes the failure handler for both requests. The cell is held weakly and may be gone by then;
// the reset runs all the same, so the next action is not blocked. The alert comes after the reset,
// when the cell looks normal again.
VoruzaClipboardDataService::Failure
VoruzaDeviceCloudClipboardViewController::favoriteFailed(std::weak_ptr<Cell> forCell)
{
    // Both steps of a favourite (fetching the clipping, saving the copy) fail the same way.
    return [weak = weakSelf(), forCell = std::move(forCell)](const ns::ErrorPtr&) {
        auto self = weak.lock();
        if (!self || self->isClosing_)
            return;
        self->resetItemAfterFavoriteAction(forCell.lock());
        self->showClipboardErrorAlert(clipboardText("IDS_CLIPBOARD_FAVORITE_ITEM_ERROR_MSG"),
                                      ClipboardAlertFavoriteFailed);
    };
}

// First of two steps: fetch the clipping's image through its device link, then let
// addImageToFavorites save it as a permanent item. The save-as-favourite card has no image of its
// own to fetch and goes to its own handler.
void VoruzaDeviceCloudClipboardViewController::favoriteTouched(Cell& cell)
{
    auto item = itemForBadgeTouch(cell);
    if (!item)
        return;
    auto shared = std::static_pointer_cast<Cell>(cell.shared_from_this());
    if (item->contentType() == Type::SaveAsFavoriteCard) {
        if (auto card = std::dynamic_pointer_cast<VoruzaDeviceClipboardCollectionViewMessageCell>(shared))
            saveAsFavorite(*card);
        return;
    }
    if (!item->hasDeviceLink() || !dataService_)
        return;
    // Set after the last early return, so a refused touch does not block later ones. From here on
    // itemForBadgeTouch turns further badge touches away.
    itemPerformingAction_ = true;
    setupItemForFavoritingAction(cell);
    auto weak = weakSelf();
    std::weak_ptr<Cell> weakCell = shared;
    dataService_->getImageWithPenForDeviceLink(
        connectedPen(), *item->deviceLink(),
        [weak, weakCell](const ns::Data& data) {
            auto self = weak.lock();
            if (!self || self->isClosing_)
                return;
            // An empty answer ends the action quietly: nothing is saved and no alert is shown.
            if (data.empty())
                self->resetItemAfterFavoriteAction(weakCell.lock());
            else
                self->addImageToFavorites(data, weakCell.lock());
        },
        favoriteFailed(weakCell));
}

void VoruzaDeviceCloudClipboardViewController::addImageToFavorites(const ns::Data& data,
                                                                   const std::shared_ptr<Cell>& forCell)
{
    if (!dataService_)
        return;
    auto weak = weakSelf();
    std::weak_ptr<Cell> weakCell = forCell;
    dataService_->savePermanentItem(
        VoruzaDevicePenPasteboardItem::initWithContent(data, defaultContentType),
        [weak, weakCell] {
            auto self = weak.lock();
            if (!self || self->isClosing_)
                return;
            auto cell = weakCell.lock();
            // The order matters. The flight draws the cell's layer as it stands, so the wait
            // animation is stopped before it, and the badge is deselected only after the picture
            // has been taken.
            self->stopWaitAnimationForCell(cell);
            if (cell)
                self->animateFavoriteToNavigationBar(cell);
            self->resetItemAfterFavoriteAction(cell);
        },
        favoriteFailed(weakCell));
}

// Undone by resetItemAfterFavoriteAction: the badge is selected and the wait animation started
// here, and both are reversed there.
void VoruzaDeviceCloudClipboardViewController::setupItemForFavoritingAction(Cell& cell)
{
    cell.selectFavoriteBadge(waterfallFlag());
    startWaitAnimationForCell(std::static_pointer_cast<Cell>(cell.shared_from_this()), true);
}

// The flag is cleared with or without a cell. If it stayed set when the cell had gone, no badge
// touch would be accepted again.
void VoruzaDeviceCloudClipboardViewController::resetItemAfterFavoriteAction(const std::shared_ptr<Cell>& cell)
{
    if (cell) {
        stopWaitAnimationForCell(cell);
        cell->deSelectFavoriteBadge(waterfallFlag());
    }
    itemPerformingAction_ = false;
}

// Draws a view as a flat picture. Its layer may be transformed and placed far down the scrolled
// content, so both settings are neutralised for the drawing and put back afterwards.
cg::Image VoruzaDeviceCloudClipboardViewController::imageFromView(ui::View& view)
{
    // The layer alone, where it stands in its own bounds, at the screen's scale.
    auto layer = view.layer();
    const auto transform = layer->transform();
    const auto position = layer->position();
    layer->setTransform(ca::Transform3D::identity());
    const ui::Rect bounds = view.bounds();
    // Puts the layer's top left corner at the origin: 512 by 468 with the anchor in the middle
    // gives the position 256, 234.
    layer->setPosition({bounds.width() * layer->anchorPoint().x, bounds.height() * layer->anchorPoint().y});
    cg::Image image = ca::Compositor::renderImage(*layer, ui::Screen::mainScreen()->scale());
    layer->setPosition(position);
    layer->setTransform(transform);
    return image;
}

void VoruzaDeviceCloudClipboardViewController::animateFavoriteToNavigationBar(const std::shared_ptr<Cell>& cell)
{
    // With the favourites already on show there is no flight and no flash.
    if (isInFavoritesMode_ || !cell)
        return;
    const auto visible = collectionView_->visibleCells();
    const bool shown = std::find(visible.begin(), visible.end(),
                                 std::static_pointer_cast<ui::CollectionViewCell>(cell)) != visible.end();
    // A cell that is off screen, or a side card of the cover flow, gives no good starting place
    // for a flight; the button's flash alone tells of the success.
    if (!shown || isSideCard(*cell)) {
        customNavBar_->flashHighlightsButton(kFlashSeconds);
        return;
    }
    const ui::Rect bar = customNavBar_->frame();
    const ui::Rect cellFrame = cell->frame();
    ui::Rect frame;
    // From scrolled content to the browser's view: with the collection view at y 45, a cell at y
    // 300 and a scroll offset of 200, the picture starts at y 145. In the cover flow it starts
    // right under the bar, at the bar's left edge.
    if (isWaterfall())
        frame = {bar.minX() + cellFrame.minX(),
                 collectionView_->frame().minY() + cellFrame.minY() - collectionView_->contentOffset().y,
                 cellFrame.width(), cellFrame.height()};
    else
        frame = {bar.minX(), bar.minY() + bar.height(), cellFrame.width(), cellFrame.height()};

    // A faint dark patch left where the cell was. It is added before the picture and so lies
    // beneath it.
    auto shade = ui::View::create(frame);
    shade->setBackgroundColor(ui::Color{0, 0, 0, 0.15});
    shade->setClipsToBounds(true);
    // A picture flies, not the cell itself, which stays in the collection view and may be reused
    // meanwhile.
    auto imageView = ui::ImageView::create(imageFromView(*cell));
    imageView->setFrame(frame);
    imageView->setBackgroundColor(cell->backgroundColor());
    imageView->setContentMode(cell->imageContentMode());
    imageView->setClipsToBounds(true);
    view()->addSubview(shade);
    view()->addSubview(imageView);

    customNavBar_->flashHighlightsButton(kFlashSeconds);
    // Pours into a 32-point square over the favourites button, 48 in from the bar's right end: on
    // a bar that ends at 512 it spans x 464 to 496.
    ui::genieTransition(imageView, 0.5, {bar.maxX() - 48, bar.minY() + 8, 32, 32}, ui::GenieEdge::Bottom);
    // The fade waits its 0.3 s on the clock before it starts: animations here are final at once, and the
    // picture must stay while it pours into the bar.
    std::weak_ptr<ui::ImageView> weakImage = imageView;
    // The flight takes 0.5 s; the fade runs from 0.3 s to 0.6 s, so the picture is removed just
    // after it arrives. Held weakly, it can go earlier together with the browser.
    ns::dispatch::after(std::chrono::milliseconds(300), ns::dispatch::mainQueue(), [weakImage] {
        auto image = weakImage.lock();
        if (!image)
            return;
        ui::View::animateWithDuration(
            0.3, 0, ui::ViewAnimationOptionCurveEaseIn, [image] { image->setAlpha(0); },
            [weakImage](bool) {
                if (auto image = weakImage.lock())
                    image->removeFromSuperview();
            });
    });
    // The shade's layer holds the completion until the fade ends: held weakly, a browser closed mid-fade takes
    // the shade with it.
    std::weak_ptr<ui::View> weakShade = shade;
    ui::View::animateWithDuration(
        1.0, [shade] { shade->setAlpha(0); },
        [weakShade](bool) {
            if (auto shade = weakShade.lock())
                shade->removeFromSuperview();
        });
}

// Delete.

void VoruzaDeviceCloudClipboardViewController::deleteTouched(Cell& cell)
{
    auto item = itemForBadgeTouch(cell);
    if (!item)
        return;
    // The service deletes by name, so an item without one cannot be removed; a cell remembered
    // from before is forgotten too.
    if (!item->hasName()) {
        ns::log(ns::LogLevel::Warning, "Can't delete item without path name!");
        cellToDelete_.reset();
        return;
    }
    if (!isViewLoaded() || !viewIfLoaded()->window())
        return;
    // Deletes nothing yet: the cell is remembered for deleteClipboardItem, and other badge touches
    // are refused while the question is open.
    itemPerformingAction_ = true;
    cellToDelete_ = std::static_pointer_cast<Cell>(cell.shared_from_this());
    auto alert = ui::AlertView::create(clipboardText("IDS_CLIPBOARD_NAV_CONFIRM_DELETE_TITLE"),
                                       clipboardText("IDS_CLIPBOARD_NAV_CONFIRM_DELETE_MESSAGE"),
                                       std::weak_ptr<ui::AlertViewDelegate>(self()), clipboardText("IDS_CANCEL_BTN"),
                                       {clipboardText("IDS_OK_BTN")});
    alert->setTag(ClipboardAlertConfirmDelete);
    // Shown on a later turn of the main queue; the block keeps the alert alive until then.
    ns::dispatch::async(ns::dispatch::mainQueue(), [alert] { alert->show(); });
}

// Works on the cell that deleteTouched remembered. Its item is looked up again, as the cell may
// have gone or changed rows since; if anything is missing, the action is dropped and the flag
// cleared.
void VoruzaDeviceCloudClipboardViewController::deleteClipboardItem()
{
    auto cell = cellToDelete_.lock();
    ns::IndexPath path;
    auto item = cell ? itemForCell(*cell, &path) : nullptr;
    if (!item || !item->hasName() || !dataService_) {
        cellToDelete_.reset();
        itemPerformingAction_ = false;
        return;
    }
    startWaitAnimationForCell(cell, true);
    auto weak = weakSelf();
    std::weak_ptr<Cell> weakCell = cell;
    dataService_->deleteItemWithPen(
        connectedPen(), *item->name(),
        [weak, weakCell, item] {
            auto self = weak.lock();
            if (!self || self->isClosing_)
                return;
            self->stopWaitAnimationForCell(weakCell.lock());
            // The row as it is now: the list may have moved while the request ran.
            const auto at = std::find(self->clipboardItems_.begin(), self->clipboardItems_.end(), item);
            // Found by the item itself, not by the old row: if it was in row 3 and another came in
            // ahead of it, row 4 is removed. If a refresh has already dropped it, no row is
            // removed.
            if (at != self->clipboardItems_.end())
                self->deleteItem(ns::IndexPath::indexPathForItem(long(at - self->clipboardItems_.begin()), 0), true);
            self->cellToDelete_.reset();
            self->itemPerformingAction_ = false;
        },
        [weak, weakCell](const ns::ErrorPtr&) {
            auto self = weak.lock();
            if (!self || self->isClosing_)
                return;
            // The service kept the item, so its row stays; the action is ended before the alert
            // appears.
            self->stopWaitAnimationForCell(weakCell.lock());
            self->cellToDelete_.reset();
            self->itemPerformingAction_ = false;
            self->showClipboardErrorAlert(clipboardText("IDS_CLIPBOARD_DELETE_ITEM_ERROR_MSG"),
                                          ClipboardAlertDeleteFailed);
        });
}

// Takes a row out of the list and the collection view. Off the main thread it only queues itself
// there, and the row is checked after that hop, against the list as it is by then.
void VoruzaDeviceCloudClipboardViewController::deleteItem(const std::optional<ns::IndexPath>& path, bool animate)
{
    if (!ns::RunLoop::isMainThread()) {
        auto weak = weakSelf();
        ns::dispatch::async(ns::dispatch::mainQueue(), [weak, path, animate] {
            if (auto self = weak.lock())
                self->deleteItem(path, animate);
        });
        return;
    }
    if (!path || clipboardItems_.empty() || path->item < 0 || path->item >= long(clipboardItems_.size()))
        return;
    // The list shrinks at once; with animation the collection view drops its row only in `finish`,
    // after the fade.
    clipboardItems_.erase(clipboardItems_.begin() + path->item);
    if (!animate) {
        collectionView_->reloadData();
        if (auto layout = collectionView_->collectionViewLayout())
            layout->invalidateLayout();
        return;
    }
    // Null for a row that is not on screen. Then there is nothing to fade and `finish` runs
    // straight away.
    auto cell = collectionView_->cellForItemAtIndexPath(*path);
    auto content = cell ? cell->contentView() : nullptr;
    auto weak = weakSelf();
    const ns::IndexPath at = *path;
    // The content's layer holds the completion until the fade ends: it holds the content weakly, so a browser
    // closed mid-fade takes its cells with it.
    std::weak_ptr<ui::View> weakContent = content;
    auto finish = [weak, at, weakContent](bool) {
        auto self = weak.lock();
        if (!self)
            return;
        // Deleting the last item leaves an empty list, which is shown by a full refresh instead of
        // the removal of one row. The fade's result is ignored, so an interrupted fade removes the
        // row as well.
        if (!self->clipboardItems_.empty() && !self->isClosing_)
            self->collectionView_->deleteItemsAtIndexPaths({at});
        else
            self->refreshWithNoClipboardItems();
        // The faded cell goes back to the reuse pool: the next item it shows must be seen.
        if (auto content = weakContent.lock())
            content->setAlpha(1);
    };
    if (!content) {
        finish(true);
        return;
    }
    ui::View::animateWithDuration(
        0.5, 0, 0, [content] { content->setAlpha(0); }, finish);
}

// Retry.

void VoruzaDeviceCloudClipboardViewController::tryAgainTouched(Cell& cell)
{
    ns::log(ns::LogLevel::Info, "Try to load image again");
    cell.hideBadges();
    // Clears what the failed load left on the cell, then configures the cell for its present row
    // as if it were new. A cell that no longer has a row is just cleared.
    cell.hideNoImageMessage();
    ns::IndexPath path;
    if (itemForCell(cell, &path))
        configureCellForSelectedLayout(cell, path);
}

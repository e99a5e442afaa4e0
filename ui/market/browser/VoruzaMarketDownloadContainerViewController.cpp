/*
 * Carries a cell's download request from its notification, through the choice of a library, to a
 * running save. While the screen is on show it listens for two notices; each handler finds the
 * posting cell, keeps it in selectedCell_ and opens the first-use dialog or the chooser. Both
 * report back through compositeSelected, which uses up selectedCell_, starts the save and closes
 * what was open. Tablets use a segue and a popover controller, while other devices use popover
 * views over a dimming view. The popover members double as the record of what is open, so each way
 * of closing has to clear them.
 */
#include "ui/market/browser/VoruzaMarketDownloadContainerViewController.h"

#include "model/network/VoruzaCloud.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/library/VoruzaLibraryComposite.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/Storyboard.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/PopoverBackgroundView.h"
#include "platform/ui/kernel/Window.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/market/browser/VoruzaMarketAsset.h"
#include "ui/market/browser/VoruzaMarketAssetCollectionViewController.h"
#include "ui/market/browser/VoruzaMarketAssetSave.h"
#include "ui/market/browser/VoruzaMarketSession.h"
#include "ui/market/browser/VoruzaUXMarketAssetBrowserImpl.h"

#include <algorithm>
#include <optional>

namespace {

using Downloads = VoruzaMarketDownloadContainerViewController;
constexpr VoruzaCloudServiceType kDownloadsService = 2;
constexpr double kDimFade = 0.25;
// Shared by the chooser and the cancelled first-use dialog: both stay visible for half a second
// after the tap, so the blocks run later and must check again what is still open.
constexpr auto kPhoneCloseDelay = std::chrono::milliseconds(500);

// Any idiom other than Pad takes the phone path.
bool downloadsOnPad()
{
    return ns::Device::userInterfaceIdiom() == ns::Device::Idiom::Pad;
}

// Without a framework bundle the key itself becomes the text.
std::string downloadsText(const char* key)
{
    auto bundle = VoruzaUXAssetBrowserImpl::frameworkBundle();
    return bundle ? bundle->localizedString(key) : std::string(key);
}

} // namespace

// Needs a shared_ptr owner already in place, so it can't be used from a constructor.
std::shared_ptr<Downloads> VoruzaMarketDownloadContainerViewController::self()
{
    return std::static_pointer_cast<Downloads>(shared_from_this());
}

void VoruzaMarketDownloadContainerViewController::viewWillAppear(bool animated)
{
    ui::ViewController::viewWillAppear(animated);
    // Dropping old connections first leaves one observer per notice even if the screen appears
    // twice with no disappearance between; otherwise one tap would be handled twice.
    notices_.clear();
    std::weak_ptr<Downloads> weak = self();
    auto& center = ns::NotificationCenter::defaultCenter();
    // The null object means notices from every poster arrive here; cellOf then turns away those
    // that don't come from this screen's grid.
    notices_.push_back(center.addObserver(ShowVoruzaMarketDesignLibraryFirstUseDialog, nullptr,
                                          [weak](const ns::Notification& notification) {
                                              if (auto me = weak.lock())
                                                  me->showDesignLibraryFirstUseDialog(notification);
                                          }));
    notices_.push_back(
        center.addObserver(ShowVoruzaMarketDesignLibraryPopover, nullptr, [weak](const ns::Notification& notification) {
            if (auto me = weak.lock())
                me->showDesignLibraryPopover(notification);
        }));
}

void VoruzaMarketDownloadContainerViewController::viewWillDisappear(bool animated)
{
    ui::ViewController::viewWillDisappear(animated);
    // A request posted while this screen is away must not open a dialog on it.
    notices_.clear();
}

void VoruzaMarketDownloadContainerViewController::viewWillLayoutSubviews()
{
    ui::ViewController::viewWillLayoutSubviews();
    // The anchor moved with the layout (a turn of the device): the chooser goes, the cell stays chosen.
    if (designLibPopover_ && selectedCell_) {
        // Only the tablet path fills designLibPopover_, so a layout pass leaves the phone's
        // popover view alone. Dropping the controller too makes the next request build a new
        // chooser.
        designLibPopover_->dismissPopoverAnimated(true);
        designLibPopover_.reset();
        designLibController_.reset();
    }
}

void VoruzaMarketDownloadContainerViewController::prepareForSegue(ui::StoryboardSegue& segue, ns::Object* sender)
{
    ui::ViewController::prepareForSegue(segue, sender);
    // The destination is recognised by its type, not by the segue's name, so other segues pass
    // through untouched. This is where the tablet's dialog gets its delegate; the phone's gets it
    // when it is created.
    if (auto dialog = std::dynamic_pointer_cast<VoruzaMarketDesignLibraryFirstUseViewController>(
            segue.destinationViewController()))
        dialog->setDelegate(std::static_pointer_cast<VoruzaMarketDesignLibraryFirstUseDelegate>(self()));
}

std::shared_ptr<VoruzaMarketAssetCollectionViewCell>
VoruzaMarketDownloadContainerViewController::cellOf(const ns::Notification& notification) const
{
    if (!notification.object || !collectionViewController_ || !collectionViewController_->collectionView())
        return nullptr;
    // Only visible cells are searched, by address: the poster is compared and never dereferenced.
    // A cell that has scrolled out of view gives null, and the request is dropped.
    for (const auto& visible : collectionViewController_->collectionView()->visibleCells())
        if (auto cell = std::dynamic_pointer_cast<VoruzaMarketAssetCollectionViewCell>(visible))
            if (static_cast<const void*>(cell.get()) == notification.object)
                return cell;
    return nullptr;
}

std::shared_ptr<ui::View> VoruzaMarketDownloadContainerViewController::hostView()
{
    if (auto navigation = navigationController())
        return navigation->view();
    return view();
}

// Asking for a library.

void VoruzaMarketDownloadContainerViewController::showDesignLibraryFirstUseDialog(const ns::Notification& notification)
{
    auto cell = cellOf(notification);
    if (!cell)
        return;
    // Replaces a cell left from an earlier request that ended without a choice.
    selectedCell_ = cell;
    if (downloadsOnPad())
        performSegueWithIdentifier(kFirstUseSegue, cell);
    else
        showDesignLibraryFirstTimeDialogPopover();
}

void VoruzaMarketDownloadContainerViewController::showDesignLibraryFirstTimeDialogPopover()
{
    if (downloadsOnPad())
        return;
    // A dialog still held is shown again; the closing paths reset firstUse_, so normally a new one
    // is made.
    if (!firstUse_) {
        firstUse_ = std::dynamic_pointer_cast<VoruzaMarketDesignLibraryFirstUseViewController>(
            VoruzaUXMarketAssetBrowserImpl::instantiateViewControllerWithIdentifier(
                VoruzaMarketDesignLibraryFirstUseViewController::kSceneIdentifier));
        firstUse_->setDelegate(std::static_pointer_cast<VoruzaMarketDesignLibraryFirstUseDelegate>(self()));
    }
    auto content = firstUse_->view();
    showTranslucentBackgroundView(true, true);
    // Keeps the origin and fixes the size; the popover view takes this same frame, and the height
    // is used again for the point below.
    content->setFrame({content->frame().origin.x, content->frame().origin.y, 292, 330});
    firstUsePopoverView_ = ui::PopoverView::create();
    firstUsePopoverView_->setFrame(content->frame());
    firstUsePopoverView_->setDelegate(std::static_pointer_cast<ui::PopoverViewDelegate>(self()));
    firstUsePopoverView_->setTip(ui::PopoverViewTip::None);
    auto host = hostView();
    const ui::Rect bounds = host->bounds();
    firstUseAppearance(true);
    // The point is centred across the host and lies half the content's height below its middle. In
    // a 320 by 568 host with its origin at zero, that is x 160 and y 284 + 165 = 449.
    firstUsePopoverView_->showAtPoint({(bounds.minX() + bounds.width() / 2),
                                       (bounds.minY() + bounds.height() / 2) + content->frame().size.height / 2},
                                      host, content);
    firstUseAppearance(false);
}

// Call it with true before showing and with false after. The calls nest: the dialog hears "will
// appear" before its picker, and the picker hears "did appear" before the dialog. firstUse_ must
// be set; the picker may be missing.
void VoruzaMarketDownloadContainerViewController::firstUseAppearance(bool willAppear)
{
    auto picker = firstUse_->designLibTableViewController();
    if (willAppear) {
        firstUse_->viewWillAppear(false);
        if (picker)
            picker->viewWillAppear(false);
    } else {
        if (picker)
            picker->viewDidAppear(false);
        firstUse_->viewDidAppear(false);
    }
}

void VoruzaMarketDownloadContainerViewController::showDesignLibraryPopover(const ns::Notification& notification)
{
    auto cell = cellOf(notification);
    if (!cell)
        return;
    selectedCell_ = cell;
    showDesignLibraryPopoverForCell(cell, 0);
}

void VoruzaMarketDownloadContainerViewController::showDesignLibraryPopoverForCell(
    const std::shared_ptr<VoruzaMarketAssetCollectionViewCell>& cell, double bottomPoint)
{
    // The popover is presented in this screen's view, so the button's frame is converted from the
    // cell's coordinates. Only the tablet path uses the resulting rectangle.
    const ui::Rect anchor = cell->convertRectToView(cell->downloadOpenButton->frame(), view().get());
    showDesignLibraryPopoverForCell(cell, view(), anchor, bottomPoint);
}

void VoruzaMarketDownloadContainerViewController::showDesignLibraryPopoverForCell(
    const std::shared_ptr<VoruzaMarketAssetCollectionViewCell>&, const std::shared_ptr<ui::View>& inView,
    const ui::Rect& frame, double)
{
    // Arms closeChooser again. It acts on a chooser only while this is false, so without the reset
    // a second chooser would stay open after a choice.
    librarySelected_ = false;
    if (!designLibController_) {
        designLibController_ = std::dynamic_pointer_cast<VoruzaMarketDesignLibraryPopoverViewController>(
            VoruzaUXMarketAssetBrowserImpl::instantiateViewControllerWithIdentifier(
                VoruzaMarketDesignLibraryPopoverViewController::kSceneIdentifier));
        designLibController_->setDelegate(std::static_pointer_cast<VoruzaMarketDesignLibraryPickerDelegate>(self()));
    }
    auto content = designLibController_->view();
    if (downloadsOnPad()) {
        // A popover still held is presented again from the new anchor instead of being rebuilt.
        if (!designLibPopover_) {
            designLibPopover_ = ui::PopoverController::create(designLibController_);
            designLibPopover_->setDelegate(std::static_pointer_cast<ui::PopoverControllerDelegate>(self()));
            designLibPopover_->setBackgroundColor(cg::Color{1, 1, 1, 1});
        }
        designLibPopover_->presentPopoverFromRect(frame, inView,
                                                  ui::PopoverArrowDirectionUp | ui::PopoverArrowDirectionDown, true);
        return;
    }
    // The dimming view goes into the host before the popover view is shown there.
    showTranslucentBackgroundView(true, true);
    auto window = view()->window();
    const ui::Rect area = window ? window->bounds() : hostView()->bounds();
    // The chooser takes its preferred height unless the screen less the margin is smaller. On a
    // 320 by 568 area the width is 250, a preferred height of 400 stays 400, and one of 600 is cut
    // to 498.
    const double height =
        std::min(designLibController_->preferredContentSize().height, area.size.height - kPhoneMargin);
    content->setFrame({0, 0, area.size.width - kPhoneMargin, height});
    designLibPopoverView_ = ui::PopoverView::create();
    designLibPopoverView_->setDelegate(std::static_pointer_cast<ui::PopoverViewDelegate>(self()));
    designLibPopoverView_->setTip(ui::PopoverViewTip::None);
    // A view shown in a popover view is no presented controller: its appearance is told by hand.
    designLibController_->viewWillAppear(false);
    if (auto picker = designLibController_->designLibTableViewController())
        picker->viewWillAppear(false);
    // Here the point lies half the height above the middle, where the first-use dialog's lies
    // below it: for a height of 498 in a 568 high area, y is 284 - 249 = 35.
    designLibPopoverView_->showAtPoint(
        {(area.minX() + area.width() / 2), (area.minY() + area.height() / 2) - height / 2}, hostView(), content);
}

// A library was chosen.

void VoruzaMarketDownloadContainerViewController::compositeSelected(
    const std::shared_ptr<VoruzaLibraryComposite>& library)
{
    // A null library changes nothing: the cell stays selected and the chooser stays open.
    if (!library)
        return;
    if (auto cell = selectedCell_) {
        // Taken out before the save starts, so a second report for the same request finds no cell
        // and starts no second save. A cell without an asset saves nothing, yet the chooser still
        // closes.
        selectedCell_.reset();
        if (auto asset = cell->asset()) {
            // This object holds the save, so the blocks hold the screen and the cell weakly and
            // keep neither alive.
            std::weak_ptr<Downloads> weak = self();
            std::weak_ptr<VoruzaMarketAssetCollectionViewCell> weakCell = cell;
            // Comes before the start, so that a finish, however early, is applied after the
            // spinning has begun.
            cell->animateDownloadAssetButton();
            save_ = VoruzaMarketAssetSave::start(
                asset, library->libraryId(), cloud_,
                [weak](const ns::ErrorPtr& error) {
                    if (auto me = weak.lock())
                        me->handleDownloadError(error);
                },
                [weak, weakCell, asset](VoruzaMarketAssetSave::Outcome outcome) {
                    auto cell = weakCell.lock();
                    // The grid may have given the cell another asset by now; the result is shown
                    // only if it still holds the one being saved. Every outcome except Saved
                    // counts as a failure.
                    if (weak.lock() && cell && cell->asset() == asset)
                        cell->downloadDidFinish(outcome == VoruzaMarketAssetSave::Outcome::Saved);
                });
        }
    }
    closeChooser();
}

void VoruzaMarketDownloadContainerViewController::closeChooser()
{
    if (downloadsOnPad()) {
        // After a first-use dialog, which came by segue, there is normally no popover here and
        // nothing to close. The flag lets only the first choice close the chooser.
        if (designLibPopover_ && !librarySelected_) {
            librarySelected_ = true;
            designLibPopover_->dismissPopoverAnimated(false);
            designLibPopover_.reset();
            designLibController_.reset();
        }
        return;
    }
    // The flag is set at once though the closing waits, so a second choice during the delay
    // schedules no second dismissal.
    if (designLibPopoverView_ && !librarySelected_) {
        librarySelected_ = true;
        std::weak_ptr<Downloads> weak = self();
        ns::dispatch::after(kPhoneCloseDelay, ns::dispatch::mainQueue(), [weak] {
            auto me = weak.lock();
            // The popover may have been dismissed another way during the delay, in which case
            // popoverViewDidDismiss has already cleared the member.
            if (!me || !me->designLibPopoverView_)
                return;
            // The local copy keeps the popover alive if dismissing it calls popoverViewDidDismiss,
            // which resets the member.
            auto popover = me->designLibPopoverView_;
            popover->dismiss(true);
            me->designLibPopoverView_.reset();
            me->designLibController_.reset();
        });
    } else if (firstUsePopoverView_) {
        // Moving it out leaves the member null before the dismissal, so popoverViewDidDismiss
        // skips its first-use part, and the local keeps the popover alive until dismiss returns.
        auto popover = std::move(firstUsePopoverView_);
        firstUse_.reset();
        popover->dismiss(true);
    }
}

void VoruzaMarketDownloadContainerViewController::firstUseDialogAccepted(
    const std::shared_ptr<VoruzaLibraryComposite>& library)
{
    compositeSelected(library);
}

void VoruzaMarketDownloadContainerViewController::firstUseDialogCancelled()
{
    // Forgets the cell on every device, so a later choice can't save the asset of a cancelled
    // request.
    selectedCell_.reset();
    if (downloadsOnPad() || !firstUsePopoverView_)
        return;
    std::weak_ptr<Downloads> weak = self();
    ns::dispatch::after(kPhoneCloseDelay, ns::dispatch::mainQueue(), [weak] {
        auto me = weak.lock();
        if (!me || !me->firstUsePopoverView_)
            return;
        auto popover = std::move(me->firstUsePopoverView_);
        me->firstUse_.reset();
        popover->dismiss(true);
    });
}

// The error alert: one at a time.

void VoruzaMarketDownloadContainerViewController::handleDownloadError(const ns::ErrorPtr&)
{
    // Errors that arrive while the alert is up are dropped, not queued. The cell's own look is
    // handled by the save's other block.
    if (showingAlert_)
        return;
    auto alert =
        ui::AlertController::create(downloadsText("IDS_CAPTION_ERROR"),
                                    VoruzaUXMarketAssetBrowserImpl::localizedString("MARKET_ASSETS_COPY_ERROR_MESSAGE"),
                                    ui::AlertControllerStyle::Alert);
    std::weak_ptr<Downloads> weak = self();
    alert->addAction(ui::AlertAction::create(downloadsText("IDS_CAPTION_OK"), ui::AlertActionStyle::Cancel,
                                             [weak](ui::AlertAction&) {
                                                 // Pressing OK is what allows the next alert.
                                                 if (auto me = weak.lock())
                                                     me->showingAlert_ = false;
                                             }));
    showingAlert_ = true;
    presentViewController(alert, true);
}

// The phone's dimming view and popover views.

void VoruzaMarketDownloadContainerViewController::showTranslucentBackgroundView(bool show, bool animated)
{
    const double duration = animated ? kDimFade : 0;
    if (show) {
        if (!translucentBackgroundView_) {
            auto window = view()->window();
            translucentBackgroundView_ = ui::View::create(window ? window->frame() : hostView()->bounds());
        }
        // A reused dimming view may date from before a turn of the device, so it is fitted again
        // each time.
        layoutTranslucentBackgroundView();
        auto dim = translucentBackgroundView_;
        dim->setBackgroundColor(cg::Color{0, 0, 0, 1});
        // Each showing starts from clear and fades to a quarter opaque; without animation the
        // duration is 0.
        dim->setAlpha(0);
        hostView()->addSubview(dim);
        ui::View::animateWithDuration(duration, [dim] { dim->setAlpha(0.25); });
        return;
    }
    if (!translucentBackgroundView_)
        return;
    // The view leaves the host only once the fade has ended, and the member keeps it for the next
    // showing.
    auto dim = translucentBackgroundView_;
    ui::View::animateWithDuration(
        duration, [dim] { dim->setAlpha(0); }, [dim](bool) { dim->removeFromSuperview(); });
}

void VoruzaMarketDownloadContainerViewController::layoutTranslucentBackgroundView()
{
    if (!translucentBackgroundView_)
        return;
    auto window = view()->window();
    const ui::Rect frame = window ? window->frame() : hostView()->bounds();
    translucentBackgroundView_->setFrame(frame);
}

void VoruzaMarketDownloadContainerViewController::popoverViewWillDismiss(ui::PopoverView&)
{
    // Tied to the start of the dismissal, so the dimming fades along with the popover, whichever
    // path closed it.
    showTranslucentBackgroundView(false, true);
}

// Clears up after either popover view, including one dismissed without a choice. selectedCell_ is
// left as it is until the next request replaces it.
void VoruzaMarketDownloadContainerViewController::popoverViewDidDismiss(ui::PopoverView&)
{
    designLibPopoverView_.reset();
    designLibController_.reset();
    if (firstUsePopoverView_) {
        firstUsePopoverView_.reset();
        firstUse_.reset();
    }
}

void VoruzaMarketDownloadContainerViewController::popoverControllerDidDismissPopover(ui::PopoverController& popover)
{
    // A late report from a popover that was already dropped or replaced must not clear the one now
    // open.
    if (designLibPopover_.get() != &popover)
        return;
    designLibPopover_.reset();
    designLibController_.reset();
}

void VoruzaMarketDownloadContainerViewController::popoverControllerWillRepositionPopoverToRect(
    ui::PopoverController&, ui::Rect& rect, std::shared_ptr<ui::View>&)
{
    auto window = view()->window();
    if (!window)
        return;
    const ui::Rect area = window->bounds();
    // Keeps the size and centres the rectangle in the window: 100 by 40 in a 1024 by 768 window
    // gets the origin 462, 364. Without a window the rectangle stays as proposed.
    rect = {(area.minX() + area.width() / 2) - rect.size.width / 2,
            (area.minY() + area.height() / 2) - rect.size.height / 2, rect.size.width, rect.size.height};
}

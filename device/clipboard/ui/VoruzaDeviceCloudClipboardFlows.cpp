// Linking the pen to the account, signing in, trying favourites, and following owner, sign-in and network.
#include "device/clipboard/ui/VoruzaDeviceClipboardResources.h"
#include "device/clipboard/ui/VoruzaDeviceCloudClipboardViewController.h"
#include "device/kit/core/VoruzaDeviceClipboardWaitIndicator.h"
#include "device/kit/core/VoruzaDeviceHub.h"
#include "device/pen/VoruzaDevicePen.h"
#include "model/auth/base/VoruzaAuthUserProfile.h"
#include "model/auth/base/VoruzaUXAuthManager.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/ImageIO.h"

namespace {

std::shared_ptr<ui::ViewController> kitTopViewController()
{
    auto* hub = VoruzaDeviceHub::installed();
    return hub ? hub->topViewController() : nullptr;
}

// A text formatted with the pen's short model name; a text without a placeholder stands as it is.
std::string withPenName(const std::string& key)
{
    const std::string text = clipboardText(key);
    return text.find('%') == std::string::npos ? text : clipboardTextWithPenName(key);
}

void hideKitTopViewController()
{
    if (auto* hub = VoruzaDeviceHub::installed())
        hub->hideTopViewController();
}

} // namespace

// Linking the pen.

void VoruzaDeviceCloudClipboardViewController::registerPen()
{
    auto auth = VoruzaUXAuthManager::sharedManager();
    if (auth->isAuthenticated()) {
        confirmLinkPenToQJ();
        return;
    }
    auto weak = weakSelf();
    auth->login(
        kitTopViewController(),
        [weak](const std::shared_ptr<VoruzaAuthUserProfile>&) {
            hideKitTopViewController();
            if (auto self = weak.lock())
                self->confirmLinkPenToQJ();
        },
        [weak](const ns::ErrorPtr&) {
            hideKitTopViewController();
            if (auto self = weak.lock()) {
                self->isTryingOutFavorites_ = false;
                self->cellToFavorite_.reset();
            }
            ns::log(ns::LogLevel::Info, "Error signing in - will not link pen to cirrane");
        });
}

void VoruzaDeviceCloudClipboardViewController::confirmLinkPenToQJ()
{
    auto auth = VoruzaUXAuthManager::sharedManager();
    auto pen = connectedPen();
    const bool linked = pen && pen->isPenCirraneAccountConfigured();
    if (auth->accessToken() && !linked) {
        auto profile = auth->userProfile();
        auto alert = ui::AlertView::create(clipboardText("IDS_NIBBET_SETUP_AUTH_CONFIRM_REG_TITLE"),
                                           profile ? profile->email : std::string(),
                                           std::weak_ptr<ui::AlertViewDelegate>(self()),
                                           clipboardText("IDS_CANCEL_BTN"), {clipboardText("IDS_OK_BTN")});
        showAlertNow(alert, ClipboardAlertConfirmLink);
        return;
    }
    if (isTryingOutFavorites_)
        tryOutFavorites();
}

void VoruzaDeviceCloudClipboardViewController::linkPenToQJ()
{
    waitIndicator_->startAnimatingWithBackground();
    collectionView_->bringSubviewToFront(waitIndicator_.get());
    view()->setUserInteractionEnabled(false);

    auto weak = weakSelf();
    const auto unlock = [](VoruzaDeviceCloudClipboardViewController& self) {
        self.waitIndicator_->stopAnimating();
        self.collectionView_->sendSubviewToBack(self.waitIndicator_.get());
        self.view()->setUserInteractionEnabled(true);
    };
    auto failed = [weak, unlock](const ns::ErrorPtr&) {
        auto self = weak.lock();
        if (!self)
            return;
        self->isTryingOutFavorites_ = false;
        self->cellToFavorite_.reset();
        unlock(*self);
        if (self->isClosing_)
            return;
        auto alert =
            ui::AlertView::create(withPenName("IDS_NIBBET_SETUP_AUTH_PEN_NOT_LINKED_TITLE"),
                                  withPenName("IDS_NIBBET_SETUP_AUTH_PEN_NOT_LINKED_MSG"),
                                  std::weak_ptr<ui::AlertViewDelegate>(self), "", {clipboardText("IDS_OK_BTN")});
        self->showAlertNow(alert, ClipboardAlertLinkFailed);
    };
    auto pen = connectedPen();
    if (!pen) {
        failed(nullptr);
        return;
    }
    pen->createPenOwnerLink(
        [weak, unlock] {
            auto self = weak.lock();
            if (!self)
                return;
            unlock(*self);
            auto alert =
                ui::AlertView::create(withPenName("IDS_NIBBET_SETUP_AUTH_PEN_LINKED_TITLE"),
                                      withPenName("IDS_NIBBET_SETUP_AUTH_PEN_LINKED_MSG"),
                                      std::weak_ptr<ui::AlertViewDelegate>(self), "", {clipboardText("IDS_OK_BTN")});
            self->showAlertNow(alert, ClipboardAlertLinked);
        },
        failed);
}

// Trying favourites.

void VoruzaDeviceCloudClipboardViewController::saveAsFavorite(VoruzaDeviceClipboardCollectionViewMessageCell& cell)
{
    if (isSideCard(cell))
        return;
    auto shared = std::static_pointer_cast<Cell>(cell.shared_from_this());
    if (!isPenLinkedToQJ()) {
        cellToFavorite_ = shared;
        auto alert = ui::AlertView::create(clipboardText("IDS_NIBBET_SETUP_AUTH_CONFIRM_REG_TITLE"),
                                           withPenName("IDS_NIBBET_CLIPBOARD_LINK_CONFIRM_FOR_FAVORITES_MSG"),
                                           std::weak_ptr<ui::AlertViewDelegate>(self()),
                                           clipboardText("IDS_CANCEL_BTN"), {clipboardText("IDS_OK_BTN")});
        showAlertNow(alert, ClipboardAlertFavoritesNeedLink);
        return;
    }
    auto auth = VoruzaUXAuthManager::sharedManager();
    if (auth->isAuthenticated()) {
        cellToFavorite_ = shared;
        tryOutFavorites();
        return;
    }
    auto weak = weakSelf();
    std::weak_ptr<Cell> weakCell = shared;
    auth->login(
        kitTopViewController(),
        [weak, weakCell](const std::shared_ptr<VoruzaAuthUserProfile>&) {
            hideKitTopViewController();
            if (auto self = weak.lock()) {
                self->cellToFavorite_ = weakCell;
                self->tryOutFavorites();
            }
        },
        [weak](const ns::ErrorPtr&) {
            hideKitTopViewController();
            if (auto self = weak.lock()) {
                self->isTryingOutFavorites_ = false;
                self->cellToFavorite_.reset();
            }
            ns::log(ns::LogLevel::Info, "Error signing in - will not try out favorites.");
        });
}

void VoruzaDeviceCloudClipboardViewController::tryOutFavorites()
{
    auto cell = cellToFavorite_.lock();
    isTryingOutFavorites_ = false;
    cellToFavorite_.reset();
    itemPerformingAction_ = true;
    if (cell)
        setupItemForFavoritingAction(*cell);
    const cg::Image sample = clipboardImage("clipboardSaveAsFavorite");
    if (!sample) {
        ns::log(ns::LogLevel::Error, "Clipboard: the sample favourite image is missing");
        resetItemAfterFavoriteAction(cell);
        showClipboardErrorAlert(clipboardText("IDS_CLIPBOARD_FAVORITE_ITEM_ERROR_MSG"), ClipboardAlertFavoriteFailed);
        return;
    }
    addImageToFavorites(ns::Data(cg::encodeImage(sample, cg::ImageType::PNG)), cell);
}

// Owner, sign-in and network changes.

void VoruzaDeviceCloudClipboardViewController::ownerChanged(const ns::Notification& notification)
{
    ns::log(ns::LogLevel::Info, "Pen owner changed.");
    if (!notification.userInfo)
        return;
    const ns::Value& match = notification.userInfo->objectForKey("Match");
    if (match.isNull())
        return;
    const bool owner = match.boolValue();
    ns::log(ns::LogLevel::Info, std::string("Is pen owner = ") + (owner ? "YES" : "NO"));
    qjUserIsPenOwner_ = owner;
    updateVisibleItems();
}

void VoruzaDeviceCloudClipboardViewController::authDidLogin()
{
    isUserAuthenticated_ = true;
    updateVisibleItems();
}

void VoruzaDeviceCloudClipboardViewController::authDidLogout()
{
    isUserAuthenticated_ = false;
    updateVisibleItems();
}

void VoruzaDeviceCloudClipboardViewController::wentOffline()
{
    showClipboardAlert(clipboardText("IDS_CLIPBOARD_NO_INTERNET_MSG"), clipboardText("IDS_CLIPBOARD_NO_INTERNET_TITLE"),
                       ClipboardAlertOffline);
}

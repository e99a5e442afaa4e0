#include "sharedui/menus/OGQAccountMenuCollection.h"

#include "model/network/VoruzaCloud.h"
#include "platform/foundation/runloop/Timer.h"
#include "sharedui/OGQHUDView.h"
#include "sharedui/settings/OGQSettingsData.h"
#include "sharedui/settings/OGQSettingsDelegate.h"
#include "sharedui/rows/OGQSettingsMenuBackupProgressCell.h"
#include "sharedui/rows/OGQSettingsMenuFolivoCell.h"
#include "sharedui/rows/OGQSettingsMenuLabelCellBase.h"
#include "sharedui/rows/OGQSettingsMenuQJStorageCell.h"
#include "sharedui/rows/OGQSettingsMenuSwitchCell.h"
#include "sharedui/base/OGQNetwork.h"
#include "sharedui/base/OGQResources.h"

#include <chrono>

namespace {

enum AccountSection : long { kProfileSection = 0, kStorageSection = 1, kSignOutSection = 2 };

constexpr const char* kNetworkKeyPath = "instance.networkState";

std::int64_t networkState()
{
    return OGQNetwork::instance()->networkState();
}

std::optional<ui::Color> accentOf(const std::shared_ptr<OGQSettingsData>& data)
{
    return data ? std::optional(data->accentColor()) : std::nullopt;
}

} // namespace

std::shared_ptr<OGQAccountMenuCollection> OGQAccountMenuCollection::init()
{
    auto menu = std::make_shared<OGQAccountMenuCollection>();
    menu->addObservers();
    return menu;
}

OGQAccountMenuCollection::~OGQAccountMenuCollection()
{
    removeObservers();
    if (pendingUploadsTimer_)
        pendingUploadsTimer_->invalidate();
}

std::string OGQAccountMenuCollection::menuTitle() const
{
    return OGQLocalizeZString("$$$/OGQSettings/AccountMenuCollection/Title=My Account");
}

void OGQAccountMenuCollection::setCurrentlyAssociatedCollectionView(std::weak_ptr<ui::CollectionView> view)
{
    if (view.lock() != currentlyAssociatedCollectionView()) {
        folivoCell_.reset();
        voruzaIdCell_.reset();
        qjStorageCell_.reset();
        syncNetworkCell_.reset();
        backupProgressCell_.reset();
    }
    OGQSettingsMenuCollectionBase::setCurrentlyAssociatedCollectionView(std::move(view));
}

void OGQAccountMenuCollection::addObservers()
{
    ns::ClassObject::named("OGQNetwork")->addObserver(this, kNetworkKeyPath, [this](const std::string&, ns::Object&) {
        updateBackupState();
    });
}

void OGQAccountMenuCollection::removeObservers()
{
    ns::ClassObject::named("OGQNetwork")->removeObserver(this, kNetworkKeyPath);
}

void OGQAccountMenuCollection::reloadAccountData()
{
    updateBackupState();
    updateSyncNetwork();
    updateStorageUsed();
    updateClouds();
    updateFolivoUser();
}

void OGQAccountMenuCollection::willAppear()
{
    reloadAccountData();
    auto data = settingsData();
    if (!pendingUploadsTimer_ && data && data->hasPendingUploads())
        startTimer();
}

void OGQAccountMenuCollection::startTimer()
{
    std::weak_ptr<OGQAccountMenuCollection> weak = weak_from_this();
    pendingUploadsTimer_ = ns::Timer::scheduledTimer(
        std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(kPendingUploadsPollInterval)),
        true, [weak](ns::Timer&) {
            if (auto self = weak.lock())
                self->handleTimer();
        });
}

void OGQAccountMenuCollection::stopTimer()
{
    if (pendingUploadsTimer_)
        pendingUploadsTimer_->invalidate();
    pendingUploadsTimer_.reset();
    signOutPending_ = false;
}

void OGQAccountMenuCollection::handleTimer()
{
    // Signing out may close the settings and let go of this menu.
    auto self = shared_from_this();
    updateBackupState();
    auto data = settingsData();
    auto delegate = settingsDelegate();
    if (data && data->hasPendingUploads()) {
        if (delegate)
            delegate->updateSyncAssets();
        return;
    }
    if (signOutPending_) {
        signOutPending_ = false;
        if (delegate)
            delegate->signOut();
    }
    stopTimer();
}

void OGQAccountMenuCollection::updateBackupState()
{
    auto data = settingsData();
    if (!backupProgressCell_ || !data)
        return;
    if (!data->hasPendingUploads()) {
        backupProgressCell_->setBackupState(OGQBackupStateComplete);
        return;
    }
    const bool wifiOnly = !data->minimumNetworkStateForSynchronizingIsMobile();
    switch (networkState()) {
    case OGQNetwork::None:
        backupProgressCell_->setBackupState(OGQBackupStatePending);
        break;
    case OGQNetwork::WiFi:
        backupProgressCell_->setBackupState(OGQBackupStateInProgress);
        break;
    case OGQNetwork::Cellular:
        backupProgressCell_->setBackupState(wifiOnly ? OGQBackupStatePending : OGQBackupStateInProgress);
        break;
    default:
        break;
    }
}

void OGQAccountMenuCollection::updateSyncNetwork()
{
    auto data = settingsData();
    if (syncNetworkCell_ && data)
        syncNetworkCell_->setOn(!data->minimumNetworkStateForSynchronizingIsMobile());
}

void OGQAccountMenuCollection::updateStorageUsed()
{
    if (qjStorageCell_)
        qjStorageCell_->reloadAccountData();
}

void OGQAccountMenuCollection::updateClouds()
{
    if (syncLocationHeader_)
        syncLocationHeader_->reloadAccountData();
    if (qjStorageCell_)
        qjStorageCell_->reloadAccountData();
}

void OGQAccountMenuCollection::updateFolivoUser()
{
    if (folivoCell_)
        folivoCell_->reloadAccountData();
}

long OGQAccountMenuCollection::requiredNumberOfItemsInQJSection() const
{
    auto data = settingsData();
    return 2 + (data && data->cellularAvailable() ? 1 : 0);
}

long OGQAccountMenuCollection::collectionViewNumberOfItemsInSection(ui::CollectionView&, long section)
{
    switch (section) {
    case kProfileSection:
    case kSignOutSection:
        return 1;
    case kStorageSection:
        return requiredNumberOfItemsInQJSection();
    default:
        return 0;
    }
}

std::string OGQAccountMenuCollection::storageSectionTitle() const
{
    auto data = settingsData();
    auto cloud = data ? data->defaultCloud() : nullptr;
    const bool onePublic = data && data->clouds().size() == 1 && !(cloud && cloud->isPrivateCloud());
    return onePublic
               ? OGQLocalizeZString("$$$/OGQSettings/AccountMenuCollection/CirraneHeaderTitle=Storage")
               : OGQLocalizeZString("$$$/OGQSettings/AccountMenuCollection/SyncLocationHeaderTitle=Sync Location");
}

std::shared_ptr<ui::CollectionReusableView> OGQAccountMenuCollection::collectionViewViewForSupplementaryElementOfKind(
    ui::CollectionView& view, const std::string& kind, const ns::IndexPath& path)
{
    if (kind != ui::CollectionElementKindSectionHeader)
        return nullptr;
    auto data = settingsData();
    switch (path.section) {
    case kProfileSection: {
        auto header = std::dynamic_pointer_cast<OGQSettingsMenuFolivoHeader>(
            view.dequeueReusableSupplementaryViewOfKind(kind, OGQSettingsMenuFolivoHeader::identifier(), path));
        header->setTitle(OGQLocalizeZString("$$$/OGQSettings/AccountMenuCollection/FolivoHeaderTitle=Profile"));
        header->setTopDividerHidden(true);
        header->setAccentColor(accentOf(data));
        header->setDelegate(weak_from_this());
        return header;
    }
    case kStorageSection: {
        auto header = std::dynamic_pointer_cast<OGQSettingsMenuSyncLocationHeader>(
            view.dequeueReusableSupplementaryViewOfKind(kind, OGQSettingsMenuSyncLocationHeader::identifier(), path));
        header->setTitle(storageSectionTitle());
        header->setTopDividerHidden(false);
        header->setAccentColor(accentOf(data));
        header->setDelegate(weak_from_this());
        syncLocationHeader_ = header;
        return header;
    }
    default: {
        auto header = std::dynamic_pointer_cast<OGQSettingsMenuHeader>(
            view.dequeueReusableSupplementaryViewOfKind(kind, OGQSettingsMenuHeader::identifier(), path));
        header->setTopDividerHidden(true);
        return header;
    }
    }
}

std::shared_ptr<ui::CollectionViewCell>
OGQAccountMenuCollection::collectionViewCellForItemAtIndexPath(ui::CollectionView& view, const ns::IndexPath& path)
{
    auto data = settingsData();
    const double inset = OGQSettingsConstants::cellLeftInset();
    if (path.section == kProfileSection && path.item == 0) {
        folivoCell_ = std::dynamic_pointer_cast<OGQSettingsMenuFolivoCell>(
            view.dequeueReusableCellWithReuseIdentifier(OGQSettingsMenuFolivoCell::identifier(), path));
        folivoCell_->setAccessibilityLabel("AccountMenuFolivoCell");
        folivoCell_->setSettingsData(settingsDataReference());
        return folivoCell_;
    }
    if (path.section == kSignOutSection && path.item == 0) {
        voruzaIdCell_ = std::dynamic_pointer_cast<OGQSettingsMenuLabelCellBase>(
            view.dequeueReusableCellWithReuseIdentifier(OGQSettingsMenuLabelCellBase::identifier(), path));
        voruzaIdCell_->setAccessibilityLabel("AccountMenuVoruzaIdCell");
        voruzaIdCell_->setDividerIgnoresInset(true);
        voruzaIdCell_->setLeftInset(inset);
        voruzaIdCell_->setText(OGQLocalizeZString("$$$/OGQSettings/AccountMenuCollection/SignOut=Sign Out"));
        if (data)
            voruzaIdCell_->setTextColor(data->accentColor());
        return voruzaIdCell_;
    }
    if (path.section != kStorageSection || path.item < 0 || path.item >= requiredNumberOfItemsInQJSection())
        return nullptr;
    if (path.item == 0) {
        qjStorageCell_ = std::dynamic_pointer_cast<OGQSettingsMenuQJStorageCell>(
            view.dequeueReusableCellWithReuseIdentifier(OGQSettingsMenuQJStorageCell::identifier(), path));
        qjStorageCell_->setAccessibilityLabel("AccountMenuQJStorageCell");
        qjStorageCell_->setSettingsData(settingsDataReference());
        updateStorageUsed();
        return qjStorageCell_;
    }
    const bool switchRow = path.item == 1 && requiredNumberOfItemsInQJSection() == 3;
    if (switchRow) {
        syncNetworkCell_ = std::dynamic_pointer_cast<OGQSettingsMenuSwitchCell>(
            view.dequeueReusableCellWithReuseIdentifier(OGQSettingsMenuSwitchCell::identifier(), path));
        syncNetworkCell_->setText(
            OGQLocalizeZString("$$$/OGQSettings/AccountMenuCollection/OnlyBackupOnWiFi=Only Backup on WiFi"));
        std::weak_ptr<OGQAccountMenuCollection> weak = weak_from_this();
        syncNetworkCell_->setAction([weak](bool on) {
            auto self = weak.lock();
            if (auto delegate = self ? self->settingsDelegate() : nullptr)
                delegate->setMinimumNetworkStateForSynchronizingIsWifi(on);
        });
        syncNetworkCell_->setAccessibilityLabel("AccountMenuSyncNetworkCell");
        syncNetworkCell_->setAccentColor(accentOf(data));
        syncNetworkCell_->setLeftInset(inset);
        updateSyncNetwork();
        return syncNetworkCell_;
    }
    backupProgressCell_ = std::dynamic_pointer_cast<OGQSettingsMenuBackupProgressCell>(
        view.dequeueReusableCellWithReuseIdentifier(OGQSettingsMenuBackupProgressCell::identifier(), path));
    backupProgressCell_->setAccessibilityLabel("AccountMenuBackupProgress");
    backupProgressCell_->setAccentColor(accentOf(data));
    // The last row of its section: its divider runs the full width.
    backupProgressCell_->setDividerIgnoresInset(true);
    updateBackupState();
    return backupProgressCell_;
}

void OGQAccountMenuCollection::collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view,
                                                                      const ns::IndexPath& path)
{
    view.deselectItemAtIndexPath(path, false);
    if (path.section == kSignOutSection)
        startSignOutWorkflow();
}

std::optional<ui::Size> OGQAccountMenuCollection::collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& view,
                                                                                             ui::CollectionViewLayout&,
                                                                                             const ns::IndexPath& path)
{
    const double width = view.frame().width();
    switch (path.section) {
    case kProfileSection:
        if (path.item == 0)
            return ui::Size{width - OGQSettingsConstants::cellLeftInset(), OGQSettingsMenuFolivoCell::height()};
        break;
    case kStorageSection:
        if (path.item == 0)
            return ui::Size{width, OGQSettingsMenuQJStorageCell::height()};
        if (path.item > 0 && path.item < requiredNumberOfItemsInQJSection())
            return ui::Size{width, OGQSettingsConstants::labelCellHeight()};
        break;
    case kSignOutSection:
        if (path.item == 0)
            return ui::Size{width, OGQSettingsConstants::labelCellHeight()};
        break;
    default:
        break;
    }
    return ui::Size{};
}

std::optional<ui::EdgeInsets>
OGQAccountMenuCollection::collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                     long section)
{
    if (section == kProfileSection)
        return ui::EdgeInsets{0, OGQSettingsConstants::cellLeftInset(), 0, 0};
    return ui::EdgeInsets{};
}

std::optional<ui::Size>
OGQAccountMenuCollection::collectionViewLayoutReferenceSizeForHeaderInSection(ui::CollectionView& view,
                                                                              ui::CollectionViewLayout&, long section)
{
    if (section == kProfileSection || section == kStorageSection)
        return ui::Size{view.frame().width(), OGQSettingsConstants::headerHeight()};
    return ui::Size{};
}

void OGQAccountMenuCollection::profileEditDidCompleteWithUser(const std::shared_ptr<OGQFolivoUser>& user)
{
    if (auto delegate = settingsDelegate())
        delegate->profileEditDidCompleteWithFolivoUser(user);
}

std::vector<std::shared_ptr<VoruzaCloud>> OGQAccountMenuCollection::clouds()
{
    auto data = settingsData();
    return data ? data->clouds() : std::vector<std::shared_ptr<VoruzaCloud>>{};
}

void OGQAccountMenuCollection::didSelectCloud(const std::shared_ptr<VoruzaCloud>& cloud)
{
    auto data = settingsData();
    if (!cloud || !data)
        return;
    auto current = data->defaultCloud();
    if (current && current->GUID() == cloud->GUID())
        return;
    if (auto view = settingsView()) {
        auto hud = OGQHUDView::createWithFrame(view->bounds());
        hud->setAccentColor(data->accentColor());
        hud->setAlertText(OGQLocalizeZString("$$$/OGQSettings/CloudSelected/HUDText=Sync Location Changed"));
        view->addSubview(hud);
        std::weak_ptr<OGQHUDView> weakHud = hud;
        hud->showWithCompletionBlock([weakHud] {
            if (auto shown = weakHud.lock())
                shown->removeFromSuperview();
        });
    }
    if (auto delegate = settingsDelegate())
        delegate->setDefaultCloud(cloud);
}

void OGQAccountMenuCollection::startSignOutWorkflow()
{
    if (networkState() == OGQNetwork::None) {
        ui::AlertView::create(OGQLocalizeZString("$$$/OGQSettings/AccountMenuCollection/NoNetworkTitle=Signing In as "
                                                 "Another User Requires an Active Network Connection"),
                              "", {}, OGQSettingsConstants::alertPresenterOkButton(), {})
            ->show();
        return;
    }
    signOutAlert_ = ui::AlertView::create(
        OGQLocalizeZString("$$$/OGQSettings/AccountMenuCollection/SignOutAlertTitle=Switch Accounts"),
        OGQLocalizeZString(
            "$$$/OGQSettings/AccountMenuCollection/SignOutAlertMessage=Would you like to sign in\nas another user?"),
        weak_from_this(), "",
        {OGQSettingsConstants::alertPresenterYesButton(), OGQSettingsConstants::alertPresenterNoButton()});
    signOutAlert_->show();
}

void OGQAccountMenuCollection::alertViewClickedButtonAtIndex(ui::AlertView& alert, long index)
{
    if (&alert != signOutAlert_.get() || index != 0)
        return;
    auto self = shared_from_this();
    signOutAlert_.reset();
    auto data = settingsData();
    auto delegate = settingsDelegate();
    if (!data || !delegate)
        return;
    // Asked again: uploads may have become pending since the menu appeared (a drawing saved meanwhile), and a
    // sign-out now would drop them.
    if (!data->hasPendingUploads()) {
        stopTimer();
        delegate->signOut();
        return;
    }
    if (!pendingUploadsTimer_)
        startTimer();
    continueSignOutWhileUploading();
}

void OGQAccountMenuCollection::continueSignOutWhileUploading()
{
    auto data = settingsData();
    auto delegate = settingsDelegate();
    if (data->implementsShouldSignOutShowBackingUpView() && !data->shouldSignOutShowBackingUpView()) {
        stopTimer();
        delegate->signOut();
        return;
    }
    if (!data->minimumNetworkStateForSynchronizingIsMobile() && networkState() == OGQNetwork::Cellular) {
        ui::AlertView::create(
            OGQLocalizeZString("$$$/OGQSettings/AccountMenuCollection/NoBackupsTitle=Cannot Continue Backup"),
            OGQLocalizeZString("$$$/OGQSettings/AccountMenuCollection/NoBackupsMsg=Please connect to a WiFi network or "
                               "enable cellular use for backup."),
            {}, OGQSettingsConstants::alertPresenterOkButton(), {})
            ->show();
        return;
    }
    if (!delegate->implementsShowBackingUpViewWithCancelAction())
        return;
    signOutPending_ = true;
    std::weak_ptr<OGQAccountMenuCollection> weak = weak_from_this();
    delegate->showBackingUpViewWithCancelAction([weak] {
        if (auto self = weak.lock())
            self->signOutPending_ = false;
    });
}

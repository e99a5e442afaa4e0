#pragma once

#include "platform/ui/containers/AlertView.h"
#include "sharedui/rows/OGQSettingsMenuHeader.h"
#include "sharedui/base/OGQSettingsConstants.h"

#include <memory>
#include <string>

namespace ns {
class Timer;
}
class OGQSettingsMenuBackupProgressCell;
class OGQSettingsMenuFolivoCell;
class OGQSettingsMenuLabelCellBase;
class OGQSettingsMenuQJStorageCell;
class OGQSettingsMenuSwitchCell;

// The "My Account" menu (type 1): the portfolio profile, the storage or sync location with the backup rows, and
// "Sign Out". It follows the network state, and while uploads are pending and it shows it asks the host every
// 5 s, so the backup row stays current and a confirmed switch of users waits until the uploads are done.
class OGQAccountMenuCollection : public OGQSettingsMenuCollectionBase,
                                 public OGQSettingsMenuFolivoHeaderDelegate,
                                 public OGQSettingsMenuSyncLocationHeaderDelegate,
                                 public ui::AlertViewDelegate,
                                 public std::enable_shared_from_this<OGQAccountMenuCollection> {
public:
    static constexpr double kPendingUploadsPollInterval = 5;

    static std::shared_ptr<OGQAccountMenuCollection> init();
    ~OGQAccountMenuCollection() override;

    long menuType() const override { return 1; }
    std::string menuTitle() const override;
    // Rows belong to one collection view: another view drops the cached rows (the header stays).
    void setCurrentlyAssociatedCollectionView(std::weak_ptr<ui::CollectionView> view) override;
    void willAppear() override;
    void willDisappear() override { stopTimer(); }

    void reloadAccountData();
    void updateBackupState();
    void updateSyncNetwork();
    void updateStorageUsed();
    void updateClouds();
    void updateFolivoUser();
    long requiredNumberOfItemsInQJSection() const;
    void startSignOutWorkflow();
    // Forgets the timer and any sign-out that waited for it.
    void stopTimer();
    void handleTimer();
    bool isSignOutPending() const { return signOutPending_; }
    bool isTimerRunning() const { return pendingUploadsTimer_ != nullptr; }
    const std::shared_ptr<ui::AlertView>& signOutAlert() const { return signOutAlert_; }

    // The rows and header handed out last, for the updates above.
    const std::shared_ptr<OGQSettingsMenuFolivoCell>& folivoCell() const { return folivoCell_; }
    const std::shared_ptr<OGQSettingsMenuLabelCellBase>& voruzaIdCell() const { return voruzaIdCell_; }
    const std::shared_ptr<OGQSettingsMenuQJStorageCell>& qjStorageCell() const { return qjStorageCell_; }
    const std::shared_ptr<OGQSettingsMenuSwitchCell>& syncNetworkCell() const { return syncNetworkCell_; }
    const std::shared_ptr<OGQSettingsMenuBackupProgressCell>& backupProgressCell() const { return backupProgressCell_; }
    const std::shared_ptr<OGQSettingsMenuSyncLocationHeader>& syncLocationHeader() const { return syncLocationHeader_; }

    long numberOfSectionsInCollectionView(ui::CollectionView&) override { return 3; }
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long section) override;
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                 const ns::IndexPath& path) override;
    std::shared_ptr<ui::CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(ui::CollectionView& view, const std::string& kind,
                                                    const ns::IndexPath& path) override;
    void collectionViewDidSelectItemAtIndexPath(ui::CollectionView& view, const ns::IndexPath& path) override;
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView& view,
                                                                       ui::CollectionViewLayout&,
                                                                       const ns::IndexPath& path) override;
    std::optional<ui::EdgeInsets>
    collectionViewLayoutInsetForSectionAtIndex(ui::CollectionView&, ui::CollectionViewLayout&, long section) override;
    std::optional<ui::Size> collectionViewLayoutReferenceSizeForHeaderInSection(ui::CollectionView& view,
                                                                                ui::CollectionViewLayout&,
                                                                                long section) override;

    void profileEditDidCompleteWithUser(const std::shared_ptr<OGQFolivoUser>& user) override;
    std::vector<std::shared_ptr<VoruzaCloud>> clouds() override;
    // Another cloud than the default: "Sync Location Changed" over the panel, then the host's setDefaultCloud.
    void didSelectCloud(const std::shared_ptr<VoruzaCloud>& cloud) override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, long index) override;

    OGQAccountMenuCollection() = default;

private:
    void addObservers();
    void removeObservers();
    void startTimer();
    void continueSignOutWhileUploading();
    std::string storageSectionTitle() const;

    std::shared_ptr<OGQSettingsMenuFolivoCell> folivoCell_;
    std::shared_ptr<OGQSettingsMenuLabelCellBase> voruzaIdCell_;
    std::shared_ptr<OGQSettingsMenuQJStorageCell> qjStorageCell_;
    std::shared_ptr<OGQSettingsMenuSwitchCell> syncNetworkCell_;
    std::shared_ptr<OGQSettingsMenuBackupProgressCell> backupProgressCell_;
    std::shared_ptr<OGQSettingsMenuSyncLocationHeader> syncLocationHeader_;
    bool signOutPending_ = false;
    std::shared_ptr<ui::AlertView> signOutAlert_;
    std::shared_ptr<ns::Timer> pendingUploadsTimer_;
};

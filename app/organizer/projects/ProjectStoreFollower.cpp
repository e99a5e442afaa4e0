/*
 * Holds the model's root collection and turns its added and removed notices into index callbacks.
 * Nothing here watches the model itself, so the owner calls followCurrent or followCurrentInto
 * when the store may have changed.
 */
#include "app/organizer/projects/ProjectStoreFollower.h"

#include "app/model/Model.h"
#include "kit/assets/TWKAssetContext.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "kit/assets/TWKCollectionAsset.h"
#include "platform/ui/lists/CollectionView.h"

namespace {

std::shared_ptr<TWKCollectionAsset> currentRootCollection()
{
    auto model = Model::instance();
    auto context = model ? TWKAssetContextBehind(model->assetContext()) : nullptr;
    return context ? context->rootCollection() : nullptr;
}

long noticeIndex(const ns::Notification& notice)
{
    return notice.userInfo ? long(notice.userInfo->objectForKey(kTWKAssetIndexKey).unsignedValue()) : -1;
}

} // namespace

ProjectStoreFollower::ProjectStoreFollower(IndexHandler added, IndexHandler removed)
    : added_(std::move(added)), removed_(std::move(removed))
{
}

// The collection is shared and may live on, while its handlers capture this object.
ProjectStoreFollower::~ProjectStoreFollower()
{
    forget();
}

bool ProjectStoreFollower::followCurrent()
{
    auto root = currentRootCollection();
    // Two missing collections also count as equal, so having no store before and after reports no
    // change. Losing a store does report one, and projectCount then gives 0.
    if (root == collection_)
        return false;
    // Has to come before the assignment, since it unregisters from whatever collection_ holds at
    // that moment.
    forget();
    collection_ = std::move(root);
    observe();
    return true;
}

bool ProjectStoreFollower::followCurrentInto(ui::CollectionView& view)
{
    if (!followCurrent())
        return false;
    if (auto layout = view.collectionViewLayout())
        layout->invalidateLayout();
    view.reloadData();
    return true;
}

long ProjectStoreFollower::projectCount() const
{
    return collection_ ? long(collection_->assetCount()) : 0;
}

// Every notice registered here needs its counterpart in forget, which removes them by name.
void ProjectStoreFollower::observe()
{
    if (!collection_)
        return;
    collection_->addObserver(
        this, [this](const ns::Notification& notice) { added_(noticeIndex(notice)); }, kTWKAssetAddedNotification);
    collection_->addObserver(
        this, [this](const ns::Notification& notice) { removed_(noticeIndex(notice)); }, kTWKAssetRemovedNotification);
}

void ProjectStoreFollower::forget()
{
    if (!collection_)
        return;
    collection_->removeObserver(this, kTWKAssetAddedNotification);
    collection_->removeObserver(this, kTWKAssetRemovedNotification);
}

/*
 * Runs two independent requests, the copy and the add, and folds their answers into one outcome.
 * start() sends the copy at once and goes through addWhenSynced() to sendAdd(). Each answer fills
 * copied_ or added_ and calls finish(), which decides whether the outcome is settled.
 */
#include "ui/market/browser/VoruzaMarketAssetSave.h"

#include "model/network/VoruzaCloud.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/library/VoruzaLibraryManager.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/Timer.h"
#include "ui/assets/VoruzaAssetBrowser.h"
#include "ui/market/browser/VoruzaMarketAsset.h"
#include "ui/market/browser/VoruzaMarketSession.h"

namespace {
constexpr VoruzaCloudServiceType kMarketService = 2;
} // namespace

std::shared_ptr<VoruzaMarketAssetSave> VoruzaMarketAssetSave::start(std::shared_ptr<VoruzaMarketAsset> asset,
                                                                    std::string libraryId,
                                                                    std::shared_ptr<VoruzaCloud> cloud,
                                                                    ErrorHandler onError, Finished onFinished)
{
    std::shared_ptr<VoruzaMarketAssetSave> save(new VoruzaMarketAssetSave());
    save->asset_ = std::move(asset);
    save->libraryId_ = std::move(libraryId);
    save->cloud_ = std::move(cloud);
    save->onError_ = std::move(onError);
    save->onFinished_ = std::move(onFinished);
    // With no asset, Failed is told before start() returns, and onError is not called.
    if (!save->asset_) {
        save->copied_ = false;
        save->finish();
        return save;
    }
    // The blocks keep the save alive until its answers are in.
    (void)save->asset_->copyAssetWithRequestPriority(
        kCopyPriority,
        [save](const ns::DictionaryPtr&) {
            save->copied_ = true;
            save->finish();
        },
        [save](const ns::ErrorPtr& error) {
            save->failed(error, save->copied_);
        }); // the copy runs on its own; its blocks carry the outcome
    save->addWhenSynced(kSyncPauses);
    return save;
}

void VoruzaMarketAssetSave::addWhenSynced(int pausesLeft)
{
    // With 50 pauses of 100 ms the add waits about 5 seconds: the count falls from 50 to 0, and at
    // 0 the add goes even if the sync still runs. Without a manager there is no wait.
    auto manager = VoruzaLibraryManager::sharedInstance();
    // A read after the last pause too: the add goes once the sync ended or the pauses ran out.
    if (!manager || !manager->getSyncStatus().isSyncing() || pausesLeft <= 0) {
        sendAdd();
        return;
    }
    auto save = shared_from_this();
    // The block holds the save while wait_ holds the timer; the reset on firing ends that circle
    // before the next round may set a new timer.
    wait_ = ns::Timer::scheduledTimer(kSyncPause, false, [save, pausesLeft](ns::Timer&) {
        save->wait_.reset();
        save->addWhenSynced(pausesLeft - 1);
    });
}

void VoruzaMarketAssetSave::sendAdd()
{
    auto session =
        cloud_ ? std::dynamic_pointer_cast<VoruzaMarketSession>(cloud_->sessionForService(kMarketService)) : nullptr;
    // A missing cloud, session or asset id counts as a failed add. This can happen inside start(),
    // so the handlers may run before the caller has the returned save.
    if (!session || !asset_->assetID()) {
        failed(VoruzaStorageErrorUtils::ErrorWithCode(2, VoruzaAssetErrorDomain,
                                                      std::optional<std::string>("The market is not reachable.")),
               added_);
        return;
    }
    auto save = shared_from_this();
    (void)session->addAsset(
        *asset_->assetID(), libraryId_, 0, ns::OperationQueue::mainQueue(),
        [save] {
            save->added_ = true;
            save->finish();
        },
        [save](const ns::ErrorPtr& error) {
            save->failed(error, save->added_);
        }); // the request runs on its own; its blocks carry the outcome
}

void VoruzaMarketAssetSave::failed(const ns::ErrorPtr& error, std::optional<bool>& part)
{
    // part is copied_ or added_, and must be false before finish() reads it. Two failures give two
    // errors but one Failed.
    part = false;
    if (onError_)
        onError_(error);
    finish();
}

void VoruzaMarketAssetSave::finish()
{
    // A failure settles at once; a success waits for the other answer.
    const bool failure = copied_ == false || added_ == false;
    // An empty optional does not equal false, so an open answer is no failure, and copied_ &&
    // added_ asks whether both hold a value. With copied_ true and the add open this returns; once
    // added_ is true too, Saved is told.
    if (told_ || (!failure && !(copied_ && added_)))
        return;
    // Set before the callback, so a late answer or a call back into the save cannot tell a second
    // outcome.
    told_ = true;
    if (onFinished_)
        onFinished_(failure ? Outcome::Failed : Outcome::Saved);
}

#include "ui/market/browser/VoruzaMarketAsset.h"

#include "model/assets/VoruzaAssetAsyncRequest.h"
#include "model/network/VoruzaCloud.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/dates/DateFormatter.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/objects/Progress.h"
#include "ui/market/browser/VoruzaMarketCategory.h"
#include "ui/market/browser/VoruzaMarketCreator.h"
#include "ui/market/browser/VoruzaMarketRecordSupport.h"
#include "ui/market/browser/VoruzaMarketSession.h"

#include <atomic>

using voruza::market::member;
using voruza::market::text;

namespace {

std::optional<ns::Date> dateOf(const ns::DictionaryPtr& data, const char* key)
{
    return VoruzaMarketAsset::convertStringToDate(member(data, {key}));
}

cg::Size sizeOf(const ns::DictionaryPtr& entry)
{
    return {double(voruza::market::integer(member(entry, {"width"}))),
            double(voruza::market::integer(member(entry, {"height"})))};
}

ns::ErrorPtr assetError(const std::string& details)
{
    return VoruzaStorageErrorUtils::ErrorWithCode(2, VoruzaAssetErrorDomain, std::optional<std::string>(details));
}

std::shared_ptr<VoruzaMarketSession> marketSessionOf(const std::shared_ptr<VoruzaCloud>& cloud)
{
    return cloud ? std::dynamic_pointer_cast<VoruzaMarketSession>(
                       cloud->sessionForService(VoruzaMarketSession::kServiceType))
                 : nullptr;
}

void failWithoutSession(const VoruzaMarketAsset::ErrorBlock& onError)
{
    if (onError)
        voruza::market::onMain([onError] { onError(voruza::market::networkError(9, "Voruza cloud not specified.")); });
}

} // namespace

// One observation of one request's progress, ended exactly once.
struct VoruzaMarketAsset::Observation {
    std::shared_ptr<ns::Progress> progress;
    std::atomic<bool> ended{false};
    // Read and written on the main thread: whether the block has heard of the progress.
    bool told = false;
};

VoruzaMarketAsset::VoruzaMarketAsset(const ns::DictionaryPtr& data, std::shared_ptr<VoruzaCloud> cloud)
    : cloud_(std::move(cloud))
{
    assetID_ = text(member(data, {"id"}));
    title_ = text(member(data, {"title"}));
    label_ = text(member(data, {"label"}));
    nativeMimeType_ = text(member(data, {"type"}));
    tags_ = member(data, {"tags"}).array();
    fileSize_ = voruza::market::integer(member(data, {"size"}));
    dateCreated_ = dateOf(data, "created");
    datePublished_ = dateOf(data, "published");
    featured_ = dateOf(data, "featured");
    href_ = text(member(data, {"_links", "self", "href"}));
    supportedMimeTypes_ = member(data, {"_links", "download", "types"}).array();
    renditions_ = member(data, {"_links", "renditions"}).array();
    if (renditions_) {
        for (const ns::Value& value : *renditions_) {
            auto entry = value.dictionary();
            const auto name = text(member(entry, {"name"}));
            if (!name)
                continue;
            if (*name == "thumb") {
                hrefThumbnail_ = text(member(entry, {"href"}));
                thumbnailDimensions_ = sizeOf(entry);
            } else if (*name == "preview") {
                hrefPreview_ = text(member(entry, {"href"}));
                previewDimensions_ = sizeOf(entry);
            } else if (*name == "custom") {
                hrefCustom_ = text(member(entry, {"href"}));
            }
        }
    }
    dimensions_ = {double(float(voruza::market::real(member(data, {"width"})))),
                   double(float(voruza::market::real(member(data, {"height"}))))};
    if (dimensions_.width == 0 || dimensions_.height == 0)
        dimensions_ = previewDimensions_;
    if (auto creators = member(data, {"_embedded", "creators"}).array(); creators && !creators->empty())
        creator_ = VoruzaMarketCreator::initWithData((*creators)[0].dictionary(), cloud_);
    category_ = VoruzaMarketCategory::initWithData(member(data, {"_embedded", "category"}).dictionary());
}

VoruzaMarketAsset::~VoruzaMarketAsset() = default;

VoruzaMarketAsset::Assets VoruzaMarketAsset::assetsFromReply(const ns::DictionaryPtr& reply,
                                                             const std::shared_ptr<VoruzaCloud>& cloud)
{
    Assets assets;
    if (auto list = member(reply, {"_embedded", "assets"}).array())
        for (const ns::Value& entry : *list)
            assets.push_back(initWithData(entry.dictionary(), cloud));
    return assets;
}

std::shared_ptr<VoruzaMarketSession> VoruzaMarketAsset::session() const
{
    return marketSessionOf(cloud_);
}

// Dates.

ns::DateFormatter& VoruzaMarketAsset::dateInputFormatter()
{
    static ns::DateFormatter* formatter = [] {
        auto* made = new ns::DateFormatter; // kept for the process, as the date rule asks
        made->setLocale("en_US_POSIX");
        made->setTimeZone("GMT");
        return made;
    }();
    return *formatter;
}

std::optional<ns::Date> VoruzaMarketAsset::convertStringToDate(const ns::Value& value)
{
    const std::string* string = value.string();
    if (!string)
        return std::nullopt;
    static const std::string fractional = "yyyy'-'MM'-'dd'T'HH':'mm':'ss.SSSZ";
    static const std::string literalZ = "yyyy'-'MM'-'dd'T'HH':'mm':'ss'Z'";
    ns::DateFormatter& formatter = dateInputFormatter();
    // The two patterns match different texts (with and without a fraction), so trying the one set last first
    // changes no result; a page of dates in one form then never makes the formatter anew.
    const bool literalFirst = formatter.dateFormat() == literalZ;
    for (const std::string* pattern :
         {literalFirst ? &literalZ : &fractional, literalFirst ? &fractional : &literalZ}) {
        if (formatter.dateFormat() != *pattern)
            formatter.setDateFormat(*pattern);
        if (auto date = formatter.dateFromString(*string))
            return date;
    }
    return std::nullopt;
}

const std::string& VoruzaMarketAsset::pathToCachesDirectory()
{
    static const std::string path = ns::FileManager::defaultManager()->cachesDirectory();
    return path;
}

// Pages.

void VoruzaMarketAsset::assetsForNextPage(const Text& nextPage, long withPriority, const Text& forQuery,
                                          VoruzaMarketAssetSortType forSortType, const Text& forCreator,
                                          const Ids& forCategories, const Ids& forSubCategories,
                                          ProgressBlock onProgress, PageCompletion onCompletion,
                                          CancellationBlock onCancellation, ErrorBlock onError)
{
    assetsForNextPage(nextPage, withPriority, forQuery, forSortType, forCreator, forCategories, forSubCategories,
                      nullptr, std::move(onProgress), std::move(onCompletion), std::move(onCancellation),
                      std::move(onError));
}

void VoruzaMarketAsset::assetsForNextPage(const Text& nextPage, long withPriority, const Text& forQuery,
                                          VoruzaMarketAssetSortType forSortType, const Text& forCreator,
                                          const Ids& forCategories, const Ids& forSubCategories,
                                          const std::shared_ptr<VoruzaCloud>& inCloud, ProgressBlock,
                                          PageCompletion onCompletion, CancellationBlock, ErrorBlock onError)
{
    std::shared_ptr<VoruzaCloud> cloud = inCloud ? inCloud : VoruzaCloudManager::sharedManager()->defaultCloud();
    if (!cloud)
        return; // no market to ask, and nobody to tell
    auto market = marketSessionOf(cloud);
    if (!market) {
        failWithoutSession(onError);
        return;
    }
    auto reply = [cloud, onCompletion](const ns::DictionaryPtr& answer) {
        Text next = text(member(answer, {"_links", "next", "href"}));
        Assets assets = assetsFromReply(answer, cloud);
        if (onCompletion)
            voruza::market::onMain([onCompletion, assets, next] { onCompletion(assets, next); });
    };
    auto failure = [onError](const ns::ErrorPtr& error) {
        if (onError)
            voruza::market::onMain([onError, error] { onError(error); });
    };
    auto main = ns::OperationQueue::mainQueue();
    // The page query hands back no handle: it cannot be cancelled.
    if (forSortType == VoruzaMarketAssetSortType::Downloaded) {
        if (nextPage)
            (void)market->getDownLoadedAssetsForLink(*nextPage, withPriority, main, reply, failure);
        else
            (void)market->getDownLoadedAssetsForPage(std::nullopt, kPageSize, withPriority, main, reply, failure);
        return;
    }
    if (nextPage)
        (void)market->getAssetsForLink(*nextPage, withPriority, main, reply, failure);
    else
        (void)market->getAssets(withPriority, 1, kPageSize, forQuery, forSortType, std::nullopt, forCreator, {},
                                forCategories, forSubCategories, main, reply, failure);
}

void VoruzaMarketAsset::similarAssetsForPage(std::int64_t, std::int64_t, long, ProgressBlock, PageCompletion,
                                             CancellationBlock, ErrorBlock)
{
}

// Copy and downloads.

VoruzaMarketAsset::AsyncRequestPtr
VoruzaMarketAsset::copyAssetWithRequestPriority(long priority, CopyCompletion onCompletion, ErrorBlock onError)
{
    auto market = session();
    if (!market) {
        failWithoutSession(onError);
        return VoruzaAssetAsyncRequest::initWithRequest(nullptr);
    }
    auto request = market->copyAssetContent(
        assetID_.value_or(""), priority, ns::OperationQueue::mainQueue(),
        [onCompletion](const ns::DictionaryPtr& reply) {
            if (onCompletion && reply)
                voruza::market::onMain([onCompletion, reply] { onCompletion(reply); });
        },
        [onError](const ns::ErrorPtr& error) {
            if (onError && error)
                voruza::market::onMain([onError, error] { onError(error); });
        });
    return VoruzaAssetAsyncRequest::initWithRequest(request);
}

VoruzaMarketAsset::AsyncRequestPtr VoruzaMarketAsset::runInSlot(SlotKind kind, const Start& start,
                                                                ProgressBlock onProgress, End onEnd)
{
    auto market = session();
    if (!market) {
        voruza::market::onMain(
            [onEnd] { onEnd(voruza::market::networkError(9, "Voruza cloud not specified."), std::nullopt); });
        return nullptr;
    }
    // The request and its observation are known once the session returns; the answer comes later, on the main
    // queue, or at once when nothing could be sent.
    struct Pending {
        RequestPtr request;
        std::shared_ptr<Observation> observation;
        bool started = false;
        std::optional<std::pair<ns::ErrorPtr, std::optional<ns::Data>>> early;
    };
    auto pending = std::make_shared<Pending>();
    auto self = shared_from_this();
    Finish finish = [self, kind, pending, onEnd](const ns::ErrorPtr& error, const std::optional<ns::Data>& data) {
        if (!pending->started) {
            pending->early.emplace(error, data);
            return;
        }
        const Ending ending = self->endSlot(kind, pending->request, pending->observation);
        // A request cancelled as it ended is a cancel, whatever arrived.
        if (ending == Ending::Cancelled && !VoruzaNetworkError::isCancelError(error))
            onEnd(voruza::market::networkError(4, "The request was cancelled."), std::nullopt);
        else
            onEnd(error, error ? std::nullopt : data);
    };
    pending->request = start(*market, finish);
    pending->observation = beginSlot(kind, pending->request, std::move(onProgress));
    pending->started = true;
    if (pending->early)
        finish(pending->early->first, pending->early->second);
    return VoruzaAssetAsyncRequest::initWithRequest(pending->request);
}

VoruzaMarketAsset::AsyncRequestPtr VoruzaMarketAsset::startDownload(const std::string& path, long priority,
                                                                    const std::string& mimeType,
                                                                    ProgressBlock onProgress,
                                                                    std::function<void(const ns::ErrorPtr&)> onEnd)
{
    const std::string id = assetID_.value_or("");
    return runInSlot(
        SlotKind::Download,
        [id, path, mimeType, priority](VoruzaMarketSession& market, const Finish& finish) {
            return market.contentForAsset(
                id, path, mimeType, priority, ns::OperationQueue::mainQueue(),
                [finish] { finish(nullptr, std::nullopt); },
                [finish](const ns::ErrorPtr& error) {
                    finish(error ? error : assetError("The download failed."), std::nullopt);
                });
        },
        std::move(onProgress), [onEnd](const ns::ErrorPtr& error, const std::optional<ns::Data>&) { onEnd(error); });
}

VoruzaMarketAsset::AsyncRequestPtr VoruzaMarketAsset::download(long priority, const std::string& withMimeType,
                                                               ProgressBlock onProgress, DataCompletion onCompletion,
                                                               CancellationBlock onCancellation, ErrorBlock onError)
{
    auto files = ns::FileManager::defaultManager();
    ns::ErrorPtr error;
    // Made exclusively, so no other download in flight can share it.
    const std::string path = files->makeTemporaryFile("qjkit", "tmp", &error);
    if (path.empty()) {
        if (onError)
            voruza::market::onMain([onError, error] { onError(error); });
        return nullptr;
    }
    return startDownload(
        path, priority, withMimeType, std::move(onProgress),
        [files, path, onCompletion, onCancellation, onError](const ns::ErrorPtr& error) {
            std::optional<ns::Data> data;
            if (!error)
                data = ns::Data::dataWithContentsOfFile(path);
            // The file is ours alone and goes in every outcome; one left behind is only space.
            (void)files->removeItemAtPath(path);
            // The kit's test also finds a cancel wrapped under another error, as one made before the request
            // started can arrive.
            if (VoruzaNetworkError::isCancelError(error)) {
                if (onCancellation)
                    voruza::market::onMain(onCancellation);
                return;
            }
            ns::ErrorPtr failure = error ? error
                                   : (!data || data->empty())
                                       ? assetError("Download file does not return a valid file object.")
                                       : nullptr;
            if (failure) {
                if (onError)
                    voruza::market::onMain([onError, failure] { onError(failure); });
            } else if (onCompletion) {
                voruza::market::onMain([onCompletion, bytes = std::move(*data)] { onCompletion(bytes); });
            }
        });
}

VoruzaMarketAsset::AsyncRequestPtr VoruzaMarketAsset::downloadToPath(const Text& filePath, long withPriority,
                                                                     const Text& mimeType, ProgressBlock onProgress,
                                                                     PathCompletion completion,
                                                                     CancellationBlock cancellation, ErrorBlock error)
{
    if (!filePath)
        throw ns::InvalidArgumentException("Argument 'filePath' must not be nil.");
    if (!mimeType)
        throw ns::InvalidArgumentException("Argument 'mimeType' must not be nil.");
    auto self = shared_from_this();
    return startDownload(*filePath, withPriority, *mimeType, std::move(onProgress),
                         [self, completion, cancellation, error](const ns::ErrorPtr& failure) {
                             if (VoruzaNetworkError::isCancelError(failure)) {
                                 if (cancellation)
                                     voruza::market::onMain(cancellation);
                             } else if (failure) {
                                 if (error)
                                     voruza::market::onMain([error, failure] { error(failure); });
                             } else if (completion) {
                                 voruza::market::onMain([completion, self] { completion(self); });
                             }
                         });
}

void VoruzaMarketAsset::cancelDownloadRequest()
{
    cancelSlot(SlotKind::Download);
}

// Slots and progress.

std::shared_ptr<VoruzaMarketAsset::Observation> VoruzaMarketAsset::beginSlot(SlotKind kind, const RequestPtr& request,
                                                                             ProgressBlock progressBlock)
{
    if (!request)
        return nullptr;
    std::shared_ptr<Observation> observation;
    if (progressBlock && request->progress()) {
        observation = std::make_shared<Observation>();
        observation->progress = request->progress();
    }
    {
        std::lock_guard lock(slotsMutex_);
        slots_[int(kind)] = Slot{request, std::move(progressBlock), observation};
    }
    if (observation)
        observeProgress(this, kind, observation->progress);
    return observation;
}

void VoruzaMarketAsset::addObserver(const void* observer, const std::shared_ptr<ns::Progress>& forProgress)
{
    if (!forProgress)
        return;
    // The slot whose request carries this progress hears of it.
    SlotKind kind = SlotKind::Rendition;
    {
        std::lock_guard lock(slotsMutex_);
        const RequestPtr& download = slots_[int(SlotKind::Download)].request;
        if (download && download->progress() == forProgress)
            kind = SlotKind::Download;
    }
    observeProgress(observer, kind, forProgress);
}

void VoruzaMarketAsset::observeProgress(const void* observer, SlotKind kind,
                                        const std::shared_ptr<ns::Progress>& progress)
{
    std::weak_ptr<VoruzaMarketAsset> weak = weak_from_this();
    std::weak_ptr<ns::Progress> observed = progress;
    progress->addObserver(observer, "fractionCompleted", [weak, kind, observed](const std::string&, ns::Object&) {
        if (auto self = weak.lock())
            self->progressChanged(kind, observed.lock());
    });
}

void VoruzaMarketAsset::removeObserver(const void* observer, const std::shared_ptr<ns::Progress>& forProgress)
{
    if (!forProgress)
        return;
    std::lock_guard lock(progressLock_);
    forProgress->removeObserver(observer, "fractionCompleted");
}

void VoruzaMarketAsset::progressChanged(SlotKind kind, const std::shared_ptr<ns::Progress>& progress)
{
    if (!progress)
        return;
    // Changes come on the HTTP layer's threads; the block and the fraction are read on the main thread.
    std::weak_ptr<VoruzaMarketAsset> weak = weak_from_this();
    ns::OperationQueue::mainQueue()->addOperationWithBlock([weak, kind, progress] {
        auto self = weak.lock();
        if (!self)
            return;
        ProgressBlock block;
        {
            std::lock_guard lock(self->slotsMutex_);
            const Slot& slot = self->slots_[int(kind)];
            block = slot.progressBlock;
            if (block && slot.observation)
                slot.observation->told = true;
        }
        if (block)
            block(progress->fractionCompleted());
    });
}

void VoruzaMarketAsset::endObservation(const std::shared_ptr<Observation>& observation)
{
    if (observation && !observation->ended.exchange(true))
        removeObserver(this, observation->progress);
}

VoruzaMarketAsset::Ending VoruzaMarketAsset::endSlot(SlotKind kind, const RequestPtr& request,
                                                     const std::shared_ptr<Observation>& observation)
{
    endObservation(observation);
    ProgressBlock untold;
    {
        std::lock_guard lock(slotsMutex_);
        // A later request of the kind keeps its place.
        if (request && slots_[int(kind)].request == request) {
            if (kind == SlotKind::Download && observation && !observation->told)
                untold = slots_[int(kind)].progressBlock;
            slots_[int(kind)] = Slot{};
        }
    }
    const bool cancelled =
        request && (request->isCancelled() || (request->progress() && request->progress()->isCancelled()));
    // A download that moved before its observation began told nobody: its block hears where it stood before the
    // end does. Downloads only: a rendition's block is a grid cell's, whose reports stay as they came.
    if (untold && !cancelled && observation->progress->fractionCompleted() > 0)
        untold(observation->progress->fractionCompleted());
    return cancelled ? Ending::Cancelled : Ending::Deliver;
}

void VoruzaMarketAsset::cancelSlot(SlotKind kind)
{
    Slot slot;
    {
        std::lock_guard lock(slotsMutex_);
        slot = slots_[int(kind)];
    }
    if (!slot.request)
        return;
    endObservation(slot.observation);
    if (slot.request->progress())
        slot.request->progress()->cancel();
}

VoruzaMarketAsset::RequestPtr VoruzaMarketAsset::renditionRequest() const
{
    std::lock_guard lock(slotsMutex_);
    return slots_[int(SlotKind::Rendition)].request;
}

VoruzaMarketAsset::RequestPtr VoruzaMarketAsset::downloadRequest() const
{
    std::lock_guard lock(slotsMutex_);
    return slots_[int(SlotKind::Download)].request;
}

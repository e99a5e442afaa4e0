#include "model/storage/dcx/transfer/VoruzaDCXCompositeXfer.h"

#include "model/network/base/VoruzaNetworkCompositeRequest.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/dcx/manifest/VoruzaDCXComponent.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/objects/Progress.h"

#include <filesystem>

std::shared_ptr<ns::OperationQueue> VoruzaDCXCompositeXfer::transferQueue()
{
    static const std::shared_ptr<ns::OperationQueue> queue = [] {
        auto q = ns::OperationQueue::create();
        q->setMaxConcurrentOperationCount(kTransferQueueWidth);
        return q;
    }();
    return queue;
}

std::recursive_mutex& VoruzaDCXCompositeXfer::accessLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::optional<std::int64_t> VoruzaDCXCompositeXfer::getResourceContentLength(const std::optional<std::string>& path,
                                                                             const VoruzaDCXComponent& forComponent,
                                                                             const VoruzaDCXComposite& ofComposite)
{
    if (!path)
        return std::nullopt;
    if (ofComposite.localComponentAssetsAreImmutable()) {
        auto length = forComponent.length();
        if (length.isNumber() && !length.isBool())
            return length.integerValue();
    }
    std::error_code ec;
    auto size = std::filesystem::file_size(*path, ec);
    if (ec)
        return std::nullopt;
    return static_cast<std::int64_t>(size);
}

std::shared_ptr<VoruzaNetworkHTTPRequest>
VoruzaDCXCompositeXfer::accountTransfer(const std::shared_ptr<VoruzaNetworkCompositeRequest>& compositeRequest,
                                        std::optional<std::int64_t> byteLength,
                                        const std::function<std::shared_ptr<VoruzaNetworkHTTPRequest>()>& start)
{
    std::int64_t units = byteLength.value_or(0) + kProgressCompletionFudge;
    auto progress = compositeRequest ? compositeRequest->progress() : nullptr;
    if (progress) {
        if (progress->totalUnitCount() < 0) {
            progress->setTotalUnitCount(units);
            progress->setCompletedUnitCount(0);
        } else {
            progress->setTotalUnitCount(progress->totalUnitCount() + units);
        }
        progress->becomeCurrentWithPendingUnitCount(units);
    }
    auto request = start();
    if (progress)
        progress->resignCurrent();
    if (request && compositeRequest) {
        std::lock_guard lock(accessLock());
        compositeRequest->addComponentRequest(request);
    }
    return request;
}

ns::ErrorPtr VoruzaDCXCompositeXfer::combinedError(const std::vector<ns::ErrorPtr>& errors)
{
    if (errors.empty() || !errors.front())
        return nullptr;
    const auto& first = errors.front();
    const auto& domain = first->domain();
    bool kitDomain =
        domain == VoruzaAssetErrorDomain || domain == VoruzaDCXErrorDomain || domain == VoruzaNetworkErrorDomain;
    constexpr long kAssetUnexpectedResponse = 2;
    auto info = first->userInfo() ? first->userInfo()->deepCopy() : ns::Dictionary::create();
    if (errors.size() > 1) {
        auto others = ns::Array::create();
        for (std::size_t i = 1; i < errors.size(); ++i)
            if (errors[i])
                others->addObject(ns::Value(errors[i]));
        info->setObject(others, VoruzaErrorOtherErrorsKey);
    }
    return ns::Error::create(kitDomain ? domain : std::string(VoruzaAssetErrorDomain),
                             kitDomain ? first->code() : kAssetUnexpectedResponse, info);
}

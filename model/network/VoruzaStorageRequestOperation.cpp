#include "model/network/VoruzaStorageRequestOperation.h"

#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "platform/foundation/objects/Progress.h"
#include "platform/foundation/objects/UUID.h"

#include <utility>

std::shared_ptr<VoruzaStorageRequestOperation> VoruzaStorageRequestOperation::create()
{
    return std::make_shared<VoruzaStorageRequestOperation>();
}

VoruzaStorageRequestOperation::VoruzaStorageRequestOperation() : id_(ns::UUID::create().UUIDString())
{
    originalId_ = id_;
}

void VoruzaStorageRequestOperation::main()
{
    std::function<void(VoruzaStorageRequestOperation&)> block;
    {
        std::lock_guard lock(fieldsMutex_);
        block = invocationBlock_;
    }
    if (block)
        block(*this);
    // Run once; a retry runs a copy. The block may hold what holds this operation.
    std::lock_guard lock(fieldsMutex_);
    invocationBlock_ = nullptr;
}

void VoruzaStorageRequestOperation::notifyRequesterOfResponse(const ResponsePtr& response)
{
    if (notified_.exchange(true))
        return;
    std::function<void(const ResponsePtr&)> block;
    {
        // Released once it has run: the requester's completion usually holds the request, which holds us.
        std::lock_guard lock(fieldsMutex_);
        block = std::exchange(notificationBlock_, nullptr);
    }
    if (block)
        block(response);
}

void VoruzaStorageRequestOperation::cancel()
{
    ns::Operation::cancel();
    // A task's end tells the requester, also that of a task the session has completed whose end is still on its
    // way: told of a cancel now, the requester would clear up while the answer still lands (a download moved to
    // its path after the requester removed it).
    if (ns::URLSessionTaskPtr task = sessionTask()) {
        task->cancel();
        return;
    }
    auto response = VoruzaNetworkHTTPResponse::create();
    response->setError(
        VoruzaStorageErrorUtils::ErrorWithCode(VoruzaNetworkErrorCancelled, VoruzaNetworkErrorDomain, std::nullopt));
    notifyRequesterOfResponse(response);
}

std::shared_ptr<VoruzaStorageRequestOperation> VoruzaStorageRequestOperation::copy()
{
    auto other = create();
    {
        std::lock_guard lock(fieldsMutex_);
        other->request_ = request_;
        other->path_ = path_;
        other->invocationBlock_ = invocationBlock_;
        other->notificationBlock_ = notificationBlock_;
        other->originalId_ = originalId_;
    }
    other->type_ = type_.load();
    if (auto handle = weakClientRequestObject()) {
        other->setWeakClientRequestObject(handle);
        long priority = handle->priority();
        handle->setOperation(other);
        handle->setPriority(priority);
        handle->progress()->setCompletedUnitCount(-1);
    }
    return other;
}

void VoruzaStorageRequestOperation::setWeakClientRequestObject(const std::shared_ptr<VoruzaNetworkHTTPRequest>& handle)
{
    if (handle) {
        std::weak_ptr<VoruzaStorageRequestOperation> weakSelf =
            std::static_pointer_cast<VoruzaStorageRequestOperation>(shared_from_this());
        handle->progress()->setCancellationHandler([weakSelf] {
            if (auto self = weakSelf.lock())
                self->cancel();
        });
    }
    std::lock_guard lock(fieldsMutex_);
    weakClientRequestObject_ = handle;
}

std::shared_ptr<VoruzaNetworkHTTPRequest> VoruzaStorageRequestOperation::weakClientRequestObject() const
{
    std::lock_guard lock(fieldsMutex_);
    return weakClientRequestObject_.lock();
}

#define FIELD(Type, getter, setter, member)                                                                            \
    Type VoruzaStorageRequestOperation::getter() const                                                                 \
    {                                                                                                                  \
        std::lock_guard lock(fieldsMutex_);                                                                            \
        return member;                                                                                                 \
    }                                                                                                                  \
    void VoruzaStorageRequestOperation::setter(Type value)                                                             \
    {                                                                                                                  \
        std::lock_guard lock(fieldsMutex_);                                                                            \
        member = std::move(value);                                                                                     \
    }

FIELD(ns::URLRequest, request, setRequest, request_)
FIELD(std::string, path, setPath, path_)
FIELD(std::shared_ptr<VoruzaNetworkHTTPBodyStreamFactory>, bodyStreamFactory, setBodyStreamFactory, bodyStreamFactory_)
FIELD(std::string, originalId, setOriginalId, originalId_)
FIELD(ns::ErrorPtr, error, setError, error_)
FIELD(std::shared_ptr<VoruzaNetworkErrorResponse>, errorResponseDocument, setErrorResponseDocument,
      errorResponseDocument_)
FIELD(ns::URLSessionTaskPtr, sessionTask, setSessionTask, sessionTask_)

#undef FIELD

void VoruzaStorageRequestOperation::setInvocationBlock(std::function<void(VoruzaStorageRequestOperation&)> block)
{
    std::lock_guard lock(fieldsMutex_);
    invocationBlock_ = std::move(block);
}

void VoruzaStorageRequestOperation::setNotificationBlock(std::function<void(const ResponsePtr&)> block)
{
    std::lock_guard lock(fieldsMutex_);
    notificationBlock_ = std::move(block);
}

std::string VoruzaStorageRequestOperation::id() const
{
    std::lock_guard lock(fieldsMutex_);
    return id_;
}

std::optional<ns::Data> VoruzaStorageRequestOperation::receivedData() const
{
    std::lock_guard lock(fieldsMutex_);
    return receivedData_;
}

void VoruzaStorageRequestOperation::appendReceivedData(const ns::Data& chunk, std::int64_t expectedLength)
{
    std::lock_guard lock(fieldsMutex_);
    if (!receivedData_)
        receivedData_ = ns::Data();
    auto& bytes = receivedData_->mutableVector();
    // The session refuses a declared length over the answer's bound before the body comes, so this is bounded.
    if (bytes.empty() && expectedLength > 0 && std::uint64_t(expectedLength) > chunk.length())
        bytes.reserve(std::size_t(expectedLength));
    bytes.insert(bytes.end(), chunk.bytes(), chunk.bytes() + chunk.length());
}

std::optional<ns::Data> VoruzaStorageRequestOperation::takeReceivedData()
{
    std::lock_guard lock(fieldsMutex_);
    return std::exchange(receivedData_, std::nullopt);
}

void VoruzaStorageRequestOperation::clearReceivedData()
{
    std::lock_guard lock(fieldsMutex_);
    receivedData_.reset();
}

void VoruzaStorageRequestOperation::setCompletionHandler(std::function<void(const ResponsePtr&)> handler)
{
    std::lock_guard lock(fieldsMutex_);
    completionHandler_ = std::move(handler);
}

std::function<void(const VoruzaStorageRequestOperation::ResponsePtr&)>
VoruzaStorageRequestOperation::takeCompletionHandler()
{
    std::lock_guard lock(fieldsMutex_);
    return std::exchange(completionHandler_, nullptr);
}

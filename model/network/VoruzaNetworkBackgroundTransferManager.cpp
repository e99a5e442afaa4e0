#include "model/network/VoruzaNetworkBackgroundTransferManager.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/Operation.h"
#include "platform/foundation/runloop/OperationQueue.h"

std::shared_ptr<VoruzaNetworkBackgroundTransferManager> VoruzaNetworkBackgroundTransferManager::sharedManager()
{
    // Lives as long as the program: sessions and handlers may still reach it while statics go.
    static auto* manager = new std::shared_ptr<VoruzaNetworkBackgroundTransferManager>(
        std::make_shared<VoruzaNetworkBackgroundTransferManager>());
    return *manager;
}

bool VoruzaNetworkBackgroundTransferManager::isCirraneKitBackgroundIdentifier(const std::string& identifier)
{
    return identifier.rfind("QJKIT", 0) == 0;
}

std::shared_ptr<ns::URLSession> VoruzaNetworkBackgroundTransferManager::backgroundSessionWithConfiguration(
    const ns::URLSessionConfiguration& configuration, std::weak_ptr<ns::URLSessionDelegate> delegate,
    ns::dispatch::QueuePtr)
{
    const std::string& identifier = configuration.identifier();
    std::lock_guard lock(mutex_);
    if (!identifier.empty()) {
        if (auto it = sessions_.find(identifier); it != sessions_.end())
            return it->second;
    }
    auto session = ns::URLSession::sessionWithConfiguration(configuration, std::move(delegate));
    if (!identifier.empty())
        sessions_[identifier] = session;
    return session;
}

void VoruzaNetworkBackgroundTransferManager::unRegisterSessionWithIdentifier(const std::string& identifier)
{
    if (identifier.empty())
        return;
    std::shared_ptr<ns::URLSession> released;
    std::lock_guard lock(mutex_);
    if (auto it = sessions_.find(identifier); it != sessions_.end()) {
        released = std::move(it->second);
        sessions_.erase(it);
    }
}

void VoruzaNetworkBackgroundTransferManager::invalidateSessionWithIdentifierIfNecessary(const std::string& identifier)
{
    if (identifier.empty())
        return;
    std::shared_ptr<ns::URLSession> session, own;
    CompletionHandler handler;
    {
        std::lock_guard lock(mutex_);
        auto it = sessions_.find(identifier);
        if (it == sessions_.end())
            return;
        session = it->second;
        if (auto h = completionHandlers_.find(identifier); h != completionHandlers_.end())
            handler = std::move(h->second);
        completionHandlers_.erase(identifier);
        sessions_.erase(identifier);
        if (auto b = backgroundSessions_.find(identifier); b != backgroundSessions_.end()) {
            own = std::move(b->second);
            backgroundSessions_.erase(b);
        }
    }
    session->invalidateAndCancel();
    if (handler)
        handler();
    unRegisterSessionWithIdentifier(identifier);
}

void VoruzaNetworkBackgroundTransferManager::handleBackgroundEventsForSessionWithIdentifier(
    const std::string& identifier, CompletionHandler completionHandler)
{
    if (identifier.empty() || !completionHandler)
        return;
    {
        std::lock_guard lock(mutex_);
        completionHandlers_[identifier] = std::move(completionHandler);
        // A service of this run owns the session: its session takes the events.
        if (sessions_.count(identifier))
            return;
    }
    configureBackgroundURLSessionWithIdentifier(identifier);
}

std::shared_ptr<ns::URLSession>
VoruzaNetworkBackgroundTransferManager::configureBackgroundURLSessionWithIdentifier(const std::string& identifier)
{
    ns::URLSessionConfiguration configuration =
        ns::Device::compareVersions(ns::Device::systemVersion(), "8.0") < 0
            ? ns::URLSessionConfiguration::defaultSessionConfiguration()
            : ns::URLSessionConfiguration::backgroundSessionConfigurationWithIdentifier(identifier);
    auto session = ns::URLSession::sessionWithConfiguration(configuration, weak_from_this(), ns::dispatch::mainQueue());
    std::shared_ptr<ns::URLSession> replaced;
    std::lock_guard lock(mutex_);
    replaced = std::exchange(backgroundSessions_[identifier], session);
    return session;
}

void VoruzaNetworkBackgroundTransferManager::finishHandlingEventsForSessionWithIdentifier(const std::string& identifier)
{
    std::weak_ptr<VoruzaNetworkBackgroundTransferManager> weakSelf = weak_from_this();
    ns::OperationQueue::mainQueue()->addOperationWithBlock([weakSelf, identifier] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        CompletionHandler handler;
        std::shared_ptr<ns::URLSession> session;
        {
            std::lock_guard lock(self->mutex_);
            if (auto h = self->completionHandlers_.find(identifier); h != self->completionHandlers_.end())
                handler = h->second;
            if (auto b = self->backgroundSessions_.find(identifier); b != self->backgroundSessions_.end())
                session = b->second;
        }
        if (session)
            session->invalidateAndCancel();
        if (handler)
            handler();
        {
            std::lock_guard lock(self->mutex_);
            self->backgroundSessions_.erase(identifier);
            self->completionHandlers_.erase(identifier);
        }
        if (session)
            if (auto delegate = self->delegate())
                delegate->allBackgroundTasksCompletedForSessionWithIdentifier(identifier);
    });
}

bool VoruzaNetworkBackgroundTransferManager::enableBackgroundTransfers() const
{
    std::lock_guard lock(mutex_);
    return enableBackgroundTransfers_;
}

void VoruzaNetworkBackgroundTransferManager::setEnableBackgroundTransfers(bool enable)
{
    std::lock_guard lock(mutex_);
    enableBackgroundTransfers_ = enable;
}

std::shared_ptr<VoruzaNetworkBackgroundTransferManagerDelegate> VoruzaNetworkBackgroundTransferManager::delegate() const
{
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void VoruzaNetworkBackgroundTransferManager::setDelegate(
    std::weak_ptr<VoruzaNetworkBackgroundTransferManagerDelegate> delegate)
{
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

std::map<std::string, VoruzaNetworkBackgroundTransferManager::CompletionHandler>
VoruzaNetworkBackgroundTransferManager::completionHandlers() const
{
    std::lock_guard lock(mutex_);
    return completionHandlers_;
}

std::map<std::string, std::shared_ptr<ns::URLSession>> VoruzaNetworkBackgroundTransferManager::sessions() const
{
    std::lock_guard lock(mutex_);
    return sessions_;
}

std::map<std::string, std::shared_ptr<ns::URLSession>>
VoruzaNetworkBackgroundTransferManager::backgroundSessions() const
{
    std::lock_guard lock(mutex_);
    return backgroundSessions_;
}

void VoruzaNetworkBackgroundTransferManager::URLSessionDidFinishEventsForBackgroundURLSession(ns::URLSession& session)
{
    finishHandlingEventsForSessionWithIdentifier(session.configuration().identifier());
}

void VoruzaNetworkBackgroundTransferManager::URLSessionDidCompleteWithError(ns::URLSession& session,
                                                                            ns::URLSessionTask& task,
                                                                            const ns::ErrorPtr& error)
{
    auto delegate = this->delegate();
    if (!delegate)
        return;
    const std::string& identifier = session.configuration().identifier();
    switch (task.kind()) {
    case ns::URLSessionTaskKind::Data:
    case ns::URLSessionTaskKind::Upload:
        delegate->backgroundUploadToURL(task.originalRequest().url(), identifier, error);
        break;
    case ns::URLSessionTaskKind::Download:
        delegate->backgroundDownloadCompletedForSessionWithIdentifier(identifier, std::nullopt, error);
        break;
    }
}

void VoruzaNetworkBackgroundTransferManager::URLSessionDidFinishDownloadingToURL(ns::URLSession& session,
                                                                                 ns::URLSessionTask&,
                                                                                 const std::string& path)
{
    if (auto delegate = this->delegate())
        delegate->backgroundDownloadCompletedForSessionWithIdentifier(session.configuration().identifier(), path,
                                                                      nullptr);
}

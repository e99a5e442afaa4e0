#pragma once

#include "platform/foundation/objects/Error.h"
#include "platform/foundation/urls/URL.h"
#include "platform/net/URLSession.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// Told about the transfers that reach the manager's own background sessions. Each default is "not implemented".
class VoruzaNetworkBackgroundTransferManagerDelegate {
public:
    virtual ~VoruzaNetworkBackgroundTransferManagerDelegate() = default;
    virtual void backgroundUploadToURL(const ns::URL&, const std::string& /*completedForSessionWithIdentifier*/,
                                       const ns::ErrorPtr& /*error*/)
    {
    }
    // Once with the temporary file (valid only during the call) and no error, then once more at completion
    // without a file.
    virtual void backgroundDownloadCompletedForSessionWithIdentifier(
        const std::string&, const std::optional<std::string>& /*temporaryFileURL*/, const ns::ErrorPtr& /*error*/)
    {
    }
    virtual void allBackgroundTasksCompletedForSessionWithIdentifier(const std::string&) {}
};

// The one keeper of the kit's URL sessions by identifier, and the kit's end of background transfers: a
// background session is made once per identifier and shared by every service that asks for it.
class VoruzaNetworkBackgroundTransferManager
    : public ns::URLSessionDelegate,
      public std::enable_shared_from_this<VoruzaNetworkBackgroundTransferManager> {
public:
    using CompletionHandler = std::function<void()>;

    static std::shared_ptr<VoruzaNetworkBackgroundTransferManager> sharedManager();
    static bool isCirraneKitBackgroundIdentifier(const std::string& identifier);

    // The registered session of the configuration's identifier, or a new one (registered when the
    // configuration has an identifier). The delegate queue is not consulted: each session gets its own.
    std::shared_ptr<ns::URLSession> backgroundSessionWithConfiguration(const ns::URLSessionConfiguration& configuration,
                                                                       std::weak_ptr<ns::URLSessionDelegate> delegate,
                                                                       ns::dispatch::QueuePtr delegateQueue = nullptr);
    void unRegisterSessionWithIdentifier(const std::string& identifier);
    void invalidateSessionWithIdentifierIfNecessary(const std::string& identifier);
    void handleBackgroundEventsForSessionWithIdentifier(const std::string& identifier,
                                                        CompletionHandler completionHandler);
    // On the main thread, through the main operation queue.
    void finishHandlingEventsForSessionWithIdentifier(const std::string& identifier);
    std::shared_ptr<ns::URLSession> configureBackgroundURLSessionWithIdentifier(const std::string& identifier);

    bool enableBackgroundTransfers() const;
    void setEnableBackgroundTransfers(bool enable);
    std::shared_ptr<VoruzaNetworkBackgroundTransferManagerDelegate> delegate() const;
    void setDelegate(std::weak_ptr<VoruzaNetworkBackgroundTransferManagerDelegate> delegate);

    // Snapshots of the three tables.
    std::map<std::string, CompletionHandler> completionHandlers() const;
    std::map<std::string, std::shared_ptr<ns::URLSession>> sessions() const;
    std::map<std::string, std::shared_ptr<ns::URLSession>> backgroundSessions() const;

    // The manager's own sessions.
    void URLSessionDidFinishEventsForBackgroundURLSession(ns::URLSession& session) override;
    void URLSessionDidCompleteWithError(ns::URLSession& session, ns::URLSessionTask& task,
                                        const ns::ErrorPtr& error) override;
    void URLSessionDidFinishDownloadingToURL(ns::URLSession& session, ns::URLSessionTask& task,
                                             const std::string& path) override;

    VoruzaNetworkBackgroundTransferManager() = default;

private:
    // Every table is read and written under this one lock; handlers and delegates are called outside it.
    mutable std::mutex mutex_;
    bool enableBackgroundTransfers_ = false;
    std::weak_ptr<VoruzaNetworkBackgroundTransferManagerDelegate> delegate_;
    std::map<std::string, CompletionHandler> completionHandlers_;
    std::map<std::string, std::shared_ptr<ns::URLSession>> sessions_;
    std::map<std::string, std::shared_ptr<ns::URLSession>> backgroundSessions_;
};

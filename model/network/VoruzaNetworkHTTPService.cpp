/*
 * Turns URL requests into queued operations and carries them through sending, retries, token
 * failures and the final answer. On a queue thread, processQueuedOperation prepares the request,
 * blocks in sendAndWait and lets judge choose between another attempt, a queued copy and delivery,
 * while account keeps the error counter behind isConnected. Session callbacks find the operation
 * in active_ by task identifier, and URLSessionDidCompleteWithError wakes the blocked thread.
 * State is split over several mutexes, and delegates are called with none of them held. Objects
 * come from initWithUrl, and invalidateServiceCancelingPendingRequests ends their use.
 */
#include "model/network/VoruzaNetworkHTTPService.h"

#include "model/network/VoruzaNetworkBackgroundTransferManager.h"
#include "model/network/VoruzaNetworkReachability.h"
#include "model/network/VoruzaURLCache.h"
#include "model/network/base/VoruzaCirraneKitVersion.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkErrorResponse.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/network/base/VoruzaNetworkHTTPServiceEvent.h"
#include "model/network/base/VoruzaNetworkUtils.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/Clock.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/objects/Exception.h"
#include "platform/foundation/files/FileManager.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/objects/Progress.h"
#include "platform/foundation/urls/URLResolution.h"
#include "platform/net/URLError.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <ctime>

namespace {

// Units added to the expected byte count so that progress cannot reach its total before the answer
// is accepted. For 1000 expected bytes the total is 1010: the transfer stops at 1000 and
// successful completion adds the last 10.
constexpr std::int64_t kProgressCompletionFudge = 10; // VoruzaNetworkHTTPProgressCompletionFudge
// Stands in recentTokens_ for requests sent without a token, so their 401 answers are grouped like
// those of a real token.
constexpr const char kNoToken[] = "no-token";
// Upper bound in seconds for the wait that noSoonerThan may ask for.
constexpr double kMaximumDelay = 300;

std::string timestamp()
{
    double now = ns::Date::now().timeIntervalSince1970();
    // The cast drops the fraction, which comes back as milliseconds below. In UTC, 1.5 seconds
    // after the epoch gives "1970-01-01 00:00:01.500".
    std::time_t seconds = std::time_t(now);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, int((now - double(seconds)) * 1000));
    return text;
}

ns::DictionaryPtr dictionaryOfHeaders(const ns::HTTPHeaderFields& headers)
{
    auto dictionary = ns::Dictionary::create();
    for (const auto& [name, value] : headers)
        dictionary->setObject(value, name);
    return dictionary;
}

bool isRetryableStatus(std::int32_t status)
{
    // The server errors left out are 501 and 507. Statuses below 500 are never repeated by the
    // retry loop.
    return status == 500 || (status >= 502 && status <= 506) || (status >= 508 && status <= 599);
}

bool isCancellation(const ns::ErrorPtr& error)
{
    if (!error)
        return false;
    // A cancel can appear under two domains: URLSessionDidCompleteWithError rewrites the URL
    // loader's code into the service's own, and the loader's form is accepted as well.
    return (error->domain() == VoruzaNetworkErrorDomain && error->code() == VoruzaNetworkErrorCancelled) ||
           (error->domain() == ns::kURLErrorDomain && error->code() == ns::kURLErrorCancelled);
}

ns::ErrorPtr networkError(long code)
{
    return VoruzaStorageErrorUtils::ErrorWithCode(code, VoruzaNetworkErrorDomain, std::nullopt);
}

} // namespace

VoruzaNetworkHTTPService::VoruzaNetworkHTTPService() = default;

std::shared_ptr<VoruzaNetworkHTTPService> VoruzaNetworkHTTPService::initWithUrl(std::optional<ns::URL> url,
                                                                                std::string application,
                                                                                Headers additionalHTTPHeaders,
                                                                                std::string backgroundIdentifier)
{
    // Creation takes two steps because configure() calls shared_from_this(), which throws unless a
    // shared_ptr already owns the object.
    auto service = std::make_shared<VoruzaNetworkHTTPService>();
    service->configure(std::move(url), std::move(application), std::move(additionalHTTPHeaders), backgroundIdentifier);
    return service;
}

void VoruzaNetworkHTTPService::configure(std::optional<ns::URL> url, std::string application,
                                         Headers additionalHTTPHeaders, const std::string& backgroundIdentifier)
{
    queue_ = ns::OperationQueue::create();
    // A running operation blocks its queue thread until the answer arrives, so this number also
    // bounds the requests in flight. It equals the connection limit per host set below and the
    // upper bound in setConcurrentRequestCount.
    queue_->setMaxConcurrentOperationCount(5);
    baseURL_ = std::move(url);
    application_ = std::move(application);

    // A background session needs both an identifier and system version 8.0 or later. Otherwise the
    // default configuration is used, even when an identifier was given.
    ns::URLSessionConfiguration configuration =
        !backgroundIdentifier.empty() && ns::Device::compareVersions(ns::Device::systemVersion(), "8.0") >= 0
            ? ns::URLSessionConfiguration::backgroundSessionConfigurationWithIdentifier(backgroundIdentifier)
            : ns::URLSessionConfiguration::defaultSessionConfiguration();
    configuration.setHTTPMaximumConnectionsPerHost(5);
    ns::HTTPHeaderFields headers;
    for (const auto& [name, value] : additionalHTTPHeaders)
        headers[name] = value;
    // Set after the caller's headers, so the built agent replaces a User-Agent passed in
    // additionalHTTPHeaders. When none is built, the caller's value stays.
    if (auto agent = buildUserAgent())
        headers["User-Agent"] = *agent;
    configuration.setHTTPAdditionalHeaders(std::move(headers));
    // A memory cache of 4 MiB with no disk part.
    configuration.setURLCache(VoruzaURLCache::initWithCache(std::make_shared<ns::URLCache>(4 * 1024 * 1024)));
    // A background identifier has one session, shared by every service that names it.
    session_ = VoruzaNetworkBackgroundTransferManager::sharedManager()->backgroundSessionWithConfiguration(
        configuration, shared_from_this());
    // account() asks the same shared object whether the device is online when it weighs a
    // transport error.
    VoruzaNetworkReachability::sharedNetworkReachability()->startNotifier();
}

VoruzaNetworkHTTPService::~VoruzaNetworkHTTPService()
{
    // The queue is null if configure() never ran. The observer is registered under this object's
    // address, so it is taken off before the cancellation changes the operation count.
    if (queue_) {
        queue_->removeObserver(this);
        queue_->cancelAllOperations();
    }
}

std::string VoruzaNetworkHTTPService::userAgent()
{
    // Built on the first call and kept for the life of the process; the language makes that first
    // initialization thread-safe. A missing display name or version leaves its place empty and
    // does not fail.
    static const std::string agent = [] {
        std::string name;
        if (auto bundle = ns::Bundle::mainBundle())
            if (auto info = bundle->infoDictionary())
                if (const std::string* text = info->objectForKey("CFBundleDisplayName").string())
                    name = *text;
        std::string version;
        if (auto records = VoruzaCirraneKitVersion::frameworkVersions(); records && records->count() > 0)
            if (auto record = records->objectAtIndex(0).dictionary())
                if (const std::string* text = record->objectForKey("Version").string())
                    version = *text;
        return name + " (VoruzaCirraneKit " + version + ";Apple;" + ns::Device::modelIdentifier() + ";" +
               ns::Device::systemName() + ";" + ns::Device::systemVersion() + ")";
    }();
    return agent;
}

std::optional<ns::URL> VoruzaNetworkHTTPService::baseURL() const
{
    // Queue threads read the settings while other threads may change them, so the getters hand out
    // copies made under the lock.
    std::lock_guard lock(mutex_);
    return baseURL_;
}

void VoruzaNetworkHTTPService::setBaseURL(std::optional<ns::URL> url)
{
    std::lock_guard lock(mutex_);
    baseURL_ = std::move(url);
}

std::string VoruzaNetworkHTTPService::application() const
{
    std::lock_guard lock(mutex_);
    return application_;
}

void VoruzaNetworkHTTPService::setApplication(std::string application)
{
    std::lock_guard lock(mutex_);
    application_ = std::move(application);
}

std::optional<std::string> VoruzaNetworkHTTPService::authToken() const
{
    std::lock_guard lock(mutex_);
    return authToken_;
}

void VoruzaNetworkHTTPService::setAuthToken(std::optional<std::string> token)
{
    std::lock_guard lock(mutex_);
    if (token) {
        // The history holds the times of the last three tokens, newest first, so a fourth pushes
        // out the oldest. Setting the same token again counts as a new entry, and removing the
        // token clears the history.
        if (tokenHistory_.size() == 3)
            tokenHistory_.pop_back();
        tokenHistory_.push_front(ns::Date::now());
    } else {
        tokenHistory_.clear();
    }
    authToken_ = std::move(token);
}

bool VoruzaNetworkHTTPService::hasEncounteredTooManyAuthFailures() const
{
    std::lock_guard lock(mutex_);
    if (tokenHistory_.size() < 3)
        return false;
    ns::Date now = ns::Date::now();
    // True when three tokens were all set within the last 300 seconds. Ages of 400, 100 and 10
    // seconds give false; one more token drops the oldest, and 100, 10 and 0 give true.
    return std::all_of(tokenHistory_.begin(), tokenHistory_.end(),
                       [&](const ns::Date& d) { return now.timeIntervalSinceDate(d) <= 300; });
}

bool VoruzaNetworkHTTPService::isConnected() const
{
    // The counter is raised by failures and lowered by successes in account(). At the threshold
    // processQueuedOperation stops sending, so from then on only answers already under way or
    // reconnect() can bring it down.
    return recentErrors_ < threshold_;
}

void VoruzaNetworkHTTPService::reconnect()
{
    recentErrors_ = 0;
}

std::vector<double> VoruzaNetworkHTTPService::retryOn5xxDelays() const
{
    std::lock_guard lock(delaysMutex_);
    return retryDelays_;
}

void VoruzaNetworkHTTPService::setRetryOn5xxDelays(std::vector<double> delays)
{
    std::lock_guard lock(delaysMutex_);
    // The length of the list is also the number of retries: delays of 2, 4 and 8 allow up to four
    // sends in all, and an empty list turns retries off. Running operations read the list again
    // for each attempt, so a change reaches them too.
    retryDelays_ = std::move(delays);
}

std::shared_ptr<VoruzaNetworkHTTPServiceDelegate> VoruzaNetworkHTTPService::delegate() const
{
    // The lock covers only the making of a strong reference. Callers use the delegate after it is
    // released, so a delegate may call back into the service, and it cannot be destroyed during
    // the call.
    std::lock_guard lock(delegateMutex_);
    return delegate_.lock();
}

void VoruzaNetworkHTTPService::setDelegate(std::weak_ptr<VoruzaNetworkHTTPServiceDelegate> delegate)
{
    std::lock_guard lock(delegateMutex_);
    delegate_ = std::move(delegate);
}

void VoruzaNetworkHTTPService::setEventRecorderDelegate(std::shared_ptr<VoruzaStorageEventRecorderProtocol> recorder)
{
    // Unlike the delegate, the recorder is held strongly and lives at least until it is replaced
    // here.
    std::lock_guard lock(recorderMutex_);
    recorder_ = std::move(recorder);
}

long VoruzaNetworkHTTPService::concurrentRequestCount() const
{
    return queue_->maxConcurrentOperationCount();
}

void VoruzaNetworkHTTPService::setConcurrentRequestCount(long count)
{
    // Checked before the queue is touched, so a count of 0 or 6 throws and leaves the old limit in
    // force.
    if (count < 1 || count > 5)
        throw ns::RangeException("Allowable concurrent request count range is 1..5");
    queue_->setMaxConcurrentOperationCount(count);
}

bool VoruzaNetworkHTTPService::isSuspended() const
{
    return queue_->isSuspended();
}

void VoruzaNetworkHTTPService::setSuspended(bool suspended)
{
    // Suspending keeps new operations from starting; those already running go on. judge() also
    // suspends the queue when a token is refused.
    queue_->setSuspended(suspended);
}

void VoruzaNetworkHTTPService::clearQueuedRequests()
{
    queue_->cancelAllOperations();
}

bool VoruzaNetworkHTTPService::isEqual(const VoruzaNetworkHTTPService& other) const
{
    // Two missing URLs count as equal, and present ones are compared by their absolute text. Each
    // getter takes and drops one lock, so comparing two services in both directions at once cannot
    // deadlock.
    auto a = baseURL();
    auto b = other.baseURL();
    bool sameURL = (!a && !b) || (a && b && a->absoluteString() == b->absoluteString());
    return sameURL && application() == other.application() && authToken() == other.authToken();
}

ns::URLRequest VoruzaNetworkHTTPService::prepareRequest(const ns::URLRequest& request,
                                                        const std::optional<std::string>& withAuthToken,
                                                        const std::string& andId) const
{
    // Works on a copy, because the operation's own request is prepared afresh for each attempt
    // with the base URL and token of that moment.
    ns::URLRequest prepared = request;
    auto base = baseURL();
    // A relative request URL is completed from the base, and an absolute one keeps its own host.
    // If resolution fails, the request keeps its URL and gets no token.
    std::optional<ns::URL> resolved = base ? ns::URLWithStringRelativeToURL(request.url().absoluteString(), *base)
                                           : std::optional<ns::URL>(request.url());
    if (resolved)
        prepared.setURL(*resolved);
    // The token belongs to the service's own origin: an absolute URL elsewhere (a poll, a download link)
    // never carries it.
    if (withAuthToken && base && resolved && VoruzaNetworkUtils::isURL(&*resolved, &*base))
        prepared.setValue("Bearer " + *withAuthToken, "Authorization");
    prepared.setValue(andId, "X-Request-Id");
    // Encoding comes last so that the Authorization and X-Request-Id headers pass through it too.
    // Values that come back as something other than text are dropped.
    auto encoded = VoruzaNetworkUtils::encodeRequestHeaders(dictionaryOfHeaders(prepared.allHTTPHeaderFields()));
    ns::HTTPHeaderFields headers;
    for (const auto& [name, value] : *encoded)
        if (const std::string* text = value.string())
            headers[name] = *text;
    prepared.setAllHTTPHeaderFields(std::move(headers));
    return prepared;
}

std::shared_ptr<VoruzaNetworkHTTPRequest>
VoruzaNetworkHTTPService::getResponseForDataRequest(const ns::URLRequest& request, long priority,
                                                    const VoruzaNetworkRequestOptions& options, Completion completion)
{
    // A data request has no path, and URLSessionDidCompleteWithError then leaves the path of the
    // response unset. For downloads the path is the destination, for uploads the source.
    return scheduleRequest(request, VoruzaStorageRequestTypeData, {}, nullptr, priority, options,
                           std::move(completion));
}

std::shared_ptr<VoruzaNetworkHTTPRequest>
VoruzaNetworkHTTPService::getResponseForDownloadRequest(const ns::URLRequest& request, const std::string& toPath,
                                                        long priority, const VoruzaNetworkRequestOptions& options,
                                                        Completion completion)
{
    return scheduleRequest(request, VoruzaStorageRequestTypeDownload, toPath, nullptr, priority, options,
                           std::move(completion));
}

std::shared_ptr<VoruzaNetworkHTTPRequest> VoruzaNetworkHTTPService::getResponseForDownloadRequestWithBodyStreamFactory(
    const ns::URLRequest& request, std::shared_ptr<VoruzaNetworkHTTPBodyStreamFactory> factory,
    const std::string& toPath, long priority, const VoruzaNetworkRequestOptions& options, Completion completion)
{
    // A factory is passed instead of a stream because a stream can be read only once, while a
    // retry needs the body from its start.
    return scheduleRequest(request, VoruzaStorageRequestTypeStreamedDownload, toPath, std::move(factory), priority,
                           options, std::move(completion));
}

std::shared_ptr<VoruzaNetworkHTTPRequest>
VoruzaNetworkHTTPService::getResponseForUploadRequest(const ns::URLRequest& request, const std::string& fromPath,
                                                      long priority, const VoruzaNetworkRequestOptions& options,
                                                      Completion completion)
{
    return scheduleRequest(request, VoruzaStorageRequestTypeUpload, fromPath, nullptr, priority, options,
                           std::move(completion));
}

VoruzaNetworkHTTPService::ResponsePtr
VoruzaNetworkHTTPService::getResponseForDataRequest(const ns::URLRequest& request, long priority,
                                                    const VoruzaNetworkRequestOptions& options)
{
    // This form and the two below block the calling thread until the answer is there. On a
    // suspended service that lasts until the queue runs again.
    return waitForRequest(request, VoruzaStorageRequestTypeData, {}, priority, options);
}

VoruzaNetworkHTTPService::ResponsePtr
VoruzaNetworkHTTPService::getResponseForDownloadRequest(const ns::URLRequest& request, const std::string& toPath,
                                                        long priority, const VoruzaNetworkRequestOptions& options)
{
    return waitForRequest(request, VoruzaStorageRequestTypeDownload, toPath, priority, options);
}

VoruzaNetworkHTTPService::ResponsePtr
VoruzaNetworkHTTPService::getResponseForUploadRequest(const ns::URLRequest& request, const std::string& fromPath,
                                                      long priority, const VoruzaNetworkRequestOptions& options)
{
    return waitForRequest(request, VoruzaStorageRequestTypeUpload, fromPath, priority, options);
}

VoruzaNetworkHTTPService::ResponsePtr
VoruzaNetworkHTTPService::waitForRequest(const ns::URLRequest& request, std::int64_t ofType,
                                         const std::string& withPath, long withPriority,
                                         const VoruzaNetworkRequestOptions& options)
{
    // Shared with the completion block, which may still be unlocking the mutex when the waiting
    // thread wakes and returns. On the stack the mutex could vanish under it.
    struct Wait {
        std::mutex mutex;
        std::condition_variable condition;
        // A separate flag, so that a null response would end the wait as well.
        bool done = false;
        ResponsePtr response;
    };
    auto wait = std::make_shared<Wait>();
    scheduleRequest(request, ofType, withPath, nullptr, withPriority, options, [wait](const ResponsePtr& response) {
        std::lock_guard lock(wait->mutex);
        wait->response = response;
        wait->done = true;
        wait->condition.notify_all();
    });
    // Locked only after scheduling: a stopping service calls the completion inside scheduleRequest
    // on this same thread, which would deadlock on a mutex already held. The predicate covers an
    // answer that arrives before the wait begins.
    std::unique_lock lock(wait->mutex);
    wait->condition.wait(lock, [&] { return wait->done; });
    return wait->response;
}

std::shared_ptr<VoruzaNetworkHTTPRequest> VoruzaNetworkHTTPService::scheduleRequest(
    const ns::URLRequest& request, std::int64_t ofType, const std::string& withPath,
    std::shared_ptr<VoruzaNetworkHTTPBodyStreamFactory> withBodyStreamFactory, long requestPriority,
    const VoruzaNetworkRequestOptions& options, Completion completionHandler)
{
    // The refusal is delivered at once on the caller's thread, before this method returns, and the
    // returned handle is null, so callers must check it.
    if (stopping_) {
        if (completionHandler) {
            auto response = VoruzaNetworkHTTPResponse::create();
            response->setError(VoruzaStorageErrorUtils::ErrorWithCode(
                VoruzaNetworkErrorServiceInvalidated, VoruzaNetworkErrorDomain,
                std::string("No new requests could be enqueued because the service is in the process of "
                            "invalidating.")));
            completionHandler(response);
        }
        return nullptr;
    }
    auto operation = VoruzaStorageRequestOperation::create();
    operation->setRequest(request);
    operation->setType(ofType);
    operation->setPath(withPath);
    operation->setBodyStreamFactory(std::move(withBodyStreamFactory));
    // The service owns the queue and the queue holds the operation, so a strong reference here
    // would form a cycle for as long as the operation waits.
    std::weak_ptr<VoruzaNetworkHTTPService> weakSelf = weak_from_this();
    operation->setInvocationBlock([weakSelf](VoruzaStorageRequestOperation& op) {
        if (auto self = weakSelf.lock())
            self->processQueuedOperation(op);
    });
    // The wrapper allows an empty completion, which would throw if it were called directly.
    operation->setNotificationBlock([completionHandler](const ResponsePtr& response) {
        if (completionHandler)
            completionHandler(response);
    });
    if (options.errorResponseDocument)
        operation->setErrorResponseDocument(options.errorResponseDocument);

    // A reused handle gets the new operation, so a caller can follow several operations through
    // one object. A new handle starts with a total of -1, which means indeterminate until the
    // first progress update sets a real one.
    std::shared_ptr<VoruzaNetworkHTTPRequest> handle = options.reuseRequest;
    if (handle)
        handle->setOperation(operation);
    else
        handle = VoruzaNetworkHTTPRequest::create(ns::Progress::create(-1), operation);
    // The link and the priority are set before the operation is queued: it may start as soon as it
    // is added, and progress updates find the handle through this link.
    operation->setWeakClientRequestObject(handle);
    handle->setPriority(requestPriority);

    if (options.noSoonerThan) {
        double delay = options.noSoonerThan->timeIntervalSinceDate(ns::Date::now());
        if (delay > 0) {
            // A start time one hour ahead is cut to 300 seconds, and one in the past goes straight
            // to the queue below.
            delay = std::min(delay, kMaximumDelay);
            // The pending block holds the operation but not the queue, so a waiting request does
            // not prolong the life of a queue whose service is gone.
            std::weak_ptr<ns::OperationQueue> weakQueue = queue_;
            ns::dispatch::after(std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(delay)),
                                ns::dispatch::globalQueue(), [operation, weakQueue] {
                                    if (auto queue = weakQueue.lock())
                                        queue->addOperation(operation);
                                });
            return handle;
        }
    }
    queue_->addOperation(operation);
    return handle;
}

void VoruzaNetworkHTTPService::processQueuedOperation(VoruzaStorageRequestOperation& operation)
{
    ResponsePtr response;
    // Tells whether the outcome says something about the connection and should reach account().
    // Missing local files and cancellations do not.
    bool accountable = true;
    bool reschedule = false;
    const std::string path = operation.path();
    // An upload without its file is answered here, before a task is made and without going through
    // the retry loop.
    if (operation.type() == VoruzaStorageRequestTypeUpload &&
        !ns::FileManager::defaultManager()->fileExistsAtPath(path)) {
        response = VoruzaNetworkHTTPResponse::create();
        response->setError(VoruzaStorageErrorUtils::ErrorWithCode(
            VoruzaNetworkErrorFileNotFound, VoruzaNetworkErrorDomain, "File " + path + " does not exist"));
        accountable = false;
    } else {
        // Counts the retries so far; judge() raises it when it asks for another attempt.
        std::size_t retry = 0;
        for (;;) {
            if (operation.isCancelled())
                break;
            if (retry > 0) {
                double delay;
                {
                    std::lock_guard lock(delaysMutex_);
                    // The first retry uses entry 0. With delays of 1 and 5 the second send waits 1
                    // second and the third 5. The list may have been shortened since judge()
                    // looked at it, in which case the wait is 0.
                    delay = retry - 1 < retryDelays_.size() ? retryDelays_[retry - 1] : 0;
                }
                // Sleeps after the delay lock is released, so setters are not held up. The
                // operation keeps its place in the queue meanwhile.
                ns::Clock::current()->sleepFor(
                    std::chrono::duration_cast<ns::Clock::Duration>(std::chrono::duration<double>(delay)));
                if (operation.isCancelled())
                    break;
            }
            // Tested on each attempt, since other operations may have driven the counter to the
            // threshold during the sleep.
            if (!isConnected()) {
                response = VoruzaNetworkHTTPResponse::create();
                response->setError(networkError(VoruzaNetworkErrorServiceDisconnected));
                break;
            }
            // Read once per attempt and also handed to judge(), so that a 401 is tied to the token
            // actually sent, even if a new one has been set since.
            std::optional<std::string> token = authToken();
            ns::URLRequest prepared = prepareRequest(operation.request(), token, operation.id());
            std::shared_ptr<VoruzaStorageEventRecorderProtocol> recorder;
            {
                // The attempt keeps one recorder from start to end, so an event begun for it is
                // delivered to it even if the recorder is replaced meanwhile.
                std::lock_guard lock(recorderMutex_);
                recorder = recorder_;
            }
            std::shared_ptr<VoruzaNetworkHTTPServiceEvent> event;
            if (recorder) {
                // An event belongs to one attempt, so a request that is retried twice can leave
                // three events under the same operation.
                event = VoruzaNetworkHTTPServiceEvent::create();
                event->setApplication(application());
                event->setId(operation.id());
                event->setOriginalId(operation.originalId());
                event->recordRequest(prepared);
                event->setSendStartTime(timestamp());
            }
            response = sendAndWait(prepared, operation);
            if (event) {
                event->setReceiveEndTime(timestamp());
                event->recordResponse(*response);
            }
            if (response->statusCode() >= 400 && response->statusCode() <= 599)
                if (auto document = operation.errorResponseDocument()) {
                    // Must come before judge(), which looks in the parsed document for the reason
                    // behind a 401.
                    document->parseResponse(*response);
                    response->setErrorResponseDocument(document);
                }
            bool skipEvent = false;
            bool again = judge(response, operation, token, retry, reschedule, skipEvent);
            if (event && !skipEvent)
                recorder->recordHTTPServiceEvent(event);
            if (!again)
                break;
        }
        if (response && isCancellation(response->error()))
            accountable = false;
    }
    // Runs before the requester is told, because account() may replace the error in the response.
    if (accountable && response)
        account(response);
    // A finished operation cannot run again, so a copy is queued and the requester hears nothing
    // until that copy ends. Once the service is stopping no copy is made, and the authentication
    // error is delivered instead.
    if (reschedule && !stopping_) {
        queue_->addOperation(operation.copy());
        return;
    }
    // Without a response the operation was cancelled before its first send, and the requester
    // still gets an answer that says so.
    if (!response && operation.isCancelled()) {
        response = VoruzaNetworkHTTPResponse::create();
        response->setError(networkError(VoruzaNetworkErrorCancelled));
    }
    operation.notifyRequesterOfResponse(response);
}

VoruzaNetworkHTTPService::ResponsePtr VoruzaNetworkHTTPService::sendAndWait(const ns::URLRequest& prepared,
                                                                            VoruzaStorageRequestOperation& operation)
{
    struct Wait {
        std::mutex mutex;
        std::condition_variable condition;
        ResponsePtr response;
    };
    // Held jointly by this frame and the completion handler, as in waitForRequest. Here the
    // response itself is the signal, since URLSessionDidCompleteWithError always passes one.
    auto wait = std::make_shared<Wait>();
    ns::URLSessionTaskPtr task;
    ns::URLRequest request = prepared;
    switch (operation.type()) {
    case VoruzaStorageRequestTypeUpload:
        task = session_->uploadTaskWithRequest(request, operation.path());
        break;
    case VoruzaStorageRequestTypeDownload:
        task = session_->downloadTaskWithRequest(request);
        break;
    // Each attempt gets a fresh stream, as the one from an earlier attempt has already been read.
    case VoruzaStorageRequestTypeStreamedDownload:
        if (auto factory = operation.bodyStreamFactory())
            request.setHTTPBodyStream(factory->createNewBodyStream());
        task = session_->downloadTaskWithRequest(request);
        break;
    default:
        task = session_->dataTaskWithRequest(request);
        break;
    }
    // A plain pointer is enough: the handler runs while this method is still blocked, and the
    // operation lasts through the call.
    auto* op = &operation;
    operation.setCompletionHandler([wait, op](const ResponsePtr& response) {
        op->setSessionTask(nullptr);
        std::lock_guard lock(wait->mutex);
        wait->response = response;
        wait->condition.notify_all();
    });
    {
        // The table keeps the operation alive and findable for the callbacks until the completion
        // callback removes it. It must be filled before resume(), or the first callbacks could
        // miss it.
        std::lock_guard lock(activeMutex_);
        active_[task->taskIdentifier()] =
            std::static_pointer_cast<VoruzaStorageRequestOperation>(operation.shared_from_this());
    }
    // Only now may a cancel reach the task: its end finds the operation and its completion handler, where an end
    // that came sooner would be dropped and this wait would never return.
    operation.setSessionTask(task);
    // A cancel that came while the task was being made still reaches it.
    if (operation.isCancelled())
        task->cancel();
    // A task does nothing until it is resumed. The wait below ends through
    // URLSessionDidCompleteWithError, for a cancelled task as well.
    task->resume();
    std::unique_lock lock(wait->mutex);
    wait->condition.wait(lock, [&] { return wait->response != nullptr; });
    return wait->response;
}

// Decides what follows an attempt. Returning true repeats it in the caller's loop with retry
// raised, while setting reschedule asks for a new operation in the queue. Otherwise the response
// goes to the requester, with an error added for 401 and 403.
bool VoruzaNetworkHTTPService::judge(const ResponsePtr& response, VoruzaStorageRequestOperation& operation,
                                     const std::optional<std::string>& token, std::size_t& retry, bool& reschedule,
                                     bool& skipEvent)
{
    std::int32_t status = response->statusCode();
    if (status == 401) {
        // A 401 whose document gives the reason "quota_exceeded" is not treated as a token
        // failure: the delegate is not asked, no error is set and the event is not recorded.
        if (auto market =
                std::dynamic_pointer_cast<VoruzaNetworkErrorResponseMarket>(response->errorResponseDocument()))
            if (auto details = market->erdDict())
                if (const std::string* reason = details->objectForKey("reason").string();
                    reason && *reason == "quota_exceeded") {
                    skipEvent = true;
                    return false;
                }
        response->setError(VoruzaStorageErrorUtils::ErrorWithCode(VoruzaNetworkErrorAuthenticationFailed,
                                                                  VoruzaNetworkErrorDomain, response, std::nullopt));
        std::string key = token.value_or(kNoToken);
        std::unique_lock lock(recentTokensMutex_);
        // If three requests fail with the same token, the first asks the delegate and the other
        // two wait below for its answer. The list keeps the five latest tokens, so an older one
        // would be asked about again.
        if (std::find(recentTokens_.begin(), recentTokens_.end(), key) == recentTokens_.end()) {
            // The token counts as asked about from here, so the delegate hears of it once; its answer is
            // awaited by the other attempts that failed with it, and it is asked without the lock held.
            if (recentTokens_.size() == 5)
                recentTokens_.pop_back();
            recentTokens_.push_front(key);
            if (auto delegate = this->delegate()) {
                // Raised while the lock is still held, so a request that fails with the same token
                // right afterwards sees the question pending and waits.
                askingDelegate_ = true;
                lock.unlock();
                // Keeps queued requests from going out with the refused token while the delegate
                // decides. This method does not lift the suspension, so copies queued for another
                // try also wait until setSuspended(false) is called.
                setSuspended(true);
                const bool answer = delegate->HTTPServiceAuthenticationDidFail(*this);
                // The lock is taken again before the answer is stored, as the waiting threads test
                // the flag and read the answer under it.
                lock.lock();
                rescheduleOnFailure_ = answer;
                askingDelegate_ = false;
                delegateAnswered_.notify_all();
            }
        } else {
            // Passes at once when no question is pending; the stored answer is then used again.
            delegateAnswered_.wait(lock, [this] { return !askingDelegate_; });
        }
        reschedule = rescheduleOnFailure_;
        // False even when the request will be tried again, since that happens through a queued
        // copy and not through the caller's loop.
        return false;
    }
    if (status == 403) {
        response->setError(networkError(VoruzaNetworkErrorForbidden));
        return false;
    }
    if (isRetryableStatus(status)) {
        std::size_t count;
        {
            std::lock_guard lock(delaysMutex_);
            count = retryDelays_.size();
        }
        // With two delays, retry goes from 0 to 1 and from 1 to 2. A third 503 finds no delay left
        // and is returned to the requester as it stands.
        if (retry < count) {
            if (auto handle = operation.weakClientRequestObject()) {
                std::lock_guard lock(progressMutex_);
                handle->progress()->setCompletedUnitCount(0);
            }
            // Without this, the body of the next attempt would be appended to what the failed one
            // left behind.
            operation.clearReceivedData();
            ++retry;
            return true;
        }
    }
    return false;
}

// Turns the final outcome into the counter behind isConnected(). A response without an error
// lowers it even when its status is 5xx, because the server did answer.
void VoruzaNetworkHTTPService::account(ResponsePtr& response)
{
    const ns::ErrorPtr error = response->error();
    if (error) {
        bool transient = error->domain() == ns::kURLErrorDomain &&
                         (error->code() == ns::kURLErrorNetworkConnectionLost ||
                          error->code() == ns::kURLErrorTimedOut || error->code() == ns::kURLErrorCannotFindHost);
        // While the device is online, a lost connection, a time-out or an unknown host is reported
        // under the service's own code and leaves the counter alone. Offline, the same errors
        // count towards disconnection.
        if (transient && VoruzaNetworkReachability::sharedNetworkReachability()->isOnline()) {
            // The transport's error stays with it, so a time-out is still told as the URL error it is.
            response->setError(VoruzaStorageErrorUtils::ErrorWithCode(VoruzaNetworkErrorNetworkErrorWhileOnline,
                                                                      VoruzaNetworkErrorDomain, error,
                                                                      error->localizedDescription()));
            return;
        }
        std::int32_t count = ++recentErrors_;
        // Tested for equality, so the delegate hears of the moment the threshold is reached and
        // not of the failures that follow.
        if (count == threshold_)
            if (auto delegate = this->delegate())
                delegate->HTTPServiceDidDisconnect(*this);
        return;
    }
    if (auto delegate = this->delegate(); delegate && delegate->implementsHTTPServiceIsActive())
        delegate->HTTPServiceIsActive(*this);
    std::int32_t current = recentErrors_;
    // Lowers the counter by one but never below zero. A failed exchange reloads current, so two
    // successes racing at 1 end at 0, where a plain decrement could reach -1.
    while (current > 0 && !recentErrors_.compare_exchange_weak(current, current - 1)) {
    }
}

void VoruzaNetworkHTTPService::invalidateServiceCancelingPendingRequests(bool cancel)
{
    // Set first, so scheduleRequest turns new work away from here on. A second call returns at
    // once, even with a different argument.
    if (stopping_.exchange(true))
        return;
    // The manager hears of it first, while the session is still registered: once the session is invalidated,
    // its report on the delegate queue unregisters it, and a manager asked after that would find no session
    // and keep the background events' completion handler for ever.
    if (const std::string& identifier = session_->configuration().identifier(); !identifier.empty())
        VoruzaNetworkBackgroundTransferManager::sharedManager()->invalidateSessionWithIdentifierIfNecessary(identifier);
    if (cancel) {
        clearQueuedRequests();
        session_->invalidateAndCancel();
    } else {
        // Queued requests still run: the session is drained only once the queue is empty, then its
        // running tasks finish before it invalidates.
        std::weak_ptr<VoruzaNetworkHTTPService> weakSelf = weak_from_this();
        // Both the observer and the direct check below can call this, perhaps at the same moment;
        // the exchange on drained_ lets one of them through.
        auto drain = [weakSelf] {
            if (auto self = weakSelf.lock(); self && !self->drained_.exchange(true)) {
                self->queue_->removeObserver(self.get(), "operationCount");
                self->session_->finishTasksAndInvalidate();
            }
        };
        queue_->addObserver(this, "operationCount", [drain](const std::string&, ns::Object& queue) {
            if (static_cast<ns::OperationQueue&>(queue).operationCount() == 0)
                drain();
        });
        // Checked after the observer is in place. In the reverse order the queue could empty
        // between the two steps, and the session would never be finished.
        if (queue_->operationCount() == 0)
            drain();
    }
}

void VoruzaNetworkHTTPService::URLSessionDidBecomeInvalidWithError(ns::URLSession& session, const ns::ErrorPtr&)
{
    // The manager hands out the registered session for an identifier, so an invalid one must leave
    // its table before another service asks for the same identifier.
    if (const std::string& identifier = session.configuration().identifier(); !identifier.empty())
        VoruzaNetworkBackgroundTransferManager::sharedManager()->unRegisterSessionWithIdentifier(identifier);
}

void VoruzaNetworkHTTPService::URLSessionDidFinishEventsForBackgroundURLSession(ns::URLSession& session)
{
    // The manager keeps the completion handlers for background events by session identifier, so
    // the service only passes on which session has finished.
    VoruzaNetworkBackgroundTransferManager::sharedManager()->finishHandlingEventsForSessionWithIdentifier(
        session.configuration().identifier());
}

std::shared_ptr<VoruzaStorageRequestOperation> VoruzaNetworkHTTPService::operationForTask(ns::URLSessionTask& task,
                                                                                          bool remove)
{
    // Returns a strong reference, so the operation stays usable after the lock is dropped and even
    // after it leaves the table. A task that was never registered, or has already completed, gives
    // null, and the callbacks ignore it.
    std::lock_guard lock(activeMutex_);
    auto it = active_.find(task.taskIdentifier());
    if (it == active_.end())
        return nullptr;
    auto operation = it->second;
    if (remove)
        active_.erase(it);
    return operation;
}

void VoruzaNetworkHTTPService::updateProgressFromTask(ns::URLSessionTask& task)
{
    auto operation = operationForTask(task);
    if (!operation)
        return;
    // Null once the caller has dropped the request handle; the transfer goes on without progress.
    auto handle = operation->weakClientRequestObject();
    if (!handle)
        return;
    auto& progress = *handle->progress();
    // The same lock covers the reset before a retry and the final step at completion, so those
    // updates do not interleave.
    std::lock_guard lock(progressMutex_);
    if (progress.isCancelled())
        return;
    // Unknown sizes are negative and count as 0. With 1000 bytes to receive and an unknown upload
    // size the total is 1010, and it only grows within a transfer.
    std::int64_t expected = std::max<std::int64_t>(task.countOfBytesExpectedToReceive(), 0) +
                            std::max<std::int64_t>(task.countOfBytesExpectedToSend(), 0) + kProgressCompletionFudge;
    if (progress.totalUnitCount() < expected)
        progress.setTotalUnitCount(expected);
    // Capped because a body of unknown length can pass the estimate: 5000 bytes received against a
    // total of 10 show as 10.
    progress.setCompletedUnitCount(
        std::min(task.countOfBytesReceived() + task.countOfBytesSent(), progress.totalUnitCount()));
}

void VoruzaNetworkHTTPService::URLSessionDidReceiveData(ns::URLSession&, ns::URLSessionTask& task,
                                                        const ns::Data& chunk)
{
    // Chunks collect in the operation until URLSessionDidCompleteWithError takes them as one body.
    if (auto operation = operationForTask(task))
        operation->appendReceivedData(chunk, task.countOfBytesExpectedToReceive());
    updateProgressFromTask(task);
}

void VoruzaNetworkHTTPService::URLSessionDidSendBodyData(ns::URLSession&, ns::URLSessionTask& task, std::int64_t,
                                                         std::int64_t, std::int64_t)
{
    // The byte counts passed in are not used, since the task's own running totals cover both
    // directions.
    updateProgressFromTask(task);
}

void VoruzaNetworkHTTPService::URLSessionDidWriteData(ns::URLSession&, ns::URLSessionTask& task, std::int64_t,
                                                      std::int64_t, std::int64_t)
{
    updateProgressFromTask(task);
}

void VoruzaNetworkHTTPService::URLSessionDidFinishDownloadingToURL(ns::URLSession&, ns::URLSessionTask& task,
                                                                   const std::string& path)
{
    auto operation = operationForTask(task);
    if (!operation)
        return;
    auto response = task.response();
    // Only a 200 may replace the file at the destination; the body of a 404, for instance, must
    // not land there.
    if (!response || response->statusCode() != 200)
        return;
    // The temporary file lasts only for this callback, so it is moved now. A failure is kept on
    // the operation, because the response that reports it is not made until completion.
    ns::ErrorPtr error;
    if (!VoruzaStorageFileUtils::moveFileAtomicallyFrom(path, operation->path(), &error))
        operation->setError(error);
}

std::shared_ptr<ns::InputStream> VoruzaNetworkHTTPService::URLSessionNeedNewBodyStream(ns::URLSession&,
                                                                                       ns::URLSessionTask& task)
{
    auto operation = operationForTask(task);
    if (!operation)
        return nullptr;
    // The loader asks for this when it must send the body again, for example after a redirect. The
    // earlier stream may be partly read, so a new one is made.
    auto factory = operation->bodyStreamFactory();
    return factory ? factory->createNewBodyStream() : nullptr;
}

void VoruzaNetworkHTTPService::URLSessionDidCompleteWithError(ns::URLSession&, ns::URLSessionTask& task,
                                                              const ns::ErrorPtr& taskError)
{
    // Taken out of the table here, so a later callback for the same task finds nothing.
    auto operation = operationForTask(task, true);
    if (!operation)
        return;
    operation->setSessionTask(nullptr);
    auto response = VoruzaNetworkHTTPResponse::create();
    auto http = task.response();
    if (http)
        response->setURL(http->url());
    // A transport error takes precedence; without one, a failed move of the downloaded file is
    // reported.
    response->setError(taskError ? taskError : operation->error());
    response->setBytesReceived(task.countOfBytesReceived());
    response->setBytesSent(task.countOfBytesSent());
    if (!operation->path().empty())
        response->setPath(operation->path());
    // A body refused for its size is the cut start of an answer too large to hold: none of it is kept, nor copied
    // into the error made of it.
    std::optional<ns::Data> received = operation->takeReceivedData();
    const bool refused = taskError && taskError->domain() == ns::kURLErrorDomain &&
                         taskError->code() == ns::kURLErrorDataLengthExceedsMaximum;
    response->setData(refused ? std::nullopt : std::move(received));
    // Replaces the error set above with the service's own cancel code and keeps the loader's error
    // inside it.
    if (taskError && taskError->domain() == ns::kURLErrorDomain && taskError->code() == ns::kURLErrorCancelled)
        response->setError(VoruzaStorageErrorUtils::ErrorWithCode(VoruzaNetworkErrorCancelled, VoruzaNetworkErrorDomain,
                                                                  taskError, std::nullopt));
    // A transfer that failed before any answer has no HTTP response, so headers and status keep
    // their defaults.
    if (http) {
        // Names are lower-cased so that later lookups do not depend on the server's spelling.
        response->setHeaders(VoruzaNetworkUtils::decodeResponseHeaders(
            VoruzaNetworkUtils::lowerCaseKeyedCopyOfDictionary(dictionaryOfHeaders(http->allHeaderFields()))));
        response->setStatusCode(std::int32_t(http->statusCode()));
    }
    std::int32_t status = response->statusCode();
    // A 202 means accepted but not finished, so progress stays short of its total; a 304 counts as
    // success.
    if (!response->error() && ((status >= 200 && status <= 299 && status != 202) || status == 304))
        if (auto handle = operation->weakClientRequestObject()) {
            std::lock_guard lock(progressMutex_);
            auto& progress = *handle->progress();
            // Adds the reserved units: 1000 of 1010 becomes 1010, and the cap stops it from going
            // past the total.
            progress.setCompletedUnitCount(
                std::min(progress.completedUnitCount() + kProgressCompletionFudge, progress.totalUnitCount()));
        }
    // Comes last because it wakes the thread in sendAndWait, which starts reading the response at
    // once. Taking the handler out means it cannot run twice.
    if (auto completion = operation->takeCompletionHandler())
        completion(response);
}

bool VoruzaNetworkHTTPService::URLSessionShouldTrustServer(ns::URLSession&, ns::URLSessionTask&, const std::string&,
                                                           const std::vector<std::string>& subjectSummaries)
{
    // The chain has already passed full verification; the delegate can only narrow it.
    auto delegate = this->delegate();
    // Without a delegate the connection goes on. With one, a single accepted subject is enough,
    // and an empty list of subjects is refused.
    if (!delegate)
        return true;
    for (const auto& subject : subjectSummaries)
        if (delegate->HTTPAllowConnectionToContinueWithCertificate(subject))
            return true;
    return false;
}

ns::URLSessionTransferLimits VoruzaNetworkHTTPService::transferLimits() const
{
    return session_->transferLimits();
}

void VoruzaNetworkHTTPService::setTransferLimits(ns::URLSessionTransferLimits limits)
{
    // The limits belong to the session, so on a background session they apply to every service
    // that shares its identifier.
    session_->setTransferLimits(limits);
}

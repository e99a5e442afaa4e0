#pragma once

#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"
#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/URLRequest.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ns {

class MultipartFormData;
class OperationQueue;

// Parameters as a form: "key=value" pairs joined by "&" in key order, an array's values as "key[]=v", a
// dictionary's as "key[sub]=v" (nested alike), null as the bare key; names and values percent-escaped.
[[nodiscard]] std::string queryStringFromParameters(const Dictionary& parameters);

// A path from a format whose "%@" take the segments, each escaped as one path segment, and whose "%d" take
// them as they are (numbers). None when a segment is empty, "." or "..", which would name another resource,
// or when the counts differ.
[[nodiscard]] std::optional<std::string> pathWithSegments(std::string_view format,
                                                          const std::vector<std::string>& segments);

// A client of one web service: requests relative to its base address with its default headers, made into
// operations of its one registered class and run on its operation queue. Every answer reaches the operation's
// blocks on the main queue. Subclasses refine the requests and the queueing.
class HTTPClient : public std::enable_shared_from_this<HTTPClient> {
public:
    using OperationFactory = std::function<HTTPRequestOperationPtr(const URLRequest& request)>;
    // Operations of a batch that have answered, of all of them.
    using BatchProgress = std::function<void(std::size_t finished, std::size_t total)>;
    using BatchCompletion = std::function<void(const std::vector<HTTPRequestOperationPtr>& operations)>;

    // Sets "Accept-Language" (the preferred languages, by falling weight) and "User-Agent" (the main bundle's
    // name and version), and makes the queue. No base address leaves every request relative: it cannot be sent.
    explicit HTTPClient(std::optional<URL> baseURL);
    virtual ~HTTPClient();
    HTTPClient(const HTTPClient&) = delete;
    HTTPClient& operator=(const HTTPClient&) = delete;

    const std::optional<URL>& baseURL() const { return baseURL_; }
    std::optional<std::string> defaultValueForHeader(const std::string& header) const;
    // None removes the header.
    void setDefaultHeader(const std::string& header, const std::optional<std::string>& value);
    const std::shared_ptr<OperationQueue>& operationQueue() const { return operationQueue_; }
    // The one kind of operation the client makes (plain HTTP operations until one is registered).
    void registerHTTPOperationClass(OperationFactory factory);

    // `path` resolved against the base address, the method and default headers set; the parameters go into
    // the query for GET, HEAD and DELETE and into a UTF-8 form body for the other methods.
    virtual URLRequest requestWithMethod(const std::string& method, const std::string& path,
                                         const DictionaryPtr& parameters);
    // A multipart/form-data request over requestWithMethod: each parameter a form part, then what `block`
    // appends.
    URLRequest multipartFormRequestWithMethod(const std::string& method, const std::string& path,
                                              const DictionaryPtr& parameters,
                                              const std::function<void(MultipartFormData& form)>& block);
    // An operation of the registered kind with the two blocks, not yet queued.
    virtual HTTPRequestOperationPtr HTTPRequestOperationWithRequest(const URLRequest& request,
                                                                    HTTPRequestOperation::Success success,
                                                                    HTTPRequestOperation::Failure failure);
    virtual void enqueueHTTPRequestOperation(const HTTPRequestOperationPtr& operation);
    // Runs the operations together: `progress` on the main queue each time one has answered, then
    // `completion` once, on the main queue, with all of them in order, whatever their outcomes.
    virtual void enqueueBatchOfHTTPRequestOperations(const std::vector<HTTPRequestOperationPtr>& operations,
                                                     BatchProgress progress, BatchCompletion completion);
    // Cancels every queued or running operation whose URL path is that of a request made for `path` (and whose
    // method is `method`, when one is given).
    void cancelAllHTTPOperationsWithMethod(const std::optional<std::string>& method, const std::string& path);

    void getPath(const std::string& path, const DictionaryPtr& parameters, HTTPRequestOperation::Success success,
                 HTTPRequestOperation::Failure failure);
    void postPath(const std::string& path, const DictionaryPtr& parameters, HTTPRequestOperation::Success success,
                  HTTPRequestOperation::Failure failure);
    void putPath(const std::string& path, const DictionaryPtr& parameters, HTTPRequestOperation::Success success,
                 HTTPRequestOperation::Failure failure);
    void patchPath(const std::string& path, const DictionaryPtr& parameters, HTTPRequestOperation::Success success,
                   HTTPRequestOperation::Failure failure);
    void deletePath(const std::string& path, const DictionaryPtr& parameters, HTTPRequestOperation::Success success,
                    HTTPRequestOperation::Failure failure);

private:
    void send(const std::string& method, const std::string& path, const DictionaryPtr& parameters,
              HTTPRequestOperation::Success success, HTTPRequestOperation::Failure failure);

    const std::optional<URL> baseURL_;
    const std::shared_ptr<OperationQueue> operationQueue_;
    mutable std::mutex mutex_; // guards the two below
    HTTPHeaderFields defaultHeaders_;
    OperationFactory factory_;
};

} // namespace ns

#pragma once

#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/runloop/Operation.h"
#include "platform/foundation/objects/Value.h"
#include "platform/net/URLRequest.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ns {

class URLSessionTask;
namespace testing {
void settleURLConnections();
}

// Failures of the request library itself: an answer outside the acceptable statuses or content types. The
// transport's own failures stay in the URL error domain.
inline constexpr const char kHTTPRequestErrorDomain[] = "HTTPRequestErrorDomain";
// The answer's status (a number) and the failing address (text), in those errors' user info.
inline constexpr const char kHTTPRequestErrorStatusCodeKey[] = "HTTPRequestErrorStatusCode";
inline constexpr const char kHTTPRequestErrorFailingURLKey[] = "NSErrorFailingURLKey";

// One HTTP request as an operation: started by a queue (or by hand), it sends its request on the library's
// session and finishes when the answer is in or the transfer failed. Its success or failure block then runs
// once on the main queue, with the parsed answer or the error.
class HTTPRequestOperation : public Operation {
public:
    using Success =
        std::function<void(const std::shared_ptr<HTTPRequestOperation>& operation, const Value& responseObject)>;
    using Failure = std::function<void(const std::shared_ptr<HTTPRequestOperation>& operation, const ErrorPtr& error)>;
    // Bytes sent by the last step, sent so far, and expected in all (-1 while unknown).
    using UploadProgress = std::function<void(std::int64_t bytes, std::int64_t totalBytes, std::int64_t expected)>;

    static std::shared_ptr<HTTPRequestOperation> create(URLRequest request);
    explicit HTTPRequestOperation(URLRequest request);
    ~HTTPRequestOperation() override;

    URLRequest request() const;
    // Only before the operation starts; later requests are ignored (the transfer has its copy).
    void setRequest(URLRequest request);
    std::optional<HTTPURLResponse> response() const;
    Data responseData() const;
    // The body as text; none before an answer came.
    std::optional<std::string> responseString() const;

    // Why the request failed, or nullptr: the transport's error (URL domain), else an unacceptable status or
    // content type (the library's domain). Subclasses refine it; it may be asked on any thread once finished.
    virtual ErrorPtr error() const;
    // What the success block gets: the body as data here, the parsed answer in subclasses.
    virtual Value responseObject() const;

    // 200 to 299.
    virtual bool hasAcceptableStatusCode() const;
    // The library's errors for an answer, as error() finds them: a status outside 200 to 299, or a non-empty
    // body of a content type outside `accepted` (when there are any).
    [[nodiscard]] static ErrorPtr statusCodeErrorForResponse(const HTTPURLResponse& response);
    [[nodiscard]] static ErrorPtr contentTypeErrorForResponse(const HTTPURLResponse& response, const Data& body,
                                                              const std::set<std::string>& accepted);
    // Content types (without parameters) the answer may have; empty accepts any.
    virtual std::set<std::string> acceptableContentTypes() const { return {}; }

    // Replaces the operation's handlers; either may be empty.
    void setCompletionBlockWithSuccess(Success success, Failure failure);
    void setUploadProgressBlock(UploadProgress progress);
    // Runs on the main queue after the success or failure block (also when there is none): batches count the
    // operations that have answered with it.
    void addAnsweredBlock(std::function<void()> block);

    // A cancel (Operation::cancel) ends a running transfer with the URL domain's cancelled code, and the failure
    // block is told so.
    void start() override;

protected:
    // Runs once on the library's processing queue after the transfer ended, before the handlers are chosen.
    virtual void processResponse() {}
    ErrorPtr transportError() const;
    // The library's error for a status outside the acceptable ones, or for a body of another content type.
    ErrorPtr statusCodeError() const;
    ErrorPtr contentTypeError() const;

private:
    friend class HTTPRequestSessions;
    friend class HTTPClient;
    // Tests wait for every queued operation to have answered (platform/net/testing).
    friend void testing::settleURLConnections();
    // Operations a client has queued whose answer has not been posted to the main queue yet.
    static std::atomic<std::size_t> unanswered_;
    // Counts the operation among them, once; a client calls it before queueing.
    void awaitAnswer();
    void didReceiveResponse(const HTTPURLResponse& response);
    void didReceiveData(const Data& chunk);
    void didSendBodyData(std::int64_t bytes, std::int64_t total, std::int64_t expected);
    void didComplete(const ErrorPtr& error);
    void cancelTransfer();
    void answer();

    // Guards everything below; the session's queue, the processing queue and callers read them.
    mutable std::mutex stateMutex_;
    URLRequest request_;
    std::optional<HTTPURLResponse> response_;
    Data data_;
    ErrorPtr transportError_;
    std::shared_ptr<URLSessionTask> task_;
    bool transferStarted_ = false;
    Success success_;
    Failure failure_;
    UploadProgress uploadProgress_;
    std::vector<std::function<void()>> answered_;
    bool awaited_ = false;
};
using HTTPRequestOperationPtr = std::shared_ptr<HTTPRequestOperation>;

// An operation whose answer is JSON: the body is parsed on the library's processing queue, and its success
// block gets the parsed value. Answers must be "application/json", "text/json" or "text/javascript".
class JSONRequestOperation : public HTTPRequestOperation {
public:
    static std::shared_ptr<JSONRequestOperation> create(URLRequest request);
    using HTTPRequestOperation::HTTPRequestOperation;

    // The parsed answer; none for an empty body, before the end, or when it did not parse.
    std::optional<Value> responseJSON() const;
    // Set before the operation starts: the answer is a page whose records are kept only as far as its request
    // asked (JSONRecordsReading), the rest read past unbuilt.
    void setRecordsReading(JSONRecordsReading reading);

    // A body as this operation parses it: none and no error when it is empty or blank.
    struct ParsedBody {
        std::optional<Value> json;
        ErrorPtr error;
    };
    [[nodiscard]] static ParsedBody parseBody(const Data& body, const JSONRecordsReading* records = nullptr);
    // error()'s choice for an answer whose body parsed with `parseError`.
    [[nodiscard]] static ErrorPtr errorForAnswer(const std::optional<HTTPURLResponse>& response, const Data& body,
                                                 const ErrorPtr& transportError, const ErrorPtr& parseError,
                                                 const std::set<std::string>& accepted = jsonContentTypes());
    static std::set<std::string> jsonContentTypes() { return {"application/json", "text/json", "text/javascript"}; }
    // The transport's error, else an unacceptable status, else a body that is not JSON (the parser's error),
    // else an unacceptable content type.
    ErrorPtr error() const override;
    Value responseObject() const override;
    std::set<std::string> acceptableContentTypes() const override;

protected:
    void processResponse() override;

private:
    mutable std::mutex jsonMutex_; // guards the three below
    std::optional<Value> json_;
    ErrorPtr jsonError_;
    std::optional<JSONRecordsReading> records_;
};

} // namespace ns

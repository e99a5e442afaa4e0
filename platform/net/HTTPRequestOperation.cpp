/*
 * Runs an HTTP request as an operation and brings its outcome to blocks on the main queue. start()
 * hands the request to one of two shared sessions, whose events are routed back by task identifier
 * and fill in the response and body. When the transfer ends, didComplete marks the operation
 * finished, and a serial queue then runs processResponse and answer, which picks success or
 * failure from error(). The JSON kind changes this path by parsing the body in processResponse and
 * by overriding error() and responseObject(). Transfer state is guarded by stateMutex_, parsed
 * JSON by jsonMutex_.
 */
#include "platform/net/HTTPRequestOperation.h"

#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/net/URLError.h"
#include "platform/net/URLSession.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

namespace ns {

// The library's two sessions and the routing of their tasks' events to operations. A throttled upload waits
// between its packets on the transfer thread, so streamed bodies go through a session of their own and do not
// hold up the other requests.
class HTTPRequestSessions : public URLSessionDelegate {
public:
    static HTTPRequestSessions& shared()
    {
        // Never destroyed: operations may still be finishing while the process exits.
        static auto* sessions = new HTTPRequestSessions();
        return *sessions;
    }

    std::shared_ptr<URLSessionTask> start(const std::shared_ptr<HTTPRequestOperation>& operation,
                                          const URLRequest& request)
    {
        auto& session = request.HTTPBodyStream() ? *streamed_ : *requests_;
        auto task = session.dataTaskWithRequest(request);
        {
            // The operation is entered before resume(), since events may come on another thread at
            // once and find() would drop those of an unknown task.
            std::lock_guard lock(mutex_);
            operations_[task->taskIdentifier()] = operation;
        }
        task->resume();
        return task;
    }

    void URLSessionDidReceiveResponse(URLSession&, URLSessionTask& task, const HTTPURLResponse& response) override
    {
        if (auto operation = find(task))
            operation->didReceiveResponse(response);
    }
    void URLSessionDidReceiveData(URLSession&, URLSessionTask& task, const Data& chunk) override
    {
        if (auto operation = find(task))
            operation->didReceiveData(chunk);
    }
    void URLSessionDidSendBodyData(URLSession&, URLSessionTask& task, std::int64_t bytes, std::int64_t total,
                                   std::int64_t expected) override
    {
        if (auto operation = find(task))
            operation->didSendBodyData(bytes, total, expected);
    }
    void URLSessionDidCompleteWithError(URLSession&, URLSessionTask& task, const ErrorPtr& error) override
    {
        // The entry is taken out under the lock, but didComplete runs after it is released. The
        // local pointer keeps the operation alive for that call, and a later event for the same
        // task finds nothing and is ignored.
        std::shared_ptr<HTTPRequestOperation> operation;
        {
            std::lock_guard lock(mutex_);
            auto it = operations_.find(task.taskIdentifier());
            if (it == operations_.end())
                return;
            operation = std::move(it->second);
            operations_.erase(it);
        }
        operation->didComplete(error);
    }

private:
    HTTPRequestSessions()
    {
        // The sessions take their delegate as a shared pointer. This one has a deleter that does
        // nothing, because the object is a singleton that must not be freed through it.
        self_ = std::shared_ptr<HTTPRequestSessions>(this, [](HTTPRequestSessions*) {});
        requests_ = URLSession::sessionWithConfiguration(URLSessionConfiguration::defaultSessionConfiguration(), self_);
        streamed_ = URLSession::sessionWithConfiguration(URLSessionConfiguration::defaultSessionConfiguration(), self_);
    }
    // Returns an owning copy, so the caller can use the operation without the lock even if its
    // entry is erased meanwhile. Null means that the task is unknown or has already completed.
    std::shared_ptr<HTTPRequestOperation> find(URLSessionTask& task)
    {
        std::lock_guard lock(mutex_);
        auto it = operations_.find(task.taskIdentifier());
        return it == operations_.end() ? nullptr : it->second;
    }

    std::shared_ptr<HTTPRequestSessions> self_;
    std::shared_ptr<URLSession> requests_;
    std::shared_ptr<URLSession> streamed_;
    std::mutex mutex_; // guards operations_
    // A running operation is held here until its transfer ends, whoever else lets go of it.
    std::map<std::uint64_t, std::shared_ptr<HTTPRequestOperation>> operations_;
};

namespace {

// Parses answers, one at a time, off the main thread.
const dispatch::QueuePtr& processingQueue()
{
    static const auto queue = dispatch::createSerialQueue("HTTP request processing");
    return queue;
}

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The media type of a Content-Type value, without its parameters.
std::string mediaType(const std::string& contentType)
{
    // Without a semicolon find gives npos and the whole value is kept. "Text/HTML; charset=utf-8"
    // becomes "text/html".
    std::string type = contentType.substr(0, contentType.find(';'));
    const auto first = type.find_first_not_of(" \t");
    const auto last = type.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : lowercase(type.substr(first, last - first + 1));
}

ErrorPtr libraryError(long code, const std::string& description, const HTTPURLResponse& response)
{
    return Error::create(
        kHTTPRequestErrorDomain, code,
        Dictionary::create({{kLocalizedDescriptionKey, Value(description)},
                            {kHTTPRequestErrorStatusCodeKey, Value(response.statusCode())},
                            {kHTTPRequestErrorFailingURLKey, Value(response.url().absoluteString())}}));
}

} // namespace

// Counts, over all operations, those marked by awaitAnswer whose answer has not yet been posted to
// the main queue.
std::atomic<std::size_t> HTTPRequestOperation::unanswered_{0};

void HTTPRequestOperation::awaitAnswer()
{
    std::lock_guard lock(stateMutex_);
    // The flag makes repeated calls count once, so that the single decrement in answer() balances
    // them.
    if (awaited_)
        return;
    awaited_ = true;
    ++unanswered_;
}

std::shared_ptr<HTTPRequestOperation> HTTPRequestOperation::create(URLRequest request)
{
    // The operation must be owned by a shared pointer, because start(), didComplete and answer()
    // call shared_from_this().
    return std::make_shared<HTTPRequestOperation>(std::move(request));
}

HTTPRequestOperation::HTTPRequestOperation(URLRequest request) : request_(std::move(request))
{
    // The notice comes on the cancelling thread once the flag is set.
    addObserver(this, "isCancelled",
                [](const std::string&, Object& self) { static_cast<HTTPRequestOperation&>(self).cancelTransfer(); });
}

HTTPRequestOperation::~HTTPRequestOperation()
{
    removeObserver(this);
}

URLRequest HTTPRequestOperation::request() const
{
    std::lock_guard lock(stateMutex_);
    return request_;
}

void HTTPRequestOperation::setRequest(URLRequest request)
{
    std::lock_guard lock(stateMutex_);
    // Once start() has taken its copy, a new request could not reach the transfer, so it is
    // ignored and request() keeps telling what was sent.
    if (!transferStarted_)
        request_ = std::move(request);
}

std::optional<HTTPURLResponse> HTTPRequestOperation::response() const
{
    std::lock_guard lock(stateMutex_);
    return response_;
}

Data HTTPRequestOperation::responseData() const
{
    std::lock_guard lock(stateMutex_);
    return data_;
}

std::optional<std::string> HTTPRequestOperation::responseString() const
{
    std::lock_guard lock(stateMutex_);
    // Before any response has come there is no text at all, which differs from an answer with an
    // empty body.
    if (!response_)
        return std::nullopt;
    return data_.toString();
}

ErrorPtr HTTPRequestOperation::transportError() const
{
    std::lock_guard lock(stateMutex_);
    return transportError_;
}

bool HTTPRequestOperation::hasAcceptableStatusCode() const
{
    const auto answer = response();
    return answer && answer->statusCode() >= 200 && answer->statusCode() <= 299;
}

ErrorPtr HTTPRequestOperation::statusCodeErrorForResponse(const HTTPURLResponse& response)
{
    // Null means accepted. The range is closed at both ends, so 299 passes and 304 is an error.
    if (response.statusCode() >= 200 && response.statusCode() <= 299)
        return nullptr;
    return libraryError(kURLErrorBadServerResponse,
                        "Expected status code in (200-299), got " + std::to_string(response.statusCode()), response);
}

ErrorPtr HTTPRequestOperation::contentTypeErrorForResponse(const HTTPURLResponse& response, const Data& body,
                                                           const std::set<std::string>& accepted)
{
    // An empty body has no content to refuse.
    if (accepted.empty() || body.empty())
        return nullptr;
    // The type is lowercased before the lookup, so the accepted names must be lowercase too. A
    // missing type counts as plain bytes and passes only if application/octet-stream is accepted.
    std::string type = mediaType(response.valueForHTTPHeaderField("Content-Type").value_or(""));
    if (type.empty())
        type = "application/octet-stream";
    if (accepted.count(type))
        return nullptr;
    // A set iterates in sorted order, so the message is stable: "Expected content type
    // {application/json, text/json}, got text/html".
    std::string list;
    for (const auto& name : accepted)
        list += (list.empty() ? "" : ", ") + name;
    return libraryError(kURLErrorCannotDecodeContentData, "Expected content type {" + list + "}, got " + type,
                        response);
}

ErrorPtr HTTPRequestOperation::statusCodeError() const
{
    const auto answer = response();
    if (!answer || hasAcceptableStatusCode())
        return nullptr;
    return statusCodeErrorForResponse(*answer);
}

ErrorPtr HTTPRequestOperation::contentTypeError() const
{
    const auto answer = response();
    return answer ? contentTypeErrorForResponse(*answer, responseData(), acceptableContentTypes()) : nullptr;
}

ErrorPtr HTTPRequestOperation::error() const
{
    // The first failure wins: a lost connection hides the status, and a 404 with an unexpected
    // type is reported as a 404. No lock is held here, since the getters called take stateMutex_
    // themselves.
    if (auto transport = transportError())
        return transport;
    if (auto status = statusCodeError())
        return status;
    return contentTypeError();
}

Value HTTPRequestOperation::responseObject() const
{
    return Value(responseData());
}

void HTTPRequestOperation::setCompletionBlockWithSuccess(Success success, Failure failure)
{
    // Replaces any earlier pair. The blocks must be set before the main-queue step of answer()
    // takes them; later ones wait for a step that has already run.
    std::lock_guard lock(stateMutex_);
    success_ = std::move(success);
    failure_ = std::move(failure);
}

void HTTPRequestOperation::setUploadProgressBlock(UploadProgress progress)
{
    std::lock_guard lock(stateMutex_);
    uploadProgress_ = std::move(progress);
}

void HTTPRequestOperation::addAnsweredBlock(std::function<void()> block)
{
    std::lock_guard lock(stateMutex_);
    answered_.push_back(std::move(block));
}

void HTTPRequestOperation::start()
{
    auto self = std::static_pointer_cast<HTTPRequestOperation>(shared_from_this());
    // An operation runs once: a second start would send the request again and answer twice.
    if (isFinished() || isExecuting())
        throw std::logic_error("HTTPRequestOperation::start(): the operation has already started");
    beginExecuting();
    URLRequest request;
    {
        // The flag is set and the request copied under one lock, so a concurrent setRequest either
        // gets into the copy or is ignored.
        std::lock_guard lock(stateMutex_);
        transferStarted_ = true;
        request = request_;
    }
    // An operation cancelled before its start makes no task but still goes through didComplete, so
    // its failure block hears of the cancellation.
    if (isCancelled()) {
        didComplete(URLErrorWithCode(kURLErrorCancelled, request.url().absoluteString()));
        return;
    }
    auto task = HTTPRequestSessions::shared().start(self, request);
    {
        std::lock_guard lock(stateMutex_);
        task_ = task;
    }
    // A cancel that came while the task was being made found no task to end.
    if (isCancelled())
        task->cancel();
}

void HTTPRequestOperation::cancelTransfer()
{
    std::shared_ptr<URLSessionTask> task;
    {
        // The task is copied so that cancel() runs without stateMutex_, which the events it causes
        // need. With no task yet there is nothing to do here, as start() checks the flag itself.
        std::lock_guard lock(stateMutex_);
        task = task_;
    }
    if (task)
        task->cancel();
}

void HTTPRequestOperation::didReceiveResponse(const HTTPURLResponse& response)
{
    std::lock_guard lock(stateMutex_);
    response_ = response;
    // A new response starts with an empty body, so bytes gathered for an earlier one are not mixed
    // into it.
    data_ = Data();
}

void HTTPRequestOperation::didReceiveData(const Data& chunk)
{
    std::lock_guard lock(stateMutex_);
    auto& bytes = data_.mutableVector();
    bytes.insert(bytes.end(), chunk.bytes(), chunk.bytes() + chunk.length());
}

void HTTPRequestOperation::didSendBodyData(std::int64_t bytes, std::int64_t total, std::int64_t expected)
{
    UploadProgress progress;
    {
        // The block is copied because answer() clears the member later; a report already posted
        // keeps its own copy and still runs.
        std::lock_guard lock(stateMutex_);
        progress = uploadProgress_;
    }
    if (progress)
        dispatch::async(dispatch::mainQueue(),
                        [progress, bytes, total, expected] { progress(bytes, total, expected); });
}

void HTTPRequestOperation::didComplete(const ErrorPtr& error)
{
    {
        // The outcome is stored before finish(), so whoever sees the operation finished can
        // already read the transport error.
        std::lock_guard lock(stateMutex_);
        transportError_ = error;
        task_.reset();
    }
    auto self = std::static_pointer_cast<HTTPRequestOperation>(shared_from_this());
    // Finishing comes before parsing and before the blocks run, so isFinished() does not mean that
    // the caller has been answered.
    finish();
    // processResponse must come first, since error() and responseObject() in answer() read what it
    // stored. The captured pointer keeps the operation alive after the sessions have let go of it.
    dispatch::async(processingQueue(), [self] {
        self->processResponse();
        self->answer();
    });
}

void HTTPRequestOperation::answer()
{
    auto self = std::static_pointer_cast<HTTPRequestOperation>(shared_from_this());
    // Both are worked out here, off the main thread, so the main queue only has to call the
    // blocks. A failed operation carries a null object.
    ErrorPtr failed = error();
    Value object = failed ? Value() : responseObject();
    bool awaited;
    {
        std::lock_guard lock(stateMutex_);
        awaited = std::exchange(awaited_, false);
    }
    dispatch::async(dispatch::mainQueue(), [self, failed, object] {
        Success success;
        Failure failure;
        std::vector<std::function<void()>> answered;
        {
            // The blocks are moved out under the lock and called without it, so they can use the
            // operation's getters without a deadlock.
            std::lock_guard lock(self->stateMutex_);
            // Each runs once; what they hold goes with them.
            success = std::move(self->success_);
            failure = std::move(self->failure_);
            self->uploadProgress_ = nullptr;
            answered.swap(self->answered_);
        }
        if (failed && failure)
            failure(self, failed);
        else if (!failed && success)
            success(self, object);
        // These run after success or failure, in the order they were added, and also when neither
        // of those was set.
        for (auto& block : answered)
            block();
    });
    // The count drops only after the blocks are posted, so whoever reads zero knows they are
    // already on the main queue, though they may not have run yet.
    if (awaited)
        --unanswered_;
}

std::shared_ptr<JSONRequestOperation> JSONRequestOperation::create(URLRequest request)
{
    return std::make_shared<JSONRequestOperation>(std::move(request));
}

std::set<std::string> JSONRequestOperation::acceptableContentTypes() const
{
    return jsonContentTypes();
}

JSONRequestOperation::ParsedBody JSONRequestOperation::parseBody(const Data& body, const JSONRecordsReading* records)
{
    // A blank body leaves both the value and the error unset, which errorForAnswer lets pass, so a
    // 204 without content succeeds with a null object.
    ParsedBody parsed;
    // An empty or blank body is no answer rather than a broken one.
    const auto text = body.view();
    if (text.find_first_not_of(" \t\r\n") != std::string_view::npos) {
        parsed.json = records ? JSONSerialization::JSONObjectWithDataReadingRecords(text, *records, &parsed.error)
                              : JSONSerialization::JSONObjectWithData(text, &parsed.error);
        // A parser that returned neither a value nor an error would look like a blank body, so an
        // error is made for it.
        if (!parsed.json && !parsed.error)
            parsed.error = Error::create(kCocoaErrorDomain, 3840);
    }
    return parsed;
}

ErrorPtr JSONRequestOperation::errorForAnswer(const std::optional<HTTPURLResponse>& response, const Data& body,
                                              const ErrorPtr& transportError, const ErrorPtr& parseError,
                                              const std::set<std::string>& accepted)
{
    // Unlike the base class, this puts the parse error before the content type. A 500 with broken
    // JSON reports the status, a 200 with an HTML page the parse error, and a 200 with good JSON
    // sent as text/plain the type.
    if (transportError)
        return transportError;
    if (!response)
        return nullptr;
    if (auto status = statusCodeErrorForResponse(*response))
        return status;
    if (parseError)
        return parseError;
    return contentTypeErrorForResponse(*response, body, accepted);
}

void JSONRequestOperation::setRecordsReading(JSONRecordsReading reading)
{
    // processResponse copies this setting when it begins, so a change after that has no effect on
    // the answer.
    std::lock_guard lock(jsonMutex_);
    records_ = std::move(reading);
}

void JSONRequestOperation::processResponse()
{
    std::optional<JSONRecordsReading> records;
    {
        // The setting is copied so that a long parse does not hold jsonMutex_ and block readers.
        std::lock_guard lock(jsonMutex_);
        records = records_;
    }
    // The body is parsed whatever the status, so responseJSON() can give the details a server
    // sends with an error.
    ParsedBody parsed = parseBody(responseData(), records ? &*records : nullptr);
    // Value and error are stored under one lock, so no reader gets in between the two writes.
    std::lock_guard lock(jsonMutex_);
    json_ = std::move(parsed.json);
    jsonError_ = std::move(parsed.error);
}

std::optional<Value> JSONRequestOperation::responseJSON() const
{
    std::lock_guard lock(jsonMutex_);
    return json_;
}

ErrorPtr JSONRequestOperation::error() const
{
    ErrorPtr parseError;
    {
        // The lock ends before the getters below take stateMutex_, so the two mutexes are never
        // held together here and need no order.
        std::lock_guard lock(jsonMutex_);
        parseError = jsonError_;
    }
    return errorForAnswer(response(), responseData(), transportError(), parseError, acceptableContentTypes());
}

Value JSONRequestOperation::responseObject() const
{
    // A blank body, a failed parse and an answer not yet parsed all give a null Value;
    // responseJSON() tells them apart from a parsed one.
    return responseJSON().value_or(Value());
}

} // namespace ns

/*
 * Builds URL requests from a base address, default headers and parameters, wraps them in
 * operations and runs those on one queue. The verb methods all go through send, which chains
 * requestWithMethod, HTTPRequestOperationWithRequest and enqueueHTTPRequestOperation; a caller may
 * also take these steps one at a time, for instance to send a multipart form or a batch. The
 * default headers and the operation factory are shared state read and changed under mutex_. Both
 * are read when a request or an operation is made, so a later change leaves the ones already made
 * as they are.
 */
#include "platform/net/HTTPClient.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/urls/URLResolution.h"
#include "platform/net/MultipartFormData.h"
#include "platform/net/ServiceQuery.h"

#include <cstdio>

namespace ns {

namespace {

// The text of one value that is not taken apart further, before any escaping. Bool is asked first,
// so that true becomes "1" and not whatever its description says.
std::string formText(const Value& value)
{
    if (value.isBool())
        return value.boolValue() ? "1" : "0";
    if (value.isNumber())
        return value.description();
    if (const Data* data = value.data())
        return data->toString();
    return value.stringOr(value.description());
}

// Flattens a value into "field=text" pairs by calling itself for each inner value with a longer
// field name. {"a": {"b": [1, 2]}} gives a[b][]=1&a[b][]=2. The field arrives already escaped, so
// only inner keys and the final text are escaped here. An empty dictionary or array adds nothing
// at all.
void appendPairs(std::string& out, const std::string& field, const Value& value)
{
    if (auto dict = value.dictionary()) {
        for (const auto& [key, inner] : *dict)
            appendPairs(out, field + "[" + escapeServiceQueryText(key) + "]", inner);
        return;
    }
    if (auto array = value.array()) {
        for (const auto& inner : *array)
            appendPairs(out, field + "[]", inner);
        return;
    }
    if (!out.empty())
        out += '&';
    // A null leaves the bare field name without "=", which differs from an empty string's
    // "field=".
    out += field;
    if (!value.isNull())
        out += "=" + escapeServiceQueryText(formText(value));
}

std::string acceptLanguage()
{
    // "fr, en-GB;q=0.9, de;q=0.8": the first six, each worth a tenth less than the one before.
    std::string header;
    double weight = 1.0;
    for (const auto& language : Bundle::preferredLanguages()) {
        // The weights run 1.0, 0.9 and so on to 0.5; the bound lies between 0.5 and 0.4, so the
        // rounding of repeated subtraction cannot add or drop a language.
        if (weight < 0.45)
            break;
        if (!header.empty()) {
            char q[16];
            std::snprintf(q, sizeof q, ";q=%.1g", weight);
            header += ", " + language + q;
        } else {
            header = language;
        }
        weight -= 0.1;
    }
    return header.empty() ? std::string("en") : header;
}

// Methods whose parameters travel in the address; for all others requestWithMethod puts them in
// the body.
bool isQueryMethod(const std::string& method)
{
    return method == "GET" || method == "HEAD" || method == "DELETE";
}

} // namespace

std::string queryStringFromParameters(const Dictionary& parameters)
{
    std::string out;
    for (const auto& [key, value] : parameters)
        appendPairs(out, escapeServiceQueryText(key), value);
    return out;
}

// Fills each %@ or %d of the format with the next segment, percent-encoded: "users/%@/posts/%d"
// with "42" and "7" gives "users/42/posts/7". Both conversions take the text as it is. Any other
// "%" is copied, so escapes already in the format stay. The segments must match the conversions in
// number, or there is no path.
std::optional<std::string> pathWithSegments(std::string_view format, const std::vector<std::string>& segments)
{
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        const bool conversion =
            format[i] == '%' && i + 1 < format.size() && (format[i + 1] == '@' || format[i + 1] == 'd');
        if (!conversion) {
            out += format[i];
            continue;
        }
        if (next >= segments.size())
            return std::nullopt;
        const std::string& segment = segments[next++];
        // An empty, "." or ".." segment would change which path the address names once it is
        // resolved, so it gives no path instead.
        if (segment.empty() || segment == "." || segment == "..")
            return std::nullopt;
        out += percentEncode(segment, URLAllowed::PathSegment);
        ++i;
    }
    if (next != segments.size())
        return std::nullopt;
    return out;
}

// With a base path of "/v1", "users" would resolve to "/users"; with "/v1/" it resolves to
// "/v1/users". A base with an empty path is kept as given.
HTTPClient::HTTPClient(std::optional<URL> baseURL)
    : baseURL_([&]() -> std::optional<URL> {
          // A base without a closing "/" would lose its last segment when paths are resolved against it.
          if (baseURL && !baseURL->percentEncodedPath().empty() && baseURL->percentEncodedPath().back() != '/')
              if (auto withSlash = URL::URLWithString(baseURL->absoluteString() + "/"))
                  return withSlash;
          return baseURL;
      }()),
      operationQueue_(OperationQueue::create())
{
    defaultHeaders_["Accept-Language"] = acceptLanguage();
    defaultHeaders_["User-Agent"] = bundleUserAgent();
    factory_ = [](const URLRequest& request) { return HTTPRequestOperation::create(request); };
}

HTTPClient::~HTTPClient() = default;

std::optional<std::string> HTTPClient::defaultValueForHeader(const std::string& header) const
{
    std::lock_guard lock(mutex_);
    auto it = defaultHeaders_.find(header);
    return it == defaultHeaders_.end() ? std::nullopt : std::optional<std::string>(it->second);
}

void HTTPClient::setDefaultHeader(const std::string& header, const std::optional<std::string>& value)
{
    std::lock_guard lock(mutex_);
    if (value)
        defaultHeaders_[header] = *value;
    else
        defaultHeaders_.erase(header);
}

void HTTPClient::registerHTTPOperationClass(OperationFactory factory)
{
    std::lock_guard lock(mutex_);
    // An empty factory is ignored, so factory_ can be called without a check.
    if (factory)
        factory_ = std::move(factory);
}

URLRequest HTTPClient::requestWithMethod(const std::string& method, const std::string& path,
                                         const DictionaryPtr& parameters)
{
    std::string address = path;
    const std::string form = parameters ? queryStringFromParameters(*parameters) : std::string();
    // The path may bring its own query: "search?x=1" with {"q": "a"} becomes "search?x=1&q=a".
    if (isQueryMethod(method) && !form.empty())
        address += (address.find('?') == std::string::npos ? "?" : "&") + form;
    std::optional<URL> url = baseURL_ ? URLWithStringRelativeToURL(address, *baseURL_) : URL::URLWithString(address);
    URLRequest request;
    // Text that is no address gives an empty one, which fails when sent.
    request.setURL(url.value_or(URL()));
    request.setHTTPMethod(method);
    {
        std::lock_guard lock(mutex_);
        for (const auto& [name, value] : defaultHeaders_)
            request.setValue(value, name);
    }
    // Parameters that are given but empty still make a form with its content type; only null ones
    // take the branch without it.
    if (!isQueryMethod(method) && parameters) {
        request.setValue("application/x-www-form-urlencoded; charset=utf-8", "Content-Type");
        request.setHTTPBody(Data::fromString(form));
    } else if (!isQueryMethod(method)) {
        // An empty body still says its length, so a server does not wait for one.
        request.setHTTPBody(Data());
    }
    return request;
}

URLRequest HTTPClient::multipartFormRequestWithMethod(const std::string& method, const std::string& path,
                                                      const DictionaryPtr& parameters,
                                                      const std::function<void(MultipartFormData& form)>& block)
{
    // Null parameters here, since they become parts of the form below and must not also go into
    // the address or a form-encoded body.
    URLRequest request = requestWithMethod(method, path, nullptr);
    MultipartFormData form(MultipartFormData::randomBoundary());
    // Nested values are not flattened as in a query: each top-level key makes one part holding its
    // value's text.
    if (parameters)
        for (const auto& [key, value] : *parameters)
            form.appendPartWithFormData(Data::fromString(formText(value)), key);
    if (block)
        block(form);
    // Applied last, after the block has added its own parts behind the parameters'.
    form.applyToRequest(request);
    return request;
}

HTTPRequestOperationPtr HTTPClient::HTTPRequestOperationWithRequest(const URLRequest& request,
                                                                    HTTPRequestOperation::Success success,
                                                                    HTTPRequestOperation::Failure failure)
{
    // The factory is copied under the lock and called outside it, so a factory that uses this
    // client does not meet a lock already held.
    OperationFactory factory;
    {
        std::lock_guard lock(mutex_);
        factory = factory_;
    }
    auto operation = factory(request);
    operation->setCompletionBlockWithSuccess(std::move(success), std::move(failure));
    return operation;
}

void HTTPClient::enqueueHTTPRequestOperation(const HTTPRequestOperationPtr& operation)
{
    // Comes before the operation is queued, because from then on it may run at any moment.
    operation->awaitAnswer();
    operationQueue_->addOperation(operation);
}

// Completion needs two things: the batch operation depends on every request, so it runs once they
// have finished, and only then asks the group to notify, which happens when every answer has left
// it. Three operations report progress as (1, 3), (2, 3), (3, 3).
void HTTPClient::enqueueBatchOfHTTPRequestOperations(const std::vector<HTTPRequestOperationPtr>& operations,
                                                     BatchProgress progress, BatchCompletion completion)
{
    auto group = dispatch::Group::create();
    // The operations finish before their answers reach the main queue; the group waits for the answers.
    auto batch = BlockOperation::create([group, operations, completion] {
        group->notify(dispatch::mainQueue(), [operations, completion] {
            if (completion)
                completion(operations);
        });
    });
    auto answered = std::make_shared<std::size_t>(0); // main queue only
    const std::size_t total = operations.size();
    for (const auto& operation : operations) {
        operation->awaitAnswer();
        // Entered before anything is queued, so the group cannot look empty while answers are due.
        // Each enter is paired with the leave in the answered block, which comes after progress,
        // so the last progress call precedes completion.
        group->enter();
        operation->addAnsweredBlock([group, answered, total, progress] {
            ++*answered;
            if (progress)
                progress(*answered, total);
            group->leave();
        });
        batch->addDependency(operation);
    }
    std::vector<std::shared_ptr<Operation>> all(operations.begin(), operations.end());
    all.push_back(batch);
    operationQueue_->addOperations(all, false);
}

// The target path is built as for a request, so it is resolved against the same base. Only paths
// are compared, whole and without the query: "users" also cancels "users?page=2" but not
// "users/7". Without a method, any method matches, and "GET" merely serves to build the address.
void HTTPClient::cancelAllHTTPOperationsWithMethod(const std::optional<std::string>& method, const std::string& path)
{
    const std::string target = requestWithMethod(method.value_or("GET"), path, nullptr).url().path();
    for (const auto& operation : operationQueue_->operations()) {
        auto http = std::dynamic_pointer_cast<HTTPRequestOperation>(operation);
        // The queue also holds the batch operations, which are no requests.
        if (!http)
            continue;
        const URLRequest request = http->request();
        if ((!method || request.HTTPMethod() == *method) && request.url().path() == target)
            http->cancel();
    }
}

void HTTPClient::send(const std::string& method, const std::string& path, const DictionaryPtr& parameters,
                      HTTPRequestOperation::Success success, HTTPRequestOperation::Failure failure)
{
    const URLRequest request = requestWithMethod(method, path, parameters);
    enqueueHTTPRequestOperation(HTTPRequestOperationWithRequest(request, std::move(success), std::move(failure)));
}

void HTTPClient::getPath(const std::string& path, const DictionaryPtr& parameters,
                         HTTPRequestOperation::Success success, HTTPRequestOperation::Failure failure)
{
    send("GET", path, parameters, std::move(success), std::move(failure));
}

void HTTPClient::postPath(const std::string& path, const DictionaryPtr& parameters,
                          HTTPRequestOperation::Success success, HTTPRequestOperation::Failure failure)
{
    send("POST", path, parameters, std::move(success), std::move(failure));
}

void HTTPClient::putPath(const std::string& path, const DictionaryPtr& parameters,
                         HTTPRequestOperation::Success success, HTTPRequestOperation::Failure failure)
{
    send("PUT", path, parameters, std::move(success), std::move(failure));
}

void HTTPClient::patchPath(const std::string& path, const DictionaryPtr& parameters,
                           HTTPRequestOperation::Success success, HTTPRequestOperation::Failure failure)
{
    send("PATCH", path, parameters, std::move(success), std::move(failure));
}

// Like getPath, this sends its parameters in the address and not in a body.
void HTTPClient::deletePath(const std::string& path, const DictionaryPtr& parameters,
                            HTTPRequestOperation::Success success, HTTPRequestOperation::Failure failure)
{
    send("DELETE", path, parameters, std::move(success), std::move(failure));
}

} // namespace ns

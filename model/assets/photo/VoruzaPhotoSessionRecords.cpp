/*
 * Runs one request for a single photo record and hands the record or an error to the completion
 * handler. runRecord builds the request, checks the status and parses the body in the response
 * callback, then passes a ParsedAnswer to the handler queue, where the record is changed. After a
 * successful read keepOwnHref clears a link that leads off the service. jsonBody turns a
 * dictionary into the data of a request body.
 */
#include "model/assets/photo/VoruzaPhotoErrorUtils.h"
#include "model/assets/photo/VoruzaPhotoSession.h"
#include "model/assets/photo/VoruzaPhotoUtils.h"
#include "model/network/VoruzaNetworkHTTPService.h"
#include "model/network/base/VoruzaNetworkError.h"
#include "model/network/base/VoruzaNetworkHTTPResponse.h"
#include "model/network/base/VoruzaNetworkUtils.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/urls/URLResolution.h"

namespace {

// An answer as it leaves the HTTP service's thread: its JSON already parsed, nothing read into a record yet.
struct ParsedAnswer {
    ns::ErrorPtr error;
    // Tells an answer without a body, which may be fine, from a body that is no dictionary, which
    // is an error.
    bool hasBody = false;
    ns::DictionaryPtr dictionary;
    // Kept apart from error, so that reading.answered still runs when the status was right but the
    // body did not parse.
    ns::ErrorPtr parseError;
};

std::optional<ns::Data> bodyOf(const VoruzaPhotoSession::ResponsePtr& response)
{
    const std::optional<ns::Data>& data = response->data();
    // An empty body counts as none, so zero bytes are not reported as bad JSON.
    if (!data || data->empty())
        return std::nullopt;
    return data;
}

} // namespace

void VoruzaPhotoSession::keepOwnHref(VoruzaPhoto& record, const std::optional<ns::URL>& base)
{
    // Without a base there is nothing to compare with, and the link stays as it came.
    if (!record.href() || !base)
        return;
    // Resolved before the comparison because a link may be a path alone: "/v1.0/x" takes the host
    // of the base, while a full link keeps its own.
    std::optional<ns::URL> resolved = ns::URLWithStringRelativeToURL(*record.href(), *base);
    // A link without a host (file:, mailto:) is no place on the service either.
    if (!resolved || resolved->host().empty() || !VoruzaNetworkUtils::isURL(&*resolved, &*base))
        record.setHref(std::nullopt);
}

ns::Data VoruzaPhotoSession::jsonBody(const ns::DictionaryPtr& dictionary)
{
    // A dictionary of texts always has a JSON form.
    return ns::Data::fromString(ns::JSONSerialization::dataWithJSONObject(ns::Value(dictionary)).value_or("{}"));
}

VoruzaPhotoSession::RequestPtr VoruzaPhotoSession::runRecord(const VoruzaPhoto::Ptr& record, const std::string& method,
                                                             VoruzaPhotoContentType contentType,
                                                             const std::optional<ns::Data>& body, int expectedStatus,
                                                             AnswerBody answerBody, RecordReading reading,
                                                             long requestPriority, const QueuePtr& handlerQueue,
                                                             RecordHandler onCompletion)
{
    std::optional<ns::URLRequest> request;
    // With a service, a record that gives no request ends here and nothing is sent. Without one,
    // request stays empty and the branch at the end answers.
    if (service()) {
        request = requestFor(*record, method, contentType);
        if (!request)
            return dispatchErrorMessage<VoruzaPhoto::Ptr>(std::string("The record has no path on the service."),
                                                          VoruzaNetworkErrorDomain, VoruzaNetworkErrorBadRequest,
                                                          std::move(onCompletion), handlerQueue);
    }
    auto service = this->service();
    // Taken by value now, so that checking the link later needs neither the session nor the
    // service.
    const std::optional<ns::URL> base = service ? service->baseURL() : std::nullopt;
    auto handle = [record, expectedStatus, answerBody, handlerQueue, base, reading = std::move(reading),
                   onCompletion = std::move(onCompletion)](const ResponsePtr& response) {
        auto parsed = std::make_shared<ParsedAnswer>();
        if (!succeeded(response, expectedStatus)) {
            parsed->error = errorFromResponse(response, std::nullopt, std::nullopt);
        } else if (answerBody != AnswerBody::Ignored) {
            if (std::optional<ns::Data> data = bodyOf(response)) {
                parsed->hasBody = true;
                std::optional<ns::Value> value = VoruzaPhotoUtils::JSONObjectWithData(data, &parsed->parseError);
                parsed->dictionary = value ? value->dictionary() : nullptr;
            }
        }
        // The record is changed from here on, on the handler queue; the callback outside has done
        // the parsing and left the record alone.
        onHandlerQueue(handlerQueue, [record, parsed, answerBody, base, reading, onCompletion] {
            ns::ErrorPtr error = parsed->error;
            if (!error && answerBody != AnswerBody::Ignored) {
                if (reading.answered)
                    reading.answered();
                // A dictionary is read, any other body is an error, and no body is an error just
                // when the answer is Required.
                if (parsed->dictionary) {
                    // read returns true on failure. A failure that set no error gets a general
                    // one, as a null error below would count as success.
                    if (reading.read(parsed->dictionary, &error))
                        error = error ? error
                                      : ns::Error::create(VoruzaPhotoErrorDomain, VoruzaPhotoErrorUnexpectedResponse);
                    else
                        keepOwnHref(*record, base);
                } else if (parsed->hasBody) {
                    error = parsed->parseError
                                ? parsed->parseError
                                : VoruzaPhotoErrorUtils::ErrorWithCode(VoruzaPhotoErrorUnexpectedResponse,
                                                                       VoruzaPhotoErrorDomain, reading.notAnObject);
                } else if (answerBody == AnswerBody::Required) {
                    // A created or read record comes back in the answer: without one nothing was read.
                    error = ns::Error::create(VoruzaPhotoErrorDomain, VoruzaPhotoErrorMissingJSONData);
                }
            }
            // The handler gets either the record or an error, not both.
            if (onCompletion)
                onCompletion(error ? nullptr : record, error);
        });
    };
    if (!request) {
        // No service: the frame's own answer, network code 9.
        return responseFor(ns::URLRequest(ns::URL()), std::nullopt, std::nullopt, requestPriority, std::move(handle));
    }
    return responseFor(*request, std::nullopt, body, requestPriority, std::move(handle));
}

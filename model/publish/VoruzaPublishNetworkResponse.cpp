/*
 * Builds the answer that model calls hand to their completion, describes it, and reads a date and
 * a first error text from the reply. A result fixes its kind in its constructor, and description
 * switches on that kind. responseDate and firstErrorMessage take their text from the operation, if
 * there is one, and pass it to static parsers that also work on plain text without a request.
 */
#include "model/publish/VoruzaPublishNetworkResponse.h"

#include "platform/foundation/dates/DateFormatter.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/net/HTTPRequestOperation.h"

// kind_ is declared before model_, so the null test runs before the pointer is moved away. A null
// model gives an empty result.
VoruzaPublishResult::VoruzaPublishResult(VoruzaPublishModelPtr model)
    : kind_(model ? Kind::Model : Kind::None), model_(std::move(model))
{
}

// An empty array still counts as a mapped result: models() then returns a pointer to an empty
// vector, not null.
VoruzaPublishResult::VoruzaPublishResult(std::vector<VoruzaPublishModelPtr> models)
    : kind_(Kind::Models), models_(std::move(models))
{
}

VoruzaPublishResult::VoruzaPublishResult(ns::Value value)
    : kind_(value.isNull() ? Kind::None : Kind::Value), value_(std::move(value))
{
}

std::string VoruzaPublishResult::description() const
{
    switch (kind_) {
    case Kind::Model:
        return "<" + model_->archiveClassName() + ">";
    case Kind::Models: {
        std::string text = "(";
        // A size above 1 means an entry already follows the "(", so two models read "(<A>, <B>)".
        for (const auto& model : models_)
            text += (text.size() > 1 ? ", <" : "<") + (model ? model->archiveClassName() : "(null)") + ">";
        return text + ")";
    }
    case Kind::Value:
        return value_.description();
    default:
        return "(null)";
    }
}

std::shared_ptr<VoruzaPublishNetworkResponse>
VoruzaPublishNetworkResponse::responseWithSuccess(bool successful, VoruzaPublishResult result,
                                                  std::shared_ptr<ns::HTTPRequestOperation> operation,
                                                  ns::Value responseObject, ns::ErrorPtr error)
{
    auto response = std::make_shared<VoruzaPublishNetworkResponse>();
    response->successful = successful;
    response->result = std::move(result);
    response->operation = std::move(operation);
    response->responseObject = std::move(responseObject);
    response->error = std::move(error);
    return response;
}

std::optional<ns::Date> VoruzaPublishNetworkResponse::responseDate() const
{
    if (!operation)
        return std::nullopt;
    const auto answer = operation->response();
    return dateFromHeader(answer ? answer->valueForHTTPHeaderField("Date") : std::nullopt);
}

std::optional<ns::Date> VoruzaPublishNetworkResponse::dateFromHeader(const std::optional<std::string>& header)
{
    if (!header)
        return std::nullopt;
    ns::DateFormatter formatter;
    // The quoted parts, "GMT" included, are matched as literal text, so the zone has to be set on
    // the formatter below. The fixed locale keeps English day and month names readable whatever
    // the user's language.
    formatter.setDateFormat("EEE',' dd MMM yyyy HH':'mm':'ss 'GMT'");
    formatter.setLocale("en_US");
    formatter.setTimeZone("GMT");
    return formatter.dateFromString(*header);
}

ns::Value VoruzaPublishNetworkResponse::firstErrorMessage() const
{
    return firstErrorMessageInText(operation ? operation->responseString() : std::nullopt);
}

ns::Value VoruzaPublishNetworkResponse::firstErrorMessageInText(const std::optional<std::string>& text)
{
    if (!text)
        return {};
    const auto json = ns::JSONSerialization::JSONObjectWithData(*text);
    // A reply whose top level is an array gives no dictionary and so no message.
    auto dict = json ? json->dictionary() : nullptr;
    if (!dict)
        return {};
    // A "messages" array settles the answer: when it is empty, or its first entry has no text
    // "message", the result is null and "errors" is not consulted.
    if (auto messages = dict->objectForKey("messages").array()) {
        if (messages->empty())
            return {};
        auto first = messages->objectAtIndex(0).dictionary();
        const ns::Value message = first ? first->objectForKey("message") : ns::Value();
        return message.isString() ? message : ns::Value();
    }
    // The emptiness test must come before begin() is dereferenced. "First" means first in the
    // dictionary's own iteration order.
    if (auto errors = dict->objectForKey("errors").dictionary(); errors && !errors->empty())
        return errors->begin()->second;
    return {};
}

std::string VoruzaPublishNetworkResponse::description() const
{
    std::string answer = "(null)";
    if (operation)
        if (auto http = operation->response())
            answer = "<HTTPURLResponse URL: " + http->url().absoluteString() +
                     ", status code: " + std::to_string(http->statusCode()) + ">";
    return "<VoruzaPublishNetworkResponse isSuccessful='" + std::to_string(int(successful)) + "', result='" +
           result.description() + "', response='" + answer + "', error:'" + (error ? error->description() : "(null)") +
           "'>";
}

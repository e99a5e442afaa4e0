#pragma once

#include "model/publish/VoruzaPublishBaseModel.h"

#include "platform/foundation/dates/Date.h"
#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class HTTPRequestOperation;
}

// What a model call mapped from its reply: one model, an array of models, or a value (a number, a flag, a
// dictionary); empty when nothing was mapped.
class VoruzaPublishResult {
public:
    VoruzaPublishResult() = default;
    VoruzaPublishResult(VoruzaPublishModelPtr model);
    VoruzaPublishResult(std::vector<VoruzaPublishModelPtr> models);
    VoruzaPublishResult(ns::Value value);

    bool empty() const { return kind_ == Kind::None; }
    explicit operator bool() const { return !empty(); }
    // The model, or none for the other kinds.
    const VoruzaPublishModelPtr& model() const { return model_; }
    template <class T> std::shared_ptr<T> modelAs() const { return std::dynamic_pointer_cast<T>(model_); }
    // The array, or none for the other kinds.
    const std::vector<VoruzaPublishModelPtr>* models() const { return kind_ == Kind::Models ? &models_ : nullptr; }
    // The value; null for the other kinds.
    const ns::Value& value() const { return value_; }
    std::string description() const;

private:
    enum class Kind { None, Model, Models, Value };
    Kind kind_ = Kind::None;
    VoruzaPublishModelPtr model_;
    std::vector<VoruzaPublishModelPtr> models_;
    ns::Value value_;
};

// The one answer every portfolio model call gives its completion, once, on the main queue.
class VoruzaPublishNetworkResponse {
public:
    static std::shared_ptr<VoruzaPublishNetworkResponse>
    responseWithSuccess(bool successful, VoruzaPublishResult result,
                        std::shared_ptr<ns::HTTPRequestOperation> operation, ns::Value responseObject,
                        ns::ErrorPtr error);

    // The request did what was asked and the reply had the expected shape.
    bool isSuccessful() const { return successful; }
    bool successful = false;
    // The parsed reply (a dictionary or an array), null when there is none.
    ns::Value responseObject;
    ns::ErrorPtr error;
    VoruzaPublishResult result;
    // What carried the request: its answer's status and headers, its body, whether it was cancelled. None for an
    // answer made without a request.
    std::shared_ptr<ns::HTTPRequestOperation> operation;

    // The answer's "Date" header (RFC 1123, GMT); none without one or when it does not parse.
    [[nodiscard]] std::optional<ns::Date> responseDate() const;
    // The reply's first error text: the "message" of the first of its "messages", else the first value of its
    // "errors" dictionary (of whatever type); null when the body is not a JSON dictionary or has neither.
    [[nodiscard]] ns::Value firstErrorMessage() const;
    [[nodiscard]] std::string description() const;

    // The two readings above, of a "Date" header's text and of a body's text.
    [[nodiscard]] static std::optional<ns::Date> dateFromHeader(const std::optional<std::string>& header);
    [[nodiscard]] static ns::Value firstErrorMessageInText(const std::optional<std::string>& text);
};

// The completion of every model call.
using VoruzaPublishCompletion = std::function<void(const std::shared_ptr<VoruzaPublishNetworkResponse>&)>;

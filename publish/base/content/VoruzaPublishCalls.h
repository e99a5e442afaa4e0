#pragma once

#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishContent.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"

#include <cstdint>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

// How the content models build their calls of the request pattern.
namespace voruza_publish_calls {

// The path with each identifier as one segment; none when one is no segment (nothing is then sent).
[[nodiscard]] inline std::optional<std::string> pathFor(const char* format, std::initializer_list<ns::Value> ids)
{
    std::vector<std::string> segments;
    for (const auto& id : ids)
        segments.push_back(VoruzaPublishIdentifierText(id));
    return VoruzaPublishAPIClient::path(format, segments);
}

// A copy of the caller's parameters (a new dictionary without them), so the caller's stays as it was.
[[nodiscard]] inline ns::DictionaryPtr copyOf(const ns::DictionaryPtr& params)
{
    return params ? std::make_shared<ns::Dictionary>(*params) : ns::Dictionary::create();
}

[[nodiscard]] inline VoruzaPublishRequest
makeCall(std::string method, std::optional<std::string> path, VoruzaPublishReplyShape shape,
         std::optional<std::string> keyPath = std::nullopt, VoruzaPublishMapping mapping = {},
         VoruzaPublishSignIn signIn = VoruzaPublishSignIn::NotRequired, ns::DictionaryPtr parameters = nullptr)
{
    VoruzaPublishRequest call;
    call.method = std::move(method);
    call.path = std::move(path);
    call.shape = shape;
    call.keyPath = std::move(keyPath);
    call.mapping = std::move(mapping);
    call.signIn = signIn;
    call.parameters = std::move(parameters);
    return call;
}

[[nodiscard]] inline VoruzaPublishRequest flagCall(std::string method, std::optional<std::string> path,
                                                   const char* flagKey = "valid",
                                                   VoruzaPublishFlagResult result = VoruzaPublishFlagResult::Boolean,
                                                   ns::DictionaryPtr parameters = nullptr)
{
    auto call = makeCall(std::move(method), std::move(path), VoruzaPublishReplyShape::Flag, std::nullopt, {},
                         VoruzaPublishSignIn::Required, std::move(parameters));
    call.flagKey = flagKey;
    call.flagResult = result;
    return call;
}

// Archive and identity readings the models share.
[[nodiscard]] inline std::optional<std::string> textOf(const ns::Value& v)
{
    if (const std::string* s = v.string())
        return *s;
    return std::nullopt;
}

[[nodiscard]] inline std::optional<ns::Date> dateOf(const ns::Value& v)
{
    if (const ns::Date* d = v.date())
        return *d;
    return std::nullopt;
}

// Archive entries of optional fields: null when none.
[[nodiscard]] inline ns::Value textValue(const std::optional<std::string>& text)
{
    return text ? ns::Value(*text) : ns::Value();
}

[[nodiscard]] inline ns::Value dateValue(const std::optional<ns::Date>& date)
{
    return date ? ns::Value(*date) : ns::Value();
}

[[nodiscard]] inline ns::Value urlValue(const std::optional<ns::URL>& url)
{
    return url ? ns::Value(url->absoluteString()) : ns::Value();
}

template <class Container> [[nodiscard]] ns::Value containerValue(const std::shared_ptr<Container>& container)
{
    return container ? ns::Value(container) : ns::Value();
}

[[nodiscard]] inline bool hasText(const std::optional<std::string>& text)
{
    return text && !text->empty();
}

// An identifier as an unsigned number: text counts by its integer value; none is 0.
[[nodiscard]] inline std::uint64_t hashOf(const ns::Value& identifier)
{
    if (identifier.string())
        return std::uint64_t(VoruzaPublishIntegerValue(identifier));
    if (identifier.isNumber())
        return identifier.unsignedValue();
    return 0;
}

// The same object, or another of the model's class with the same non-zero hash.
template <class Model> [[nodiscard]] bool sameIdentity(const Model& self, const VoruzaPublishBaseModel* other)
{
    if (other == &self)
        return true;
    auto same = dynamic_cast<const Model*>(other);
    return same && self.hash() != 0 && self.hash() == same->hash();
}

} // namespace voruza_publish_calls

namespace voruza_publish_calls {

// A multipart upload of the call: the parameters as text parts, then the JPEG as "image" ("image.jpeg",
// image/jpeg), throttled to packets of 16384 bytes 0.2 s apart; without an image a plain request of the
// method. The sign-in gate first; the reply is read by the call's shape.
void sendUpload(VoruzaPublishRequest call, const std::optional<ns::Data>& image, VoruzaPublishUploadProgress progress,
                VoruzaPublishCompletion completion);

} // namespace voruza_publish_calls

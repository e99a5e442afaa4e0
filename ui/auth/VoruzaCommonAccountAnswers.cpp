#include "ui/auth/VoruzaCommonAccountAnswers.h"

#include "platform/foundation/JSON.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageIO.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace voruza::account {

namespace {

std::string lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

int effectivePort(const ns::URL& url)
{
    if (auto port = url.port())
        return *port;
    return lower(url.scheme()) == "https" ? 443 : lower(url.scheme()) == "http" ? 80 : -1;
}

} // namespace

ProfileOutcome profileAfterAnswer(std::optional<int> status, const std::optional<ns::Data>& body,
                                  const ns::DictionaryPtr& cached)
{
    ProfileOutcome outcome;
    outcome.profile = cached ? cached->deepCopy() : nullptr;
    if (status && (*status == 200 || *status == 304)) {
        if (!body || body->empty()) {
            outcome.stop = true;
            return outcome;
        }
        auto parsed = ns::JSONSerialization::JSONObjectWithData(*body);
        outcome.profile = parsed && parsed->isDictionary() ? parsed->dictionary()->deepCopy() : nullptr;
    }
    return outcome;
}

std::optional<ns::URL> avatarAddress(const ns::DictionaryPtr& profile)
{
    if (!profile)
        return std::nullopt;
    const ns::Value& user = profile->objectForKey("user");
    const ns::DictionaryPtr userFields = user.isDictionary() ? user.dictionary() : nullptr;
    if (!userFields)
        return std::nullopt;
    const ns::Value& images = userFields->objectForKey("images");
    const ns::DictionaryPtr sizes = images.isDictionary() ? images.dictionary() : nullptr;
    if (!sizes)
        return std::nullopt;
    const std::string* address = sizes->objectForKey("115").string();
    if (!address)
        return std::nullopt;
    auto url = ns::URL::URLWithString(*address);
    if (!url || url->scheme().empty() || url->host().empty())
        return std::nullopt;
    return url;
}

AvatarRoute avatarRoute(const ns::URL& avatar, const std::optional<ns::URL>& serviceBase)
{
    if (lower(avatar.scheme()) != "https" || avatar.host().empty())
        return AvatarRoute::Refused;
    if (serviceBase && lower(serviceBase->scheme()) == "https" && lower(serviceBase->host()) == lower(avatar.host()) &&
        effectivePort(*serviceBase) == effectivePort(avatar))
        return AvatarRoute::WithCredentials;
    return AvatarRoute::WithoutCredentials;
}

std::optional<cg::Image> avatarImage(const ns::Data& bytes)
{
    try {
        cg::Image image = cg::decodeImage(bytes.bytes(), bytes.length());
        if (!image.isNull())
            return image;
    } catch (const cg::ImageError& e) {
        // A broken avatar leaves the placeholder, as a missing one does.
        ns::logDebug(std::string("account: the avatar is no image: ") + e.what());
    }
    return std::nullopt;
}

} // namespace voruza::account

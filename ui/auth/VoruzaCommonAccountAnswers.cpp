#include "ui/auth/VoruzaCommonAccountAnswers.h"

#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/net/ImageDownloadCache.h"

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

void avatarImage(const std::string& key, const ns::Data& bytes,
                 std::function<void(const std::optional<cg::Image>&)> done)
{
    if (!ns::RunLoop::isMainThread()) {
        // An answer heard on a worker is decoded there, and told there, as it came.
        cg::Image image = ns::ImageDownloadCache::shared().decodeAndKeepImageData(key, {}, bytes);
        if (!image)
            ns::logDebug("account: the avatar is no image");
        return done(image ? std::optional<cg::Image>(image) : std::nullopt);
    }
    ns::ImageDownloadCache::shared().decodeImageDataToEnd(
        key, {}, std::make_shared<const ns::Data>(bytes),
        [done = std::move(done)](const cg::Image& image, const ns::ErrorPtr&) {
            // A broken avatar leaves the placeholder, as a missing one does.
            if (!image)
                ns::logDebug("account: the avatar is no image");
            done(image ? std::optional<cg::Image>(image) : std::nullopt);
        });
}

} // namespace voruza::account

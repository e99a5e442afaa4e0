/*
 * Turns pasted embed HTML into a video thumbnail by way of blocking web requests. The code is
 * matched to a service and a video id, the id is built into a request address, and the answer is
 * either the picture itself or JSON naming the picture's address, which takes a second request.
 * Matching, address building and JSON reading touch no network and hold no state, so they can be
 * used apart from the fetch. Failures travel as empty optionals; the fetch decides which of them
 * still counts as a recognised video.
 */
#include "publish/project/VoruzaPublishEmbedServices.h"

#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/text/RegularExpression.h"
#include "platform/foundation/urls/URL.h"
#include "platform/graphics/ImageIO.h"
#include "platform/net/SynchronousRequest.h"

namespace {

// A request to one of the services gives up after this long without progress.
constexpr double kEmbedServicesTimeout = 30;

// Finds the domain directly followed by the path pattern and returns a copy of capture group 1, so
// the result does not depend on html staying alive. The domain is escaped, which makes its dots
// match only dots; path is used as a pattern and has to contain a group.
std::optional<std::string> embedServicesFirstGroup(std::string_view html, const std::string& domain, const char* path)
{
    auto pattern = ns::RegularExpression::create(ns::RegularExpression::escapedPatternForString(domain) + path,
                                                 ns::RegularExpression::CaseInsensitive);
    if (!pattern)
        return std::nullopt;
    const auto match = pattern->firstMatchInString(html);
    if (!match)
        return std::nullopt;
    const auto group = match->rangeAtIndex(1);
    if (!group)
        return std::nullopt;
    return std::string(html.substr(group->location, group->length));
}

// The body of a 2xx answer, at most `limit` bytes; none for anything else.
std::optional<ns::Data> embedServicesGet(const std::string& address, std::size_t limit)
{
    const auto url = ns::URL::URLWithString(address);
    if (!url || (url->scheme() != "http" && url->scheme() != "https"))
        return std::nullopt;
    const ns::SynchronousResponse answer = ns::sendSynchronousRequest(
        ns::URLRequest(*url, ns::URLRequestCachePolicy::UseProtocolCachePolicy, kEmbedServicesTimeout), limit);
    // A reply with status 404 can carry a body too, so the status is tested before the body is
    // used.
    if (answer.error || !answer.response || answer.response->statusCode() < 200 || answer.response->statusCode() > 299)
        return std::nullopt;
    return answer.body;
}

std::optional<cg::Image> embedServicesImageAt(const std::string& address)
{
    const auto bytes = embedServicesGet(address, std::size_t(cg::kMaxImageFileBytes));
    if (!bytes || bytes->length() == 0)
        return std::nullopt;
    try {
        // The decoder reports bad bytes by throwing; the catch turns that into an empty result, so
        // the fetch needs no exception handling of its own.
        return cg::decodeImage(bytes->bytes(), bytes->length());
    } catch (const cg::ImageError&) {
        return std::nullopt; // no picture: the embed goes without a thumbnail
    }
}

} // namespace

VoruzaPublishEmbedServices VoruzaPublishEmbedServices::fromConfiguration()
{
    using ns::AppConfiguration;
    // These fill the struct by position, so the order here has to follow the order of its fields.
    return {AppConfiguration::stringForKey(AppConfiguration::kEmbedThumbnailServiceWebDomain),
            AppConfiguration::stringForKey(AppConfiguration::kEmbedThumbnailServiceImageHost),
            AppConfiguration::stringForKey(AppConfiguration::kEmbedDescriptionServiceWebDomain),
            AppConfiguration::stringForKey(AppConfiguration::kEmbedDescriptionServiceHost)};
}

std::optional<VoruzaPublishEmbedMatch> VoruzaPublishMatchEmbedHtml(std::string_view html,
                                                                   const VoruzaPublishEmbedServices& services)
{
    struct Pattern {
        // A reference, not a copy: it stays valid because services outlives the loop.
        const std::string& domain;
        const char* path;
        VoruzaPublishEmbedService service;
    };
    // Order is priority: code holding both a /v/ and an /embed/ address gives the /v/ id. In
    // /embed/aB-1?rel=0 the group stops at the question mark and gives aB-1.
    for (const Pattern& p :
         {Pattern{services.thumbnailServiceWebDomain, R"(\/v\/([\w\-]+))", VoruzaPublishEmbedService::Thumbnail},
          Pattern{services.thumbnailServiceWebDomain, R"(\/embed\/([\w\-]+))", VoruzaPublishEmbedService::Thumbnail},
          Pattern{services.descriptionServiceWebDomain, R"(\/video\/([\d]+))",
                  VoruzaPublishEmbedService::Description}}) {
        // Without a domain the pattern would be the path alone and would match the same path on
        // any site.
        if (p.domain.empty())
            continue;
        if (auto id = embedServicesFirstGroup(html, p.domain, p.path))
            return VoruzaPublishEmbedMatch{p.service, std::move(*id)};
    }
    return std::nullopt;
}

std::string VoruzaPublishEmbedRequestAddress(const VoruzaPublishEmbedMatch& match,
                                             const VoruzaPublishEmbedServices& services)
{
    // The id came from outside text: one path segment whatever it holds.
    const std::string id = ns::percentEncode(match.videoID, ns::URLAllowed::PathSegment);
    if (match.service == VoruzaPublishEmbedService::Thumbnail)
        return services.thumbnailServiceImageHost + "/vi/" + id + "/0.jpg";
    return services.descriptionServiceHost + "/api/v2/video/" + id + ".json";
}

std::optional<std::string> VoruzaPublishEmbedThumbnailAddress(std::string_view description)
{
    const auto reply = ns::JSONSerialization::JSONObjectWithData(description);
    const auto list = reply ? reply->array() : nullptr;
    if (!list || list->count() == 0)
        return std::nullopt;
    const auto first = list->objectAtIndex(0).dictionary();
    if (!first)
        return std::nullopt;
    const ns::Value address = first->objectForKey("thumbnail_large");
    const std::string* text = address.string();
    if (!text)
        return std::nullopt;
    // Only a web address is fetched: never a file or another scheme the reply might name.
    const auto url = ns::URL::URLWithString(*text);
    if (!url || (url->scheme() != "http" && url->scheme() != "https") || url->host().empty())
        return std::nullopt;
    return *text;
}

VoruzaPublishEmbedThumbnail VoruzaPublishFetchEmbedThumbnail(const std::string& html,
                                                             const VoruzaPublishEmbedServices& services)
{
    const auto match = VoruzaPublishMatchEmbedHtml(html, services);
    if (!match)
        return {};
    const std::string address = VoruzaPublishEmbedRequestAddress(*match, services);
    if (match->service == VoruzaPublishEmbedService::Thumbnail)
        return {true, embedServicesImageAt(address)};
    const auto description = embedServicesGet(address, std::size_t(cg::kMaxImageFileBytes));
    if (!description)
        return {};
    const auto thumbnail = VoruzaPublishEmbedThumbnailAddress(description->view());
    // The description was read, so a missing or refused thumbnail address costs the picture but
    // not the recognition.
    return {true, thumbnail ? embedServicesImageAt(*thumbnail) : std::nullopt};
}

#pragma once

#include "platform/graphics/Image.h"

#include <optional>
#include <string>
#include <string_view>

// The two video services whose pasted embed code gets a thumbnail: one serves thumbnails by video id, the other
// a public description that names its thumbnail. Their web domains (as they appear in the code) and the hosts
// asked are settings of the build.
struct VoruzaPublishEmbedServices {
    std::string thumbnailServiceWebDomain;
    std::string thumbnailServiceImageHost; // scheme and host, no trailing slash
    std::string descriptionServiceWebDomain;
    std::string descriptionServiceHost; // scheme and host, no trailing slash

    static VoruzaPublishEmbedServices fromConfiguration();
};

// Which service a pasted code is a video of, and the video's id.
enum class VoruzaPublishEmbedService { Thumbnail, Description };
struct VoruzaPublishEmbedMatch {
    VoruzaPublishEmbedService service = VoruzaPublishEmbedService::Thumbnail;
    std::string videoID;
    bool operator==(const VoruzaPublishEmbedMatch&) const = default;
};

// The first of the three patterns (the thumbnail service's "/v/" and "/embed/" paths, the description service's
// "/video/" path), without regard to case, found anywhere in the code; none when none matches or a domain is
// not set.
[[nodiscard]] std::optional<VoruzaPublishEmbedMatch>
VoruzaPublishMatchEmbedHtml(std::string_view html, const VoruzaPublishEmbedServices& services);

// Where the match's thumbnail or description is asked, the id escaped as one path segment.
[[nodiscard]] std::string VoruzaPublishEmbedRequestAddress(const VoruzaPublishEmbedMatch& match,
                                                           const VoruzaPublishEmbedServices& services);

// The description reply's "thumbnail_large" of its first element, when that is an absolute http or https
// address; none for anything else (another scheme, a relative address, no such field, no JSON).
[[nodiscard]] std::optional<std::string> VoruzaPublishEmbedThumbnailAddress(std::string_view description);

// What the fetch found: whether the code is a known service's video, and its thumbnail when one could be had.
struct VoruzaPublishEmbedThumbnail {
    bool recognised = false;
    std::optional<cg::Image> image;
};

// Recognises the code and fetches its thumbnail, blocking: off the main thread. A description that could not be
// read leaves the code unrecognised; a thumbnail that could not be had or decoded leaves it without an image.
[[nodiscard]] VoruzaPublishEmbedThumbnail VoruzaPublishFetchEmbedThumbnail(const std::string& html,
                                                                           const VoruzaPublishEmbedServices& services);

#pragma once

#include "model/publish/VoruzaPublishBaseModel.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// One curated gallery or partner network of the portfolio network, as a reply's gallery object (the feature
// of an activity, its "site") holds it.
class VoruzaPublishCuratedGallery : public VoruzaPublishBaseModel {
public:
    // A new gallery; the follow id is the "network_id" of a network, the "id" of anything else.
    static std::shared_ptr<VoruzaPublishCuratedGallery> objectFromJson(const ns::Value& json);
    std::string archiveClassName() const override { return "VoruzaPublishCuratedGallery"; }

    [[nodiscard]] bool isFollowing() const { return following; }

    ns::Value galleryId;
    ns::Value siteId;
    // The display title.
    std::optional<std::string> title;
    std::optional<ns::URL> iconUrl;
    std::optional<std::string> key;
    std::optional<std::string> url;
    std::optional<std::string> type;
    bool following = false;
};

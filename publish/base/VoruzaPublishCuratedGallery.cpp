/*
 * Builds a gallery from one reply object through the key path readers, leaving missing fields
 * empty or, for the follow flag, false.
 */
#include "publish/base/VoruzaPublishCuratedGallery.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"

std::shared_ptr<VoruzaPublishCuratedGallery> VoruzaPublishCuratedGallery::objectFromJson(const ns::Value& json)
{
    auto gallery = std::make_shared<VoruzaPublishCuratedGallery>();
    gallery->type = VoruzaPublishStringKeyPathNilIfNull(json, "type");
    // The type has to be read first, as it picks the key: "Network" with "id" 5 and "network_id"
    // 12 gives galleryId 12 and siteId 5; without a type both come from "id".
    gallery->galleryId = VoruzaPublishNumberKeyPathNilIfNull(json, gallery->type == "Network" ? "network_id" : "id")
                             .value_or(ns::Value());
    gallery->siteId = VoruzaPublishNumberKeyPathNilIfNull(json, "id").value_or(ns::Value());
    gallery->title = VoruzaPublishStringKeyPathNilIfNull(json, "name");
    if (auto icon = VoruzaPublishStringKeyPathNilIfNull(json, "icon"))
        gallery->iconUrl = ns::URL::URLWithString(*icon);
    gallery->key = VoruzaPublishStringKeyPathNilIfNull(json, "key");
    gallery->url = VoruzaPublishStringKeyPathNilIfNull(json, "url");
    gallery->following = VoruzaPublishBoolKeyPathNoIfNull(json, "is_following");
    return gallery;
}

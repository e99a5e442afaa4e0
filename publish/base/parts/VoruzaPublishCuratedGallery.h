#pragma once

#include "model/publish/VoruzaPublishBaseModel.h"
#include "model/publish/VoruzaPublishNetworkResponse.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"
#include "platform/ui/system/ActivityItemSource.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaPublishProject;

// What a gallery of the partner list is: run by a curator, or a partner network.
enum class VoruzaPublishCuratorType : std::int64_t { Network = 0, Curator = 1 };

// One curated gallery or partner network of the portfolio network, as the partner list or a reply's gallery
// object (the feature of an activity, its "site") holds it, with the calls that list and follow them. Shared as
// its address; galleries are the same only as the same object.
class VoruzaPublishCuratedGallery : public VoruzaPublishBaseModel, public ui::ActivityItemSource {
public:
    // A new gallery; the follow id is the "network_id" of a network, the "id" of anything else.
    static std::shared_ptr<VoruzaPublishCuratedGallery> objectFromJson(const ns::Value& json);
    // The partner list: "galleries" as curated galleries, then "networks" as partner networks, each in reply
    // order (their "type" set to "Curator" or "Network" whatever they said); empty without both.
    [[nodiscard]] static std::vector<std::shared_ptr<VoruzaPublishCuratedGallery>>
    wrapperObjectsFromJson(const ns::Value& reply);

    std::string archiveClassName() const override { return "VoruzaPublishCuratedGallery"; }
    // The follow id, title, icon, key, address and type; nothing else.
    std::shared_ptr<const ns::Coding> copyObject() const override;
    [[nodiscard]] std::string description() const;

    [[nodiscard]] bool isFollowing() const { return following; }

    // The address as a URL; the subject is the title; mail and a short message get the collections' share
    // texts with the title, then the address; any other activity the address as text.
    std::any activityViewControllerPlaceholderItem(ui::ActivityViewController* sheet) const override;
    std::any activityViewControllerItemForActivityType(ui::ActivityViewController* sheet,
                                                       const std::string& activityType) const override;
    std::string activityViewControllerSubjectForActivityType(ui::ActivityViewController* sheet,
                                                             const std::string& activityType) const override;

    // GET the partner list; needs nobody signed in. Successful with the list (empty without both arrays).
    static void galleriesWithCompletion(VoruzaPublishCompletion completion);
    // The same list sorted by title, letter case ignored.
    static void curatedCollectionsWithCompletion(VoruzaPublishCompletion completion);
    // Follow (POST) or unfollow (DELETE) for the signed-in person (401 at once otherwise): successful, with the
    // outcome as a boolean, when the reply's "valid" is 1.
    static void followGalleryWithWithId(const ns::Value& galleryId, VoruzaPublishCompletion completion);
    static void unfollowGalleryWithId(const ns::Value& galleryId, VoruzaPublishCompletion completion);

    ns::Value galleryId;
    ns::Value siteId;
    // The display title.
    std::optional<std::string> title;
    std::optional<ns::URL> iconUrl;
    std::optional<std::string> key;
    std::optional<std::string> url;
    std::optional<std::string> type;
    VoruzaPublishCuratorType curatorType = VoruzaPublishCuratorType::Network;
    // Kept for the callers; no reply fills them.
    std::optional<ns::URL> ribbonImageUrl;
    std::optional<ns::URL> ribbonImage2xUrl;
    std::vector<std::shared_ptr<VoruzaPublishProject>> latestProjects;
    bool following = false;
};

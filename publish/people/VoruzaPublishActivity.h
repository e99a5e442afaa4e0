#pragma once

#include "model/publish/VoruzaPublishBaseModel.h"
#include "model/publish/VoruzaPublishNetworkResponse.h"
#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaPublishUser;
class VoruzaPublishProfile;
class VoruzaPublishComment;
class VoruzaPublishCollection;
class VoruzaPublishContentObject;
class VoruzaPublishCuratedGallery;
class VoruzaPublishProject;

// What one action of the feed did; the numbers are the model's.
enum class VoruzaPublishActivityType : std::int64_t {
    ProjectAppreciation = 0,
    ProjectPublish = 1,
    ProjectEdit = 2,
    ProjectComment = 3,
    ProjectCollectionUpdate = 4,
    ProjectFeature = 5,
    ProjectTeamUpdate = 6,
    WIPRevisionPublish = 7,
    WIPRevisionComment = 8,
    Unknown = 9
};
// Exact texts; none or any other is Unknown.
[[nodiscard]] VoruzaPublishActivityType VoruzaPublishActivityTypeFromString(const std::optional<std::string>& text);

using VoruzaPublishUsers = std::vector<std::shared_ptr<VoruzaPublishUser>>;

// One entry of the merged feed: the action that made it, on the project or work in progress of its feed item.
class VoruzaPublishActivityActionItem : public VoruzaPublishBaseModel {
public:
    std::string archiveClassName() const override { return "VoruzaPublishActivityActionItem"; }
    // Whether the other entry is of this kind with the same people; only appreciations compare so.
    [[nodiscard]] virtual bool isSameUsersAndType(const VoruzaPublishActivityActionItem& other) const;

    ns::Value activityId;
    std::shared_ptr<VoruzaPublishContentObject> contentObject;
    VoruzaPublishActivityType type = VoruzaPublishActivityType::Unknown;
};

class VoruzaPublishActivityAppreciation : public VoruzaPublishActivityActionItem {
public:
    static std::shared_ptr<VoruzaPublishActivityAppreciation>
    objectFromJson(const ns::Value& json, std::shared_ptr<VoruzaPublishContentObject> contentObject);
    // Every appreciator here has one of the same id there (none here is always the same).
    [[nodiscard]] bool isSameUsersAndType(const VoruzaPublishActivityActionItem& other) const override;
    std::optional<VoruzaPublishUsers> appreciators;
};

class VoruzaPublishActivityNewProject : public VoruzaPublishActivityActionItem {
public:
    static std::shared_ptr<VoruzaPublishActivityNewProject>
    objectFromJson(const ns::Value& json, std::shared_ptr<VoruzaPublishContentObject> contentObject);
    // The user, else the team, else none.
    std::shared_ptr<VoruzaPublishProfile> projectOwnerProfile;
};

class VoruzaPublishActivityNewProjectComment : public VoruzaPublishActivityActionItem {
public:
    static std::shared_ptr<VoruzaPublishActivityNewProjectComment>
    objectFromJson(const ns::Value& json, std::shared_ptr<VoruzaPublishContentObject> contentObject);
    std::shared_ptr<VoruzaPublishUser> commenter;
    std::shared_ptr<VoruzaPublishComment> comment;
    std::optional<VoruzaPublishUsers> appreciators;
};

class VoruzaPublishActivitySavedToCollection : public VoruzaPublishActivityActionItem {
public:
    static std::shared_ptr<VoruzaPublishActivitySavedToCollection>
    objectFromJson(const ns::Value& json, std::shared_ptr<VoruzaPublishContentObject> contentObject);
    std::vector<std::shared_ptr<VoruzaPublishContentObject>> projectsSaved;
    std::shared_ptr<VoruzaPublishUser> collectionOwner;
    std::shared_ptr<VoruzaPublishCollection> collection;
    std::vector<std::shared_ptr<VoruzaPublishProject>> latestProjects;
};

class VoruzaPublishActivityProjectFeature : public VoruzaPublishActivityActionItem {
public:
    static std::shared_ptr<VoruzaPublishActivityProjectFeature>
    objectFromJson(const ns::Value& json, std::shared_ptr<VoruzaPublishContentObject> contentObject);
    std::shared_ptr<VoruzaPublishCuratedGallery> gallery;
    std::optional<VoruzaPublishUsers> appreciators;
};

class VoruzaPublishActivityNewWIP : public VoruzaPublishActivityActionItem {
public:
    static std::shared_ptr<VoruzaPublishActivityNewWIP>
    objectFromJson(const ns::Value& json, std::shared_ptr<VoruzaPublishContentObject> contentObject);
    static std::shared_ptr<VoruzaPublishActivityNewWIP>
    objectFromJson(const ns::Value& json, std::shared_ptr<VoruzaPublishContentObject> wip, ns::Value revisionId);
    std::shared_ptr<VoruzaPublishUser> owner;
    ns::Value revisionId;
};

class VoruzaPublishActivityAction;

// One feed item of the unsorted form, with its own actions. The share item function of the content models has
// this name too, so code that sees both names the class by VoruzaPublishActivityFeedItem.
class VoruzaPublishActivityItem : public VoruzaPublishBaseModel {
public:
    std::string archiveClassName() const override { return "VoruzaPublishActivityItem"; }
    std::shared_ptr<const ns::Coding> copyObject() const override;

    // The item's "id" when it is text, else empty.
    std::string itemId;
    std::vector<std::shared_ptr<VoruzaPublishActivityAction>> actions;
    std::shared_ptr<VoruzaPublishContentObject> contentObject;
    ns::Value revisionId;
};
using VoruzaPublishActivityFeedItem = class VoruzaPublishActivityItem;

class VoruzaPublishActivityAction : public VoruzaPublishBaseModel {
public:
    static std::shared_ptr<VoruzaPublishActivityAction> objectFromJson(const ns::Value& json);
    std::string archiveClassName() const override { return "VoruzaPublishActivityAction"; }

    // A copy of its feed item holding only the item's id.
    std::shared_ptr<VoruzaPublishActivityFeedItem> activityItem;
    VoruzaPublishActivityType action = VoruzaPublishActivityType::Unknown;
    // Seconds since 1970; 0 when "created_on" is neither a number nor text.
    double createdOn = 0;
    std::shared_ptr<VoruzaPublishProfile> profile;
    // The comment, or the gallery of a "site" in its place.
    std::shared_ptr<VoruzaPublishBaseModel> actionObject;
};

// One page of the feed of the people and teams the signed-in person follows.
class VoruzaPublishActivity : public VoruzaPublishBaseModel {
public:
    // The merged form: one list of entries for the page, several actions on one project or collection folded.
    static std::shared_ptr<VoruzaPublishActivity> objectFromJson(const ns::Value& json);
    // The unsorted form: the feed items split into projects and works in progress.
    static std::shared_ptr<VoruzaPublishActivity> unsortedObjectFromJson(const ns::Value& json);
    static void registerArchiveClass();

    std::string archiveClassName() const override { return "VoruzaPublishActivity"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    std::shared_ptr<const ns::Coding> copyObject() const override;
    [[nodiscard]] std::string description() const;

    // One page: "/v2/activity" with both flags (merged), else the projects' or the works' own path (unsorted).
    // Both flags off answers an all-empty failure at once and sends nothing; signed out, 401 at once. The page
    // is read off the main thread and answered once on the main queue; a cancelled request is unsuccessful.
    enum class Include { No, Yes };
    static void fetchActivityWithParameters(const ns::DictionaryPtr& params, Include projects, Include wips,
                                            VoruzaPublishCompletion completion);
    static void fetchActivityWithCompletion(VoruzaPublishCompletion completion);
    // "offset_ts" is always sent, 0 included.
    static void fetchActivityBeforeTime(double time, VoruzaPublishCompletion completion);
    static void fetchActivityWithProjects(Include projects, Include wips, VoruzaPublishCompletion completion);
    static void fetchActivityBeforeTime(double time, Include projects, Include wips,
                                        VoruzaPublishCompletion completion);
    // Cancels the shared client's GETs of the three feed paths.
    static void cancelActivityRequests();

    // Merged form; none for a page without entries.
    std::optional<std::vector<std::shared_ptr<VoruzaPublishActivityActionItem>>> actions;
    // Unsorted form.
    std::optional<std::vector<std::shared_ptr<VoruzaPublishActivityFeedItem>>> projects;
    std::optional<std::vector<std::shared_ptr<VoruzaPublishActivityFeedItem>>> wips;
    double earliestTS = 0;
    bool hasMore = false;
};

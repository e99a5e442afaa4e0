#pragma once

#include "model/publish/VoruzaPublishBaseModel.h"
#include "model/publish/VoruzaPublishNetworkResponse.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"
#include "platform/ui/system/ActivityItemSource.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

inline constexpr const char kVoruzaPublishCollectionAppreciatedByMeId[] = "APPRECIATED_BY_ME";
inline constexpr const char kVoruzaPublishCollectionAppreciatedByMeURLComponent[] = "/appreciations";

// A project as a reply's record or as a parsed project.
using VoruzaPublishProjectItem = std::variant<ns::Value, VoruzaPublishProjectPtr>;

// A user's named, followable list of projects.
class VoruzaPublishCollection : public VoruzaPublishBaseModel, public ui::ActivityItemSource {
public:
    static std::shared_ptr<VoruzaPublishCollection> objectFromJson(const ns::Value& json);
    // The built-in collection of the projects the owner appreciated.
    static std::shared_ptr<VoruzaPublishCollection>
    appreciatedByMeCollection(const std::vector<VoruzaPublishProjectItem>& projects,
                              const std::shared_ptr<VoruzaPublishUser>& owner);
    // Latest projects from records (a record that is no dictionary is left out) or projects, and the covers:
    // the mature-content marker where none is set or a project's mature content is restricted.
    void setAndProcessProjects(const std::vector<VoruzaPublishProjectItem>& projects);

    std::string archiveClassName() const override { return "VoruzaPublishCollection"; }
    // Its archive is the base model's, which holds nothing: a collection reads back empty, and what archives one
    // (an invitation, a notification) still reads back.
    static void registerArchiveClass();
    // Drops the latest projects, the privacy and the following flag.
    std::shared_ptr<const ns::Coding> copyObject() const override;
    std::string description() const;

    std::any activityViewControllerPlaceholderItem(ui::ActivityViewController* sheet) const override;
    std::any activityViewControllerItemForActivityType(ui::ActivityViewController* sheet,
                                                       const std::string& activityType) const override;
    std::string activityViewControllerSubjectForActivityType(ui::ActivityViewController* sheet,
                                                             const std::string& activityType) const override;

    std::optional<std::string> collectionId;
    std::optional<ns::URL> coverImageUrl;
    std::optional<ns::URL> coverImageUrlHD;
    std::optional<std::string> collectionTitle;
    ns::Value collectionProjectsCount{0};
    std::optional<ns::URL> url;
    std::vector<std::shared_ptr<VoruzaPublishUser>> owners;
    std::optional<ns::Date> createdDate;
    std::optional<ns::Date> modifiedDate;
    std::vector<VoruzaPublishProjectPtr> latestProjects;
    VoruzaPublishPrivacyLevel privacyLevel = VoruzaPublishPrivacyLevel::Public;
    bool following = false;
    bool isFollowing() const { return following; }

    // Requests: each answers one response on the main queue.
    static void collectionsSearchWithParams(const ns::DictionaryPtr& params, VoruzaPublishCompletion completion);
    static void collectionWithId(const std::string& collectionId, VoruzaPublishCompletion completion);
    // The created collection under "collection"; a reply without it is unsuccessful.
    static void collectionWithParams(const ns::DictionaryPtr& params, VoruzaPublishCompletion completion);
    static void updateCollectionWithId(const std::string& collectionId, const ns::DictionaryPtr& params,
                                       VoruzaPublishCompletion completion);
    static void deleteCollectionWithId(const std::string& collectionId, VoruzaPublishCompletion completion);
    static void collectionProjectsWithId(const std::string& collectionId, const ns::Value& page,
                                         const ns::DictionaryPtr& params, VoruzaPublishCompletion completion);
    static void followCollectionWithId(const std::string& collectionId, VoruzaPublishCompletion completion);
    static void unfollowCollectionWithId(const std::string& collectionId, VoruzaPublishCompletion completion);
    static void addProjectToCollectionWithId(const std::string& collectionId, const ns::DictionaryPtr& params,
                                             VoruzaPublishCompletion completion);
    static void removeProjectFromCollectionWithId(const std::string& collectionId, const std::string& projectId,
                                                  VoruzaPublishCompletion completion);
    // Sorted newest-modified first.
    static void popularCollectionsWithParams(const ns::DictionaryPtr& params, VoruzaPublishCompletion completion);
};
using VoruzaPublishCollectionPtr = std::shared_ptr<VoruzaPublishCollection>;

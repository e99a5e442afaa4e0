#pragma once

#include "model/publish/VoruzaPublishBaseModel.h"
#include "model/publish/VoruzaPublishNetworkResponse.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/system/ActivityItemSource.h"
#include "publish/base/parts/VoruzaPublishFunctions.h"
#include "publish/base/parts/VoruzaPublishImageRef.h"
#include "publish/base/content/VoruzaPublishTag.h"
#include "publish/base/content/VoruzaPublishUser.h"

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ns {
class URLRequest;
class URLSession;
} // namespace ns

// The marker address that stands for a cover that must not be shown (mature content the viewer may not see).
inline constexpr const char VoruzaPublishMatureContentKey[] = "MatureContent";
[[nodiscard]] ns::URL VoruzaPublishMatureContentURL();

// A share text: the kit's localised text under `key` (formatted with the title where one is given and the text
// has "%@"), a space, and the address.
[[nodiscard]] std::string VoruzaPublishShareText(const char* key, const std::optional<std::string>& title,
                                                 const std::optional<ns::URL>& url);

// A share item: for mail the text under `mailKey` (with `mailTitle` where given), for a short message the one
// under `twitterKey` with the title, each followed by the address; the address for any other activity.
[[nodiscard]] std::any VoruzaPublishActivityItem(const std::string& activityType, const char* mailKey,
                                                 const std::optional<std::string>& mailTitle, const char* twitterKey,
                                                 const std::optional<std::string>& title,
                                                 const std::optional<ns::URL>& url);

// Registers the archive classes of the portfolio models (once; later calls do nothing).
void VoruzaPublishRegisterArchiveClasses();

// The common part of a project and a work in progress; the subclasses fill it from their replies.
class VoruzaPublishContentObject : public VoruzaPublishBaseModel {
public:
    VoruzaPublishContentObject();

    std::string archiveClassName() const override { return "VoruzaPublishContentObject"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    std::shared_ptr<const ns::Coding> copyObject() const override;

    std::optional<std::string> title;
    std::optional<ns::Date> createdDate;
    std::optional<std::string> contentDescription;
    std::optional<ns::URL> url;
    std::vector<std::shared_ptr<VoruzaPublishUser>> owners;
    VoruzaPublishPrivacyLevel privacyLevel = VoruzaPublishPrivacyLevel::Public;
    bool matureContent = false;
    std::int64_t matureAccess = 0;
    // -1 while unknown; a number, or the reply's text as it came.
    ns::Value views{-1};
    ns::Value comments{-1};

protected:
    // The fields in the content object's keys, for a subclass's decoder.
    void decodeContentKeys(ns::KeyedUnarchiver& coder);
    void copyContentInto(VoruzaPublishContentObject& other) const;
};

// The gateway's access: "logged-out" 1, "restricted-geo" 2, "restricted-age" 3, "restricted-safe" 4, other 0.
[[nodiscard]] std::int64_t VoruzaPublishMatureAccessFromString(const std::string& text);

class VoruzaPublishCollection;

// A finished piece of work published on the network.
class VoruzaPublishProject : public VoruzaPublishContentObject, public ui::ActivityItemSource {
public:
    // The compact form of a search result.
    static std::shared_ptr<VoruzaPublishProject> objectFromJson(const ns::Value& json);
    // The full form of one project: the compact fields, then description, modules, licence, features, html,
    // custom CSS, styles and tools; none when the compact parse gives none.
    static std::shared_ptr<VoruzaPublishProject> objectFromSingleProjectJson(const ns::Value& json);
    // The compact parse of the value under "project"; none when that is no dictionary.
    static std::shared_ptr<VoruzaPublishProject> objectFromProjectWrappedJson(const ns::Value& json);
    // The licence without a leading "cc ".
    [[nodiscard]] static std::string normalizeCopyrightLicense(const std::string& license);

    std::string archiveClassName() const override { return "VoruzaPublishProject"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    std::shared_ptr<const ns::Coding> copyObject() const override;
    static void registerArchiveClass();
    // The identifier as an unsigned number (text counts by its integer value).
    std::uint64_t hash() const;
    // The same object, or another project with the same non-zero hash.
    bool isEqual(const VoruzaPublishBaseModel* other) const;
    std::string description() const;
    // The cover, or the mature-content marker when the cover must not be shown.
    std::optional<ns::URL> anyCoverImageURL() const;

    std::any activityViewControllerPlaceholderItem(ui::ActivityViewController* sheet) const override;
    std::any activityViewControllerItemForActivityType(ui::ActivityViewController* sheet,
                                                       const std::string& activityType) const override;
    std::string activityViewControllerSubjectForActivityType(ui::ActivityViewController* sheet,
                                                             const std::string& activityType) const override;

    ns::Value projectId;
    std::optional<ns::Date> publishedOn;
    std::optional<ns::Date> modifiedOn;
    std::optional<ns::URL> coverImageUrl;
    ns::ArrayPtr fields;
    ns::Value appreciations;
    ns::ArrayPtr modules;
    std::optional<std::string> license;
    std::optional<std::string> licenseDescription;
    ns::ArrayPtr tags;
    std::vector<std::string> toolsUsed;
    std::map<std::string, ns::URL> toolsUsedURLsDict;
    ns::ArrayPtr featured;
    // Hex text of the colour callers set; no parser sets it.
    std::optional<std::string> backgroundColor;
    ns::DictionaryPtr styles;
    bool associatedWithTeam = false;
    std::optional<std::string> customCss;
    std::optional<std::string> html;

    // Requests: each answers one response on the main queue.
    static void projectsSearchWithParams(const ns::DictionaryPtr& params, VoruzaPublishCompletion completion);
    static void projectWithId(const ns::Value& projectId, VoruzaPublishCompletion completion);
    static void projectsWithIds(const std::vector<ns::Value>& projectIds, VoruzaPublishCompletion completion);
    static void randomProjectWithCompletion(VoruzaPublishCompletion completion);
    static void commentsForProjectWithId(const ns::Value& projectId, const ns::Value& page,
                                         const ns::DictionaryPtr& params, VoruzaPublishCompletion completion);
    using CreativeIndex = VoruzaPublishCreativeIndex;
    static void projectHTMLWithId(const ns::Value& projectId, CreativeIndex creativeIndex,
                                  VoruzaPublishCompletion completion);
    static void userCollectionsContainingProjectWithId(const ns::Value& projectId, VoruzaPublishCompletion completion);
    static void viewProjectWithId(const ns::Value& projectId, VoruzaPublishCompletion completion);
    static void appreciateProjectWithId(const ns::Value& projectId, VoruzaPublishCompletion completion);
    static void postComment(const std::string& comment, const ns::Value& projectId, VoruzaPublishCompletion completion);
    static void deleteCommentWithId(const ns::Value& commentId, const ns::Value& projectId,
                                    VoruzaPublishCompletion completion);
    static void startDraftWithCompletion(VoruzaPublishCompletion completion);
    // The editor's details; a value left none is not sent.
    struct Details {
        std::optional<std::string> title;
        std::optional<std::string> fields; // joined by "|"
        std::optional<std::string> tags;   // joined by "|"
        std::optional<std::string> license;
        ns::Value matureContent;
        std::optional<std::string> description;
        std::optional<ns::Data> coverImage; // JPEG; with one the request is multipart
    };
    static void startDraftWithDetails(const Details& details, VoruzaPublishUploadProgress progress,
                                      VoruzaPublishCompletion completion);
    static void updateProjectWithId(const ns::Value& projectId, const Details& details,
                                    VoruzaPublishUploadProgress progress, VoruzaPublishCompletion completion);
    static void addImageToProjectWithId(const ns::Value& projectId, const ns::Data& image,
                                        VoruzaPublishUploadProgress progress, VoruzaPublishCompletion completion);
    static void addEmbedToProjectWithId(const ns::Value& projectId, const std::string& html,
                                        VoruzaPublishCompletion completion);
    static void deleteModuleOfProjectWithId(const ns::Value& projectId, const ns::Value& moduleId,
                                            VoruzaPublishCompletion completion);
    static void publishProjectWithId(const ns::Value& projectId, VoruzaPublishCompletion completion);
    static void unpublishProjectWithId(const ns::Value& projectId, VoruzaPublishCompletion completion);
    static void deleteProjectWithId(const ns::Value& projectId, VoruzaPublishCompletion completion);
};
using VoruzaPublishProjectPtr = std::shared_ptr<VoruzaPublishProject>;

// One revision of a work in progress: one image in several sizes, a description and tags.
class VoruzaPublishWIPRevision : public VoruzaPublishBaseModel {
public:
    static std::shared_ptr<VoruzaPublishWIPRevision> objectFromJson(const ns::Value& json);

    std::string archiveClassName() const override { return "VoruzaPublishWIPRevision"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    // A new revision with the identifier alone.
    std::shared_ptr<const ns::Coding> copyObject() const override;
    static void registerArchiveClass();
    std::string description() const;

    // The largest of each list, none when it is empty.
    VoruzaPublishImageRefPtr image() const { return images.empty() ? nullptr : images.back(); }
    VoruzaPublishImageRefPtr thumbnail() const { return thumbnails.empty() ? nullptr : thumbnails.back(); }
    // The first rendition at least the wanted size in points times the main screen's scale, else the largest.
    VoruzaPublishImageRefPtr imageConstrainedToSize(cg::Size size) const;
    // From the thumbnails, else from the images.
    VoruzaPublishImageRefPtr thumbnailConstrainedToSize(cg::Size size) const;
    std::optional<std::string> imagePathConstrainedToSize(cg::Size size) const;
    std::optional<std::string> thumbnailPathConstrainedToSize(cg::Size size) const;
    static VoruzaPublishImageRefPtr imageConstrainedToSize(cg::Size size,
                                                           const std::vector<VoruzaPublishImageRefPtr>& ascending);

    ns::Value revisionId;
    std::optional<std::string> revisionDescription;
    std::vector<std::string> tags;
    std::optional<ns::Date> createdOn;
    std::vector<VoruzaPublishModelPtr> comments;
    std::optional<ns::URL> shortUrl;
    std::optional<ns::URL> url;
    // Ascending by width, then height.
    std::vector<VoruzaPublishImageRefPtr> thumbnails;
    std::vector<VoruzaPublishImageRefPtr> images;
};
using VoruzaPublishWIPRevisionPtr = std::shared_ptr<VoruzaPublishWIPRevision>;

// The revision's largest image is strictly between the kit's airplay heights; no image is not.
[[nodiscard]] bool GXWIPRevisionCanBeAirplayed(const VoruzaPublishWIPRevision& revision);

// Where a work in progress's image came from.
enum class VoruzaPublishWIPSourceType : long { Camera = 0, PhotoAlbum = 1, External = 2 };
[[nodiscard]] std::string stringForWIPSourceType(long sourceType);

// A piece of unfinished work with its revisions, newest first.
class VoruzaPublishWorkInProgress : public VoruzaPublishContentObject, public ui::ActivityItemSource {
public:
    static std::shared_ptr<VoruzaPublishWorkInProgress> objectFromJson(const ns::Value& json);

    std::string archiveClassName() const override { return "VoruzaPublishWorkInProgress"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    std::shared_ptr<const ns::Coding> copyObject() const override;
    static void registerArchiveClass();
    std::uint64_t hash() const;
    bool isEqual(const VoruzaPublishBaseModel* other) const;
    std::string description() const;

    VoruzaPublishWIPRevisionPtr latestRevision() const { return revisions.empty() ? nullptr : revisions.front(); }
    // Every revision's tags, each once.
    std::vector<std::string> tags() const;

    std::any activityViewControllerPlaceholderItem(ui::ActivityViewController* sheet) const override;
    std::any activityViewControllerItemForActivityType(ui::ActivityViewController* sheet,
                                                       const std::string& activityType) const override;
    std::string activityViewControllerSubjectForActivityType(ui::ActivityViewController* sheet,
                                                             const std::string& activityType) const override;

    ns::Value workInProgressId{-1};
    ns::Value revisionCount{-1};
    std::vector<VoruzaPublishWIPRevisionPtr> revisions;
    ns::DictionaryPtr stats = ns::Dictionary::create();

    // Requests: each answers one response on the main queue.
    static void wipsSearchWithParams(const ns::DictionaryPtr& params, VoruzaPublishCompletion completion);
    static void wipWithId(const ns::Value& wipId, VoruzaPublishCompletion completion);
    static void wipWithId(const ns::Value& wipId, VoruzaPublishProject::CreativeIndex creativeIndex,
                          VoruzaPublishCompletion completion);
    static void wipRevisionWithId(const ns::Value& revisionId, const ns::Value& wipId,
                                  VoruzaPublishCompletion completion);
    static void commentsForWipRevisionWithId(const ns::Value& revisionId, const ns::Value& wipId, const ns::Value& page,
                                             const ns::DictionaryPtr& params, VoruzaPublishCompletion completion);
    // Multipart uploads: the parameters as text parts, then the JPEG as "image".
    static void postWipWithData(const ns::Data& data, const ns::DictionaryPtr& params,
                                VoruzaPublishUploadProgress progress, VoruzaPublishCompletion completion);
    static void postWipRevisionForWipWithId(const ns::Value& wipId, const ns::Data& data,
                                            const ns::DictionaryPtr& params, VoruzaPublishUploadProgress progress,
                                            VoruzaPublishCompletion completion);
    // Background uploads from a body file in the session's shared container; the task reports to the
    // session's delegate. Signed out, or when the body file cannot be written, nothing starts.
    static void postWipWithData(const ns::Data& data, const ns::DictionaryPtr& params,
                                const std::shared_ptr<ns::URLSession>& backgroundSession);
    static void postWipRevisionForWipWithId(const ns::Value& wipId, const ns::Data& data,
                                            const ns::DictionaryPtr& params,
                                            const std::shared_ptr<ns::URLSession>& backgroundSession);
    static void updateWipWithId(const ns::Value& wipId, const ns::DictionaryPtr& params,
                                VoruzaPublishCompletion completion);
    static void updateRevisionWithWipId(const ns::Value& wipId, const ns::Value& revisionId,
                                        const ns::DictionaryPtr& params, VoruzaPublishCompletion completion);
    static void postComment(const std::string& comment, const ns::Value& wipId, const ns::Value& revisionId,
                            VoruzaPublishCompletion completion);
    static void deleteCommentWithId(const ns::Value& commentId, const ns::Value& wipId, const ns::Value& revisionId,
                                    VoruzaPublishCompletion completion);
    static void deleteWipWithId(const ns::Value& wipId, VoruzaPublishCompletion completion);
    static void deleteRevisionWithId(const ns::Value& revisionId, const ns::Value& wipId,
                                     VoruzaPublishCompletion completion);
    // "Authorization: Bearer <token>" with the manager's token; unchanged without one.
    static void addAuthTokenToRequest(ns::URLRequest& request);
};
using VoruzaPublishWorkInProgressPtr = std::shared_ptr<VoruzaPublishWorkInProgress>;

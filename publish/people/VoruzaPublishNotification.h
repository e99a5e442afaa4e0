#pragma once

#include "model/publish/VoruzaPublishBaseModel.h"
#include "model/publish/VoruzaPublishNetworkResponse.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaPublishCollection;
class VoruzaPublishMessage;
class VoruzaPublishProfile;
class VoruzaPublishTalentSearch;
class VoruzaPublishThread;
class VoruzaPublishUser;

// What happened in a notification; the numbers are the network's and are shared with the push categories.
// 14 has no name of its own and no action key yields it.
enum class VoruzaPublishNotificationActionType : std::int64_t {
    Project = 0,
    WIP = 1,
    Followed = 2,
    Appreciated = 3,
    CommentedProject = 4,
    CommentedWIP = 5,
    AddedToCollection = 6,
    InboxMessage = 7,
    TalentSearchShareSearch = 8,
    TalentSearchNewCandidate = 9,
    TalentSearchAddToSearch = 10,
    TalentSearchNote = 11,
    TalentSearchShortlist = 12,
    TalentSearchRecommendations = 13,
    Unknown = 15
};

// The targets and actions a host may attach to a notification, by name. A name resolves only once the host
// has registered it, so an archive from elsewhere cannot make a notification route anywhere the host did not
// offer. Main thread.
class VoruzaPublishNotificationRouting {
public:
    static void registerTargetClass(const std::string& name);
    static void registerAction(const std::string& name);
    // The name when registered; none otherwise.
    [[nodiscard]] static std::optional<std::string> targetClassNamed(const std::optional<std::string>& name);
    [[nodiscard]] static std::optional<std::string> actionNamed(const std::optional<std::string>& name);
};

// One entry of the signed-in person's notification feed: who did what to which content, with the texts its push
// notification shows, and the network calls of the feed and of the unread comment counts. Every call answers
// once, on the main queue, with one response; signed out, at once on the caller's thread with a 401 and
// nothing sent.
class VoruzaPublishNotification : public VoruzaPublishBaseModel {
public:
    // Always a new notification, read step by step from one object of a reply.
    static std::shared_ptr<VoruzaPublishNotification> objectFromJson(const ns::Value& json);
    static void registerArchiveClass();

    std::string archiveClassName() const override { return "VoruzaPublishNotification"; }
    // Everything but the thread and the message.
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    std::shared_ptr<const ns::Coding> copyObject() const override;
    [[nodiscard]] std::string description() const;

    // The action key's type (exact keys; none or any other text is Unknown), its category and its name.
    [[nodiscard]] static std::int64_t actionTypeForCategory(const std::optional<std::string>& category);
    [[nodiscard]] static std::string categoryForActionType(std::int64_t type);
    [[nodiscard]] static std::string nameForActionType(std::int64_t type);

    // The host's push texts of types 0 to 7; none for any other type. The body's n-th "%@" takes the n-th
    // argument as written; a missing argument leaves its slot empty.
    [[nodiscard]] static std::optional<std::string> pushNotificationTitleForNotificationWithType(std::int64_t type);
    [[nodiscard]] static std::optional<std::string>
    pushNotificationBodyForNotificationWithType(std::int64_t type, const std::vector<ns::Value>& args);
    [[nodiscard]] std::optional<std::string> pushNotificationTitle() const;
    [[nodiscard]] std::optional<std::string> pushNotificationBody() const;

    // Each resolved through VoruzaPublishNotificationRouting.
    void addTargetClass(const std::optional<std::string>& targetClassName, const std::optional<std::string>& action);

    // The calls. Identifiers become path segments of their own; an action set goes as given.
    // "notifications", after the cover step of at most 4 covers; `params` (none is an empty dictionary) is
    // left as it was.
    static void notificationsBeforeTime(double time, const ns::Value& actionSet, bool markAllRead,
                                        const ns::DictionaryPtr& params, VoruzaPublishCompletion completion);
    // "count": a number, or a string as it is.
    static void numUnreadNotificationsForActionSet(const ns::Value& actionSet, VoruzaPublishCompletion completion);
    static void notificationWithId(const ns::Value& notificationId, VoruzaPublishCompletion completion);
    // Successful exactly when the reply's "valid" is 1; no result.
    static void markNotificationReadWithId(const ns::Value& notificationId, VoruzaPublishCompletion completion);
    static void markAllNotificationsReadForActionSet(const ns::Value& actionSet, VoruzaPublishCompletion completion);
    static void commentNotificationsForProjectBeforeTime(double time, const ns::Value& projectId,
                                                         VoruzaPublishCompletion completion);
    static void numUnreadCommentNotificationsForProjectWithId(const ns::Value& projectId,
                                                              VoruzaPublishCompletion completion);
    static void markCommentNotificationsReadForProjectWithId(const ns::Value& projectId,
                                                             VoruzaPublishCompletion completion);
    static void commentNotificationsForWorkInProgressBeforeTime(double time, const ns::Value& wipId,
                                                                VoruzaPublishCompletion completion);
    static void numUnreadCommentNotificationsForWorkInProgressWithId(const ns::Value& wipId,
                                                                     VoruzaPublishCompletion completion);
    static void markCommentNotificationsReadForWorkInProgressWithId(const ns::Value& wipId,
                                                                    VoruzaPublishCompletion completion);
    // The revision first, then its work in progress (the path holds them the other way round).
    static void commentNotificationsForWIPRevisionBeforeTime(double time, const ns::Value& revisionId,
                                                             const ns::Value& wipId,
                                                             VoruzaPublishCompletion completion);
    static void numUnreadCommentNotificationsForWIPRevisionWithId(const ns::Value& revisionId, const ns::Value& wipId,
                                                                  VoruzaPublishCompletion completion);
    static void markCommentNotificationsReadForWIPRevisionWithId(const ns::Value& revisionId, const ns::Value& wipId,
                                                                 VoruzaPublishCompletion completion);
    // Gives each talent-search candidate the covers of its first projects (at most `maxImages`, stopping at a
    // project without one), then calls `completion` once, after the last answer. Nothing at all without a
    // completion. Main thread.
    static void addCoverImagesForNotifications(const std::vector<std::shared_ptr<VoruzaPublishNotification>>& list,
                                               unsigned long maxImages, std::function<void()> completion);

    ns::Value notificationId;
    std::int64_t actionType = std::int64_t(VoruzaPublishNotificationActionType::Unknown);
    std::optional<ns::Date> creationDate;
    std::optional<ns::Date> readDate;
    std::optional<std::string> userDisplayName;
    std::optional<std::string> username;
    ns::Value userId;
    std::optional<ns::URL> userAvatarURL;
    std::optional<std::string> userLocation;
    std::optional<ns::URL> contentCoverURL;
    cg::Size contentCoverSize;
    ns::Value contentId;
    ns::Value contentRevisionId;
    std::optional<std::string> contentTitle = std::string();
    std::optional<std::string> contentSubtitle;
    std::optional<std::string> contentText;
    std::shared_ptr<VoruzaPublishCollection> collection;
    std::shared_ptr<VoruzaPublishTalentSearch> talentSearch;
    std::shared_ptr<VoruzaPublishProfile> talentSearchCandidate;
    ns::Value noteId;
    std::optional<std::string> noteText;
    std::shared_ptr<VoruzaPublishThread> thread;
    std::shared_ptr<VoruzaPublishMessage> message;
    std::optional<std::vector<std::shared_ptr<VoruzaPublishUser>>> talentSearchRecommendations;
    std::optional<ns::URL> URL;
    std::optional<std::string> targetClass;
    std::optional<std::string> action;
};

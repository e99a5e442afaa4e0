#include "publish/people/VoruzaPublishNotification.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishCalls.h"
#include "publish/base/content/VoruzaPublishCollection.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/people/VoruzaPublishTalentSearch.h"
#include "publish/people/VoruzaPublishThread.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <mutex>
#include <set>

using namespace voruza_publish_calls;

namespace {

using NoticeType = VoruzaPublishNotificationActionType;

struct NoticeTypeEntry {
    NoticeType type;
    const char* actionKey;
    const char* category;
    const char* name;
};

constexpr const char kOtherNotice[] = "VoruzaPublishNotificationActionTypeOther";

constexpr NoticeTypeEntry kNoticeTypes[] = {
    {NoticeType::Project, "projectpublish", "project", "VoruzaPublishNotificationActionTypeProject"},
    {NoticeType::WIP, "wippublish", "wip", "VoruzaPublishNotificationActionTypeWIP"},
    {NoticeType::Followed, "followuser", "followuser", "VoruzaPublishNotificationActionTypeFollowed"},
    {NoticeType::Appreciated, "appreciate", "appreciate", "VoruzaPublishNotificationActionTypeAppreciated"},
    {NoticeType::CommentedProject, "projectcomment", "projectcomment",
     "VoruzaPublishNotificationActionTypeCommentedProject"},
    {NoticeType::CommentedWIP, "wipcomment", "wipcomment", "VoruzaPublishNotificationActionTypeCommentedWIP"},
    {NoticeType::AddedToCollection, "projectaddedtocollection", "projectaddedtocollection", kOtherNotice},
    {NoticeType::InboxMessage, "inboxthreadmessage", "unknown", kOtherNotice},
    {NoticeType::TalentSearchShareSearch, "jobshared", "jobshared",
     "VoruzaPublishNotificationActionTypeTalentSearchShareSearch"},
    {NoticeType::TalentSearchNewCandidate, "jobapplicationcreated", "jobapplicationcreated",
     "VoruzaPublishNotificationActionTypeTalentSearchNewCandidate"},
    {NoticeType::TalentSearchAddToSearch, "addtodiscovered", "addtodiscovered",
     "VoruzaPublishNotificationActionTypeTalentSearchAddToSearch"},
    {NoticeType::TalentSearchNote, "notecreated", "notecreated", kOtherNotice},
    {NoticeType::TalentSearchShortlist, "addtoshortlist", "addtoshortlist", kOtherNotice},
    {NoticeType::TalentSearchRecommendations, "jobrecommendationsreceived", "jobrecommendationsreceived", kOtherNotice},
};

const NoticeTypeEntry* noticeEntryFor(std::int64_t type)
{
    for (const auto& entry : kNoticeTypes)
        if (std::int64_t(entry.type) == type)
            return &entry;
    return nullptr;
}

struct PushText {
    const char* titleKey;
    const char* title;
    const char* bodyKey;
    const char* body;
};

// Types 0 to 7 in order.
constexpr PushText kPushTexts[] = {
    {"IDS_FOLIVO_PUSH_NOTIFICATION_PROJECT_PUBLISHED_TITLE", "NEW PROJECT", "PROJECT_PUBLISHED_FORMAT_CUSTOM",
     "%@ published a new project: \"%@\""},
    {"IDS_FOLIVO_PUSH_NOTIFICATION_WIP_PUBLISHED_TITLE", "NEW WORK IN PROGRESS", "WIP_PUBLISHED_FORMAT_CUSTOM",
     "%@ published a new work in progress: \"%@\""},
    {"IDS_FOLIVO_PUSH_NOTIFICATION_FOLLOWING_TITLE", "NEW FOLLOWER", "FOLLOWING_FORMAT", "%@ Followed You"},
    {"IDS_FOLIVO_PUSH_NOTIFICATION_APPRECIATION_TITLE", "APPRECIATION", "APPRECIATION_FORMAT",
     "%@ appreciated your project: \"%@\""},
    {"IDS_FOLIVO_PUSH_NOTIFICATION_PROJECT_COMMENT_TITLE", "NEW COMMENT", "PROJECT_COMMENT_FORMAT_CUSTOM",
     "%@ commented on your project: \"%@\""},
    {"IDS_FOLIVO_PUSH_NOTIFICATION_WIP_COMMENT_TITLE", "NEW COMMENT", "WIP_COMMENT_FORMAT_CUSTOM",
     "%@ commented on your work in progress: \"%@\""},
    {"IDS_FOLIVO_PUSH_NOTIFICATION_SAVED_TO_COLLECTION_TITLE", "ADDED TO COLLECTION", "SAVED_TO_COLLECTION_FORMAT",
     "%@ added your project to the collection: \"%@\""},
    {"IDS_FOLIVO_PUSH_NOTIFICATION_INBOX_TITLE", "NEW MESSAGE", "INBOX_FORMAT", "%@: %@"},
};

const PushText* pushTextFor(std::int64_t type)
{
    return type >= 0 && type < std::int64_t(std::size(kPushTexts)) ? &kPushTexts[type] : nullptr;
}

// Guards the two registries; hosts register at start-up, archives are read on any thread.
std::mutex gRoutingMutex;
std::set<std::string>& targetNames()
{
    static std::set<std::string> names;
    return names;
}
std::set<std::string>& actionNames()
{
    static std::set<std::string> names;
    return names;
}

std::optional<std::string> registered(const std::set<std::string>& names, const std::optional<std::string>& name)
{
    std::lock_guard lock(gRoutingMutex);
    return name && names.count(*name) ? name : std::nullopt;
}

template <class Model> std::shared_ptr<Model> noticeMapped(const ns::DictionaryPtr& object)
{
    return object ? Model::objectFromJson(ns::Value(object)) : nullptr;
}

// The unarchiver made the object for this notification alone, so it may be held as changeable.
template <class Model> std::shared_ptr<Model> noticeDecoded(ns::KeyedUnarchiver& coder, const std::string& key)
{
    return std::const_pointer_cast<Model>(std::dynamic_pointer_cast<const Model>(coder.decodeCodingObject(key)));
}

template <class Model> ns::Archivable noticeArchivable(const std::shared_ptr<Model>& object)
{
    return object ? ns::Archivable(object) : ns::Archivable(ns::Value());
}

ns::Value noticeValue(const std::optional<ns::Value>& value)
{
    return value.value_or(ns::Value());
}

// A revision's or a work in progress's thumbnail: its address (even none) and, when both are numbers, its size
// as single-precision values.
void readThumbnail(VoruzaPublishNotification& notice, const ns::Value& revision)
{
    notice.contentCoverURL = VoruzaPublishURLKeyPathNilIfNull(revision, "images.thumbnail.url");
    const auto width = VoruzaPublishNumberKeyPathNilIfNull(revision, "images.thumbnail.width");
    const auto height = VoruzaPublishNumberKeyPathNilIfNull(revision, "images.thumbnail.height");
    if (width && height)
        notice.contentCoverSize = {double(float(VoruzaPublishDoubleValue(*width))),
                                   double(float(VoruzaPublishDoubleValue(*height)))};
}

// A size as the platform writes one: "{w, h}".
std::string sizeText(const cg::Size& size)
{
    return "{" + ns::Value(size.width).description() + ", " + ns::Value(size.height).description() + "}";
}

cg::Size sizeFromText(const std::optional<std::string>& text)
{
    if (!text || text->size() < 2 || text->front() != '{')
        return {};
    const char* p = text->data() + 1;
    const char* end = text->data() + text->size();
    double w = 0, h = 0;
    auto first = std::from_chars(p, end, w);
    if (first.ec != std::errc() || first.ptr + 2 > end || first.ptr[0] != ',' || first.ptr[1] != ' ')
        return {};
    auto second = std::from_chars(first.ptr + 2, end, h);
    if (second.ec != std::errc() || second.ptr == end || *second.ptr != '}')
        return {};
    return {w, h};
}

} // namespace

void VoruzaPublishNotificationRouting::registerTargetClass(const std::string& name)
{
    std::lock_guard lock(gRoutingMutex);
    targetNames().insert(name);
}

void VoruzaPublishNotificationRouting::registerAction(const std::string& name)
{
    std::lock_guard lock(gRoutingMutex);
    actionNames().insert(name);
}

std::optional<std::string> VoruzaPublishNotificationRouting::targetClassNamed(const std::optional<std::string>& name)
{
    return registered(targetNames(), name);
}

std::optional<std::string> VoruzaPublishNotificationRouting::actionNamed(const std::optional<std::string>& name)
{
    return registered(actionNames(), name);
}

std::shared_ptr<VoruzaPublishNotification> VoruzaPublishNotification::objectFromJson(const ns::Value& json)
{
    auto notice = std::make_shared<VoruzaPublishNotification>();
    notice->notificationId = noticeValue(VoruzaPublishNumberKeyPathNilIfNull(json, "id"));
    notice->actionType = actionTypeForCategory(VoruzaPublishStringKeyPathNilIfNull(json, "action_key"));
    notice->creationDate = VoruzaPublishDateKeyPathNilIfNull(json, "created_on");
    notice->readDate = VoruzaPublishDateKeyPathNilIfNull(json, "read_on");

    if (auto actor = VoruzaPublishDictKeyPathNilIfNull(json, "data.actor")) {
        const ns::Value person(actor);
        if (notice->actionType == std::int64_t(NoticeType::TalentSearchNewCandidate))
            notice->talentSearchCandidate = VoruzaPublishUser::objectFromJson(person);
        notice->userId = noticeValue(VoruzaPublishNumberKeyPathNilIfNull(person, "id"));
        notice->userDisplayName = VoruzaPublishStringKeyPathNilIfNull(person, "display_name");
        notice->username = VoruzaPublishStringKeyPathNilIfNull(person, "username");
        const ns::Value avatar = VoruzaPublishValueOfLargestSize(VoruzaPublishValueForKeyPath(person, "images"));
        if (const std::string* text = avatar.string())
            notice->userAvatarURL = VoruzaPublishWebURL(*text);
        notice->userLocation = VoruzaPublishStringKeyPathNilIfNull(person, "location");
    }

    if (auto project = VoruzaPublishDictKeyPathNilIfNull(json, "data.project")) {
        const ns::Value content(project);
        notice->contentId = noticeValue(VoruzaPublishNumberKeyPathNilIfNull(content, "id"));
        notice->contentTitle = VoruzaPublishStringKeyPathNilIfNull(content, "name");
        static constexpr struct {
            const char* keyPath;
            double width, height;
        } kCovers[] = {
            {"covers.404", 404, 316}, {"covers.230", 230, 180}, {"covers.202", 202, 158}, {"covers.115", 115, 90}};
        // Each try sets the size too, so a project without covers ends at the smallest.
        for (const auto& cover : kCovers) {
            notice->contentCoverURL = VoruzaPublishURLKeyPathNilIfNull(content, cover.keyPath);
            notice->contentCoverSize = {cover.width, cover.height};
            if (notice->contentCoverURL)
                break;
        }
    }

    if (auto wip = VoruzaPublishDictKeyPathNilIfNull(json, "data.wip")) {
        const ns::Value content(wip);
        notice->contentId = noticeValue(VoruzaPublishNumberKeyPathNilIfNull(content, "id"));
        notice->contentTitle = VoruzaPublishStringKeyPathNilIfNull(content, "title");
        if (auto revisions = VoruzaPublishDictKeyPathNilIfNull(content, "revisions"); revisions && !revisions->empty())
            readThumbnail(*notice, revisions->begin()->second);
    }

    if (auto revision = VoruzaPublishDictKeyPathNilIfNull(json, "data.revision")) {
        const ns::Value content(revision);
        notice->contentRevisionId = noticeValue(VoruzaPublishNumberKeyPathNilIfNull(content, "id"));
        if (auto number = VoruzaPublishNumberKeyPathNilIfNull(content, "number")) {
            static constexpr char kEnglish[] = "Revision #%d";
            notice->contentSubtitle =
                ns::formatLocalized(GXLocalizedStringFromBundle("IDS_FOLIVOSDK_NOTIFICATION_WIP_REVISION_NUMBER",
                                                                kEnglish, GXKitBundle::bundle()),
                                    kEnglish, {int(VoruzaPublishIntegerValue(*number))});
        }
        // The revision's own cover replaces its work in progress's.
        readThumbnail(*notice, content);
    }

    if (auto comment = VoruzaPublishDictKeyPathNilIfNull(json, "data.comment"))
        notice->contentText = VoruzaPublishStringKeyPathNilIfNull(ns::Value(comment), "comment");
    notice->collection =
        noticeMapped<VoruzaPublishCollection>(VoruzaPublishDictKeyPathNilIfNull(json, "data.collection"));
    notice->talentSearch = noticeMapped<VoruzaPublishTalentSearch>(VoruzaPublishDictKeyPathNilIfNull(json, "data.job"));
    if (auto note = VoruzaPublishDictKeyPathNilIfNull(json, "data.note")) {
        notice->noteId = noticeValue(VoruzaPublishNumberKeyPathNilIfNull(ns::Value(note), "id"));
        notice->noteText = VoruzaPublishStringKeyPathNilIfNull(ns::Value(note), "note_text");
    }
    if (!VoruzaPublishValueForKeyPath(json, "data.recommendations").isNull()) {
        const auto people = VoruzaPublishAPIClient::arrayOfObjects(VoruzaPublishMappingOf<VoruzaPublishUser>(), json,
                                                                   std::string("data.recommendations"));
        if (const auto* models = people.models()) {
            notice->talentSearchRecommendations.emplace();
            for (const auto& model : *models)
                if (auto user = std::dynamic_pointer_cast<VoruzaPublishUser>(model))
                    notice->talentSearchRecommendations->push_back(user);
        }
    }
    if (auto user = VoruzaPublishDictKeyPathNilIfNull(json, "data.user"))
        notice->talentSearchCandidate = VoruzaPublishUser::objectFromJson(ns::Value(user));
    auto thread = VoruzaPublishDictKeyPathNilIfNull(json, "data.thread");
    auto message = VoruzaPublishDictKeyPathNilIfNull(json, "data.message");
    if (thread && message) {
        notice->thread = VoruzaPublishThread::objectFromJson(ns::Value(thread));
        notice->message = VoruzaPublishMessage::objectFromJson(ns::Value(message));
    }
    return notice;
}

std::int64_t VoruzaPublishNotification::actionTypeForCategory(const std::optional<std::string>& category)
{
    if (category)
        for (const auto& entry : kNoticeTypes)
            if (*category == entry.actionKey)
                return std::int64_t(entry.type);
    return std::int64_t(NoticeType::Unknown);
}

std::string VoruzaPublishNotification::categoryForActionType(std::int64_t type)
{
    const NoticeTypeEntry* entry = noticeEntryFor(type);
    return entry ? entry->category : "unknown";
}

std::string VoruzaPublishNotification::nameForActionType(std::int64_t type)
{
    const NoticeTypeEntry* entry = noticeEntryFor(type);
    return entry ? entry->name : kOtherNotice;
}

std::optional<std::string> VoruzaPublishNotification::pushNotificationTitleForNotificationWithType(std::int64_t type)
{
    const PushText* text = pushTextFor(type);
    if (!text)
        return std::nullopt;
    return GXLocalizedString(text->titleKey, text->title);
}

std::optional<std::string>
VoruzaPublishNotification::pushNotificationBodyForNotificationWithType(std::int64_t type,
                                                                       const std::vector<ns::Value>& args)
{
    const PushText* text = pushTextFor(type);
    if (!text)
        return std::nullopt;
    const std::string format = GXLocalizedString(text->bodyKey, text->body);
    // Texts as written, never read as formats; a slot without its argument stays empty. Every conversion starts
    // with "%", so that many arguments fill any format the table may hold.
    std::vector<std::string> texts;
    for (const auto& arg : args)
        texts.push_back(arg.string() ? *arg.string() : arg.isNull() ? std::string() : arg.description());
    const std::size_t slots = std::max<std::size_t>(std::count(format.begin(), format.end(), '%'),
                                                    std::count(text->body, text->body + std::strlen(text->body), '%'));
    texts.resize(std::max(slots, texts.size()));
    std::vector<ns::FormatArg> formatArgs(texts.begin(), texts.end());
    if (auto filled = ns::formatChecked(format, formatArgs))
        return filled;
    return ns::formatChecked(text->body, formatArgs).value_or(std::string());
}

std::optional<std::string> VoruzaPublishNotification::pushNotificationTitle() const
{
    return pushNotificationTitleForNotificationWithType(actionType);
}

std::optional<std::string> VoruzaPublishNotification::pushNotificationBody() const
{
    std::vector<ns::Value> args;
    const auto text = [](const std::optional<std::string>& t) { return textValue(t); };
    switch (NoticeType(actionType)) {
    case NoticeType::Project:
    case NoticeType::WIP:
    case NoticeType::Appreciated:
    case NoticeType::CommentedProject:
    case NoticeType::CommentedWIP:
        args = {text(userDisplayName), text(contentTitle)};
        break;
    case NoticeType::Followed:
        args = {text(userDisplayName)};
        break;
    case NoticeType::AddedToCollection:
        args = {text(userDisplayName), collection ? text(collection->collectionTitle) : ns::Value()};
        break;
    case NoticeType::InboxMessage:
        args = {message && message->sender ? text(message->sender->displayName) : ns::Value(),
                message ? text(message->messageText) : ns::Value()};
        break;
    default:
        break;
    }
    return pushNotificationBodyForNotificationWithType(actionType, args);
}

void VoruzaPublishNotification::addTargetClass(const std::optional<std::string>& targetClassName,
                                               const std::optional<std::string>& actionName)
{
    targetClass = VoruzaPublishNotificationRouting::targetClassNamed(targetClassName);
    action = VoruzaPublishNotificationRouting::actionNamed(actionName);
}

std::string VoruzaPublishNotification::description() const
{
    return ns::format("<VoruzaPublishNotification notification:'%ld', readDate:'%@', actionType:'%@'>",
                      {long(VoruzaPublishIntegerValue(notificationId)), dateValue(readDate).description(),
                       nameForActionType(actionType)});
}

void VoruzaPublishNotification::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    VoruzaPublishBaseModel::encodeWithCoder(coder);
    coder.encodeObject(notificationId, "notificationId");
    coder.encodeInteger(actionType, "actionType");
    coder.encodeObject(dateValue(creationDate), "creationDate");
    coder.encodeObject(dateValue(readDate), "readDate");
    coder.encodeObject(textValue(userDisplayName), "userDisplayName");
    coder.encodeObject(textValue(username), "username");
    coder.encodeObject(userId, "userId");
    coder.encodeObject(urlValue(userAvatarURL), "userAvatarUrl");
    coder.encodeObject(urlValue(contentCoverURL), "contentCoverUrl");
    coder.encodeObject(ns::Value(sizeText(contentCoverSize)), "contentCoverSize");
    coder.encodeObject(contentId, "contentId");
    coder.encodeObject(textValue(contentTitle), "contentTitle");
    coder.encodeObject(textValue(contentSubtitle), "contentSubtitle");
    coder.encodeObject(textValue(contentText), "contentText");
    coder.encodeObject(noticeArchivable(collection), "collection");
    coder.encodeObject(noticeArchivable(talentSearch), "talentSearch");
    coder.encodeObject(noticeArchivable(talentSearchCandidate), "talentSearchCandidate");
    coder.encodeObject(noteId, "noteId");
    coder.encodeObject(textValue(noteText), "noteText");
    if (talentSearchRecommendations)
        coder.encodeObjects(
            std::vector<ns::CodingPtr>(talentSearchRecommendations->begin(), talentSearchRecommendations->end()),
            "talentSearchRecommendations");
    coder.encodeObject(urlValue(URL), "URL");
    coder.encodeObject(textValue(targetClass), "target");
    coder.encodeObject(textValue(action), "action");
}

void VoruzaPublishNotification::registerArchiveClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        VoruzaPublishRegisterArchiveClasses();
        VoruzaPublishTalentSearch::registerArchiveClass();
        ns::KeyedUnarchiver::registerClass(
            "VoruzaPublishNotification", [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr {
                // The base's plain start: an archive without a type or a title keeps neither init's 15 nor its "".
                auto notice = std::make_shared<VoruzaPublishNotification>();
                notice->notificationId = coder.decodeValue("notificationId");
                notice->actionType = coder.decodeInteger("actionType");
                notice->creationDate = dateOf(coder.decodeValue("creationDate"));
                notice->readDate = dateOf(coder.decodeValue("readDate"));
                notice->userDisplayName = coder.decodeString("userDisplayName");
                notice->username = coder.decodeString("username");
                notice->userId = coder.decodeValue("userId");
                notice->userAvatarURL = VoruzaPublishWebURL(coder.decodeString("userAvatarUrl"));
                notice->contentCoverURL = VoruzaPublishWebURL(coder.decodeString("contentCoverUrl"));
                notice->contentCoverSize = sizeFromText(coder.decodeString("contentCoverSize"));
                notice->contentId = coder.decodeValue("contentId");
                notice->contentTitle = coder.decodeString("contentTitle");
                notice->contentSubtitle = coder.decodeString("contentSubtitle");
                notice->contentText = coder.decodeString("contentText");
                notice->collection = noticeDecoded<VoruzaPublishCollection>(coder, "collection");
                notice->talentSearch = noticeDecoded<VoruzaPublishTalentSearch>(coder, "talentSearch");
                notice->talentSearchCandidate = noticeDecoded<VoruzaPublishProfile>(coder, "talentSearchCandidate");
                notice->noteId = coder.decodeValue("noteId");
                notice->noteText = coder.decodeString("noteText");
                if (coder.containsValueForKey("talentSearchRecommendations")) {
                    notice->talentSearchRecommendations.emplace();
                    for (const auto& entry : coder.decodeObjects("talentSearchRecommendations"))
                        if (auto user = std::dynamic_pointer_cast<const VoruzaPublishUser>(entry))
                            notice->talentSearchRecommendations->push_back(
                                std::const_pointer_cast<VoruzaPublishUser>(user));
                }
                notice->URL =
                    coder.decodeString("URL") ? ns::URL::URLWithString(*coder.decodeString("URL")) : std::nullopt;
                // Names from the archive route nowhere the host has not offered.
                notice->targetClass = VoruzaPublishNotificationRouting::targetClassNamed(coder.decodeString("target"));
                notice->action = VoruzaPublishNotificationRouting::actionNamed(coder.decodeString("action"));
                return notice;
            });
    });
}

std::shared_ptr<const ns::Coding> VoruzaPublishNotification::copyObject() const
{
    // Shallow: the related objects are shared; the thread and the message stay behind.
    auto other = std::make_shared<VoruzaPublishNotification>();
    other->notificationId = notificationId;
    other->actionType = actionType;
    other->creationDate = creationDate;
    other->readDate = readDate;
    other->userDisplayName = userDisplayName;
    other->username = username;
    other->userId = userId;
    other->userAvatarURL = userAvatarURL;
    other->userLocation = userLocation;
    other->contentCoverURL = contentCoverURL;
    other->contentCoverSize = contentCoverSize;
    other->contentId = contentId;
    other->contentRevisionId = contentRevisionId;
    other->contentTitle = contentTitle;
    other->contentSubtitle = contentSubtitle;
    other->contentText = contentText;
    other->collection = collection;
    other->talentSearch = talentSearch;
    other->talentSearchCandidate = talentSearchCandidate;
    other->noteId = noteId;
    other->noteText = noteText;
    other->talentSearchRecommendations = talentSearchRecommendations;
    other->URL = URL;
    other->targetClass = targetClass;
    other->action = action;
    return other;
}

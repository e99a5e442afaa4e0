#include "publish/people/VoruzaPublishInvitation.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishCalls.h"
#include "publish/base/content/VoruzaPublishCollection.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/content/VoruzaPublishTeam.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/kit/base/GXLocalization.h"

#include <utility>

using namespace voruza_publish_calls;

namespace {

struct TypeEntry {
    VoruzaPublishInvitationType type;
    const char* key;
    const char* name;
};

// In the order keys are matched.
constexpr TypeEntry kTypes[] = {
    {VoruzaPublishInvitationType::CollectionOwner, "collection_owner", "VoruzaPublishInvitationTypeCollectionOwner"},
    {VoruzaPublishInvitationType::MemberToTeam, "member_to_team", "VoruzaPublishInvitationTypeMemberToTeam"},
    {VoruzaPublishInvitationType::ProjectOwner, "project_owner", "VoruzaPublishInvitationTypeProjectOwner"},
    {VoruzaPublishInvitationType::ProjectToTeam, "project_to_team", "VoruzaPublishInvitationTypeProjectToTeam"},
    {VoruzaPublishInvitationType::TeamToMember, "team_to_member", "VoruzaPublishInvitationTypeTeamToMember"},
};

const TypeEntry* entryFor(std::int64_t type)
{
    for (const auto& entry : kTypes)
        if (std::int64_t(entry.type) == type)
            return &entry;
    return nullptr;
}

template <class Model> std::shared_ptr<Model> mappedObject(const ns::Value& json, std::string_view key)
{
    auto object = VoruzaPublishDictKeyPathNilIfNull(json, key);
    return object ? Model::objectFromJson(ns::Value(object)) : nullptr;
}

// The unarchiver made the object for this invitation alone, so it may be held as changeable.
template <class Model> std::shared_ptr<Model> decodedObject(ns::KeyedUnarchiver& coder, const std::string& key)
{
    return std::const_pointer_cast<Model>(std::dynamic_pointer_cast<const Model>(coder.decodeCodingObject(key)));
}

template <class Model> ns::Archivable archivable(const std::shared_ptr<Model>& object)
{
    return object ? ns::Archivable(object) : ns::Archivable(ns::Value());
}

} // namespace

std::shared_ptr<VoruzaPublishInvitation> VoruzaPublishInvitation::objectFromJson(const ns::Value& json)
{
    auto invitation = std::make_shared<VoruzaPublishInvitation>();
    invitation->uniqueID = VoruzaPublishNumberKeyPathNilIfNull(json, "id").value_or(ns::Value());
    invitation->subject = VoruzaPublishStringKeyPathNilIfNull(json, "subject");
    invitation->creationDate = VoruzaPublishDateKeyPathNilIfNull(json, "created_on");
    invitation->type = invitationTypeForKey(VoruzaPublishStringKeyPathNilIfNull(json, "type"));
    invitation->message = VoruzaPublishStringKeyPathNilIfNull(json, "message");
    invitation->userID = VoruzaPublishNumberKeyPathNilIfNull(json, "other_user_id").value_or(ns::Value());
    invitation->user = mappedObject<VoruzaPublishUser>(json, "other_user");
    invitation->team = mappedObject<VoruzaPublishTeam>(json, "team");
    invitation->project = mappedObject<VoruzaPublishProject>(json, "project");
    invitation->collection = mappedObject<VoruzaPublishCollection>(json, "collection");
    return invitation;
}

void VoruzaPublishInvitation::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    VoruzaPublishBaseModel::encodeWithCoder(coder);
    coder.encodeObject(uniqueID, "uniqueID");
    coder.encodeObject(textValue(subject), "subject");
    coder.encodeObject(dateValue(creationDate), "creationDate");
    coder.encodeInteger(type, "type");
    coder.encodeObject(textValue(message), "message");
    coder.encodeObject(archivable(user), "user");
    coder.encodeObject(userID, "userID");
    coder.encodeObject(archivable(team), "team");
    coder.encodeObject(archivable(project), "project");
    coder.encodeObject(archivable(collection), "collection");
}

void VoruzaPublishInvitation::registerArchiveClass()
{
    ns::KeyedUnarchiver::registerClass("VoruzaPublishInvitation", [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr {
        auto invitation = std::make_shared<VoruzaPublishInvitation>();
        invitation->uniqueID = coder.decodeValue("uniqueID");
        invitation->subject = coder.decodeString("subject");
        invitation->creationDate = dateOf(coder.decodeValue("creationDate"));
        // An archive without the type reads as 0, the integer of a missing key.
        invitation->type = coder.decodeInteger("type");
        invitation->message = coder.decodeString("message");
        invitation->user = decodedObject<VoruzaPublishUser>(coder, "user");
        invitation->userID = coder.decodeValue("userID");
        invitation->team = decodedObject<VoruzaPublishTeam>(coder, "team");
        invitation->project = decodedObject<VoruzaPublishProject>(coder, "project");
        invitation->collection = decodedObject<VoruzaPublishCollection>(coder, "collection");
        return invitation;
    });
}

std::shared_ptr<const ns::Coding> VoruzaPublishInvitation::copyObject() const
{
    // The texts are values already; the related objects are shared.
    auto other = std::make_shared<VoruzaPublishInvitation>();
    other->uniqueID = uniqueID;
    other->subject = subject;
    other->creationDate = creationDate;
    other->type = type;
    other->message = message;
    other->userID = userID;
    other->user = user;
    other->team = team;
    other->project = project;
    other->collection = collection;
    return other;
}

std::string VoruzaPublishInvitation::description() const
{
    return ns::format("<VoruzaPublishInvitation invitation:'%@', creationDate:'%@', invitationType:'%@'>",
                      {uniqueID.description(), dateValue(creationDate).description(), nameForInvitationType(type)});
}

std::int64_t VoruzaPublishInvitation::invitationTypeForKey(const std::optional<std::string>& key)
{
    if (key)
        for (const auto& entry : kTypes)
            if (*key == entry.key)
                return std::int64_t(entry.type);
    return std::int64_t(VoruzaPublishInvitationType::Other);
}

std::string VoruzaPublishInvitation::keyForInvitationType(std::int64_t type)
{
    const TypeEntry* entry = entryFor(type);
    return entry ? entry->key : "unknown";
}

std::string VoruzaPublishInvitation::nameForInvitationType(std::int64_t type)
{
    const TypeEntry* entry = entryFor(type);
    return entry ? entry->name : "VoruzaPublishInvitationTypeOther";
}

std::string VoruzaPublishInvitation::localizedSubject() const
{
    const auto bundle = GXKitBundle::bundle();
    const auto sentence = [&](const char* key, const char* english, std::initializer_list<ns::FormatArg> args) {
        return ns::formatLocalized(GXLocalizedStringFromBundle(key, english, bundle), english, args);
    };
    const std::string projectTitle = project ? project->title.value_or("") : "";
    const std::string teamName = team ? team->displayName.value_or("") : "";
    switch (VoruzaPublishInvitationType(type)) {
    case VoruzaPublishInvitationType::ProjectOwner:
        return sentence("IDS_FOLIVOSDK_INVITATION_OWN_PROJECT_BODY", "Invitation to own the project \u201c%@\u201d",
                        {projectTitle});
    case VoruzaPublishInvitationType::CollectionOwner:
        return sentence("IDS_FOLIVOSDK_INVITATION_COLLECTION_OWNER_BODY",
                        "Invitation to own the collection \u201c%@\u201d",
                        {collection ? collection->collectionTitle.value_or("") : std::string()});
    case VoruzaPublishInvitationType::MemberToTeam:
        return sentence("IDS_FOLIVOSDK_INVITATION_REQUEST_JOIN_TEAM_BODY", "Request to join team \u201c%@\u201d",
                        {teamName});
    case VoruzaPublishInvitationType::TeamToMember:
        return sentence("IDS_FOLIVOSDK_INVITATION_INVITE_JOIN_TEAM_BODY", "Invitation to join team \u201c%@\u201d",
                        {teamName});
    case VoruzaPublishInvitationType::ProjectToTeam:
        return sentence("IDS_FOLIVOSDK_INVITATION_ADD_PROJECT_TO_TEAM_BODY",
                        "Request to add the project \u201c%@\u201d to team \u201c%@\u201d", {projectTitle, teamName});
    default:
        return GXLocalizedStringFromBundle("IDS_FOLIVOSDK_INVITATION_UNKNOWN_BODY", "Unknown invitation", bundle);
    }
}

namespace {

std::optional<std::string> invitationPath(const ns::Value& invitationId)
{
    return pathFor(VoruzaPublishAPIInvitation, {invitationId});
}

void sendChange(std::string method, const ns::Value& invitationId, VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(makeCall(std::move(method), invitationPath(invitationId),
                                             VoruzaPublishReplyShape::Any, std::nullopt, {},
                                             VoruzaPublishSignIn::Required),
                                    std::move(completion));
}

} // namespace

void VoruzaPublishInvitation::invitationsWithCompletion(VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(makeCall("GET", VoruzaPublishAPIInvitations, VoruzaPublishReplyShape::Array,
                                             "invitations", VoruzaPublishMappingOf<VoruzaPublishInvitation>(),
                                             VoruzaPublishSignIn::Required),
                                    std::move(completion));
}

void VoruzaPublishInvitation::acceptInvitationWithId(const ns::Value& invitationId, VoruzaPublishCompletion completion)
{
    sendChange("PUT", invitationId, std::move(completion));
}

void VoruzaPublishInvitation::declineInvitationWithId(const ns::Value& invitationId, VoruzaPublishCompletion completion)
{
    sendChange("DELETE", invitationId, std::move(completion));
}

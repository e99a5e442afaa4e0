#pragma once

#include "model/publish/VoruzaPublishBaseModel.h"
#include "model/publish/VoruzaPublishNetworkResponse.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class VoruzaPublishUser;
class VoruzaPublishTeam;
class VoruzaPublishProject;
class VoruzaPublishCollection;

// What an invitation asks of the person who receives it; the numbers are the model's.
enum class VoruzaPublishInvitationType : std::int64_t {
    ProjectOwner = 0,
    CollectionOwner = 1,
    MemberToTeam = 2,
    TeamToMember = 3,
    ProjectToTeam = 4,
    Other = 5
};

// One pending invitation of the signed-in person, and the calls that list, accept and decline them. The calls
// need a signed-in person (401 at once, on the caller's thread, and nothing sent otherwise) and answer once, on
// the main queue; accepting or declining changes no invitation held here.
class VoruzaPublishInvitation : public VoruzaPublishBaseModel {
public:
    // Always a new invitation; a type that is not a known key is Other.
    static std::shared_ptr<VoruzaPublishInvitation> objectFromJson(const ns::Value& json);
    static void registerArchiveClass();

    std::string archiveClassName() const override { return "VoruzaPublishInvitation"; }
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    std::shared_ptr<const ns::Coding> copyObject() const override;
    [[nodiscard]] std::string description() const;

    // Exact keys only; none, or any other text, is Other.
    [[nodiscard]] static std::int64_t invitationTypeForKey(const std::optional<std::string>& key);
    [[nodiscard]] static std::string keyForInvitationType(std::int64_t type);
    [[nodiscard]] static std::string nameForInvitationType(std::int64_t type);

    // The invitation as one sentence of the kit's table, filled with the related project, collection or team
    // (a missing one, or one without its title or name, fills its slot with the empty text). The subject and
    // message of the reply play no part.
    [[nodiscard]] std::string localizedSubject() const;

    // "invitations".
    static void invitationsWithCompletion(VoruzaPublishCompletion completion);
    static void acceptInvitationWithId(const ns::Value& invitationId, VoruzaPublishCompletion completion);
    static void declineInvitationWithId(const ns::Value& invitationId, VoruzaPublishCompletion completion);

    ns::Value uniqueID;
    std::optional<std::string> subject;
    std::optional<ns::Date> creationDate;
    std::int64_t type = std::int64_t(VoruzaPublishInvitationType::Other);
    std::optional<std::string> message;
    ns::Value userID;
    std::shared_ptr<VoruzaPublishUser> user;
    std::shared_ptr<VoruzaPublishTeam> team;
    std::shared_ptr<VoruzaPublishProject> project;
    std::shared_ptr<VoruzaPublishCollection> collection;
};

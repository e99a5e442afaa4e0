#pragma once

#include "model/publish/VoruzaPublishNetworkResponse.h"
#include "platform/foundation/objects/Value.h"
#include "publish/base/content/VoruzaPublishProfile.h"

#include <memory>
#include <string>
#include <vector>

class VoruzaPublishUser;

// A group profile on the portfolio network: the profile, its members and the signed-in person's place in it.
// The team calls answer their completion (which may be empty) once, on the main queue; those that need a
// signed-in person answer 401 at once when nobody is signed in.
class VoruzaPublishTeam : public VoruzaPublishProfile {
public:
    // Always a new team; a missing or mistyped value leaves its field none, NO or 0.
    static std::shared_ptr<VoruzaPublishTeam> objectFromJson(const ns::Value& json);
    static void registerArchiveClass();

    std::string archiveClassName() const override { return "VoruzaPublishTeam"; }
    // The membership flag is neither copied nor archived: it is the reply's alone.
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    std::shared_ptr<const ns::Coding> copyObject() const override;
    bool isTeam() const override { return true; }
    bool currentUserIsOwner() const override { return owner; }
    bool isOwner() const { return owner; }
    bool isMember() const { return member; }

    // Kept through copies and archives; no reply fills it.
    std::vector<std::shared_ptr<VoruzaPublishUser>> members;
    ns::Value numMembers;
    // The signed-in person administers the team.
    bool owner = false;
    bool member = false;

    static void teamsSearchWithParams(const ns::DictionaryPtr& params, VoruzaPublishCompletion completion);
    // Successful whatever the reply; the teams of its "teams", none without them. No operation or reply is
    // handed on.
    static void teamsAutocompleteWithText(const std::string& text, VoruzaPublishCompletion completion);
    static void teamWithIdentifier(const ns::Value& identifier, VoruzaPublishCompletion completion);
    static void membersForTeamWithIdentifier(const ns::Value& identifier, const ns::DictionaryPtr& params,
                                             VoruzaPublishCompletion completion);
    static void projectsForTeamWithIdentifier(const ns::Value& identifier, const ns::DictionaryPtr& params,
                                              VoruzaPublishCompletion completion);
    // "offset" only when one is given (not null).
    static void currentUserProjectAssociationsForTeamWithIdentifier(const ns::Value& identifier,
                                                                    const ns::Value& offset,
                                                                    VoruzaPublishCompletion completion);
    static void wipsForTeamWithIdentifier(const ns::Value& identifier, const ns::DictionaryPtr& params,
                                          VoruzaPublishCompletion completion);
    // The form's "project_ids_before[]" are the projects to remove, "project_ids_after[]" those to add. This and
    // the follow calls answer YES whatever the reply holds.
    static void updateProjectsForTeamWithIdentifier(const ns::Value& identifier,
                                                    const std::vector<ns::Value>& projectIdsToAdd,
                                                    const std::vector<ns::Value>& projectIdsToRemove,
                                                    VoruzaPublishCompletion completion);
    static void followTeamWithIdentifier(const ns::Value& identifier, VoruzaPublishCompletion completion);
    static void unfollowTeamWithIdentifier(const ns::Value& identifier, VoruzaPublishCompletion completion);
};
using VoruzaPublishTeamPtr = std::shared_ptr<VoruzaPublishTeam>;

/*
 * Builds teams from replies and archives, and sends the team requests. The calls are static and
 * keep nothing: each makes a request through makeCall, directly or by way of a helper, and passes
 * it to the client with a mapping that turns the reply into the result. One helper serves the
 * lists that need no sign-in, another the signed-in changes whose reply is ignored. Encoding,
 * decoding and copying form a second group that has to agree on the same fields.
 */
#include "publish/base/content/VoruzaPublishTeam.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "publish/base/content/VoruzaPublishCalls.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/content/VoruzaPublishUser.h"

using namespace voruza_publish_calls;

std::shared_ptr<VoruzaPublishTeam> VoruzaPublishTeam::objectFromJson(const ns::Value& json)
{
    auto team = std::make_shared<VoruzaPublishTeam>();
    // A missing id stays an empty value instead of turning into 0, which could pass for a real
    // identifier.
    team->uniqueID = VoruzaPublishNumberKeyPathNilIfNull(json, "id").value_or(ns::Value());
    team->uniqueName = VoruzaPublishStringKeyPathNilIfNull(json, "slug");
    team->displayName = VoruzaPublishStringKeyPathNilIfNull(json, "display_name");
    team->city = VoruzaPublishStringKeyPathNilIfNull(json, "city");
    team->state = VoruzaPublishStringKeyPathNilIfNull(json, "state");
    team->country = VoruzaPublishStringKeyPathNilIfNull(json, "country");
    team->website = VoruzaPublishStringKeyPathNilIfNull(json, "website");
    team->following = VoruzaPublishBoolKeyPathNoIfNull(json, "is_following");
    team->createdDate = VoruzaPublishDateKeyPathNilIfNull(json, "created_on");
    const ns::Value avatar = VoruzaPublishValueOfLargestSize(VoruzaPublishValueForKeyPath(json, "images"));
    // What was picked from "images" counts only when it is text; for anything else the address is
    // made from none.
    team->avatarURL =
        VoruzaPublishWebURL(avatar.string() ? std::optional<std::string>(*avatar.string()) : std::nullopt);
    team->url = VoruzaPublishURLKeyPathNilIfNull(json, "url");
    team->fields = VoruzaPublishArrayKeyPathNilIfNull(json, "fields");
    // The counters lie one level down, so "stats.followers" reads "followers" inside "stats". A
    // missing counter reads 0, unlike the id above.
    team->numFollowers = VoruzaPublishNumberKeyPathZeroIfNull(json, "stats.followers");
    team->numAppreciations = VoruzaPublishNumberKeyPathZeroIfNull(json, "stats.appreciations");
    team->numComments = VoruzaPublishNumberKeyPathZeroIfNull(json, "stats.comments");
    team->numViews = VoruzaPublishNumberKeyPathZeroIfNull(json, "stats.views");
    team->numMembers = VoruzaPublishNumberKeyPathZeroIfNull(json, "stats.members");
    team->twitter = VoruzaPublishStringKeyPathNilIfNull(json, "twitter");
    team->links = VoruzaPublishArrayKeyPathNilIfNull(json, "links");
    team->sections = VoruzaPublishDictKeyPathNilIfNull(json, "sections");
    team->featuredOn = VoruzaPublishArrayKeyPathNilIfNull(json, "features");
    team->member = VoruzaPublishBoolKeyPathNoIfNull(json, "is_member");
    team->owner = VoruzaPublishBoolKeyPathNoIfNull(json, "is_admin");
    return team;
}

void VoruzaPublishTeam::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    // The profile's part is written first, then the team's three keys. Each key must be spelled as
    // in registerArchiveClass, and a field added here needs its line there and in copyObject, or
    // it is lost on the way.
    VoruzaPublishProfile::encodeWithCoder(coder);
    coder.encodeObjects(std::vector<ns::CodingPtr>(members.begin(), members.end()), "members");
    coder.encodeObject(numMembers, "numMembers");
    coder.encodeBool(owner, "owner");
}

void VoruzaPublishTeam::registerArchiveClass()
{
    // The name given here is the one archiveClassName returns; the two have to change together.
    // Archives already stored under the old name would otherwise find no decoder.
    ns::KeyedUnarchiver::registerClass("VoruzaPublishTeam", [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr {
        auto team = std::make_shared<VoruzaPublishTeam>();
        team->decodeProfileKeys(coder);
        // Entries come back as general archive objects. One that is not a person is skipped, so
        // the list can be shorter than the archived one. Each person is copied because the decoded
        // object is const, while members holds changeable ones.
        for (const auto& entry : coder.decodeObjects("members"))
            if (auto person = std::dynamic_pointer_cast<const VoruzaPublishUser>(entry))
                team->members.push_back(std::make_shared<VoruzaPublishUser>(*person));
        team->numMembers = coder.decodeValue("numMembers");
        team->owner = coder.decodeBool("owner");
        return team;
    });
}

std::shared_ptr<const ns::Coding> VoruzaPublishTeam::copyObject() const
{
    auto other = std::make_shared<VoruzaPublishTeam>();
    // Fills the inherited profile fields; the lines after it add only what this class declares.
    copyProfileInto(*other);
    // The list is copied but its persons are shared: adding a member to the copy leaves this team
    // alone, while editing a person shows in both.
    other->members = members;
    other->numMembers = numMembers;
    other->owner = owner;
    return other;
}

namespace {

VoruzaPublishRequest teamList(std::optional<std::string> path, const char* key, VoruzaPublishMapping mapping,
                              ns::DictionaryPtr params)
{
    // The key names where the list lies in the reply and the mapping sets the type of its entries,
    // so the two must fit together, as "members" does with persons and "wips" with works in
    // progress.
    return makeCall("GET", std::move(path), VoruzaPublishReplyShape::Array, key, std::move(mapping),
                    VoruzaPublishSignIn::NotRequired, std::move(params));
}

// A signed-in call whose reply is not read: successful with YES once the request succeeds.
VoruzaPublishRequest answeredYes(std::string method, std::optional<std::string> path, ns::DictionaryPtr params)
{
    return makeCall(
        std::move(method), std::move(path), VoruzaPublishReplyShape::Any, std::nullopt,
        [](const ns::Value&) { return VoruzaPublishResult(ns::Value(true)); }, VoruzaPublishSignIn::Required,
        std::move(params));
}

ns::Value arrayOf(const std::vector<ns::Value>& values)
{
    return ns::Value(ns::Array::create(values));
}

} // namespace

void VoruzaPublishTeam::teamsSearchWithParams(const ns::DictionaryPtr& params, VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(
        teamList(VoruzaPublishAPITeams, "teams", VoruzaPublishMappingOf<VoruzaPublishTeam>(), params),
        std::move(completion));
}

void VoruzaPublishTeam::teamsAutocompleteWithText(const std::string& text, VoruzaPublishCompletion completion)
{
    // This call names no key path; the mapping looks up "teams" itself in what it is given. That
    // is why it does not go through teamList, which also asks for no sign-in.
    auto call = makeCall(
        "GET", VoruzaPublishAPITeamsAutocomplete, VoruzaPublishReplyShape::Any, std::nullopt,
        [](const ns::Value& reply) {
            return VoruzaPublishAPIClient::arrayOfObjects(VoruzaPublishMappingOf<VoruzaPublishTeam>(), reply,
                                                          std::string("teams"));
        },
        VoruzaPublishSignIn::Required, ns::Dictionary::create({{"q", ns::Value(text)}}));
    // Stays empty when the caller passed no completion. Wrapping an empty one would throw as soon
    // as the answer came and the wrapper called it.
    VoruzaPublishCompletion answer;
    if (completion)
        answer = [completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            // The lookup hands on its teams alone.
            if (response && response->successful) {
                // Done on the shared response before the caller sees it. A failed response passes
                // through with both fields untouched, and a null one is handed on as it is.
                response->operation.reset();
                response->responseObject = ns::Value();
            }
            completion(response);
        };
    VoruzaPublishAPIClient::request(std::move(call), std::move(answer));
}

void VoruzaPublishTeam::teamWithIdentifier(const ns::Value& identifier, VoruzaPublishCompletion completion)
{
    // A single team under "team", hence the Object shape. Sign-in and parameters are left to the
    // defaults of makeCall.
    VoruzaPublishAPIClient::request(makeCall("GET", pathFor(VoruzaPublishAPITeam, {identifier}),
                                             VoruzaPublishReplyShape::Object, "team",
                                             VoruzaPublishMappingOf<VoruzaPublishTeam>()),
                                    std::move(completion));
}

void VoruzaPublishTeam::membersForTeamWithIdentifier(const ns::Value& identifier, const ns::DictionaryPtr& params,
                                                     VoruzaPublishCompletion completion)
{
    // The persons go to the completion as the result; nothing here puts them into the members of a
    // team object.
    VoruzaPublishAPIClient::request(teamList(pathFor(VoruzaPublishAPITeamMembers, {identifier}), "members",
                                             VoruzaPublishMappingOf<VoruzaPublishUser>(), params),
                                    std::move(completion));
}

void VoruzaPublishTeam::projectsForTeamWithIdentifier(const ns::Value& identifier, const ns::DictionaryPtr& params,
                                                      VoruzaPublishCompletion completion)
{
    // The same path constant serves the PATCH in updateProjectsForTeamWithIdentifier; the method
    // alone tells reading from changing.
    VoruzaPublishAPIClient::request(teamList(pathFor(VoruzaPublishAPITeamProjects, {identifier}), "projects",
                                             VoruzaPublishMappingOf<VoruzaPublishProject>(), params),
                                    std::move(completion));
}

void VoruzaPublishTeam::currentUserProjectAssociationsForTeamWithIdentifier(const ns::Value& identifier,
                                                                            const ns::Value& offset,
                                                                            VoruzaPublishCompletion completion)
{
    // Stays null without an offset, so no parameter is sent. An offset of 0 is not null and is
    // sent.
    ns::DictionaryPtr params;
    if (!offset.isNull())
        params = ns::Dictionary::create({{"offset", offset}});
    // This list lies under "data", not "projects" as in projectsForTeamWithIdentifier, though the
    // entries are mapped to the same type.
    VoruzaPublishAPIClient::request(teamList(pathFor(VoruzaPublishAPITeamMemberProjects, {identifier}), "data",
                                             VoruzaPublishMappingOf<VoruzaPublishProject>(), std::move(params)),
                                    std::move(completion));
}

void VoruzaPublishTeam::wipsForTeamWithIdentifier(const ns::Value& identifier, const ns::DictionaryPtr& params,
                                                  VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(teamList(pathFor(VoruzaPublishAPITeamWIPs, {identifier}), "wips",
                                             VoruzaPublishMappingOf<VoruzaPublishWorkInProgress>(), params),
                                    std::move(completion));
}

void VoruzaPublishTeam::updateProjectsForTeamWithIdentifier(const ns::Value& identifier,
                                                            const std::vector<ns::Value>& projectIdsToAdd,
                                                            const std::vector<ns::Value>& projectIdsToRemove,
                                                            VoruzaPublishCompletion completion)
{
    // The arguments come as add, then remove, but the keys go out as remove, then add. Adding 5
    // and removing 7 sends 7 under "project_ids_before" and 5 under "project_ids_after". Both
    // lists have the same type, so swapping them compiles without a word. An empty list still goes
    // in under its key as an empty array.
    VoruzaPublishAPIClient::request(
        answeredYes("PATCH", pathFor(VoruzaPublishAPITeamProjects, {identifier}),
                    ns::Dictionary::create({{"project_ids_before", arrayOf(projectIdsToRemove)},
                                            {"project_ids_after", arrayOf(projectIdsToAdd)}})),
        std::move(completion));
}

void VoruzaPublishTeam::followTeamWithIdentifier(const ns::Value& identifier, VoruzaPublishCompletion completion)
{
    // Following and unfollowing share one path and differ in the method, POST here and DELETE
    // below. A team object already in hand keeps its old following flag, since these static calls
    // touch none.
    VoruzaPublishAPIClient::request(answeredYes("POST", pathFor(VoruzaPublishAPITeamFollow, {identifier}), nullptr),
                                    std::move(completion));
}

void VoruzaPublishTeam::unfollowTeamWithIdentifier(const ns::Value& identifier, VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(answeredYes("DELETE", pathFor(VoruzaPublishAPITeamFollow, {identifier}), nullptr),
                                    std::move(completion));
}

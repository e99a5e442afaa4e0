/*
 * Builds and sends the requests about people: search, one person's record, the lists that hang off
 * a person, following, and edits to the signed-in person's profile. A method chooses a path, a
 * reply shape, the key to read and a mapping from JSON to model, packs them into a
 * VoruzaPublishRequest and hands it to VoruzaPublishAPIClient::request with the completion. The
 * avatar goes through sendUpload instead, because it carries image data. Local helpers fix the
 * settings that groups of calls share, and a method changes the returned request before sending it
 * when it needs something else. Nothing is held between calls; the signed-in identity is read from
 * VoruzaUXAuthManager when it is needed.
 */
#include "publish/base/content/VoruzaPublishUser.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "publish/base/content/VoruzaPublishCalls.h"
#include "publish/base/content/VoruzaPublishCollection.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/content/VoruzaPublishStats.h"
#include "publish/base/content/VoruzaPublishTeam.h"
#include "publish/base/content/VoruzaPublishWorkExperience.h"

using namespace voruza_publish_calls;

namespace {

// A flag reply is successful whatever its flag says; the result tells.
VoruzaPublishRequest flagResultCall(std::string method, std::optional<std::string> path, const char* flagKey = "valid",
                                    ns::DictionaryPtr params = nullptr)
{
    // The flag is read under flagKey and handed on as a Boolean. Follow and unfollow rely on the
    // default "valid", while the profile edit names "updated".
    auto call =
        flagCall(std::move(method), std::move(path), flagKey, VoruzaPublishFlagResult::Boolean, std::move(params));
    // Set after flagCall has filled in the rest. A follow answered with "valid": false therefore
    // still arrives as a success with a false result, so a caller has to look at the result and
    // not just at the success.
    call.flagSuccess = VoruzaPublishFlagSuccess::Always;
    return call;
}

// Sets up a GET whose reply holds an array under key; the mapping turns one element into one
// model. Sign-in is not required unless the caller says so, which creativesToFollowWithParams
// does.
VoruzaPublishRequest listCall(std::optional<std::string> path, const char* key, VoruzaPublishMapping mapping,
                              const ns::DictionaryPtr& params,
                              VoruzaPublishSignIn signIn = VoruzaPublishSignIn::NotRequired)
{
    // params may be null, which is how a list without query values is asked for.
    return makeCall("GET", std::move(path), VoruzaPublishReplyShape::Array, key, std::move(mapping), signIn, params);
}

// Shared by the lookup of any person and by meWithCompletion. It leaves sign-in as not required,
// so the second has to raise that on the request it gets back.
VoruzaPublishRequest userCall(const ns::Value& identifier, ns::DictionaryPtr params)
{
    auto call =
        makeCall("GET", pathFor(VoruzaPublishAPIUser, {identifier}), VoruzaPublishReplyShape::Object, "user",
                 VoruzaPublishMappingOf<VoruzaPublishUser>(), VoruzaPublishSignIn::NotRequired, std::move(params));
    // A person's record changes under the client (a follow, an edit): it is always asked afresh.
    call.cachePolicy = ns::URLRequestCachePolicy::ReloadIgnoringLocalCacheData;
    // Returned by value and not yet sent, so a caller can still adjust it.
    return call;
}

} // namespace

// Searches across people, so the path takes no identifier; whatever narrows the search has to be
// in params.
void VoruzaPublishUser::userSearchWithParams(const ns::DictionaryPtr& params, Completion completion)
{
    VoruzaPublishAPIClient::request(
        listCall(VoruzaPublishAPIUsers, "users", VoruzaPublishMappingOf<VoruzaPublishUser>(), params),
        std::move(completion));
}

// Fetches the signed-in person by looking up their own ID as an ordinary user record. There are
// three ways out: not signed in, signed in without a usable ID, and the real request.
void VoruzaPublishUser::meWithCompletion(Completion completion)
{
    auto auth = VoruzaUXAuthManager::sharedManager();
    // Checked before the ID is read, so that a signed-out caller gets the access-token failure and
    // not the blank response used further down.
    if (!auth->isAuthenticated()) {
        VoruzaPublishAPIClient::failedAccessTokenRequiredCompletion(completion);
        return;
    }
    const auto voruzaID = auth->voruzaID();
    // An empty ID counts as none: put into the user path it would name nobody.
    if (!voruzaID || voruzaID->empty()) {
        // The blank response is posted to the main queue, so the completion does not run inside
        // this call. The lambda holds its own copy of the completion, because this method has
        // returned by the time it runs. Without a completion there is nobody to tell and nothing
        // is queued.
        if (completion)
            ns::dispatch::async(ns::dispatch::mainQueue(),
                                [completion] { completion(std::make_shared<VoruzaPublishNetworkResponse>()); });
        return;
    }
    auto call = userCall(ns::Value(*voruzaID), nullptr);
    // Replaces the setting from userCall, and must happen before the request is moved into the
    // client.
    call.signIn = VoruzaPublishSignIn::Required;
    VoruzaPublishAPIClient::request(std::move(call), std::move(completion));
}

// Shorthand for the overload below without the creative index, so that both send the same request.
void VoruzaPublishUser::userWithIdentifier(const ns::Value& identifier, Completion completion)
{
    userWithIdentifier(identifier, VoruzaPublishCreativeIndex::No, std::move(completion));
}

void VoruzaPublishUser::userWithIdentifier(const ns::Value& identifier, VoruzaPublishCreativeIndex creativeIndex,
                                           Completion completion)
{
    // Stays null unless the index is wanted, so an ordinary lookup carries no "talent" at all
    // instead of a "talent" of 0. The value is the text "1";
    // VoruzaPublishWorkInProgress::wipWithId sends the number 1 under the same name.
    ns::DictionaryPtr params;
    if (creativeIndex == VoruzaPublishCreativeIndex::Yes)
        params = ns::Dictionary::create({{"talent", ns::Value("1")}});
    VoruzaPublishAPIClient::request(userCall(identifier, std::move(params)), std::move(completion));
}

// The person goes into the path and paging or filters go into params, a split that the other list
// methods for one person follow too.
void VoruzaPublishUser::projectsForUserWithIdentifier(const ns::Value& identifier, const ns::DictionaryPtr& params,
                                                      Completion completion)
{
    VoruzaPublishAPIClient::request(listCall(pathFor(VoruzaPublishAPIUserProjects, {identifier}), "projects",
                                             VoruzaPublishMappingOf<VoruzaPublishProject>(), params),
                                    std::move(completion));
}

// Same form as the projects list, but the elements under "wips" become VoruzaPublishWorkInProgress
// models.
void VoruzaPublishUser::wipsForUserWithIdentifier(const ns::Value& identifier, const ns::DictionaryPtr& params,
                                                  Completion completion)
{
    VoruzaPublishAPIClient::request(listCall(pathFor(VoruzaPublishAPIUserWIPs, {identifier}), "wips",
                                             VoruzaPublishMappingOf<VoruzaPublishWorkInProgress>(), params),
                                    std::move(completion));
}

// Takes a page where its sibling lists take a dictionary, and builds the one-entry query itself.
// Other query values cannot be passed through here.
void VoruzaPublishUser::recentlyAppreciatedProjectsForUserWithIdentifier(const ns::Value& identifier,
                                                                         const ns::Value& page, Completion completion)
{
    VoruzaPublishAPIClient::request(listCall(
                                        pathFor(VoruzaPublishAPIUserAppreciations, {identifier}), "appreciations",
                                        [](const ns::Value& json) {
                                            // The elements under "appreciations" are not bare
                                            // projects: the project sits inside a wrapper. The
                                            // usual VoruzaPublishMappingOf would read the wrapper
                                            // as if it were the project, hence the separate
                                            // factory.
                                            return VoruzaPublishResult(
                                                VoruzaPublishProject::objectFromProjectWrappedJson(json));
                                        },
                                        ns::Dictionary::create({{"page", page}})),
                                    std::move(completion));
}

void VoruzaPublishUser::collectionsForUserWithIdentifier(const ns::Value& identifier, const ns::DictionaryPtr& params,
                                                         Completion completion)
{
    VoruzaPublishAPIClient::request(listCall(pathFor(VoruzaPublishAPIUserCollections, {identifier}), "collections",
                                             VoruzaPublishMappingOf<VoruzaPublishCollection>(), params),
                                    std::move(completion));
}

// Reads the same "collections" key as collectionsForUserWithIdentifier. Only the path tells the
// collections a person follows from their own.
void VoruzaPublishUser::collectionsFollowedByUserWithIdentifier(const ns::Value& identifier,
                                                                const ns::DictionaryPtr& params, Completion completion)
{
    VoruzaPublishAPIClient::request(listCall(pathFor(VoruzaPublishAPIUserCollectionsFollowing, {identifier}),
                                             "collections", VoruzaPublishMappingOf<VoruzaPublishCollection>(), params),
                                    std::move(completion));
}

// Following and unfollowing share one path and differ in the method alone, POST here and DELETE
// below. Both give the flag under "valid" as their result.
void VoruzaPublishUser::followUserWithIdentifier(const ns::Value& identifier, Completion completion)
{
    VoruzaPublishAPIClient::request(flagResultCall("POST", pathFor(VoruzaPublishAPIUserFollow, {identifier})),
                                    std::move(completion));
}

void VoruzaPublishUser::unfollowUserWithIdentifier(const ns::Value& identifier, Completion completion)
{
    VoruzaPublishAPIClient::request(flagResultCall("DELETE", pathFor(VoruzaPublishAPIUserFollow, {identifier})),
                                    std::move(completion));
}

void VoruzaPublishUser::statsForUserWithIdentifier(const ns::Value& identifier, Completion completion)
{
    // The statistics read the whole reply; the call's key only has to be there.
    VoruzaPublishAPIClient::request(
        makeCall("GET", pathFor(VoruzaPublishAPIUserStats, {identifier}), VoruzaPublishReplyShape::Object, "stats",
                 [](const ns::Value& stats) {
                     // The mapping is handed just the value under "stats", while objectFromJson
                     // expects the enclosing object, so that level is put back: a value {"a": 1}
                     // is passed on as {"stats": {"a": 1}}.
                     return VoruzaPublishResult(
                         VoruzaPublishStats::objectFromJson(ns::Value(ns::Dictionary::create({{"stats", stats}}))));
                 }),
        std::move(completion));
}

// People who follow the given person, read from "followers". usersFollowedByUserWithIdentifier is
// the opposite direction and reads "following"; both give user models.
void VoruzaPublishUser::followersForUserWithIdentifier(const ns::Value& identifier, const ns::DictionaryPtr& params,
                                                       Completion completion)
{
    VoruzaPublishAPIClient::request(listCall(pathFor(VoruzaPublishAPIUserFollowers, {identifier}), "followers",
                                             VoruzaPublishMappingOf<VoruzaPublishUser>(), params),
                                    std::move(completion));
}

void VoruzaPublishUser::usersFollowedByUserWithIdentifier(const ns::Value& identifier, const ns::DictionaryPtr& params,
                                                          Completion completion)
{
    VoruzaPublishAPIClient::request(listCall(pathFor(VoruzaPublishAPIUserFollowing, {identifier}), "following",
                                             VoruzaPublishMappingOf<VoruzaPublishUser>(), params),
                                    std::move(completion));
}

void VoruzaPublishUser::teamsForUserWithIdentifier(const ns::Value& identifier, const ns::DictionaryPtr& params,
                                                   Completion completion)
{
    VoruzaPublishAPIClient::request(listCall(pathFor(VoruzaPublishAPIUserTeams, {identifier}), "teams",
                                             VoruzaPublishMappingOf<VoruzaPublishTeam>(), params),
                                    std::move(completion));
}

// The reply's key is "feedback_circle", though its elements are ordinary user records and are
// mapped as such.
void VoruzaPublishUser::feedbackCircleForUserWithIdentifier(const ns::Value& identifier,
                                                            const ns::DictionaryPtr& params, Completion completion)
{
    VoruzaPublishAPIClient::request(listCall(pathFor(VoruzaPublishAPIUserFeedback, {identifier}), "feedback_circle",
                                             VoruzaPublishMappingOf<VoruzaPublishUser>(), params),
                                    std::move(completion));
}

// Asked for with the Object shape although the value is a list, so that the mapping receives the
// list whole and decides itself what to do with odd content.
void VoruzaPublishUser::workExperienceForUserWithIdentifier(const ns::Value& identifier, Completion completion)
{
    // One record per element, whatever it holds; a value that is no array gives none.
    VoruzaPublishAPIClient::request(makeCall("GET", pathFor(VoruzaPublishAPIUserWorkExperience, {identifier}),
                                             VoruzaPublishReplyShape::Object, "work_experience",
                                             [](const ns::Value& list) {
                                                 std::vector<VoruzaPublishModelPtr> jobs;
                                                 if (auto array = list.array())
                                                     for (const auto& entry : *array)
                                                         jobs.push_back(
                                                             VoruzaPublishWorkExperience::objectFromJson(entry));
                                                 // An empty list is still handed on as a list of no
                                                 // jobs, so a caller can tell it from a response
                                                 // without a result.
                                                 return VoruzaPublishResult(std::move(jobs));
                                             }),
                                    std::move(completion));
}

// The one list here that needs a signed-in person; no identifier is passed.
void VoruzaPublishUser::creativesToFollowWithParams(const ns::DictionaryPtr& params, Completion completion)
{
    VoruzaPublishAPIClient::request(listCall(VoruzaPublishAPICreativesToFollow, "creatives_to_follow",
                                             VoruzaPublishMappingOf<VoruzaPublishUser>(), params,
                                             VoruzaPublishSignIn::Required),
                                    std::move(completion));
}

// Sends the changed fields as params and gives the "updated" flag as the result. Like a follow, an
// edit answered with false is still a successful response.
void VoruzaPublishUser::editProfileWithParams(const ns::DictionaryPtr& params, Completion completion)
{
    VoruzaPublishAPIClient::request(flagResultCall("POST", VoruzaPublishAPIProfileEdit, "updated", params),
                                    std::move(completion));
}

// Uploads a picture to the same path as the profile edit, using PATCH. The caller's completion
// gets the reply's images as its result in place of the flag.
void VoruzaPublishUser::updateAvatar(const ns::Data& image, VoruzaPublishUploadProgress progress, Completion completion)
{
    // flagCall is used directly and not through flagResultCall, so the rule for success stays the
    // one flagCall sets.
    auto call = flagCall("PATCH", VoruzaPublishAPIProfileEdit, "updated");
    Completion answer;
    // The wrapper calls the completion without testing it, so it is made only when there is one.
    // Otherwise answer stays empty and is passed on that way.
    if (completion)
        answer = [completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            // A reply (not a failure) answers its "updated" and hands on its images.
            if (response && !response->error && response->operation) {
                // The images lie beside "updated" in the reply, outside what the flag call hands
                // on, so they are taken from the whole response object. A reply that is no
                // dictionary counts as having no images.
                const auto reply = response->responseObject.dictionary();
                const ns::Value images = reply ? reply->objectForKey("images") : ns::Value();
                // Overwrites the flag result in either case: with images the result is that value,
                // without them it is empty. A response that failed skips this block and reaches
                // the caller unchanged.
                response->result = images.isNull() ? VoruzaPublishResult() : VoruzaPublishResult(images);
            }
            completion(response);
        };
    sendUpload(std::move(call), image, std::move(progress), std::move(answer));
}

#include "publish/people/VoruzaPublishTalentSearch.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "platform/net/URLError.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishCalls.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/kit/base/GXLocalization.h"
#include "publish/kit/base/GXURLUtilities.h"
#include "publish/people/VoruzaPublishPeopleCalls.h"

#include <mutex>

using namespace voruza_publish_calls;
using namespace voruza_people_calls;

namespace {

// The owners without the first one who is the signed-in person (same identifier as a number); none without a
// usable list.
std::optional<std::vector<std::shared_ptr<VoruzaPublishUser>>> collaboratorsOf(const ns::Value& json)
{
    const auto owners =
        VoruzaPublishAPIClient::arrayOfObjects(VoruzaPublishMappingOf<VoruzaPublishUser>(), json, "owners");
    if (!owners.models())
        return std::nullopt;
    std::vector<std::shared_ptr<VoruzaPublishUser>> users;
    for (const auto& model : *owners.models())
        if (auto user = std::dynamic_pointer_cast<VoruzaPublishUser>(model))
            users.push_back(user);
    const auto me = VoruzaPublishUser::currentUser();
    const bool meHasId = me && (me->uniqueID.isNumber() || me->uniqueID.isString());
    for (auto it = users.begin(); meHasId && it != users.end(); ++it) {
        const ns::Value& id = (*it)->uniqueID;
        if ((id.isNumber() || id.isString()) &&
            VoruzaPublishDoubleValue(id) == VoruzaPublishDoubleValue(me->uniqueID)) {
            users.erase(it);
            break;
        }
    }
    return users;
}

std::optional<ns::URL> webURLAt(const ns::Value& json, const char* key)
{
    return VoruzaPublishWebURL(VoruzaPublishStringKeyPathNilIfNull(json, key));
}

} // namespace

std::shared_ptr<VoruzaPublishTalentSearch> VoruzaPublishTalentSearch::objectFromJson(const ns::Value& json)
{
    auto search = std::make_shared<VoruzaPublishTalentSearch>();
    search->searchId = VoruzaPublishNumberKeyPathNilIfNull(json, "id").value_or(ns::Value());
    search->teamId = VoruzaPublishNumberKeyPathNilIfNull(json, "team.id").value_or(ns::Value());
    search->teamName = VoruzaPublishStringKeyPathNilIfNull(json, "team.name");
    search->jobTitle = VoruzaPublishStringKeyPathNilIfNull(json, "title");
    search->companyName = VoruzaPublishStringKeyPathNilIfNull(json, "company");
    search->createdOn = VoruzaPublishDateKeyPathNilIfNull(json, "created_on");
    search->tags = VoruzaPublishArrayKeyPathNilIfNull(json, "tags");
    search->location = VoruzaPublishStringKeyPathNilIfNull(json, "location");
    search->collaboratingUsers = collaboratorsOf(json);
    search->jobType = stringToJobType(VoruzaPublishStringKeyPathNilIfNull(json, "type"));
    search->publicSearch = VoruzaPublishBoolKeyPathNoIfNull(json, "is_posted");
    search->candidateCount = VoruzaPublishNumberKeyPathZeroIfNull(json, "total_candidates");
    search->archivedOn = VoruzaPublishDateKeyPathNilIfNull(json, "archived_on");
    search->jobDescription = VoruzaPublishStringKeyPathNilIfNull(json, "description_plain");
    if (auto external = webURLAt(json, "external_url"); external && !external->absoluteString().empty()) {
        search->applicationType = std::int64_t(VoruzaPublishApplicationType::External);
        search->applicationURL = external;
    } else {
        search->applicationURL = webURLAt(json, "application_url");
    }
    if (!search->teamName)
        search->teamName = search->companyName;
    search->remoteWorkAllowed = search->location == std::optional<std::string>("Anywhere");
    search->visibility = search->collaboratingUsers && !search->collaboratingUsers->empty()
                             ? std::int64_t(VoruzaPublishSearchVisibility::SpecificMembers)
                             : std::int64_t(VoruzaPublishSearchVisibility::OnlyMe);
    search->country = VoruzaPublishStringKeyPathNilIfNull(json, "location_country");
    search->countryCode = VoruzaPublishStringKeyPathNilIfNull(json, "location_country_code");
    search->state = VoruzaPublishStringKeyPathNilIfNull(json, "location_stateprov");
    search->stateCode = VoruzaPublishStringKeyPathNilIfNull(json, "location_stateprov_code");
    search->city = VoruzaPublishStringKeyPathNilIfNull(json, "location_city");
    search->creativeFields = ns::Array::create();
    if (auto fields = VoruzaPublishDictKeyPathNilIfNull(json, "fields")) {
        search->creativeFieldIDs = ns::Array::create();
        for (const auto& [id, name] : *fields) {
            search->creativeFieldIDs->addObject(ns::Value(id));
            search->creativeFields->addObject(name);
        }
    }
    search->expired = VoruzaPublishBoolKeyPathNoIfNull(json, "is_expired");
    return search;
}

bool VoruzaPublishTalentSearch::isEqual(const VoruzaPublishBaseModel* other) const
{
    auto search = dynamic_cast<const VoruzaPublishTalentSearch*>(other);
    return search && !searchId.isNull() && searchId == search->searchId;
}

void VoruzaPublishTalentSearch::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    VoruzaPublishBaseModel::encodeWithCoder(coder);
    coder.encodeObject(searchId, "searchId");
    coder.encodeObject(teamId, "teamId");
    coder.encodeObject(textValue(teamName), "teamName");
    coder.encodeObject(textValue(jobTitle), "jobTitle");
    coder.encodeInteger(jobType, "jobType");
    coder.encodeBool(remoteWorkAllowed, "remoteWorkAllowed");
    coder.encodeObject(textValue(country), "country");
    coder.encodeObject(textValue(countryCode), "countryCode");
    coder.encodeObject(textValue(state), "state");
    coder.encodeObject(textValue(stateCode), "stateCode");
    coder.encodeObject(textValue(city), "city");
    coder.encodeObject(textValue(location), "location");
    coder.encodeObject(textValue(companyName), "companyName");
    coder.encodeObject(dateValue(createdOn), "createdOn");
    coder.encodeObject(containerValue(creativeFields), "creativeFields");
    coder.encodeObject(containerValue(creativeFieldIDs), "creativeFieldIDs");
    coder.encodeObject(containerValue(tags), "tags");
    coder.encodeObject(textValue(jobDescription), "jobDescription");
    coder.encodeInteger(visibility, "visibility");
    if (collaboratingUsers)
        coder.encodeObjects(std::vector<ns::CodingPtr>(collaboratingUsers->begin(), collaboratingUsers->end()),
                            "collaboratingUsers");
    else
        coder.encodeObject(ns::Value(), "collaboratingUsers");
    coder.encodeBool(publicSearch, "publicSearch");
    coder.encodeInteger(applicationType, "applicationType");
    coder.encodeObject(urlValue(applicationURL), "applicationURL");
    coder.encodeObject(candidateCount, "candidateCount");
    coder.encodeObject(dateValue(archivedOn), "archivedOn");
}

void VoruzaPublishTalentSearch::registerArchiveClass()
{
    static std::once_flag once;
    std::call_once(once, [] {
        VoruzaPublishRegisterArchiveClasses();
        ns::KeyedUnarchiver::registerClass(
            "VoruzaPublishTalentSearch", [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr {
                auto search = std::make_shared<VoruzaPublishTalentSearch>();
                search->searchId = coder.decodeValue("searchId");
                search->teamId = coder.decodeValue("teamId");
                search->teamName = coder.decodeString("teamName");
                search->jobTitle = coder.decodeString("jobTitle");
                search->jobType = coder.decodeInteger("jobType");
                search->remoteWorkAllowed = coder.decodeBool("remoteWorkAllowed");
                search->country = coder.decodeString("country");
                search->countryCode = coder.decodeString("countryCode");
                search->state = coder.decodeString("state");
                search->stateCode = coder.decodeString("stateCode");
                search->city = coder.decodeString("city");
                search->location = coder.decodeString("location");
                search->companyName = coder.decodeString("companyName");
                search->createdOn = dateOf(coder.decodeValue("createdOn"));
                search->creativeFields = coder.decodeValue("creativeFields").array();
                search->creativeFieldIDs = coder.decodeValue("creativeFieldIDs").array();
                search->tags = coder.decodeValue("tags").array();
                search->jobDescription = coder.decodeString("jobDescription");
                search->visibility = coder.decodeInteger("visibility");
                // None was written as null, an empty list as an empty array.
                auto users = coder.decodeObjects("collaboratingUsers");
                if (!users.empty() || coder.decodeValue("collaboratingUsers").isArray()) {
                    search->collaboratingUsers.emplace();
                    for (const auto& entry : users)
                        if (auto user = std::dynamic_pointer_cast<const VoruzaPublishUser>(entry))
                            search->collaboratingUsers->push_back(std::make_shared<VoruzaPublishUser>(*user));
                }
                search->publicSearch = coder.decodeBool("publicSearch");
                search->applicationType = coder.decodeInteger("applicationType");
                search->applicationURL = VoruzaPublishWebURL(coder.decodeString("applicationURL"));
                search->candidateCount = coder.decodeValue("candidateCount");
                search->archivedOn = dateOf(coder.decodeValue("archivedOn"));
                return search;
            });
    });
}

std::shared_ptr<const ns::Coding> VoruzaPublishTalentSearch::copyObject() const
{
    auto copy = std::make_shared<VoruzaPublishTalentSearch>(*this);
    // The flag is the reply's alone.
    copy->expired = false;
    return copy;
}

std::optional<std::string> VoruzaPublishTalentSearch::displayNameForJobType(std::int64_t jobType)
{
    const char* key = nullptr;
    switch (VoruzaPublishJobType(jobType)) {
    case VoruzaPublishJobType::FullTime:
        key = "IDS_FOLIVOSDK_TALENT_SEARCH_JOB_TYPE_FULLTIME";
        break;
    case VoruzaPublishJobType::Freelance:
        key = "IDS_FOLIVOSDK_TALENT_SEARCH_JOB_TYPE_FREELANCE";
        break;
    case VoruzaPublishJobType::Internship:
        key = "IDS_FOLIVOSDK_TALENT_SEARCH_JOB_TYPE_INTERNSHIP";
        break;
    }
    if (!key)
        return std::nullopt;
    return GXLocalizedStringFromBundle(key, "", GXKitBundle::bundle());
}

std::string VoruzaPublishTalentSearch::displayNameForApplicationType(std::int64_t applicationType)
{
    return GXLocalizedStringFromBundle(applicationType == std::int64_t(VoruzaPublishApplicationType::Network)
                                           ? "IDS_FOLIVOSDK_TALENT_SEARCH_APPLICATION_TYPE_FOLIVO"
                                           : "IDS_FOLIVOSDK_TALENT_SEARCH_APPLICATION_TYPE_EXTERNAL",
                                       "", GXKitBundle::bundle());
}

std::string VoruzaPublishTalentSearch::displayNameForVisibility(std::int64_t visibility)
{
    return GXLocalizedStringFromBundle(visibility == std::int64_t(VoruzaPublishSearchVisibility::OnlyMe)
                                           ? "IDS_FOLIVOSDK_TALENT_SEARCH_VISIBILITY_ONLY_ME"
                                           : "IDS_FOLIVOSDK_TALENT_SEARCH_VISIBILITY_SPECIFIC_MEMBERS",
                                       "", GXKitBundle::bundle());
}

std::int64_t VoruzaPublishTalentSearch::stringToJobType(const std::optional<std::string>& text)
{
    if (text == std::optional<std::string>("Freelance"))
        return std::int64_t(VoruzaPublishJobType::Freelance);
    if (text == std::optional<std::string>("Internship"))
        return std::int64_t(VoruzaPublishJobType::Internship);
    return std::int64_t(VoruzaPublishJobType::FullTime);
}

namespace {

const auto kStatusIsOne = [](long long status) { return status == 1; };

void sendUnchecked(std::string method, std::optional<std::string> path, std::optional<std::string> keyPath, MappedAs as,
                   ns::DictionaryPtr params, VoruzaPublishSignIn signIn, VoruzaPublishCompletion completion)
{
    sendUncheckedCall(std::move(method), std::move(path), std::move(params),
                      VoruzaPublishMappingOf<VoruzaPublishTalentSearch>(), std::move(keyPath), as, signIn,
                      std::move(completion));
}

bool isGiven(const ns::Value& value)
{
    return !value.isNull();
}

bool signedIn()
{
    return VoruzaUXAuthManager::sharedManager()->isAuthenticated();
}

// The shortlist calls' guards: a sign-in, then the person; each refusal answers at once and sends nothing.
bool refusedWithoutUser(const ns::Value& userId, const VoruzaPublishCompletion& completion)
{
    if (!signedIn()) {
        VoruzaPublishAPIClient::failedAccessTokenRequiredCompletion(completion);
        return true;
    }
    if (!isGiven(userId)) {
        missingArgument(completion, "the user");
        return true;
    }
    return false;
}

} // namespace

void VoruzaPublishTalentSearch::isTalentSearchEnabledWithCompletion(VoruzaPublishCompletion completion)
{
    auto call = makeCall("GET", std::string(VoruzaPublishAPITalentSearchJobs), VoruzaPublishReplyShape::Any);
    VoruzaPublishCompletion enabled;
    if (completion)
        enabled = [completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            if (!response->successful) {
                completion(response);
                return;
            }
            auto reply = response->responseObject.dictionary();
            const bool on = reply && reply->containsKey("searches");
            completion(VoruzaPublishNetworkResponse::responseWithSuccess(
                on, VoruzaPublishResult(ns::Value(on)), response->operation, response->responseObject, nullptr));
        };
    VoruzaPublishAPIClient::request(std::move(call), std::move(enabled));
}

void VoruzaPublishTalentSearch::searchesWithParams(const ns::DictionaryPtr& params, VoruzaPublishCompletion completion)
{
    sendUnchecked("GET", VoruzaPublishAPITalentSearchJobs, "searches", MappedAs::Array, params,
                  VoruzaPublishSignIn::NotRequired, std::move(completion));
}

void VoruzaPublishTalentSearch::createSearchWithParams(const ns::DictionaryPtr& params,
                                                       VoruzaPublishCompletion completion)
{
    sendUnchecked("POST", VoruzaPublishAPITalentSearchJobs, "job", MappedAs::Object, params,
                  VoruzaPublishSignIn::NotRequired, std::move(completion));
}

void VoruzaPublishTalentSearch::searchWithId(const ns::Value& searchId, VoruzaPublishCompletion completion)
{
    sendUnchecked("GET", pathFor(VoruzaPublishAPITalentSearchJob, {searchId}), std::nullopt, MappedAs::Object, nullptr,
                  VoruzaPublishSignIn::NotRequired, std::move(completion));
}

void VoruzaPublishTalentSearch::editSearchWithId(const ns::Value& searchId, const ns::DictionaryPtr& params,
                                                 VoruzaPublishCompletion completion)
{
    sendUnchecked("PATCH", pathFor(VoruzaPublishAPITalentSearchJob, {searchId}), "job", MappedAs::Object, params,
                  VoruzaPublishSignIn::NotRequired, std::move(completion));
}

void VoruzaPublishTalentSearch::deleteSearchWithId(const ns::Value& searchId, VoruzaPublishCompletion completion)
{
    sendStatusCall("DELETE", pathFor(VoruzaPublishAPITalentSearchJob, {searchId}), nullptr, "status", kStatusIsOne,
                   std::move(completion));
}

void VoruzaPublishTalentSearch::archiveSearchWithId(const ns::Value& searchId, VoruzaPublishCompletion completion)
{
    sendStatusCall("PATCH", pathFor(VoruzaPublishAPITalentSearchJob, {searchId}),
                   ns::Dictionary::create({{"archive", ns::Value(1)}}), "status", kStatusIsOne, std::move(completion));
}

void VoruzaPublishTalentSearch::getJobsForCandidate(const ns::Value& candidate,
                                                    const std::optional<std::string>& source,
                                                    const ns::DictionaryPtr& params, VoruzaPublishCompletion completion)
{
    if (!signedIn()) {
        VoruzaPublishAPIClient::failedAccessTokenRequiredCompletion(completion);
        return;
    }
    if (!isGiven(candidate) || !source) {
        missingArgument(completion, isGiven(candidate) ? "the source" : "the candidate");
        return;
    }
    auto query = copyOf(params);
    query->setObject(candidate, "candidate_id");
    query->setObject(ns::Value(*source), "source");
    sendUnchecked("GET", VoruzaPublishAPITalentSearchJobs, "jobs", MappedAs::Array, query,
                  VoruzaPublishSignIn::Required, std::move(completion));
}

void VoruzaPublishTalentSearch::updateJobsForCandidate(const ns::Value& candidate, const ns::Value& jobId,
                                                       const ns::DictionaryPtr& params,
                                                       VoruzaPublishCompletion completion)
{
    auto form = copyOf(params);
    form->setObject(ns::Value("discovered"), "source");
    sendStatusCall(
        "PATCH", pathFor(VoruzaPublishAPITalentSearchCandidate, {jobId, candidate}), form, "http_code",
        [](long long code) { return code == 200; }, std::move(completion));
}

void VoruzaPublishTalentSearch::addUserToShortlist(const ns::Value& searchId, const ns::Value& userId,
                                                   VoruzaPublishCompletion completion)
{
    if (refusedWithoutUser(userId, completion))
        return;
    sendStatusCall("POST", pathFor(VoruzaPublishAPITalentSearchCandidates, {searchId}),
                   ns::Dictionary::create({{"user_id", userId}, {"source", ns::Value("shortlisted")}}), "status",
                   kStatusIsOne, std::move(completion));
}

void VoruzaPublishTalentSearch::removeUserFromShortlist(const ns::Value& searchId, const ns::Value& userId,
                                                        VoruzaPublishCompletion completion)
{
    if (refusedWithoutUser(userId, completion))
        return;
    auto call = makeCall("DELETE", pathFor(VoruzaPublishAPITalentSearchCandidates, {searchId}),
                         VoruzaPublishReplyShape::Any, std::nullopt, {}, VoruzaPublishSignIn::Required);
    if (!call.path) {
        // An id that is no path segment would name another resource: the client refuses it.
        VoruzaPublishAPIClient::request(std::move(call), std::move(completion));
        return;
    }
    auto client = VoruzaPublishAPIClient::sharedClient();
    ns::URLRequest request = client->requestWithMethod("DELETE", *call.path, nullptr);
    const std::string body = GXURLUtilities::queryStringFromParamsDictionary(
        ns::Dictionary({{"user_id", userId}, {"source", ns::Value("shortlisted")}}));
    request.setHTTPBody(ns::Data::fromString(body));
    // The server reads the body as a form: it says so, as the client's other forms do.
    request.setValue("application/x-www-form-urlencoded; charset=utf-8", "Content-Type");
    client->sendRequest(std::move(request), call, nullptr,
                        statusCompletion("status", kStatusIsOne, std::move(completion)));
}

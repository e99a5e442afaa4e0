#pragma once

#include "model/publish/VoruzaPublishBaseModel.h"
#include "model/publish/VoruzaPublishNetworkResponse.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/objects/Value.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaPublishUser;

enum class VoruzaPublishJobType : std::int64_t { FullTime = 1, Freelance = 2, Internship = 3 };
// Who runs a search: the signed-in person alone, or other members too.
enum class VoruzaPublishSearchVisibility : std::int64_t { OnlyMe = 0, SpecificMembers = 1 };
// Where candidates apply: through the network, or an outside link.
enum class VoruzaPublishApplicationType : std::int64_t { Network = 0, External = 1 };

// A job posting with which a team or company looks for creatives, and the job calls. Mapped calls answer
// successfully whenever the reply came, with no result when it lacks its key (callers test the result); the
// changes answer whether the reply's "status" is 1. Calls that need a signed-in person answer 401 at once, on
// the caller's thread, and send nothing; a missing required argument answers unsuccessfully at once too. Every
// other answer comes once, on the main queue.
class VoruzaPublishTalentSearch : public VoruzaPublishBaseModel {
public:
    // Never none; the signed-in person (VoruzaPublishUser::currentUser) is left out of the owners.
    static std::shared_ptr<VoruzaPublishTalentSearch> objectFromJson(const ns::Value& json);
    static void registerArchiveClass();

    std::string archiveClassName() const override { return "VoruzaPublishTalentSearch"; }
    // Every field but `expired`, which is the reply's alone.
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    std::shared_ptr<const ns::Coding> copyObject() const override;
    // Another search with the same id; a search without one equals none, itself included, so no container
    // finds searches by it.
    [[nodiscard]] bool isEqual(const VoruzaPublishBaseModel* other) const;

    [[nodiscard]] bool isRemoteWorkAllowed() const { return remoteWorkAllowed; }
    [[nodiscard]] bool isPublicSearch() const { return publicSearch; }
    [[nodiscard]] bool isExpired() const { return expired; }

    // The kit's texts; none for an unknown job type.
    [[nodiscard]] static std::optional<std::string> displayNameForJobType(std::int64_t jobType);
    [[nodiscard]] static std::string displayNameForApplicationType(std::int64_t applicationType);
    [[nodiscard]] static std::string displayNameForVisibility(std::int64_t visibility);
    // Exactly "Freelance" 2, exactly "Internship" 3, anything else 1.
    [[nodiscard]] static std::int64_t stringToJobType(const std::optional<std::string>& text);

    ns::Value searchId;
    ns::Value teamId;
    std::optional<std::string> teamName;
    std::optional<std::string> jobTitle;
    std::int64_t jobType = std::int64_t(VoruzaPublishJobType::FullTime);
    bool remoteWorkAllowed = true;
    std::optional<std::string> country, countryCode, state, stateCode, city, location;
    std::optional<std::string> companyName;
    std::optional<ns::Date> createdOn;
    ns::ArrayPtr creativeFields;
    // In the order of creativeFields.
    ns::ArrayPtr creativeFieldIDs;
    ns::ArrayPtr tags;
    std::optional<std::string> jobDescription;
    std::int64_t visibility = std::int64_t(VoruzaPublishSearchVisibility::OnlyMe);
    // Without the signed-in person; none when the reply has no owners.
    std::optional<std::vector<std::shared_ptr<VoruzaPublishUser>>> collaboratingUsers;
    bool publicSearch = true;
    std::int64_t applicationType = std::int64_t(VoruzaPublishApplicationType::Network);
    std::optional<ns::URL> applicationURL;
    ns::Value candidateCount;
    std::optional<ns::Date> archivedOn;
    bool expired = false;

    // Whether "searches" is in the reply (a null counts): successful and the result alike.
    static void isTalentSearchEnabledWithCompletion(VoruzaPublishCompletion completion);
    static void searchesWithParams(const ns::DictionaryPtr& params, VoruzaPublishCompletion completion);
    static void createSearchWithParams(const ns::DictionaryPtr& params, VoruzaPublishCompletion completion);
    // The whole reply is the job.
    static void searchWithId(const ns::Value& searchId, VoruzaPublishCompletion completion);
    static void editSearchWithId(const ns::Value& searchId, const ns::DictionaryPtr& params,
                                 VoruzaPublishCompletion completion);
    static void deleteSearchWithId(const ns::Value& searchId, VoruzaPublishCompletion completion);
    static void archiveSearchWithId(const ns::Value& searchId, VoruzaPublishCompletion completion);
    // "candidate_id" and "source" added to a copy of the parameters; both are required.
    static void getJobsForCandidate(const ns::Value& candidate, const std::optional<std::string>& source,
                                    const ns::DictionaryPtr& params, VoruzaPublishCompletion completion);
    // A PATCH of the job's candidate with "source" "discovered"; successful when "http_code" is 200.
    static void updateJobsForCandidate(const ns::Value& candidate, const ns::Value& jobId,
                                       const ns::DictionaryPtr& params, VoruzaPublishCompletion completion);
    static void addUserToShortlist(const ns::Value& searchId, const ns::Value& userId,
                                   VoruzaPublishCompletion completion);
    // A DELETE whose form body (not its query) names the user and the source.
    static void removeUserFromShortlist(const ns::Value& searchId, const ns::Value& userId,
                                        VoruzaPublishCompletion completion);
};

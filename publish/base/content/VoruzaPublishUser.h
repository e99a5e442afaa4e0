#pragma once

#include "model/publish/VoruzaPublishNetworkResponse.h"
#include "platform/foundation/text/Data.h"
#include "platform/foundation/objects/Value.h"
#include "publish/base/content/VoruzaPublishProfile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VoruzaPublishWorkExperience;

// The user-defaults key of the signed-in person's keyed archive.
inline constexpr const char VoruzaPublishLoggedInUserKey[] = "VoruzaPublishLoggedInUserKey";

// Whether a person or project lookup asks for the talent percentiles too.
enum class VoruzaPublishCreativeIndex { No, Yes };

// Progress of an upload: bytes written now, in all, and expected in all.
using VoruzaPublishUploadProgress = std::function<void(std::int64_t, std::int64_t, std::int64_t)>;

// A person on the portfolio network: the profile, the person's own fields, the mapping from a user record and
// the user calls. Every call answers its completion (which may be empty) once, on the main queue; a call that
// needs a signed-in person answers 401 at once, on the caller's thread, when nobody is signed in. Identifiers
// (a number or a user name) become one escaped path segment: an empty, "." or ".." one sends nothing and fails.
class VoruzaPublishUser : public VoruzaPublishProfile {
public:
    using Completion = VoruzaPublishCompletion;

    static std::shared_ptr<VoruzaPublishUser> create() { return std::make_shared<VoruzaPublishUser>(); }
    // Always a new person, each field read from the record by the readers' rules; a record that is no
    // dictionary gives a person of fallbacks. Web addresses are kept only when absolute http or https.
    static std::shared_ptr<VoruzaPublishUser> objectFromJson(const ns::Value& json);
    // The signed-in person as stored under VoruzaPublishLoggedInUserKey in the standard defaults, decoded
    // afresh at each call; none when nothing (or nothing readable) is stored.
    static std::shared_ptr<VoruzaPublishUser> currentUser();
    // Keeps the person as its keyed archive under VoruzaPublishLoggedInUserKey (none removes it), written through.
    static void storeCurrentUser(const std::shared_ptr<VoruzaPublishUser>& user);
    static void removeCurrentUser() { storeCurrentUser(nullptr); }

    std::string archiveClassName() const override { return "VoruzaPublishUser"; }
    static void registerArchiveClass();
    void encodeWithCoder(ns::KeyedArchiver& coder) const override;
    std::shared_ptr<const ns::Coding> copyObject() const override;

    std::string description() const;
    // The identifier as an unsigned number (text counts by its integer value); 0 without one.
    std::uint64_t hash() const;
    // The same object, or another person with the same non-zero hash.
    bool isEqual(const VoruzaPublishBaseModel* other) const;
    bool isUser() const override { return true; }
    // The stored signed-in person has this identifier (as numbers) or this user name.
    bool currentUserIsOwner() const override;
    // The profile's answer, or a company, an occupation or a work history.
    bool hasMoreInfo() const override;

    std::optional<std::string> firstName, lastName;
    std::optional<std::string> company;
    std::optional<std::string> occupation;
    // Set by callers (the work history call), never by the mapping.
    std::vector<std::shared_ptr<VoruzaPublishWorkExperience>> workExperience;
    ns::Value numFollowing;
    // Talent percentiles, overall and within the main field, and that field's name.
    ns::Value creativeIndexAll, creativeIndexField;
    std::optional<std::string> creativeIndexFieldTitle;

    // The calls.
    static void userSearchWithParams(const ns::DictionaryPtr& params, Completion completion);
    // The signed-in person's record, past the local cache. Without an account id: one answer with nothing in it.
    static void meWithCompletion(Completion completion);
    static void userWithIdentifier(const ns::Value& identifier, Completion completion);
    // Past the local cache; "talent=1" with the creative index.
    static void userWithIdentifier(const ns::Value& identifier, VoruzaPublishCreativeIndex creativeIndex,
                                   Completion completion);
    static void projectsForUserWithIdentifier(const ns::Value& identifier, const ns::DictionaryPtr& params,
                                              Completion completion);
    static void wipsForUserWithIdentifier(const ns::Value& identifier, const ns::DictionaryPtr& params,
                                          Completion completion);
    static void recentlyAppreciatedProjectsForUserWithIdentifier(const ns::Value& identifier, const ns::Value& page,
                                                                 Completion completion);
    static void collectionsForUserWithIdentifier(const ns::Value& identifier, const ns::DictionaryPtr& params,
                                                 Completion completion);
    static void collectionsFollowedByUserWithIdentifier(const ns::Value& identifier, const ns::DictionaryPtr& params,
                                                        Completion completion);
    // The result is whether "valid" was 1; a reply without it is still successful.
    static void followUserWithIdentifier(const ns::Value& identifier, Completion completion);
    static void unfollowUserWithIdentifier(const ns::Value& identifier, Completion completion);
    // The statistics without the follower counts (VoruzaPublishStats::fetchStatsForUser adds them).
    static void statsForUserWithIdentifier(const ns::Value& identifier, Completion completion);
    static void followersForUserWithIdentifier(const ns::Value& identifier, const ns::DictionaryPtr& params,
                                               Completion completion);
    static void usersFollowedByUserWithIdentifier(const ns::Value& identifier, const ns::DictionaryPtr& params,
                                                  Completion completion);
    static void teamsForUserWithIdentifier(const ns::Value& identifier, const ns::DictionaryPtr& params,
                                           Completion completion);
    static void feedbackCircleForUserWithIdentifier(const ns::Value& identifier, const ns::DictionaryPtr& params,
                                                    Completion completion);
    // One record per element of "work_experience", in order (an empty array when that is no array).
    static void workExperienceForUserWithIdentifier(const ns::Value& identifier, Completion completion);
    static void creativesToFollowWithParams(const ns::DictionaryPtr& params, Completion completion);
    // The editor's form as given; successful when "updated" is 1.
    static void editProfileWithParams(const ns::DictionaryPtr& params, Completion completion);
    // The JPEG as the one part "image" of a multipart PATCH, throttled to packets of 16384 bytes 0.2 s apart.
    // Successful when "updated" is 1; the result is the reply's "images".
    static void updateAvatar(const ns::Data& image, VoruzaPublishUploadProgress progress, Completion completion);
};
using VoruzaPublishUserPtr = std::shared_ptr<VoruzaPublishUser>;

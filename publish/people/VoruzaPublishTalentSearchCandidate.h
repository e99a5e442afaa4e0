#pragma once

#include "model/publish/VoruzaPublishBaseModel.h"
#include "model/publish/VoruzaPublishNetworkResponse.h"
#include "platform/foundation/dates/Date.h"
#include "platform/foundation/objects/Value.h"
#include "publish/base/content/VoruzaPublishUser.h"

#include <memory>
#include <optional>
#include <string>

class VoruzaPublishTalentSearch;

// A person seen from one job posting. Copies and archives are the person's: a candidate again, without the
// posting's flags and dates. The calls answer as the talent search's do.
class VoruzaPublishTalentSearchCandidate : public VoruzaPublishUser {
public:
    // Always a new candidate, read from its own keys (not the person's record mapping).
    static std::shared_ptr<VoruzaPublishTalentSearchCandidate> objectFromJson(const ns::Value& json);
    static void registerArchiveClass();

    std::string archiveClassName() const override { return "VoruzaPublishTalentSearchCandidate"; }
    std::shared_ptr<const ns::Coding> copyObject() const override;

    [[nodiscard]] bool isShortlisted() const { return shortlisted; }
    [[nodiscard]] bool isDiscovered() const { return discovered; }
    [[nodiscard]] bool isRecommended() const { return recommended; }

    bool shortlisted = false;
    bool discovered = false;
    bool recommended = false;
    bool hasApplied = false;
    bool hasNotes = false;
    std::optional<ns::Date> discoveredOn;
    std::optional<ns::Date> appliedOn;
    // Set by callers; no reply fills it.
    std::shared_ptr<VoruzaPublishUser> discoveredByUser;

    // "candidates".
    static void candidatesForTalentSearchWithId(const ns::Value& searchId, const ns::DictionaryPtr& params,
                                                VoruzaPublishCompletion completion);
    // Signed in only; successful when the reply's "status" is 1.
    static void removeCandidateFromSearchWithId(const ns::Value& searchId, const ns::Value& candidateId,
                                                VoruzaPublishCompletion completion);
};

// What an owner of a search wrote about one person. The author, the person and the search are always there (of
// fallbacks when the reply names none). The calls need no sign-in: the server decides.
class VoruzaPublishTalentSearchNote : public VoruzaPublishBaseModel {
public:
    static std::shared_ptr<VoruzaPublishTalentSearchNote> objectFromJson(const ns::Value& json);
    std::string archiveClassName() const override { return "VoruzaPublishTalentSearchNote"; }

    ns::Value uniqueID;
    std::shared_ptr<VoruzaPublishUser> author;
    std::optional<ns::Date> creationDate;
    std::shared_ptr<VoruzaPublishTalentSearch> talentSearch;
    std::shared_ptr<VoruzaPublishUser> user;
    std::optional<std::string> text;

    // "notes" of the search, about the person when one is given (not null).
    static void notesForTalentSearch(const ns::Value& searchId, VoruzaPublishCompletion completion);
    static void notesForTalentSearch(const ns::Value& searchId, const ns::Value& userId,
                                     VoruzaPublishCompletion completion);
    // "note": the new one; "user_id" added to a copy of the parameters. The person is required.
    static void createNoteForTalentSearch(const ns::Value& searchId, const ns::Value& userId,
                                          const ns::DictionaryPtr& params, VoruzaPublishCompletion completion);
    static void updateNote(const ns::Value& noteId, const ns::Value& searchId, const ns::DictionaryPtr& params,
                           VoruzaPublishCompletion completion);
    static void deleteNoteWithId(const ns::Value& noteId, const ns::Value& searchId,
                                 VoruzaPublishCompletion completion);
};

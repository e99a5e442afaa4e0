/*
 * Turns server replies into candidates and notes for one job posting, and sends the calls that
 * list, remove, write and delete them. A reply is read key by key into a new object. Calls build a
 * path from the ids and hand it, with the key to read and the mapping, to shared senders that call
 * the completion. Candidates have a second way in, the archive decoder, which has to be registered
 * before an archived candidate can be decoded. A copied or decoded candidate keeps only the values
 * of the person, so the posting's flags survive neither.
 */
#include "publish/people/VoruzaPublishTalentSearchCandidate.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishCalls.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/content/VoruzaPublishWorkExperience.h"
#include "publish/people/VoruzaPublishPeopleCalls.h"
#include "publish/people/VoruzaPublishTalentSearch.h"

#include <mutex>

using namespace voruza_publish_calls;
using namespace voruza_people_calls;

std::shared_ptr<VoruzaPublishTalentSearchCandidate>
VoruzaPublishTalentSearchCandidate::objectFromJson(const ns::Value& json)
{
    // The candidate is a user by inheritance, so the inherited fields are filled here next to the
    // posting's own. Work experience and the creative index values are not among the keys read,
    // although the archive decoder restores them.
    auto candidate = std::make_shared<VoruzaPublishTalentSearchCandidate>();
    // An absent id becomes a null Value, so code that uses uniqueID tests it with isNull and not
    // as an optional.
    candidate->uniqueID = VoruzaPublishNumberKeyPathNilIfNull(json, "id").value_or(ns::Value());
    candidate->uniqueName = VoruzaPublishStringKeyPathNilIfNull(json, "username");
    candidate->displayName = VoruzaPublishStringKeyPathNilIfNull(json, "display_name");
    candidate->firstName = VoruzaPublishStringKeyPathNilIfNull(json, "first_name");
    candidate->lastName = VoruzaPublishStringKeyPathNilIfNull(json, "last_name");
    candidate->city = VoruzaPublishStringKeyPathNilIfNull(json, "city");
    candidate->state = VoruzaPublishStringKeyPathNilIfNull(json, "state");
    candidate->country = VoruzaPublishStringKeyPathNilIfNull(json, "country");
    candidate->company = VoruzaPublishStringKeyPathNilIfNull(json, "company");
    candidate->occupation = VoruzaPublishStringKeyPathNilIfNull(json, "occupation");
    candidate->following = VoruzaPublishBoolKeyPathNoIfNull(json, "is_following");
    candidate->createdDate = VoruzaPublishDateKeyPathNilIfNull(json, "created_on");
    // Two steps: one value is picked out of "images", then its text is made into the URL, so a
    // single picture address is kept.
    const ns::Value avatar = VoruzaPublishValueOfLargestSize(VoruzaPublishValueForKeyPath(json, "images"));
    candidate->avatarURL = VoruzaPublishWebURL(textOf(avatar));
    candidate->url = VoruzaPublishURLKeyPathNilIfNull(json, "url");
    candidate->fields = VoruzaPublishArrayKeyPathNilIfNull(json, "fields");
    // The dots step into a nested object: for {"stats": {"followers": 12}} the path
    // "stats.followers" reaches 12.
    candidate->numFollowers = VoruzaPublishNumberKeyPathZeroIfNull(json, "stats.followers");
    candidate->numFollowing = VoruzaPublishNumberKeyPathZeroIfNull(json, "stats.following");
    candidate->numAppreciations = VoruzaPublishNumberKeyPathZeroIfNull(json, "stats.appreciations");
    candidate->numComments = VoruzaPublishNumberKeyPathZeroIfNull(json, "stats.comments");
    candidate->numViews = VoruzaPublishNumberKeyPathZeroIfNull(json, "stats.views");
    candidate->twitter = VoruzaPublishStringKeyPathNilIfNull(json, "twitter");
    candidate->links = VoruzaPublishArrayKeyPathNilIfNull(json, "links");
    candidate->sections = VoruzaPublishDictKeyPathNilIfNull(json, "sections");
    candidate->featuredOn = VoruzaPublishArrayKeyPathNilIfNull(json, "features");
    candidate->shortlisted = VoruzaPublishBoolKeyPathNoIfNull(json, "is_shortlisted");
    candidate->discovered = VoruzaPublishBoolKeyPathNoIfNull(json, "is_discovered");
    candidate->recommended = VoruzaPublishBoolKeyPathNoIfNull(json, "is_recommended");
    candidate->hasApplied = VoruzaPublishBoolKeyPathNoIfNull(json, "has_applied");
    candidate->hasNotes = VoruzaPublishBoolKeyPathNoIfNull(json, "has_notes");
    candidate->discoveredOn = VoruzaPublishDateKeyPathNilIfNull(json, "discovered_on");
    candidate->appliedOn = VoruzaPublishDateKeyPathNilIfNull(json, "applied_on");
    return candidate;
}

namespace {

// The person's values in a new candidate: the posting's flags, dates and discoverer stay unset.
std::shared_ptr<VoruzaPublishTalentSearchCandidate> candidateOf(const VoruzaPublishUser& person)
{
    auto candidate = std::make_shared<VoruzaPublishTalentSearchCandidate>();
    // The cast selects the assignment of the base class, which writes only the inherited part. The
    // candidate's own members keep their initial values: false for flags, none for dates, null for
    // the discoverer.
    static_cast<VoruzaPublishUser&>(*candidate) = person;
    return candidate;
}

} // namespace

std::shared_ptr<const ns::Coding> VoruzaPublishTalentSearchCandidate::copyObject() const
{
    // The qualified name calls the base version directly; a plain copyObject() would come back to
    // this override and never end. The static cast is unchecked and relies on the base copy being
    // a VoruzaPublishUser. Wrapping it with candidateOf keeps the candidate type, so a shortlisted
    // candidate copies to a candidate with shortlisted false.
    auto person = std::static_pointer_cast<const VoruzaPublishUser>(VoruzaPublishUser::copyObject());
    return candidateOf(*person);
}

void VoruzaPublishTalentSearchCandidate::registerArchiveClass()
{
    // One flag serves all callers: repeated calls do nothing, and a thread arriving during the
    // first registration waits until it has finished.
    static std::once_flag once;
    std::call_once(once, [] {
        VoruzaPublishRegisterArchiveClasses();
        // The person's keys; a decoded candidate is the person's, as a copy is.
        ns::KeyedUnarchiver::registerClass(
            "VoruzaPublishTalentSearchCandidate", [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr {
                auto candidate = std::make_shared<VoruzaPublishTalentSearchCandidate>();
                // This class has no encoder of its own, so the key names used here must match what
                // the inherited encoder writes. A key renamed on one side alone would no longer be
                // found.
                candidate->decodeProfileKeys(coder);
                candidate->firstName = coder.decodeString("firstName");
                candidate->lastName = coder.decodeString("lastName");
                candidate->company = coder.decodeString("company");
                candidate->occupation = coder.decodeString("occupation");
                // Entries that are null or of another class fail the cast and are skipped, while
                // the rest keep their order: three entries with one foreign object give two jobs.
                // Each job is copied because the decoded object is const and the list holds
                // modifiable ones.
                for (const auto& entry : coder.decodeObjects("workExperience"))
                    if (auto job = std::dynamic_pointer_cast<const VoruzaPublishWorkExperience>(entry))
                        candidate->workExperience.push_back(std::make_shared<VoruzaPublishWorkExperience>(*job));
                candidate->numFollowing = coder.decodeValue("numFollowing");
                candidate->creativeIndexAll = coder.decodeValue("creativeIndexAll");
                candidate->creativeIndexField = coder.decodeValue("creativeIndexField");
                candidate->creativeIndexFieldTitle = coder.decodeString("creativeIndexFieldTitle");
                return candidate;
            });
    });
}

void VoruzaPublishTalentSearchCandidate::candidatesForTalentSearchWithId(const ns::Value& searchId,
                                                                         const ns::DictionaryPtr& params,
                                                                         VoruzaPublishCompletion completion)
{
    // The parameters go on as the caller gave them, with nothing added, and no sign-in is asked
    // for. MappedAs::Array goes with "candidates" because the reply holds a list there.
    sendUncheckedCall("GET", pathFor(VoruzaPublishAPITalentSearchCandidates, {searchId}), params,
                      VoruzaPublishMappingOf<VoruzaPublishTalentSearchCandidate>(), "candidates", MappedAs::Array,
                      VoruzaPublishSignIn::NotRequired, std::move(completion));
}

void VoruzaPublishTalentSearchCandidate::removeCandidateFromSearchWithId(const ns::Value& searchId,
                                                                         const ns::Value& candidateId,
                                                                         VoruzaPublishCompletion completion)
{
    // The search id comes before the candidate id in the path. Both are plain Values, so the
    // compiler would not notice a swap. The lambda alone judges the status: 1 succeeds, while 0 or
    // 2 does not.
    sendStatusCall(
        "DELETE", pathFor(VoruzaPublishAPITalentSearchCandidate, {searchId, candidateId}), nullptr, "status",
        [](long long status) { return status == 1; }, std::move(completion));
}

std::shared_ptr<VoruzaPublishTalentSearchNote> VoruzaPublishTalentSearchNote::objectFromJson(const ns::Value& json)
{
    // Gives the nested object under a key, or a null Value when there is none, so the three
    // readers below run in either case and supply their own fallbacks.
    const auto objectAt = [&json](const char* key) {
        auto object = VoruzaPublishDictKeyPathNilIfNull(json, key);
        return object ? ns::Value(object) : ns::Value();
    };
    auto note = std::make_shared<VoruzaPublishTalentSearchNote>();
    note->uniqueID = VoruzaPublishNumberKeyPathNilIfNull(json, "id").value_or(ns::Value());
    note->text = VoruzaPublishStringKeyPathNilIfNull(json, "note_text");
    note->creationDate = VoruzaPublishDateKeyPathNilIfNull(json, "created_on");
    // "created_by" is who wrote the note and "user" is whom it is about. Both have the same type,
    // so exchanging them would compile unnoticed.
    note->author = VoruzaPublishUser::objectFromJson(objectAt("created_by"));
    note->user = VoruzaPublishUser::objectFromJson(objectAt("user"));
    note->talentSearch = VoruzaPublishTalentSearch::objectFromJson(objectAt("job"));
    return note;
}

namespace {

// Fixes the mapping and the sign-in rule for the note calls, leaving method, path, key and shape
// to the caller. The path may be none and is passed on without a check here.
void sendNoteCall(std::string method, std::optional<std::string> path, ns::DictionaryPtr params, const char* key,
                  MappedAs as, VoruzaPublishCompletion completion)
{
    sendUncheckedCall(std::move(method), std::move(path), std::move(params),
                      VoruzaPublishMappingOf<VoruzaPublishTalentSearchNote>(), key, as,
                      VoruzaPublishSignIn::NotRequired, std::move(completion));
}

} // namespace

void VoruzaPublishTalentSearchNote::notesForTalentSearch(const ns::Value& searchId, VoruzaPublishCompletion completion)
{
    // The null user means "about anyone", so both overloads share one request.
    notesForTalentSearch(searchId, ns::Value(), std::move(completion));
}

void VoruzaPublishTalentSearchNote::notesForTalentSearch(const ns::Value& searchId, const ns::Value& userId,
                                                         VoruzaPublishCompletion completion)
{
    // Without a user the parameters stay a null pointer and no filter is sent; with user 7 they
    // are {"user_id": 7}.
    ns::DictionaryPtr params;
    if (!userId.isNull())
        params = ns::Dictionary::create({{"user_id", userId}});
    sendNoteCall("GET", pathFor(VoruzaPublishAPITalentSearchNotes, {searchId}), params, "notes", MappedAs::Array,
                 std::move(completion));
}

void VoruzaPublishTalentSearchNote::createNoteForTalentSearch(const ns::Value& searchId, const ns::Value& userId,
                                                              const ns::DictionaryPtr& params,
                                                              VoruzaPublishCompletion completion)
{
    // Unlike in the listing, a null user is an error here. The return keeps the completion from
    // being called a second time by a request.
    if (userId.isNull()) {
        missingArgument(completion, "the user");
        return;
    }
    // Working on a copy leaves the caller's dictionary unchanged. The id is set after copying, so
    // it wins over a "user_id" already in the parameters: 3 there and 7 as the argument sends 7.
    auto form = copyOf(params);
    form->setObject(userId, "user_id");
    sendNoteCall("POST", pathFor(VoruzaPublishAPITalentSearchNotes, {searchId}), form, "note", MappedAs::Object,
                 std::move(completion));
}

void VoruzaPublishTalentSearchNote::updateNote(const ns::Value& noteId, const ns::Value& searchId,
                                               const ns::DictionaryPtr& params, VoruzaPublishCompletion completion)
{
    // The arguments arrive note first, but the path takes the search first: note 5 of search 12 is
    // passed as {12, 5}.
    sendNoteCall("PATCH", pathFor(VoruzaPublishAPITalentSearchNote, {searchId, noteId}), params, "note",
                 MappedAs::Object, std::move(completion));
}

void VoruzaPublishTalentSearchNote::deleteNoteWithId(const ns::Value& noteId, const ns::Value& searchId,
                                                     VoruzaPublishCompletion completion)
{
    // Unlike the removal of a candidate, this reads the reply as a note under "note" and does not
    // look at a status, so success alone says only that a reply came.
    sendNoteCall("DELETE", pathFor(VoruzaPublishAPITalentSearchNote, {searchId, noteId}), nullptr, "note",
                 MappedAs::Object, std::move(completion));
}

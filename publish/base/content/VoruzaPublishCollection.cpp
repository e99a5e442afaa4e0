/*
 * Turns collection records of the portfolio service into model objects and builds the REST calls
 * that find, create, change, delete, follow and fill collections. The calls are static and keep no
 * state here: each describes one request and hands it to the shared client, which later answers
 * through the completion. Calls that read collections pass objectFromJson as the mapping, so a
 * reply's records go through it, and their projects through setAndProcessProjects, before the
 * caller sees them. Calls that only change something are flag calls, which need a signed-in user
 * and answer with a boolean instead of a model.
 */
#include "publish/base/content/VoruzaPublishCollection.h"

#include "platform/foundation/archives/KeyedArchive.h"

#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "platform/foundation/urls/URLResolution.h"
#include "publish/base/content/VoruzaPublishCalls.h"
#include "publish/kit/base/GXLocalization.h"

#include <algorithm>

using namespace voruza_publish_calls;

namespace {

// Replaces in one pass: the search resumes after the inserted text, so a replacement is not
// examined again by the same call. With "&amp;" to "&", "&amp;amp;" matches at 0 and the search
// goes on from 1, leaving "&amp;". `from` must not be empty, since an empty string is found at
// every position.
void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

// Returns an object even when keys are missing, so a list reply keeps one entry per record; what
// the record lacks stays unset, zero or false.
std::shared_ptr<VoruzaPublishCollection> VoruzaPublishCollection::objectFromJson(const ns::Value& json)
{
    auto collection = std::make_shared<VoruzaPublishCollection>();
    // The identifier is kept as text whichever way the reply sends it: the number 42 and the
    // string "42" both give "42". Any other kind, null included, leaves collectionId unset.
    const ns::Value id = VoruzaPublishValueForKeyPath(json, "id");
    if (const std::string* text = id.string())
        collection->collectionId = *text;
    else if (id.isNumber())
        collection->collectionId = std::to_string(VoruzaPublishIntegerValue(id));
    collection->collectionTitle = VoruzaPublishStringKeyPathNilIfNull(json, "title");
    if (collection->collectionTitle) {
        // One level of entities: "&amp;amp;" becomes "&amp;".
        replaceAll(*collection->collectionTitle, "&amp;", "&");
        replaceAll(*collection->collectionTitle, "&quot;", "\"");
    }
    // A dotted key path, so the count is read from "items" inside the "stats" dictionary.
    collection->collectionProjectsCount = VoruzaPublishNumberKeyPathZeroIfNull(json, "stats.items");
    if (auto owners = VoruzaPublishArrayKeyPathNilIfNull(json, "owners"))
        for (const auto& owner : *owners)
            collection->owners.push_back(VoruzaPublishUser::objectFromJson(owner));
    collection->createdDate = VoruzaPublishDateKeyPathNilIfNull(json, "created_on");
    collection->modifiedDate = VoruzaPublishDateKeyPathNilIfNull(json, "modified_on");
    collection->privacyLevel =
        VoruzaPublishPrivacyLevelFromString(VoruzaPublishStringKeyPathNilIfNull(json, "privacy"));
    // Each raw record is wrapped as a project item, so that parsed replies and ready-made projects
    // share the one routine that builds the list and settles the cover.
    std::vector<VoruzaPublishProjectItem> latest;
    if (auto projects = VoruzaPublishArrayKeyPathNilIfNull(json, "latest_projects"))
        for (const auto& project : *projects)
            latest.emplace_back(project);
    collection->setAndProcessProjects(latest);
    collection->url = VoruzaPublishURLKeyPathNilIfNull(json, "url");
    // The kind is checked before the conversion, so a missing key, null, an array or a dictionary
    // reads as not following.
    const ns::Value following = VoruzaPublishValueForKeyPath(json, "is_following");
    collection->following = (following.isNumber() || following.isString()) && VoruzaPublishBoolValue(following);
    return collection;
}

// Replaces the list rather than adding to it, keeping the order of the items. A raw record is
// mapped to a project and a project pointer is taken over as it is, shared with the caller.
void VoruzaPublishCollection::setAndProcessProjects(const std::vector<VoruzaPublishProjectItem>& projects)
{
    latestProjects.clear();
    for (const auto& item : projects) {
        if (const auto* record = std::get_if<ns::Value>(&item)) {
            // A record that is no dictionary is dropped without a trace, so latestProjects can be
            // shorter than the input.
            if (record->isDictionary())
                latestProjects.push_back(VoruzaPublishProject::objectFromJson(*record));
        } else if (const auto& project = std::get<VoruzaPublishProjectPtr>(item)) {
            // Null pointers are left out here because the loop below dereferences its entries
            // without a check.
            latestProjects.push_back(project);
        }
    }
    // The first project with mature content and a non-zero matureAccess decides the cover,
    // replacing even one set before; one match is enough, hence the break.
    for (const auto& project : latestProjects)
        if (project->matureContent && project->matureAccess != 0) {
            coverImageUrl = VoruzaPublishMatureContentURL();
            break;
        }
    if (!coverImageUrl)
        coverImageUrl = VoruzaPublishMatureContentURL();
    // Comes after the choice above, so that a collection without an HD cover takes the URL just
    // settled; an HD cover already present stays.
    if (!coverImageUrlHD)
        coverImageUrlHD = coverImageUrl;
}

// Builds this collection locally, without a request: a fixed identifier, a localized title and the
// projects given.
std::shared_ptr<VoruzaPublishCollection>
VoruzaPublishCollection::appreciatedByMeCollection(const std::vector<VoruzaPublishProjectItem>& projects,
                                                   const std::shared_ptr<VoruzaPublishUser>& owner)
{
    auto collection = std::make_shared<VoruzaPublishCollection>();
    collection->collectionId = kVoruzaPublishCollectionAppreciatedByMeId;
    collection->collectionTitle =
        GXLocalizedStringFromBundle("IDS_FOLIVOSDK_COLLECTION_APPRECIATED_BY_ME_TITLE", "", GXKitBundle::bundle());
    // The address is resolved against the owner's own URL, so without an owner, or with one that
    // has no URL, the collection has no address to share.
    if (owner) {
        collection->owners = {owner};
        if (owner->url)
            collection->url =
                ns::URLWithStringRelativeToURL(kVoruzaPublishCollectionAppreciatedByMeURLComponent, *owner->url);
    }
    collection->setAndProcessProjects(projects);
    return collection;
}

// The factory ignores the unarchiver and hands back a blank collection under the registered class
// name.
void VoruzaPublishCollection::registerArchiveClass()
{
    ns::KeyedUnarchiver::registerClass("VoruzaPublishCollection", [](ns::KeyedUnarchiver&) -> ns::CodingPtr {
        return std::make_shared<VoruzaPublishCollection>();
    });
}

// The owners list is copied but the users in it are shared, so a change to a user shows in both
// collections.
std::shared_ptr<const ns::Coding> VoruzaPublishCollection::copyObject() const
{
    auto other = std::make_shared<VoruzaPublishCollection>();
    other->collectionId = collectionId;
    other->collectionTitle = collectionTitle;
    other->collectionProjectsCount = collectionProjectsCount;
    other->owners = owners;
    other->createdDate = createdDate;
    other->modifiedDate = modifiedDate;
    other->coverImageUrl = coverImageUrl;
    other->coverImageUrlHD = coverImageUrlHD;
    other->url = url;
    return other;
}

std::string VoruzaPublishCollection::description() const
{
    return "<VoruzaPublishCollection collectionId='" + collectionId.value_or("(null)") + "', collectionTitle='" +
           collectionTitle.value_or("(null)") + "', url='" + (url ? url->absoluteString() : "(null)") + "'";
}

// The std::any holds an ns::URL in either case, an empty one when the collection has no address.
std::any VoruzaPublishCollection::activityViewControllerPlaceholderItem(ui::ActivityViewController*) const
{
    return url.value_or(ns::URL());
}

std::any VoruzaPublishCollection::activityViewControllerItemForActivityType(ui::ActivityViewController*,
                                                                            const std::string& activityType) const
{
    return VoruzaPublishActivityItem(activityType, "IDS_FOLIVOSDK_COLLECTIONS_SHARE_EMAIL_BODY", collectionTitle,
                                     "IDS_FOLIVOSDK_COLLECTIONS_SHARE_TWITTER_BODY", collectionTitle, url);
}

// The subject is the title whatever the activity; an untitled collection gives an empty subject.
std::string VoruzaPublishCollection::activityViewControllerSubjectForActivityType(ui::ActivityViewController*,
                                                                                  const std::string&) const
{
    return collectionTitle.value_or(std::string());
}

void VoruzaPublishCollection::collectionsSearchWithParams(const ns::DictionaryPtr& params,
                                                          VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(makeCall("GET", VoruzaPublishAPICollections, VoruzaPublishReplyShape::Array,
                                             "collections", VoruzaPublishMappingOf<VoruzaPublishCollection>(),
                                             VoruzaPublishSignIn::NotRequired, params),
                                    std::move(completion));
}

// An identifier that cannot be a path segment (empty, "." or "..") leaves the call without a path,
// so nothing is sent and the call fails. The same holds for the other calls here that take an
// identifier.
void VoruzaPublishCollection::collectionWithId(const std::string& collectionId, VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(makeCall("GET", pathFor(VoruzaPublishAPICollection, {ns::Value(collectionId)}),
                                             VoruzaPublishReplyShape::Object, "collection",
                                             VoruzaPublishMappingOf<VoruzaPublishCollection>()),
                                    std::move(completion));
}

// Creates a collection with a POST to the path the search reads with GET; the result is the new
// collection mapped from the reply.
void VoruzaPublishCollection::collectionWithParams(const ns::DictionaryPtr& params, VoruzaPublishCompletion completion)
{
    // The key is checked: a reply without "collection" is unsuccessful with the reply kept.
    VoruzaPublishAPIClient::request(makeCall("POST", VoruzaPublishAPICollections, VoruzaPublishReplyShape::Object,
                                             "collection", VoruzaPublishMappingOf<VoruzaPublishCollection>(),
                                             VoruzaPublishSignIn::NotRequired, params),
                                    std::move(completion));
}

// The result tells whether the reply's "valid" flag was set, not the changed collection; a caller
// that needs the new values has to fetch them.
void VoruzaPublishCollection::updateCollectionWithId(const std::string& collectionId, const ns::DictionaryPtr& params,
                                                     VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(flagCall("PUT", pathFor(VoruzaPublishAPICollection, {ns::Value(collectionId)}),
                                             "valid", VoruzaPublishFlagResult::Boolean, params),
                                    std::move(completion));
}

void VoruzaPublishCollection::deleteCollectionWithId(const std::string& collectionId,
                                                     VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(flagCall("DELETE", pathFor(VoruzaPublishAPICollection, {ns::Value(collectionId)})),
                                    std::move(completion));
}

void VoruzaPublishCollection::collectionProjectsWithId(const std::string& collectionId, const ns::Value& page,
                                                       const ns::DictionaryPtr& params,
                                                       VoruzaPublishCompletion completion)
{
    // Works on a copy because "page" is written into it; the caller's dictionary stays as it was.
    auto parameters = copyOf(params);
    // An explicit page wins over one in the parameters: {"page": 1} with page 3 asks for 3. A null
    // page leaves the parameters' own entry standing.
    if (!page.isNull())
        parameters->setObject(page, "page");
    VoruzaPublishAPIClient::request(
        makeCall("GET", pathFor(VoruzaPublishAPICollectionProjects, {ns::Value(collectionId)}),
                 VoruzaPublishReplyShape::Array, "projects", VoruzaPublishMappingOf<VoruzaPublishProject>(),
                 VoruzaPublishSignIn::NotRequired, parameters),
        std::move(completion));
}

void VoruzaPublishCollection::followCollectionWithId(const std::string& collectionId,
                                                     VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(
        flagCall("POST", pathFor(VoruzaPublishAPICollectionFollow, {ns::Value(collectionId)})), std::move(completion));
}

// Uses the same path as following; the method alone tells the two apart.
void VoruzaPublishCollection::unfollowCollectionWithId(const std::string& collectionId,
                                                       VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(
        flagCall("DELETE", pathFor(VoruzaPublishAPICollectionFollow, {ns::Value(collectionId)})),
        std::move(completion));
}

// Shares its path with the project listing, so POST is what makes it an addition; the parameters
// carry what to add.
void VoruzaPublishCollection::addProjectToCollectionWithId(const std::string& collectionId,
                                                           const ns::DictionaryPtr& params,
                                                           VoruzaPublishCompletion completion)
{
    VoruzaPublishAPIClient::request(flagCall("POST",
                                             pathFor(VoruzaPublishAPICollectionProjects, {ns::Value(collectionId)}),
                                             "valid", VoruzaPublishFlagResult::Boolean, params),
                                    std::move(completion));
}

void VoruzaPublishCollection::removeProjectFromCollectionWithId(const std::string& collectionId,
                                                                const std::string& projectId,
                                                                VoruzaPublishCompletion completion)
{
    // The identifiers fill the path in order, collection first and then project; if either is no
    // valid segment, nothing is sent.
    VoruzaPublishAPIClient::request(
        flagCall("DELETE", pathFor(VoruzaPublishAPICollectionProject, {ns::Value(collectionId), ns::Value(projectId)})),
        std::move(completion));
}

// Two orders are at work: the service is asked to sort by views, and the collections it returns
// are then put in order of modification date. The second sort covers this one reply, so separately
// fetched pages are not merged into one order.
void VoruzaPublishCollection::popularCollectionsWithParams(const ns::DictionaryPtr& params,
                                                           VoruzaPublishCompletion completion)
{
    auto parameters = copyOf(params);
    // Overwrites any "sort" the caller passed, in the copy alone.
    parameters->setObject(ns::Value("views"), "sort");
    VoruzaPublishAPIClient::request(
        makeCall("GET", VoruzaPublishAPICollections, VoruzaPublishReplyShape::Array, "collections",
                 VoruzaPublishMappingOf<VoruzaPublishCollection>(), VoruzaPublishSignIn::NotRequired, parameters),
        [completion](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            // The client sees this lambda, which is never empty, so an empty completion has to be
            // caught here; calling it would throw std::bad_function_call.
            if (!completion)
                return;
            // A response whose result holds no list of models skips the sort and is passed on as
            // it came.
            if (const auto* models = response->result.models()) {
                // The models are read through a const pointer, so a copy is sorted and then put in
                // their place. Where dates are equal, the stable sort keeps the reply's order.
                auto sorted = *models;
                // Newest modified first; a missing date compares as equal.
                std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
                    // The cast is unchecked and relies on the mapping given to this request, which
                    // makes nothing but collections; another mapping would need another
                    // comparison.
                    auto ca = std::static_pointer_cast<VoruzaPublishCollection>(a);
                    auto cb = std::static_pointer_cast<VoruzaPublishCollection>(b);
                    if (!ca->modifiedDate || !cb->modifiedDate)
                        return false;
                    return *ca->modifiedDate > *cb->modifiedDate;
                });
                response->result = VoruzaPublishResult(std::move(sorted));
            }
            completion(response);
        });
}

/*
 * Reads a page of the activity feed into model objects, in one of two forms. The merged form is
 * one list of entries in which later actions on a project are folded into earlier ones. The
 * unsorted form keeps projects and works in progress in separate lists, each item with its own
 * actions. A fetch chooses the server path and the form from the two Include flags, builds the
 * models on a background queue and hands a good page over on the main queue. A page can also be
 * copied, and archived under keys shared by the encoder and the registered decoder.
 */
#include "publish/people/VoruzaPublishActivity.h"

#include "model/auth/base/VoruzaUXAuthManager.h"
#include "model/publish/VoruzaPublishKeyPathReaders.h"
#include "platform/foundation/runloop/Dispatch.h"
#include "platform/foundation/text/Format.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishCalls.h"
#include "publish/base/content/VoruzaPublishCollection.h"
#include "publish/base/parts/VoruzaPublishComment.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishCuratedGallery.h"
#include "publish/base/content/VoruzaPublishTeam.h"
#include "publish/base/content/VoruzaPublishUser.h"

#include <algorithm>
#include <utility>

using namespace voruza_publish_calls;
using Type = VoruzaPublishActivityType;

// The match is exact, including case. Missing text and text not in the table both give Unknown,
// which the merged page ignores and the unsorted page skips.
VoruzaPublishActivityType VoruzaPublishActivityTypeFromString(const std::optional<std::string>& text)
{
    static const std::pair<const char*, Type> kTexts[] = {
        {"project_appreciation", Type::ProjectAppreciation},
        {"project_publish", Type::ProjectPublish},
        {"project_edit", Type::ProjectEdit},
        {"project_comment", Type::ProjectComment},
        {"project_collection_update", Type::ProjectCollectionUpdate},
        {"project_feature", Type::ProjectFeature},
        {"project_team_update", Type::ProjectTeamUpdate},
        {"wip_revision_publish", Type::WIPRevisionPublish},
        {"wip_revision_comment", Type::WIPRevisionComment},
    };
    if (text)
        for (const auto& [key, type] : kTexts)
            if (*text == key)
                return type;
    return Type::Unknown;
}

namespace {

// Gives null when the key is missing or holds no dictionary, and callers decide whether that
// matters.
std::shared_ptr<VoruzaPublishUser> userAt(const ns::Value& json, std::string_view key)
{
    auto object = VoruzaPublishDictKeyPathNilIfNull(json, key);
    return object ? VoruzaPublishUser::objectFromJson(ns::Value(object)) : nullptr;
}

// The user, else the team, else none.
std::shared_ptr<VoruzaPublishProfile> profileAt(const ns::Value& json)
{
    if (auto user = userAt(json, "user"))
        return user;
    auto team = VoruzaPublishDictKeyPathNilIfNull(json, "team");
    return team ? VoruzaPublishTeam::objectFromJson(ns::Value(team)) : nullptr;
}

// Sets the two fields common to every entry. Whatever is particular to one kind of entry is filled
// in by the function that calls this.
template <class Entry>
std::shared_ptr<Entry> entryOf(Type type, std::shared_ptr<VoruzaPublishContentObject> contentObject)
{
    auto entry = std::make_shared<Entry>();
    entry->type = type;
    entry->contentObject = std::move(contentObject);
    return entry;
}

// Both ids must be numbers or text before their integer values are compared. A null id therefore
// matches nothing, not even another null. A number and a text can match each other if they convert
// to the same integer.
bool idsMatch(const ns::Value& a, const ns::Value& b)
{
    return (a.isNumber() || a.string()) && (b.isNumber() || b.string()) &&
           VoruzaPublishIntegerValue(a) == VoruzaPublishIntegerValue(b);
}

} // namespace

// The answer for entries that define no comparison of their own: they are never taken as the same,
// not even when compared with themselves.
bool VoruzaPublishActivityActionItem::isSameUsersAndType(const VoruzaPublishActivityActionItem&) const
{
    return false;
}

std::shared_ptr<VoruzaPublishActivityAppreciation>
VoruzaPublishActivityAppreciation::objectFromJson(const ns::Value& json,
                                                  std::shared_ptr<VoruzaPublishContentObject> contentObject)
{
    auto entry = entryOf<VoruzaPublishActivityAppreciation>(Type::ProjectAppreciation, std::move(contentObject));
    auto user = userAt(json, "user");
    // The list starts with exactly one user. When the JSON names none, a newly created one stands
    // in, so the appreciation still counts as one person.
    entry->appreciators = VoruzaPublishUsers{user ? user : VoruzaPublishUser::create()};
    return entry;
}

// Tests whether each appreciator here also appears in the other entry, so the order of the two
// matters. With users 1 and 2 here and 1, 2 and 3 there the answer is true, and the other way
// round it is false. An entry without appreciators matches any other appreciation, and that is
// decided before the other's list is looked at.
bool VoruzaPublishActivityAppreciation::isSameUsersAndType(const VoruzaPublishActivityActionItem& other) const
{
    auto same = dynamic_cast<const VoruzaPublishActivityAppreciation*>(&other);
    if (!same)
        return false;
    if (!appreciators || appreciators->empty())
        return true;
    if (!same->appreciators || same->appreciators->empty())
        return false;
    return std::all_of(appreciators->begin(), appreciators->end(), [&](const auto& mine) {
        return std::any_of(same->appreciators->begin(), same->appreciators->end(),
                           [&](const auto& theirs) { return idsMatch(mine->uniqueID, theirs->uniqueID); });
    });
}

std::shared_ptr<VoruzaPublishActivityNewProject>
VoruzaPublishActivityNewProject::objectFromJson(const ns::Value& json,
                                                std::shared_ptr<VoruzaPublishContentObject> contentObject)
{
    auto entry = entryOf<VoruzaPublishActivityNewProject>(Type::ProjectPublish, std::move(contentObject));
    entry->projectOwnerProfile = profileAt(json);
    return entry;
}

std::shared_ptr<VoruzaPublishActivityNewProjectComment>
VoruzaPublishActivityNewProjectComment::objectFromJson(const ns::Value& json,
                                                       std::shared_ptr<VoruzaPublishContentObject> contentObject)
{
    auto entry = entryOf<VoruzaPublishActivityNewProjectComment>(Type::ProjectComment, std::move(contentObject));
    if (auto comment = VoruzaPublishDictKeyPathNilIfNull(json, "comment"))
        entry->comment = VoruzaPublishComment::objectFromJson(ns::Value(comment));
    entry->commenter = userAt(json, "user");
    // Starts as an empty list, not as an absent one, so the merged page can add the users of an
    // earlier appreciation to it.
    entry->appreciators = VoruzaPublishUsers{};
    return entry;
}

std::shared_ptr<VoruzaPublishActivitySavedToCollection>
VoruzaPublishActivitySavedToCollection::objectFromJson(const ns::Value& json,
                                                       std::shared_ptr<VoruzaPublishContentObject> contentObject)
{
    // The content object is copied here and not moved, because it is used again below as the first
    // of the saved projects.
    auto entry = entryOf<VoruzaPublishActivitySavedToCollection>(Type::ProjectCollectionUpdate, contentObject);
    entry->collectionOwner = userAt(json, "user");
    if (auto collection = VoruzaPublishDictKeyPathNilIfNull(json, "collection")) {
        entry->collection = VoruzaPublishCollection::objectFromJson(ns::Value(collection));
        const ns::Value latest = collection->objectForKey("latest_projects");
        // Elements that are not dictionaries are passed over, so latestProjects can be shorter
        // than the JSON list.
        if (auto list = latest.array())
            for (const auto& element : *list)
                if (element.dictionary())
                    entry->latestProjects.push_back(VoruzaPublishProject::objectFromJson(element));
    }
    // The list begins with the project this action is about. The merged page appends further
    // projects when they are saved to the same collection.
    entry->projectsSaved = {std::move(contentObject)};
    return entry;
}

std::shared_ptr<VoruzaPublishActivityProjectFeature>
VoruzaPublishActivityProjectFeature::objectFromJson(const ns::Value& json,
                                                    std::shared_ptr<VoruzaPublishContentObject> contentObject)
{
    auto entry = entryOf<VoruzaPublishActivityProjectFeature>(Type::ProjectFeature, std::move(contentObject));
    if (auto site = VoruzaPublishDictKeyPathNilIfNull(json, "site"))
        entry->gallery = VoruzaPublishCuratedGallery::objectFromJson(ns::Value(site));
    return entry;
}

std::shared_ptr<VoruzaPublishActivityNewWIP>
VoruzaPublishActivityNewWIP::objectFromJson(const ns::Value& json,
                                            std::shared_ptr<VoruzaPublishContentObject> contentObject)
{
    auto entry = entryOf<VoruzaPublishActivityNewWIP>(Type::WIPRevisionPublish, std::move(contentObject));
    entry->owner = userAt(json, "user");
    return entry;
}

// The revision id comes from the caller because it belongs to the feed item, while json here is
// only the action.
std::shared_ptr<VoruzaPublishActivityNewWIP>
VoruzaPublishActivityNewWIP::objectFromJson(const ns::Value& json, std::shared_ptr<VoruzaPublishContentObject> wip,
                                            ns::Value revisionId)
{
    auto entry = objectFromJson(json, std::move(wip));
    entry->revisionId = std::move(revisionId);
    return entry;
}

// The list of actions is new, but the actions and the content object in it are shared with the
// original. Adding an action to one item leaves the other alone, while changing an action shows in
// both.
std::shared_ptr<const ns::Coding> VoruzaPublishActivityFeedItem::copyObject() const
{
    auto other = std::make_shared<VoruzaPublishActivityFeedItem>();
    other->itemId = itemId;
    other->actions = actions;
    other->contentObject = contentObject;
    other->revisionId = revisionId;
    return other;
}

std::shared_ptr<VoruzaPublishActivityAction> VoruzaPublishActivityAction::objectFromJson(const ns::Value& json)
{
    auto action = std::make_shared<VoruzaPublishActivityAction>();
    action->action = VoruzaPublishActivityTypeFromString(VoruzaPublishStringKeyPathNilIfNull(json, "type"));
    const ns::Value created = VoruzaPublishValueForKeyPath(json, "created_on");
    // A missing date, or one that is neither number nor text, becomes 0.
    action->createdOn = created.isNumber() || created.string() ? VoruzaPublishDoubleValue(created) : 0;
    action->profile = profileAt(json);
    if (auto comment = VoruzaPublishDictKeyPathNilIfNull(json, "comment"))
        action->actionObject = VoruzaPublishComment::objectFromJson(ns::Value(comment));
    // Read after the comment and into the same field, so a site takes the comment's place when the
    // JSON has both.
    if (auto site = VoruzaPublishDictKeyPathNilIfNull(json, "site"))
        action->actionObject = VoruzaPublishCuratedGallery::objectFromJson(ns::Value(site));
    return action;
}

namespace {

using Entries = std::vector<std::shared_ptr<VoruzaPublishActivityActionItem>>;

// Used by both forms of the page, so they agree on the header. When the fields are missing or of
// another kind, hasMore is false and earliestTS is 0.
void readPageHeader(VoruzaPublishActivity& activity, const ns::Value& json)
{
    const ns::Value more = VoruzaPublishValueForKeyPath(json, "has_more");
    activity.hasMore = (more.isNumber() || more.string()) && VoruzaPublishBoolValue(more);
    const ns::Value earliest = VoruzaPublishValueForKeyPath(json, "earliest_ts");
    activity.earliestTS = earliest.isNumber() || earliest.string() ? VoruzaPublishDoubleValue(earliest) : 0;
}

ns::ArrayPtr arrayAt(const ns::Value& json, std::string_view key)
{
    return VoruzaPublishValueForKeyPath(json, key).array();
}

// The earlier entry is about the feed item's project (an item without a project id matches nothing).
bool sameProject(const VoruzaPublishActivityActionItem& entry, const ns::Value& projectId)
{
    auto project = std::dynamic_pointer_cast<VoruzaPublishProject>(entry.contentObject);
    return project && !projectId.isNull() && idsMatch(project->projectId, projectId);
}

// Makes sure that the target list exists even when there is nothing to add. Users are appended in
// order and repeats are kept.
void appendUsers(std::optional<VoruzaPublishUsers>& to, const std::optional<VoruzaPublishUsers>& from)
{
    if (!to)
        to.emplace();
    if (from)
        to->insert(to->end(), from->begin(), from->end());
}

// One merged page's rules, over one list of entries for the whole page.
class MergedPage {
public:
    // Loads the item's content and ids into the members first and applies its actions afterwards,
    // because every rule below reads those members. Actions are taken in the order given, and that
    // order decides which entry absorbs which.
    void readItem(const ns::Value& item)
    {
        std::shared_ptr<VoruzaPublishContentObject> content;
        // Cleared for each item. Otherwise an item without a project would keep the previous
        // item's id, and its actions could be merged into that project's entry.
        projectId_ = ns::Value();
        if (auto project = VoruzaPublishDictKeyPathNilIfNull(item, "project")) {
            auto read = VoruzaPublishProject::objectFromJson(ns::Value(project));
            // A project without an id cannot be matched to other entries, so it is not used as
            // content and the item is read as a work in progress.
            if (!read->projectId.isNull()) {
                projectId_ = read->projectId;
                content = read;
            }
        }
        if (!content) {
            auto wip = VoruzaPublishDictKeyPathNilIfNull(item, "wip");
            content = VoruzaPublishWorkInProgress::objectFromJson(wip ? ns::Value(wip) : ns::Value());
        }
        content_ = content;
        activityId_ = VoruzaPublishValueForKeyPath(item, "id");
        revisionId_ = VoruzaPublishValueForKeyPath(item, "wip_revision.id");
        if (auto actions = arrayAt(item, "actions"))
            for (const auto& action : *actions)
                apply(action);
    }
    // Grows across calls to readItem, which lets an action of one item merge into an entry made by
    // an earlier item of the same page.
    Entries entries;

private:
    // New entries go to the end with the id of the current feed item. An action folded into an
    // earlier entry does not come through here, so that entry keeps the id it was given first.
    void yield(std::shared_ptr<VoruzaPublishActivityActionItem> entry)
    {
        entry->activityId = activityId_;
        entries.push_back(std::move(entry));
    }
    // Returns the entry only if it is of the wanted kind and about the current item's project.
    // Null covers both kinds of mismatch.
    template <class Entry>
    std::shared_ptr<Entry> sameProjectAs(const std::shared_ptr<VoruzaPublishActivityActionItem>& e)
    {
        auto typed = std::dynamic_pointer_cast<Entry>(e);
        return typed && sameProject(*typed, projectId_) ? typed : nullptr;
    }
    // Removes by pointer, not by content. Erasing invalidates iterators into entries, so the
    // callers that remove while walking loop over a copy of the list.
    void removeEntry(const std::shared_ptr<VoruzaPublishActivityActionItem>& entry)
    {
        entries.erase(std::remove(entries.begin(), entries.end(), entry), entries.end());
    }

    void apply(const ns::Value& action)
    {
        switch (VoruzaPublishActivityTypeFromString(VoruzaPublishStringKeyPathNilIfNull(action, "type"))) {
        case Type::ProjectAppreciation:
            return appreciation(action);
        case Type::ProjectPublish:
        case Type::ProjectTeamUpdate:
            // If the project is already in the list as featured, its publication adds nothing.
            // Team updates follow the same rule, and both kinds otherwise become a new-project
            // entry. The opposite order ends alike: a feature that arrives later removes the
            // new-project entry.
            for (const auto& entry : entries)
                if (sameProjectAs<VoruzaPublishActivityProjectFeature>(entry))
                    return;
            return yield(VoruzaPublishActivityNewProject::objectFromJson(action, content_));
        case Type::ProjectComment:
            return commentOn(action);
        case Type::ProjectCollectionUpdate:
            return savedToCollection(action);
        case Type::ProjectFeature:
            return feature(action);
        case Type::WIPRevisionPublish:
            for (const auto& entry : entries)
                if (sameProjectAs<VoruzaPublishActivityNewWIP>(entry))
                    return;
            return yield(VoruzaPublishActivityNewWIP::objectFromJson(action, content_, revisionId_));
        // Edits, comments on revisions and unknown types are left out of the merged list.
        case Type::ProjectEdit:
        case Type::WIPRevisionComment:
        case Type::Unknown:
            return;
        }
    }

    // Adds the user to the first entry on the same project that can carry appreciators: an
    // appreciation, a comment or a feature. Only when there is none does the action get an entry
    // of its own. If A and then B appreciate project 7, the page has one entry with A and B.
    void appreciation(const ns::Value& action)
    {
        for (const auto& entry : entries) {
            // Points at the list inside the matching entry, so the user is added in place
            // whichever of the three kinds it is.
            std::optional<VoruzaPublishUsers>* people = nullptr;
            if (auto a = sameProjectAs<VoruzaPublishActivityAppreciation>(entry))
                people = &a->appreciators;
            else if (auto c = sameProjectAs<VoruzaPublishActivityNewProjectComment>(entry))
                people = &c->appreciators;
            else if (auto f = sameProjectAs<VoruzaPublishActivityProjectFeature>(entry))
                people = &f->appreciators;
            if (people) {
                auto user = userAt(action, "user");
                if (!*people)
                    people->emplace();
                (*people)->push_back(user ? user : VoruzaPublishUser::create());
                return;
            }
        }
        yield(VoruzaPublishActivityAppreciation::objectFromJson(action, content_));
    }

    // Gathers what the page already knows about the project into the new comment. If A and B
    // appreciated project 7 and C then comments on it, the appreciation entry goes and one comment
    // entry remains, with A and B as its appreciators.
    void commentOn(const ns::Value& action)
    {
        auto comment = VoruzaPublishActivityNewProjectComment::objectFromJson(action, content_);
        // A copy, because removeEntry changes entries during the loop. The shared pointers in it
        // also keep a removed entry alive until the loop is done.
        const Entries snapshot = entries;
        for (const auto& entry : snapshot) {
            if (auto a = sameProjectAs<VoruzaPublishActivityAppreciation>(entry)) {
                appendUsers(comment->appreciators, a->appreciators);
                removeEntry(entry);
            } else if (auto c = sameProjectAs<VoruzaPublishActivityNewProjectComment>(entry)) {
                // An earlier comment that has appreciators passes its whole list on, replacing
                // what was gathered so far. That comment keeps its own entry, and the search ends
                // here.
                if (c->appreciators && !c->appreciators->empty())
                    comment->appreciators = c->appreciators;
                break;
            } else if (sameProjectAs<VoruzaPublishActivityProjectFeature>(entry)) {
                // The feature already stands for the project, so the comment is dropped. This
                // applies only if no earlier comment on the project comes before the feature in
                // the list, since that ends the loop first.
                return;
            }
        }
        yield(comment);
    }

    // Merges by collection and not by project. When projects 7 and 9 are saved to collection 3,
    // the page has one entry whose projectsSaved holds 7 and 9, while its contentObject stays 7.
    void savedToCollection(const ns::Value& action)
    {
        auto saved = VoruzaPublishActivitySavedToCollection::objectFromJson(action, content_);
        const auto id = saved->collection ? saved->collection->collectionId : std::nullopt;
        for (const auto& entry : entries) {
            auto earlier = std::dynamic_pointer_cast<VoruzaPublishActivitySavedToCollection>(entry);
            // Without a collection id on the new entry nothing is merged, so two saves with
            // unknown collections remain two entries.
            if (earlier && id && earlier->collection && earlier->collection->collectionId == id) {
                earlier->projectsSaved.push_back(content_);
                return;
            }
        }
        yield(saved);
    }

    // A feature takes the place of the project's earlier appreciation and new-project entries. If
    // project 7 was published, then appreciated by A and then featured, only the feature remains,
    // with A among its appreciators.
    void feature(const ns::Value& action)
    {
        auto featured = VoruzaPublishActivityProjectFeature::objectFromJson(action, content_);
        const Entries snapshot = entries;
        for (const auto& entry : snapshot) {
            if (auto a = sameProjectAs<VoruzaPublishActivityAppreciation>(entry)) {
                appendUsers(featured->appreciators, a->appreciators);
                removeEntry(entry);
            } else if (sameProjectAs<VoruzaPublishActivityNewProject>(entry)) {
                // Nothing is carried over from the publication, since a new-project entry has no
                // appreciators to pass on.
                removeEntry(entry);
            } else if (auto c = sameProjectAs<VoruzaPublishActivityNewProjectComment>(entry)) {
                if (c->appreciators && !c->appreciators->empty())
                    featured->appreciators = c->appreciators;
                // An earlier comment stays in the list beside the feature. The entries after it
                // are not looked at.
                break;
            }
        }
        yield(featured);
    }

    // This and the three ids below describe the item being read. readItem replaces them all before
    // it applies any action.
    std::shared_ptr<VoruzaPublishContentObject> content_;
    ns::Value projectId_;
    ns::Value activityId_;
    ns::Value revisionId_;
};

} // namespace

std::shared_ptr<VoruzaPublishActivity> VoruzaPublishActivity::objectFromJson(const ns::Value& json)
{
    auto activity = std::make_shared<VoruzaPublishActivity>();
    readPageHeader(*activity, json);
    // One object for the whole page, since merging needs the entries of all items read so far.
    MergedPage page;
    if (auto data = arrayAt(json, "data"))
        for (const auto& item : *data) {
            page.readItem(item);
            // Set after each item: a page without items keeps no list.
            activity->actions = page.entries;
        }
    return activity;
}

// Keeps every action of a known type and merges nothing. Items are split by their content into two
// lists, each in the order of the page.
std::shared_ptr<VoruzaPublishActivity> VoruzaPublishActivity::unsortedObjectFromJson(const ns::Value& json)
{
    auto activity = std::make_shared<VoruzaPublishActivity>();
    readPageHeader(*activity, json);
    std::vector<std::shared_ptr<VoruzaPublishActivityFeedItem>> projectItems, wipItems;
    if (auto data = arrayAt(json, "data")) {
        for (const auto& element : *data) {
            auto item = std::make_shared<VoruzaPublishActivityFeedItem>();
            const ns::Value id = VoruzaPublishValueForKeyPath(element, "id");
            item->itemId = id.string() ? *id.string() : std::string();
            if (auto actions = arrayAt(element, "actions"))
                for (const auto& value : *actions) {
                    auto action = VoruzaPublishActivityAction::objectFromJson(value);
                    if (action->action == Type::Unknown)
                        continue;
                    // The action gets a copy of the item as it stands at this moment: the id and
                    // the actions before this one are in it, later additions are not. The const
                    // cast is allowed because copyObject has just made the object as a changeable
                    // one.
                    action->activityItem = std::const_pointer_cast<VoruzaPublishActivityFeedItem>(
                        std::static_pointer_cast<const VoruzaPublishActivityFeedItem>(item->copyObject()));
                    item->actions.push_back(action);
                }
            // A project takes precedence when an item has both kinds of content. An item with
            // neither goes into no list.
            if (auto project = VoruzaPublishDictKeyPathNilIfNull(element, "project")) {
                item->contentObject = VoruzaPublishProject::objectFromJson(ns::Value(project));
                projectItems.push_back(item);
            } else if (auto wip = VoruzaPublishDictKeyPathNilIfNull(element, "wip")) {
                item->contentObject = VoruzaPublishWorkInProgress::objectFromJson(ns::Value(wip));
                const ns::Value revision = VoruzaPublishValueForKeyPath(element, "wip_revision.id");
                // Anything other than a number or text is ignored, and the item keeps its default
                // revision id.
                if (revision.isNumber() || revision.string())
                    item->revisionId = revision;
                wipItems.push_back(item);
            }
        }
        // Both lists are set once the page has a data array, even if they are empty. Without that
        // array they are left as they were, which the archive code treats as a separate case.
        activity->projects = projectItems;
        activity->wips = wipItems;
    }
    return activity;
}

namespace {

// Converts the list to the base pointer type the archiver takes. An absent list gives an empty
// one, so callers that must keep the two apart check before calling.
template <class Model>
std::vector<ns::CodingPtr> codingList(const std::optional<std::vector<std::shared_ptr<Model>>>& list)
{
    return list ? std::vector<ns::CodingPtr>(list->begin(), list->end()) : std::vector<ns::CodingPtr>();
}

// Gives no list when the key is missing or null, and an empty list when an empty one was stored.
// Decoded objects that are not of the wanted type are left out.
template <class Model>
std::optional<std::vector<std::shared_ptr<Model>>> decodedList(ns::KeyedUnarchiver& coder, const std::string& key)
{
    if (!coder.containsValueForKey(key) || coder.decodeValue(key).isNull())
        return std::nullopt;
    std::vector<std::shared_ptr<Model>> list;
    // The unarchiver made each object for this page alone, so it may be held as changeable.
    for (const auto& entry : coder.decodeObjects(key))
        if (auto model = std::dynamic_pointer_cast<const Model>(entry))
            list.push_back(std::const_pointer_cast<Model>(model));
    return list;
}

} // namespace

void VoruzaPublishActivity::encodeWithCoder(ns::KeyedArchiver& coder) const
{
    VoruzaPublishBaseModel::encodeWithCoder(coder);
    // Each list is written only if it is there. A missing key is how the decoder later tells an
    // absent list from an empty one.
    if (actions)
        coder.encodeObjects(codingList(actions), "actions");
    if (projects)
        coder.encodeObjects(codingList(projects), "projects");
    if (wips)
        coder.encodeObjects(codingList(wips), "wips");
    coder.encodeDouble(earliestTS, "earliestTS");
    coder.encodeBool(hasMore, "hasMore");
}

// Has to run before an archive holding this class is read. The keys must stay the same as those in
// encodeWithCoder, or the fields come back without their values.
void VoruzaPublishActivity::registerArchiveClass()
{
    ns::KeyedUnarchiver::registerClass("VoruzaPublishActivity", [](ns::KeyedUnarchiver& coder) -> ns::CodingPtr {
        auto activity = std::make_shared<VoruzaPublishActivity>();
        activity->actions = decodedList<VoruzaPublishActivityActionItem>(coder, "actions");
        activity->projects = decodedList<VoruzaPublishActivityFeedItem>(coder, "projects");
        activity->wips = decodedList<VoruzaPublishActivityFeedItem>(coder, "wips");
        activity->earliestTS = coder.decodeDouble("earliestTS");
        activity->hasMore = coder.decodeBool("hasMore");
        return activity;
    });
}

std::shared_ptr<const ns::Coding> VoruzaPublishActivity::copyObject() const
{
    // New lists holding the same entries.
    auto other = std::make_shared<VoruzaPublishActivity>();
    other->actions = actions;
    other->projects = projects;
    other->wips = wips;
    other->earliestTS = earliestTS;
    other->hasMore = hasMore;
    return other;
}

std::string VoruzaPublishActivity::description() const
{
    // An absent action list is printed as 0 objects, the same as an empty one.
    return ns::format("<VoruzaPublishActivity actions:'%lu objects', earliest_ts:'%f', hasMore:'%d'>",
                      {static_cast<unsigned long>(actions ? actions->size() : 0), earliestTS, hasMore ? 1 : 0});
}

// Checks sign-in first and then the two flags, and sends nothing if either check fails. After that
// the reply passes through the request callback, a background queue that builds the models, and
// the main queue that receives them.
void VoruzaPublishActivity::fetchActivityWithParameters(const ns::DictionaryPtr& params, Include projects, Include wips,
                                                        VoruzaPublishCompletion completion)
{
    if (!VoruzaUXAuthManager::sharedManager() || !VoruzaUXAuthManager::sharedManager()->isAuthenticated()) {
        VoruzaPublishAPIClient::failedAccessTokenRequiredCompletion(completion);
        return;
    }
    const bool withProjects = projects == Include::Yes;
    const bool withWips = wips == Include::Yes;
    // With neither kind wanted there is no path to ask, so the caller gets an unsuccessful
    // response without any request.
    if (!withProjects && !withWips) {
        if (completion)
            completion(VoruzaPublishNetworkResponse::responseWithSuccess(false, {}, nullptr, ns::Value(), nullptr));
        return;
    }
    // Each combination of flags has its own path. Both flags give the combined feed, which is read
    // in the merged form, and a single flag gives the project or work-in-progress feed, read
    // unsorted.
    const char* path = withProjects && withWips ? VoruzaPublishAPIActivityFeed
                       : withProjects           ? VoruzaPublishAPIActivityProjectFeed
                                                : VoruzaPublishAPIActivityWIPFeed;
    const bool merged = withProjects && withWips;
    auto call = makeCall("GET", std::string(path), VoruzaPublishReplyShape::Any, std::nullopt, {},
                         VoruzaPublishSignIn::Required, copyOf(params));
    VoruzaPublishAPIClient::request(
        std::move(call),
        [merged, completion = std::move(completion)](const std::shared_ptr<VoruzaPublishNetworkResponse>& response) {
            // The request goes out even if nobody waits for the answer. In that case the reply is
            // not parsed.
            if (!completion)
                return;
            // A failed response is passed on unchanged, so the caller sees its original error.
            if (!response || !response->successful) {
                completion(response);
                return;
            }
            const auto operation = response->operation;
            const ns::Value reply = response->responseObject;
            // A reply without an activity object, or one whose operation was cancelled, ends as
            // unsuccessful but still carries the reply. These early endings complete on whatever
            // thread runs this callback; only a parsed page is sent to the main queue from here.
            if (!VoruzaPublishAPIClient::responseIsValidForKeyPath(reply, std::string("activity")) ||
                (operation && operation->isCancelled())) {
                completion(VoruzaPublishNetworkResponse::responseWithSuccess(false, {}, operation, reply, nullptr));
                return;
            }
            // The page's models are made here and handed to no one before the main queue has them.
            ns::dispatch::async(ns::dispatch::globalQueue(ns::dispatch::Priority::Default), [merged, operation, reply,
                                                                                             completion] {
                const ns::Value page = VoruzaPublishValueForKeyPath(reply, "activity");
                auto activity = merged ? VoruzaPublishActivity::objectFromJson(page)
                                       : VoruzaPublishActivity::unsortedObjectFromJson(page);
                ns::dispatch::async(ns::dispatch::mainQueue(), [activity, operation, reply, completion] {
                    completion(VoruzaPublishNetworkResponse::responseWithSuccess(true, VoruzaPublishResult(activity),
                                                                                 operation, reply, nullptr));
                });
            });
        });
}

void VoruzaPublishActivity::fetchActivityWithCompletion(VoruzaPublishCompletion completion)
{
    // Asks for both kinds without parameters, so no time offset is sent and the merged form comes
    // back.
    fetchActivityWithParameters(nullptr, Include::Yes, Include::Yes, std::move(completion));
}

void VoruzaPublishActivity::fetchActivityBeforeTime(double time, VoruzaPublishCompletion completion)
{
    fetchActivityBeforeTime(time, Include::Yes, Include::Yes, std::move(completion));
}

void VoruzaPublishActivity::fetchActivityWithProjects(Include projects, Include wips,
                                                      VoruzaPublishCompletion completion)
{
    fetchActivityWithParameters(nullptr, projects, wips, std::move(completion));
}

void VoruzaPublishActivity::fetchActivityBeforeTime(double time, Include projects, Include wips,
                                                    VoruzaPublishCompletion completion)
{
    // The time travels as the offset_ts parameter, and it is the only parameter this call adds.
    fetchActivityWithParameters(ns::Dictionary::create({{"offset_ts", ns::Value(time)}}), projects, wips,
                                std::move(completion));
}

// Cancels the GET requests on all three feed paths of the shared client, no matter which fetch
// started them, since a caller cannot name a single request.
void VoruzaPublishActivity::cancelActivityRequests()
{
    auto client = VoruzaPublishAPIClient::sharedClient();
    for (const char* path :
         {VoruzaPublishAPIActivityFeed, VoruzaPublishAPIActivityProjectFeed, VoruzaPublishAPIActivityWIPFeed})
        client->cancelAllHTTPOperationsWithMethod(std::string("GET"), path);
}

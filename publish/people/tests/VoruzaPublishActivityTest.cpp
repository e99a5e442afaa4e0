/*
 * Checks how activity feeds are read and fetched, both in the merged form, where actions on one
 * project or collection fold into one entry, and in the unsorted form, which keeps items with
 * their actions. Small helpers build the JSON text of a page and print an entry as one line, so a
 * whole page can be compared with a list of strings. The parsing, comparing and archiving tests
 * work on that text directly. The fetching tests go through PortfolioCallsTest and its server: one
 * fixture scripts the page built here, the other reads the server's own feed.
 */
#include "publish/people/VoruzaPublishActivity.h"

#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/content/VoruzaPublishCollection.h"
#include "publish/base/parts/VoruzaPublishComment.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishCuratedGallery.h"
#include "publish/base/content/VoruzaPublishTeam.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/base/testing/PortfolioServer.h"
#include "publish/base/testing/PortfolioCallsTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

using publish_testing::PortfolioServer;
using Response = std::shared_ptr<VoruzaPublishNetworkResponse>;
using Include = VoruzaPublishActivity::Include;

// Text that doesn't parse is reported with the text itself, and the test goes on with a null value
// instead of reading an empty optional.
ns::Value activityJson(const std::string& text)
{
    auto value = ns::JSONSerialization::JSONObjectWithData(std::string_view(text));
    EXPECT_TRUE(value) << text;
    return value.value_or(ns::Value());
}

std::string people(const std::optional<VoruzaPublishUsers>& users)
{
    // Keeps a list that isn't there apart from an empty one: the first prints as none, the second
    // as []. Users 10 and 11 print as [10,11].
    if (!users)
        return "none";
    std::string text;
    for (const auto& user : *users)
        text += (text.empty() ? "" : ",") + user->uniqueID.description();
    return "[" + text + "]";
}

// A project without an id still prints, as p(null), which the unsorted feed test counts on. A work
// in progress is known by its title, or by a dash without one.
std::string contentOf(const std::shared_ptr<VoruzaPublishContentObject>& content)
{
    if (auto project = std::dynamic_pointer_cast<VoruzaPublishProject>(content))
        return "p" + project->projectId.description();
    if (auto wip = std::dynamic_pointer_cast<VoruzaPublishWorkInProgress>(content))
        return "wip:" + wip->title.value_or("-");
    return "none";
}

// One line per entry: its activity id, kind, content and what it folded.
std::string summary(const VoruzaPublishActivityActionItem& entry)
{
    // The head is common to the kinds; the casts below add what one kind holds. Item c1 of
    // mergedPage prints as "c1 3 p2 by 12 comment 500 appreciators [13]": type 3 on project 2,
    // comment 500 by user 12, with the appreciation by user 13 folded in. Changing this format
    // means changing the expected lines of both the parsing and the feed tests.
    std::string line = entry.activityId.description() + " " + std::to_string(std::int64_t(entry.type)) + " " +
                       contentOf(entry.contentObject);
    if (auto a = dynamic_cast<const VoruzaPublishActivityAppreciation*>(&entry))
        line += " appreciators " + people(a->appreciators);
    if (auto c = dynamic_cast<const VoruzaPublishActivityNewProjectComment*>(&entry))
        line += " by " + (c->commenter ? c->commenter->uniqueID.description() : "none") + " comment " +
                (c->comment ? c->comment->commentId.description() : "none") + " appreciators " +
                people(c->appreciators);
    if (auto f = dynamic_cast<const VoruzaPublishActivityProjectFeature*>(&entry))
        line += " on " + (f->gallery ? f->gallery->title.value_or("-") : "none") + " appreciators " +
                people(f->appreciators);
    if (auto n = dynamic_cast<const VoruzaPublishActivityNewProject*>(&entry))
        line += " owner " + (n->projectOwnerProfile ? n->projectOwnerProfile->uniqueID.description() : "none");
    // Saved projects are named one by one, but the collection's latest ones are just counted, so a
    // wrong project among them wouldn't show in the line. The merged test looks at one of them by
    // its id.
    if (auto s = dynamic_cast<const VoruzaPublishActivitySavedToCollection*>(&entry)) {
        line += " saved";
        for (const auto& saved : s->projectsSaved)
            line += " " + contentOf(saved);
        line += " latest " + std::to_string(s->latestProjects.size());
    }
    if (auto w = dynamic_cast<const VoruzaPublishActivityNewWIP*>(&entry))
        line += " owner " + (w->owner ? w->owner->uniqueID.description() : "none") + " revision " +
                w->revisionId.description();
    return line;
}

std::string item(const std::string& id, const std::string& content, const std::string& actions)
{
    // content is a bare JSON member without outer braces, as onProject makes it, and actions is a
    // comma-separated run without brackets. item("a1", onProject(1), act("project_appreciation",
    // 10)) gives
    // {"id":"a1","project":{"id":1},"actions":[{"type":"project_appreciation","user":{"id":10}}]}.
    return R"({"id":")" + id + R"(",)" + content + R"(,"actions":[)" + actions + "]}";
}

std::string act(const std::string& type, long user, const std::string& extra = "")
{
    // extra is pasted straight after the user object, so it has to begin with its own comma or the
    // text is no JSON.
    return R"({"type":")" + type + R"(","user":{"id":)" + std::to_string(user) + "}" + extra + "}";
}

std::string onProject(long id)
{
    return R"("project":{"id":)" + std::to_string(id) + "}";
}

// Every folding rule on one page, in feed order.
std::string mergedPage()
{
    const std::string site = R"(,"site":{"id":8,"name":"Illustration","key":"ill","url":"https://g.example/ill",
        "icon":"https://g.example/i.png","type":"Curator","is_following":1})";
    // The items come in groups. a1 and a2 appreciate project 1. On project 2 an appreciation
    // follows a comment; on project 3 it comes before one. Project 4 is published and appreciated,
    // then featured, and then gets more actions. s1 and s2 save into one collection, whose id is a
    // number the first time and text the second. w1 and w2 have a project without an id beside
    // their work in progress, and e holds just actions that make no entry. Order matters, as the
    // merged test picks entries by index.
    const std::string items[] = {
        item("a1", onProject(1), act("project_appreciation", 10)),
        item("a2", onProject(1), act("project_appreciation", 11)),
        item("c1", onProject(2), act("project_comment", 12, R"(,"comment":{"id":500})")),
        item("c2", onProject(2), act("project_appreciation", 13)),
        item("x1", onProject(3), act("project_appreciation", 14)),
        item("x2", onProject(3), act("project_comment", 15)),
        item("c3", onProject(2), act("project_comment", 21)),
        item("f0", onProject(4), act("project_publish", 16) + "," + act("project_appreciation", 17)),
        item("f1", onProject(4), act("project_feature", 0, site)),
        item("f2", onProject(4),
             act("project_publish", 16) + "," + R"({"type":"project_team_update","team":{"id":3}})"),
        item("f3", onProject(4), act("project_comment", 22)),
        item("t1", onProject(9), R"({"type":"project_team_update","team":{"id":3}})"),
        item("s1", onProject(5),
             act("project_collection_update", 23,
                 R"(,"collection":{"id":90,"latest_projects":[{"id":1},"x",{"id":2},7]})")),
        item("s2", onProject(6), act("project_collection_update", 23, R"(,"collection":{"id":"90"})")),
        item("w1", R"("project":{"name":"no id"},"wip":{"title":"Sketch"})", act("project_appreciation", 18)),
        item("w2", R"("project":{"name":"no id"},"wip":{"title":"Sketch"})", act("project_appreciation", 19)),
        item("e", onProject(7),
             act("project_edit", 1) + "," + act("wip_revision_comment", 1) + "," + act("Project_Publish", 1)),
        R"({"id":"n","wip":{"title":"Ink"},"wip_revision":{"id":4},"actions":[)" + act("wip_revision_publish", 20) +
            "," + act("wip_revision_publish", 24) + "]}",
    };
    std::string data;
    for (const auto& it : items)
        data += (data.empty() ? "" : ",") + it;
    // The flag and the time are written as text, so this page also checks that such text is read
    // as a flag and a number.
    return R"({"has_more":"1","earliest_ts":"1400000000.5","data":[)" + data + "]}";
}

TEST(VoruzaPublishActivityTypes, TextsMapToTheirNumbers)
{
    // A text's position in this list is the number expected for it, so the order must follow the
    // enum's values. A new kind also needs the loop's 9 raised.
    const char* texts[] = {"project_appreciation", "project_publish",           "project_edit",
                           "project_comment",      "project_collection_update", "project_feature",
                           "project_team_update",  "wip_revision_publish",      "wip_revision_comment"};
    for (std::int64_t i = 0; i < 9; ++i)
        EXPECT_EQ(std::int64_t(VoruzaPublishActivityTypeFromString(std::string(texts[i]))), i) << texts[i];
    // The match is exact: no text, another case, an empty text and a trailing blank are Unknown
    // alike.
    for (const auto& other : {std::optional<std::string>(), std::optional<std::string>("Project_Edit"),
                              std::optional<std::string>(""), std::optional<std::string>("project_edit ")})
        EXPECT_EQ(VoruzaPublishActivityTypeFromString(other), VoruzaPublishActivityType::Unknown);
}

TEST(VoruzaPublishActivityMerged, FoldsActionsOnOneProjectOrCollection)
{
    auto activity = VoruzaPublishActivity::objectFromJson(activityJson(mergedPage()));
    EXPECT_TRUE(activity->hasMore);
    EXPECT_DOUBLE_EQ(activity->earliestTS, 1400000000.5);
    ASSERT_TRUE(activity->actions);
    std::vector<std::string> lines;
    for (const auto& entry : *activity->actions)
        lines.push_back(summary(*entry));
    // x2 takes over from x1 and keeps its user 14. c3, a second comment on project 2, gets an
    // entry of its own that also lists user 13. f1 keeps user 17 from f0, and f2 and f3 add
    // nothing after it. The team update t1 shows as type 1, the number of a publishing, with the
    // team as owner. The two saves meet in s1 although 90 and "90" differ in type, and its latest
    // count is 2 because "x" and 7 are no projects. Nothing is left of e.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "a1 0 p1 appreciators [10,11]",
                         "c1 3 p2 by 12 comment 500 appreciators [13]",
                         "x2 3 p3 by 15 comment none appreciators [14]",
                         "c3 3 p2 by 21 comment none appreciators [13]",
                         "f1 5 p4 on Illustration appreciators [17]",
                         "t1 1 p9 owner 3",
                         "s1 4 p5 saved p5 p6 latest 2",
                         "w1 0 wip:Sketch appreciators [18]",
                         "w2 0 wip:Sketch appreciators [19]",
                         "n 7 wip:Ink owner 20 revision 4",
                         // A work in progress is no project, so its revisions never fold.
                         "n 7 wip:Ink owner 24 revision 4",
                     }));

    // A feature takes the place of the project's publishing and of its appreciations, whose people it keeps.
    const std::string site = R"(,"site":{"id":8,"name":"Illustration"})";
    auto featured = VoruzaPublishActivity::objectFromJson(
        activityJson(R"({"data":[)" + item("g0", onProject(10), act("project_publish", 25)) + "," +
                     item("g1", onProject(10), act("project_feature", 0, site)) + "," +
                     item("g2", onProject(11), act("project_appreciation", 26)) + "," +
                     item("g3", onProject(11), act("project_feature", 0, site)) + "]}"));
    ASSERT_TRUE(featured->actions);
    std::vector<std::string> featuredLines;
    for (const auto& entry : *featured->actions)
        featuredLines.push_back(summary(*entry));
    // Project 10 was published but not appreciated, so its feature has no list at all; project 11
    // brings user 26 along.
    EXPECT_EQ(featuredLines, (std::vector<std::string>{"g1 5 p10 on Illustration appreciators none",
                                                       "g3 5 p11 on Illustration appreciators [26]"}));

    // The feature's gallery and a collection's latest projects as read.
    auto feature = std::dynamic_pointer_cast<VoruzaPublishActivityProjectFeature>(activity->actions->at(4));
    // Entry 4 is the feature f1, and entry 6, read further down, is the collection save s1, by the
    // order of the lines above.
    ASSERT_TRUE(feature && feature->gallery);
    // This site has no network id, so its own id fills both fields.
    EXPECT_EQ(feature->gallery->galleryId, ns::Value(8));
    EXPECT_EQ(feature->gallery->siteId, ns::Value(8));
    EXPECT_EQ(feature->gallery->key.value_or("-"), "ill");
    EXPECT_EQ(feature->gallery->url.value_or("-"), "https://g.example/ill");
    ASSERT_TRUE(feature->gallery->iconUrl);
    EXPECT_EQ(feature->gallery->iconUrl->absoluteString(), "https://g.example/i.png");
    EXPECT_EQ(feature->gallery->type.value_or("-"), "Curator");
    EXPECT_TRUE(feature->gallery->isFollowing());
    auto saved = std::dynamic_pointer_cast<VoruzaPublishActivitySavedToCollection>(activity->actions->at(6));
    ASSERT_TRUE(saved && saved->collectionOwner && saved->collection);
    EXPECT_EQ(saved->collectionOwner->uniqueID, ns::Value(23));
    // Index 1 is project 2 because the "x" between the two objects was skipped without leaving a
    // gap.
    EXPECT_EQ(saved->latestProjects.at(1)->projectId, ns::Value(2));

    // A network's follow id is its network id.
    auto network = VoruzaPublishCuratedGallery::objectFromJson(
        activityJson(R"({"id":4,"network_id":"n7","type":"Network","name":"Partner"})"));
    EXPECT_EQ(network->galleryId, ns::Value("n7"));
    EXPECT_EQ(network->siteId, ns::Value(4));
    EXPECT_FALSE(network->isFollowing());

    // No items: no list; items without entries: an empty one. Header values of other types read as none.
    const struct {
        const char* page;
        int entries; // -1: none
        bool hasMore;
        double earliest;
    } pages[] = {
        {R"({"has_more":1,"earliest_ts":12,"data":[]})", -1, true, 12},
        {R"({"has_more":"0","earliest_ts":[1],"data":{"a":1}})", -1, false, 0},
        {R"({"has_more":true,"data":[{"id":"e","project":{"id":1},"actions":[{"type":"project_edit"}]}]})", 0, true, 0},
        {R"({"data":[{"id":"e","project":{"id":1},"actions":{"type":"project_publish"}}]})", 0, false, 0},
    };
    // The first two pages have no items, the second because its data is an object rather than an
    // array, so there is no list. In the third the item's single edit makes no entry, and in the
    // fourth the actions are no array; both end with an empty list. The time given as an array
    // reads as 0.
    for (const auto& page : pages) {
        auto read = VoruzaPublishActivity::objectFromJson(activityJson(page.page));
        EXPECT_EQ(read->actions ? int(read->actions->size()) : -1, page.entries) << page.page;
        EXPECT_EQ(read->hasMore, page.hasMore) << page.page;
        EXPECT_DOUBLE_EQ(read->earliestTS, page.earliest) << page.page;
    }
}

// The comparison goes one way: the receiver's users must be found among the other's. So {1}
// against {1,2} is the same, while {1,2} against {1} is not, and swapping the two sides can change
// the answer. A receiver with no users, whether its list is empty or unset, matches in the rows
// below, but one with a user doesn't match an empty or unset list.
TEST(VoruzaPublishActivityMerged, SameUsersAndType)
{
    auto appreciation = [](std::optional<std::vector<long>> ids) {
        auto entry = std::make_shared<VoruzaPublishActivityAppreciation>();
        if (ids) {
            entry->appreciators.emplace();
            for (long id : *ids) {
                auto user = VoruzaPublishUser::create();
                // Id 3 is made a text, on both sides alike, so the last row checks identifiers
                // that are not numbers.
                user->uniqueID = id == 3 ? ns::Value("3") : ns::Value(id);
                entry->appreciators->push_back(user);
            }
        }
        return entry;
    };
    using Ids = std::optional<std::vector<long>>;
    const struct {
        Ids mine, theirs;
        bool same;
    } rows[] = {
        {Ids(std::vector<long>{1, 2}), Ids(std::vector<long>{2, 1}), true},
        {Ids(std::vector<long>{1, 2}), Ids(std::vector<long>{1}), false},
        {Ids(std::vector<long>{1}), Ids(std::vector<long>{1, 2}), true},
        {Ids(std::vector<long>{1}), Ids(std::nullopt), false},
        {Ids(std::vector<long>{1}), Ids(std::vector<long>{}), false},
        {Ids(std::nullopt), Ids(std::vector<long>{5}), true},
        {Ids(std::vector<long>{}), Ids(std::nullopt), true},
        {Ids(std::vector<long>{3}), Ids(std::vector<long>{3}), true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(appreciation(row.mine)->isSameUsersAndType(*appreciation(row.theirs)), row.same)
            << people(appreciation(row.mine)->appreciators) << " vs " << people(appreciation(row.theirs)->appreciators);
    // Another kind is never the same, and the base answers no.
    VoruzaPublishActivityNewProjectComment comment;
    EXPECT_FALSE(appreciation(Ids(std::vector<long>{1}))->isSameUsersAndType(comment));
    EXPECT_FALSE(comment.isSameUsersAndType(*appreciation(Ids(std::vector<long>{1}))));
}

TEST(VoruzaPublishActivityUnsorted, SplitsItemsAndKeepsTheirActions)
{
    // Of the five items i1 has a project, the next three have a work in progress and i5 has
    // neither. i5 is left out although its action is a known one, which gives the counts of one
    // and three below. i3 with an empty action array and i4 with no actions member still count as
    // items.
    auto activity = VoruzaPublishActivity::unsortedObjectFromJson(activityJson(R"({"has_more":0,"data":[
        {"id":"i1","project":{"id":5},"actions":[
            {"type":"project_comment","created_on":1400000000,"user":{"id":10},"comment":{"id":500}},
            {"type":"bogus","user":{"id":11}},
            {"type":"project_feature","created_on":"1400000001.5","team":{"id":3},"comment":{"id":501},
             "site":{"id":8,"name":"Illustration"}}]},
        {"id":7,"wip":{"title":"Sketch"},"wip_revision":{"id":4},"actions":[
            {"type":"bogus"},{"type":"wip_revision_publish","created_on":[1]}]},
        {"id":"i3","wip":{"title":"Ink"},"wip_revision":{"id":"4a"},"actions":[]},
        {"id":"i4","wip":{"title":"Pen"},"wip_revision":{"id":[4]}},
        {"id":"i5","actions":[{"type":"project_publish"}]}]})"));
    // The unsorted form fills projects and wips and leaves actions unset, so a reader can tell
    // from the lists which form it was given.
    EXPECT_FALSE(activity->actions);
    ASSERT_TRUE(activity->projects && activity->wips);
    ASSERT_EQ(activity->projects->size(), 1u);
    ASSERT_EQ(activity->wips->size(), 3u);

    const auto& project = activity->projects->at(0);
    EXPECT_EQ(project->itemId, "i1");
    EXPECT_EQ(contentOf(project->contentObject), "p5");
    ASSERT_EQ(project->actions.size(), 2u) << "the unknown action is dropped";
    const auto& comment = project->actions[0];
    EXPECT_EQ(comment->action, VoruzaPublishActivityType::ProjectComment);
    EXPECT_DOUBLE_EQ(comment->createdOn, 1400000000);
    ASSERT_TRUE(std::dynamic_pointer_cast<VoruzaPublishUser>(comment->profile));
    EXPECT_EQ(comment->profile->uniqueID, ns::Value(10));
    auto said = std::dynamic_pointer_cast<VoruzaPublishComment>(comment->actionObject);
    ASSERT_TRUE(said);
    EXPECT_EQ(said->commentId, ns::Value(500));
    // Each action's item is a copy made while the item held only its id.
    ASSERT_TRUE(comment->activityItem);
    EXPECT_NE(comment->activityItem.get(), project.get());
    EXPECT_EQ(comment->activityItem->itemId, "i1");
    EXPECT_TRUE(comment->activityItem->actions.empty());
    EXPECT_FALSE(comment->activityItem->contentObject);

    const auto& feature = project->actions[1];
    // This time came as text and the comment's as a number; both are read, the fraction included.
    EXPECT_DOUBLE_EQ(feature->createdOn, 1400000001.5);
    EXPECT_TRUE(std::dynamic_pointer_cast<VoruzaPublishTeam>(feature->profile)) << "a team without a user";
    auto gallery = std::dynamic_pointer_cast<VoruzaPublishCuratedGallery>(feature->actionObject);
    ASSERT_TRUE(gallery) << "the site replaces the comment";
    EXPECT_EQ(gallery->title.value_or("-"), "Illustration");

    const auto& sketch = activity->wips->at(0);
    EXPECT_EQ(sketch->itemId, "") << "an id that is no text";
    // The revision's id keeps the type it came in, here the number 4 and in the next item the text
    // "4a", whereas an item id is read from text alone. The array in the third item is neither
    // number nor text and gives null.
    EXPECT_EQ(sketch->revisionId, ns::Value(4));
    ASSERT_EQ(sketch->actions.size(), 1u);
    // A time given as an array reads as 0, and an action with neither user nor team has no
    // profile.
    EXPECT_EQ(sketch->actions[0]->createdOn, 0);
    EXPECT_FALSE(sketch->actions[0]->profile);
    EXPECT_EQ(activity->wips->at(1)->revisionId, ns::Value("4a"));
    EXPECT_TRUE(activity->wips->at(2)->revisionId.isNull());

    // An empty page gives two empty lists here, whereas the merged form gives no list at all. Code
    // that handles both forms has to allow for either.
    auto empty = VoruzaPublishActivity::unsortedObjectFromJson(activityJson(R"({"data":[]})"));
    ASSERT_TRUE(empty->projects && empty->wips);
    EXPECT_TRUE(empty->projects->empty());
    EXPECT_TRUE(empty->wips->empty());

    // A copy of an item holds the same values.
    auto copy = std::dynamic_pointer_cast<const VoruzaPublishActivityFeedItem>(sketch->copyObject());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->itemId, sketch->itemId);
    EXPECT_EQ(copy->actions, sketch->actions);
    EXPECT_EQ(copy->contentObject, sketch->contentObject);
    EXPECT_EQ(copy->revisionId, ns::Value(4));
}

TEST(VoruzaPublishActivityCoding, ArchiveCopyAndDescription)
{
    VoruzaPublishActivity::registerArchiveClass();
    auto activity = VoruzaPublishActivity::objectFromJson(activityJson(mergedPage()));
    // An empty list is set here while wips stays unset, so the round trip has to keep an empty
    // list apart from one that isn't there.
    activity->projects.emplace();
    auto data = ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(activity));
    ASSERT_TRUE(data);
    auto back = ns::KeyedUnarchiver::unarchiveObjectWithData(*data);
    ASSERT_TRUE(back);
    auto read = back->objectAs<VoruzaPublishActivity>();
    ASSERT_TRUE(read);
    EXPECT_DOUBLE_EQ(read->earliestTS, 1400000000.5);
    EXPECT_TRUE(read->hasMore);
    EXPECT_TRUE(read->projects);
    EXPECT_FALSE(read->wips);

    // python3's plistlib reads the five keys with their types.
    char folder[] = "/tmp/pelloc-activity-archive-XXXXXX";
    // mkdtemp writes the chosen name over the Xs, so folder has to be a writable array, and the
    // paths below can be built from it just after this call.
    ASSERT_TRUE(::mkdtemp(folder));
    const std::string archive = std::string(folder) + "/page.archive", script = std::string(folder) + "/read.py";
    ASSERT_TRUE(data->writeToFile(archive, true));
    // The stream is a temporary that closes at the end of this statement, so the script is
    // complete on disk before Python runs it.
    std::ofstream(script) << "import plistlib, sys\n"
                             "f = plistlib.load(open(sys.argv[1], 'rb'))['$top']['$fields']\n"
                             "print(' '.join(sorted(f)), type(f['earliestTS']).__name__, f['earliestTS'],\n"
                             "      type(f['hasMore']).__name__, f['hasMore'])\n";
    // wips has no key because it was unset, whereas the empty projects has one. Python's error
    // output is joined to the normal one, so a script that fails shows its message in the
    // comparison.
    EXPECT_EQ(ns::testing::run(ns::testing::python3() + " '" + script + "' '" + archive + "' 2>&1"),
              "actions earliestTS hasMore projects float 1400000000.5 bool True\n");
    (void)ns::testing::removeTree(folder); // a leftover temp folder harms no later test

    auto copy = std::dynamic_pointer_cast<const VoruzaPublishActivity>(activity->copyObject());
    ASSERT_TRUE(copy && copy->actions);
    EXPECT_NE(&*copy->actions, &*activity->actions);
    // The lists are two, but the shared pointers in them are equal, so the copy holds the very
    // same entries. A change made to an entry through one activity would show in the other;
    // clearing one list does not touch the other.
    EXPECT_EQ(*copy->actions, *activity->actions);
    activity->actions->clear();
    EXPECT_EQ(copy->actions->size(), 11u) << "the copy's list is its own";
    EXPECT_TRUE(copy->hasMore);
    EXPECT_DOUBLE_EQ(copy->earliestTS, 1400000000.5);
    EXPECT_EQ(copy->description(), "<VoruzaPublishActivity actions:'11 objects', earliest_ts:'1400000000.500000', "
                                   "hasMore:'1'>");
    // A fresh activity has no list, which the description counts as 0 objects.
    EXPECT_EQ(VoruzaPublishActivity().description(),
              "<VoruzaPublishActivity actions:'0 objects', earliest_ts:'0.000000', hasMore:'0'>");
}

class VoruzaPublishActivityFetchTest : public PortfolioCallsTest {
protected:
    void SetUp() override
    {
        // The base comes first because the server scripted on the next line is part of its setup.
        // The pattern answers the merged path and both unsorted ones with the same page, so what
        // differs between the results comes from the call made and not from the reply.
        PortfolioCallsTest::SetUp();
        server.script("GET", "/v2/activity(/projects|/wips)?", {200, R"({"activity":)" + mergedPage() + "}"});
    }
};

TEST_F(VoruzaPublishActivityFetchTest, ThePathFollowsTheFlagsAndTheTimeIsAlwaysSent)
{
    auto merged = answer([](auto done) { VoruzaPublishActivity::fetchActivityWithCompletion(done); });
    ASSERT_TRUE(merged && merged->successful);
    auto page = merged->result.modelAs<VoruzaPublishActivity>();
    ASSERT_TRUE(page && page->actions);
    EXPECT_EQ(page->actions->size(), 11u);
    EXPECT_TRUE(page->hasMore);
    EXPECT_DOUBLE_EQ(page->earliestTS, 1400000000.5);
    EXPECT_TRUE(merged->responseObject.dictionary());

    // The time 0 is not taken for "no time": it goes out as offset_ts=0, as the list of requests
    // at the end shows.
    auto projects =
        answer([](auto done) { VoruzaPublishActivity::fetchActivityBeforeTime(0, Include::Yes, Include::No, done); });
    ASSERT_TRUE(projects && projects->successful);
    auto unsorted = projects->result.modelAs<VoruzaPublishActivity>();
    ASSERT_TRUE(unsorted && unsorted->projects);
    EXPECT_FALSE(unsorted->actions) << "the unsorted form";
    (void)answer([](auto done) { VoruzaPublishActivity::fetchActivityWithProjects(Include::No, Include::Yes, done); });
    (void)answer([](auto done) { VoruzaPublishActivity::fetchActivityBeforeTime(1400000000.5, done); });

    std::vector<std::string> sent;
    for (const auto& request : server.requests())
        sent.push_back(request.path + " " + publish_testing::formByPython(request.rawQuery));
    // The calls made without a time have an empty query, which leaves the blank after the path.
    // The last call gives a time but no flags and goes to the merged path. The order is that of
    // the calls, since answer gives back a response before the next call is made.
    EXPECT_EQ(sent, (std::vector<std::string>{"/v2/activity ", "/v2/activity/projects offset_ts=0",
                                              "/v2/activity/wips ", "/v2/activity offset_ts=1400000000.5"}));
}

TEST_F(VoruzaPublishActivityFetchTest, FailuresAnswerOnceAndSendWhatTheyMust)
{
    // Both flags off: an all-empty failure at once, nothing sent.
    std::vector<Response> none;
    VoruzaPublishActivity::fetchActivityWithProjects(Include::No, Include::No,
                                                     [&](const Response& r) { none.push_back(r); });
    ASSERT_EQ(none.size(), 1u);
    EXPECT_FALSE(none[0]->successful);
    // This failure brings no error, so a caller has to look at successful rather than test for an
    // error.
    EXPECT_FALSE(none[0]->error);
    EXPECT_FALSE(none[0]->operation);
    EXPECT_TRUE(none[0]->responseObject.isNull());
    EXPECT_FALSE(none[0]->result.model());

    // A reply without the page fails once, keeping the reply.
    server.script("GET", "/v2/activity", {200, R"({"notifications":[]})"}, 1);
    auto missing = answer([](auto done) { VoruzaPublishActivity::fetchActivityWithCompletion(done); });
    ASSERT_TRUE(missing);
    EXPECT_FALSE(missing->successful);
    // The reply came with status 200 but without the page: again no error, though the reply can
    // still be read. The 503 that follows does bring one.
    EXPECT_FALSE(missing->error);
    EXPECT_TRUE(missing->responseObject.dictionary());
    server.script("GET", "/v2/activity", {503, "{}"}, 1);
    auto down = answer([](auto done) { VoruzaPublishActivity::fetchActivityWithCompletion(done); });
    ASSERT_TRUE(down);
    EXPECT_FALSE(down->successful);
    EXPECT_TRUE(down->error);
    // Two fetches reached the server so far; the one with both flags off did not. The same number
    // is expected again after the signed-out call.
    EXPECT_EQ(server.requests().size(), 2u);

    // Signed out: 401 at once, nothing sent.
    auth->signOut();
    std::vector<Response> refused;
    VoruzaPublishActivity::fetchActivityWithCompletion([&](const Response& r) { refused.push_back(r); });
    ASSERT_EQ(refused.size(), 1u);
    ASSERT_TRUE(refused[0]->error);
    EXPECT_EQ(refused[0]->error->code(), 401);
    // Waiting for the client's queue and then emptying the main loop gives a late request the time
    // to reach the server. Without it the count could be taken too early and pass by luck.
    client->operationQueue()->waitUntilAllOperationsAreFinished();
    ns::RunLoop::main().runUntilIdle();
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST_F(VoruzaPublishActivityFetchTest, ACancelledPageIsNeverASuccess)
{
    // The path is held before the fetch, so the reply can't come in before the cancelling.
    server.holdPath("/v2/activity/wips");
    std::vector<Response> got;
    VoruzaPublishActivity::fetchActivityWithProjects(Include::No, Include::Yes,
                                                     [&](const Response& r) { got.push_back(r); });
    // Cancelling waits until the request stands at the server. Cancelled earlier, it might not
    // have been sent, and the test would not cover a request under way.
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return server.waitingAt("/v2/activity/wips") == 1; }));
    VoruzaPublishActivity::cancelActivityRequests();
    server.releasePath("/v2/activity/wips");
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return !got.empty(); }));
    // The first answer has come by now; finishing the queue and the main loop lets a second one
    // show up, so that the size of 1 below means answered once.
    client->operationQueue()->waitUntilAllOperationsAreFinished();
    ns::RunLoop::main().runUntilIdle();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0]->successful);
    ASSERT_TRUE(got[0]->operation);
    EXPECT_TRUE(got[0]->operation->isCancelled());
}

// The loopback network's own feed, 50 items a page, paged by "offset_ts".
class VoruzaPublishActivityFeedTest : public PortfolioCallsTest {
protected:
    std::shared_ptr<const VoruzaPublishActivity> page(const Start& start)
    {
        // A failed call is recorded here and gives a null page, so the caller's own ASSERT stops
        // the test before the page is read.
        auto got = answer(start);
        EXPECT_TRUE(got && got->successful);
        return got ? got->result.modelAs<VoruzaPublishActivity>() : nullptr;
    }
};

TEST_F(VoruzaPublishActivityFeedTest, MergedPagesFoldTheStandingFeed)
{
    auto first = page([](auto done) { VoruzaPublishActivity::fetchActivityWithCompletion(done); });
    ASSERT_TRUE(first && first->actions);
    EXPECT_TRUE(first->hasMore) << "\"1\" as text";
    EXPECT_DOUBLE_EQ(first->earliestTS, 1400097060.5) << "as text";
    // Five blocks of ten items: three give five entries, two seven.
    ASSERT_EQ(first->actions->size(), 29u);
    std::vector<std::string> lines;
    // The first twelve entries are the first two blocks, five and seven; the rest of the page is
    // checked by its count, apart from one entry.
    for (std::size_t i = 0; i < 12; ++i)
        lines.push_back(summary(*first->actions->at(i)));
    // The last line begins with 19, not a19: that item's id is a number, and a merged entry keeps
    // it. The unsorted form reads the same item's id as an empty text.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "a0 0 p1 appreciators [1,2]",
                         "a2 3 p2 by 3 comment 5002 appreciators [4]",
                         "a5 5 p3 on Illustration appreciators none",
                         "a7 4 p1 saved p1 p2 latest 2",
                         "a9 7 wip:Work 1 owner 10 revision 10",
                         "a10 0 p4 appreciators [8,9]",
                         "a13 3 p5 by 11 comment 5013 appreciators [10]",
                         "a14 1 p6 owner 3",
                         "a15 1 p6 owner 3",
                         "a16 0 wip:Draft 1 appreciators [14]",
                         "a17 4 p4 saved p4 p5 latest 2",
                         "19 7 wip:Work 2 owner 17 revision 20",
                     }));
    // Entry 14 is the third one of the third block, after 5 + 7 entries, and so the counterpart of
    // the feature a5 at index 2.
    auto network = std::dynamic_pointer_cast<VoruzaPublishActivityProjectFeature>(first->actions->at(14));
    ASSERT_TRUE(network && network->gallery) << summary(*first->actions->at(14));
    EXPECT_EQ(network->gallery->galleryId, ns::Value(7)) << "a partner network follows by its network id";

    // Each page's earliest time is the next call's offset, so the pages must be fetched in turn.
    // The items lie 60 seconds apart, which makes a page of 50 span 3000 seconds: 1400097060.5 is
    // followed by 1400094060.5.
    auto second = page([&](auto done) { VoruzaPublishActivity::fetchActivityBeforeTime(first->earliestTS, done); });
    ASSERT_TRUE(second && second->actions);
    EXPECT_TRUE(second->hasMore) << "1 as a number";
    EXPECT_DOUBLE_EQ(second->earliestTS, 1400094060.5);
    // The blocks alternate between five and seven entries. This page begins with a block of seven,
    // so it has three of those and two of five: 21 + 10 = 31. The third page is like the first, 15
    // + 14 = 29.
    EXPECT_EQ(second->actions->size(), 31u);
    EXPECT_EQ(summary(*second->actions->at(0)), "a50 0 p16 appreciators [36,37]");
    auto last = page([&](auto done) { VoruzaPublishActivity::fetchActivityBeforeTime(second->earliestTS, done); });
    ASSERT_TRUE(last && last->actions);
    EXPECT_FALSE(last->hasMore) << "\"0\" as text";
    EXPECT_EQ(last->actions->size(), 29u);
    auto beyond = page([&](auto done) { VoruzaPublishActivity::fetchActivityBeforeTime(last->earliestTS, done); });
    ASSERT_TRUE(beyond);
    EXPECT_FALSE(beyond->actions) << "an empty page has no list";

    std::vector<std::string> sent;
    for (const auto& request : server.requests())
        sent.push_back(publish_testing::formByPython(request.rawQuery));
    EXPECT_EQ(sent, (std::vector<std::string>{"", "offset_ts=1400097060.5", "offset_ts=1400094060.5",
                                              "offset_ts=1400091060.5"}));
}

TEST_F(VoruzaPublishActivityFeedTest, UnsortedPagesKeepEachItemsActions)
{
    using Item = std::shared_ptr<VoruzaPublishActivityFeedItem>;
    const auto kinds = [](const Item& item) {
        std::string text;
        for (const auto& action : item->actions)
            text += (text.empty() ? "" : ",") + std::to_string(std::int64_t(action->action));
        return text;
    };
    auto projects =
        page([](auto done) { VoruzaPublishActivity::fetchActivityWithProjects(Include::Yes, Include::No, done); });
    ASSERT_TRUE(projects && projects->projects && projects->wips);
    EXPECT_FALSE(projects->actions);
    // A full page of 50 is reached without the works in progress, so this path skips them before
    // it cuts the page; the same items on the merged path would span more than one page.
    ASSERT_EQ(projects->projects->size(), 50u);
    EXPECT_TRUE(projects->wips->empty());
    EXPECT_TRUE(projects->hasMore);
    // Item a4: a publish and an edit by a person; a14 by a team; a16's project without an id is still a project item.
    const auto& published = projects->projects->at(4);
    EXPECT_EQ(published->itemId, "a4");
    // The edit, number 2, is kept here, while the merged form makes no entry of it.
    EXPECT_EQ(kinds(published), "1,2");
    EXPECT_TRUE(std::dynamic_pointer_cast<VoruzaPublishUser>(published->actions[0]->profile));
    // Item 4 lies four steps of 60 seconds before the feed's newest time, hence 240; item 3
    // further down has 180.
    EXPECT_DOUBLE_EQ(published->actions[0]->createdOn, 1400100000.5 - 240);
    // Index and id part after a8, because a9 is a work in progress and not in this list: index 13
    // holds a14 and index 15 holds a16.
    const auto& byTeam = projects->projects->at(13);
    EXPECT_EQ(byTeam->itemId, "a14");
    EXPECT_TRUE(std::dynamic_pointer_cast<VoruzaPublishTeam>(byTeam->actions[0]->profile));
    EXPECT_EQ(projects->projects->at(15)->itemId, "a16");
    // The merged form shows this same item by its work in progress, as wip:Draft 1; here the
    // project decides, even without an id.
    EXPECT_EQ(contentOf(projects->projects->at(15)->contentObject), "p(null)");
    // A comment carries its comment, a feature its gallery; "created_on" as text and as null.
    EXPECT_TRUE(std::dynamic_pointer_cast<VoruzaPublishComment>(projects->projects->at(2)->actions[0]->actionObject));
    EXPECT_TRUE(
        std::dynamic_pointer_cast<VoruzaPublishCuratedGallery>(projects->projects->at(5)->actions[0]->actionObject));
    EXPECT_DOUBLE_EQ(projects->projects->at(3)->actions[0]->createdOn, 1400100000.5 - 180);
    EXPECT_EQ(projects->projects->at(8)->actions[0]->createdOn, 0);

    auto wips =
        page([](auto done) { VoruzaPublishActivity::fetchActivityWithProjects(Include::No, Include::Yes, done); });
    ASSERT_TRUE(wips && wips->projects && wips->wips);
    EXPECT_TRUE(wips->projects->empty());
    // One item in ten is a plain work in progress, and the feed's three merged pages hold 150
    // items, which makes 15. They fit on one page, so there are no more.
    ASSERT_EQ(wips->wips->size(), 15u);
    EXPECT_FALSE(wips->hasMore);
    const auto& even = wips->wips->at(0);
    const auto& odd = wips->wips->at(1);
    EXPECT_EQ(even->itemId, "a9");
    EXPECT_EQ(odd->itemId, "") << "an id that is no text";
    EXPECT_EQ(even->revisionId, ns::Value(10));
    // The revision came as text here and as a number in the item before. A summary line would
    // print both without quotes, so the types are compared on the values themselves.
    EXPECT_EQ(odd->revisionId, ns::Value("20"));
    EXPECT_EQ(kinds(even), "7,8") << "the unknown kind is dropped";
    EXPECT_EQ(contentOf(odd->contentObject), "wip:Work 2");
    // The action's own copy of the item carries the same empty id.
    EXPECT_EQ(odd->actions[0]->activityItem->itemId, "");

    std::vector<std::string> paths;
    for (const auto& request : server.requests())
        paths.push_back(request.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"/v2/activity/projects", "/v2/activity/wips"}));
}

} // namespace

/*
 * Feeds small JSON records to the parsers of the publish models and checks the fields, order and
 * defaults that come out. A record goes through parsersJson into an ns::Value and then into a
 * model's objectFromJson, and addresses are compared as text through urlText. PortfolioServer
 * serves here only as a source of record texts, which carry the address passed to it. The tests
 * share the main bundle path and the screen scale, so the fixture sets the first before each test
 * and resets the second after it. The last test reads parsed models back as share items.
 */
#include "publish/base/content/VoruzaPublishCollection.h"
#include "publish/base/parts/VoruzaPublishComment.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/parts/VoruzaPublishSearchFields.h"
#include "publish/base/parts/VoruzaPublishStat.h"
#include "publish/base/content/VoruzaPublishTag.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/archives/JSON.h"
#include "platform/ui/kernel/Screen.h"
#include "publish/base/testing/PortfolioServer.h"
#include "publish/kit/base/GXKitConstants.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A text that does not parse is reported with EXPECT, not ASSERT, because the function returns a
// value. The test then goes on with a default Value, so a typo in a literal shows up first here
// and then as failures further down.
ns::Value parsersJson(const std::string& text)
{
    auto value = ns::JSONSerialization::JSONObjectWithData(std::string_view(text));
    EXPECT_TRUE(value) << text;
    return value.value_or(ns::Value());
}

// An absent address becomes "(none)", which lets the tables below expect "no URL" with an ordinary
// string.
std::string urlText(const std::optional<ns::URL>& url)
{
    return url ? url->absoluteString() : "(none)";
}

class VoruzaPublishContentParsersTest : public ::testing::Test {
protected:
    // Runs before each test body, so a main bundle lookup made during the test finds the source
    // tree's resources directory.
    void SetUp() override { ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources"); }
    // The main screen outlives the test, and the work-in-progress test leaves it at scale 1.
    // Without the reset, a test that runs later in the same process would pick renditions for the
    // wrong pixel size.
    void TearDown() override { ui::Screen::mainScreen()->setScale(2); }
};

TEST_F(VoruzaPublishContentParsersTest, ProjectsReadTheirCoversCountersMatureAccessLicenceAndTools)
{
    // The cover with the highest numeric key wins, so 404 beats 202 and 115. Keys compare as
    // numbers: "0404" ties with "404", and the entry written second is expected. The key "0", a
    // key that is no number, an array in place of the record and a value that is not a string each
    // leave the cover empty.
    const struct {
        const char* covers;
        const char* expected;
    } covers[] = {
        {R"({"115":"https://c/115.png","202":"https://c/202.png","404":"https://c/404.png"})", "https://c/404.png"},
        {R"({"404":"https://c/first.png","0404":"https://c/second.png"})", "https://c/second.png"},
        {R"({"original":"https://c/original.png"})", "(none)"},
        {R"({"0":"https://c/zero.png"})", "(none)"},
        {R"(["https://c/a.png"])", "(none)"},
        {R"({"300":42})", "(none)"},
        // A reply never makes the program read a local file or another scheme.
        {R"({"300":"file:///etc/passwd"})", "(none)"},
        {R"j({"300":"javascript:alert(1)"})j", "(none)"},
        {R"({"300":"/relative/cover.png"})", "(none)"},
    };
    for (const auto& c : covers) {
        auto project =
            VoruzaPublishProject::objectFromJson(parsersJson(std::string(R"({"id":1,"covers":)") + c.covers + "}"));
        EXPECT_EQ(urlText(project->coverImageUrl), c.expected) << c.covers;
    }

    // The loopback server's compact record: its covers and counters.
    auto record = VoruzaPublishProject::objectFromJson(
        parsersJson(publish_testing::PortfolioServer::projectRecord(3, "http://127.0.0.1:1")));
    EXPECT_EQ(urlText(record->coverImageUrl), "http://127.0.0.1:1/covers/3_404.png");
    // The record is built from the number 3, and the expected values carry it: 30 appreciations,
    // 300 views and owner3. A change to the server's record builder has to be matched here.
    EXPECT_EQ(record->appreciations.integerValue(), 30);
    EXPECT_EQ(record->views.integerValue(), 300);
    ASSERT_EQ(record->owners.size(), 1u);
    EXPECT_EQ(record->owners[0]->uniqueName, "owner3");

    auto bare =
        VoruzaPublishProject::objectFromJson(parsersJson(R"({"id":"12","name":"Bare","mature_content":false})"));
    EXPECT_EQ(bare->appreciations.integerValue(), 0);
    EXPECT_EQ(bare->views.integerValue(), 0);
    EXPECT_EQ(bare->comments.integerValue(), 0);
    // integerValue alone would not tell a stored zero from another kind of value that reads as 0.
    // The check for a number shows that counters missing from the record are filled with a real
    // zero.
    EXPECT_TRUE(bare->appreciations.isNumber() && bare->views.isNumber() && bare->comments.isNumber());
    EXPECT_EQ(bare->hash(), 12u) << "a string id counts by its integer value";
    // The description prints the identifier as text between quotes.
    EXPECT_EQ(bare->description(), "<VoruzaPublishProject id:'12', title:'Bare'>");
    EXPECT_EQ(urlText(bare->anyCoverImageURL()), "(none)") << "no mature content: the cover as it is";

    // With mature content and no mature_access the access is 1; "allowed" gives 0,
    // "restricted-geo" 2 and "restricted-age" 3. The placeholder address "MatureContent" needs
    // both mature content and a non-zero access. So the third row keeps its cover because access
    // is 0, and the last keeps it at access 2 because the content is not mature.
    const struct {
        const char* fields;
        std::int64_t access;
        const char* anyCover;
    } mature[] = {
        {R"("mature_content":true)", 1, "MatureContent"},
        {R"("mature_content":"1","mature_access":"restricted-age")", 3, "MatureContent"},
        {R"("mature_content":true,"mature_access":"allowed")", 0, "https://c/9.png"},
        {R"("mature_content":false,"mature_access":"restricted-geo")", 2, "https://c/9.png"},
    };
    for (const auto& m : mature) {
        auto project = VoruzaPublishProject::objectFromJson(
            parsersJson(std::string(R"({"id":9,"covers":{"9":"https://c/9.png"},)") + m.fields + "}"));
        EXPECT_EQ(project->matureAccess, m.access) << m.fields;
        EXPECT_EQ(urlText(project->anyCoverImageURL()), m.anyCover) << m.fields;
    }

    // Only a leading lower-case "cc " is dropped. "CC by" differs in case and "by cc nd" has it in
    // the middle, so both come back unchanged.
    for (const auto& [license, expected] : std::vector<std::pair<std::string, std::string>>{
             {"cc by-nc-sa", "by-nc-sa"}, {"by", "by"}, {"CC by", "CC by"}, {"by cc nd", "by cc nd"}})
        EXPECT_EQ(VoruzaPublishProject::normalizeCopyrightLicense(license), expected);

    // The full parser over the server's full record: modules, styles, html, tools with synonyms, features.
    const ns::Value full = parsersJson(publish_testing::PortfolioServer::fullProjectRecord(5, "http://127.0.0.1:1"));
    auto project = VoruzaPublishProject::objectFromSingleProjectJson(full);
    // Fatal, because everything below dereferences the project.
    ASSERT_TRUE(project);
    EXPECT_EQ(project->license, "by-nc-sa");
    EXPECT_EQ(project->licenseDescription, "Attribution-Noncommercial-Share Alike");
    ASSERT_TRUE(project->modules);
    ASSERT_EQ(project->modules->count(), 3u);
    EXPECT_EQ(project->modules->objectAtIndex(2).dictionary()->objectForKey("type").stringOr(), "embed");
    EXPECT_TRUE(project->styles && project->styles->containsKey("text"));
    EXPECT_EQ(project->html.value_or(""), "<div class=\"project\">Five</div>");
    EXPECT_EQ(project->customCss.value_or(""), ".project{margin:0}");
    EXPECT_EQ(project->contentDescription.value_or(""), "Project 5 in full");
    ASSERT_TRUE(project->featured);
    EXPECT_EQ(project->featured->count(), 1u);
    EXPECT_EQ(project->toolsUsed, (std::vector<std::string>{"Pelloc", "Ink"})) << "the synonym's title, once";
    // The map is smaller than the list of tools: "Ink" is named but has no address, so only
    // "Pelloc" has an entry. Code that looks up a tool's address has to allow for a missing key.
    ASSERT_EQ(project->toolsUsedURLsDict.size(), 1u);
    EXPECT_EQ(project->toolsUsedURLsDict.at("Pelloc").absoluteString(), "https://tools.example/pelloc");

    // The wrapped form is the compact parse of "project"; anything else there parses as none.
    auto wrapped =
        VoruzaPublishProject::objectFromProjectWrappedJson(parsersJson(R"({"project":{"id":"77","name":"W"}})"));
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->hash(), 77u);
    EXPECT_FALSE(VoruzaPublishProject::objectFromProjectWrappedJson(parsersJson(R"({"project":[1]})")));
    EXPECT_FALSE(VoruzaPublishProject::objectFromProjectWrappedJson(parsersJson(R"({"other":{}})")));
}

TEST_F(VoruzaPublishContentParsersTest, WorksInProgressOrderRevisionsSplitImagesAndGatherTags)
{
    // The revisions sit in a keyed record, so their order must come from created_on and not from
    // the reply. Identifiers 1, 3 and 2 are created at 100, 300 and 200, which makes key order and
    // date order differ. The three tags fields cover untrimmed text, a clean list and a value that
    // is no list.
    auto wip = VoruzaPublishWorkInProgress::objectFromJson(parsersJson(R"({
        "id": 4, "title": "Boats", "created_on": 0, "owner": {"id": 8, "username": "ann"},
        "stats": {"views": 12, "comments": "3", "revisions": 3},
        "revisions": {
            "a": {"id": 1, "created_on": 100, "tags": ["  sea", "boat\n"]},
            "b": {"id": 3, "created_on": 300, "tags": ["sea"], "url": "https://w.example/3",
                  "images": {"big": {"url": "https://i/big", "width": 1200, "height": 800},
                             "thumb_small": {"url": "https://i/ts", "width": 50, "height": 50},
                             "small": {"url": "https://i/small", "width": 600, "height": 300},
                             "thumb_large": {"url": "https://i/tl", "width": 200, "height": 150}}},
            "c": {"id": 2, "created_on": 200, "tags": "not a list"}}})"));
    ASSERT_EQ(wip->revisions.size(), 3u);
    std::vector<std::int64_t> order;
    for (const auto& revision : wip->revisions)
        order.push_back(revision->revisionId.integerValue());
    EXPECT_EQ(order, (std::vector<std::int64_t>{3, 2, 1})) << "created 300, 200, 100";
    ASSERT_TRUE(wip->latestRevision());
    EXPECT_EQ(wip->latestRevision()->revisionId.integerValue(), 3);
    // A zero timestamp counts as no date, not as the start of the epoch.
    EXPECT_FALSE(wip->createdDate) << "created_on 0";
    EXPECT_EQ(wip->matureAccess, 0) << "no mature_access";
    ASSERT_EQ(wip->owners.size(), 1u);
    EXPECT_EQ(wip->owners[0]->uniqueName, "ann");
    EXPECT_EQ(wip->views.integerValue(), 12);
    EXPECT_EQ(*wip->comments.string(), "3") << "stored as found";
    EXPECT_EQ(wip->revisionCount.integerValue(), 3);
    // Index 2 is the oldest revision, identifier 1, since the list runs newest first. Its "  sea"
    // and "boat\n" lose their outer white space.
    EXPECT_EQ(wip->revisions[2]->tags, (std::vector<std::string>{"sea", "boat"})) << "trimmed";
    // Index 1 is identifier 2, whose tags field is a string; it yields no tags and the revision
    // itself is kept.
    EXPECT_TRUE(wip->revisions[1]->tags.empty());
    auto tags = wip->tags();
    // Two revisions carry "sea", yet it is expected once. A multiset ignores the order of the
    // gathered tags but would still show a duplicate, which a plain set would hide.
    EXPECT_EQ(std::multiset<std::string>(tags.begin(), tags.end()), (std::multiset<std::string>{"sea", "boat"}));

    // The reference points at a revision that wip owns, so wip has to stay alive for all the
    // checks below.
    const auto& latest = *wip->latestRevision();
    // The two entries named thumb_ go to thumbnails and the other two to images. Each list is
    // sorted from narrow to wide, 600 before 1200 and 50 before 200, although the record mixes
    // them.
    ASSERT_EQ(latest.images.size(), 2u);
    ASSERT_EQ(latest.thumbnails.size(), 2u);
    EXPECT_EQ(latest.images[0]->name, "small");
    EXPECT_EQ(latest.images[1]->name, "big");
    EXPECT_EQ(latest.thumbnails[0]->name, "thumb_small");
    // Without a size to fit, image and thumbnail give the largest rendition of their list.
    EXPECT_EQ(latest.image()->name, "big");
    EXPECT_EQ(latest.thumbnail()->name, "thumb_large");

    // Scale 2: 300 x 200 points want 600 x 400 pixels; "small" is too low, "big" fits.
    ui::Screen::mainScreen()->setScale(2);
    EXPECT_EQ(latest.imagePathConstrainedToSize({300, 200}), "https://i/big");
    // 300 x 100 points are 600 x 200 pixels. "small" is 600 x 300, so an equal width is enough,
    // and the smallest rendition that covers both sides is taken.
    EXPECT_EQ(latest.imagePathConstrainedToSize({300, 100}), "https://i/small");
    EXPECT_EQ(latest.imagePathConstrainedToSize({2000, 2000}), "https://i/big") << "none fits: the largest";
    // 60 x 60 points are 120 x 120 pixels: the 50-pixel thumbnail is too low and the 200 x 150 one
    // fits.
    EXPECT_EQ(latest.thumbnailPathConstrainedToSize({60, 60}), "https://i/tl");
    // The scale is read when a path is asked for, not when the record is parsed. At scale 1 the
    // wanted 600 x 300 pixels match "small" exactly; at scale 2 the same points would need 1200 x
    // 600 and give "big".
    ui::Screen::mainScreen()->setScale(1);
    EXPECT_EQ(latest.imagePathConstrainedToSize({600, 300}), "https://i/small");
    auto noThumbs = VoruzaPublishWIPRevision::objectFromJson(
        parsersJson(R"({"images":{"s":{"url":"https://i/s","width":10,"height":10}}})"));
    EXPECT_EQ(noThumbs->thumbnailPathConstrainedToSize({5, 5}), "https://i/s") << "no thumbnails: from the images";
    // A revision without any rendition gives no image at all, so callers have to test the result.
    EXPECT_FALSE(VoruzaPublishWIPRevision::objectFromJson(parsersJson("{}"))->imageConstrainedToSize({1, 1}));

    // The owner key may hold a list as well as the single record used above; both end up in
    // owners.
    auto two = VoruzaPublishWorkInProgress::objectFromJson(
        parsersJson(R"({"id":"5","owner":[{"username":"a"},{"username":"b"}],"mature_access":"restricted-safe"})"));
    EXPECT_EQ(two->owners.size(), 2u);
    // "restricted-safe" is the highest access value these tests use, after 0 to 3 for projects.
    EXPECT_EQ(two->matureAccess, 4);
    EXPECT_TRUE(two->revisions.empty());
    EXPECT_EQ(two->hash(), 5u);
    EXPECT_EQ(two->description(), "<VoruzaPublishWorkInProgress workInProgressId:'5', title:'(null)'>");

    // Renditions order by width, then by height within the single-precision epsilon.
    VoruzaPublishImageRef a, b;
    // The single-precision epsilon is about 1.19e-7. The widths differ by 1e-8 and count as equal,
    // so the heights 50 and 80 decide.
    a.size = {100, 50};
    b.size = {100.00000001, 80};
    EXPECT_EQ(a.compare(b), VoruzaPublishOrdering::Ascending);
    EXPECT_EQ(b.compare(a), VoruzaPublishOrdering::Descending);
    b.size = {100.00000001, 50.00000001};
    EXPECT_EQ(a.compare(b), VoruzaPublishOrdering::Same);
    // A difference of 5e-8 lies below 1.19e-7 but above a tenth of it, so a tighter tolerance
    // would fail here.
    b.size = {100.00000005, 50.00000005};
    EXPECT_EQ(a.compare(b), VoruzaPublishOrdering::Same) << "the epsilon is single precision's, not a tenth of it";
    // Airplay takes a revision whose largest image is strictly between the kit's heights.
    for (const auto& [height, airplay] : std::vector<std::pair<double, bool>>{{kGXMinHeightForAirplay, false},
                                                                              {kGXMinHeightForAirplay + 1, true},
                                                                              {kGXMaxHeightForAirplay - 1, true},
                                                                              {kGXMaxHeightForAirplay, false}}) {
        VoruzaPublishWIPRevision revision;
        auto ref = std::make_shared<VoruzaPublishImageRef>();
        // The width of 10 plays no part; the height alone decides, and both limits are exclusive.
        ref->size = {10, height};
        revision.images = {ref};
        EXPECT_EQ(GXWIPRevisionCanBeAirplayed(revision), airplay) << height;
    }
    EXPECT_FALSE(GXWIPRevisionCanBeAirplayed(VoruzaPublishWIPRevision()));
    EXPECT_EQ(stringForWIPSourceType(1), "PHOTO-ALBUM");
    // A number without a name of its own gives "UNKNOWN" and not an empty text.
    EXPECT_EQ(stringForWIPSourceType(7), "UNKNOWN");
}

TEST_F(VoruzaPublishContentParsersTest, CollectionsAndTheSmallModelsReadTheirRecords)
{
    auto collection = VoruzaPublishCollection::objectFromJson(parsersJson(R"({
        "id": 42, "title": "Tom &amp;amp; Jerry &quot;best&quot;", "stats": {"items": 7}, "privacy": "private",
        "owners": [{"username": "ann", "url": "https://net.example/ann"}], "is_following": "1",
        "url": "https://net.example/c/42", "modified_on": 500,
        "latest_projects": [{"id": 1, "covers": {"1": "https://c/1"}}, "junk", {"id": 2}]})"));
    // The identifier is kept as text: the number 42 becomes "42", and "c-7" below stays as it is.
    EXPECT_EQ(collection->collectionId, "42");
    EXPECT_EQ(collection->collectionTitle, "Tom &amp; Jerry \"best\"") << "one level of entities";
    EXPECT_EQ(collection->collectionProjectsCount.integerValue(), 7);
    EXPECT_EQ(collection->latestProjects.size(), 2u) << "records only";
    // The first of the latest projects has a cover, but the collection does not borrow it and
    // shows the placeholder.
    EXPECT_EQ(urlText(collection->coverImageUrl), "MatureContent") << "no cover data";
    EXPECT_EQ(urlText(collection->coverImageUrlHD), "MatureContent");
    EXPECT_TRUE(collection->isFollowing());
    EXPECT_EQ(collection->privacyLevel, VoruzaPublishPrivacyLevel::Private);
    // A copy is partial: it keeps the identifier and address, but drops the latest projects and
    // the follow flag and goes back to public privacy. Code that needs those must read them from
    // the source object.
    auto copy = std::static_pointer_cast<const VoruzaPublishCollection>(collection->copyObject());
    EXPECT_TRUE(copy->latestProjects.empty());
    EXPECT_EQ(copy->privacyLevel, VoruzaPublishPrivacyLevel::Public);
    EXPECT_FALSE(copy->isFollowing());
    EXPECT_EQ(copy->collectionId, "42");
    EXPECT_EQ(urlText(copy->url), "https://net.example/c/42");
    EXPECT_EQ(VoruzaPublishCollection::objectFromJson(parsersJson(R"({"id":"c-7"})"))->collectionId, "c-7");

    auto mine = VoruzaPublishCollection::appreciatedByMeCollection({parsersJson(R"({"id":3})")}, collection->owners[0]);
    EXPECT_EQ(mine->collectionId, "APPRECIATED_BY_ME");
    EXPECT_EQ(mine->collectionTitle, "Appreciated by Me");
    // The owner's address ends in "ann" without a slash, so "appreciations" takes the place of
    // that last segment, as when a relative address is resolved.
    EXPECT_EQ(urlText(mine->url), "https://net.example/appreciations");
    EXPECT_EQ(mine->latestProjects.size(), 1u);

    auto stat = VoruzaPublishStat::objectFromJson(parsersJson("{}"));
    for (const auto* counter : {&stat->appreciations, &stat->comments, &stat->profileViews, &stat->projectViews,
                                &stat->following, &stat->followers})
        EXPECT_TRUE(counter->isNumber() && counter->integerValue() == 0);
    auto texts = VoruzaPublishStat::objectFromJson(parsersJson(R"({"followers":"12","project_views":5})"));
    ASSERT_TRUE(texts->followers.string());
    EXPECT_EQ(*texts->followers.string(), "12") << "a string stays a string";
    EXPECT_EQ(texts->projectViews.integerValue(), 5);

    // Each category from 0 to 7 must survive the trip to its parameter text and back. An unknown
    // text reads as Tools, so a name missing from the reverse mapping would come back as the wrong
    // category and fail here.
    for (long category = 0; category <= 7; ++category) {
        const auto value = VoruzaPublishTag::paramValueForCategory(VoruzaPublishTagCategory(category));
        ASSERT_TRUE(value);
        EXPECT_EQ(long(VoruzaPublishTag::categoryFromValue(*value)), category) << *value;
    }
    EXPECT_EQ(VoruzaPublishTag::paramValueForCategory(VoruzaPublishTagCategory::AwardOrganizations),
              "award_organizations");
    EXPECT_FALSE(VoruzaPublishTag::paramValueForCategory(VoruzaPublishTagCategory(8)));
    EXPECT_EQ(VoruzaPublishTag::categoryFromValue("unknown"), VoruzaPublishTagCategory::Tools);
    EXPECT_EQ(VoruzaPublishTag::objectFromJson(parsersJson(R"({"category":"awards"})"))->category,
              VoruzaPublishTagCategory::Awards);
    EXPECT_EQ(VoruzaPublishTag::objectFromJson(parsersJson(R"({"title":"x"})"))->category,
              VoruzaPublishTagCategory::Tools);
    auto t1 = VoruzaPublishTag::objectFromJson(parsersJson(R"({"id":5})"));
    auto t2 = VoruzaPublishTag::objectFromJson(parsersJson(R"({"id":"5"})"));
    auto t3 = VoruzaPublishTag::objectFromJson(parsersJson(R"({"title":"no id"})"));
    // The number 5 and the text "5" are the same identifier.
    EXPECT_TRUE(t1->isEqual(*t2));
    EXPECT_FALSE(t1->isEqual(*t3));
    EXPECT_FALSE(t3->isEqual(*t3)) << "no id equals nothing";
    // Here a count sent as text is converted to a number, unlike the counters of
    // VoruzaPublishStat.
    auto searchTag = VoruzaPublishSearchTag::objectFromJson(parsersJson(R"({"id":2,"name":"ink","count":"9"})"));
    EXPECT_EQ(searchTag->count, 9u);

    // "n" is the sort key, not the name: comparing the names byte by byte would put "Web" before
    // "drawing", while "web" comes after it.
    auto fields = VoruzaPublishSearchFields::objectFromJson(parsersJson(R"({
        "fields": [{"id": 1, "name": "Web", "n": "web"}, {"id": 2, "name": "Art", "n": "Art"},
                   {"id": 3, "name": "drawing", "n": "drawing"}],
        "popular": [{"id": 3, "name": "drawing"}, {"id": 1, "name": "Web"}]})"));
    std::vector<std::string> names;
    for (const auto& field : fields->allFields)
        names.push_back(field->title.value_or(""));
    EXPECT_EQ(names, (std::vector<std::string>{"Art", "drawing", "Web"})) << "in \"n\" order, case aside";
    ASSERT_EQ(fields->popularFields.size(), 2u);
    EXPECT_EQ(fields->popularFields[0]->fieldId.integerValue(), 3) << "popular in reply order";
    EXPECT_EQ(fields->description(), "<VoruzaPublishSearchFields fields:'3 objects', popular:'2 objects'>");
    auto unnamed =
        VoruzaPublishSearchFields::objectFromJson(parsersJson(R"({"fields":[{"id":9},{"id":8}],"popular":[]})"));
    ASSERT_EQ(unnamed->allFields.size(), 2u);
    EXPECT_EQ(unnamed->allFields[0]->fieldId.integerValue(), 9) << "no \"n\": reply order";
    EXPECT_TRUE(unnamed->popularFields.empty());

    // In the raw literal the escapes reach the JSON parser undecoded, and the parser turns them
    // into letters. In the expected description below, an ordinary literal, the compiler does
    // that, so both sides end as the same text.
    auto comment =
        VoruzaPublishComment::objectFromJson(parsersJson(R"({"id":"6","comment":"\u00e9t\u00e9","user":[1]})"));
    ASSERT_TRUE(comment->user) << "a comment without a user record still has a user";
    EXPECT_FALSE(comment->user->uniqueName);
    EXPECT_EQ(comment->description(), "<VoruzaPublishComment id:'6', username:'(null)', comment:'\u00e9t\u00e9'>");
}

TEST_F(VoruzaPublishContentParsersTest, ShareItemsComeFromTheKitsTextsAndTheAddress)
{
    auto project =
        VoruzaPublishProject::objectFromJson(parsersJson(R"({"id":1,"name":"Dunes","url":"https://n.example/p/1"})"));
    auto wip = VoruzaPublishWorkInProgress::objectFromJson(
        parsersJson(R"({"id":2,"title":"Sketch","url":"https://n.example/w/2"})"));
    auto collection = VoruzaPublishCollection::objectFromJson(
        parsersJson(R"({"id":3,"title":"Picks","url":"https://n.example/c/3"})"));
    // The rows hold raw pointers, so the three models above must outlive the table. Mail and
    // Twitter are the two activities that get a sentence, built from the kind of item, its title
    // and its address.
    const struct {
        const ui::ActivityItemSource* source;
        const char* activity;
        const char* text;
    } cases[] = {
        {project.get(), ui::kActivityTypeMail,
         "I thought you would find this project interesting: https://n.example/p/1"},
        {project.get(), ui::kActivityTypePostToTwitter, "Dunes on @folivo: https://n.example/p/1"},
        {wip.get(), ui::kActivityTypeMail,
         "I thought you would find this work-in-progress interesting: https://n.example/w/2"},
        {wip.get(), ui::kActivityTypePostToTwitter, "Sketch on @folivo: https://n.example/w/2"},
        {collection.get(), ui::kActivityTypeMail,
         "I thought you would find this collection interesting: https://n.example/c/3"},
        {collection.get(), ui::kActivityTypePostToTwitter, "Picks on @folivo: https://n.example/c/3"},
    };
    for (const auto& c : cases) {
        const std::any item = c.source->activityViewControllerItemForActivityType(nullptr, c.activity);
        // Fatal, because any_cast throws when the held type is another one.
        ASSERT_EQ(item.type(), typeid(std::string)) << c.text;
        EXPECT_EQ(std::any_cast<std::string>(item), c.text);
    }
    const std::pair<const ui::ActivityItemSource*, std::pair<const char*, const char*>> others[] = {
        {project.get(), {"https://n.example/p/1", "Dunes"}},
        {wip.get(), {"https://n.example/w/2", "Sketch"}},
        {collection.get(), {"https://n.example/c/3", "Picks"}},
    };
    for (const auto& [source, expected] : others) {
        // Any other activity, here copying, and the placeholder both hand over the bare URL
        // object, not a string.
        for (const std::any& item : {source->activityViewControllerItemForActivityType(nullptr, "ui.activity.Copy"),
                                     source->activityViewControllerPlaceholderItem(nullptr)}) {
            ASSERT_EQ(item.type(), typeid(ns::URL));
            EXPECT_EQ(std::any_cast<ns::URL>(item).absoluteString(), expected.first);
        }
        // The subject is the title alone, without the address.
        EXPECT_EQ(source->activityViewControllerSubjectForActivityType(nullptr, ui::kActivityTypeMail),
                  expected.second);
    }
}

} // namespace

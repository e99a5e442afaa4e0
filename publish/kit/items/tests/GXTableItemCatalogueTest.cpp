/*
 * Checks the kit's table items by building them through their factories and reading back their
 * texts, flags and classes. The fixture gives each test a fresh temporary folder for the user
 * defaults and points the main bundle at the source tree's resources. The tests cover activity
 * titles and people, the commenter's bold name, the fields and dynamic types of the various rows,
 * and the follow button, which depends on the signed-in user stored in the defaults. Tables of
 * cases are walked in loops, and several carry a name for each case that is printed when a check
 * fails.
 */
#include "publish/kit/items/GXActivityTableItems.h"
#include "publish/kit/items/GXContentTableItems.h"
#include "publish/kit/items/GXHolderTableItems.h"
#include "publish/kit/items/GXListTableItems.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/DynamicType.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/Switch.h"
#include "publish/base/parts/VoruzaPublishComment.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/content/VoruzaPublishTeam.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace {

// Makes a user with a numeric id. A nullopt name leaves the user without a display name, which is
// different from an empty one in the titles below.
std::shared_ptr<VoruzaPublishUser> person(long id, std::optional<std::string> name)
{
    auto user = VoruzaPublishUser::create();
    user->uniqueID = ns::Value(id);
    user->displayName = std::move(name);
    return user;
}

// The kit's English table from the main bundle's resources, and defaults in a folder of the test's own.
class GXTableItemCatalogueTest : public ::testing::Test {
protected:
    // Runs before each test. The folder becomes the file root before the shared defaults are
    // dropped, so that the next use of them starts from the test's own folder.
    void SetUp() override
    {
        char pattern[] = "/tmp/pelloc-kit-items-XXXXXX";
        // mkdtemp writes the chosen name over the six X's, so the pattern has to be a writable
        // array and not a pointer to a literal. It returns null on failure, and a failed ASSERT
        // here keeps the test body from running.
        ASSERT_TRUE(::mkdtemp(pattern));
        dir = pattern;
        ns::testing::FileRoots::use(dir);
        ns::UserDefaults::resetStandardUserDefaults();
        // The two literals are joined at compile time, so PELLOC_SOURCE_DIR has to be defined as a
        // string literal.
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    }
    void TearDown() override
    {
        // Drops the shared defaults before their folder goes, so that the next test does not
        // inherit them.
        ns::UserDefaults::resetStandardUserDefaults();
        (void)ns::testing::removeTree(dir); // a leftover temp folder harms no later test
    }
    std::string dir;
};

// Checks the title, the people and the plain attributed title of each kind of activity. People are
// flattened to their ids joined by commas: an empty text means an empty list, and "none" means no
// list at all.
TEST_F(GXTableItemCatalogueTest, ActivityEntriesHaveTheirTitlesAndPeople)
{
    // Builds a "saved to collection" entry with the given number of projects. The projects are
    // blank, because the title uses only how many there are.
    const auto saved = [](std::size_t projects, std::optional<std::string> name) {
        auto action = std::make_shared<VoruzaPublishActivitySavedToCollection>();
        action->collectionOwner = person(4, std::move(name));
        for (std::size_t i = 0; i < projects; ++i)
            action->projectsSaved.push_back(std::make_shared<VoruzaPublishProject>());
        return GXActivitySavedToCollectionItem::itemWithActivity(action);
    };
    auto wip = std::make_shared<VoruzaPublishActivityNewWIP>();
    wip->owner = person(5, "Ελένη");
    auto project = std::make_shared<VoruzaPublishActivityNewProject>();
    // The name contains %@ and %n, so a title that read the inserted text as a format again would
    // come out changed.
    project->projectOwnerProfile = VoruzaPublishTeam::objectFromJson(
        ns::Value(ns::Dictionary::create({{"id", ns::Value(3)}, {"display_name", ns::Value("Studio %@ %n")}})));
    auto feature = std::make_shared<VoruzaPublishActivityProjectFeature>();
    feature->gallery = VoruzaPublishCuratedGallery::objectFromJson(
        ns::Value(ns::Dictionary::create({{"id", ns::Value(8)}, {"name", ns::Value("イラスト")}})));
    auto featured = std::make_shared<VoruzaPublishProject>();
    // The null owner has to drop out of the people: 6, null and 7 are expected as "6,7".
    featured->owners = {person(6, "Ana"), nullptr, person(7, "Bo")};
    feature->contentObject = featured;
    // Zero projects are worded like one, with the number 1 and the singular; the plural starts at
    // two. A missing name takes away the title but not the person, so "saved, no name" still lists
    // id 4, while a missing owner leaves an empty list.
    const struct {
        const char* name;
        std::shared_ptr<GXActivityTableItem> item;
        const char* title; // "-": none
        const char* people;
    } rows[] = {
        {"saved, none", saved(0, "Ana"), "Ana added 1 project to a collection", "4"},
        {"saved, one", saved(1, "Ana"), "Ana added 1 project to a collection", "4"},
        {"saved, two", saved(2, "Ana"), "Ana added 2 projects to a collection", "4"},
        {"saved, five", saved(5, "50%@"), "50%@ added 5 projects to a collection", "4"},
        {"saved, no name", saved(2, std::nullopt), "-", "4"},
        {"saved, no owner",
         GXActivitySavedToCollectionItem::itemWithActivity(std::make_shared<VoruzaPublishActivitySavedToCollection>()),
         "-", ""},
        {"new work in progress", GXActivityNewWIPItem::itemWithActivity(wip), "Ελένη created a new work in progress",
         "5"},
        {"new project by a team", GXActivityNewProjectItem::itemWithActivity(project),
         "Studio %@ %n created a new project", "3"},
        {"new project, nobody",
         GXActivityNewProjectItem::itemWithActivity(std::make_shared<VoruzaPublishActivityNewProject>()), "-", ""},
        {"featured", GXActivityProjectFeatureItem::itemWithActivity(feature), "Featured on イラスト", "6,7"},
        {"appreciated",
         GXActivityAppreciatedItem::itemWithActivity(std::make_shared<VoruzaPublishActivityAppreciation>()),
         "Appreciated by", "none"},
        {"the base", std::make_shared<GXActivityTableItem>(), "-", "none"},
    };
    for (const auto& row : rows) {
        // The "-" stands in for an absent title, so a title that is present but empty would fail
        // the rows that expect none.
        EXPECT_EQ(row.item->actionTitle().value_or("-"), row.title) << row.name;
        const auto users = row.item->actionUsers();
        // An absent list keeps "none" and skips the loop; a present one starts empty and grows by
        // one id at a time, as "6" and then "6,7".
        std::string ids = users ? "" : "none";
        if (users)
            for (const auto& user : *users) {
                // An ASSERT and not an EXPECT, because a null user would be dereferenced in the
                // next step; a failed ASSERT leaves the test at once.
                ASSERT_TRUE(user) << row.name << ": a missing person is left out";
                ids += (ids.empty() ? "" : ",") + user->uniqueID.description();
            }
        EXPECT_EQ(ids, row.people) << row.name;
        // The plain attributed title carries the title without attributes.
        const auto attributed = row.item->attributedActionTitle();
        ASSERT_TRUE(attributed) << row.name;
        EXPECT_EQ(attributed->string(), row.item->actionTitle().value_or("")) << row.name;
        // An entry without a title still gives an attributed string, only an empty one, so index 0
        // is looked at only when there is a character there.
        if (attributed->length() > 0) {
            EXPECT_EQ(attributed->attributesAtIndex(0), cg::TextAttributes{}) << row.name;
        }
    }
    // The null argument also shows that this factory accepts a missing activity.
    EXPECT_FALSE(GXActivityAppreciatedItem::itemWithActivity(nullptr)->activityId) << "no factory sets the id";
}

// Follows a comment from its activity to the title, which is the name, a colon, a blank and the
// body in curly quotation marks, and checks where the bold run ends.
TEST_F(GXTableItemCatalogueTest, ACommentTitleBoldsTheCommentersName)
{
    // Makes the entry for one comment; name and body can each be missing, to reach the cases
    // without them.
    const auto commentItem = [](std::optional<std::string> name, std::optional<std::string> body) {
        auto action = std::make_shared<VoruzaPublishActivityNewProjectComment>();
        action->commenter = person(9, std::move(name));
        action->comment = std::make_shared<VoruzaPublishComment>();
        action->comment->body = std::move(body);
        return GXActivityNewProjectCommentItem::itemWithActivity(action);
    };
    // The newline in the body has to come out as a blank, so that the title stays on one line.
    auto item = commentItem("Ana Lee", "Lovely line work\nand colour");
    const auto title = item->attributedActionTitle();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->string(), "Ana Lee: \u201cLovely line work and colour\u201d");
    cg::TextRange run;
    cg::TextAttributes bold;
    bold.font = cg::Font::boldSystemFont(13);
    EXPECT_EQ(title->attributesAtIndex(0, &run), bold);
    // "Ana Lee" has seven characters, so the bold run is {0, 7}. The plain run then starts at
    // index 7, with the colon, and lasts to the end of the title.
    EXPECT_EQ(run, (cg::TextRange{0, 7})) << "the name only";
    EXPECT_EQ(title->attributesAtIndex(7, &run), cg::TextAttributes{});
    EXPECT_EQ(run.end(), title->length());
    // This entry has only an attributed title; the plain one stays empty, unlike in the entries of
    // the test above.
    EXPECT_FALSE(item->actionTitle());
    ASSERT_TRUE(item->actionUsers());
    EXPECT_EQ(item->actionUsers()->size(), 1u);

    // Every newline of the platform's set reads as one blank; a name further on is bold where it first comes.
    const struct {
        const char* name;
        // Each newline character is replaced on its own, so \r\n gives two blanks: "a\r\nb"
        // becomes "a  b".
        const char* body;
        const char* title;
        // Ranges do not count UTF-8 bytes: the two-character Japanese name takes six bytes but is
        // expected as {0, 2}, and "%@ and %n" as {0, 9}. An empty name has nothing to make bold,
        // hence {0, 0}.
        cg::TextRange bold;
    } rows[] = {
        {"Bo", "a\r\nb\u2028c\u0085d", "Bo: \u201ca  b c d\u201d", {0, 2}},
        {"\u5c71\u7530", "\u4f5c\u54c1", "\u5c71\u7530: \u201c\u4f5c\u54c1\u201d", {0, 2}},
        {"%@ and %n", "50%@", "%@ and %n: \u201c50%@\u201d", {0, 9}},
        {"", "hi", ": \u201chi\u201d", {0, 0}},
    };
    for (const auto& row : rows) {
        const auto got = commentItem(row.name, row.body)->attributedActionTitle();
        ASSERT_TRUE(got) << row.name;
        EXPECT_EQ(got->string(), row.title) << row.name;
        cg::TextRange bold;
        // The call fills in the run at index 0 whether or not it is bold. With an empty name that
        // run is the plain text beginning at the colon, so {0, 0} is compared in its place.
        const bool boldFirst = got->attributesAtIndex(0, &bold).font.has_value();
        EXPECT_EQ((boldFirst ? bold : cg::TextRange{0, 0}), row.bold) << row.name;
    }
    // A missing body leaves empty quotation marks, while a missing name leaves no title at all; an
    // empty name, as in the table, still gives one.
    EXPECT_EQ(commentItem("Bo", std::nullopt)->attributedActionTitle()->string(), "Bo: \u201c\u201d");
    EXPECT_FALSE(commentItem(std::nullopt, "text")->attributedActionTitle()) << "no display name, no title";

    // Drawn for a look: the name bold, the rest in the default face.
    auto context = cg::BitmapContext::create(420, 40, cg::PixelFormat::RGBA8Premultiplied, cg::Origin::TopLeft);
    // Paints an opaque white ground first, so that the dark text can be read in the saved picture.
    context->setFillColor({1, 1, 1, 1});
    context->fillRect({0, 0, 420, 40});
    // Works on a copy, so the colour added for drawing does not reach the title checked above.
    cg::MutableAttributedString drawn(*title);
    cg::TextAttributes ink;
    ink.foregroundColor = cg::Color{0.1, 0.1, 0.1, 1};
    drawn.addAttributes(ink, {0, drawn.length()});
    drawn.drawAtPoint(*context, {8, 10});
    const cg::Image image = context->makeImage();
    // The picture is not compared with anything. It is saved for a person to look at, and only
    // when the environment variable is set; ofstream makes no folders, so the one named has to
    // exist.
    if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR")) {
        const auto bytes = cg::encodeImage(image, cg::ImageType::PNG);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement. Binary mode keeps the PNG bytes from being altered on platforms that
        // translate line ends.
        std::ofstream(std::string(out) + "/publish_kit_activity_comment_title.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
}

// These subclasses add nothing, so a row of one differs from a row of its base only in its dynamic
// type, which is what the class checks below compare.
class WorkRow : public GXListTableItem {};
class OwnAutocomplete : public GXUserAutocompleteTableItem {};
class FeaturedGallery : public GXCuratedGalleryTableItem {};
class RecentConnection : public GXConnectionTableItem {};
class OwnCollection : public GXCollectionTableItem {};
class OwnReorder : public GXPortfolioReorderProjectTableItem {};

// Makes rows with the factories of many item classes and compares the fields each one sets, and
// also those it has to leave alone.
TEST_F(GXTableItemCatalogueTest, FactoriesFillTheirRows)
{
    // The declared types of url, control and arrow choose the overload: after "t" and Tight::Yes,
    // each of the three leads to a different factory.
    const std::optional<std::string> url("https://net.example/i.png");
    std::shared_ptr<ui::Control> control = ui::Switch::create();
    // Its size is what counts: an accessory is taken as present when the image is wider than 0.
    cg::Image arrow = cg::Image::create(2, 2, cg::PixelFormat::RGBA8Premultiplied);
    using Tight = GXListRowTight;
    const struct {
        const char* name;
        std::shared_ptr<GXListTableItem> item;
        // Expected flags in the order hideAccessoryView, tight, extraTall, control present,
        // accessory present. The tight control, for example, reads true, true, false, true, false.
        bool hidden, tight, extraTall, hasControl, hasAccessory;
        const char* lines; // line 2 | subtitle
    } rows[] = {
        {"image", GXListTableItem::itemWithTextLine1("t", url), false, false, false, false, false, "-|-"},
        {"image and accessory", GXListTableItem::itemWithTextLine1("t", url, arrow), false, false, false, false, true,
         "-|-"},
        {"tight image", GXListTableItem::itemWithTextLine1("t", Tight::Yes, url), false, true, false, false, false,
         "-|-"},
        {"tight control", GXListTableItem::itemWithTextLine1("t", Tight::Yes, control), true, true, false, true, false,
         "-|-"},
        {"extra-tall control", GXListTableItem::itemWithTextLine1("t", GXListRowExtraTall::Yes, control), true, false,
         true, true, false, "-|-"},
        {"tight accessory", GXListTableItem::itemWithTextLine1("t", Tight::Yes, arrow), true, true, false, false, true,
         "-|-"},
        {"two lines", GXListTableItem::itemWithTextLine1AndTextLine2("t", "second", url), false, false, false, false,
         false, "second|-"},
        {"subtitle", GXListTableItem::itemWithTextLine1AndSubtitle("t", "small", url), false, false, false, false,
         false, "-|small"},
        {"three lines", GXListTableItem::itemWithTextLine1AndTextLine2AndSubtitle("t", "second", "small", url), false,
         false, false, false, false, "second|small"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.item->textLine1.value_or("-"), "t") << row.name;
        EXPECT_EQ(row.item->hideAccessoryView, row.hidden) << row.name;
        EXPECT_EQ(row.item->tight, row.tight) << row.name;
        EXPECT_EQ(row.item->extraTall, row.extraTall) << row.name;
        EXPECT_EQ(row.item->control != nullptr, row.hasControl) << row.name;
        EXPECT_EQ(row.item->accessoryImage.width() > 0, row.hasAccessory) << row.name;
        // Both texts are checked in one comparison, with "-" for an absent one, so "-|small" also
        // proves that the subtitle did not land in textLine2.
        EXPECT_EQ(row.item->textLine2.value_or("-") + "|" + row.item->subtitle.value_or("-"), row.lines) << row.name;
        // Derived and not listed in the table: a row with a control has no URL, and "tight
        // accessory" is the one row without a control whose factory takes none. The std::string
        // makes this a comparison of the text and not of pointers.
        EXPECT_EQ(row.item->imageURL.has_value(), !row.hasControl && std::string(row.name) != "tight accessory")
            << row.name;
        EXPECT_EQ(row.item->tag, 0) << row.name;
    }
    // An extra-tall row is never tight, whatever it was.
    auto tall = GXListTableItem::itemWithTextLine1<WorkRow>("t", GXListRowExtraTall::No, control);
    EXPECT_FALSE(tall->tight);
    EXPECT_FALSE(tall->extraTall);

    // Receiver factories make the class they are asked for; own-class factories always make their own.
    EXPECT_EQ(ns::testing::dynamicType(GXListTableItem::itemWithTextLine1<WorkRow>("t", url)), typeid(WorkRow));
    EXPECT_EQ(ns::testing::dynamicType(GXListTableItem::itemWithTextLine1<GXProfileWorkTableItem>("t", url)),
              typeid(GXProfileWorkTableItem));
    // Naming the subclass before the :: does not change what this factory builds, since it is not
    // a template on the class.
    EXPECT_EQ(ns::testing::dynamicType(OwnAutocomplete::itemWithUser(person(1, "A"))),
              typeid(GXUserAutocompleteTableItem));
    // The null model is enough here, as only the class of the row is looked at; it also shows that
    // the factory accepts a missing gallery.
    EXPECT_EQ(ns::testing::dynamicType(GXCuratedGalleryTableItem::itemWithGallery<FeaturedGallery>(nullptr)),
              typeid(FeaturedGallery));
    EXPECT_EQ(ns::testing::dynamicType(GXConnectionTableItem::itemWithProfile<RecentConnection>(nullptr)),
              typeid(RecentConnection));
    EXPECT_EQ(ns::testing::dynamicType(GXCollectionTableItem::itemWithCollection<OwnCollection>(nullptr)),
              typeid(OwnCollection));
    EXPECT_EQ(ns::testing::dynamicType(GXPortfolioReorderProjectTableItem::itemWithProject<OwnReorder>(
                  nullptr, GXPortfolioProjectOn::No, {})),
              typeid(OwnReorder));
    auto work = GXProfileWorkTableItem::itemWithTextLines("1", "2", "3", "4", url);
    // Joining the lines catches texts put in each other's place: swapping the last two would give
    // "1243".
    EXPECT_EQ(work->textLine1.value_or("") + *work->textLine2 + *work->textLine3 + *work->textLine4, "1234");
    EXPECT_TRUE(work->hideAccessoryView);

    // Every gallery factory shows the follow button.
    const std::shared_ptr<GXCuratedGalleryTableItem> galleries[] = {
        GXCuratedGalleryTableItem::itemWithGallery(std::make_shared<VoruzaPublishCuratedGallery>()),
        GXCuratedGalleryTableItem::itemWithTextLine1("t", ns::Value(3), "Curator", "i.png", "ill"),
        GXCuratedGalleryTableItem::itemWithTextLine1AndTextLine2("t", "2", "i.png", "https://g.example"),
        GXCuratedGalleryTableItem::itemWithTextLine1AndSubtitle("t", "s", "i.png", "https://g.example"),
        GXCuratedGalleryTableItem::itemWithTextLine1AndTextLine2AndSubtitle("t", "2", "s", "i.png",
                                                                            "https://g.example"),
    };
    for (const auto& gallery : galleries)
        EXPECT_TRUE(gallery->showsFollowButton);
    // Index 1 is the gallery made from an id, a kind of curator and a key; the indices below
    // depend on the order of the list above.
    EXPECT_EQ(galleries[1]->itemId, ns::Value(3));
    // The key comes first in the joined text: the factory's last argument, "ill", is the key, and
    // its third, "Curator", is the type.
    EXPECT_EQ(galleries[1]->key.value_or("-") + galleries[1]->type.value_or("-"), "illCurator");
    // A gallery row made without a factory has the flag off, so it is the factories that turn it
    // on.
    EXPECT_FALSE(GXCuratedGalleryTableItem().showsFollowButton);

    // The advanced-search titles' three flags.
    using Half = GXSearchTitleHalfPadding;
    // The flags are independent, and the eight rows cover every combination of them. Leaving out
    // the padding argument means no half padding, which the first, third and fifth rows rely on.
    const struct {
        std::shared_ptr<GXAdvancedSearchTableTitleItem> item;
        bool indent, half, div;
    } titles[] = {
        {GXAdvancedSearchTableTitleItem::itemWithText("t"), false, false, false},
        {GXAdvancedSearchTableTitleItem::itemWithText("t", Half::Yes), false, true, false},
        {GXAdvancedSearchTableTitleItem::itemWithIndentAndText("t"), true, false, false},
        {GXAdvancedSearchTableTitleItem::itemWithIndentAndText("t", Half::Yes), true, true, false},
        {GXAdvancedSearchTableTitleItem::itemWithDivAndText("t"), false, false, true},
        {GXAdvancedSearchTableTitleItem::itemWithDivAndText("t", Half::Yes), false, true, true},
        {GXAdvancedSearchTableTitleItem::itemWithDivAndIndentAndText("t", Half::No), true, false, true},
        {GXAdvancedSearchTableTitleItem::itemWithDivAndIndentAndText("t", Half::Yes), true, true, true},
    };
    for (const auto& title : titles) {
        EXPECT_EQ(title.item->text.value_or("-"), "t");
        EXPECT_EQ(title.item->isIndentNeeded(), title.indent);
        EXPECT_EQ(title.item->halfPadding, title.half);
        EXPECT_EQ(title.item->isDivShown(), title.div);
    }

    // Connections take the profile's avatar.
    auto ana = person(2, "Ana");
    ana->avatarURL = ns::URL::URLWithString("https://net.example/a.png");
    // The second argument's type picks the overload: a GXConnectionRecent marks the row as recent,
    // while a value sets maxFields and leaves the row not recent.
    auto recent = GXConnectionTableItem::itemWithProfile(ana, GXConnectionRecent::Yes);
    EXPECT_EQ(recent->imageURL, ana->avatarURL);
    EXPECT_TRUE(recent->isRecent());
    auto fields = GXConnectionTableItem::itemWithProfile(ana, ns::Value(3));
    EXPECT_EQ(fields->maxFields, ns::Value(3));
    EXPECT_FALSE(fields->isRecent());
    EXPECT_EQ(fields->imageURL, ana->avatarURL);
    // A missing profile still gives a row, only without an image.
    EXPECT_FALSE(GXConnectionTableItem::itemWithProfile(nullptr)->imageURL);

    // Plain holders.
    auto field = GXTableTextFieldItem::itemWithText("Ana", "Your name");
    EXPECT_EQ(field->text.value_or("-") + "/" + field->placeholder.value_or("-"), "Ana/Your name");
    EXPECT_FALSE(GXTableTextFieldItem::itemWithText("Ana")->placeholder);
    auto listener = std::make_shared<ns::Object>();
    auto reorder = GXPortfolioReorderProjectTableItem::itemWithProject(std::make_shared<VoruzaPublishProject>(),
                                                                       GXPortfolioProjectOn::Yes, listener);
    EXPECT_TRUE(reorder->isOn());
    EXPECT_EQ(reorder->delegate.lock(), listener);
    // The test held the last strong reference, so the weak one can no longer be locked; a row that
    // owned its listener would still return it.
    listener.reset();
    EXPECT_FALSE(reorder->delegate.lock()) << "the row does not keep its listener";
    auto stats = GXStatTableItem::itemWithLeftStat("Views", ns::Value(10), arrow, "Likes", ns::Value(3), {});
    EXPECT_EQ(stats->leftStatName.value_or("-") + stats->rightStatName.value_or("-"), "ViewsLikes");
    EXPECT_EQ(stats->rightStatValue, ns::Value(3));
    EXPECT_EQ(GXWIPTagItem::itemWithText("ink")->text.value_or("-"), "ink");

    // A sharing account set to none keeps the type identifier it had.
    ui::AccountStore store;
    GXSharingAccountTableItem sharing;
    sharing.setAccount(std::make_shared<ui::Account>(
        store.accountTypeWithAccountTypeIdentifier(ui::kAccountTypeIdentifierFacebook), "ana", "ana"));
    EXPECT_EQ(sharing.accountTypeIdentifier.value_or("-"), "com.apple.facebook");
    sharing.setAccount(nullptr);
    EXPECT_FALSE(sharing.account());
    EXPECT_EQ(sharing.accountTypeIdentifier.value_or("-"), "com.apple.facebook");
}

// Checks that the follow button goes away when an owner of the collection has the signed-in user's
// id. The order of the steps matters: once the user is stored in the defaults, that person stays
// signed in for the rest of the test.
TEST_F(GXTableItemCatalogueTest, TheSignedInOwnerSeesNoFollowButton)
{
    auto collection = std::make_shared<VoruzaPublishCollection>();
    collection->coverImageUrl = ns::URL::URLWithString("https://net.example/cover.png");
    auto owner = person(1234, "Me");
    // Replaces the number set by person with text. The signed-in user below keeps the number 1234,
    // so the two match only if ids are compared across both forms.
    owner->uniqueID = ns::Value("1234");
    // The matching owner stands second, so a check of the first owner alone would miss it.
    collection->owners = {person(7, "Other"), owner};

    // Nobody signed in: the button shows.
    auto shown = GXCollectionTableItem::itemWithCollection(collection);
    EXPECT_TRUE(shown->showsFollowButton);
    EXPECT_EQ(shown->imageURL, collection->coverImageUrl);

    // The signed-in person, archived into the standard defaults by the test.
    VoruzaPublishUser::registerArchiveClass();
    // A separate object from owner, so nothing but the id can link the two.
    auto me = person(1234, "Me");
    auto data = ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(me));
    ASSERT_TRUE(data);
    auto defaults = ns::UserDefaults::standardUserDefaults();
    defaults->setObject(ns::Value(*data), VoruzaPublishLoggedInUserKey);
    // Has to come before the script runs, because that is another process and sees only what has
    // reached the file.
    ASSERT_TRUE(defaults->synchronize());
    const std::string script = dir + "/read.py";
    // Reads the stored user without the kit's own unarchiver. The defaults file is a property list
    // whose entry for the user is data holding a second property list, and "$top" in it carries
    // the class name and the fields.
    std::ofstream(script) << "import plistlib, sys\n"
                             "stored = plistlib.load(open(sys.argv[1], 'rb'))['VoruzaPublishLoggedInUserKey']\n"
                             "user = plistlib.loads(stored)['$top']\n"
                             "print(user['$class'], user['$fields']['uniqueID'])\n";
    // 2>&1 adds Python's error output to the compared text, so a failing script shows its message
    // in the test's report. The expected newline at the end comes from print.
    EXPECT_EQ(ns::testing::run(ns::testing::python3() + " " + ns::testing::shellQuoted(script) + " " +
                               ns::testing::shellQuoted(defaults->path()) + " 2>&1"),
              "VoruzaPublishUser 1234\n");

    EXPECT_FALSE(GXCollectionTableItem::itemWithCollection(collection)->showsFollowButton)
        << "an owner's id given as text is the same person";
    // The same user is still signed in, but 7 does not match 1234, so the button is back.
    collection->owners = {person(7, "Other")};
    EXPECT_TRUE(GXCollectionTableItem::itemWithCollection(collection)->showsFollowButton);
    // A missing id must not count as a match with the signed-in user.
    collection->owners = {VoruzaPublishUser::create()};
    EXPECT_TRUE(GXCollectionTableItem::itemWithCollection(collection)->showsFollowButton) << "an owner without an id";
}

} // namespace

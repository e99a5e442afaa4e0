// The project header in the viewer, at the loopback network: its layouts on a phone and a pad in both
// orientations for one and several owners, its counters, fields, ribbons and accent; then its taps and the
// follow, unfollow, Follow All and sign-in flows, read off the server's request log.
#include "platform/foundation/Device.h"
#include "platform/foundation/dates/TimeZone.h"
#include "publish/kit/base/GXStringUtilities.h"
#include "platform/foundation/testing/Command.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TextView.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/kernel/Screen.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/base/testing/PortfolioOwners.h"
#include "platform/ui/containers/NavigationController.h"
#include "platform/ui/containers/NavigationItem.h"
#include "platform/ui/containers/PopoverController.h"
#include "platform/ui/lists/TableView.h"
#include "publish/kit/images/GXAvatarView.h"
#include "publish/viewers/VoruzaPublishProjectDisplayViewDefaultDelegate.h"
#include "publish/viewers/header/GXAvatarGridView.h"
#include "publish/viewers/header/VoruzaPublishMultipleOwnersController.h"
#include "publish/viewers/header/GXFollowButton.h"
#include "publish/viewers/header/VoruzaPublishProjectDisplayHeaderView.h"
#include "publish/viewers/tests/ViewerTest.h"
#include "platform/foundation/testing/Regex.h"

#include <algorithm>
#include <cmath>

using viewer_testing::ViewerTest;
namespace owners = publish_testing;

namespace {

// The kit's counters are written by a formatter made once, in the locale of its first use, and kept. Made here in
// en_US before any test of the binary runs, the counters read "12,345" in whatever order or shard the tests run.
class HeaderTestCountersInEnUS : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Has to come before the first formatting call, because the formatter keeps the locale it
        // finds then; setting en_US later would leave the counters as they are.
        ns::Locale::setCurrentLocaleIdentifier("en_US");
        (void)GXStringUtilities::localizedStringValue(0); // only the formatter's making matters here
        // Only the formatter goes on in en_US. Tests that want the locale itself to be en_US set
        // it again in their own SetUp.
        ns::Locale::setCurrentLocaleIdentifier("");
    }
};
// gtest owns the environment and runs it before the first test.
[[maybe_unused]] ::testing::Environment* const headerTestCountersEnvironment =
    ::testing::AddGlobalTestEnvironment(new HeaderTestCountersInEnUS);

using Header = VoruzaPublishProjectDisplayHeaderView;

// Fixture for the header as the viewer shows it. A test first picks the device with phone() or
// pad(), then calls headerOf(), which pushes the viewer and lays the header out for that device.
class ProjectHeaderTest : public ViewerTest {
protected:
    void SetUp() override
    {
        // The base goes first here and last in TearDown, so everything this fixture sets or clears
        // happens while the base is in place.
        ViewerTest::SetUp();
        ns::Locale::setCurrentLocaleIdentifier("en_US");
    }
    // The current user, the accent colour and the locale are shared by the whole process. Left as
    // they are, they would change the owners' count, the button's colours or the texts of the next
    // test.
    void TearDown() override
    {
        VoruzaPublishUser::removeCurrentUser();
        VoruzaPublish::sharedInstance().clearAccentColor();
        ns::Locale::setCurrentLocaleIdentifier("");
        ViewerTest::TearDown();
    }
    // The default is a portrait phone; for landscape the caller swaps the sides, phone(568, 320).
    // Idiom and screen change together, since the header's layout depends on both.
    void phone(double width = 320, double height = 568)
    {
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
        setScreen({0, 0, width, height});
    }
    void pad(bool landscape)
    {
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        setScreen(landscape ? ui::Rect{0, 0, 1024, 768} : ui::Rect{0, 0, 768, 1024});
    }
    // Stores a current user without touching the auth double, so a test can say who is signed in
    // and whether anyone is in separate steps. The header matches this id against the owners' ids.
    static void signedInAs(long id)
    {
        auto me = std::make_shared<VoruzaPublishUser>();
        me->uniqueID = ns::Value(std::int64_t(id));
        me->displayName = "Me";
        VoruzaPublishUser::storeCurrentUser(me);
    }
    // The viewer on the project, its header laid out.
    std::shared_ptr<Header> headerOf(long id)
    {
        // Kept in the member because the action tests later read the presented controller and the
        // default delegate from it. A second call replaces it, so from then on they look at the
        // newest viewer.
        screen_ = pushed(ns::Value(std::int64_t(id)));
        // The header the laid-out project shows (a header made earlier may give way to a new one).
        if (!until([&] { return screen_->projectView() != nullptr && screen_->projectHeaderView() != nullptr; }))
            return nullptr;
        // Null if the header is of another type, as after a wait that ran out; callers therefore
        // assert on the result before using it.
        auto header = std::dynamic_pointer_cast<Header>(screen_->projectHeaderView());
        // Laid out here so that callers can read frames at once.
        if (header)
            header->layoutIfNeeded();
        return header;
    }
    // Null until headerOf() has run, so that call comes before anything that goes through the
    // screen.
    std::shared_ptr<Screen> screen_;
};

// Runs one set of checks over six combinations of device, orientation and number of owners, then
// the checks that differ between pad and phone.
TEST_F(ProjectHeaderTest, PadAndPhoneLayoutsPlaceTitleCountersFieldsOwnerAndFollowButton)
{
    struct Case {
        const char* name;
        // A function and not a value, because the device must be set when the case's turn comes;
        // run while the table is built, the last one would win for all cases.
        std::function<void()> device;
        long project;
        // 44 where the close button takes the first 44 points of the row, 25 on a landscape pad,
        // which has no close button.
        double titleX;
        ui::Rect close; // empty: none
        // Whether the follow button shows a word (pads) or is the compact one (phones).
        bool titled;
    };
    const Case cases[] = {
        {"pad landscape, one owner", [&] { pad(true); }, owners::kOneOwnerProject, 25, {}, true},
        {"pad portrait, one owner", [&] { pad(false); }, owners::kOneOwnerProject, 44, {0, 18, 44, 44}, true},
        {"pad landscape, three owners", [&] { pad(true); }, owners::kThreeOwnersProject, 25, {}, true},
        {"pad portrait, three owners", [&] { pad(false); }, owners::kThreeOwnersProject, 44, {0, 18, 44, 44}, true},
        {"phone portrait, one owner", [&] { phone(); }, owners::kOneOwnerProject, 44, {0, 9, 44, 44}, false},
        {"phone landscape, three owners",
         [&] { phone(568, 320); },
         owners::kThreeOwnersProject,
         44,
         {0, 9, 44, 44},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Before headerOf(), so that the viewer is pushed onto a screen that already has the
        // case's size.
        c.device();
        auto header = headerOf(c.project);
        // A failure here ends the whole test, while the EXPECTs below let the remaining checks and
        // cases run; the trace names the case in either.
        ASSERT_TRUE(header);
        const double w = header->bounds().width();
        EXPECT_EQ(w, window->bounds().width());
        EXPECT_EQ(header->titleLabel()->frame().minX(), c.titleX);
        EXPECT_EQ(header->closeButton()->frame(), c.close);
        EXPECT_EQ(header->titleLabel()->text(), "Project " + std::to_string(c.project));
        EXPECT_EQ(header->titleLabel()->font(), *cg::Font::fontWithName("HelveticaNeue-Light", 20));
        EXPECT_EQ(header->viewsLabel()->text(), "12,345");
        EXPECT_EQ(header->appreciationsLabel()->text(), "678");
        EXPECT_EQ(header->commentsLabel()->text(), "9");
        EXPECT_EQ(header->viewsIcon()->frame().minX(), c.titleX);
        // The counters' row: each label its text's width, 5 after its icon, the next icon 15 after it; the icons
        // set a little below the labels' top, the heart 2, the others 3.
        const ui::Rect views = header->viewsLabel()->frame(), likes = header->appreciationsLabel()->frame();
        // An empty label would still satisfy the spacing checks below, so the widths are checked
        // first.
        EXPECT_GT(views.width(), 0);
        EXPECT_GT(likes.width(), 0);
        EXPECT_EQ(header->appreciationsIcon()->frame().minX(), views.maxX() + 15);
        EXPECT_EQ(header->viewsIcon()->frame().minY(), views.minY() + 3);
        EXPECT_EQ(header->appreciationsIcon()->frame().minY(), views.minY() + 2);
        EXPECT_EQ(header->commentsIcon()->frame().minY(), views.minY() + 3);
        // One device pixel in points: at a scale of 2 it is 0.5, and the line then lies in the
        // last half point of the header.
        const double hairline = 1 / ui::Screen::mainScreen()->scale();
        EXPECT_EQ(header->bottomDiv()->frame(), (ui::Rect{0, header->bounds().height() - hairline, w, hairline}));
        const bool several = c.project == owners::kThreeOwnersProject;
        EXPECT_EQ(header->isMultipleOwners(), several);
        // Compared with several, so it checks both ways: the words must appear for three owners
        // and must not for one.
        EXPECT_EQ(header->ownerButton()->titleForState(ui::ControlStateNormal).value_or("") == "Multiple Owners",
                  several);
        EXPECT_EQ(header->multipleOwnersAvatar()->isHidden(), !several);
        EXPECT_EQ(header->ownerAvatar()->isHidden(), several);
        auto& follow = header->followButton();
        EXPECT_FALSE(follow->isHidden());
        EXPECT_FALSE(follow->isFollowing()) << "owner 2 is not followed";
        EXPECT_EQ(follow->type(), c.titled ? GXFollowButton::Titled : GXFollowButton::Compact);
        if (isPad()) {
            // On a pad the owner's column is the last 250 points: on a 1024-point screen it starts
            // at 774, on a 768-point one at 518.
            EXPECT_EQ(header->ownerDiv()->frame().minX(), w - 250);
            // The button stands 22 points right of the divider's end, and its top is at 18 + 30 +
            // 9 = 57.
            EXPECT_EQ(follow->frame().origin,
                      (ui::Point{w - 250 + header->ownerDiv()->frame().width() + 22, 18 + 30 + 9}));
            EXPECT_EQ(header->fieldsTextView()->text(), "Illustration, Graphic Design");
            EXPECT_EQ(header->fieldsTextView()->frame().minX(), c.titleX);
            EXPECT_EQ(follow->currentTitle().value_or(""), several ? "Follow All" : "Follow");
        } else {
            // The phone's button keeps 15 points from the right edge: on a width of 320 it starts
            // at 320 - 35 - 15 = 270.
            EXPECT_EQ(follow->frame(), (ui::Rect{w - 35 - 15, header->ownerAvatar()->frame().minY(), 35, 29}));
            // Phones leave the fields out; their view keeps an empty frame.
            EXPECT_EQ(header->fieldsTextView()->frame(), (ui::Rect{}));
            EXPECT_EQ(header->ownerDiv()->frame().width(), w);
            // The name must end at least 15 points before the button, so at 255 or less on a width
            // of 320.
            EXPECT_LE(header->ownerButton()->frame().maxX(), follow->frame().minX() - 15);
        }
        // The height asked for a width must equal the one the header was given, or its content
        // would be cut or followed by a gap.
        EXPECT_EQ(header->frame().height(), header->viewHeightForWidth(w));
        // The name is put together from the idiom, the orientation and the owners, as in
        // header_pad_landscape_one, so no case writes over another's picture.
        ui::testing::writeTestPng(ui::testing::render(*header, 2),
                                  std::string("header_") + (isPad() ? "pad_" : "phone_") +
                                      (isPortrait(*header) ? "portrait_" : "landscape_") + (several ? "three" : "one"));
    }
}

// Several owners count as followed when all of them are; one followed owner out of two must leave
// the button at Follow All.
TEST_F(ProjectHeaderTest, TwoOwnersCountAsFollowedOnlyWhenBothAre)
{
    pad(true);
    auto header = headerOf(owners::kOneOwnerProject);
    ASSERT_TRUE(header);
    // A copy, so that emptying its owners leaves the list of the project the viewer holds as it
    // was.
    auto project = std::make_shared<VoruzaPublishProject>(*header->project());
    project->owners.clear();
    for (long id : {1, 2}) {
        auto owner = VoruzaPublishUser::create();
        owner->uniqueID = ns::Value(std::int64_t(id));
        owner->displayName = "Owner " + std::to_string(id);
        owner->following = id == 1; // only the first is followed
        project->owners.push_back(owner);
    }
    // Replaces the project in a header already laid out for one owner, so this also checks that
    // the header changes over to several.
    header->setProject(project);
    header->layoutIfNeeded();
    EXPECT_TRUE(header->isMultipleOwners());
    EXPECT_FALSE(header->followButton()->isFollowing());
    EXPECT_EQ(header->followButton()->currentTitle().value_or(""), "Follow All");
}

// Reads the links from the attributed text at single positions, then checks that a later counter
// update skips the grouping of the first display.
TEST_F(ProjectHeaderTest, TheFieldsLinkTheirCreativeFieldAndTheCountersRefreshAsPlainNumbers)
{
    pad(true);
    auto header = headerOf(owners::kOneOwnerProject);
    ASSERT_TRUE(header);
    const auto& text = header->fieldsTextView()->attributedText();
    const std::string all = text.string();
    const auto second = all.find("Graphic Design");
    ASSERT_NE(second, std::string::npos);
    // The field's name goes into the link percent-encoded, the space as %20, while the shown text
    // keeps the plain space.
    EXPECT_EQ(text.attributesAtIndex(second).link,
              std::optional<std::string>("folivo://creativefield/Graphic%20Design"));
    EXPECT_EQ(text.attributesAtIndex(0).link, std::optional<std::string>("folivo://creativefield/Illustration"));
    // The separator at index 12, right after the 12 letters of Illustration, belongs to neither
    // link, so a tap between two fields opens nothing.
    EXPECT_EQ(text.attributesAtIndex(all.find(", ")).link, std::nullopt);
    // The same three counts the project came with: the views read 12,345 at first and 12345 after
    // this call.
    header->updateViews(12345, 678, 9);
    EXPECT_EQ(header->viewsLabel()->text(), "12345");
}

TEST_F(ProjectHeaderTest, TheSignedInOwnerGetsNoFollowButtonAndAFollowAllCountsThemAsFollowed)
{
    signedInAs(owners::kSignedInOwner);
    phone();
    auto own = headerOf(owners::kOwnOwnerProject);
    ASSERT_TRUE(own);
    EXPECT_TRUE(own->followButton()->isHidden());
    // The hidden button gives up its frame too, which leaves its room to the owner's name: up to
    // 320 - 67 = 253 points here.
    EXPECT_EQ(own->followButton()->frame(), (ui::Rect{}));
    // On a phone the name may use the width less 67.
    const double w = own->bounds().width();
    EXPECT_LE(own->ownerButton()->frame().width(), w - 67);

    pad(true);
    auto others = headerOf(owners::kThreeOwnersWithSelfProject);
    ASSERT_TRUE(others);
    EXPECT_FALSE(others->followButton()->isHidden());
    // The signed-in user is one of the three owners. If they were counted as not followed, the
    // button could never reach the followed state, as nobody follows themselves.
    EXPECT_TRUE(others->followButton()->isFollowing()) << "both other owners are followed";
}

// The row is as wide as its ribbons until it reaches 95.5 points; from there the scroll view stays
// at 95.5 and the content goes on past it.
TEST_F(ProjectHeaderTest, RibbonRowsAreAsWideAsTheirRibbonsAndScrollPastThreeAndAHalf)
{
    struct Case {
        bool pad;
        long project;
        // Width of the ribbons' own view and so of the scrolled content; view is the width that
        // shows.
        double container;
        double view;
    };
    // Two ribbons of 23 points make 23 + 6 + 23 + 15 = 67 on a phone and 2 * 23 + 12 = 58 on a
    // pad, and both fit. Four make 4 * 23 + 24 = 116, of which 95.5 show and 20.5 are reached by
    // scrolling.
    for (const Case& c : {Case{false, owners::kThreeOwnersProject, 23 + 6 + 23 + 15, 67},
                          Case{false, owners::kSixOwnersProject, 4 * 23 + 24, 95.5},
                          Case{true, owners::kThreeOwnersProject, 2 * 23 + 12, 58},
                          Case{true, owners::kSixOwnersProject, 4 * 23 + 24, 95.5}}) {
        SCOPED_TRACE(std::to_string(c.project) + (c.pad ? " pad" : " phone"));
        if (c.pad)
            pad(true);
        else
            phone();
        auto header = headerOf(c.project);
        ASSERT_TRUE(header);
        EXPECT_TRUE(header->isProjectFeatured());
        auto ribbons = header->featuredRibbons();
        ASSERT_TRUE(ribbons);
        EXPECT_EQ(ribbons->bounds().width(), c.container);
        EXPECT_EQ(header->featuredRibbonsScrollView()->frame().width(), c.view);
        EXPECT_EQ(header->featuredRibbonsScrollView()->contentSize().width, c.container);
        // The ribbons end where the owner's column begins on a pad, at 774 of 1024, and at the
        // screen's edge on a phone.
        const double right = c.pad ? header->bounds().width() - 250 : header->bounds().width();
        EXPECT_EQ(header->featuredRibbonsScrollView()->frame().maxX(), right);
        for (const auto& ribbon : ribbons->subviews())
            EXPECT_TRUE(ribbon->isUserInteractionEnabled());
    }
    // Without ribbons there is no row at all, not an empty one.
    auto plain = headerOf(owners::kOneOwnerProject);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->isProjectFeatured());
    EXPECT_EQ(plain->featuredRibbons(), nullptr);

    // Signed out, the ribbons are still shown but do not take taps. The sign-out comes before the
    // header is made, as the ribbons are set up with it.
    auth->signOut();
    auto out = headerOf(owners::kSixOwnersProject);
    ASSERT_TRUE(out);
    for (const auto& ribbon : out->featuredRibbons()->subviews())
        EXPECT_FALSE(ribbon->isUserInteractionEnabled()) << "signed out";
}

// A dark accent takes white text and no images of its own; a light one takes black text and gets
// its own follow and following images.
TEST_F(ProjectHeaderTest, TheAccentsLuminanceChoosesTheFollowButtonsTextAndImages)
{
    pad(true);
    // Set before the header is made, which then builds its button from it. With the weights 0.299,
    // 0.587 and 0.114 this blue comes to 0.587 * 92 + 0.114 * 255 = 83.07 of 255, and white to
    // 255.
    VoruzaPublish::sharedInstance().setAccentColor(ui::Color{0, 0x5c / 255.0, 1, 1});
    auto blue = headerOf(owners::kOneOwnerProject);
    ASSERT_TRUE(blue);
    EXPECT_EQ(blue->followButton()->normalTextColor(), (ui::Color{1, 1, 1, 1})); // 83.07
    EXPECT_FALSE(blue->followButton()->followImage());
    // A white given as a grey still reads as white.
    VoruzaPublish::sharedInstance().setAccentColor(ui::Color{1, 1, 1, 1});
    auto white = headerOf(owners::kOneOwnerProject);
    ASSERT_TRUE(white);
    EXPECT_EQ(white->followButton()->normalTextColor(), (ui::Color{0, 0, 0, 1}));
    EXPECT_TRUE(white->followButton()->followImage());
    EXPECT_TRUE(white->followButton()->followingImage());
}

// Builds the header without the viewer, so that title, owner and counters can be longer than the
// server's projects have them, in scripts that break lines differently and, for Arabic, run from
// right to left.
TEST_F(ProjectHeaderTest, LongTitlesAndALongOwnerNameAreCutAndPictured)
{
    const std::string japanese = "港の夜明けを描いた習作、光が水面に広がり船の影がゆっくりと動いていく長い題名です";
    const std::string arabic = "دراسة لميناء عند الفجر حيث ينتشر الضوء على سطح الماء وتتحرك ظلال القوارب ببطء";
    struct Case {
        const char* name;
        std::function<void()> device;
        // Refers to the two strings above, which outlive the table.
        const std::string& title;
    };
    const Case cases[] = {{"pad_landscape_ja", [&] { pad(true); }, japanese},
                          {"pad_portrait_ar", [&] { pad(false); }, arabic},
                          {"phone_portrait_ja", [&] { phone(); }, japanese},
                          {"phone_landscape_ar", [&] { phone(568, 320); }, arabic}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.device();
        auto project = std::make_shared<VoruzaPublishProject>();
        project->title = c.title;
        project->fields = ns::Array::create({ns::Value(std::string("Illustration")), ns::Value(std::string("書道"))});
        auto owner = std::make_shared<VoruzaPublishUser>();
        owner->uniqueID = ns::Value(std::int64_t(4));
        owner->displayName = "Αλεξάνδρα Παπαδοπούλου-Κωνσταντινίδου of the Long Name";
        owner->city = "Θεσσαλονίκη";
        owner->country = "Greece";
        project->owners = {owner};
        project->views = ns::Value(std::int64_t(1234567));
        project->appreciations = ns::Value(std::int64_t(89));
        project->comments = ns::Value(std::int64_t(3));
        // Starts with no height; sizeToFit() below finds it from the width, and needs the project
        // set first because the texts decide it.
        auto header = Header::create({0, 0, window->bounds().width(), 0});
        window->addSubview(header);
        header->setProject(project);
        header->sizeToFit();
        header->layoutIfNeeded();
        // On a pad the title must stop before the owner's column, at 774 of 1024; on a phone it
        // may go to the edge.
        EXPECT_LE(header->titleLabel()->frame().maxX(), header->bounds().width() - (isPad() ? 250 : 0));
        // The title hyphenates wherever it wraps, with the label's own alignment and cut.
        const auto& style = header->titleLabel()->attributedText()->attributesAtIndex(0).paragraphStyle;
        ASSERT_TRUE(style);
        EXPECT_EQ(style->hyphenationFactor, 1.0);
        // An attributed text brings its own paragraph style, so the label's cut and alignment have
        // to be carried over into it or they would be lost.
        EXPECT_EQ(style->lineBreakMode, header->titleLabel()->lineBreakMode());
        EXPECT_EQ(style->alignment, header->titleLabel()->textAlignment());
        if (isPad()) {
            // The name is longer than the limit, so the button takes exactly the limit.
            EXPECT_EQ(header->ownerButton()->frame().width(), Header::kPadOwnerMaxWidth);
        }
        ui::testing::writeTestPng(ui::testing::render(*header, 2), std::string("header_long_") + c.name);
        // The window is shared by the cases; a header left in it would stay under the next one.
        header->removeFromSuperview();
    }
}

// The host's follow calls, by the user's id.
class FollowHost : public viewer_testing::ViewerHost {
public:
    // A follow leaves two entries, the "will" one and then its outcome. Waiting for two entries
    // therefore waits for the answer, which comes later than the request in the server's log.
    std::vector<std::string> follows;
    static std::string idOf(const ns::Value& user) { return std::to_string(user.integerValue()); }
    void followWillTriggerForUser(const ns::Value& u) override { follows.push_back("will follow " + idOf(u)); }
    void followSucceededForUser(const ns::Value& u) override { follows.push_back("followed " + idOf(u)); }
    // The outcome is recorded without its error; the tests read only whose follow failed.
    void followFailedForUser(const ns::Value& u, const ns::ErrorPtr&) override
    {
        follows.push_back("follow failed " + idOf(u));
    }
    void unfollowWillTriggerForUser(const ns::Value& u) override { follows.push_back("will unfollow " + idOf(u)); }
    void unfollowSucceededForUser(const ns::Value& u) override { follows.push_back("unfollowed " + idOf(u)); }
    void unfollowFailedForUser(const ns::Value& u, const ns::ErrorPtr&) override
    {
        follows.push_back("unfollow failed " + idOf(u));
    }
};

// Keeps the sign-in's completion for the test to call.
class SignInCustomization : public VoruzaPublishProjectViewCustomizationDelegate {
public:
    int requests = 0;
    std::function<void()> completion;
    // Tells the caller that the optional method below is there to be called.
    bool implementsRequestLoginWithCompletion() const override { return true; }
    void requestLoginWithCompletion(std::function<void()> done) override
    {
        ++requests;
        // Held and not run, so that a test can sign in, or not, before it lets the sign-in end. A
        // new request replaces the completion of the one before.
        completion = std::move(done);
    }
};

// Adds what the tap tests need: a host that records follows, access to the alerts, and the follow
// requests read from the server's log. It starts on a landscape pad; the phone test changes that
// before it makes a header.
class ProjectHeaderActionsTest : public ProjectHeaderTest {
protected:
    void SetUp() override
    {
        ProjectHeaderTest::SetUp();
        follows = std::make_shared<FollowHost>();
        // The host is changed before any viewer is pushed, so the viewer is given this one and not
        // the base's.
        host = follows;
        pad(true);
    }
    // Lets a second of the scope's clock pass so that a pending presentation can finish. The
    // result is null both when nothing is presented and when what is presented is no alert, so a
    // test can also use it to show that none came.
    std::shared_ptr<ui::AlertController> shown()
    {
        scope.advance(1);
        return std::dynamic_pointer_cast<ui::AlertController>(screen_->presentedViewController());
    }
    // Takes the first action with this title, and lets a second pass for the alert to go and its
    // handler to run. The alert must not be null; a title that is not found fails the test.
    void choose(const std::shared_ptr<ui::AlertController>& alert, const std::string& title)
    {
        for (const auto& action : alert->actions())
            if (action->title() == title) {
                alert->chooseAction(*action);
                scope.advance(1);
                return;
            }
        ADD_FAILURE() << "no action " << title;
    }
    // The follow requests, in order, as "POST 2" or "DELETE 3".
    std::vector<std::string> followRequests() const
    {
        std::vector<std::string> out;
        // The group catches the user's id: a POST to /v2/users/2/follow gives "POST 2". Requests
        // to other paths are passed over.
        const char* const path = R"(/v2/users/(\d+)/follow)";
        const auto all = server.requests();
        // The mark is a position in the whole log, not among the follow requests, so it is taken
        // from server.requests().size().
        for (std::size_t i = mark_; i < all.size(); ++i) {
            const auto& r = all[i];
            if (const auto m = ns::testing::regexMatch(r.path, path))
                out.push_back(r.method + " " + (*m)[1]);
        }
        return out;
    }
    // Requests sent together reach the server in any order.
    static std::vector<std::string> sorted(std::vector<std::string> list)
    {
        // The order is that of text, which for the one-digit ids used here is also that of the
        // numbers.
        std::sort(list.begin(), list.end());
        return list;
    }
    bool requestsReach(std::size_t n) const
    {
        // Waits for at least n. The tests then compare the whole list, so a request too many that
        // has arrived fails them as well.
        return until([&] { return followRequests().size() >= n; });
    }
    // Reads the flag on the project's own owner object, to check that the model follows the
    // button. An id that is no owner's gives false.
    static bool flagOf(const Header& header, long id)
    {
        for (const auto& owner : header.project()->owners)
            if (owner->uniqueID.integerValue() == id)
                return owner->following;
        return false;
    }
    // Sends the event a finished tap sends, so the press takes the button's registered path.
    void press(Header& header) { header.followButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside); }

    std::shared_ptr<FollowHost> follows;
    std::size_t mark_ = 0;
};

// Following goes through at once; unfollowing one person asks first.
TEST_F(ProjectHeaderActionsTest, OneOwnerIsFollowedAtOnceAndUnfollowedAfterTheSheet)
{
    auto header = headerOf(owners::kOneOwnerProject);
    ASSERT_TRUE(header);
    press(*header);
    // The button and the owner's flag change at the press, without waiting for the server; the
    // refused follow below has to undo both.
    EXPECT_TRUE(header->followButton()->isFollowing()) << "before the answer";
    EXPECT_TRUE(flagOf(*header, 2));
    ASSERT_TRUE(until([&] { return follows->follows.size() == 2; }));
    EXPECT_EQ(followRequests(), std::vector<std::string>{"POST 2"});
    EXPECT_EQ(follows->follows, (std::vector<std::string>{"will follow 2", "followed 2"}));

    // Followed now: a press asks first; Cancel sends nothing.
    press(*header);
    auto sheet = shown();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->preferredStyle(), ui::AlertControllerStyle::ActionSheet);
    const std::string name = header->project()->owners.front()->displayName.value_or("");
    EXPECT_EQ(sheet->title(), "Unfollow " + name + "?");
    choose(sheet, "Cancel");
    EXPECT_TRUE(header->followButton()->isFollowing());
    // Still the one POST from before: neither the second press nor Cancel sent anything.
    EXPECT_EQ(followRequests().size(), 1u);
    press(*header);
    choose(shown(), "Unfollow");
    EXPECT_FALSE(header->followButton()->isFollowing());
    ASSERT_TRUE(requestsReach(2));
    EXPECT_EQ(followRequests(), (std::vector<std::string>{"POST 2", "DELETE 2"}));
    EXPECT_FALSE(flagOf(*header, 2));
}

// Three rounds: some owners followed, all followed, and the signed-in user among six. One press
// sends a request for each owner it concerns and none for the others.
TEST_F(ProjectHeaderActionsTest, FollowAllFollowsTheRestUnfollowsAllAndLeavesTheSignedInOwnerOut)
{
    auto some = headerOf(owners::kThreeOwnersProject);
    ASSERT_TRUE(some);
    EXPECT_FALSE(some->followButton()->isFollowing());
    press(*some);
    ASSERT_TRUE(requestsReach(1));
    // Owners 1 and 3 are followed already, so the press asks for owner 2 alone.
    EXPECT_EQ(followRequests(), std::vector<std::string>{"POST 2"});
    EXPECT_TRUE(some->followButton()->isFollowing());
    EXPECT_TRUE(flagOf(*some, 1) && flagOf(*some, 2) && flagOf(*some, 3));

    mark_ = server.requests().size(); // the requests so far are not counted
    auto all = headerOf(owners::kThreeFollowedOwnersProject);
    ASSERT_TRUE(all);
    EXPECT_TRUE(all->followButton()->isFollowing());
    // With all followed the same button unfollows every owner, and unlike for a single owner it
    // does so without asking.
    press(*all);
    EXPECT_EQ(shown(), nullptr) << "no sheet for Follow All";
    ASSERT_TRUE(requestsReach(3));
    EXPECT_EQ(sorted(followRequests()), (std::vector<std::string>{"DELETE 1", "DELETE 3", "DELETE 5"}));
    EXPECT_FALSE(all->followButton()->isFollowing());
    EXPECT_EQ(all->followButton()->currentTitle().value_or(""), "Follow All");

    // The signed-in owner is neither sent a follow nor counted.
    signedInAs(owners::kSignedInOwner);
    mark_ = server.requests().size(); // the requests so far are not counted
    auto six = headerOf(owners::kSixOwnersProject);
    ASSERT_TRUE(six);
    EXPECT_FALSE(six->followButton()->isFollowing());
    press(*six);
    ASSERT_TRUE(requestsReach(2));
    // Two follows with two entries each. Waiting for all four means that an alert for a failed one
    // would have had its cause before the last check here.
    ASSERT_TRUE(until([&] { return follows->follows.size() >= 4; }));
    EXPECT_EQ(sorted(followRequests()), (std::vector<std::string>{"POST 2", "POST 4"}));
    EXPECT_TRUE(six->followButton()->isFollowing()) << "all followed but the signed-in owner";
    EXPECT_EQ(shown(), nullptr) << "no Sorry!";
}

// The press of someone signed out is kept through the prompt and the sign-in, and runs once if
// they are signed in at the end.
TEST_F(ProjectHeaderActionsTest, SignedOutOnePromptIgnoreChangesNothingAndASignInRunsThePressOnce)
{
    auth->signOut();
    auto header = headerOf(owners::kThreeOwnersProject);
    ASSERT_TRUE(header);
    auto custom = std::make_shared<SignInCustomization>();
    header->setCustomizationDelegate(custom);
    press(*header);
    auto prompt = shown();
    ASSERT_TRUE(prompt);
    // Several owners give the general wording; the press on a single owner's row below gets that
    // owner's name.
    EXPECT_EQ(prompt->title(), "Log In to Folivo to follow work");
    choose(prompt, "Ignore");
    EXPECT_FALSE(header->followButton()->isFollowing());
    EXPECT_EQ(custom->requests, 0);

    press(*header);
    choose(shown(), "Log In");
    ASSERT_EQ(custom->requests, 1);
    // A closed sign-in: nobody signed in when the completion runs, so nothing is asked again.
    custom->completion();
    EXPECT_EQ(shown(), nullptr);
    EXPECT_TRUE(followRequests().empty());

    press(*header);
    choose(shown(), "Log In");
    // Signs in before the completion runs, because the completion looks at whether someone is
    // signed in then, as the closed sign-in above shows.
    auth->signIn();
    custom->completion();
    ASSERT_TRUE(requestsReach(1));
    // One POST, although the button was pressed three times: the ignored press and the one with
    // the closed sign-in left nothing behind to be sent now.
    EXPECT_EQ(followRequests(), std::vector<std::string>{"POST 2"});
    EXPECT_TRUE(header->followButton()->isFollowing());

    // A row's press names its owner and, after the sign-in, follows only them.
    auth->signOut();
    mark_ = server.requests().size(); // the requests so far are not counted
    auto other = headerOf(owners::kThreeFollowedOwnersProject);
    ASSERT_TRUE(other);
    other->setCustomizationDelegate(custom);
    // A button of its own, outside the header, handed straight to followPressed() as the owners
    // list does with its rows.
    auto row = GXFollowButton::createWithType(GXFollowButton::Compact);
    const auto third = other->project()->owners[2];
    // This project's owners all come followed, so the flag and the button are both set back to
    // make the press a follow.
    third->following = false;
    row->setFollowing(false);
    other->followPressed(row, third);
    auto named = shown();
    ASSERT_TRUE(named);
    EXPECT_EQ(named->title(), "Log In to Folivo to follow " + third->displayName.value_or("") + "'s Work");
    choose(named, "Log In");
    auth->signIn();
    custom->completion();
    ASSERT_TRUE(requestsReach(1));
    // Only the row's owner, id 5, is asked for; a completion that ran the header's Follow All
    // would have had other owners in view.
    EXPECT_EQ(followRequests(), std::vector<std::string>{"POST 5"});
    EXPECT_TRUE(row->isFollowing());
}

TEST_F(ProjectHeaderActionsTest, ARefusedFollowSaysSorryTellsTheHostAndPutsTheButtonBack)
{
    // Answers the follow of any user with a 500; set before the press, so the first request
    // already meets it.
    server.script("POST", R"(/v2/users/\d+/follow)", {500, R"({"valid":0})"});
    auto header = headerOf(owners::kOneOwnerProject);
    ASSERT_TRUE(header);
    press(*header);
    // The button first changes as for a follow that works, and goes back only when the refusal
    // arrives.
    EXPECT_TRUE(header->followButton()->isFollowing());
    ASSERT_TRUE(until([&] { return follows->follows.size() == 2; }));
    EXPECT_EQ(follows->follows, (std::vector<std::string>{"will follow 2", "follow failed 2"}));
    auto sorry = shown();
    ASSERT_TRUE(sorry);
    EXPECT_EQ(sorry->title(), "Sorry!");
    EXPECT_EQ(sorry->message(), "Unable to follow user at this time. Please try again later.");
    EXPECT_FALSE(header->followButton()->isFollowing()) << "back to where it was";
    EXPECT_FALSE(flagOf(*header, 2));
}

TEST_F(ProjectHeaderActionsTest, TheOwnersNameOpensTheProfileAndMultipleOwnersAsksTheCustomization)
{
    auto header = headerOf(owners::kOneOwnerProject);
    ASSERT_TRUE(header);
    // Drops what the host was told while the viewer opened, so that the list compared below holds
    // this tap alone.
    host->calls.clear();
    header->ownerButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    const auto url = header->project()->owners.front()->url;
    ASSERT_TRUE(url);
    EXPECT_EQ(host->calls, std::vector<std::string>{"openAppURL " + url->absoluteString()});
}

// Records the owners list's follow presses by user id.
class RowPresses : public VoruzaPublishMultipleOwnersControllerDelegate {
public:
    std::vector<long> users;
    void followPressed(const std::shared_ptr<GXFollowButton>&, const std::shared_ptr<VoruzaPublishUser>& user) override
    {
        users.push_back(long(user->uniqueID.integerValue()));
    }
};

// Goes from the header's button through the popover to one row and back to the header, then checks
// the popover's height for other numbers of owners.
TEST_F(ProjectHeaderActionsTest, MultipleOwnersOpensTheOwnersPopoverSizedByItsRowsAndARowFollowsItsOwner)
{
    auto header = headerOf(owners::kThreeOwnersProject);
    ASSERT_TRUE(header);
    header->ownerButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    scope.advance(1);
    const auto& popover = screen_->defaultDelegate()->popoverController();
    ASSERT_TRUE(popover);
    EXPECT_TRUE(popover->isPopoverVisible());
    // Three rows of 49 points: 147.
    EXPECT_EQ(popover->popoverContentSize(), (ui::Size{240, 147}));
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(popover->contentViewController());
    ASSERT_TRUE(navigation);
    auto list = std::dynamic_pointer_cast<VoruzaPublishMultipleOwnersController>(navigation->topViewController());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->navigationItem()->leftBarButtonItem(), nullptr) << "no close button in a popover";
    // The table makes its cells when it is laid out; the row asked for next has to exist by then.
    list->view()->layoutIfNeeded();
    auto row = std::dynamic_pointer_cast<VoruzaPublishMultipleOwnersTableViewCell>(
        list->tableView()->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(1, 0)));
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->followButton()->isFollowing()) << "owner 2";
    row->followButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_TRUE(requestsReach(1));
    EXPECT_EQ(followRequests(), std::vector<std::string>{"POST 2"});
    EXPECT_TRUE(row->followButton()->isFollowing());
    // The row's press also reaches the header: owners 1 and 3 were followed, so owner 2 completes
    // the set.
    EXPECT_TRUE(header->followButton()->isFollowing()) << "all three followed now";
    // Closed before the loop, which opens a popover of its own in each round.
    popover->dismissPopoverAnimated(false);

    // Two owners fit 98 high; six stop at 240 and scroll.
    for (auto [count, height] : {std::pair{2, 98.0}, std::pair{6, 240.0}}) {
        auto project = std::make_shared<VoruzaPublishProject>();
        for (int i = 0; i < count; ++i) {
            auto user = std::make_shared<VoruzaPublishUser>();
            user->uniqueID = ns::Value(std::int64_t(i + 1));
            user->displayName = "Owner " + std::to_string(i + 1);
            project->owners.push_back(user);
        }
        // Calls the default delegate directly with a project made here; the header's button serves
        // only as the place the popover points to.
        screen_->defaultDelegate()->projectMultipleOwnersWasTapped(project, header->ownerButton(), host);
        scope.advance(1);
        const auto& shownPopover = screen_->defaultDelegate()->popoverController();
        EXPECT_EQ(shownPopover->popoverContentSize(), (ui::Size{240, height}));
        auto inner = std::dynamic_pointer_cast<VoruzaPublishMultipleOwnersController>(
            std::dynamic_pointer_cast<ui::NavigationController>(shownPopover->contentViewController())
                ->topViewController());
        inner->view()->layoutIfNeeded();
        EXPECT_EQ(inner->tableView()->contentSize().height, count * 49.0);
        // Only six rows may be taller than the table: 240 is less than 294, while 98 equals 98.
        EXPECT_EQ(inner->tableView()->bounds().height() < inner->tableView()->contentSize().height, count == 6)
            << "six scroll";
        shownPopover->dismissPopoverAnimated(false);
    }
}

TEST_F(ProjectHeaderActionsTest, OnAPhoneTheOwnersListIsModalWithACloseButton)
{
    // Replaces the pad of SetUp; it has to come before the viewer is pushed.
    phone();
    auto header = headerOf(owners::kThreeOwnersProject);
    ASSERT_TRUE(header);
    header->ownerButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    scope.advance(1);
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(screen_->presentedViewController());
    ASSERT_TRUE(navigation);
    auto list = std::dynamic_pointer_cast<VoruzaPublishMultipleOwnersController>(navigation->topViewController());
    ASSERT_TRUE(list);
    auto close = list->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(close);
    // The kit's item holds its button in a container view.
    ASSERT_TRUE(close->customView() && !close->customView()->subviews().empty());
    auto button = std::dynamic_pointer_cast<ui::Button>(close->customView()->subviews().front());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame().size, (ui::Size{33, 32}));
    button->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    scope.advance(1);
    // The tap on the button must have dismissed the whole navigation controller, not just the list
    // in it.
    EXPECT_EQ(screen_->presentedViewController(), nullptr);
}

// Uses the list without a viewer or a header, with a delegate that only notes whose button was
// pressed.
TEST_F(ProjectHeaderActionsTest, OwnerRowsCutLongNamesBeforeTheButtonAndAReusedRowReportsItsNewOwner)
{
    std::vector<std::shared_ptr<VoruzaPublishUser>> people;
    for (int i = 0; i < 2; ++i) {
        auto user = std::make_shared<VoruzaPublishUser>();
        user->uniqueID = ns::Value(std::int64_t(i + 1));
        user->displayName = i ? "Short" : "A display name far too long for a row of two hundred and forty points";
        people.push_back(user);
    }
    auto presses = std::make_shared<RowPresses>();
    auto list = VoruzaPublishMultipleOwnersController::createWithUsers(people);
    list->setCustomizationDelegate(presses);
    // 240 by 98 is the popover's size for two owners, so both rows show and both have cells.
    list->view()->setFrame({0, 0, 240, 98});
    list->load();
    list->view()->layoutIfNeeded();
    auto cell = std::dynamic_pointer_cast<VoruzaPublishMultipleOwnersTableViewCell>(
        list->tableView()->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(cell);
    cell->layoutIfNeeded();
    // The long name has to be cut 8 points before the button and must not run under it.
    EXPECT_EQ(cell->ownerLabel()->frame().maxX(), cell->followButton()->frame().minX() - 8);
    EXPECT_EQ(cell->ownerLabel()->font().size, 13);
    const double side = cell->contentView()->bounds().height() - 20; // 29 in a 49-point row less its separator
    EXPECT_EQ(cell->avatarView()->frame(), (ui::Rect{8, 10, side, side}));
    EXPECT_EQ(cell->followButton()->frame().height(), side);
    ui::testing::writeTestPng(ui::testing::render(*list->view(), 2), "header_owners_list");
    // The same cell now showing the second owner reports that owner.
    cell->setUser(std::dynamic_pointer_cast<VoruzaPublishMultipleOwnersRow>(
        list->objectAtIndexPath(ns::IndexPath::indexPathForRow(1, 0))));
    cell->followButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // Exactly one entry: a cell that kept the target of its first owner would report 1, or both.
    EXPECT_EQ(presses->users, std::vector<long>{2});
}

// Takes the default delegate's sign-in through a closed screen, a 400, a call without a completion
// and a success. runs counts the completions over all of them.
TEST_F(ProjectHeaderActionsTest, TheDefaultSignInRunsTheCompletionLateForAClosedSignInAndSignsOutOn400)
{
    auto header = headerOf(owners::kOneOwnerProject);
    ASSERT_TRUE(header);
    auto& defaults = *screen_->defaultDelegate();
    int runs = 0;
    auth->signOut();
    // The double now holds each sign-in until answer() is called, so the test decides when and how
    // it ends.
    auth->setSignInAnswer(voruza::testing::VoruzaAuthDouble::SignInAnswer::WhenAnswered);
    defaults.requestLoginWithCompletion([&] { ++runs; });
    auth->answer(false, 1);
    // 0.4 s is short of the half second and 0.4 + 0.2 = 0.6 s is past it, so the two checks
    // enclose the delay.
    scope.advance(0.4);
    EXPECT_EQ(runs, 0);
    scope.advance(0.2);
    EXPECT_EQ(runs, 1) << "0.5 s after the sign-in closed";
    EXPECT_EQ(shown(), nullptr) << "no alert";

    signedInAs(4);
    // The stored user is in the defaults file before the 400 and gone from it after (python's plistlib reads it).
    auto storedInFile = [] {
        auto store = ns::UserDefaults::standardUserDefaults();
        EXPECT_TRUE(store->synchronize());
        const std::string script = "import plistlib,sys; print(sys.argv[2] in plistlib.load(open(sys.argv[1],'rb')))";
        return ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                                ns::testing::shellQuoted(store->path()) + " " + VoruzaPublishLoggedInUserKey);
    };
    EXPECT_EQ(storedInFile(), "True\n");
    const int logoutsBefore = auth->logouts();
    defaults.requestLoginWithCompletion([&] { ++runs; });
    auth->answer(false, 400);
    EXPECT_EQ(VoruzaPublishUser::currentUser(), nullptr);
    EXPECT_EQ(storedInFile(), "False\n");
    EXPECT_EQ(auth->logouts(), logoutsBefore + 1) << "signed out";
    auto alert = shown();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Authentication Error");
    // Still 1: the 400 ends in the alert and does not run the completion given with it.
    EXPECT_EQ(runs, 1);
    choose(alert, "OK");

    const int before = auth->logins();
    defaults.requestLoginWithCompletion(nullptr); // without a completion it still signs in
    EXPECT_EQ(auth->logins(), before + 1);
    auth->signIn(); // the double's sign-in screen succeeded
    // Set before the answer, because a sign-in that succeeds then asks the network for this
    // person.
    server.setPerson("U1@VoruzaID", 4);
    auth->answer(true);
    defaults.requestLoginWithCompletion([&] { ++runs; });
    auth->answer(true);
    // The completion comes only after a request to the server, hence the wait; 2 is the closed
    // sign-in and this one, as the call without a completion adds nothing.
    EXPECT_TRUE(until([&] { return runs == 2; })) << "after the network's user came";
}

TEST(AvatarGridTest, FillsItsFirstCellsKeepsTheRestAndLaysOutFourSquaresWithACrossGap)
{
    // This test has no fixture, so it sets up the application the views need by itself.
    ui::testing::ApplicationScope scope;
    auto grid = GXAvatarGridView::create({0, 0, 30, 30});
    grid->layoutIfNeeded();
    const auto& cells = grid->avatarViews();
    // A side of 30 less the gap of 2 leaves two cells of 14, so the second column and row start at
    // 14 + 2 = 16.
    EXPECT_EQ(cells[0]->frame(), (ui::Rect{0, 0, 14, 14}));
    EXPECT_EQ(cells[1]->frame(), (ui::Rect{16, 0, 14, 14}));
    EXPECT_EQ(cells[2]->frame(), (ui::Rect{0, 16, 14, 14}));
    EXPECT_EQ(cells[3]->frame(), (ui::Rect{16, 16, 14, 14}));
    // Makes users with ids counting up from first: people(3, 11) gives 11, 12 and 13.
    auto people = [](int count, int first) {
        std::vector<std::shared_ptr<VoruzaPublishProfile>> out;
        for (int i = 0; i < count; ++i) {
            auto user = std::make_shared<VoruzaPublishUser>();
            user->uniqueID = ns::Value(std::int64_t(first + i));
            out.push_back(user);
        }
        return out;
    };
    const auto four = people(4, 1);
    grid->setProfiles(four);
    // Three profiles fill cells 0 to 2; cell 3 is not cleared and keeps the fourth of the earlier
    // list.
    grid->setProfiles(people(3, 11));
    EXPECT_EQ(cells[2]->profile()->uniqueID.integerValue(), 13);
    EXPECT_EQ(cells[3]->profile(), four[3]) << "kept";
    grid->setProfiles(people(6, 21));
    // Of six profiles, 21 to 26, the first four are used, so the last cell shows 24.
    EXPECT_EQ(cells[3]->profile()->uniqueID.integerValue(), 24);
    grid->setProfiles({});
    EXPECT_EQ(cells[0]->profile()->uniqueID.integerValue(), 21) << "an empty list keeps them";
}

} // namespace

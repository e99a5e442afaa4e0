/*
 * Builds the three coaching cards and checks their geometry, the order of their subviews and what
 * their buttons set off. A table of cases drives the checks shared by all three, and function
 * pointers reach what differs between them. The fixture makes a recording host the current one,
 * and the test's own blocks write to that host's log. One list therefore holds host calls and
 * callbacks in the order they happened.
 */
#include "app/organizer/coaching/CoachingBrushesView.h"
#include "app/organizer/coaching/CoachingProjectView.h"
#include "app/organizer/coaching/CoachingWIPView.h"

#include "analytics/testing/RVQMobileRecorder.h"
#include "app/analytics/AnalyticConstants.h"
#include "app/analytics/AnalyticService.h"
#include "app/core/base/testing/RecordingRootViewHost.h"
#include "app/model/ViewConstants.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/AppConfiguration.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/foundation/testing/ConfigurationFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class CoachingCardsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The bundled faces, so that the cards' texts measure the same everywhere.
        cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
        // The hideModalView that a card's button causes is looked for in this host's log, so the
        // host must be current before a card is shown.
        RootViewHost::setCurrent(root);
        root->onModalClose = nullptr;
    }
    // The current host is static state; clearing it keeps this test's host from reaching the next
    // one.
    void TearDown() override { RootViewHost::setCurrent({}); }

    // Shown as the callers show them: the continuation and the close block both report.
    void show(const std::shared_ptr<CoachingCardView>& card)
    {
        // The two blocks log different words, so a test can tell which of them ran first.
        card->setOnContinue([this] { root->log.push_back("onContinue"); });
        root->showModalView(card, true, [this] { root->log.push_back("onClose"); });
    }

    // Declared before root, so the application scope is set up first and outlives the fixture's
    // own hold on the host.
    ui::testing::ApplicationScope app;
    std::shared_ptr<RecordingRootViewHost> root = std::make_shared<RecordingRootViewHost>();
};

// What differs from card to card. The entries are lambdas without captures, which is what lets
// them convert to plain function pointers.
struct CardCase {
    const char* name;
    std::shared_ptr<CoachingCardView> (*make)();
    // The bottom of the element the heading hangs under, and the gap.
    double (*anchorMaxY)(const CoachingCardView&);
    double gap;
    // True when the heading's first character carries a foreground colour, which must then be the
    // tour heading colour; false when it must carry none.
    bool headingColoured;
};

// Each anchorMaxY casts to its own card type without a check, so it may only be given a card from
// the make of the same entry.
const CardCase kCards[] = {
    {"coaching_project_card",
     [] { return std::shared_ptr<CoachingCardView>(CoachingProjectView::coachingProjectView()); },
     [](const CoachingCardView& card) {
         return static_cast<const CoachingProjectView&>(card).folivoImageView()->frame().maxY();
     },
     40, true},
    {"coaching_wip_card", [] { return std::shared_ptr<CoachingCardView>(CoachingWIPView::coachingWIPView()); },
     [](const CoachingCardView& card) {
         return static_cast<const CoachingWIPView&>(card).commentsImageView()->frame().maxY();
     },
     10, false},
    {"coaching_brushes_card",
     [] { return std::shared_ptr<CoachingCardView>(CoachingBrushesView::coachingBrushesView()); },
     [](const CoachingCardView& card) {
         return static_cast<const CoachingBrushesView&>(card).appStoreButton()->frame().maxY();
     },
     40, true},
};

TEST_F(CoachingCardsTest, EachCardIsLaidOutUnderItsTopPartAndDrawn)
{
    for (const CardCase& c : kCards) {
        SCOPED_TRACE(c.name);
        auto card = c.make();
        EXPECT_EQ(card->frame(), (ui::Rect{0, 0, 600, 680}));
        // Top part, second element(s), heading, description, divider, continue button.
        const auto subviews = card->subviews();
        // Stops the test on a shorter list, where counting back four from the end could leave the
        // vector. Six is the top part, at least one second element and the four compared next.
        ASSERT_GE(subviews.size(), 6u);
        // Taken from the end because the cards may have different numbers of elements above the
        // heading. The pointers are compared, so these must be the very views the accessors
        // return, in this order.
        const std::vector<std::shared_ptr<ui::View>> tail(subviews.end() - 4, subviews.end());
        EXPECT_EQ(tail, (std::vector<std::shared_ptr<ui::View>>{card->headingLabel(), card->descriptionLabel(),
                                                                card->divider(), card->continueButton()}));
        EXPECT_EQ(card->headingLabel()->frame().minY(), c.anchorMaxY(*card) + c.gap);
        EXPECT_EQ(card->descriptionLabel()->frame().minY(), card->headingLabel()->frame().maxY() + 8);
        // The divider begins at 605, so the description may touch it but not run under it.
        EXPECT_LE(card->descriptionLabel()->frame().maxY(), 605);
        for (const auto& label : {card->headingLabel(), card->descriptionLabel()}) {
            const ui::Rect frame = label->frame();
            // Centred in the 600 wide card and rounded down to a whole coordinate: a width of 301
            // gives 149.5 and so 149.
            EXPECT_EQ(frame.minX(), std::floor(float((600 - frame.width()) / 2)));
            EXPECT_GT(frame.width(), 0);
            EXPECT_LE(frame.width(), 535);
        }
        EXPECT_EQ(card->divider()->frame(), (ui::Rect{0, 605, 600, ViewConstants::dividerSize()}));
        // Divider and button share the top edge at 605, and 605 + 75 = 680 takes the button to the
        // card's bottom.
        EXPECT_EQ(card->continueButton()->frame(), (ui::Rect{0, 605, 600, 75}));
        const auto colour = card->headingLabel()->attributedText()->attributesAtIndex(0).foregroundColor;
        EXPECT_EQ(colour.has_value(), c.headingColoured);
        if (colour) {
            EXPECT_EQ(*colour, ViewConstants::tourHeadingColor());
        }

        // Laid out as the overlay's window would before it draws.
        card->layoutIfNeeded();
        card->continueButton()->layoutIfNeeded();
        // Rendering and writing happen only when the variable is set; otherwise the test ends with
        // the layout.
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*card->layer(), 1),
                               (fs::path(out) / (std::string(c.name) + ".png")).string(), cg::ImageType::PNG);
    }
}

TEST_F(CoachingCardsTest, TheTopPartsOfTheProjectAndBrushCards)
{
    auto project = CoachingProjectView::coachingProjectView();
    const ui::Rect grid = project->gridImageView()->frame();
    EXPECT_EQ(grid.height(), 374);
    // The same centring with rounding down as for the labels, here for the grid picture.
    EXPECT_EQ(grid.minX(), std::floor(float((600 - grid.width()) / 2)));
    // The three badges straddle the grid's bottom edge, 28 apart.
    const ui::Rect folivo = project->folivoImageView()->frame();
    const ui::Rect twitter = project->twitterImageView()->frame();
    const ui::Rect facebook = project->facebookImageView()->frame();
    EXPECT_EQ(folivo.minX(), std::floor(float((600 - folivo.width()) / 2)));
    for (const ui::Rect& badge : {folivo, twitter, facebook}) {
        EXPECT_GT(badge.width(), 0);
        // Half of the badge lies above the grid's bottom at 374: a height of 75 gives 374 - 37.5 =
        // 336.5, rounded down to 336.
        EXPECT_EQ(badge.minY(), std::floor(float(374 - badge.height() / 2)));
    }
    EXPECT_EQ(twitter.maxX(), folivo.minX() - 28);
    EXPECT_EQ(facebook.minX(), folivo.maxX() + 28);

    auto brushes = CoachingBrushesView::coachingBrushesView();
    const ui::Rect art = brushes->artImageView()->frame();
    const cg::Size artSize = brushes->artImageView()->image().size();
    // The width is a divisor in the next check, so a picture without one must stop the test here.
    ASSERT_GT(artSize.width, 0);
    // The art fills the card's width and keeps its proportions, with the height rounded to the
    // nearest whole: a 1200 by 700 picture would become 600 by 350.
    EXPECT_EQ(art, (ui::Rect{0, 0, 600, std::round(600 / artSize.width * artSize.height)}));
    const ui::Rect badge = brushes->appStoreButton()->frame();
    EXPECT_GT(badge.width(), 0);
    EXPECT_EQ(badge.minX(), std::floor(float((600 - badge.width()) / 2)));
    // The store badge straddles the bottom of the art as the other card's badges straddle the
    // grid.
    EXPECT_EQ(badge.minY(), std::floor(float(art.height() - badge.height() / 2)));
}

TEST_F(CoachingCardsTest, ContinueClosesTheCardThenRunsTheContinuationThenTheClose)
{
    for (const CardCase& c : kCards) {
        SCOPED_TRACE(c.name);
        // The three cases share one host, so the entries of the previous card have to go first.
        root->log.clear();
        auto card = c.make();
        show(card);
        card->continueButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        // The card is already hidden when the continuation runs, and the host's close block comes
        // last.
        EXPECT_EQ(root->log, (std::vector<std::string>{"showModalView", "hideModalView", "onContinue", "onClose"}));
        EXPECT_FALSE(root->modalView);
    }
}

TEST_F(CoachingCardsTest, TheStoreBadgeClosesTheCardBeforeTheStorePageOpens)
{
    // The process id keeps the folders of test runs going on at the same time apart.
    const fs::path dir = fs::temp_directory_path() / ("coaching-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string settings = (dir / "Configuration.plist").string();
    ASSERT_TRUE(ns::PropertyListSerialization::writePropertyList(
        ns::Dictionary::create({{"BrushCaptureStoreLink", "https://store.pelloc.invalid/setavo"}}), settings,
        ns::PropertyListFormat::XML));
    ns::testing::ConfigurationFile::use(settings);
    auto analytics = std::make_shared<RVQMobileRecorder>();
    RVQMobile::setClient(analytics);
    ns::testing::SharedInstance<AnalyticService>::drop();
    auto application = ui::Application::sharedApplication();
    application->becomeActive();
    application->registerURLScheme("https");
    // The opener writes to the host's log too, which places the opening among the card's own
    // steps. Returning true reports the link as opened.
    application->setURLOpener([this](const std::string& url) {
        root->log.push_back("open " + url);
        return true;
    });

    auto card = CoachingBrushesView::coachingBrushesView();
    show(card);
    card->appStoreButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The link opens only after the whole closing sequence, the close block included.
    EXPECT_EQ(root->log, (std::vector<std::string>{"showModalView", "hideModalView", "onContinue", "onClose",
                                                   "open https://store.pelloc.invalid/setavo"}));
    const auto actions = analytics->calls("trackAction");
    ASSERT_EQ(actions.size(), 1u);
    // The helper below goes through data without a check, so this has to stop the test first.
    ASSERT_TRUE(actions[0].data);
    // A missing key or a value that is not a string reads as empty text, which then fails the
    // comparisons below.
    const auto text = [&](const char* key) {
        const std::string* value = actions[0].data->objectForKey(key).string();
        return value ? *value : std::string();
    };
    EXPECT_NE(actions[0].name.find("App-Workflow"), std::string::npos);
    EXPECT_NE(text("rvq.mobile.event.action").find("downloadApp"), std::string::npos);
    EXPECT_EQ(text("rvq.mobile.event.name"), kAnalyticCrossAppNameBrushValue);
    EXPECT_EQ(text("rvq.mobile.event.area"), "oneTimeCoaching");

    // Without a configured link the card still closes and nothing is opened.
    ns::testing::ConfigurationFile::use((dir / "missing.plist").string());
    root->log.clear();
    card = CoachingBrushesView::coachingBrushesView();
    show(card);
    // Calls the button's handler directly. The list must end at onClose, with no "open" entry.
    card->onAppStoreButton();
    EXPECT_EQ(root->log, (std::vector<std::string>{"showModalView", "hideModalView", "onContinue", "onClose"}));

    ns::testing::ConfigurationFile::use("");
    RVQMobile::setClient(nullptr);
    fs::remove_all(dir);
}

} // namespace

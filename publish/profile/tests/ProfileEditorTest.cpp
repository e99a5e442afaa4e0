// The profile editor opened through the facade at the loopback network: loading with the host's values
// winning, the layouts, the input filter, validation and Save to the network, Cancel, keyboard avoidance.
#include "ProfileFixture.h"

#include "platform/ca/Layer.h"
#include "platform/foundation/testing/Command.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/testing/SoftwareKeyboard.h"
#include "publish/kit/GXContentHintView.h"
#include "publish/kit/base/FolivoColor.h"
#include "publish/kit/base/GXLocalization.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using profile_testing::Answer;
using profile_testing::kMePath;
using profile_testing::meReply;

class ProfileEditorTest : public profile_testing::ProfileTest {
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        server.script("GET", kMePath, Answer{200, meReply("Ada", server.baseURL())});
    }
    std::shared_ptr<ui::AlertController> shownAlert() const
    {
        auto top = navigation() ? navigation()->presentedViewController() : nullptr;
        if (!top)
            top = editor() ? editor()->presentedViewController() : nullptr;
        return std::dynamic_pointer_cast<ui::AlertController>(top);
    }
    void dismissAlert()
    {
        if (auto alert = shownAlert())
            alert->dismissViewControllerAnimated(false);
        scope.advance(0.5);
    }
    // The form body as python's urllib reads it.
    std::string lastEditorPost() const
    {
        auto posts = server.requestsTo("/v2/profile/editor");
        for (auto it = posts.rbegin(); it != posts.rend(); ++it)
            if (it->method == "POST")
                return publish_testing::formByPython(it->body);
        return "none";
    }
};

TEST_F(ProfileEditorTest, TheHostsValuesWinAndWhatItLeftOutComesFromTheNetworkUnderAWholeScreenLoadingHint)
{
    auto given = VoruzaPublishProfileSpecs::create();
    given->setFirstName("Ελένη");
    server.holdPath(kMePath);
    auto screen = open(given, false);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(until([&] { return server.waitingAt(kMePath) == 1; }));
    EXPECT_TRUE(screen->isLoading());
    EXPECT_FALSE(screen->loadingView()->isHidden());
    EXPECT_EQ(screen->rectForOverlayView(), screen->view()->bounds()) << "the hint covers the whole screen";
    const ui::Rect before = screen->fieldContainer()->frame();
    screen->view()->setNeedsLayout();
    screen->view()->layoutIfNeeded();
    EXPECT_EQ(screen->fieldContainer()->frame(), before) << "no layout while loading";
    png("loading");
    // The location title started the country table's load; it is in before the profile arrives.
    ASSERT_TRUE(until([] { return GXLocationTables::shared()->countryCodes() != nullptr; }));
    server.releasePath(kMePath);
    settle();
    scope.advance(0.5);

    EXPECT_FALSE(screen->isLoading());
    EXPECT_TRUE(screen->hasLoaded());
    EXPECT_TRUE(screen->loadingView()->isHidden() || !screen->loadingView()->superview()) << "the hint went";
    EXPECT_EQ(screen->firstName()->text(), "Ελένη") << "the host's first name stays";
    EXPECT_EQ(screen->lastName()->text(), "Lovelace") << "a nil one comes from the network";
    EXPECT_EQ(screen->website()->text(), "https://ada.example/Work");
    auto specs = VoruzaPublishProfileSpecs::sharedSpecs();
    ASSERT_TRUE(specs->avatarURL());
    EXPECT_EQ(specs->avatarURL()->absoluteString(), server.baseURL() + "/avatars/7_276.png");
    EXPECT_EQ(screen->location()->currentTitle().value_or(""), "San Jose, CA, US");
}

TEST_F(ProfileEditorTest, TheNetworksAvatarIsTakenOnlyWhenTheSpecsHoldNeitherAvatarNorAddress)
{
    struct Case {
        const char* name;
        bool image, address;
        std::string expected;
    };
    const std::string host = "http://host.example/mine.png";
    const Case cases[] = {
        {"neither", false, false, server.baseURL() + "/avatars/7_276.png"},
        {"an address", false, true, host},
        {"an image", true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearFacade();
        auto given = VoruzaPublishProfileSpecs::create();
        if (c.image)
            given->setAvatar(cg::Image::create(8, 8, cg::PixelFormat::RGBA8Premultiplied));
        if (c.address)
            given->setAvatarURL(ns::URL::URLWithString(host));
        ASSERT_TRUE(open(given));
        auto specs = VoruzaPublishProfileSpecs::sharedSpecs();
        EXPECT_EQ(specs->avatarURL() ? specs->avatarURL()->absoluteString() : std::string(), c.expected);
    }
}

TEST_F(ProfileEditorTest, AFailedProfileFetchShowsTheErrorHintSaveWritesNothingAndCancelCloses)
{
    server.clearScripts();
    server.script("GET", kMePath, Answer{500, R"({"errors":{"user":"down"}})"});
    auto screen = open();
    ASSERT_TRUE(screen);
    EXPECT_FALSE(screen->errorView()->isHidden());
    EXPECT_FALSE(screen->hasLoaded());
    png("fetch_failed");
    auto specs = VoruzaPublishProfileSpecs::sharedSpecs();
    specs->setCountry("France");
    specs->setCity("Paris");
    const auto sent = server.requests().size();
    screen->goSave();
    scope.advance(1);
    settle();
    EXPECT_TRUE(navigation()) << "Save does nothing before the profile arrived";
    EXPECT_FALSE(specs->firstName()) << "the empty fields never reach the specs";
    EXPECT_EQ(server.requests().size(), sent);
    EXPECT_TRUE(host->calls.empty());

    screen->goClose();
    scope.advance(1);
    EXPECT_FALSE(presenter->presentedViewController());
    EXPECT_EQ(host->calls, (std::vector<std::string>{"profileEditWillClose", "profileEditDidClose"}));
    EXPECT_TRUE(server.requestsTo("/v2/profile/editor").empty());
}

TEST_F(ProfileEditorTest, PhoneAndPadLayoutsPlaceThePanelAvatarRowsAndTheLocationArrow)
{
    struct Case {
        const char* name;
        bool pad;
        double width, x, y;
        double scale = 2;
    };
    const Case cases[] = {{"phone", false, 320, 0, 22},
                          {"pad", true, 525, std::floor((1024 - 525) / 2.0), 60},
                          {"phone_1x", false, 320, 0, 22, 1}};
    const double scale = ui::Screen::mainScreen()->scale();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearFacade();
        c.pad ? usePad() : usePhone();
        ui::Screen::mainScreen()->setScale(c.scale);
        auto given = VoruzaPublishProfileSpecs::create();
        given->setFirstName(c.pad ? "山田" : "Ελένη Παπαδοπούλου Αλεξανδροπούλου");
        given->setLastName(c.pad ? "花子" : "Παπαδοπούλου");
        auto screen = open(given);
        ASSERT_TRUE(screen);
        screen->view()->layoutIfNeeded();
        const double W = screen->view()->bounds().width();
        const ui::Rect panel = screen->fieldContainer()->frame();
        EXPECT_EQ(panel.minX(), c.pad ? std::floor((W - 525) / 2) : 0);
        EXPECT_EQ(panel.width(), c.pad ? 525 : W);
        EXPECT_EQ(panel.minY(), c.y);
        EXPECT_EQ(screen->avatar()->frame(), (ui::Rect{15, 15, 75, 75}));
        EXPECT_EQ(screen->location()->titleColorForState(ui::ControlStateNormal), FolivoColor::sdkTextColor());
        EXPECT_EQ(screen->avatar()->layer()->borderWidth(), 1 / c.scale) << "one device pixel";
        EXPECT_EQ(screen->avatarEditIcon()->frame(), (ui::Rect{57, 57, 19, 19}));
        EXPECT_EQ(screen->firstName()->frame().minX(), 105);
        EXPECT_EQ(screen->firstName()->frame().height(), 44);
        EXPECT_EQ(screen->lastName()->frame().height(), 44);
        EXPECT_EQ(screen->occupation()->frame().height(), 45);
        EXPECT_EQ(screen->occupation()->frame().minX(), 15);
        EXPECT_EQ(screen->location()->frame().width(), panel.width());
        screen->location()->layoutIfNeeded();
        EXPECT_EQ(screen->location()->imageView()->frame().minX(), panel.width() - 22);
        EXPECT_EQ(screen->location()->titleLabel()->frame().minX(),
                  screen->location()->currentImage().size().width + 7);
        EXPECT_EQ(panel.maxY() - panel.minY(), screen->website()->frame().maxY());
        EXPECT_EQ(screen->scrollView()->contentSize().height, panel.maxY() + c.y);
        EXPECT_EQ(screen->divs().size(), 5u);
        png(std::string("loaded_") + c.name);
    }
    ui::Screen::mainScreen()->setScale(scale);
}

TEST_F(ProfileEditorTest, TheInputFilterRefusesAnglesInTheFourRowsAndChangesPastTheLengthsWhole)
{
    auto screen = open();
    ASSERT_TRUE(screen);
    const std::string forty(40, 'a');
    struct Case {
        const char* name;
        std::shared_ptr<ui::TextField> field;
        std::string start, replacement;
        bool accepted;
    };
    const std::string emoji = "\xF0\x9F\x98\x80"; // two UTF-16 units
    const Case cases[] = {
        {"< in first name", screen->firstName(), "Ada", "<", false},
        {"> in last name", screen->lastName(), "Lo", ">", false},
        {"< in occupation", screen->occupation(), "", "a<b", false},
        {"> in company", screen->company(), "", ">", false},
        {"< in the website", screen->website(), "http://a", "<", true},
        {"40 in first name", screen->firstName(), std::string(39, 'a'), "b", true},
        {"41 in first name", screen->firstName(), forty, "b", false},
        {"a paste to 41", screen->firstName(), std::string(30, 'a'), std::string(11, 'b'), false},
        {"an emoji at 39 counts 2", screen->company(), std::string(39, 'a'), emoji, false},
        {"an emoji at 38", screen->company(), std::string(38, 'a'), emoji, true},
        {"255 occupation", screen->occupation(), std::string(254, 'a'), "b", true},
        {"256 occupation", screen->occupation(), std::string(255, 'a'), "b", false},
        {"255 website", screen->website(), std::string(254, 'a'), "b", true},
        {"256 website", screen->website(), std::string(255, 'a'), "b", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.field->setText(c.start);
        ASSERT_TRUE(c.field->becomeFirstResponder());
        c.field->insertText(c.replacement);
        EXPECT_EQ(c.field->text(), c.accepted ? c.start + c.replacement : c.start) << "a refused change stays whole";
        (void)c.field->resignFirstResponder();
    }
}

TEST_F(ProfileEditorTest, ValidationNamesTheFirstMissingPieceAndAWebsiteWithoutSchemeTakesTheFocus)
{
    loadCountryTable();
    auto screen = open();
    ASSERT_TRUE(screen);
    auto specs = VoruzaPublishProfileSpecs::sharedSpecs();
    struct Case {
        const char* name;
        std::optional<std::string> country, city;
        std::string website;
        std::string message; // empty: passes
    };
    const Case cases[] = {
        {"neither", std::nullopt, std::nullopt, "",
         "IDS_FOLIVOSDK_EDIT_PROFILE_VALIDATE_COUNTRY_FAILED_PROMPT_MESSAGE"},
        {"empty country", "", "Paris", "", "IDS_FOLIVOSDK_EDIT_PROFILE_VALIDATE_COUNTRY_FAILED_PROMPT_MESSAGE"},
        {"no city", "France", std::nullopt, "", "IDS_FOLIVOSDK_EDIT_PROFILE_VALIDATE_CITY_FAILED_PROMPT_MESSAGE"},
        {"no scheme", "France", "Paris", "example.com",
         "IDS_FOLIVOSDK_EDIT_PROFILE_VALIDATE_WEBSITE_FAILED_PROMPT_MESSAGE"},
        {"empty website", "France", "Paris", "", ""},
        {"scheme in capitals", "France", "Paris", "HTTPS://Example.COM/MyWork", ""},
    };
    const auto bundle = GXKitBundle::bundle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        specs->setCountry(c.country);
        specs->setCity(c.city);
        screen->website()->setText(c.website);
        const bool passed = screen->validateProfile();
        scope.advance(0.5);
        EXPECT_EQ(passed, c.message.empty());
        auto alert = shownAlert();
        ASSERT_EQ(bool(alert), !c.message.empty());
        if (!alert)
            continue;
        EXPECT_EQ(alert->message(), GXLocalizedStringFromBundle(c.message, "", bundle));
        if (c.website == "example.com")
            EXPECT_TRUE(screen->website()->isFirstResponder());
        png(std::string("alert_") + c.message.substr(36, 7));
        dismissAlert();
    }
}

TEST_F(ProfileEditorTest, SaveClosesTellsTheHostAndSendsTheAvatarAndTheFieldsWithTheSchemeAndHostLowered)
{
    auto screen = open();
    ASSERT_TRUE(screen);
    screen->occupation()->setText("Ποιήτρια");
    screen->company()->setText("Analytical");
    screen->website()->setText("HTTPS://Example.COM/MyWork");
    screen->changeAvatarImage(cg::Image::create(4000, 3000, cg::PixelFormat::RGBA8Premultiplied));
    screen->goSave();
    EXPECT_EQ(host->calls, std::vector<std::string>{"profileEditWillClose"}) << "before the dismissal";
    scope.advance(1);
    EXPECT_FALSE(presenter->presentedViewController());
    ASSERT_TRUE(until([&] {
        return std::find(host->calls.begin(), host->calls.end(), "profileEditDidComplete") != host->calls.end();
    }));
    EXPECT_EQ(host->calls[1], "profileEditDidClose");
    auto specs = VoruzaPublishProfileSpecs::sharedSpecs();
    EXPECT_EQ(specs->website().value_or(""), "https://example.com/MyWork") << "the path keeps its case";

    std::vector<publish_testing::PortfolioServer::Request> patches;
    for (const auto& r : server.requestsTo("/v2/profile/editor"))
        if (r.method == "PATCH")
            patches.push_back(r);
    ASSERT_EQ(patches.size(), 1u);
    // python's email parser splits the body and PIL reads the file part.
    char body[] = "/tmp/pelloc-profile-avatar-XXXXXX";
    const int fd = ::mkstemp(body);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, patches[0].body.data(), patches[0].body.size()), ssize_t(patches[0].body.size()));
    ::close(fd);
    const std::string script =
        "import sys, io, email, email.policy\n"
        "from PIL import Image\n"
        "raw = open(sys.argv[2], 'rb').read()\n"
        "msg = email.message_from_bytes(b'Content-Type: ' + sys.argv[1].encode() + b'\\r\\n\\r\\n' + raw,\n"
        "                               policy=email.policy.HTTP)\n"
        "for part in msg.iter_parts():\n"
        "    if part.get_filename():\n"
        "        im = Image.open(io.BytesIO(part.get_payload(decode=True)))\n"
        "        print(part.get_content_type(), im.format, im.size[0], im.size[1])\n";
    const std::string read =
        ns::testing::run(ns::testing::python3() + " -c " + ns::testing::shellQuoted(script) + " " +
                         ns::testing::shellQuoted(publish_testing::sentType(patches[0])) + " " + body + " 2>&1");
    ::unlink(body);
    EXPECT_EQ(read, "image/jpeg JPEG 276 276\n");

    EXPECT_EQ(lastEditorPost(), "city=San Jose;company=Analytical;country=United States;first_name=Ada;"
                                "last_name=Lovelace;"
                                "occupation=Ποιήτρια;state=California;website=https://example.com/MyWork");
    // Without a state the field is left out.
    clearFacade();
    VoruzaPublish::sharedInstance().setOperatingProfile(nullptr);
    auto next = open();
    ASSERT_TRUE(next);
    specs->setCountry("Japan");
    specs->setState(std::nullopt);
    specs->setCity("Tokyo");
    next->goSave();
    scope.advance(1);
    ASSERT_TRUE(until([&] { return lastEditorPost().find("Tokyo") != std::string::npos; }));
    EXPECT_EQ(lastEditorPost().find("state="), std::string::npos) << lastEditorPost();
}

TEST_F(ProfileEditorTest, TheKeyboardMovesTheFormByItsOverlapOnlyWhenItCovers)
{
    struct Case {
        const char* name;
        bool pad;
        double height;   // the window's
        double keyboard; // the software keyboard's
        double overlap;  // 0: nothing moves
    };
    const Case cases[] = {
        {"phone: the keyboard's height", false, 400, 300, 300},
        {"pad, it fits", true, 768, 300, 0},
        // The view's corner sits on the screen's bottom: the keyboard's height less the screen below the corner.
        {"pad, from the view's corner", true, 768, 500, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::testing::SoftwareKeyboard keyboard(c.keyboard);
        clearFacade();
        c.pad ? usePad() : usePhone();
        window->setFrame({0, 0, window->frame().width(), c.height});
        auto screen = open();
        ASSERT_TRUE(screen);
        screen->view()->layoutIfNeeded();
        const auto scroll = screen->scrollView();
        ASSERT_TRUE(screen->occupation()->becomeFirstResponder());
        scope.advance(0.5);
        EXPECT_EQ(scroll->contentInset().bottom, c.overlap);
        EXPECT_EQ(scroll->scrollIndicatorInsets().bottom, c.overlap);
        const double highest = scroll->contentSize().height + scroll->contentInset().bottom - scroll->bounds().height();
        EXPECT_LE(scroll->contentOffset().y, std::max(0.0, highest)) << "bounded by the content";
        if (c.overlap > 0)
            EXPECT_GT(scroll->contentOffset().y, 0);
        (void)screen->occupation()->resignFirstResponder();
        scope.advance(0.5);
        EXPECT_EQ(scroll->contentInset().bottom, 0);
        EXPECT_EQ(scroll->contentOffset().y, 0);
    }
}

} // namespace

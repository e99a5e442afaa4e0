/*
 * Drives the project viewer through scripted network replies and scripted web pages and checks the
 * layout it ends up with. A test scripts the server and the pages, pushes a viewer, waits for the
 * reply, then moves a manual clock so that module pages finish and the project view appears.
 * Network answers and the clock are separate: waiting with until lets replies and pictures in,
 * while page delays pass through scope.advance. The recorded page loads, the host's calls and the
 * server's request list add up over a whole test, so counts are compared with an earlier value or
 * cleared first. A last test, outside the fixture, reads the badge images from the resource
 * bundle.
 */
#include "platform/foundation/files/Bundle.h"
#include "platform/graphics/testing/PngPixels.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "platform/ui/testing/ScriptedWebPages.h"
#include "platform/ui/testing/TouchDriver.h"
#include "publish/base/testing/PortfolioProjects.h"
#include "publish/kit/lists/GXButton.h"
#include "publish/viewers/GXMatureContentGate.h"
#include "publish/viewers/VoruzaPublishProjectViewerSupport.h"
#include "publish/viewers/VoruzaPublishProjectDisplayViewDefaultDelegate.h"
#include "publish/viewers/zoom/GXTiledImageView.h"
#include "publish/viewers/tests/ViewerTest.h"

#include <algorithm>
#include <cmath>

using viewer_testing::ViewerTest;
using Answer = publish_testing::PortfolioServer::Answer;
using Pages = ui::testing::ScriptedWebPages;

namespace {

// Shapes the viewer as a host would, recording what it is told.
class Customization : public VoruzaPublishProjectViewCustomizationDelegate {
public:
    // Empty means the host asks for no least height, which is the state a test gets unless it sets
    // a number.
    std::optional<double> minimum;
    bool badge = true;
    std::shared_ptr<ui::View> footer;
    // Goes up once per finished build, so a test can tell a build that completed from one that was
    // abandoned by a later rebuild.
    int layouts = 0;
    std::vector<std::string> longPresses;
    std::vector<ui::Rect> longPressFrames;
    std::optional<double> minimumComponentHeight() override { return minimum; }
    bool projectShouldShowAppreciationButton() override { return badge; }
    std::shared_ptr<ui::View> projectFooterView() override { return footer; }
    void projectDidFinishLayout(const std::shared_ptr<VoruzaPublishProject>&) override { ++layouts; }
    void viewLongPressedOnLinkWithURL(ui::View&, const ns::URL& url, ui::Rect frame) override
    {
        // The address and its frame are pushed together, so the same index in both lists describes
        // the same press.
        longPresses.push_back(url.absoluteString());
        longPressFrames.push_back(frame);
    }
};

// A project whose modules and styles the test writes, as the html path answers it.
std::string projectWith(long id, const std::string& modules, const std::string& styles = "{}",
                        const std::string& extra = "")
{
    // The arguments are pasted in as raw JSON without quoting or checking. extra lands directly
    // behind the styles value and still inside the project object, so when it is not empty it has
    // to begin with a comma. The final two braces close the project and then the reply.
    return R"({"project":{"id":)" + std::to_string(id) + R"(,"name":"Scripted","published_on":1700000000,)" +
           R"("owners":[{"id":1,"username":"owner1"}],"stats":{"views":1},"modules":)" + modules + R"(,"styles":)" +
           styles + extra + "}}";
}

class ProjectModulesTest : public ViewerTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the scripted pages are installed
        // and removed while it is in place.
        ViewerTest::SetUp();
        pages = Pages::install();
        // Every page is 120 high after half a second; embeds report 300 at the viewport's width.
        pages->addPage({"", Pages::Ending::Finish, 0.5, {{"document.body.scrollHeight", "120"}}});
        // The empty key registered before this one matches any page, so a narrower key has to win
        // over it. The tests rely on the same rule when they add their own keys later, and when
        // they add one key a second time to change its delay.
        pages->addPage({"viewport", Pages::Ending::Finish, 0.5, {{"document.body.scrollHeight", "300"}}});
    }
    void TearDown() override
    {
        Pages::uninstall();
        ViewerTest::TearDown();
    }
    void portraitPad() { setScreen({0, 0, 768, 1024}); }
    void phone(double width = 320)
    {
        // The idiom is left alone by portraitPad, so a test that calls this and then portraitPad
        // keeps the phone idiom and changes the screen alone. Call it before the viewer is pushed,
        // as the tests do, so that the viewer is built under the phone idiom.
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
        setScreen({0, 0, width, 568});
    }
    void serve(long id, const std::string& body)
    {
        // The reply is tied to the id in the path, so tests that show several viewers give each a
        // new id and script it before pushing the viewer that asks for it.
        server.script("GET", "/v2/projects/" + std::to_string(id) + "/html", {200, body});
    }
    // The project has arrived and its first build began (or it is gated).
    bool arrived(const Screen& screen) const
    {
        // A gated project gets no temporary view, so waiting for that view alone would time out on
        // it; the alert flag is the other way to have arrived.
        return until(
            [&] { return screen.project() && (screen.tempProjectView() || screen.matureContentAlertDidShow()); });
    }
    // Runs the clock until the build shows, a liveness bound far above the pages' delays.
    bool built(Screen& screen, double step = 0.25)
    {
        // With the default step the loop allows 2000 x 0.25 = 500 seconds of manual time. It stops
        // at the first step where the view exists, so a test can go on from close to the moment
        // the build finished.
        for (int i = 0; i < 2000 && !screen.projectView(); ++i)
            scope.advance(step);
        return screen.projectView() != nullptr;
    }
    int imageGets() const
    {
        int n = 0;
        // rfind with position 0 can match at the very start and nowhere else, so this is a prefix
        // test. The bool adds 1 or 0 to the count.
        for (const auto& r : server.requests())
            n += r.path.rfind("/flat/", 0) == 0;
        return n;
    }
    bool imagesLoaded(const Screen& screen) const
    {
        return until([&] {
            // With no images the loop finds nothing to object to and the answer is true at once,
            // so tests that depend on pictures check the array separately.
            for (const auto& image : screen.projectImagesArray())
                if (!image->isLoaded())
                    return false;
            return true;
        });
    }
    std::shared_ptr<ui::WebView> pageHolding(const Screen& screen, const std::string& text) const
    {
        // The list also holds loads of earlier builds and of other viewers. A load counts when its
        // text matches, its view is still alive and it sits in this screen's current temporary
        // view, which keeps a page of an abandoned build from being returned. The result is null
        // when nothing fits.
        for (const auto& load : pages->loads())
            if (load.html.find(text) != std::string::npos)
                if (auto view = load.view.lock(); view && view->superview() == screen.tempProjectView().get())
                    return view;
        return nullptr;
    }

    std::shared_ptr<Pages> pages;
};

TEST_F(ProjectModulesTest, TheManyModuleProjectIsBuiltOnePageAtATimeUnderTheSpinnerAndEndsWithItsImagesInOrder)
{
    portraitPad();
    auto screen = pushed(ns::Value(publish_testing::kModulesProjectId));
    ASSERT_TRUE(arrived(*screen));
    // The loop is written out instead of calling built because the two rules inside must hold at
    // each step of the build, not merely at its end.
    for (int i = 0; i < 2000 && !screen->projectView(); ++i) {
        int open = 0;
        // A page still being loaded is 1 high until its height is known, so counting frames of
        // height 1 counts the pages on their way.
        for (const auto& web : screen->moduleWebViews())
            open += web->frame().height() == 1;
        ASSERT_LE(open, 1) << "one module page at a time";
        ASSERT_TRUE(screen->showsTransitionalHeader()) << "the spinner stays until the last page";
        scope.advance(0.25);
    }
    ASSERT_TRUE(screen->projectView());
    EXPECT_EQ(screen->tableView()->tableHeaderView(), screen->projectView());
    EXPECT_EQ(screen->projectWidth(), 768);

    // Ten texts and embeds and seven captions, each loaded once; embeds on the web site with a 600 viewport.
    ASSERT_EQ(pages->loads().size(), 17u);
    int embeds = 0;
    for (const auto& load : pages->loads()) {
        // The record holds its view weakly. A failed lock would mean the finished project had
        // dropped one of its module pages.
        auto web = load.view.lock();
        ASSERT_TRUE(web);
        if (load.html.find("<iframe") != std::string::npos) {
            ++embeds;
            // The pad's scale is 768 / 724 = 1.06077, so a reported 300 becomes 318.2 and the
            // frame keeps the whole 318. Text pages below keep their reported 120 unscaled.
            EXPECT_EQ(web->frame().height(), 318) << "300 at 1.06077";
            ASSERT_TRUE(load.baseURL);
            EXPECT_EQ(load.baseURL->absoluteString(), "https://folivo.pelloc.invalid/");
            EXPECT_NE(load.html.find("<meta name=\"viewport\" content=\"width=600\" />"), std::string::npos);
            EXPECT_TRUE(web->scalesPageToFit());
        } else {
            EXPECT_EQ(web->frame().height(), 120);
            EXPECT_FALSE(load.baseURL);
            EXPECT_EQ(load.html.rfind(screen->moduleCSS(), 0), 0u) << "every page starts with the styles";
        }
        // The page's frame already has the full height of its content, so scrolling is left to the
        // table around it.
        EXPECT_FALSE(web->scrollView()->isScrollEnabled());
    }
    EXPECT_EQ(embeds, 4);

    // Forty images, top to bottom in module order; the GIFs on a pad load the original.
    const auto& images = screen->projectImagesArray();
    ASSERT_EQ(images.size(), std::size_t(publish_testing::kModulesProjectImages));
    for (std::size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string colour = publish_testing::moduleImageColour(int(i));
        EXPECT_NE(images[i]->urlPath()->find(colour), std::string::npos);
        // The comparison is strict: an image that merely touched the one before it would fail,
        // because other content or spacing is expected between them. The first image has no
        // predecessor and is skipped.
        if (i > 0) {
            EXPECT_GT(images[i]->frame().minY(), images[i - 1]->frame().maxY());
        }
        EXPECT_EQ(images[i]->superview(), screen->projectView().get());
    }
    EXPECT_EQ(screen->projectImageURLs().size(), images.size());
    // The top edge is taken from the frame itself, so this checks the left edge, the width and the
    // height: 768 x 250 / 600 = 320 for a picture of 600 by 250.
    EXPECT_EQ(images[5]->frame(), (ui::Rect{0, images[5]->frame().minY(), 768, 768.0 * 250 / 600})) << "full bleed";
    // An image 600 wide is scaled to 600 x 768 / 724 = 636.5 and rounded up to 637.
    EXPECT_EQ(images[0]->frame().width(), 637);
    EXPECT_FALSE(images[0]->isZoomable()) << "no zoom delegate";

    ASSERT_TRUE(imagesLoaded(*screen));
    scope.advance(0.5);
    ui::testing::writeTestPng(ui::testing::render(*screen->projectView(), 0.5), "project_modules_768");

    // A rotation lays it out anew at the new width, with the images it has.
    const int gets = imageGets();
    EXPECT_EQ(gets, publish_testing::kModulesProjectImages);
    // Holding the old view keeps it alive, so the comparisons below cannot be fooled by a new view
    // created at the same address.
    const auto before = screen->projectView();
    // The turn is played in the order a device gives it: the announcement, the new screen and view
    // size, then the end of the turn. The layout pass after it lets the viewer see its new width
    // before the clock runs.
    screen->willRotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft, 0);
    setScreen({0, 0, 1024, 768});
    screen->view()->setFrame(window->bounds());
    screen->didRotateFromInterfaceOrientation(ui::InterfaceOrientation::Portrait);
    screen->view()->layoutIfNeeded();
    for (int i = 0; i < 2000 && screen->projectView() == before; ++i)
        scope.advance(0.25);
    ASSERT_NE(screen->projectView(), before);
    EXPECT_EQ(screen->projectWidth(), 1024);
    // The scale is now 1024 / 724 = 1.41436, so 600 becomes 848.6 and is rounded up to 849.
    EXPECT_EQ(images[0]->frame().width(), std::ceil(1024.0 / 724 * 600));
    EXPECT_EQ(screen->commentHMargin(), 170);
    EXPECT_EQ(imageGets(), gets) << "no image is fetched again";
    ui::testing::writeTestPng(ui::testing::render(*screen->projectView(), 0.5), "project_modules_1024");
}

TEST_F(ProjectModulesTest, OnAPhoneTheProjectIsLaidOutAtItsWidthWithTheSmallerAddresses)
{
    phone();
    auto screen = pushed(ns::Value(publish_testing::kModulesProjectId));
    ASSERT_TRUE(arrived(*screen));
    ASSERT_TRUE(built(*screen));
    EXPECT_EQ(screen->projectHMargin(), 27);
    EXPECT_EQ(screen->commentHMargin(), 12);
    // The width is the screen less a margin on both sides, 320 - 2 x 27 = 266. The scale gives the
    // same number: 600 x 320 / 724 = 265.2, rounded up.
    EXPECT_EQ(screen->projectImagesArray()[0]->frame().width(), 266);
    ASSERT_TRUE(imagesLoaded(*screen));
    scope.advance(0.5);
    ui::testing::writeTestPng(ui::testing::render(*screen->projectView(), 0.5), "project_modules_320");
}

TEST_F(ProjectModulesTest, FailedSilentAndRepeatedPagesNeverHoldTheBuildAndAnOldBuildsPagesChangeNothing)
{
    portraitPad();
    // The three pages cover the ways a load can end badly or oddly: an error after 0.1 s, no end
    // at all, and a finish without delay that is later sent a second time.
    pages->addPage({"page-fails", Pages::Ending::Fail, 0.1});
    pages->addPage({"page-silent", Pages::Ending::Never});
    pages->addPage({"page-twice", Pages::Ending::Finish, 0, {{"document.body.scrollHeight", "50"}}});
    serve(80, projectWith(80, R"([{"type":"text","text":"page-fails"},{"type":"text","text":"page-silent"},)"
                              R"({"type":"video","text":"skipped"},{"type":"text"},)"
                              R"({"type":"text","text":"page-twice"},{"type":"embed","embed":"<iframe></iframe>"}])"));
    auto custom = std::make_shared<Customization>();
    auto screen = pushed(ns::Value(80), [&](Screen& s) { s.setCustomizationDelegate(custom); });
    ASSERT_TRUE(arrived(*screen));
    scope.advance(5);
    EXPECT_TRUE(screen->showsTransitionalHeader()) << "the silent page is still given its time";
    // The failed page is kept in the layout with height 0, and the build has moved on to the next
    // one.
    EXPECT_EQ(pageHolding(*screen, "page-fails")->frame().height(), 0);
    // The silent page starts when the failed one ends at 0.1 s, so its 10 seconds run out at 10.1
    // s. The two advances, 5 and 5.1, add up to just that.
    scope.advance(5.1);
    ASSERT_TRUE(built(*screen));
    EXPECT_EQ(pageHolding(*screen, "page-silent")->frame().height(), 0) << "no answer within 10 s counts 0";
    auto twice = pageHolding(*screen, "page-twice");
    EXPECT_EQ(twice->frame().height(), 50);
    EXPECT_EQ(pages->loads().size(), 4u) << "the unknown type and the text without one are skipped";
    EXPECT_EQ(custom->layouts, 1);

    // A second finish of a measured page changes nothing.
    const auto height = screen->projectView()->frame().height();
    pages->finishAgain(*twice);
    scope.advance(1);
    EXPECT_EQ(twice->frame().height(), 50);
    EXPECT_EQ(screen->projectView()->frame().height(), height);
    EXPECT_EQ(custom->layouts, 1);

    // A rebuild while a page loads: the old page's end reaches nobody, and only the new build finishes.
    pages->addPage({"page-twice", Pages::Ending::Finish, 3, {{"document.body.scrollHeight", "50"}}});
    screen->rebuildProjectView();
    // The rebuild repeats the sequence: 0.1 s for the failure and 10 s for the silence, so the
    // slow page starts at 10.1 s and would finish at 13.1 s. At 10.3 s it is caught in the middle
    // of its load.
    scope.advance(10.3);
    auto stale = pageHolding(*screen, "page-twice");
    ASSERT_TRUE(stale);
    EXPECT_EQ(stale->frame().height(), 1) << "still on its way";
    screen->rebuildProjectView();
    EXPECT_FALSE(stale->delegate()) << "an old build's page is let go";
    // The last build needs about 0.1 + 10 + 3 + 0.5 = 13.6 s for its four pages; the loop allows
    // 100 s and stops at the second finish.
    for (int i = 0; i < 200 && custom->layouts < 2; ++i)
        scope.advance(0.5);
    EXPECT_EQ(custom->layouts, 2) << "one finish for the last build, none for the abandoned one";
}

TEST_F(ProjectModulesTest, TheBackgroundTheBadgeTheFooterAndTheLeastHeightFollowTheStyleSheetAndTheHost)
{
    portraitPad();
    // Repeating tiles anchored by their position words, or the tiled view's own anchor without one.
    struct Anchor {
        // The first position is written with spaces around it, so it also checks that they do not
        // disturb the reading of the words.
        const char* position;
        ui::Point anchor;
    };
    // The id is counted up through the whole test. serve uses the current value and the pushed
    // call behind it takes the same one and then moves on, so the two have to stay in that order.
    long id = 90;
    for (const Anchor& c : {Anchor{" right bottom ", {1, 1}}, Anchor{"center", {0.5, 0.5}}, Anchor{"", {0, 0}}}) {
        SCOPED_TRACE(c.position);
        serve(id, projectWith(id, "[]",
                              R"({"background":{"color":"#FF0000","image":{"url":")" + server.pictureURL(48, 48) +
                                  R"(","repeat":"repeat","position":")" + c.position + R"("}}})"));
        auto screen = pushed(ns::Value(id++));
        ASSERT_TRUE(until([&] { return screen->tiledBackgroundImageView() != nullptr; }));
        EXPECT_EQ(screen->tiledBackgroundImageView()->anchorPoint(), c.anchor);
        // The tile is scaled like the modules: 48 x 768 / 724 = 50.9, rounded up to 51.
        EXPECT_EQ(screen->tiledBackgroundImageView()->image().width(), int(std::ceil(48 * 768.0 / 724)));
        // The colour goes under the tiles, which would otherwise lie hidden behind it.
        EXPECT_EQ(screen->tiledBackgroundImageView()->backgroundColor(), (ui::Color{1, 0, 0, 1}));
        EXPECT_EQ(screen->tempProjectBackgroundView()->backgroundColor(), (ui::Color{0, 0, 0, 0}));
        if (c.anchor.x == 1)
            ui::testing::writeTestPng(ui::testing::render(*screen->projectView()), "project_modules_tiled_background");
    }

    // No modules: finished at once, with the badge; a least height of 900 keeps 725 of background.
    auto custom = std::make_shared<Customization>();
    custom->minimum = 900;
    serve(id, projectWith(id, "[]"));
    auto empty = pushed(ns::Value(id++), [&](Screen& s) { s.setCustomizationDelegate(custom); });
    ASSERT_TRUE(until([&] { return empty->projectView() != nullptr; }));
    // The page record covers the three viewers above as well, none of which had a module, so it is
    // still empty here.
    EXPECT_TRUE(pages->loads().empty());
    ASSERT_TRUE(empty->appreciateButton());
    // The centred left edge is (768 - 91) / 2 = 338.5, cut to 338.
    EXPECT_EQ(empty->appreciateButton()->frame(), (ui::Rect{338, 22, 91, 91}));
    EXPECT_EQ(empty->tempProjectBackgroundView()->frame().height(), 725);
    // A background picture grows to its height on load: one taller than the project would run on over the
    // comments below it.
    EXPECT_TRUE(empty->tempProjectBackgroundView()->clipsToBounds());

    // Without the badge the footer starts right under the last module, without its bottom margin.
    auto plain = std::make_shared<Customization>();
    plain->badge = false;
    plain->footer = ui::View::create({0, 0, 768, 40});
    serve(id, projectWith(
                  id, R"([{"type":"image","src":")" + server.pictureURL(600, 400) + R"(","width":600,"height":400}])",
                  R"({"spacing":{"project":{"top_margin":10},"modules":{"bottom_margin":20}}})"));
    auto footed = pushed(ns::Value(id++), [&](Screen& s) { s.setCustomizationDelegate(plain); });
    ASSERT_TRUE(until([&] { return footed->projectView() != nullptr; }));
    const auto image = footed->projectImagesArray().front()->frame();
    // The picture is 637 by 425, from 600 and 400 at 1.06077 with both rounded up. Its left edge
    // is (768 - 637) / 2 = 65.5, cut to 65, and its top is the style sheet's top_margin.
    EXPECT_EQ(image, (ui::Rect{65, 10, 637, 425}));
    EXPECT_EQ(plain->footer->frame().minY(), image.maxY());
    // The image ends at 10 + 425 = 435 and the footer adds its 40, so the view is 475 high. The
    // bottom_margin of 20 is in neither number.
    EXPECT_EQ(footed->projectView()->frame().height(), image.maxY() + 40);
    EXPECT_FALSE(footed->appreciateButton());

    // One address twice: one view, at the later module's place.
    const std::string twice =
        R"({"type":"image","src":")" + server.pictureURL(600, 400) + R"(","width":600,"height":400})";
    serve(id, projectWith(id, "[" + twice + "," + twice + "]"));
    auto shared = pushed(ns::Value(id++), [&](Screen& s) { s.setCustomizationDelegate(plain); });
    ASSERT_TRUE(until([&] { return shared->projectView() != nullptr; }));
    ASSERT_EQ(shared->projectImagesArray().size(), 1u);
    // The top of 425 is the height of the first module: its place is still reserved although the
    // one view has moved on to the second.
    EXPECT_EQ(shared->projectImagesArray().front()->frame(), (ui::Rect{65, 425, 637, 425}));

    // In a landscape component the header sits below its margin and the modules below the header, on the
    // background.
    setScreen({0, 0, 1024, 768});
    // The reply is the same kind as before; the landscape screen set just above is what brings in
    // the margin and the header placement.
    serve(id, projectWith(id, R"([{"type":"image","src":")" + server.pictureURL(600, 400) +
                                  R"(","width":600,"height":400}])"));
    auto framed = pushed(ns::Value(id++));
    ASSERT_TRUE(until([&] { return framed->projectView() != nullptr; }));
    ASSERT_TRUE(framed->projectHeaderView());
    EXPECT_EQ(framed->projectHeaderView()->frame().minY(),
              VoruzaPublishProjectDisplayViewDefaultDelegate::kLandscapeMargin);
    // The project view starts at the margin too: the modules start the header's height down it.
    EXPECT_EQ(framed->projectImagesArray().front()->frame().minY(), framed->projectHeaderView()->frame().height());
    EXPECT_EQ(framed->tempProjectBackgroundView()->frame().minY(),
              VoruzaPublishProjectDisplayViewDefaultDelegate::kLandscapeMargin);
}

// A background picture that arrives while the last module's page is still loading leaves the build to that page.
TEST_F(ProjectModulesTest, ALateBackgroundWaitsForTheLastPageOnItsWay)
{
    portraitPad();
    const long id = 97;
    serve(id, projectWith(id, R"([{"type":"text","text":"<p>Last</p>"}])",
                          R"({"background":{"color":"#FF0000","image":{"url":")" + server.pictureURL(48, 48) +
                              R"(","repeat":"repeat"}}})"));
    auto screen = pushed(ns::Value(id));
    ASSERT_TRUE(arrived(*screen));
    // The picture comes over the network while the manual clock holds the page.
    ASSERT_TRUE(until([&] { return screen->tiledBackgroundImageView() != nullptr; }));
    // The wait above does not move the clock, so the page's half second cannot have passed and the
    // picture is certain to come first. A build that finished on the picture's arrival would show
    // its view here.
    EXPECT_FALSE(screen->projectView()) << "the page on its way still holds the build";
    ASSERT_TRUE(built(*screen));
    auto page = pageHolding(*screen, "Last");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->frame().height(), 120);
    // The page's measured height has to be part of the result: a project closed before the
    // measurement would be shorter than the page's bottom edge.
    EXPECT_GE(screen->projectView()->frame().height(), page->frame().maxY());
}

TEST_F(ProjectModulesTest, AClickedLinkGoesToTheHostAndAHalfSecondPressAsksThePageForTheLinkUnderIt)
{
    portraitPad();
    // The second answer is found by the start of the script's text, whatever point is passed in,
    // so the coordinates are checked separately at the end of the test.
    pages->addPage({"linked",
                    Pages::Ending::Finish,
                    0,
                    {{"document.body.scrollHeight", "200"}, {"LinkAtPoint", "https://net.example/more"}}});
    serve(95,
          projectWith(95, R"([{"type":"text","text":"<p>linked <a href=\"https://net.example/more\">more</a></p>"}])"));
    auto custom = std::make_shared<Customization>();
    auto screen = pushed(ns::Value(95), [&](Screen& s) { s.setCustomizationDelegate(custom); });
    ASSERT_TRUE(arrived(*screen));
    ASSERT_TRUE(built(*screen));
    auto web = pageHolding(*screen, "linked");
    ASSERT_TRUE(web);
    pages->clickLink(*web, *ns::URL::URLWithString("https://net.example/more"));
    EXPECT_EQ(host->calls.back(), "openAppURL https://net.example/more") << "no application address";
    EXPECT_EQ(pages->loads().size(), 1u) << "the page itself loads nothing";

    ui::testing::TouchDriver driver(window);
    // The point is given in the page's coordinates and converted to the window's, where the driver
    // touches. The host gets the page's own coordinates back, as a box of 1 by 1 at (40, 30).
    const auto at = web->convertPointToView({40, 30}, nullptr);
    struct Press {
        double seconds;
        std::size_t presses;
    };
    // The list of presses is not cleared between rounds, so the short press has to come first:
    // 0.49 s leaves it empty and 0.5 s adds the single entry.
    for (const Press& p : {Press{0.49, 0}, Press{0.5, 1}}) {
        SCOPED_TRACE(p.seconds);
        const int finger = driver.down(at);
        driver.advance(p.seconds);
        driver.up(finger);
        scope.advance(0.1);
        EXPECT_EQ(custom->longPresses.size(), p.presses);
    }
    ASSERT_EQ(custom->longPresses.size(), 1u);
    EXPECT_EQ(custom->longPresses[0], "https://net.example/more");
    EXPECT_EQ(custom->longPressFrames[0], (ui::Rect{40, 30, 1, 1}));
    EXPECT_EQ(pages->evaluations().back().script, "LinkAtPoint(40.000000, 30.000000)");
}

TEST_F(ProjectModulesTest, TheBadgeIsCentredAndATapAppreciatesOnceSignedInOrAfterTheSignIn)
{
    struct Width {
        double width;
        double x;
    };
    long id = 100;
    // An even and an odd width show the rounding: (320 - 91) / 2 = 114.5 is cut to 114, while (321
    // - 91) / 2 is exactly 115.
    for (const Width& w : {Width{320, 114}, Width{321, 115}}) {
        SCOPED_TRACE(w.width);
        phone(w.width);
        serve(id, projectWith(id, "[]"));
        auto screen = pushed(ns::Value(id++));
        ASSERT_TRUE(until([&] { return screen->projectView() != nullptr; }));
        ASSERT_TRUE(screen->projectHeaderView()); // the badge sits 22 below the header
        EXPECT_EQ(screen->appreciateButton()->frame(),
                  (ui::Rect{w.x, 22 + screen->projectHeaderView()->frame().height(), 91, 91}));
    }

    portraitPad();
    server.script("POST", "/v2/projects/7/view", {200, R"({"appreciated":false})"});
    serve(7, projectWith(7, "[]"));
    auto screen = pushed(ns::Value(7));
    ASSERT_TRUE(until([&] { return screen->projectView() != nullptr; }));
    auto badge = screen->appreciateButton();
    ASSERT_TRUE(badge);
    EXPECT_FALSE(badge->isSelected());
    // Zero lines means no limit, which the two-line titles with their line break need.
    EXPECT_EQ(badge->titleLabel()->numberOfLines(), 0) << "APPRECIATE / THIS";
    EXPECT_EQ(badge->titleForState(ui::ControlStateSelected), "THANK\nYOU");
    badge->layoutIfNeeded();
    ui::testing::writeTestPng(ui::testing::render(*badge, 2), "project_badge_appreciate");

    // Signed in: the thank-you at once, the POST, and a 500 gives the badge back.
    server.script("POST", "/v2/projects/7/appreciate", {500, R"({"valid":0})"}, 1);
    ui::testing::TouchDriver driver(window);
    // The centre is converted once and used for both taps, which works because the badge does not
    // move in between.
    const auto centre = badge->convertPointToView({45, 45}, nullptr);
    host->calls.clear();
    // The answer waits until the thank-you was seen: a quick 500 would give the badge back under the tap.
    server.holdPath("/v2/projects/7/appreciate");
    driver.tap(centre);
    EXPECT_TRUE(badge->isSelected());
    EXPECT_EQ(badge->titleLabel()->numberOfLines(), 0);
    // While the request is on its way the badge takes no touches, so a second tap cannot send the
    // appreciation twice.
    EXPECT_FALSE(badge->isUserInteractionEnabled());
    EXPECT_EQ(ui::testing::maxDifference(badge->currentBackgroundImage(),
                                         project_viewer::kitImage("general_badge_thank_you_lg")),
              0)
        << "the thank-you badge, not the appreciate one";
    ui::testing::writeTestPng(ui::testing::render(*badge, 2), "project_badge_thank_you");
    server.releasePath("/v2/projects/7/appreciate");
    // The failure is the second call, after the announcement, and by then the badge must be back.
    // The failing reply was scripted for one use, so the next tap meets the server's ordinary
    // answer and brings the calls to four.
    ASSERT_TRUE(until([&] { return host->calls.size() == 2; }));
    EXPECT_EQ(host->calls, (std::vector<std::string>{"projectWillAppreciate", "projectAppreciateFailed"}));
    ASSERT_EQ(server.requestsTo("/v2/projects/7/appreciate").size(), 1u);
    EXPECT_EQ(server.requestsTo("/v2/projects/7/appreciate")[0].method, "POST");
    EXPECT_FALSE(badge->isSelected());
    EXPECT_TRUE(badge->isUserInteractionEnabled());
    driver.tap(centre);
    ASSERT_TRUE(until([&] { return host->calls.size() == 4; }));
    EXPECT_EQ(host->calls.back(), "projectAppreciateSucceeded");
    EXPECT_TRUE(badge->isSelected());

    // Signed out: no thank-you and nothing sent until the person has signed in.
    auth->signOut();
    auto login = std::make_shared<viewer_testing::LoginCustomization>();
    // It outlives the tap: the login object writes the completion through a pointer to this
    // variable, and the test runs it when it wants the sign-in to end.
    std::function<void()> signedIn;
    struct Login : viewer_testing::LoginCustomization {
        std::function<void()>* completion = nullptr;
        void requestLoginWithCompletion(std::function<void()> done) override
        {
            ++loginRequests;
            *completion = std::move(done);
        }
    };
    auto asks = std::make_shared<Login>();
    asks->completion = &signedIn;
    serve(8, projectWith(8, "[]"));
    auto out = pushed(ns::Value(8), [&](Screen& s) { s.setCustomizationDelegate(asks); });
    ASSERT_TRUE(until([&] { return out->projectView() != nullptr; }));
    host->calls.clear();
    driver.tap(out->appreciateButton()->convertPointToView({45, 45}, nullptr));
    EXPECT_FALSE(out->appreciateButton()->isSelected());
    EXPECT_EQ(asks->loginRequests, 1);
    EXPECT_TRUE(host->calls.empty());
    EXPECT_TRUE(server.requestsTo("/v2/projects/8/appreciate").empty());
    // The account is signed in before the completion runs, because the completion carries on with
    // the appreciation, which needs a signed-in person.
    auth->signIn();
    ASSERT_TRUE(signedIn);
    signedIn();
    EXPECT_TRUE(out->appreciateButton()->isSelected());
    ASSERT_TRUE(until([&] { return server.requestsTo("/v2/projects/8/appreciate").size() == 1; }));
    EXPECT_EQ(host->calls.front(), "projectWillAppreciate");
}

TEST_F(ProjectModulesTest, TheGateSaysWhyOnceOffersItsWaysOutAndTurningSafeBrowsingOffLaysTheProjectOut)
{
    portraitPad();
    struct Gate {
        long access;
        const char* title;
        std::vector<std::string> buttons;
    };
    const Gate gates[] = {
        {1, "", {"Go Back", "Log In"}},
        {2, "This project contains adult content", {"Back"}},
        {3, "This project contains adult content", {"Back"}},
        {4, "This project contains adult content", {"Go Back", "Turn Off"}},
    };
    for (const Gate& g : gates) {
        SCOPED_TRACE(g.access);
        // The gated projects have consecutive ids in the order of their access, so access 1 is the
        // first id and access 4 is the first plus 3.
        auto screen = pushed(ns::Value(publish_testing::kMatureProjectFirstId + g.access - 1));
        ASSERT_TRUE(arrived(*screen));
        scope.advance(0.5);
        auto alert = std::dynamic_pointer_cast<ui::AlertController>(screen->presentedViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), g.title);
        EXPECT_FALSE(alert->message().empty());
        std::vector<std::string> buttons;
        for (const auto& action : alert->actions())
            buttons.push_back(action->title());
        EXPECT_EQ(buttons, g.buttons);
        EXPECT_EQ(alert->actions().front()->style(), ui::AlertActionStyle::Cancel);
        EXPECT_FALSE(screen->tempProjectView()) << "nothing is laid out";
        ui::testing::writeTestPng(ui::testing::render(*ui::AlertView::visibleAlerts().front()->alertWindow()),
                                  "project_gate_access_" + std::to_string(g.access));
        // A different access is passed on purpose, 2 for the first gate and 1 for the others. A
        // second alert would then be a different object from the one on show.
        screen->showMatureContentAlertWithAccess(g.access == 1 ? 2 : 1);
        EXPECT_EQ(screen->presentedViewController(), alert) << "raised once";
        // The alert is closed before the next round, which takes the front one of the visible
        // alerts for its picture.
        screen->dismissViewControllerAnimated(false);
        scope.advance(0.5);
    }

    // The work in progress's texts, in the same shape.
    for (const Gate& g : gates) {
        auto alert = GXMatureContentAlert(g.access, GXGatedContent::WorkInProgress, nullptr);
        ASSERT_TRUE(alert);
        // The gate for access 1 has no title for either kind of content, so the expected text
        // depends on whether the table's title is empty.
        EXPECT_EQ(alert->title(), std::string(g.title).empty() ? "" : "This work in progress contains adult content");
        EXPECT_EQ(alert->actions().size(), g.buttons.size());
        if (g.access != 3) {
            EXPECT_NE(alert->message().find("work in progress"), std::string::npos);
        }
    }
    EXPECT_FALSE(GXMatureContentAlert(0, GXGatedContent::Project, nullptr));

    // Turn Off: the local access goes to 0, the setting is posted, and the project lays out even when it fails.
    for (int status : {200, 500}) {
        SCOPED_TRACE(status);
        server.script("POST", "/v2/settings/browsing", {status, R"({"valid":1})"}, 1);
        // Requests of both rounds stay in the server's list, so the wait below asks for one more
        // than there were before this round.
        const auto posted = server.requestsTo("/v2/settings/browsing").size();
        auto screen = pushed(ns::Value(publish_testing::kMatureProjectFirstId + 3));
        ASSERT_TRUE(arrived(*screen));
        scope.advance(0.5);
        auto alert = std::dynamic_pointer_cast<ui::AlertController>(screen->presentedViewController());
        ASSERT_TRUE(alert);
        alert->chooseAction(*alert->actions()[1]);
        // Checked straight after the choice, without waiting for the network: the access is lifted
        // locally and does not depend on the reply, which is why status 500 gives the same layout.
        EXPECT_EQ(screen->project()->matureAccess, 0);
        ASSERT_TRUE(until([&] { return server.requestsTo("/v2/settings/browsing").size() == posted + 1; }));
        // The client writes a false number as 0, as the network's own clients do.
        EXPECT_EQ(publish_testing::formByPython(server.requestsTo("/v2/settings/browsing").back().body), "safe=0");
        ASSERT_TRUE(until([&] { return screen->tempProjectView() != nullptr; }));
        ASSERT_TRUE(built(*screen));
    }
}

TEST_F(ProjectModulesTest, ASignInThatEndsWithoutLiftingTheGateBringsTheAlertBack)
{
    portraitPad();
    // The completion is kept instead of run, so the test can end the sign-in without signing
    // anybody in.
    struct Login : viewer_testing::LoginCustomization {
        std::function<void()> completion;
        void requestLoginWithCompletion(std::function<void()> done) override
        {
            ++loginRequests;
            completion = std::move(done);
        }
    };
    auto login = std::make_shared<Login>();
    const long id = publish_testing::kMatureProjectFirstId;
    auto screen = pushed(ns::Value(id), [&](Screen& s) { s.setCustomizationDelegate(login); });
    ASSERT_TRUE(arrived(*screen));
    scope.advance(0.5);
    auto alert = std::dynamic_pointer_cast<ui::AlertController>(screen->presentedViewController());
    ASSERT_TRUE(alert);
    alert->chooseAction(*alert->actions()[1]);
    scope.advance(0.5);
    EXPECT_EQ(login->loginRequests, 1);
    // Closed: the completion runs, the project is fetched again and is still gated.
    login->completion();
    // Two requests for the same project mean the first load and the one made after the completion.
    // Waiting for a presented controller as well avoids looking before the new alert is up.
    ASSERT_TRUE(until([&] { return html(id).size() == 2 && screen->presentedViewController(); }));
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::AlertController>(screen->presentedViewController()));

    // With nobody to ask, "Log In" closes the alert and it comes straight back; "Go Back" closes the viewer.
    auto bare = std::make_shared<Customization>();
    auto other = pushed(ns::Value(id), [&](Screen& s) { s.setCustomizationDelegate(bare); });
    ASSERT_TRUE(arrived(*other));
    scope.advance(0.5);
    alert = std::dynamic_pointer_cast<ui::AlertController>(other->presentedViewController());
    ASSERT_TRUE(alert);
    alert->chooseAction(*alert->actions()[1]);
    scope.advance(0.5);
    auto again = std::dynamic_pointer_cast<ui::AlertController>(other->presentedViewController());
    ASSERT_TRUE(again);
    // The first alert is still held here, so a different pointer proves that a new alert was made
    // and not the old one shown again.
    EXPECT_NE(again, alert);
}

TEST(ProjectBadgeImagesTest, TheThreeBadgesReadBackAtBothScalesAsDiscsInTheirColours)
{
    // This test has no fixture, so it names the resource directory itself, before the bundle is
    // asked for.
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    auto bundle = VoruzaPublish::bundle();
    ASSERT_TRUE(bundle);
    struct Badge {
        const char* name;
        std::array<int, 3> disc;
    };
    for (const Badge& b : {Badge{"general_badge_appreciate_lg", {0x00, 0x5C, 0xFF}},
                           Badge{"general_badge_appreciate_lg_disabled", {0xB3, 0xB3, 0xB3}},
                           Badge{"general_badge_thank_you_lg", {0x00, 0x4A, 0xCC}}}) {
        for (int scale : {1, 2}) {
            SCOPED_TRACE(std::string(b.name) + " at " + std::to_string(scale));
            // The double-size file has the same name with @2x at the end. Sizes and sample points
            // are multiplied by the scale, so the point (45, 80) of the 91-pixel image becomes
            // (90, 160) in the 182-pixel one.
            auto path = bundle->pathForResource(std::string(b.name) + (scale == 2 ? "@2x" : ""), "png");
            ASSERT_TRUE(path);
            const auto image = cg::testing::PngPixels::read(*path);
            ASSERT_EQ(image.width, 91 * scale);
            ASSERT_EQ(image.height, 91 * scale);
            // The disc's colour low in the middle, under the glyph; clear outside it, in the corners.
            const auto inside = image.at(45 * scale, 80 * scale);
            EXPECT_EQ((std::array<int, 3>{inside[0], inside[1], inside[2]}), b.disc);
            EXPECT_EQ(inside[3], 255);
            EXPECT_EQ(image.at(0, 0)[3], 0);
            EXPECT_EQ(image.at(91 * scale - 1, 91 * scale - 1)[3], 0);
        }
    }
}

} // namespace

/*
 * Drives the slideshow manager from outside and checks which content it keeps, which image is on
 * the second screen, and how the timer, buttons, paging, shuffle and the coming and going of a
 * screen move it. A typical test attaches a screen, sets a page double as the data source, which
 * asks for page 1 at once, answers by hand and moves the manual clock on in steps of the
 * five-second interval. It then checks the manager's index and the address the top layer was
 * given, not its pixels, so no picture has to load first.
 */
#include "publish/airplay/AirplayExternalController.h"
#include "publish/airplay/AirplayPlaybackControl.h"
#include "publish/airplay/tests/AirplayFixture.h"

#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/kernel/Window.h"
#include "publish/kit/base/GXFileUtilities.h"
#include "publish/kit/images/GXImageView.h"

#include <algorithm>
#include <set>

namespace {

// The address the second screen's top layer was given, "" for none.
std::string shown(AirplayManager& m)
{
    auto controller = m.externalController();
    // A text no address can equal, so a missing controller or layer is not taken for a layer that
    // was given no address.
    if (!controller || controller->imageViews().empty())
        return "<no layer>";
    const auto& layer = controller->imageViews().back();
    for (const auto& sub : layer->subviews())
        if (auto image = std::dynamic_pointer_cast<GXImageView>(sub))
            return image->urlPath().value_or("");
    return "";
}

std::vector<std::size_t> sections(const std::vector<AirplayIndexPath>& positions)
{
    std::vector<std::size_t> out;
    for (const auto& p : positions)
        out.push_back(p.section);
    return out;
}

} // namespace

// What the slideshow keeps of what it is handed, and what it says about the object it shows.
TEST_F(AirplayTest, KeepsWhatCanGoToTheScreenAndNamesIt)
{
    // The heights stand on both sides of the limits: 100 and 3000 are dropped, 101 and 2999 kept,
    // so a module must be over 100 and under 3000. The fifth has a good height but is no image.
    auto p = project(7, {module(image("e02020"), 100), module(image("20a040"), 101), module(image("2040e0"), 2999),
                         module(image("e0c020"), 3000), module(image("a020c0"), 500, "video")});
    auto unsuitable = project(8, {module(image("e02020"), 100), module(image("e02020"), 50)});
    auto w = wip(7, {revision(1, image("e02020"), 3000), revision(2, image("20a040"), 101),
                     revision(3, image("2040e0"), 100), revision(4, image("e0c020"), 2999)});
    auto noRevision = wip(9, {revision(1, image("e02020"), 99)});
    const std::string text = image("20c0c0");
    // Seven objects go in and three come out in their order: the project, the work and the text.
    // Two are emptied by the height limits and dropped whole, and a number and a user are of kinds
    // the slideshow does not keep.
    auto kept = AirplayManager::validateAndFilterContentObjects({std::any(p), std::any(unsuitable), std::any(w),
                                                                 std::any(noRevision), std::any(text), std::any(42L),
                                                                 std::any(std::make_shared<VoruzaPublishUser>())});
    ASSERT_EQ(kept.size(), 3u);

    const auto& keptProject = std::get<VoruzaPublishProjectPtr>(kept[0]);
    ASSERT_EQ(keptProject->modules->count(), 2u);
    EXPECT_EQ(keptProject->modules->objectAtIndex(0).dictionary()->objectForKey("height").integerValue(), 101);
    EXPECT_EQ(keptProject->modules->objectAtIndex(1).dictionary()->objectForKey("height").integerValue(), 2999);
    EXPECT_EQ(p->modules->count(), 5u) << "the project handed in keeps its modules";

    const auto& keptWork = std::get<VoruzaPublishWorkInProgressPtr>(kept[1]);
    ASSERT_EQ(keptWork->revisions.size(), 2u);
    EXPECT_EQ(keptWork->revisions[0]->revisionId.integerValue(), 2);
    EXPECT_EQ(keptWork->revisions[1]->revisionId.integerValue(), 4);
    // The copy's count follows its shortened list, 4 down to 2, while the work handed in keeps all
    // four revisions.
    EXPECT_EQ(keptWork->revisionCount.integerValue(), 2);
    EXPECT_EQ(w->revisions.size(), 4u);
    EXPECT_EQ(std::get<std::string>(kept[2]), text);

    attachScreen();
    auto m = manager();
    EXPECT_EQ(m->contentIdString(), "unknown");
    EXPECT_EQ(m->contentTitle(), std::string());
    // An absent title and an empty one are told apart: a project without a title gives nullopt, a
    // bare address gives an empty string and is its own id. The row borrows the text's characters,
    // so text must outlive the table.
    const struct {
        std::any object;
        const char* id;
        std::optional<std::string> title;
    } rows[] = {
        {std::any(p), "project-7", "Project"},
        {std::any(w), "wip-7", "Work"},
        {std::any(project(11, {module(image("e02020"), 500)}, std::nullopt)), "project-11", std::nullopt},
        {std::any(text), text.c_str(), std::string()},
    };
    for (const auto& row : rows) {
        m->setContentObjects({row.object});
        EXPECT_EQ(m->contentIdString(), row.id);
        EXPECT_EQ(m->contentTitle(), row.title) << row.id;
    }
}

// One project as the only page: each of its images for five seconds, then it stays on the last.
TEST_F(AirplayTest, AProjectPlaysEachImageThenStaysOnTheLast)
{
    attachScreen();
    auto pages = std::make_shared<PagesDouble>();
    auto m = manager();
    m->setDataSource(pages);
    ASSERT_EQ(pages->asked, std::vector<long>{1});
    auto p = projectOf(3, 3);
    pages->answer(std::vector<std::any>{p}, false);
    EXPECT_TRUE(m->hitLastPage());
    EXPECT_TRUE(m->slideshowStarted());
    const auto src = [&](std::size_t i) {
        return *p->modules->objectAtIndex(i).dictionary()->objectForKey("src").string();
    };
    EXPECT_EQ(m->currentIndex(), 0u);
    EXPECT_EQ(shown(*m), src(0));
    EXPECT_FALSE(m->canGoPrev()) << "nothing before the first";
    EXPECT_FALSE(m->playbackControl()->prevButton()->isEnabled());
    app.advance(5);
    EXPECT_EQ(m->currentIndex(), 1u);
    EXPECT_EQ(shown(*m), src(1));
    EXPECT_TRUE(m->canGoPrev());
    app.advance(5);
    EXPECT_EQ(m->currentIndex(), 2u);
    EXPECT_FALSE(m->canGoNext());
    // nextIndex wraps from 2 to 0 even though canGoNext says no, so it must not be taken as leave
    // to step.
    EXPECT_EQ(m->nextIndex(), 0u) << "the next after the last is the first again";
    app.advance(10);
    EXPECT_EQ(m->currentIndex(), 2u);
    EXPECT_EQ(shown(*m), src(2));
    EXPECT_EQ(pages->asked, std::vector<long>{1}) << "the last page was reached";
}

// A gallery shows the first image of each object; at the last object the next page is asked for, its objects
// follow on, and the timer runs on. The loading state shows exactly while a page is out and there is no next.
TEST_F(AirplayTest, AGalleryAsksForTheNextPageAtItsLastObject)
{
    attachScreen();
    auto pages = std::make_shared<PagesDouble>();
    auto m = manager();
    const auto& control = m->playbackControl();
    const auto loadingShows = [&] {
        return control->nextButton()->isHidden() && control->loadingActivityIndicatorView()->isAnimating();
    };
    auto spinner = ui::ActivityIndicatorView::create(ui::ActivityIndicatorViewStyle::Gray);
    // Handed over before the source, because setDataSource makes the first request itself and the
    // spinner is to turn from then on.
    m->setSpinner(spinner);
    m->setDataSource(pages);
    EXPECT_TRUE(spinner->isAnimating()) << "the host's spinner turns while the first page is out";
    EXPECT_TRUE(m->isLoadingAirplayContent());
    EXPECT_TRUE(loadingShows()) << "the first page is out and there is nothing next";
    std::vector<std::any> first;
    std::vector<VoruzaPublishProjectPtr> projects;
    for (long id = 1; id <= 5; ++id) {
        // The 90-high module is filtered out, so a project's first image is its second module,
        // whose query carries the id. The third would be seen only if the gallery stepped through
        // images.
        auto p =
            project(id, {module(image("e02020"), 90), module(image("20a040") + "?first=" + std::to_string(id), 700),
                         module(image("2040e0"), 700)});
        projects.push_back(p);
        first.push_back(p);
    }
    pages->answer(first, true);
    EXPECT_FALSE(m->isLoadingAirplayContent());
    EXPECT_FALSE(loadingShows());
    EXPECT_EQ(sections(m->indexPaths()), (std::vector<std::size_t>{0, 1, 2, 3, 4}));
    // Four steps, 20 seconds in all, go from project 1 to project 5 at index 4. Arriving there is
    // what asks for page 2.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(shown(*m), image("20a040") + "?first=" + std::to_string(i + 1));
        app.advance(5);
    }
    EXPECT_EQ(m->currentIndex(), 4u);
    EXPECT_EQ(pages->asked, (std::vector<long>{1, 2}));
    EXPECT_TRUE(loadingShows());
    app.advance(15);
    EXPECT_EQ(m->currentIndex(), 4u) << "the timer waits for the page";

    pages->answer(std::vector<std::any>{projectOf(6, 2), std::any(image("a020c0"))}, false);
    EXPECT_FALSE(loadingShows());
    EXPECT_EQ(sections(m->indexPaths()), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));
    app.advance(5);
    EXPECT_EQ(m->currentIndex(), 5u);
    app.advance(5);
    EXPECT_EQ(m->currentIndex(), 6u);
    EXPECT_EQ(shown(*m), image("a020c0"));
}

// A single work with one revision: nothing to step to, so the three buttons are off.
TEST_F(AirplayTest, ASingleImageTurnsTheButtonsOff)
{
    attachScreen();
    auto pages = std::make_shared<PagesDouble>();
    auto m = manager();
    m->setDataSource(pages);
    // One object with one revision gives a single place, and no further page is coming, so neither
    // a step nor a pause has any meaning. The image is still shown.
    pages->answer(std::vector<std::any>{wip(5, {revision(1, image("2040e0"), 600)})}, false);
    const auto& control = m->playbackControl();
    EXPECT_FALSE(control->playPauseButton()->isEnabled());
    EXPECT_FALSE(control->nextButton()->isEnabled());
    EXPECT_FALSE(control->prevButton()->isEnabled());
    EXPECT_FALSE(m->isSlideshowPlaying());
    EXPECT_EQ(shown(*m), image("2040e0"));
}

// Shuffled, each page plays in an order of its own and the pages still follow each other.
TEST_F(AirplayTest, ShuffleKeepsEachPageToItself)
{
    attachScreen();
    auto pages = std::make_shared<PagesDouble>();
    auto m = manager();
    m->setDataSource(pages);
    m->setShuffle(true);
    // Seeded before the page arrives, as its order is drawn then, so the run repeats. Without a
    // fixed seed the checks for an unsorted order would fail now and then: six objects come out
    // sorted once in 720 draws.
    m->shuffleRandom().seed(12345);
    std::vector<std::any> batch;
    for (long id = 1; id <= 8; ++id)
        batch.push_back(projectOf(id, 1));
    pages->answer(batch, true);
    std::vector<std::any> second;
    for (long id = 9; id <= 14; ++id)
        second.push_back(projectOf(id, 1));
    // Seven steps go from place 0 to 7, the last of eight. Page 2 is asked for there, and answer()
    // needs that request waiting.
    for (int i = 0; i < 7; ++i)
        app.advance(5);
    pages->answer(second, false);

    const auto order = sections(m->indexPathsShuffled());
    ASSERT_EQ(order.size(), 14u);
    const std::vector<std::size_t> head(order.begin(), order.begin() + 8), tail(order.begin() + 8, order.end());
    // Eight places holding the eight numbers 0 to 7 means each once, with none from page 2 among
    // them; the tail is checked likewise for 8 to 13.
    EXPECT_EQ(std::set<std::size_t>(head.begin(), head.end()), (std::set<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(std::set<std::size_t>(tail.begin(), tail.end()), (std::set<std::size_t>{8, 9, 10, 11, 12, 13}));
    EXPECT_FALSE(std::is_sorted(head.begin(), head.end()));
    EXPECT_FALSE(std::is_sorted(tail.begin(), tail.end()));
    EXPECT_EQ(sections(m->indexPaths()), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    // What plays is the shuffled order.
    EXPECT_EQ(m->indexPathForIndex(m->currentIndex())->section, order[m->currentIndex()]);
}

// Pausing stops the steps; resuming puts the next one a whole interval after the resume.
TEST_F(AirplayTest, PauseHoldsTheShowAndResumeWaitsAWholeInterval)
{
    attachScreen();
    auto pages = std::make_shared<PagesDouble>();
    auto m = manager();
    m->setDataSource(pages);
    pages->answer(std::vector<std::any>{projectOf(1, 5)}, false);
    app.advance(2);
    m->goPause();
    EXPECT_FALSE(m->shouldPlay());
    EXPECT_FALSE(m->isPlaying());
    EXPECT_TRUE(m->playbackControl()->playPauseButton()->isSelected());
    app.advance(10);
    EXPECT_EQ(m->currentIndex(), 0u);
    m->goResume();
    EXPECT_TRUE(m->shouldPlay());
    // The resume is at 12 s, so the two moves reach 16.9 s and 17.1 s, either side of the step due
    // at 17. A timer that kept its first beat would step at 15 s, inside the first move.
    app.advance(4.9);
    EXPECT_EQ(m->currentIndex(), 0u) << "12 s in: the step of 15 s is gone, the next is at 17 s";
    app.advance(0.2);
    EXPECT_EQ(m->currentIndex(), 1u);
    m->goResume(); // playing already: nothing changes
    EXPECT_TRUE(m->isPlaying());

    // The control's own buttons do the same.
    m->playbackControl()->playPauseButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The show was playing, so this press pauses it; next and back then step by hand, 1 to 2 to 1,
    // without setting it going again.
    EXPECT_FALSE(m->isPlaying());
    m->playbackControl()->nextButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(m->currentIndex(), 2u);
    m->playbackControl()->prevButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(m->currentIndex(), 1u);
    EXPECT_EQ(shown(*m), *m->imageUrlForIndex(1));
    app.advance(20);
    EXPECT_EQ(m->currentIndex(), 1u);
}

// A ready list shows its first image and stays there: with no data source there is no stepping.
TEST_F(AirplayTest, AReadyListShowsItsFirstImageAndStays)
{
    attachScreen();
    auto m = manager();
    // Over a show from a data source, which the list replaces.
    auto pages = std::make_shared<PagesDouble>();
    m->setDataSource(pages);
    // True leaves a page to come, and as the only object is also the last, page 2 is asked for and
    // still out when the list takes over.
    pages->answer(std::vector<std::any>{projectOf(1, 3)}, true);
    app.advance(5);
    ASSERT_EQ(m->currentIndex(), 1u);
    auto p = projectOf(4, 3);
    m->setContentObjects({std::any(p)});
    EXPECT_TRUE(m->slideshowStarted());
    EXPECT_FALSE(m->dataSource());
    EXPECT_EQ(m->currentIndex(), 0u);
    EXPECT_EQ(shown(*m), *p->modules->objectAtIndex(0).dictionary()->objectForKey("src").string());
    app.advance(30);
    EXPECT_EQ(m->currentIndex(), 0u);
    EXPECT_FALSE(m->canGoNext());
    // The replaced source's page that was still out is given up, and its late answer changes nothing.
    EXPECT_EQ(pages->asked, (std::vector<long>{1, 2}));
    EXPECT_FALSE(m->isLoadingAirplayContent());
    // The next button was hidden while page 2 was out; giving the page up must bring it back.
    EXPECT_FALSE(m->playbackControl()->nextButton()->isHidden());
    // The double still holds the old completion, so it can be called after its source was
    // replaced. Taking it in would add a second object and its places to the list's one object and
    // three.
    pages->answer(std::vector<std::any>{projectOf(9, 2)}, false);
    EXPECT_EQ(m->airplayContentObjects().size(), 1u);
    EXPECT_EQ(m->indexPaths().size(), 3u);
    EXPECT_FALSE(m->isLoadingAirplayContent());
}

// Attaching a screen puts the show on it and tells everyone; detaching ends it; attaching again begins again.
TEST_F(AirplayTest, TheShowFollowsTheSecondScreen)
{
    std::vector<std::string> heard;
    auto& center = ns::NotificationCenter::defaultCenter();
    auto began = center.addObserver(GXAirplaySlideshowBeganNotification, nullptr,
                                    [&](const ns::Notification&) { heard.push_back("began"); });
    auto ended = center.addObserver(GXAirplaySlideshowEndedNotification, nullptr,
                                    [&](const ns::Notification&) { heard.push_back("ended"); });
    auto m = manager();
    auto p = projectOf(2, 2);
    // The list is kept while no screen is there and plays as soon as one is attached, with no
    // further call.
    m->setContentObjects({std::any(p)});
    heard.clear(); // the reset of a new list ends whatever was before
    EXPECT_FALSE(m->slideshowStarted()) << "no second screen";
    EXPECT_FALSE(m->externalWindow());

    auto tv = attachScreen();
    ASSERT_TRUE(m->externalWindow());
    EXPECT_TRUE(tv->shows(*m->externalWindow()));
    EXPECT_FALSE(m->externalWindow()->isHidden());
    EXPECT_EQ(m->externalWindow()->frame(), tv->bounds());
    EXPECT_EQ(m->externalWindow()->rootViewController(), m->externalController());
    EXPECT_EQ(tv->overscanCompensation(), ui::ScreenOverscanCompensation::Scale);
    EXPECT_EQ(shown(*m), *p->modules->objectAtIndex(0).dictionary()->objectForKey("src").string());
    EXPECT_EQ(heard, std::vector<std::string>{"began"});
    EXPECT_EQ(keyByPython(GXAirplayIsInProgressKey), "date\n");
    EXPECT_EQ(keyByPython(GXAirplayImageStrategyKey), "int 2\n");
    const auto main = ui::Application::sharedApplication()->visibleWindows();
    EXPECT_EQ(std::count(main.begin(), main.end(), m->externalWindow()), 0) << "not on the main screen";

    // A weak hold, as the manager forgetting the window does not prove it is gone: expired() shows
    // that nothing else keeps it alive either.
    std::weak_ptr<ui::Window> window = m->externalWindow();
    screens.detach(tv);
    EXPECT_EQ(heard, (std::vector<std::string>{"began", "ended"}));
    EXPECT_TRUE(m->slideshowEnded());
    EXPECT_FALSE(m->externalWindow());
    EXPECT_FALSE(m->externalController());
    EXPECT_TRUE(window.expired());
    EXPECT_EQ(keyByPython(GXAirplayIsInProgressKey), "absent\n");
    EXPECT_EQ(keyByPython(GXAirplayImageStrategyKey), "int 2\n") << "never removed";

    attachScreen();
    EXPECT_EQ(heard, (std::vector<std::string>{"began", "ended", "began"}));
    EXPECT_TRUE(m->slideshowStarted());
    ASSERT_TRUE(m->externalWindow());
    EXPECT_EQ(keyByPython(GXAirplayIsInProgressKey), "date\n");

    // Cancelling ends the show and lets the second screen go, though it stays attached.
    window = m->externalWindow();
    m->cancel();
    EXPECT_TRUE(m->slideshowEnded());
    EXPECT_FALSE(m->externalWindow());
    EXPECT_TRUE(window.expired());
    app.advance(10);
    EXPECT_EQ(m->currentIndex(), 0u);
}

// Stored addresses of an earlier installation point into today's Documents folder; nothing reaches the screen
// that is not on the web or inside that folder.
TEST_F(AirplayTest, LocalImagesStayInsideTheDocumentsFolder)
{
    attachScreen();
    const std::string docs = GXFileUtilities::documentsDirectory();
    // Everything up to and including an old installation's Documents is replaced by today's
    // folder, so pages/a.png keeps its place below it. The second row shows that an upper-case
    // scheme and doubled slashes make no difference. The next two name that folder but climb out
    // of it, once with plain dots and once with %2e, the escaped dot, so dots must be judged after
    // unescaping. Paths outside the folder, a bare path and another scheme give nothing, and a web
    // address passes unchanged.
    const struct {
        std::string stored;
        std::optional<std::string> shown;
    } rows[] = {
        {"file:///var/mobile/Applications/0A1B-2C/Documents/pages/a.png", "file://" + docs + "/pages/a.png"},
        {"FILE:////var//mobile//Containers//Data//Application//77EE/Documents/b.png", "file://" + docs + "/b.png"},
        {"file:///var/mobile/Containers/Data/Application/77EE/Documents/../../../../../etc/passwd", std::nullopt},
        {"file:///var/mobile/Applications/0A1B/Documents/%2e%2e/%2e%2e/secret.png", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"ftp://example.com/a.png", std::nullopt},
        {"https://example.com/a.png", "https://example.com/a.png"},
    };
    auto pages = std::make_shared<PagesDouble>();
    auto m = manager();
    for (const auto& row : rows) {
        // Each row gets a source of its own, and loading local images is switched on while the
        // page is still out, so the first image is already resolved with it.
        m->setDataSource(nullptr);
        auto fresh = std::make_shared<PagesDouble>();
        m->setDataSource(fresh);
        m->setLoadLocalImages(true);
        fresh->answer(std::vector<std::any>{wip(1, {revision(1, row.stored, 500), revision(2, row.stored, 500)})},
                      false);
        EXPECT_EQ(m->imageUrlForIndex(0), row.shown) << row.stored;
        EXPECT_EQ(shown(*m), row.shown.value_or("")) << row.stored;
    }
    // A text is an address of its own, never rewritten.
    m->setContentObjects({std::any(std::string("file:///var/mobile/Applications/X/Documents/c.png"))});
    m->setLoadLocalImages(true);
    // The text has the form of the rows rewritten above and local loading is on, yet no file
    // address is made from it.
    EXPECT_EQ(m->imageFileUrlForIndex(0), std::nullopt);
}

// Stepping over a page: one place per image of a lone object, one per object (its first image) in a gallery, and
// back again.
TEST_F(AirplayTest, StepsThroughAPageByItsMode)
{
    attachScreen();
    auto m = manager();
    const std::vector<AirplayContent> lone{projectOf(1, 3)};
    m->setContentObjects({std::any(std::get<VoruzaPublishProjectPtr>(lone[0]))});
    using Path = std::optional<AirplayIndexPath>;
    // In a path the image comes first and the object second: {1, 0} is the second image of the
    // first object.
    EXPECT_EQ(m->nextIndexPathForContentObjects(lone, {0, 0}), (Path{{1, 0}}));
    EXPECT_EQ(m->nextIndexPathForContentObjects(lone, {2, 0}), std::nullopt);
    EXPECT_EQ(m->prevIndexPathForContentObjects(lone, {2, 0}), (Path{{1, 0}}));
    EXPECT_EQ(m->prevIndexPathForContentObjects(lone, {1, 0}), (Path{{0, 0}}));
    EXPECT_EQ(m->prevIndexPathForContentObjects(lone, {0, 0}), std::nullopt);

    const std::vector<AirplayContent> two{
        projectOf(1, 3), wip(2, {revision(1, image("e02020"), 500), revision(2, image("20a040"), 500)})};
    m->setContentObjects({std::any(std::get<VoruzaPublishProjectPtr>(two[0])),
                          std::any(std::get<VoruzaPublishWorkInProgressPtr>(two[1]))});
    ASSERT_TRUE(m->isGalleryMode());
    EXPECT_EQ(sections(m->indexPaths()), (std::vector<std::size_t>{0, 1})) << "two objects: one place each";
    // The project has three images, but a gallery goes straight from its first to the next
    // object's first.
    EXPECT_EQ(m->nextIndexPathForContentObjects(two, {0, 0}), (Path{{0, 1}}));
    EXPECT_EQ(m->nextIndexPathForContentObjects(two, {0, 1}), std::nullopt);
    EXPECT_EQ(m->prevIndexPathForContentObjects(two, {0, 1}), (Path{{0, 0}}));
    // From inside an object, back leads to that object's first image, not to the object before.
    EXPECT_EQ(m->prevIndexPathForContentObjects(two, {1, 1}), (Path{{0, 1}}));
    EXPECT_EQ(m->prevIndexPathForContentObjects(two, {0, 2}), (Path{{0, 1}})) << "from just past the page: its last";

    // Back from past an object without images: its first place, not one before it.
    const std::vector<AirplayContent> bare{projectOf(3, 0)};
    m->setContentObjects({std::any(std::get<VoruzaPublishProjectPtr>(bare[0]))});
    // The object has no images, so a last image counted as 0 - 1 would be out of range; the answer
    // is held at 0.
    EXPECT_EQ(m->prevIndexPathForContentObjects(bare, {0, 1}), (Path{{0, 0}}));
}

/*
 * Drives a page controller with synthetic drags in a 768 by 1024 window and checks which page is
 * on screen, what its host was told and what the data source was asked for. The fixture's show()
 * builds a new source, pager and window, then lets half a second of test time pass; a turn is a
 * drag followed by another half second. A test makes its touch driver after show(), because the
 * driver is bound to the window made there. One host object serves as page number delegate and as
 * viewer for the whole test, so its record carries over from one show() to the next.
 */
#include "ui/assets/oneup/VoruzaCommonAssetPageViewController.h"

#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/ui/gestures/TapGestureRecognizer.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "model/network/testing/KitTestSupport.h"
#include "ui/assets/VoruzaAssetBrowserPages.h"
#include "ui/assets/common/VoruzaUXCommon.h"
#include "ui/assets/oneup/testing/RecordingPageNumberDelegate.h"

#include <gtest/gtest.h>

namespace {

// An item that names itself and never loads.
class NamedAdapter : public VoruzaAssetViewAdapter {
public:
    explicit NamedAdapter(std::size_t index) : name_("item " + std::to_string(index)) {}
    std::optional<std::string> name() override { return name_; }
    std::optional<std::string> GUID() override { return name_; }

private:
    std::string name_;
};

// A data source of `count` items that records which adapters and further pages were asked for.
class CountingSource : public VoruzaAssetBrowserViewDataSource {
public:
    explicit CountingSource(std::size_t n) : count(n) {}
    std::size_t numberOfAssetsInAssetBrowserView() override { return count; }
    std::shared_ptr<VoruzaAssetViewAdapter> assetAdapterForItemAtIndex(std::size_t index) override
    {
        // The index is logged before the range check, so a request past the end is recorded too,
        // although it is answered with null.
        asked.push_back(index);
        return index < count ? std::make_shared<NamedAdapter>(index) : nullptr;
    }
    bool loadNextPage() override
    {
        // The call is counted but brings no items: a test that wants more pages raises count
        // itself.
        ++nextPages;
        return true;
    }
    // Public so that a test can change it while the pager is showing;
    // numberOfAssetsInAssetBrowserView() reads it afresh on each call.
    std::size_t count;
    std::vector<std::size_t> asked;
    int nextPages = 0;
};

// The viewer as the pager sees it: the recorded host and the single tap over the pages.
class Viewer : public voruza::testing::RecordingPageNumberDelegate, public VoruzaCommonAssetOneUpViewerFace {
public:
    std::shared_ptr<ui::GestureRecognizer> tapGestureRecognizer() const override { return tap; }
    std::shared_ptr<ui::TapGestureRecognizer> tap = ui::TapGestureRecognizer::create();
};

class OneUpPagerTest : public ::testing::Test {
protected:
    // The scenes are registered here because show() asks for the pager by its storyboard
    // identifier.
    OneUpPagerTest()
    {
        ns::testing::FileRoots::use(roots.path());
        ns::UserDefaults::resetStandardUserDefaults();
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        VoruzaCommonAssetPageViewController::registerScenes();
    }
    ~OneUpPagerTest() override
    {
        // The window goes first and the main run loop is drained while the temporary root and the
        // bundle path still apply, so work left by the test does not run after they are cleared.
        window.reset();
        ns::RunLoop::main().runUntilIdle();
        ns::UserDefaults::resetStandardUserDefaults();
        ns::testing::FileRoots::use("");
        ns::Bundle::setMainBundlePath("");
    }
    void show(std::size_t count, std::size_t first)
    {
        source = std::make_shared<CountingSource>(count);
        pager = std::dynamic_pointer_cast<VoruzaCommonAssetPageViewController>(
            VoruzaUXCommon::instantiateViewControllerWithIdentifier(
                VoruzaCommonAssetPageViewController::kStoryboardIdentifier));
        // A failed assertion here returns from show() alone, not from the test that called it.
        ASSERT_TRUE(pager);
        // Source, starting index and host are all set before the window shows the pager, so the
        // first page already comes from them and is reported to the viewer.
        pager->setCollectionDataSource(source);
        pager->setSelectedAssetIndex(first);
        pager->setPageNumberDelegate(viewer);
        pager->setOneUpViewController(viewer);
        window = ui::Window::create({0, 0, 768, 1024});
        window->setRootViewController(pager);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        app.advance(0.5);
    }
    // The index of the page on screen; none without one.
    std::optional<std::size_t> shown() const
    {
        // The front controller is taken as the page on screen. An empty list and a controller of
        // another type both give nullopt.
        if (pager->viewControllers().empty())
            return std::nullopt;
        auto page = std::dynamic_pointer_cast<VoruzaCommonAssetViewController>(pager->viewControllers().front());
        return page ? std::optional<std::size_t>(page->assetIndex()) : std::nullopt;
    }
    void turnForward()
    {
        // The finger travels 500 points to the left, which brings in the following page; the half
        // second afterwards lets the turn settle before a test looks at shown().
        touches->drag({650, 500}, {150, 500});
        app.advance(0.5);
    }
    void turnBack()
    {
        touches->drag({150, 500}, {650, 500});
        app.advance(0.5);
    }

    // Members are destroyed in reverse order, so the touch driver goes first and the temporary
    // directory last.
    kittest::TempDir roots;
    ui::testing::ApplicationScope app;
    // Made once per test, while show() replaces the source, the pager and the window.
    std::shared_ptr<Viewer> viewer = std::make_shared<Viewer>();
    std::shared_ptr<CountingSource> source;
    std::shared_ptr<VoruzaCommonAssetPageViewController> pager;
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::testing::TouchDriver> touches;
};

// With ten items, index 7 is the third from the end (7, 8, 9). Opening on 6 asks for no further
// page, settling on 7 raises nextPages from 0 to 1, and settling on 8 leaves it at 1.
TEST_F(OneUpPagerTest, TurnsAskForTheNextPageAsTheThirdFromTheEndSettlesAndStopAtBothEnds)
{
    show(10, 6);
    touches = std::make_unique<ui::testing::TouchDriver>(window);
    ASSERT_EQ(shown(), std::optional<std::size_t>(6));
    EXPECT_EQ(viewer->current, std::optional<std::size_t>(6));
    EXPECT_TRUE(viewer->heard("multi item 6")) << "the first item's checkmark";
    auto first = std::dynamic_pointer_cast<VoruzaCommonAssetViewController>(pager->viewControllers().front());
    EXPECT_EQ(first->hideChromeTapGesture(), viewer->tap) << "pages get the viewer's single tap";
    EXPECT_EQ(source->nextPages, 0);

    turnForward();
    EXPECT_EQ(shown(), std::optional<std::size_t>(7));
    EXPECT_EQ(viewer->current, std::optional<std::size_t>(7));
    EXPECT_EQ(source->nextPages, 1) << "7 of 10 settled: its neighbour is the third from the end";
    turnForward();
    EXPECT_EQ(shown(), std::optional<std::size_t>(8));
    EXPECT_EQ(source->nextPages, 1);
    turnForward();
    EXPECT_EQ(shown(), std::optional<std::size_t>(9));
    // The length of the log is taken while item 9 is on screen. If it is unchanged after the next
    // drag, index 10 was not requested, since the source would have logged even that.
    const auto asked = source->asked.size();
    turnForward();
    EXPECT_EQ(shown(), std::optional<std::size_t>(9)) << "nothing after the last";

    EXPECT_EQ(source->asked.size(), asked) << "and nothing past it is asked for";

    // Items a further page brings are reached at the next turn, without a word to the pager.
    source->count = 12;
    // The same drag that stayed on 9 with a count of 10 now reaches 10, so the count has to be
    // read again at the turn and not kept from the opening.
    turnForward();
    EXPECT_EQ(shown(), std::optional<std::size_t>(10));
    EXPECT_EQ(viewer->current, std::optional<std::size_t>(10));

    show(10, 0);
    // The second show() replaced the window, so a driver made for the first one would no longer
    // touch the pager on screen.
    touches = std::make_unique<ui::testing::TouchDriver>(window);
    turnBack();
    EXPECT_EQ(shown(), std::optional<std::size_t>(0)) << "nothing before the first";
}

TEST_F(OneUpPagerTest, AnAbandonedTurnLeavesOpenOffAndAnEmptySourceIsAskedForNothing)
{
    show(10, 3);
    touches = std::make_unique<ui::testing::TouchDriver>(window);
    // Opening has already put calls on the record; clearing them leaves just what the abandoned
    // drag causes.
    viewer->calls.clear();
    touches->drag({400, 500}, {340, 500}, 10, 1); // slow and short: it falls back
    app.advance(0.5);
    EXPECT_EQ(shown(), std::optional<std::size_t>(3));
    // The index follows the page a turn sets out for, so after falling back it reads 4 while
    // shown() still gives 3.
    EXPECT_EQ(pager->index(), 4u) << "the turn led to 4";
    EXPECT_EQ(viewer->calls, (std::vector<std::string>{"open 0", "hide multi"}))
        << "no current page reported: open stays off until a page reports";
    EXPECT_EQ(viewer->openEnabled, std::optional<bool>(false));

    // The count drops to nothing under the last page on screen: no page after it, no adapter asked for.
    show(1, 0);
    touches = std::make_unique<ui::testing::TouchDriver>(window);
    source->count = 0;
    // Cleared after opening, which had to ask for item 0. The page stays on screen because it is
    // already built, and the turn must consult the count before it asks for an adapter.
    source->asked.clear();
    turnForward();
    EXPECT_EQ(shown(), std::optional<std::size_t>(0));
    EXPECT_TRUE(source->asked.empty());

    // Opened on an empty source: no page, nothing asked.
    source = nullptr;
    // With no items even the starting index 0 is out of range, so the pager has to check the count
    // before its first request.
    show(0, 0);
    EXPECT_FALSE(shown());
    EXPECT_TRUE(source->asked.empty());
    EXPECT_EQ(source->nextPages, 0);
}

} // namespace

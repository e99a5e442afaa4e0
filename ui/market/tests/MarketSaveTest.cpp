/*
 * Runs the market browser's save, from a tap on a cell through the choice of a design library to
 * the copy and add requests, and checks the library picker by itself. The save tests share a
 * browser window over a loopback server, read the requests it recorded and move a manual clock, so
 * a wait passes when a test advances it. Answers arrive on network threads, so the tests mix clock
 * steps with waits on the main loop. The picker tests need no server: they set the facade's loaded
 * flag and post the sync notice themselves. Device idiom and loaded flag are shared by the
 * process, so both fixtures set them first and put them back at the end.
 */
#include "model/network/base/VoruzaCommonLearnedSettings.h"
#include "model/storage/library/VoruzaMarketDesignLibrary.h"
#include "model/storage/library/testing/VoruzaLibraryDouble.h"
#include "platform/ca/Compositor.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/Timer.h"
#include "platform/ui/containers/AlertController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Keyboard.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/ImageTestSupport.h"
#include "ui/market/browser/VoruzaMarketAssetCollectionViewController.h"
#include "ui/market/browser/VoruzaMarketAssetContainerViewController.h"
#include "ui/market/browser/VoruzaMarketAssetMainViewController.h"
#include "ui/market/browser/VoruzaMarketAssetSave.h"
#include "ui/market/browser/VoruzaMarketDataSource.h"
#include "ui/market/browser/VoruzaMarketDesignLibraryDialogs.h"
#include "ui/market/browser/VoruzaUXMarketAssetBrowserImpl.h"

#include "MarketTestSupport.h"

namespace {

using Cell = VoruzaMarketAssetCollectionViewCell;
using Container = VoruzaMarketAssetContainerViewController;
using FirstUse = VoruzaMarketDesignLibraryFirstUseViewController;

// Both paths name asset-1, the asset of the grid's first cell, which the save tests tap. They
// serve as keys for scripted answers and as the expected targets of recorded requests.
const char kCopy[] = "/api/v1/market/assets/asset-1/copy";
const char kAdd[] = "/api/v1/market/assets/asset-1/addtolibrary/library-1";

// The market's container in a window over the loopback market, with one design library in a scripted manager.
class MarketSaveTest : public markettest::MarketRecordTest {
protected:
    explicit MarketSaveTest(ns::Device::Idiom idiom = ns::Device::Idiom::Pad)
    {
        // The idiom comes before the controllers, because it decides whether a tap presents a
        // dialog or opens a popover view inside the container.
        ns::Device::setUserInterfaceIdiom(idiom);
        library = libraries.manager().addLibrary("library-1");
        facade()->setLibrariesLoaded(true);
        container = std::dynamic_pointer_cast<Container>(
            VoruzaUXMarketAssetBrowserImpl::instantiateViewControllerWithIdentifier(Container::kSceneIdentifier));
        main = VoruzaMarketAssetMainViewController::create(container);
        main->setCloud(cloud);
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        window->setRootViewController(main);
        window->makeKeyAndVisible();
        // A held request posts nothing to main: its record wakes a wait for it there.
        server.setObserver([](const voruza::testing::MarketRequest&) { ns::testing::wakeMain(); });
        app.advance(1);
    }
    ~MarketSaveTest() override
    {
        // A page still on its way when the server goes would wait out its time-out.
        if (auto source = container->dataSource())
            (void)ns::testing::runMainUntil([&] { return !source->loadingItems(); });
        // The facade is one shared object that outlives the fixture, so a flag left up here would
        // make the next test's picker start with libraries loaded.
        facade()->setLibrariesLoaded(false);
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    }
    static std::shared_ptr<VoruzaMarketDesignLibrary> facade()
    {
        return VoruzaMarketDesignLibrary::sharedDesignLibrary();
    }

    // Waits until section 0 has at least 20 items, laying out inside the condition so that each
    // check sees a current grid, and once more afterwards so that the cell exists when asked for.
    // The wait is an EXPECT because an ASSERT can't return from a function with a result; callers
    // assert the pointer, which is null when no such cell is there.
    std::shared_ptr<Cell> firstCell()
    {
        EXPECT_TRUE(ns::testing::runMainUntil([&] {
            window->layoutIfNeeded();
            container->grid()->collectionView()->layoutIfNeeded();
            return container->grid()->collectionView()->numberOfItemsInSection(0) >= 20;
        }));
        window->layoutIfNeeded();
        container->grid()->collectionView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<Cell>(
            container->grid()->collectionView()->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 0)));
    }
    // Matches on the path but returns the whole target, in the order of the server's record. A
    // copy is therefore found by "/copy" and comes back ending in "copy?". The record grows until
    // clearRequests, so a count covers all saves since then.
    std::vector<std::string> sent(const std::string& part)
    {
        std::vector<std::string> found;
        for (const auto& request : server.requests())
            if (request.path.find(part) != std::string::npos)
                found.push_back(request.target());
        return found;
    }
    // The chooser for the cell, as every tap after the first one asks.
    void tapForChooser(const std::shared_ptr<Cell>& cell)
    {
        // With the instructions suppressed the tap brings the plain chooser; without this the
        // first-use dialog would come in its place. The setting stays on after the call, so a test
        // that wants the dialog later has to switch it off again.
        VoruzaCommonLearnedSettings::setSuppressAddMarketAssetToDesignLibraryInstructions(true);
        cell->downloadOpenButtonTouchUpInside();
    }
    // What shows over the browser: presented by the container, or by the navigation controller it is in.
    std::shared_ptr<ui::ViewController> presented()
    {
        if (auto shown = container->presentedViewController())
            return shown;
        return main->presentedViewController();
    }
    // Null when nothing is presented and also when something other than an alert is, such as the
    // first-use dialog.
    std::shared_ptr<ui::AlertController> alert() { return std::dynamic_pointer_cast<ui::AlertController>(presented()); }
    // Both answers in, then the spin's end on the manual clock.
    [[nodiscard]] bool settled(const std::shared_ptr<Cell>& cell, std::size_t requests)
    {
        // The count is of requests received, not of answers sent, so a held add counts as soon as
        // it is recorded. It is also a total since the last clearRequests: one save needs 2, a
        // second save without clearing needs 4.
        const bool answered = ns::testing::runMainUntil([&] {
            return sent("/copy").size() + sent("/addtolibrary/").size() >= requests &&
                   !container->dataSource()->loadingItems();
        });
        // Moves the clock in tenths, at most 21 of them or 2.1 seconds, and stops at the first
        // step that finds the spin over, so that little more time passes than the spin needs.
        for (int step = 0; step < 21 && cell->isSpinning(); ++step)
            app.advance(0.1);
        // The answers come on the network's threads.
        (void)ns::testing::runMainUntil([&] { return !cell->isSpinning(); }); // judged below
        // Reports the counts here, since the caller's ASSERT would print just a false value.
        // "copies 1, adds 0", for example, tells that the add never went out.
        if (!answered || cell->isSpinning())
            ADD_FAILURE() << "copies " << sent("/copy").size() << ", adds " << sent("/addtolibrary/").size()
                          << (cell->isSpinning() ? ", spinning" : "");
        return answered && !cell->isSpinning();
    }

    // Members are destroyed in reverse order, so the window and the controllers go first, while
    // the library manager and the application scope they run in still exist. Keep these two at the
    // top.
    ui::testing::ApplicationScope app;
    voruza::testing::LibraryManagerScope libraries;
    std::shared_ptr<voruza::testing::LibraryDouble> library;
    std::shared_ptr<Container> container;
    std::shared_ptr<VoruzaMarketAssetMainViewController> main;
    std::shared_ptr<ui::Window> window;
};

TEST_F(MarketSaveTest, TheFirstUseDialogsLibraryGetsTheCopyAndTheAddAndTheButtonOpensAfterTheSpin)
{
    auto cell = firstCell();
    ASSERT_TRUE(cell && cell->asset());
    // Taps directly rather than through tapForChooser, which would suppress the very dialog this
    // test is about.
    cell->downloadOpenButtonTouchUpInside();
    app.advance(1);
    auto dialog = std::dynamic_pointer_cast<FirstUse>(presented());
    ASSERT_TRUE(dialog) << "the tablet's first-use dialog is presented over the container";
    EXPECT_EQ(dialog->selectedComposite(), library) << "its first row is chosen as it appears";
    EXPECT_TRUE(dialog->dialogContinueButton->isEnabled());
    window->layoutIfNeeded();
    ui::testing::writeTestPng(ca::Compositor::renderImage(*window->layer(), 1), "market_first_use_dialog");

    dialog->handleContinue(dialog->dialogContinueButton.get());
    app.advance(1);
    EXPECT_FALSE(presented()) << "the dialog closes itself";
    // The dialog took a second of clock to close and the cell still spins, so the state after the
    // save is checked once settled has run the spin out.
    EXPECT_TRUE(cell->isSpinning());
    ASSERT_TRUE(settled(cell, 2));
    // Comparing whole vectors also catches a request sent twice. The copy's target carries a "?"
    // with nothing behind it, while the add's has none.
    EXPECT_EQ(sent("/copy"), std::vector<std::string>{std::string(kCopy) + "?"});
    EXPECT_EQ(sent("/addtolibrary/"), std::vector<std::string>{kAdd});
    EXPECT_TRUE(cell->isDownloaded());
    EXPECT_TRUE(cell->asset()->isDownloaded());
    // A finished save lets go of the cell it was started from.
    EXPECT_FALSE(container->selectedCell());
}

TEST_F(MarketSaveTest, AFailedCopyOrAddShowsOneAlertAndTheDownloadLookAgain)
{
    // One cell serves all three cases. That works because a failed save leaves it not downloaded,
    // so the next tap asks for a library again instead of opening the asset.
    auto cell = firstCell();
    ASSERT_TRUE(cell);
    // A 500 answers at once, without the service's retries on the clock.
    session()->service()->setRetryOn5xxDelays({});
    struct Case {
        const char* what;
        bool copyFails, addFails;
    };
    for (const auto& c :
         {Case{"copy 500, add 202", true, false}, Case{"add 500", false, true}, Case{"both 500", true, true}}) {
        SCOPED_TRACE(c.what);
        // Clearing the record restarts the count that settled compares with 2. Clearing the
        // answers keeps the first case's copy failure out of the second, where the copy has to
        // succeed.
        server.clearRequests();
        server.clearAnswers();
        if (c.copyFails)
            server.setAnswer(kCopy, voruza::testing::MarketAnswer::of(500));
        // With both failing, the add's answer waits until the copy's alert is up, so the second failure always
        // comes while an alert shows.
        auto add = voruza::testing::MarketAnswer::of(500);
        // True just for "both 500". The answer is built in each case but installed only when the
        // add is to fail.
        add.held = c.copyFails && c.addFails;
        if (c.addFails)
            server.setAnswer(kAdd, add);
        tapForChooser(cell);
        app.advance(1);
        ASSERT_TRUE(container->designLibPopover());
        container->compositeSelected(library);
        ASSERT_TRUE(settled(cell, 2));
        // Settled has already returned here, as the held add was recorded though not answered. The
        // order matters: the copy's alert must be up before the add's failure is let through.
        if (add.held) {
            ASSERT_TRUE(ns::testing::runMainUntil([&] { return alert() != nullptr; }));
            server.releaseWhere("/addtolibrary/");
        }
        // Nothing on the screen shows the second answer of "both": the save says when both are in.
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return container->save() && container->save()->isAnswered(); }));
        // Gives a second alert a second of clock to appear, so that the checks below would meet
        // it.
        app.advance(1);
        EXPECT_FALSE(cell->isDownloaded());
        EXPECT_FALSE(cell->asset()->isDownloaded());
        auto shown = alert();
        ASSERT_TRUE(shown) << "the error alert";
        EXPECT_TRUE(container->isShowingAlert());
        // Choosing the alert's first action dismisses it. If the second failure had queued an
        // alert of its own, it would show after this and the last check would find it.
        shown->chooseAction(*shown->actions().front());
        app.advance(1);
        EXPECT_FALSE(container->isShowingAlert());
        EXPECT_FALSE(presented()) << "one alert, however many failures";
    }
}

TEST_F(MarketSaveTest, AChoiceWithoutALibraryOrCellSendsNothingAndASecondDoesNotCloseAgain)
{
    auto cell = firstCell();
    ASSERT_TRUE(cell);
    tapForChooser(cell);
    app.advance(1);
    ASSERT_TRUE(container->designLibPopover());
    // A null library is ignored: the chooser stays open and the cell stays selected, so the user
    // can still choose.
    container->compositeSelected(nullptr);
    EXPECT_TRUE(container->designLibPopover()) << "no library closes nothing";
    EXPECT_EQ(container->selectedCell(), cell);

    // Called straight on the container to drop the selected cell while the chooser is still up,
    // which sets up the next choice: a library but no cell to save.
    container->firstUseDialogCancelled();
    container->compositeSelected(library);
    EXPECT_FALSE(container->designLibPopover()) << "no cell still closes the chooser";
    EXPECT_TRUE(container->librarySelected());
    container->compositeSelected(library);
    app.advance(1);
    // Runs whatever is still queued on the main loop, so a request started late would be on record
    // before the checks that nothing was sent.
    ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
    EXPECT_TRUE(sent("/copy").empty());
    EXPECT_TRUE(sent("/addtolibrary/").empty());
}

// The add looks at the sync again after pauses of a tenth of a second and gives up waiting after
// fifty of them, about 5 seconds. The first pass ends the sync during the wait; the second lets it
// run on, and the add goes out all the same.
TEST_F(MarketSaveTest, TheAddWaitsForARunningSyncOnTheClockWhileTheMainThreadServesTimers)
{
    auto cell = firstCell();
    ASSERT_TRUE(cell);
    for (bool syncEnds : {true, false}) {
        SCOPED_TRACE(syncEnds ? "the sync ends" : "the sync runs on");
        server.clearRequests();
        libraries.manager().setSyncing(true);
        int ticks = 0;
        auto other = ns::Timer::scheduledTimer(std::chrono::milliseconds(100), true, [&ticks](ns::Timer&) { ++ticks; });
        tapForChooser(cell);
        app.advance(1);
        container->compositeSelected(library);
        // The copy does not wait for the sync. Waiting for it here makes sure that the save is
        // under way before the clock moves on.
        ASSERT_TRUE(ns::testing::runMainUntil([&] { return !sent("/copy").empty(); }));
        app.advance(2);
        ns::RunLoop::main().runUntilIdle(ns::RunLoopMode::Default);
        EXPECT_TRUE(sent("/addtolibrary/").empty()) << "the add waits while the sync runs";
        // The timer has had 3 seconds of clock by now, room for 30 ticks of 100 milliseconds. Half
        // of that is enough to show that the waiting add does not block the main thread.
        EXPECT_GE(ticks, 15) << "the main thread kept serving";
        if (syncEnds) {
            libraries.manager().setSyncing(false);
            app.advance(0.1);
        } else {
            // 2 seconds have passed since the choice, so this makes 4.9, just short of fifty
            // pauses. The 0.2 after it makes 5.1, just past them.
            app.advance(2.9);
            EXPECT_TRUE(sent("/addtolibrary/").empty()) << "before the fiftieth pause";
            app.advance(0.2);
        }
        EXPECT_TRUE(ns::testing::runMainUntil([&] { return !sent("/addtolibrary/").empty(); }));
        // The timer repeats and its block refers to this pass's own ticks, so it has to stop
        // before the pass ends.
        other->invalidate();
        ASSERT_TRUE(settled(cell, 2));
        // Takes back the result of the save, since a downloaded cell's button would open the asset
        // in the next pass rather than ask for a library.
        cell->setDownloaded(false);
    }
}

class MarketSavePhoneTest : public MarketSaveTest {
protected:
    // The idiom goes through the base constructor because the container is built there; setting it
    // in this body would come too late.
    MarketSavePhoneTest() : MarketSaveTest(ns::Device::Idiom::Phone) {}
};

TEST_F(MarketSavePhoneTest, TheChooserClosesHalfASecondAfterAChoiceAndTheFirstUseDialogAtOnce)
{
    window->setFrame({0, 0, 320, 480});
    window->layoutIfNeeded();
    auto cell = firstCell();
    ASSERT_TRUE(cell);
    tapForChooser(cell);
    auto chooser = container->designLibPopoverView();
    ASSERT_TRUE(chooser && chooser->isVisible());
    const ui::Rect frame = container->designLibController()->view()->frame();
    EXPECT_LE(frame.size.width, 250);
    EXPECT_LE(frame.size.height, 410);
    EXPECT_EQ(chooser->tip(), ui::PopoverViewTip::None);
    container->compositeSelected(library);
    // Three points in time frame the close: at 0.4 seconds the chooser still shows, at 0.6 it is
    // hidden but still in the view tree while it fades, and at 0.8 it has left the tree.
    app.advance(0.4);
    EXPECT_TRUE(chooser->isVisible());
    app.advance(0.2);
    EXPECT_FALSE(chooser->isVisible());
    EXPECT_TRUE(chooser->superview()) << "it fades out";
    app.advance(0.2);
    EXPECT_FALSE(chooser->superview());
    ASSERT_TRUE(settled(cell, 2));

    // The first request ever: the dialog in a popover view, closed as its library is taken.
    cell->setDownloaded(false);
    // Undoes what tapForChooser set at the start, so that this tap brings the first-use dialog.
    VoruzaCommonLearnedSettings::setSuppressAddMarketAssetToDesignLibraryInstructions(false);
    cell->downloadOpenButtonTouchUpInside();
    auto dialogView = container->designLibFirstUsePopoverView();
    auto dialog = container->firstUseViewController();
    ASSERT_TRUE(dialogView && dialog);
    EXPECT_EQ(dialog->selectedComposite(), library);
    dialog->handleContinue(dialog->dialogContinueButton.get());
    EXPECT_FALSE(container->designLibFirstUsePopoverView()) << "closed at once";
    app.advance(1);
    EXPECT_FALSE(dialogView->isVisible());
    // The record was not cleared after the chooser's save, so its 2 requests count along with the
    // dialog's 2.
    ASSERT_TRUE(settled(cell, 4));
}

// The picker over a scripted manager: rows, the deferred "My Library" and the chooser's height.
class MarketPickerTest : public ::testing::Test {
protected:
    MarketPickerTest()
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        // Starts with the libraries not loaded, so a picker opens empty and a test decides through
        // syncFinished when the rows come.
        facade()->setLibrariesLoaded(false);
        window = ui::Window::create(ui::Screen::mainScreen()->bounds());
        root = ui::ViewController::create();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    ~MarketPickerTest() override
    {
        facade()->setLibrariesLoaded(false);
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
        ns::Bundle::setMainBundlePath("");
    }
    static std::shared_ptr<VoruzaMarketDesignLibrary> facade()
    {
        return VoruzaMarketDesignLibrary::sharedDesignLibrary();
    }
    void syncFinished()
    {
        // The flag goes up before the notice, so that a picker reading it when the notice arrives
        // finds the libraries loaded.
        facade()->setLibrariesLoaded(true);
        ns::NotificationCenter::defaultCenter().postNotificationName(VoruzaMarketDesignLibrarySyncFinishedNotification);
        app.advance(0.1);
    }
    std::shared_ptr<FirstUse> presentDialog()
    {
        auto dialog = FirstUse::create();
        dialog->setDelegate(delegate);
        root->presentViewController(dialog, false);
        app.advance(1);
        return dialog;
    }
    // Asks the picker's data source method directly, so the result is the number of rows it
    // offers, whether or not they are on screen.
    long rows(VoruzaMarketDesignLibraryViewController& picker)
    {
        return picker.tableViewNumberOfRowsInSection(*picker.tableView(), 0);
    }

    // Records what the dialogs report. A test's dialogs share one delegate, so its counts add up
    // over them. An accepted library is stored as it comes, even if null, which is why the test
    // checks the pointer as well as the count.
    struct Delegate : VoruzaMarketDesignLibraryFirstUseDelegate {
        std::vector<std::shared_ptr<VoruzaLibraryComposite>> accepted;
        int cancelled = 0;
        void firstUseDialogAccepted(const std::shared_ptr<VoruzaLibraryComposite>& library) override
        {
            accepted.push_back(library);
        }
        void firstUseDialogCancelled() override { ++cancelled; }
    };

    ui::testing::ApplicationScope app;
    voruza::testing::LibraryManagerScope libraries;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
};

TEST_F(MarketPickerTest, WithoutLibrariesMyLibraryIsMadeOnlyOnContinueAndCancelMakesNothing)
{
    auto dialog = presentDialog();
    auto& picker = *dialog->designLibTableViewController();
    EXPECT_EQ(rows(picker), 0) << "nothing before the libraries load";
    syncFinished();
    // With no libraries the picker offers two rows: "My Library", which is just a promise so far,
    // and the row for a new library.
    ASSERT_EQ(rows(picker), 2);
    auto first = std::dynamic_pointer_cast<VoruzaMarketDesignLibraryExistingCell>(
        picker.tableView()->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(0, 0)));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->libLabel->text(), "My Library");
    EXPECT_TRUE(picker.tableView()->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(1, 0))->className() ==
                std::string("VoruzaMarketDesignLibraryNewCell"));
    EXPECT_TRUE(picker.defaultLibraryChosen()) << "preselected";
    EXPECT_TRUE(dialog->dialogContinueButton->isEnabled());
    EXPECT_TRUE(libraries.manager().createdNames().empty()) << "opening the dialog makes nothing";
    window->layoutIfNeeded();
    ui::testing::writeTestPng(ca::Compositor::renderImage(*window->layer(), 1), "market_first_use_no_libraries");
    // On a tablet the title sits 4 points above the 24-point margin, the subtitle right under it.
    const double width = dialog->view()->bounds().width();
    // 24 less 4 gives the title's top of 20, and its height of 36 ends it at 56, 4 points above
    // the subtitle at 60. The width gives up 24 points on each side.
    EXPECT_EQ(dialog->dialogHeader->frame(), (ui::Rect{24, 20, width - 48, 36}));
    EXPECT_EQ(dialog->dialogSubheader->frame().minY(), 60);

    dialog->handleCancel(dialog->dialogCancelButton.get());
    app.advance(1);
    EXPECT_EQ(delegate->cancelled, 1);
    EXPECT_TRUE(libraries.manager().createdNames().empty()) << "Cancel makes nothing";

    dialog = presentDialog();
    ASSERT_TRUE(dialog->designLibTableViewController()->defaultLibraryChosen());
    dialog->handleContinue(dialog->dialogContinueButton.get());
    // The library comes into being on Continue, before the delegate hears of it, so the delegate
    // gets a real library and not the placeholder.
    EXPECT_EQ(libraries.manager().createdNames(), std::vector<std::string>{"My Library"});
    ASSERT_EQ(delegate->accepted.size(), 1u);
    EXPECT_TRUE(delegate->accepted.front());
    // The dialog's dismissal ends and it leaves the window.
    app.advance(1);
    EXPECT_EQ(dialog->view()->window(), nullptr);
}

TEST_F(MarketPickerTest, TheChooserIsTwoToFiveRowsHighAndASecondSyncNoticeDoesNotReload)
{
    struct Case {
        int libraries;
        double rowsHigh;
    };
    // The height follows the rows, held between 2 and 5: no library still shows 2 rows, one
    // library makes 2 with the new-library row, and seven make 8, cut to 5.
    for (const auto& c : {Case{0, 2}, Case{1, 2}, Case{7, 5}}) {
        SCOPED_TRACE(c.libraries);
        voruza::testing::LibraryManagerScope scope;
        for (int i = 0; i < c.libraries; ++i)
            scope.manager().addLibrary("library-" + std::to_string(i));
        auto chooser = VoruzaMarketDesignLibraryPopoverViewController::create();
        chooser->view()->setFrame({0, 0, 250, 400});
        chooser->view()->layoutIfNeeded();
        EXPECT_EQ(chooser->popoverLabel->frame(), (ui::Rect{15, 14, 220, 16})) << "its title inset 15 points";
        auto picker = chooser->designLibTableViewController();
        // The row height loses its fraction before it is multiplied. If it came to 44, two rows
        // would give 2 * 44 + 45 = 133 and five would give 265.
        const double h = std::trunc(picker->tableView()->rowHeight());
        EXPECT_EQ(chooser->preferredContentSize().width, 250);
        EXPECT_EQ(chooser->preferredContentSize().height, c.rowsHigh * h + 45);

        facade()->setLibrariesLoaded(false);
        // Nothing presents this chooser, so the test makes the appearance calls itself, and the
        // matching disappearance calls at the end of the pass so that the picker stops listening
        // before the next one.
        chooser->viewWillAppear(false);
        picker->viewWillAppear(false);
        syncFinished();
        EXPECT_EQ(rows(*picker), std::max(c.libraries + 1, 2));
        // Had the second notice reloaded the table, one library would now give 3 rows instead of
        // 2, and seven would give 9 instead of 8.
        scope.manager().addLibrary("late");
        syncFinished();
        EXPECT_EQ(rows(*picker), std::max(c.libraries + 1, 2)) << "the second notice reloads nothing";
        picker->viewWillDisappear(false);
        chooser->viewWillDisappear(false);
    }
}

TEST_F(MarketPickerTest, LibrariesMadeAtTheSameTimeAreListedInOneOrderWhicheverSyncedFirst)
{
    // Made at the same time and unnamed: by id, so the first row, the one chosen for the user, is always the same.
    for (const auto& came : {std::vector<std::string>{"b", "a", "c"}, {"c", "b", "a"}}) {
        SCOPED_TRACE(came.front());
        voruza::testing::LibraryManagerScope scope;
        // Neither arrival order is the sorted one, so a picker that listed libraries as they came
        // would fail in both passes.
        for (const auto& id : came)
            scope.manager().addLibrary(id);
        auto chooser = VoruzaMarketDesignLibraryPopoverViewController::create();
        chooser->view()->setFrame({0, 0, 250, 400});
        chooser->view()->layoutIfNeeded();
        EXPECT_EQ(chooser->popoverLabel->frame(), (ui::Rect{15, 14, 220, 16})) << "its title inset 15 points";
        auto picker = chooser->designLibTableViewController();
        facade()->setLibrariesLoaded(false);
        picker->viewWillAppear(false);
        syncFinished();
        std::vector<std::string> listed;
        for (const auto& library : picker->libraries())
            listed.push_back(library->libraryId());
        EXPECT_EQ(listed, (std::vector<std::string>{"a", "b", "c"}));
        picker->viewWillDisappear(false);
    }
}

} // namespace

TEST_F(MarketPickerTest, OnATabletTheShownKeyboardHoldsTheTableStillUntilItHidesOrThePickerGoes)
{
    // Posts the keyboard's notices by hand, so no real keyboard or text field is needed.
    auto post = [](const char* name) { ns::NotificationCenter::defaultCenter().postNotificationName(name); };
    for (auto idiom : {ns::Device::Idiom::Pad, ns::Device::Idiom::Phone}) {
        const bool pad = idiom == ns::Device::Idiom::Pad;
        SCOPED_TRACE(pad ? "tablet" : "phone");
        ns::Device::setUserInterfaceIdiom(idiom);
        auto dialog = presentDialog();
        auto table = dialog->designLibTableViewController()->libraryTable();
        ASSERT_TRUE(table);
        // Sets the offset before the keyboard notice, while the table still moves freely. 10 is
        // therefore the value a held table has to keep.
        table->setContentOffset({0, 10});

        post(ui::KeyboardWillShowNotification);
        EXPECT_EQ(table->suppressAutoScroll(), pad);
        table->setContentOffset({0, 40});
        // Tries both ways of scrolling, at once to 40 and then animated to 50. The second of clock
        // lets the animation finish, so a phone's table ends at 50 and the tablet's stays at 10.
        table->setContentOffset({0, 50}, true);
        app.advance(1);
        EXPECT_EQ(table->contentOffset().y, pad ? 10 : 50) << "neither way moves a held table";

        post(ui::KeyboardWillHideNotification);
        EXPECT_FALSE(table->suppressAutoScroll());
        table->setContentOffset({0, 20});
        EXPECT_EQ(table->contentOffset().y, 20);

        dialog->handleCancel(dialog->dialogCancelButton.get());
        app.advance(1);
        // The test's own pointer keeps the table alive after the dialog has gone, so it can still
        // be asked. The tablet pass is the telling one, since there the same notice held the table
        // before.
        post(ui::KeyboardWillShowNotification);
        EXPECT_FALSE(table->suppressAutoScroll()) << "a gone picker no longer listens";
    }
}

/*
 * Drives the application delegate through launch, lifecycle events, sign-in and sign-out, and
 * checks what it shows and whom it calls. Recording doubles for the commands, the stylus and the
 * organizer write into one shared log, so the order of calls across them can be compared as a
 * single list. Cases that need the launch to stay a queued task install LaunchOnlyCommands
 * instead, and then move it on with drainTasks or a lifecycle event. SetUp replaces process-wide
 * instances before a case launches, and TearDown lets queued work end before it takes them away.
 */
#include "CoreTestSupport.h"

#include "app/autosave/testing/RecordingAutoSaveManager.h"
#include "app/core/ApplicationCommands.h"
#include "app/core/RootViewController.h"
#include "app/core/ZintelAppDelegate.h"
#include "app/core/testing/RecordingApplicationCommands.h"
#include "app/drawing/testing/RecordingStylusDelegate.h"
#include "app/organizer/testing/RecordingOrganizerViewDelegate.h"
#include "app/organizer/tour/TourDelegate.h"
#include "app/pagecommands/PageCommands.h"
#include "app/sync/testing/RecordingSyncManager.h"
#include "device/STYStylusStateVendorHUD.h"
#include "device/kit/VoruzaDevice.h"
#include "imagepanel/MYRActivityCancelView.h"
#include "app/model/AppDataConstants.h"
#include "kit/Paths.h"
#include "kit/TWKCommandError.h"
#include "kit/TWKErrorPresenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "kit/TWKModelTask.h"
#include "kit/TWKModelTaskQueue.h"
#include "kit/account/TWKAccountModel.h"
#include "kit/utils/TWKImageCache.h"
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "model/network/VoruzaCloudManager.h"
#include "model/network/VoruzaViverorezevUession.h"
#include "model/network/testing/VoruzaCloudManagerDouble.h"
#include "sharedui/cloudpicker/OGQCloudPickerTableViewController.h"
#include "platform/ui/lists/TableView.h"
#include "model/storage/cache/VoruzaCommonCache.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "app/core/MediaConfiguration.h"
#include "kit/TWKModelTask.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "platform/ui/kernel/Window.h"
#include "sharedui/cloudpicker/OGQCloudPickerViewController.h"
#include "sharedui/OGQHUDView.h"
#include "platform/ui/controls/Label.h"
#include "platform/host/DesktopHost.h"
#include "platform/host/testing/HostOnXvfb.h"
#include "app/model/ViewConstants.h"
#include <algorithm>
#include "sharedui/tour/OGQTourSignInView.h"
#include "sharedui/base/OGQActivityIndicatorView.h"
#include "sharedui/tour/OGQTourViewController.h"

#include "engine/artwork/Animation.h"
#include "kit/assets/TWKAssetKitInstallation.h"
#include "engine/view/ViewCoordinator.h"
#include "engine/view/host/IOSComponentCoordinator.h"
#include "app/core/testing/FrameLoopScope.h"
#include "app/core/testing/RootViewControllerScope.h"

#include <filesystem>
#include <optional>
#include <fstream>
#include <thread>

namespace {

using Log = std::vector<std::string>;
using ui::testing::LifecycleEvent;

// The built-in commands over the fixture's own model and account: the launch, not the set-up, is tested.
class LaunchOnlyCommands : public BasicApplicationCommands {
public:
    explicit LaunchOnlyCommands(std::shared_ptr<Model> model) : model_(std::move(model)) {}
    ns::ErrorPtr setUpModel(const std::string&) override
    {
        // A model that a case has already installed is kept, so the case can prepare its state
        // before the launch. Otherwise the fixture's model becomes the shared one. The null return
        // reports success.
        if (!Model::instance())
            Model::setInstance(model_);
        return nullptr;
    }
    void setUpLanguagePacks() override {}

private:
    std::shared_ptr<Model> model_;
};

// Runs the queued tasks, their operations and the main-thread steps after them until the queue is empty.
void drainTasks()
{
    auto queue = TWKModelTaskQueue::mainQueue();
    // A round runs the main-thread steps, waits for the operations they started, then yields until
    // a new main-thread step is pending or the queue is empty. Without that last wait a round
    // could find the loop idle just before the operation's thread posts its next step. The limits
    // on both loops stop the polling if a task never finishes, for example one waiting for an
    // answer that a test holds back.
    for (int round = 0; round < 1000 && queue->unfinishedCount() > 0; ++round) {
        ns::RunLoop::main().runUntilIdle();
        TWKModelTask::operations()->waitUntilAllOperationsAreFinished();
        // The operation's thread posts the next step just after it finishes.
        for (int i = 0; i < 10'000'000 && queue->unfinishedCount() > 0 &&
                        !ns::RunLoop::main().hasPendingSources(ns::RunLoopMode::Default);
             ++i)
            std::this_thread::yield();
    }
    // The queue may become empty while main-thread steps are still pending, so the loop runs once
    // more for them.
    ns::RunLoop::main().runUntilIdle();
}

// The engine's GPU targets are not part of these tests.
class IgnoredMedia : public MediaConfigurationTarget {
public:
    void registerMedia() override {}
    void requireWatercolor() override {}
    // Reports success so that the launch goes on as if the media library had been made.
    bool initializeLibrary() override { return true; }
    void configurePencil(int, const renderer::PencilParameters&) override {}
    void configurePen(int, const renderer::PenParameters&) override {}
    void configureEraser(int, const renderer::EraserParameters&) override {}
    void configureMarker(int, const renderer::MarkerParameters&) override {}
    void registerBrushResolver() override {}
    void setWatercolorParameters(const voruzaaql::Parameters&) override {}
};

class ZintelAppDelegateTest : public CoreTest {
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        MediaConfigurationTarget::setCurrent(std::make_shared<IgnoredMedia>());
        // The base fixture's model is kept in its member but is not the shared instance when a
        // case starts. A case can therefore tell whether the launch installed one.
        Model::setInstance(nullptr);
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // The commands, the stylus delegate and the organizer delegate are all given the same log.
        // Separate logs would show the calls but lose their order relative to each other.
        commands = std::make_shared<RecordingApplicationCommands>(log);
        ApplicationCommands::setImplementation(commands);
        StylusDelegate::setInstance(std::make_shared<RecordingStylusDelegate>(log));
        // The scope has to exist before the next line asks for the root view controller and gives
        // it the recording delegate.
        rootScope.emplace();
        RootViewController::instance()->setOrganizerViewDelegate(std::make_shared<RecordingOrganizerViewDelegate>(log));
        // Dropped so that the display a case finds afterwards is one made by its own launch.
        ns::testing::SharedInstance<STYStylusStateVendorHUD>::drop();
        TWKErrorPresenter::setInstance(nullptr);
        account = TWKAccountModel::create();
        account->setNetworkState(1);
        TWKAccountModel::setInstance(account);
        // Starts without clouds. A case that signs in sets its clouds first, because their number
        // decides between the picker, the organizer and the access alert.
        VoruzaCloudManager::sharedManager()->setClouds({});
    }

    void TearDown() override
    {
        // The delegate is null when a case ends before launching, as the real-window case does
        // when it is skipped. Removing the observers first keeps the state changes made during the
        // clean-up from reaching this delegate.
        if (delegate)
            delegate->removeObservers();
        delegate = nullptr;
        ui::Application::sharedApplication()->setDelegate(nullptr);
        // A launch left halfway must not run into the next case.
        TWKModelTask::operations()->waitUntilAllOperationsAreFinished();
        // A cancelled task leaves the shared queue only once its next step has run; one left there would hold
        // back the next case's launch.
        TWKModelTaskQueue::mainQueue()->cancelAll();
        // Runs while the commands and the other replacements are still installed, since the
        // remaining steps of a cancelled task may still call them. Clearing those first would let
        // a late step work with the wrong implementation.
        drainTasks();
        ApplicationCommands::setImplementation(nullptr);
        frameLoop.reset();
        TWKAssetKit::setShared(nullptr);
        MediaConfigurationTarget::setCurrent(nullptr);
        StylusDelegate::setInstance(nullptr);
        PageCommands::setRecoverBackupsHandler(nullptr);
        TWKAccountModel::setInstance(nullptr);
        TWKErrorPresenter::setInstance(nullptr);
        SyncManager::setInstance(nullptr);
        AutoSaveManager::setInstance(nullptr);
        TWKModelTaskQueue::mainQueue()->cancelAll();
        VoruzaCloudManager::sharedManager()->setClouds({});
        ns::testing::SharedInstance<VoruzaCloudManager>::drop();
        ns::testing::SharedInstance<VoruzaViverorezevUession>::drop();
        ns::testing::SharedInstance<VoruzaCommonCache>::drop();
        // The kit made at launch goes with the window it works in.
        ns::testing::SharedInstance<VoruzaDevice>::drop();
        // Released after the shared objects above and before the base fixture's clean-up, the
        // reverse of the order in SetUp.
        rootScope.reset();
        CoreTest::TearDown();
    }

    // The default arguments give an ordinary launch. A case passes its own list to be taken for a
    // run under the test harness. The delegate is stored in the fixture before the application
    // launches, so TearDown can detach it even if the case stops early.
    void launch(std::vector<std::string> arguments = {"pelloc"})
    {
        delegate = ZintelAppDelegate::create(std::move(arguments));
        ui::Application::sharedApplication()->setDelegate(delegate);
        // Launched without running the loop: steps scheduled at launch run when a test lets them.
        ui::Application::sharedApplication()->launch();
    }

    bool hasBusyView() const
    {
        // Looks only at the direct subviews of the navigation controller's view, and needs a
        // launch that made that controller. It complements the check of activityView(), which
        // could be null while the view itself was left on screen.
        for (const auto& v : delegate->navigationController()->view()->subviews())
            if (dynamic_cast<MYRActivityCancelView*>(v.get()))
                return true;
        return false;
    }

    // Declared first and therefore destroyed last, after the other members that were made while
    // this application scope was in force.
    ui::testing::ApplicationScope scope;
    voruza::testing::AuthScope auth;
    std::shared_ptr<Log> log = std::make_shared<Log>();
    std::shared_ptr<RecordingApplicationCommands> commands;
    // Empty unless a case emplaces it, since only the background case needs a frame loop.
    std::optional<FrameLoopScope> frameLoop;
    std::optional<RootViewControllerScope> rootScope;
    std::shared_ptr<TWKAccountModel> account;
    std::shared_ptr<ZintelAppDelegate> delegate;
};

// The picker lists the cached profile's clouds: a cloud manager whose cache holds the two.
void installTwoClouds();

// A tap on the picker's row of that cloud, in the window.
void tapCloudRow(ui::Window& window, OGQCloudPickerViewController& picker, const std::string& name)
{
    auto table = picker.tableViewController()->tableView();
    // The layout is forced so that the visible cells exist with their final frames before one is
    // looked up.
    table->layoutIfNeeded();
    for (const auto& cell : table->visibleCells())
        if (cell->textLabel()->text() == name) {
            // The cell's bounds are converted to window coordinates, because the touch is sent to
            // the window. The tap lands in the middle: a row starting at x 20 with width 300 is
            // tapped at 20 + 150 = 170.
            const ui::Rect r = cell->convertRectToView(cell->bounds(), &window);
            ui::testing::TouchDriver(std::static_pointer_cast<ui::Window>(window.shared_from_this()))
                .tap(ui::Point{r.minX() + r.width() / 2, r.minY() + r.height() / 2});
            return;
        }
    // A missing row marks the case as failed but does not stop it, so the checks after the call
    // still run.
    ADD_FAILURE() << "no row for " << name;
}

std::shared_ptr<VoruzaCloud> cloud(const std::string& name)
{
    auto c = VoruzaCloud::create();
    // The identifier is derived from the name, so clouds with different names also differ in
    // identifier: "one" gives "guid-one".
    c->setGUID("guid-" + name);
    c->setName(name);
    return c;
}

void installTwoClouds()
{
    using Manager = kittest::VoruzaCloudManagerDouble;
    auto manager = std::make_shared<Manager>(Manager::DefaultCloudNotice::Posted, Manager::RefreshAnswer::AsTheManager);
    manager->list = {cloud("one"), cloud("two")};
    // Replaces the shared manager as a whole. After this call sharedManager() returns the double,
    // which is what lets a later step cast it back and change its list.
    ns::testing::SharedInstance<VoruzaCloudManager>::set(manager);
}

} // namespace

TEST_F(ZintelAppDelegateTest, UnderTheTestHarnessOnlyTheWindowAndTheStylusDisplayExist)
{
    // The extra argument is what makes the delegate take this for a test run. The launch then
    // stops short of the navigation controller, the error presenter and the model.
    launch({"pelloc", "-XCTestConfigurationFile", "x"});
    EXPECT_TRUE(delegate->isTesting());
    auto window = delegate->window();
    ASSERT_TRUE(window);
    EXPECT_EQ(ui::Application::sharedApplication()->keyWindow(), window);
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(window->rootViewController(), nullptr);
    EXPECT_EQ(delegate->navigationController(), nullptr);
    ASSERT_TRUE(STYStylusStateVendorHUD::current());
    EXPECT_EQ(delegate->stylusStateDisplay(), STYStylusStateVendorHUD::current());
    EXPECT_TRUE(kit->calls().empty()) << "no crash reporter";
    EXPECT_EQ(TWKErrorPresenter::instance(), nullptr);
    // The activation calls still arrive, because they come from the application's lifecycle and
    // not from the initialisation that is left out here.
    EXPECT_EQ(*log, (Log{"ApplicationCommands.applicationDidBecomeActive", "StylusDelegate.resume"}))
        << "no model set-up, no stylus start";
    EXPECT_EQ(Model::instance(), nullptr);
}

TEST_F(ZintelAppDelegateTest, LifecycleEventsReachTheCommandsInOrder)
{
    // Signed in with exactly one cloud, so neither the tour nor the picker comes between the
    // launch and the organizer.
    account->setAuthenticationState(TWKAuthenticationState::SignedIn);
    VoruzaCloudManager::sharedManager()->setClouds({cloud("one")});
    launch();
    EXPECT_FALSE(delegate->isTesting());
    // The recording commands answer at once, inside the launch.
    EXPECT_EQ(*log, (Log{"ApplicationCommands.initializeWithStoragePath async", "Organizer.projectsLoaded",
                         "ApplicationCommands.finishInitialization", "StylusDelegate.initiate",
                         "ApplicationCommands.applicationDidBecomeActive", "StylusDelegate.resume"}));
    EXPECT_EQ(commands->storagePath(), twk::NSPrivateDocumentsDirectory() + "/ModelStorage");
    EXPECT_TRUE(delegate->addedObservers());
    EXPECT_TRUE(delegate->window()->isUserInteractionEnabled());
    EXPECT_NE(TWKErrorPresenter::instance(), nullptr);
    EXPECT_EQ(VoruzaDevice::startWindow(), delegate->window()) << "the device kit works in the program's window";

    // The memory warning is expected to log nothing, so its effect needs something to observe:
    // this entry must be gone after the steps below.
    TWKImageCache::instance()->thumbnailImageCache()->put(std::any(1), "page");
    struct Step {
        LifecycleEvent event;
        Log expected;
    };
    // The order matters, since the events go to one running application: it resigns before it
    // enters the background, and termination comes last because it removes the observers.
    // Returning to the foreground gives three calls, the resume followed by the same pair that an
    // activation gives at launch.
    const Step steps[] = {
        {LifecycleEvent::ResignActive, {"ApplicationCommands.applicationWillResignActive", "StylusDelegate.suspend"}},
        {LifecycleEvent::EnterBackground, {"ApplicationCommands.suspendApplication"}},
        {LifecycleEvent::EnterForeground,
         {"ApplicationCommands.resumeApplication", "ApplicationCommands.applicationDidBecomeActive",
          "StylusDelegate.resume"}},
        {LifecycleEvent::MemoryWarning, {}},
        {LifecycleEvent::Terminate, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(int(step.event));
        // Cleared before the event is sent, so the comparison covers that event's calls alone and
        // not those of the launch or an earlier step.
        log->clear();
        ui::testing::send(step.event);
        EXPECT_EQ(*log, step.expected);
    }
    EXPECT_TRUE(TWKImageCache::instance()->thumbnailImageCache()->keys().empty()) << "memory warning flushed";
    EXPECT_FALSE(delegate->addedObservers()) << "terminate removed the observer";

    auto& app = *ui::Application::sharedApplication();
    EXPECT_EQ(delegate->applicationSupportedInterfaceOrientationsForWindow(app, nullptr),
              ui::InterfaceOrientationMaskLandscape);
    EXPECT_TRUE(delegate->applicationOpenURL(app, "pelloc://anything", nullptr));
}

TEST_F(ZintelAppDelegateTest, GoingToTheBackgroundDuringLaunchRunsTheInitialisationToItsEnd)
{
    // These commands leave the initialisation as a queued task, whereas the recording ones would
    // finish it inside the launch and leave nothing for the background event to complete.
    ApplicationCommands::setImplementation(std::make_shared<LaunchOnlyCommands>(model));
    auto sync = std::make_shared<RecordingSyncManager>(log);
    SyncManager::setInstance(sync);
    // The frame loop must be there before the launch, as the launch itself changes how it responds
    // to application state.
    frameLoop.emplace();
    IOSComponentCoordinator* loop = &frameLoop->loop();
    TWKInstallAssetKit();
    auto defaults = ns::UserDefaults::standardUserDefaults();
    launch();
    EXPECT_FALSE(loop->respondsToApplicationStateChanges()) << "the commands drive the loop once active";
    EXPECT_FALSE(delegate->window()->isUserInteractionEnabled()) << "the task has not run yet";
    // Nothing has run the main loop yet, so the launch's one task is still waiting.
    EXPECT_EQ(TWKModelTaskQueue::mainQueue()->unfinishedCount(), 1);
    ui::testing::send(LifecycleEvent::EnterBackground);
    // Checked straight after the event with no drainTasks between. The background handling must
    // itself have run the task to its end, because the application may get no more time
    // afterwards.
    EXPECT_EQ(TWKModelTaskQueue::mainQueue()->unfinishedCount(), 0);
    EXPECT_TRUE(sync->isStarted());
    EXPECT_TRUE(delegate->window()->isUserInteractionEnabled());
    EXPECT_TRUE(delegate->addedObservers());
    // Before the context was installed nothing is saved, but the frame loop still rests.
    EXPECT_TRUE(defaults->objectForKey("appState").isNull());
    EXPECT_TRUE(loop->isSuspended());

    ui::testing::send(LifecycleEvent::EnterForeground);
    EXPECT_FALSE(loop->isSuspended());
    // The saving below depends on the context, so the case stops here if returning to the
    // foreground has left the model without one.
    ASSERT_TRUE(model->assetContext());
    ui::testing::send(LifecycleEvent::EnterBackground);
    EXPECT_TRUE(defaults->objectForKey("appState").dictionary()) << "with a context the data is saved";
    EXPECT_TRUE(loop->isSuspended());
}

TEST_F(ZintelAppDelegateTest, AModelThatCannotBeMadeIsPresentedOnceAndEndsTheLaunchAtOnce)
{
    // A store of the older layout that cannot be moved: a file stands where the user's folder goes.
    TWKInstallAssetKit();
    const std::filesystem::path storage = twk::NSPrivateDocumentsDirectory() + "/ModelStorage";
    // The same folder name is used twice: as a directory inside AssetContext, where the older
    // layout keeps it, and as a plain file directly under the storage folder. The move cannot put
    // a directory where that file stands.
    std::filesystem::create_directories(storage / "AssetContext" / "RGVmYXVsdFVzZXI");
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // launch looks for it.
    std::ofstream(storage / "RGVmYXVsdFVzZXI") << "in the way";
    // Takes away the recording commands from SetUp, which would answer on their own without
    // touching the store prepared above.
    ApplicationCommands::setImplementation(nullptr);
    Model::setInstance(nullptr);
    launch();
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0]->message().find("Failed to initialize application"), std::string::npos) << alerts[0]->message();
    EXPECT_EQ(TWKModelTaskQueue::mainQueue()->unfinishedCount(), 0) << "no task was made";
    EXPECT_EQ(Model::instance(), nullptr);
    EXPECT_TRUE(delegate->window()->isUserInteractionEnabled()) << "the failure was reached inside the launch";
    EXPECT_FALSE(delegate->addedObservers());
    EXPECT_EQ(delegate->activityView(), nullptr);
    // Gives anything scheduled by the launch three seconds to run, so a second, delayed
    // presentation of the same error would be caught.
    scope.advance(3);
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 1u) << "presented once";
}

TEST_F(ZintelAppDelegateTest, AFailedSetUpStillEndsTheLaunch)
{
    // The model set-up fails at once, inside the launch, with the user signed in.
    account->setAuthenticationState(TWKAuthenticationState::SignedIn);
    account->setProfileEmail("ann@example.com");
    // The recording commands hand this error back as the answer to the initialisation. Compared
    // with a successful launch, the log lacks just the organizer's projectsLoaded entry; the
    // finishing and activation calls still come.
    commands->initializationError = twk::NSLogicError("no storage");
    launch();
    EXPECT_EQ(*log, (Log{"ApplicationCommands.initializeWithStoragePath async",
                         "ApplicationCommands.finishInitialization", "StylusDelegate.initiate",
                         "ApplicationCommands.applicationDidBecomeActive", "StylusDelegate.resume"}));
    EXPECT_TRUE(delegate->window()->isUserInteractionEnabled());
    EXPECT_FALSE(delegate->addedObservers());
    EXPECT_EQ(delegate->window()->rootViewController(), delegate->navigationController());
    // The reporter has to be configured before it is given the user's address, so the positions of
    // the two calls are checked and not just their presence.
    EXPECT_EQ(kit->calls().front(), "configure:" + AppDataConstants::nonDeployCrashReportID());
    EXPECT_EQ(kit->calls()[1], "email:ann@example.com");
    // No busy view is left over an application that has already finished launching.
    EXPECT_EQ(delegate->activityView(), nullptr);
    EXPECT_FALSE(hasBusyView());
    // Three seconds is longer than the 2.0 second delay the busy view uses for a signed-in launch,
    // so a view that was still waiting to appear would be seen now.
    scope.advance(3);
    EXPECT_FALSE(hasBusyView());
}

TEST_F(ZintelAppDelegateTest, TheBusyViewCoversTheLaunchUntilTheBackupIsRecovered)
{
    ApplicationCommands::setImplementation(std::make_shared<LaunchOnlyCommands>(model));
    account->setAuthenticationState(TWKAuthenticationState::SignedIn);
    VoruzaCloudManager::sharedManager()->setClouds({cloud("one")});
    TWKCommandResponderPtr recovery;
    // The handler only stores the responder. The recovery therefore stays open until the case
    // answers it, which makes the state in between observable.
    PageCommands::setRecoverBackupsHandler([&](const TWKCommandResponderPtr& r) { recovery = r; });
    launch();
    auto busy = delegate->activityView();
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->delay(), 2.0);
    EXPECT_EQ(busy->label(), "Initializing...");
    // The view is already in place but waits for its delay, so a quick launch never flashes it.
    EXPECT_FALSE(busy->isShowing());

    drainTasks();
    ASSERT_TRUE(recovery) << "the task reported and the recovery started";
    EXPECT_EQ(busy->label(), "Recovering Pelloc...");
    EXPECT_EQ(log->back(), "Organizer.projectsLoaded");
    // 2.5 seconds pass the 2.0 second delay while the recovery is still unanswered, so the view
    // must now be visible.
    scope.advance(2.5);
    EXPECT_TRUE(busy->isShowing());

    // An empty result counts as success and ends the launch. The local pointer keeps the view
    // alive, so the checks ask the delegate and the view hierarchy whether it was removed.
    recovery->result(std::any());
    EXPECT_EQ(delegate->activityView(), nullptr);
    EXPECT_FALSE(hasBusyView());
    EXPECT_TRUE(delegate->window()->isUserInteractionEnabled());
    EXPECT_TRUE(delegate->addedObservers());
}

TEST_F(ZintelAppDelegateTest, StorageToConvertIsNamedOnTheBusyView)
{
    ApplicationCommands::setImplementation(std::make_shared<LaunchOnlyCommands>(model));
    account->setAuthenticationState(TWKAuthenticationState::SignedIn);
    model->setStorageRequiresConversion(true);
    // Installed before the launch, because the label is chosen while launching. The commands keep
    // a model that is already shared, so this one with its conversion flag is the one consulted.
    // The case never drains the queue and leaves the unfinished launch to TearDown.
    Model::setInstance(model);
    launch();
    auto busy = delegate->activityView();
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->label(), "Converting Projects...");
    EXPECT_EQ(busy->delay(), 2.0);
}

TEST_F(ZintelAppDelegateTest, SignedOutTheTourShowsUntilASyncLocationIsChosen)
{
    ApplicationCommands::setImplementation(std::make_shared<LaunchOnlyCommands>(model));
    TWKCommandResponderPtr recovery;
    PageCommands::setRecoverBackupsHandler([&](const TWKCommandResponderPtr& r) { recovery = r; });
    launch();
    auto nav = delegate->navigationController();
    ASSERT_TRUE(delegate->tourViewController());
    EXPECT_EQ(nav->topViewController(), delegate->tourViewController()) << "pushed at once";
    EXPECT_EQ(delegate->activityView(), nullptr) << "signed out: shown only for the recovery";
    drainTasks();
    ASSERT_TRUE(delegate->activityView());
    // Signed out, the view waits 0.1 seconds and not the 2.0 of a signed-in launch, and it starts
    // with the recovery text since it was not there for the initialisation.
    EXPECT_EQ(delegate->activityView()->delay(), 0.1);
    EXPECT_EQ(delegate->activityView()->label(), "Recovering Pelloc...");
    ASSERT_TRUE(recovery);
    recovery->result(std::any());
    EXPECT_TRUE(delegate->addedObservers());

    // Two clouds: the picker; choosing one pops the tour and confirms the choice.
    installTwoClouds();
    auto tour = delegate->tourViewController();
    // The change reaches the sign-in bar, which puts back a pressed button once no sign-in runs.
    ASSERT_TRUE(tour->view());
    tour->signInView()->signInButton()->setSelected(true);
    account->setAuthenticationState(TWKAuthenticationState::SignedIn);
    EXPECT_FALSE(tour->signInView()->signInButton()->isSelected());
    auto picker = delegate->cloudPicker();
    ASSERT_TRUE(picker);
    scope.advance(1);
    EXPECT_EQ(nav->presentedViewController(), picker);
    // Cleared so that the last entry checked further down can only come from the choice and not
    // from the launch.
    log->clear();
    tapCloudRow(*delegate->window(), *picker, "two");
    scope.advance(1);
    // The confirmation is in the window while it shows, and gone once it is over.
    const auto findHud = [&nav]() -> std::shared_ptr<OGQHUDView> {
        for (const auto& view : nav->view()->subviews())
            if (auto hud = std::dynamic_pointer_cast<OGQHUDView>(view))
                return hud;
        return nullptr;
    };
    auto hud = findHud();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->alertLabel()->text(), "Sync Location Selected");
    EXPECT_EQ(hud->hudView()->alpha(), 1);
    EXPECT_TRUE(ui::Application::sharedApplication()->isIgnoringInteractionEvents());
    // The choice came once the picker had gone, so the box ends later than a second after the tap.
    scope.advance(2);
    EXPECT_EQ(findHud(), nullptr);
    EXPECT_FALSE(ui::Application::sharedApplication()->isIgnoringInteractionEvents());
    EXPECT_EQ(nav->topViewController(), RootViewController::instance());
    EXPECT_EQ(delegate->tourViewController(), nullptr);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    ASSERT_FALSE(log->empty());
    EXPECT_EQ(log->back(), "Organizer.projectsLoaded") << "after the confirmation";

    // Signing out brings the tour back; a user without clouds is told and signed out again.
    account->setAuthenticationState(TWKAuthenticationState::SignedOut);
    EXPECT_EQ(nav->topViewController(), delegate->tourViewController());
    // The cast holds because installTwoClouds put its double in place. Emptying the list while
    // signed out makes the next sign-in find no clouds.
    std::static_pointer_cast<kittest::VoruzaCloudManagerDouble>(VoruzaCloudManager::sharedManager())->list.clear();
    account->setAuthenticationState(TWKAuthenticationState::SignedIn);
    auto alerts = ui::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "Access Required");
    EXPECT_EQ(alerts[0]->buttonTitleAtIndex(0), "OK");
    // It shows in its own window over the key window, and a tap on its button answers it.
    ASSERT_TRUE(alerts[0]->alertWindow());
    // A point near the corner, away from the alert's button, still belongs to the alert's window.
    // The window thus covers the screen and keeps touches from the one below.
    EXPECT_EQ(ui::Application::sharedApplication()->windowAtScreenPoint({10, 10}), alerts[0]->alertWindow());
    const ui::Rect ok = alerts[0]->buttonFrameAtIndex(0);
    // The button's frame is used in the alert window's coordinates, so the touch goes to that
    // window and not to the delegate's.
    ui::testing::TouchDriver(alerts[0]->alertWindow()).tap({ok.minX() + ok.width() / 2, ok.minY() + ok.height() / 2});
    scope.advance(0.3);
    EXPECT_TRUE(ui::AlertView::visibleAlerts().empty());
    // The sign-out follows from answering the alert, so it is checked only after the tap and the
    // time for the alert to close.
    EXPECT_EQ(account->authenticationState(), TWKAuthenticationState::SignedOut);
    EXPECT_EQ(nav->topViewController(), delegate->tourViewController());
}

// While a sign-in runs the tour's sign-in bar turns its spinner, as the organizer's tour delegate says from the
// account's state; once signed in with one cloud the tour goes.
TEST_F(ZintelAppDelegateTest, TheTourSpinsWhileASignInRunsAndGoesOnceSignedInWithOneCloud)
{
    ApplicationCommands::setImplementation(std::make_shared<LaunchOnlyCommands>(model));
    TWKCommandResponderPtr recovery;
    PageCommands::setRecoverBackupsHandler([&](const TWKCommandResponderPtr& r) { recovery = r; });
    launch();
    drainTasks();
    ASSERT_TRUE(recovery);
    recovery->result(std::any());
    auto nav = delegate->navigationController();
    auto tour = delegate->tourViewController();
    ASSERT_TRUE(tour);
    ASSERT_TRUE(tour->view());
    EXPECT_FALSE(tour->isAuthenticationInProgress());
    // What a tap on Sign in leaves while a network is there: the pressed button.
    auto bar = tour->signInView();
    bar->signInButton()->setSelected(true);
    account->setAuthenticationState(TWKAuthenticationState::SigningIn);
    EXPECT_TRUE(tour->isAuthenticationInProgress());
    EXPECT_TRUE(bar->signInActivityIndicator()->isAnimating());
    EXPECT_EQ(nav->topViewController(), tour);

    // The single cloud is set while the sign-in is still running, so it is already known when the
    // state changes to signed in and no picker is needed.
    VoruzaCloudManager::sharedManager()->setClouds({cloud("one")});
    account->setAuthenticationState(TWKAuthenticationState::SignedIn);
    scope.advance(1);
    EXPECT_EQ(nav->topViewController(), RootViewController::instance());
    EXPECT_EQ(delegate->tourViewController(), nullptr);
}

// "Continue without signing in" is kept: the next launch opens the organizer with no tour, a sign-in started
// there ends with its screen gone, and a sign-out forgets the choice and brings the tour back.
TEST_F(ZintelAppDelegateTest, GoingOnWithoutSigningInIsKeptUntilASignOut)
{
    ApplicationCommands::setImplementation(std::make_shared<LaunchOnlyCommands>(model));
    PageCommands::setRecoverBackupsHandler([](const TWKCommandResponderPtr& r) { r->result(std::any()); });
    // Forgetting first gives a known start, because the choice is stored outside any one delegate.
    // The temporary delegate then records it and is gone before the launch, which must read the
    // stored value.
    TourDelegate::forgetContinuedWithoutSigningIn();
    TourDelegate::create()->tourContinuedWithoutSigningIn();
    ASSERT_TRUE(TourDelegate::hasContinuedWithoutSigningIn());
    log->clear();
    launch();
    drainTasks();
    auto nav = delegate->navigationController();
    EXPECT_EQ(nav->topViewController(), RootViewController::instance()) << "no tour over the organizer";
    EXPECT_EQ(delegate->tourViewController(), nullptr);
    // Searched for anywhere in the log, since the place of this entry among the launch's other
    // calls does not matter here.
    EXPECT_NE(std::find(log->begin(), log->end(), "Organizer.projectsLoaded"), log->end())
        << "the organizer's projects are shown without the tour's going";

    // A sign-in from the organizer that is closed: its screen goes, the organizer stays, the choice is kept.
    auto closedScreen = ui::ViewController::create();
    nav->presentViewController(closedScreen, false);
    scope.advance(1);
    account->setAuthenticationState(TWKAuthenticationState::SigningIn);
    // Going from signing in back to signed out is an abandoned attempt and keeps the stored
    // choice. The last step of this case goes from signed in to signed out, which is a real
    // sign-out and clears it.
    account->setAuthenticationState(TWKAuthenticationState::SignedOut);
    scope.advance(1);
    EXPECT_EQ(nav->presentedViewController(), nullptr) << "the closed sign-in's screen goes";
    EXPECT_EQ(nav->topViewController(), RootViewController::instance());
    EXPECT_TRUE(TourDelegate::hasContinuedWithoutSigningIn());

    // A sign-in from the organizer: its screen goes once signed in with one cloud.
    VoruzaCloudManager::sharedManager()->setClouds({cloud("one")});
    auto signInScreen = ui::ViewController::create();
    nav->presentViewController(signInScreen, false);
    scope.advance(1);
    account->setAuthenticationState(TWKAuthenticationState::SigningIn);
    account->setAuthenticationState(TWKAuthenticationState::SignedIn);
    scope.advance(1);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_TRUE(TourDelegate::hasContinuedWithoutSigningIn());

    account->setAuthenticationState(TWKAuthenticationState::SignedOut);
    EXPECT_FALSE(TourDelegate::hasContinuedWithoutSigningIn()) << "a sign-out forgets the choice";
    EXPECT_EQ(nav->topViewController(), delegate->tourViewController());
    ASSERT_TRUE(delegate->tourViewController());
}

// The same road in the program's real window on a private X server: once a sync location is chosen, the
// confirmation box shows over the projects and goes again; the server's own screenshot shows it.
TEST_F(ZintelAppDelegateTest, TheSyncLocationConfirmationShowsInTheRealWindow)
{
    // Made before the launch so that the window appears on the X server. The skip and the
    // assertion below may end the case before any delegate exists.
    desktop::testing::HostOnXvfb desk(scope);
    if (!desk.available())
        GTEST_SKIP() << "no Xvfb here";
    ASSERT_TRUE(desk.host()) << desk.failure();

    ApplicationCommands::setImplementation(std::make_shared<LaunchOnlyCommands>(model));
    TWKCommandResponderPtr recovery;
    PageCommands::setRecoverBackupsHandler([&](const TWKCommandResponderPtr& r) { recovery = r; });
    launch();
    drainTasks();
    ASSERT_TRUE(recovery);
    recovery->result(std::any());
    installTwoClouds();
    account->setAuthenticationState(TWKAuthenticationState::SignedIn);
    auto picker = delegate->cloudPicker();
    ASSERT_TRUE(picker);
    desk.pump(1);
    tapCloudRow(*delegate->window(), *picker, "two");

    // The tour leaves, then the box fades in.
    std::shared_ptr<OGQHUDView> hud;
    // The views are searched again on each pass, because the box is added only after the picker
    // and the tour have left. The pointer found is kept for the checks that follow.
    ASSERT_TRUE(desk.pumpUntil([&] {
        for (const auto& view : delegate->navigationController()->view()->subviews())
            if (auto found = std::dynamic_pointer_cast<OGQHUDView>(view))
                hud = found;
        return hud != nullptr;
    }));
    // Lets the fade-in finish, since the colour check below needs the box at its full opacity.
    desk.pump(0.6);
    ASSERT_EQ(hud->hudView()->alpha(), 1);
    const auto shown = desk.screenshot();
    shown.save("sharedui_hud_desktop.png");
    ASSERT_EQ(shown.width, 1024);
    // With no target view the rectangle comes in window coordinates, which can be compared with
    // screenshot pixels. The box is centred across: 412 + 100 = 512, half of the 1024 width.
    const ui::Rect box = hud->hudView()->convertRectToView(hud->hudView()->bounds(), nullptr);
    EXPECT_EQ(box, (ui::Rect{412, 284, 200, 200}));
    // Below the text, inside the box: the accent colour at 0.9 over whatever lies behind.
    const ui::Color accent = ViewConstants::accentColor();
    // The sample is at y 474, ten points above the lower edge at 484, and so clear of the text.
    const auto inBox = shown.at(512, 284 + 190);
    // At 0.9 opacity the background adds at most a tenth of the full range, 25.5 of 255, so a
    // tolerance of 26 accepts the accent colour over any background.
    EXPECT_NEAR(inBox[0], 255 * accent.red, 26);
    EXPECT_NEAR(inBox[1], 255 * accent.green, 26);
    EXPECT_NEAR(inBox[2], 255 * accent.blue, 26);
    EXPECT_TRUE(ui::Application::sharedApplication()->isIgnoringInteractionEvents());

    desk.pump(1.5);
    EXPECT_FALSE(ui::Application::sharedApplication()->isIgnoringInteractionEvents());
    const auto after = desk.screenshot();
    after.save("sharedui_hud_desktop_after.png");
    // The same pixel is compared in both screenshots. It must differ once the box no longer covers
    // it.
    EXPECT_NE(after.at(512, 284 + 190), inBox) << "the box has gone";
}

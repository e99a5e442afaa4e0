/*
 * Drives the application object through its lifecycle, background tasks, event dispatch,
 * termination signals, URL opening and the choice of the key window, and checks what delegates,
 * observers and views get to see. The tests that stay in this process open an ApplicationScope
 * first, and where time matters they move it with scope.advance(), so expiry and completions fall
 * at exact moments. Recorders append to a vector the test owns; sharing one vector between
 * delegate and observer shows the order between the two. The signal tests run ApplicationMain in
 * child processes and report through the exit code.
 */
#include "platform/ui/kernel/Application.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/Window.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace ui;
using ui::testing::LifecycleEvent;

namespace {

// Writes one string per delegate call into a log it does not own, so the vector must outlive every
// call made to the delegate.
struct RecordingDelegate : ApplicationDelegate {
    std::vector<std::string>* log;
    explicit RecordingDelegate(std::vector<std::string>* l) : log(l) {}
    bool applicationDidFinishLaunchingWithOptions(Application& app, ns::DictionaryPtr) override
    {
        // The state is read inside the callback, so the log pins what the delegate sees at that
        // moment, not what holds after send() has returned.
        log->push_back("launched state=" + std::to_string(int(app.applicationState())));
        return true;
    }
    void applicationWillResignActive(Application&) override { log->push_back("willResignActive"); }
    void applicationDidEnterBackground(Application& app) override
    {
        log->push_back("didEnterBackground state=" + std::to_string(int(app.applicationState())));
    }
    void applicationWillEnterForeground(Application&) override { log->push_back("willEnterForeground"); }
    void applicationDidBecomeActive(Application&) override { log->push_back("didBecomeActive"); }
    void applicationDidReceiveMemoryWarning(Application&) override { log->push_back("memoryWarning"); }
    void applicationWillTerminate(Application&) override { log->push_back("willTerminate"); }
    bool applicationOpenURL(Application&, const std::string& url, ns::DictionaryPtr) override
    {
        log->push_back("open " + url);
        return true;
    }
};

// Logs notifications into a borrowed vector for as long as it lives. The observer captures this,
// and the center is shared by the whole process, so without the removal in the destructor a later
// post would call into a dead object.
struct NotificationLog {
    std::vector<std::string>* log;
    explicit NotificationLog(std::vector<std::string>* l) : log(l)
    {
        ns::NotificationCenter::defaultCenter().addObserver(this, "", nullptr, [this](const ns::Notification& n) {
            // rfind() with position 0 can match only at the very start, which makes this a prefix
            // test: a name that has the word further on is not logged.
            if (n.name.rfind("UIApplication", 0) == 0) {
                log->push_back(n.name);
            }
        });
    }
    ~NotificationLog() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
};

} // namespace

// Each lifecycle step has to give the delegate's entry directly followed by its notification.
// Going from active to the background gives two such pairs, while opening a URL gives the
// delegate's entry alone.
TEST(ApplicationTest, LifecycleReachesDelegateThenNotificationsInOrder)
{
    ui::testing::ApplicationScope scope;
    std::vector<std::string> log;
    auto app = Application::sharedApplication();
    // The test keeps no reference to the delegate, so the application has to hold it for the calls
    // below to arrive.
    app->setDelegate(std::make_shared<RecordingDelegate>(&log));
    // Declared after the log and so destroyed before it: the observer is gone by the time the
    // vector is.
    NotificationLog notifications(&log);

    ui::testing::send(LifecycleEvent::Launch);
    EXPECT_EQ(app->applicationState(), ApplicationState::Active);
    ui::testing::send(LifecycleEvent::EnterBackground); // resigns active on the way
    EXPECT_EQ(app->applicationState(), ApplicationState::Background);
    // One event logs both willEnterForeground and didBecomeActive, so the ResignActive further
    // down starts from the active state and is logged again.
    ui::testing::send(LifecycleEvent::EnterForeground);
    ui::testing::send(LifecycleEvent::MemoryWarning);
    ui::testing::send(LifecycleEvent::ResignActive);
    EXPECT_EQ(app->applicationState(), ApplicationState::Inactive);
    ui::testing::send(LifecycleEvent::BecomeActive);
    ui::testing::send(LifecycleEvent::BecomeActive); // already active: nothing
    // Sent while active, this event logs willTerminate alone, without resigning or entering the
    // background first. A close under ApplicationMain, tested further down, goes through both.
    ui::testing::send(LifecycleEvent::Terminate);
    EXPECT_TRUE(app->handleOpenURL("pelloc://open"));

    // The whole vector is compared, so an extra entry fails as surely as one left out or out of
    // order.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "launched state=1",
                       "UIApplicationDidFinishLaunchingNotification",
                       "didBecomeActive",
                       "UIApplicationDidBecomeActiveNotification",
                       "willResignActive",
                       "UIApplicationWillResignActiveNotification",
                       "didEnterBackground state=2",
                       "UIApplicationDidEnterBackgroundNotification",
                       "willEnterForeground",
                       "UIApplicationWillEnterForegroundNotification",
                       "didBecomeActive",
                       "UIApplicationDidBecomeActiveNotification",
                       "memoryWarning",
                       "UIApplicationDidReceiveMemoryWarningNotification",
                       "willResignActive",
                       "UIApplicationWillResignActiveNotification",
                       "didBecomeActive",
                       "UIApplicationDidBecomeActiveNotification",
                       "willTerminate",
                       "UIApplicationWillTerminateNotification",
                       "open pelloc://open",
                   }));
}

// The allowance of 30 seconds is counted from enterBackground(): 100 seconds in the foreground
// cost nothing, 29 in the background leave 1, and one more runs the handler.
TEST(ApplicationTest, BackgroundTaskEndsOnExpiryOfTheBackgroundTime)
{
    ui::testing::ApplicationScope scope;
    auto app = Application::sharedApplication();
    app->launch();
    app->setBackgroundTimeAllowance(30);

    std::vector<std::string> log;
    // Declared ahead of the call so that the handler can capture it by reference. The identifier
    // is not known yet when the lambda is made, but it is in place by the time the handler runs.
    BackgroundTaskIdentifier task = BackgroundTaskInvalid;
    task = app->beginBackgroundTaskWithExpirationHandler([&] {
        log.push_back("expired");
        // The task is ended from inside its own handler, which is why only the quiet one is still
        // counted after the expiry.
        app->endBackgroundTask(task);
    });
    // A null handler is accepted and still gives an identifier of its own; such a task can only be
    // ended by hand.
    auto quiet = app->beginBackgroundTaskWithExpirationHandler(nullptr);
    EXPECT_NE(task, BackgroundTaskInvalid);
    EXPECT_NE(task, quiet);

    scope.advance(100); // the time only runs out in the background
    EXPECT_TRUE(log.empty());

    app->enterBackground();
    scope.advance(29);
    EXPECT_TRUE(log.empty());
    EXPECT_NEAR(app->backgroundTimeRemaining(), 1, 1e-6);
    scope.advance(1);
    EXPECT_EQ(log, (std::vector<std::string>{"expired"}));
    EXPECT_EQ(app->runningBackgroundTaskCount(), 1u) << "the task without a handler stays until ended";
    scope.advance(100);
    EXPECT_EQ(log.size(), 1u) << "each handler runs once";

    app->endBackgroundTask(quiet);
    // Ending a task a second time, or ending the invalid identifier, has to be harmless: the count
    // goes from 1 to 0 and stays there.
    app->endBackgroundTask(quiet);
    app->endBackgroundTask(BackgroundTaskInvalid);
    EXPECT_EQ(app->runningBackgroundTaskCount(), 0u);

    // Back in the foreground before the time runs out: no expiry; the test hook runs it out at once.
    app->enterForeground();
    auto again = app->beginBackgroundTaskWithExpirationHandler([&] { log.push_back("hook"); });
    app->enterBackground();
    app->enterForeground();
    scope.advance(100);
    // The one entry is still "expired" from the first part; the new handler has not run.
    EXPECT_EQ(log.size(), 1u);
    // Runs the handler although the application is in the foreground and no background time has
    // been used.
    app->expireBackgroundTasks();
    EXPECT_EQ(log.back(), "hook");
    // This handler only logs, so its task is still running and is ended here.
    app->endBackgroundTask(again);
}

TEST(ApplicationTest, InstalledSubclassSeesEveryEventAroundTheInterface)
{
    ui::testing::ApplicationScope scope;
    // Puts one entry on either side of the base call, so whatever the event causes in the views
    // has to appear between the two.
    struct Wrapping : Application {
        std::vector<std::string> log;
        void sendEvent(Event& event) override
        {
            log.push_back("before");
            Application::sendEvent(event);
            log.push_back("after");
        }
    };
    auto wrapping = std::make_shared<Wrapping>();
    // The first install wins. The second is refused and leaves the first object in place, as the
    // comparison below confirms.
    EXPECT_TRUE(Application::installSharedApplication(wrapping));
    EXPECT_FALSE(Application::installSharedApplication(std::make_shared<Application>()));
    EXPECT_EQ(Application::sharedApplication(), wrapping);

    struct Counter : View {
        // create() takes no arguments, so the log is handed over afterwards; it has to be set
        // before the first touch, because touchesBegan() uses it unchecked.
        std::vector<std::string>* log = nullptr;
        static std::shared_ptr<Counter> create() { return make<Counter>(); }
        void touchesBegan(const TouchSet&, Event*) override { log->push_back("view"); }
    };
    auto window = Window::create({0, 0, 100, 100});
    window->makeKeyAndVisible();
    auto view = Counter::create();
    view->log = &wrapping->log;
    view->setFrame({0, 0, 100, 100});
    window->addSubview(view);
    ui::testing::TouchDriver touches(window);
    // The inner down() goes first and gives "before", "view", "after". The up gives just "before",
    // "after", since Counter overrides only touchesBegan().
    touches.up(touches.down({5, 5}));
    EXPECT_EQ(wrapping->log, (std::vector<std::string>{"before", "view", "after", "before", "after"}));

    // The entry launches and runs the loop until something stops it.
    ns::RunLoop::main().performBlock([] { ns::RunLoop::main().stop(); });
    std::vector<std::string> log;
    // The stop was queued before the entry is called, so the loop ends by itself and the entry
    // returns 0. Stopping the loop is no request to close, hence no willTerminate in the log.
    EXPECT_EQ(ApplicationMain(nullptr, std::make_shared<RecordingDelegate>(&log)), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"launched state=1", "didBecomeActive"}));
}

TEST(ApplicationTest, TerminateRequestClosesTheApplicationOnce)
{
    // Each request runs in a child process of its own: the signal goes to the whole process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Asks for the close with a real signal from within the launch callback, and keeps its own log
    // so that the child can compare it once ApplicationMain has returned.
    struct Requester : ApplicationDelegate {
        int signal;
        std::vector<std::string> log;
        explicit Requester(int s) : signal(s) {}
        bool applicationDidFinishLaunchingWithOptions(Application&, ns::DictionaryPtr) override
        {
            // Logged before the signal goes out, so "launched" stays the first entry however soon
            // the closing begins.
            log.push_back("launched");
            ::kill(::getpid(), signal);
            return true;
        }
        void applicationWillResignActive(Application&) override { log.push_back("willResignActive"); }
        void applicationDidEnterBackground(Application&) override { log.push_back("didEnterBackground"); }
        void applicationWillTerminate(Application&) override
        {
            log.push_back("willTerminate");
            // A second request while closing changes nothing.
            Application::sharedApplication()->requestClose();
        }
    };
    // Runs in the child and does not return: std::exit() carries the verdict to the parent. 0
    // needs a clean result, the exact log with a single willTerminate, and an application that has
    // let go of its delegate.
    auto runUntilRequested = [](int signal) {
        // Held here as well, so the log can still be read after the application has dropped the
        // delegate.
        auto delegate = std::make_shared<Requester>(signal);
        int result = ApplicationMain(nullptr, delegate);
        const std::vector<std::string> expected{"launched", "willResignActive", "didEnterBackground", "willTerminate"};
        std::exit(result == 0 && delegate->log == expected && !Application::sharedApplication()->delegate() ? 0 : 1);
    };
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        // Only a normal exit with code 0 passes. A child killed by the signal itself did not exit,
        // so a request that nobody handles fails here.
        EXPECT_EXIT(runUntilRequested(signal), ::testing::ExitedWithCode(0), "");
    }
}

TEST(ApplicationTest, ARequestThatCameBeforeTheEntryEndsItWithoutALaunch)
{
    // In this style the child starts the test binary anew and runs this test up to the
    // EXPECT_EXIT, instead of carrying on from a fork of the running process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto requestedFirst = [](int signal) {
        sigset_t requests;
        sigemptyset(&requests);
        sigaddset(&requests, signal);
        // Blocked first, the raised signal stays pending instead of ending the process, so it is
        // already waiting when ApplicationMain starts.
        pthread_sigmask(SIG_BLOCK, &requests, nullptr);
        ::raise(signal);
        // Were it launched after all, the loop would stop at once rather than wait for a request.
        ns::RunLoop::main().performBlock([] { ns::RunLoop::main().stop(); });
        std::vector<std::string> log;
        const int result = ApplicationMain(nullptr, std::make_shared<RecordingDelegate>(&log));
        // A request left pending would end the process here.
        pthread_sigmask(SIG_UNBLOCK, &requests, nullptr);
        // Reached only when the unblocking above delivered nothing. An empty log then shows that
        // the delegate never heard of a launch.
        std::exit(result == 0 && log.empty() ? 0 : 1);
    };
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(requestedFirst(signal), ::testing::ExitedWithCode(0), "");
    }
}

TEST(ApplicationTest, IgnoredInteractionURLsAndKeyWindow)
{
    ui::testing::ApplicationScope scope;
    auto app = Application::sharedApplication();

    EXPECT_TRUE(app->canOpenURL("https://example.com"));
    EXPECT_FALSE(app->canOpenURL("otherapp://x"));
    // A refused URL leaves no trace: the list of opened URLs below holds this one once, from the
    // call made after the scheme was registered.
    EXPECT_FALSE(app->openURL("otherapp://x"));
    app->registerURLScheme("otherapp");
    EXPECT_TRUE(app->openURL("otherapp://x"));
    bool completed = false;
    app->openURL("https://example.com", nullptr, [&](bool ok) { completed = ok; });
    EXPECT_FALSE(completed) << "the completion comes on a later turn";
    // Gives the loop a turn without moving the time on, which is enough for the completion to
    // arrive.
    scope.advance(0);
    EXPECT_TRUE(completed);
    EXPECT_EQ(app->openedURLs(), (std::vector<std::string>{"otherapp://x", "https://example.com"}));

    auto window = Window::create({0, 0, 100, 100});
    EXPECT_TRUE(window->isHidden());
    window->makeKeyAndVisible();
    EXPECT_FALSE(window->isHidden());
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(app->keyWindow(), window);
    auto other = Window::create({0, 0, 10, 10});
    // Never shown, this window can still become key, and it counts among the application's
    // windows.
    other->makeKeyWindow();
    EXPECT_FALSE(window->isKeyWindow());
    EXPECT_EQ(app->windows().size(), 2u);
    // Dropping the last reference takes the window out of the application's list, from 2 to 1, so
    // that list does not keep windows alive.
    other.reset();
    EXPECT_EQ(app->keyWindow(), window) << "the key window gone, the one still shown takes the keys";
    EXPECT_EQ(app->windows().size(), 1u);
    // Hidden, the key window passes the keys to the frontmost one still shown: the higher level first, then the
    // later of one level; with none shown it stays key.
    auto alert = Window::create({0, 0, 10, 10});
    alert->setWindowLevel(WindowLevelAlert);
    alert->setHidden(false);
    auto sheet = Window::create({0, 0, 10, 10});
    auto cover = Window::create({0, 0, 10, 10});
    cover->setHidden(false);
    sheet->makeKeyAndVisible();
    // Shown at this point are window, alert and cover. The keys go to alert for its level, then to
    // cover as the later of the two left, then to window.
    sheet->setHidden(true);
    EXPECT_EQ(app->keyWindow(), alert);
    alert->setHidden(true);
    EXPECT_EQ(app->keyWindow(), cover) << "of one level the later is in front";
    cover->setHidden(true);
    EXPECT_EQ(app->keyWindow(), window);
    window->setHidden(true);
    EXPECT_EQ(app->keyWindow(), window) << "no window shown to take the keys";
    // Shown again, because the touches below need a visible window.
    window->setHidden(false);

    struct Counter : View {
        int began = 0;
        static std::shared_ptr<Counter> create() { return make<Counter>(); }
        void touchesBegan(const TouchSet&, Event*) override { ++began; }
    };
    auto view = Counter::create();
    view->setFrame({0, 0, 100, 100});
    window->addSubview(view);
    ui::testing::TouchDriver touches(window);

    // The calls nest: two begins and one end leave one open, so the first tap is still swallowed.
    app->beginIgnoringInteractionEvents();
    app->beginIgnoringInteractionEvents();
    app->endIgnoringInteractionEvents();
    touches.tap({10, 10});
    EXPECT_EQ(view->began, 0);
    app->endIgnoringInteractionEvents();
    app->endIgnoringInteractionEvents(); // unbalanced: stays at zero
    EXPECT_FALSE(app->isIgnoringInteractionEvents());
    touches.tap({10, 10});
    EXPECT_EQ(view->began, 1);
    window->setUserInteractionEnabled(false); // the launch keeps the window closed to touches
    touches.tap({10, 10});
    EXPECT_EQ(view->began, 1);
    window->setUserInteractionEnabled(true);

    // An exclusive view and any other view never hold touches at the same time.
    view->setFrame({0, 0, 50, 100});
    auto neighbour = Counter::create();
    neighbour->setFrame({50, 0, 50, 100});
    window->addSubview(neighbour);
    view->setExclusiveTouch(true);
    // The exclusive view on the left half takes the first touch, so the second, on the right half,
    // gets no view at all.
    int first = touches.down({10, 10});
    int second = touches.down({60, 10});
    EXPECT_EQ(neighbour->began, 0);
    EXPECT_EQ(touches.touch(second)->view(), nullptr);
    touches.up({first, second});
    // Now the other way round: the neighbour holds a touch, so the exclusive view is refused. Its
    // count stays at 2, one from the earlier tap and one from the first round.
    first = touches.down({60, 10});
    second = touches.down({10, 10});
    EXPECT_EQ(neighbour->began, 1);
    EXPECT_EQ(view->began, 2);
    touches.up({first, second});
}

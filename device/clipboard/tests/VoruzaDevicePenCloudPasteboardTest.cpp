/*
 * Plays copy and paste gestures with a simulated pen and checks what the page, the clipboard
 * server and the pen's light saw of them. The page double logs its delegate calls as short
 * strings, and the fixture's copy() and paste() empty that log and the server's before they touch
 * the screen, so a check sees just the last gesture. The copy flow runs partly on a worker, so
 * tests turn the main loop until the log or the screen shows the awaited state, and otherwise move
 * the app's clock by hand. Whether a paste is local or comes from the cloud depends on the pen
 * session: a copy counts as local until reconnect() or a scan starts a new one.
 */
#include "device/clipboard/VoruzaDevicePenCloudPasteboard.h"
#include "device/clipboard/VoruzaDevicePenCopyPasteGestureRecognizer.h"
#include "device/clipboard/tests/ClipboardFixture.h"

#include "model/network/VoruzaNetworkReachability.h"
#include "platform/foundation/archives/KeyedArchive.h"
#include "platform/foundation/objects/NotificationCenter.h"
#include "platform/foundation/runloop/RunLoop.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/ui/containers/AlertView.h"
#include "platform/ui/system/Pasteboard.h"
#include "platform/ui/kernel/Touch.h"
#include "platform/ui/kernel/View.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/TouchDriver.h"

#include <mutex>

using clipboard_testing::ClipboardTestServer;

namespace {

// The page's side: what it was asked and told, in order, and on which thread.
class RecordingPage : public VoruzaDevicePenPasteboardDelegate {
public:
    // Action 0 is a copy and 1 a paste, so a log opens with "can 0" or "can 1". When the answer is
    // no, that stays the only entry.
    bool pasteboard(VoruzaDevicePenPasteboard&, long action, cg::Point, const ui::View*) override
    {
        // The answer is the one given when the question is heard: a test that goes on once it has heard it may
        // change the answer for the next copy before this worker returns.
        bool answer = false;
        {
            std::lock_guard lock(mutex);
            calls.push_back("can " + std::to_string(action));
            answer = accepts;
        }
        // The lock is released before main is woken, because the waiting predicate calls heard(),
        // which takes the same mutex.
        ns::testing::wakeMain();
        return answer;
    }
    // Type 0 is a local copy and 1 a cloud copy. Both get the same picture, so a test can compare
    // pasted bytes with page->picture whichever way they travelled.
    std::shared_ptr<VoruzaDevicePenPasteboardItem>
    pasteboardWillPerformCopyAction(VoruzaDevicePenPasteboard&, cg::Point, const ui::View*, long type) override
    {
        record("copy " + std::to_string(type));
        return VoruzaDevicePenPasteboardItem::initWithContent(picture, "image/png");
    }
    // The tests expect this question in cloud pastes only: a local paste goes from "can 1"
    // straight to "finished 1 0 item".
    std::string pasteboardWillPerformPasteAction(VoruzaDevicePenPasteboard&, cg::Point, const ui::View*, long type,
                                                 const std::string&) override
    {
        record("paste " + std::to_string(type));
        return "image/png";
    }
    void pasteboardDidFinishPerformAction(VoruzaDevicePenPasteboard&, long action, cg::Point at, const ui::View*,
                                          long type,
                                          const std::shared_ptr<VoruzaDevicePenPasteboardItem>& item) override
    {
        // The entry gives action, type and whether an item came. A cloud copy ends as "finished 0
        // 1 item", and a cloud paste that finds nothing as "finished 1 1 none".
        record("finished " + std::to_string(action) + " " + std::to_string(type) + (item ? " item" : " none"));
        std::lock_guard lock(mutex);
        lastItem = item;
        lastPosition = at;
    }
    void pasteboardDidFailToPerformAction(VoruzaDevicePenPasteboard&, long action, const ns::ErrorPtr& error,
                                          long type) override
    {
        EXPECT_TRUE(error);
        record("failed " + std::to_string(action) + " " + std::to_string(type));
    }
    // Returns a copy of the log, so the caller can compare it without the lock while the worker
    // may still be adding to it.
    std::vector<std::string> heard()
    {
        std::lock_guard lock(mutex);
        return calls;
    }
    // Forgets the last gesture but keeps accepts and lastPosition: an answer set with setAccepts()
    // holds until it is set again.
    void clear()
    {
        std::lock_guard lock(mutex);
        calls.clear();
        lastItem = nullptr;
    }
    // Looks at the last entry only. A gesture that stops after "can 0" or "can 1" never ends in
    // this sense, so waiting on it would run out; copy() has its Until argument for those cases.
    bool ended()
    {
        std::lock_guard lock(mutex);
        return !calls.empty() && (calls.back().starts_with("finished") || calls.back().starts_with("failed"));
    }

    void setAccepts(bool answer)
    {
        std::lock_guard lock(mutex);
        accepts = answer;
    }

    std::mutex mutex; // guards calls, lastItem, lastPosition and accepts: the copy flow calls from a worker
    std::vector<std::string> calls;
    std::shared_ptr<VoruzaDevicePenPasteboardItem> lastItem;
    cg::Point lastPosition;
    // Not guarded by the mutex: SetUp fills it before the pasteboard has its delegate, and the
    // worker reads it during a copy, so it must not change while one is running.
    ns::Data picture;
    bool accepts = true;

private:
    void record(std::string call)
    {
        {
            std::lock_guard lock(mutex);
            calls.push_back(std::move(call));
        }
        // A local copy ends on the worker with nothing posted to main; a wait there looks again.
        ns::testing::wakeMain();
    }
};

// The order in SetUp matters: the picture and the hub's clipboard support are in place before the
// pasteboard exists, and the canvas is registered before the pen connects, so the test starts with
// one recogniser on the canvas and a fresh session.
class PenPasteboard : public clipboard_testing::ClipboardFixture {
protected:
    void SetUp() override
    {
        page->picture = png(48, 32);
        hub.supportsClipboard = true;
        window = ui::Window::create({0, 0, 1024, 768});
        window->makeKeyAndVisible();
        canvas = ui::View::create({0, 0, 1024, 768});
        window->addSubview(canvas);
        pasteboard = VoruzaDevicePenCloudPasteboard::initWithWindow(window, pen.manager);
        pasteboard->setPasteboardDelegate(page);
        hub.setPasteboard(pasteboard);
        pen.manager->registerView(canvas);
        reconnect();
    }
    void TearDown() override
    {
        // Alerts are listed for the whole process, so one left open would show up in the next
        // test's answerAlerts() and could satisfy the wait in copy().
        for (const auto& alert : ui::AlertView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        pen.manager->unregisterView(canvas);
        hub.setPasteboard(nullptr);
    }
    // A new pen session.
    void reconnect()
    {
        // Ending the running session is what makes an earlier copy stop counting as local. After
        // this, a linked pen's paste goes to the cloud and an unlinked one has nothing to paste.
        pen.disconnect();
        pen.connect();
        app.advance(0.6);
    }
    void button(bool down)
    {
        if (down)
            pen.plugin->reportButtonDown(1, 0);
        else
            pen.plugin->reportButtonUp(1, 0);
        // The clock moves by zero, so pressing the button takes nothing from the hold time that
        // copy() measures.
        app.advance(0);
    }
    // Where copy() may stop: End waits for a finished or failed entry, Prompt for an alert that
    // holds the copy up, and Refusal for no more than the page having been asked.
    enum class Until { End, Prompt, Refusal };
    void setOnline(bool online)
    {
        // The change reaches main through the reachability's own queue: wait until it has been told, so it
        // cannot land in the middle of the next copy.
        bool told = false;
        auto& center = ns::NotificationCenter::defaultCenter();
        center.addObserver(&told, VoruzaNetworkReachabilityChangedNotification, nullptr,
                           [&](const ns::Notification&) { told = true; });
        reachability->setFlags(online ? std::uint32_t(ns::kReachabilityFlagsReachable) : 0u);
        reachability->fireChange();
        EXPECT_TRUE(ns::testing::runMainUntil([&] { return told; }));
        // The observer writes to a local variable of this call, so it has to be gone before the
        // function returns.
        center.removeObserver(&told);
        app.advance(0);
    }
    // Only the clipboard's own requests (the pen matches its owner on its own too).
    std::vector<ClipboardTestServer::Logged> itemRequests() const
    {
        std::vector<ClipboardTestServer::Logged> out;
        for (const auto& r : server.log())
            if (r.path != "/clipboard")
                out.push_back(r);
        return out;
    }
    // A long press with the button held, then the flow to its end (or to where it stops).
    void copy(Until until = Until::End)
    {
        page->clear();
        server.clearLog();
        button(true);
        ui::testing::TouchDriver driver(window);
        const int finger = driver.down({300, 200});
        // The hold is what makes this touch a copy; paste() lifts the finger after 0.1 seconds.
        driver.advance(0.5);
        // The worker asks the page, then the main thread for the type; a copy that goes on shows the flash.
        ASSERT_TRUE(ns::testing::runMainUntil([&] {
            auto heard = page->heard();
            // The canvas is the window's one lasting subview, so a second one is the flash. A
            // refused copy shows neither flash nor alert, so there the page's "can 0" has to be
            // enough.
            return !heard.empty() && (until == Until::Refusal || window->subviews().size() > 1 ||
                                      !ui::AlertView::visibleAlerts().empty());
        })) << "the copy flow did not reach its type";
        if (until == Until::End) {
            app.advance(0.5);
            ASSERT_TRUE(ns::testing::runMainUntil([&] { return page->ended(); }));
        } else {
            app.advance(0.6);
        }
        driver.up(finger);
        // A flash still in the window would make the next copy's wait come true before that copy
        // had got anywhere.
        app.advance(1.2); // the flash and the light run out
        button(false);
    }
    // Does not wait for the result. A local paste has finished when this returns, while after a
    // cloud paste the test must run the main loop until page->ended().
    void paste()
    {
        page->clear();
        server.clearLog();
        button(true);
        ui::testing::TouchDriver driver(window);
        const int finger = driver.down({500, 400});
        driver.advance(0.1);
        driver.up(finger);
        button(false);
    }
    // The alert tags on screen, answered with `button` (cancel is 0).
    std::vector<long> answerAlerts(long index = 0)
    {
        std::vector<long> tags;
        for (const auto& alert : ui::AlertView::visibleAlerts()) {
            // The tag tells which prompt it was, and dismissing the alerts leaves the screen empty
            // for the next gesture.
            tags.push_back(alert->tag());
            alert->dismissWithClickedButtonIndex(index, false);
        }
        app.advance(0.5);
        return tags;
    }
    // Counts PUT requests since the last gesture began, including those the server refused. Two
    // cloud copies in a row therefore give 1 after each, not 2.
    std::size_t uploads() const
    {
        std::size_t count = 0;
        for (const auto& r : server.log())
            count += r.method == "PUT";
        return count;
    }

    std::shared_ptr<RecordingPage> page = std::make_shared<RecordingPage>();
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::View> canvas;
    std::shared_ptr<VoruzaDevicePenCloudPasteboard> pasteboard;
};

TEST_F(PenPasteboard, CopiesFollowTheSignInTheLinkTheNetworkAndThePrompts)
{
    struct Row {
        const char* name;
        std::function<void()> state;
        std::vector<std::string> heard;
        // Tags in the order shown: 1 asks to sign in, 2 to link the pen, 3 reports a failed upload
        // and 4 says the copy stayed local for want of a network.
        std::vector<long> alerts;
        std::size_t uploads;
        Until until = Until::End;
    };
    const std::vector<std::string> local = {"can 0", "copy 0", "finished 0 0 item"};
    const std::vector<std::string> cloud = {"can 0", "copy 1", "finished 0 1 item"};
    const std::vector<std::string> stopped = {"can 0"};
    // The rows are one story and cannot be reordered or run alone, since each starts from the
    // state the one before left. The second row copies locally only because the first has already
    // used up the link prompt, and the pen linked in the third stays linked to the end.
    const std::vector<Row> rows = {
        {"unlinked, first copy ever: the link prompt, nothing copied", [] {}, stopped, {2}, 0, Until::Prompt},
        {"unlinked, later copies: local", [] {}, local, {}, 0},
        {"linked, signed in, online: to the cloud", [&] { linkPen(); }, cloud, {}, 1},
        {"linked, signed in, offline: local with the prompt", [&] { setOnline(false); }, local, {4}, 0},
        {"offline again: no second prompt", [] {}, local, {}, 0},
        {"back online, signed out: the sign-in prompt, nothing copied",
         [&] {
             // With the network back, being signed out is the one difference from the cloud row
             // above, so the prompt can have no other cause.
             setOnline(true);
             auth.auth().signOut();
         },
         stopped,
         {1},
         0,
         Until::Prompt},
        {"signed out, second copy: local", [] {}, local, {}, 0},
        {"the page refuses: nothing", [&] { page->setAccepts(false); }, {"can 0"}, {}, 0, Until::Refusal},
        {"signed in, the upload fails: alert 3",
         [&] {
             // Undoes the refusal of the row before; without it the copy would stop at "can 0" and
             // never reach the server.
             page->setAccepts(true);
             auth.signIn("U1@VoruzaID", "token-1");
             // With re-authentication answered no, the single Unauthorized fault ends the copy:
             // one PUT, then "failed 0 1" and alert 3.
             auth.auth().setReauthenticateAnswer(false);
             server.queueFaults({ClipboardTestServer::Fault::Unauthorized});
         },
         {"can 0", "copy 1", "failed 0 1"},
         {3},
         1}, // refused by the server
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.state();
        copy(row.until);
        EXPECT_EQ(page->heard(), row.heard);
        // This also clears the screen. An alert left from one row would let the next row's wait in
        // copy() pass before its own flash or prompt appeared.
        EXPECT_EQ(answerAlerts(), row.alerts);
        EXPECT_EQ(uploads(), row.uploads);
    }
    // The failed upload's copy still pastes here.
    paste();
    // The copy went out as type 1 and failed, yet the paste is of type 0: the item was kept
    // locally whatever became of the upload.
    EXPECT_EQ(page->heard(), (std::vector<std::string>{"can 1", "finished 1 0 item"}));
    EXPECT_EQ(page->lastItem->content().view(), page->picture.view());
}

TEST_F(PenPasteboard, ACloudCopyBlinksThePenAndALaterPasteHereIsLocal)
{
    linkPen();
    // Connecting and linking may have changed the light already, so those entries are counted here
    // and cut off below, leaving the copy's first change at index 0.
    const auto before = pen.plugin->lightLog().size();
    copy();
    EXPECT_EQ(page->heard(), (std::vector<std::string>{"can 0", "copy 1", "finished 0 1 item"}));
    EXPECT_TRUE(connectedPen() && !connectedPen()->isCloudCopyInProgress());
    auto log = pen.plugin->lightLog();
    log.erase(log.begin(), log.begin() + long(before));
    ASSERT_GE(log.size(), 5u);
    // Milliseconds since the copy's first light change. The light goes black at 0, green at 10,
    // black at 80 and green at 150, which makes two blinks.
    auto ms = [&](std::size_t i) { return std::chrono::duration<double, std::milli>(log[i].at - log[0].at).count(); };
    const cg::Color green{0, 1, 0, 1}, black{0, 0, 0, 1};
    EXPECT_EQ(log[0].color, black);
    EXPECT_EQ(log[1].color, green);
    EXPECT_EQ(log[2].color, black);
    EXPECT_EQ(log[3].color, green);
    EXPECT_EQ(log[4].color, black);
    EXPECT_NEAR(ms(1), 10, 1e-6);
    EXPECT_NEAR(ms(2), 80, 1e-6);
    EXPECT_NEAR(ms(3), 150, 1e-6);
    EXPECT_NEAR(ms(4), 150, 1e-6);
    // The last green and the last black share the moment 150 ms, so it is this transition of 0.15
    // seconds that makes the second blink visible, as a fade.
    EXPECT_DOUBLE_EQ(log[4].transition, 0.15);
    // The flash has come and gone.
    EXPECT_EQ(window->subviews().size(), 1u);

    paste();
    EXPECT_EQ(page->heard(), (std::vector<std::string>{"can 1", "finished 1 0 item"}));
    // The picture is in the cloud too, but within the same session the local copy wins and no
    // request for the item is made.
    EXPECT_TRUE(itemRequests().empty());
}

TEST_F(PenPasteboard, TwoDevicesOnePen)
{
    linkPen();
    copy();
    ASSERT_EQ(uploads(), 1u);
    const auto link = pen.plugin->clipboardLinks().at(0);

    // The other device: a new pen session, no copy in it, so the paste comes from the cloud.
    reconnect();
    // The same process plays the second device: after the reconnect its earlier copy no longer
    // counts, so the link stored on the pen is the way to the picture.
    paste();
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return page->ended(); }));
    EXPECT_EQ(page->heard(), (std::vector<std::string>{"can 1", "paste 1", "finished 1 1 item"}));
    ASSERT_EQ(itemRequests().size(), 1u);
    EXPECT_EQ(itemRequests()[0].path, "/device-links/" + link);
    ASSERT_TRUE(page->lastItem);
    EXPECT_EQ(page->lastItem->content().view(), page->picture.view());
    EXPECT_EQ(page->lastItem->contentType(), "image/png");

    // A pen that holds no clipping: the page hears of a paste with no item.
    pen.plugin->setClipboardLinks({});
    reconnect();
    paste();
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return page->ended(); }));
    EXPECT_EQ(page->heard(), (std::vector<std::string>{"can 1", "paste 1", "finished 1 1 none"}));

    // An unlinked pen pastes from this device's copy, and without one nothing happens.
    pen.plugin->ownerLink.reset();
    reconnect();
    paste();
    // No finished or failed entry is expected, so there is nothing to wait for; the clock moves on
    // a little and the log must still hold the question alone.
    app.advance(0.1);
    EXPECT_EQ(page->heard(), (std::vector<std::string>{"can 1"}));
}

TEST_F(PenPasteboard, TheLocalCopyIsAKeyedArchivePythonReadsAndOnlyThatIsPasted)
{
    auto item = VoruzaDevicePenPasteboardItem::initWithContent(png(8, 8), "image/png");
    auto& general = ui::Pasteboard::generalPasteboard();
    pasteboard->storeItem(item, general);
    EXPECT_TRUE(pasteboard->isPenDidCopyDuringPenSession());
    auto data = general.dataForPasteboardType(VoruzaDevicePenCloudPasteboard::localPasteboardType());
    ASSERT_TRUE(data);
    const std::string file = dir.write("copy.bplist", std::string(data->view()));
    // A reader that shares no code with the archiver checks the stored form. The script walks
    // nested dictionaries until it meets one with exactly the three item keys, so a renamed,
    // missing or extra key leaves it with nothing to print.
    const std::string read =
        kittest::python(dir, "import plistlib, sys\n"
                             "doc = plistlib.load(open('" +
                                 file +
                                 "', 'rb'))\n"
                                 "def find(node):\n"
                                 "    if isinstance(node, dict):\n"
                                 "        if set(node) == {'content', 'contentType', 'timestamp'}:\n"
                                 "            return node\n"
                                 "        for v in node.values():\n"
                                 "            f = find(v)\n"
                                 "            if f: return f\n"
                                 "fields = find(doc)\n"
                                 "print(len(fields['content']), fields['contentType'], "
                                 "type(fields['timestamp']).__name__)\n");
    // plistlib returns a datetime only for a real plist date, so a timestamp stored as a number or
    // text would fail here.
    EXPECT_EQ(read, std::to_string(item->content().length()) + " image/png datetime\n");
    auto back = VoruzaDevicePenCloudPasteboard::retrieveLastItemFromPasteboard(general);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->content().view(), item->content().view());
    EXPECT_EQ(back->contentType(), "image/png");
    EXPECT_EQ(back->timestamp(), item->timestamp());

    // Crafted copies are no item.
    struct Fake : ns::Coding {
        std::function<void(ns::KeyedArchiver&)> fields;
        // The archive carries the real item's class name, so a refusal has to come from checking
        // the fields and not from an unknown class.
        std::string archiveClassName() const override { return VoruzaDevicePenPasteboardItem::kArchiveClassName; }
        void encodeWithCoder(ns::KeyedArchiver& coder) const override { fields(coder); }
        ns::CodingPtr copyObject() const override { return nullptr; }
    };
    // The field lambdas run inside this call, so they may capture the picture and the date by
    // reference.
    auto crafted = [](std::function<void(ns::KeyedArchiver&)> fields) {
        auto fake = std::make_shared<Fake>();
        fake->fields = std::move(fields);
        return *ns::KeyedArchiver::archivedDataWithRootObject(ns::Archivable(ns::CodingPtr(fake)));
    };
    const ns::Data picture = png(4, 4);
    const ns::Date now = ns::Date::now();
    // The crafted items each differ from a good one in a single point, so a row that is accepted
    // tells which check is gone. The last two rows are not items at all: a plain dictionary with a
    // content key, and bytes that merely begin like a binary plist.
    const std::vector<std::pair<const char*, ns::Data>> bad = {
        {"a text for content", crafted([&](auto& c) {
             c.encodeObject(ns::Value("bytes"), "content");
             c.encodeObject(ns::Value("image/png"), "contentType");
             c.encodeObject(ns::Value(now), "timestamp");
         })},
        {"a number for the date", crafted([&](auto& c) {
             c.encodeObject(ns::Value(picture), "content");
             c.encodeObject(ns::Value("image/png"), "contentType");
             c.encodeObject(ns::Value(3), "timestamp");
         })},
        {"an extra field", crafted([&](auto& c) {
             c.encodeObject(ns::Value(picture), "content");
             c.encodeObject(ns::Value("image/png"), "contentType");
             c.encodeObject(ns::Value(now), "timestamp");
             c.encodeObject(ns::Value("x"), "extra");
         })},
        {"a field missing", crafted([&](auto& c) {
             c.encodeObject(ns::Value(picture), "content");
             c.encodeObject(ns::Value(now), "timestamp");
         })},
        {"content of 65 MiB", crafted([&](auto& c) {
             // 65 << 20 is 68,157,440 bytes. The other two fields are well formed, which leaves
             // the size as the reason to refuse it.
             c.encodeObject(ns::Value(ns::Data(std::vector<std::uint8_t>(std::size_t(65) << 20, 7))), "content");
             c.encodeObject(ns::Value("image/png"), "contentType");
             c.encodeObject(ns::Value(now), "timestamp");
         })},
        {"a dictionary", *ns::KeyedArchiver::archivedDataWithRootObject(
                             ns::Archivable(ns::Value(ns::Dictionary::create({{"content", ns::Value(picture)}}))))},
        {"junk", ns::Data::fromString("bplist00 and then nothing")},
    };
    for (const auto& [name, bytes] : bad) {
        // Each round replaces the data of the round before under the same type, so the pasteboard
        // holds one bad copy at a time.
        general.setData(bytes, VoruzaDevicePenCloudPasteboard::localPasteboardType());
        EXPECT_FALSE(VoruzaDevicePenCloudPasteboard::retrieveLastItemFromPasteboard(general)) << name;
    }
    VoruzaDevicePenCloudPasteboard::clearLocalPasteboard();
    EXPECT_FALSE(general.dataForPasteboardType(VoruzaDevicePenCloudPasteboard::localPasteboardType()));
}

TEST_F(PenPasteboard, TheSameStatusToldAgainKeepsOneRecogniserAndThePenSession)
{
    linkPen();
    copy();
    ASSERT_EQ(uploads(), 1u);
    // The pen settings tell "connected" again as they close, with the same pen in.
    pen.manager->stopPenDiscovery();
    pen.manager->stopPenDiscovery();
    app.advance(0);
    // With two recognisers on the canvas one press would be taken twice, which the upload count
    // further down would show as 2.
    ASSERT_EQ(pasteboard->pasteboardGestureRecognizers().size(), 1u);
    EXPECT_EQ(canvas->gestureRecognizers().size(), 1u);
    paste();
    EXPECT_EQ(page->heard(), (std::vector<std::string>{"can 1", "finished 1 0 item"}))
        << "the copy of this session is still the local one";
    copy();
    EXPECT_EQ(page->heard(), (std::vector<std::string>{"can 0", "copy 1", "finished 0 1 item"}));
    EXPECT_EQ(uploads(), 1u) << "one press, one upload";

    // A scan in between is a new session, with its one recogniser.
    pen.manager->startPenDiscovery();
    EXPECT_TRUE(pasteboard->pasteboardGestureRecognizers().empty());
    pen.manager->stopPenDiscovery();
    EXPECT_EQ(pasteboard->pasteboardGestureRecognizers().size(), 1u);
    paste();
    ASSERT_TRUE(ns::testing::runMainUntil([&] { return page->ended(); }));
    const auto heard = page->heard();
    ASSERT_GE(heard.size(), 2u);
    // Entry 0 is "can 1", so entry 1 shows the path taken: "paste 1" is a cloud paste, where a
    // local one would have "finished 1 0 item" here.
    EXPECT_EQ(heard[1], "paste 1") << "before a copy, the cloud's";
}

TEST_F(PenPasteboard, APasteWithoutAViewLandsAtThePensPlaceInTheWindow)
{
    // The pen is not linked in this test, so without a stored item the paste would stop after "can
    // 1" and report no position.
    pasteboard->storeItem(VoruzaDevicePenPasteboardItem::initWithContent(png(8, 8), "image/png"),
                          ui::Pasteboard::generalPasteboard());
    auto touch = ui::Touch::create();
    touch->setWindowLocation({640, 480});
    // The handler is called directly with a touch that was given no view, which the touch driver
    // and the canvas would not produce.
    pasteboard->pasteGestureHandler(touch);
    EXPECT_EQ(page->heard(), (std::vector<std::string>{"can 1", "finished 1 0 item"}));
    EXPECT_EQ(page->lastPosition, (cg::Point{640, 480}));
}

TEST_F(PenPasteboard, RecognisersFollowThePenAndTheCloud)
{
    ASSERT_EQ(pasteboard->pasteboardGestureRecognizers().size(), 1u);
    EXPECT_EQ(pasteboard->pasteboardGestureRecognizers()[0]->view(), canvas);
    pasteboard->setEnable(false);
    // Disabling keeps the recogniser in the list and on its view, whereas losing the pen, further
    // down, removes it from both.
    EXPECT_FALSE(pasteboard->pasteboardGestureRecognizers()[0]->isEnabled());
    pasteboard->setEnable(true);

    pen.disconnect();
    EXPECT_TRUE(pasteboard->pasteboardGestureRecognizers().empty());
    EXPECT_TRUE(canvas->gestureRecognizers().empty());
    hub.supportsClipboard = false;
    pen.connect();
    EXPECT_TRUE(pasteboard->pasteboardGestureRecognizers().empty());
    hub.supportsClipboard = true;
    // The pen connected while the hub offered no clipboard. This call alone brings the recogniser
    // back for the pen and view already present, with no reconnect.
    pasteboard->registerGestureRecognizers();
    EXPECT_EQ(pasteboard->pasteboardGestureRecognizers().size(), 1u);
    pen.manager->unregisterView(canvas);
    EXPECT_TRUE(pasteboard->pasteboardGestureRecognizers().empty());
    pen.manager->registerView(canvas);
    EXPECT_EQ(pasteboard->pasteboardGestureRecognizers().size(), 1u);

    // The link prompt's OK opens the pen set-up.
    pen.plugin->ownerLink.reset();
    reconnect();
    // The link prompt comes with the first copy only, and this test has made none so far, so it is
    // sure to appear.
    copy(Until::Prompt);
    // Button 1 is OK, where the default of 0 would cancel and leave the set-up closed.
    EXPECT_EQ(answerAlerts(1), std::vector<long>{2});
    EXPECT_EQ(hub.count("presentNibbetSetup animated"), 1);
}

} // namespace

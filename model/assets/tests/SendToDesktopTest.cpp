#include "model/assets/VoruzaSendToDesktopApplication.h"

#include "model/assets/testing/AssetsTestSupport.h"
#include "model/network/VoruzaAnalyticsSDKReporter.h"
#include "model/network/VoruzaAnalyticsSession.h"
#include "model/network/base/VoruzaNetworkHTTPRequest.h"
#include "model/storage/VoruzaNotificationSession.h"
#include "platform/foundation/archives/PropertyList.h"
#include "platform/foundation/testing/Command.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/ManualClock.h"
#include "platform/graphics/ImageIO.h"
#include "platform/foundation/testing/Regex.h"

#include <fstream>
#include <sstream>
#include <tuple>

namespace {

using namespace assetstest;
using namespace std::chrono_literals;
using App = VoruzaDesktopApplication;
using Send = VoruzaSendToDesktopApplication;
using Item = VoruzaSendToDesktopApplicationItem;
using voruza::testing::StorageAnswer;

const char* const kNotices = "/vqn/v1/notifications/";

// Runs the system's python3 with the script on a file holding `input`; its standard output.
std::string python(const std::string& script, const std::string& input, const std::string& dir)
{
    const std::string inputPath = dir + "/python-input", scriptPath = dir + "/python-script.py";
    std::ofstream(inputPath, std::ios::binary) << input;
    std::ofstream(scriptPath) << script;
    return ns::testing::run(ns::testing::python3() + " " + ns::testing::shellQuoted(scriptPath) + " " +
                            ns::testing::shellQuoted(inputPath));
}

// The notice's target file name and application code, as python's json reads the body (the payload is JSON text
// inside a string member).
const char* const kNoticeScript = R"(import json, sys
body = json.load(open(sys.argv[1]))
note = body["notifications"]["notification"][0]
payload = json.loads(note["payload"])
print(payload["asset"]["name"], payload["targets"][0]["target"]["identifier"], payload["asset"]["uri"]))";

struct SendOutcome {
    int successes = 0, cancellations = 0, errors = 0, progress = 0;
    ns::ErrorPtr error;
    bool onMain = true;
    std::thread::id main = std::this_thread::get_id();
    int ends() const { return successes + cancellations + errors; }
    void note() { onMain = onMain && std::this_thread::get_id() == main; }
    Send::SuccessBlock success()
    {
        return [this] {
            note();
            ++successes;
        };
    }
    Send::ProgressBlock progressed()
    {
        return [this](double) {
            note();
            ++progress;
        };
    }
    Send::CancellationBlock cancelled()
    {
        return [this] {
            note();
            ++cancellations;
        };
    }
    Send::ErrorBlock failed()
    {
        return [this](const ns::ErrorPtr& e) {
            note();
            error = e;
            ++errors;
        };
    }
};

// The sharing actions the analytics session is told of.
class RecordedShares : public VoruzaAnalyticsSessionDelegate {
public:
    void trackState(const std::string&, const ns::DictionaryPtr&) override {}
    void trackAction(const std::string& action, const ns::DictionaryPtr& data) override
    {
        if (action == "Sharing Action")
            shares.push_back(data->objectForKey(VoruzaAnalyticsKeyRVQ_EventAction).stringOr() + " " +
                             data->objectForKey("rvq.event.eventInfo.type").stringOr());
    }
    void trackTimedActionStart(const std::string&, const ns::DictionaryPtr&) override {}
    void trackTimedActionUpdate(const std::string&, const ns::DictionaryPtr&) override {}
    void trackTimedActionEnd(const std::string&, VoruzaAnalyticsTimedActionEndLogic) override {}
    std::vector<std::string> shares;
};

class SendToDesktopTest : public CloudAssetsTest {
protected:
    SendToDesktopTest()
    {
        auto config = ns::Dictionary::create({{"NotificationServiceProductionHost", ns::Value(storage.baseURL())},
                                              {"NotificationServiceStagingHost", ns::Value("https://stage.invalid")}});
        EXPECT_TRUE(ns::PropertyListSerialization::writePropertyList(
            ns::Value(config), dir.path() + "/Configuration.plist", ns::PropertyListFormat::XML));
        ns::testing::ConfigurationFile::use(dir.path() + "/Configuration.plist");
        ns::testing::SharedInstance<VoruzaNotificationSession>::drop();
        storage.route("POST", kNotices, [this](const RecordedRequest&) {
            StorageAnswer answer;
            answer.status = noticeStatus;
            answer.body = "{}";
            return answer;
        });
        storage.storeDirectory("/temp");
        session->stopOngoingConnectionTimer(); // the monitor's tests read the clock's sleepers
        VoruzaAnalyticsSession::sharedSession()->registerDelegate(shares, nullptr);
    }
    ~SendToDesktopTest() override
    {
        VoruzaAnalyticsSession::sharedSession()->unregisterDelegate(shares);
        ns::testing::SharedInstance<VoruzaNotificationSession>::drop();
        ns::testing::ConfigurationFile::use("");
    }

    void waitFor(const SendOutcome& outcome)
    {
        ASSERT_TRUE(settle([&] { return outcome.ends() > 0; }));
        // A second outcome would come on a later turn; the storage server has logged what it answered by then.
        EXPECT_TRUE(storage.waitUntilQuiet(20s));
        ns::RunLoop::main().runUntilIdle();
    }
    std::vector<std::string> notices()
    {
        std::vector<std::string> found;
        for (const auto& request : requestsWith("POST"))
            if (request.path == kNotices)
                found.push_back(python(kNoticeScript, request.body, dir.path()));
        return found;
    }
    std::vector<RecordedRequest> uploads() const
    {
        std::vector<RecordedRequest> found;
        for (const auto& request : requestsWith("PUT"))
            if (request.path.rfind("/temp/", 0) == 0)
                found.push_back(request);
        return found;
    }
    std::shared_ptr<VoruzaAssetFile> storedAsset(const std::string& href)
    {
        // A listed file's fields, set as a listing sets them.
        struct ListedFile : VoruzaAssetFile {
            using VoruzaAsset::setType;
        };
        auto file = std::make_shared<ListedFile>();
        file->setHref(href);
        file->setName("a.png");
        file->setType(std::string("image/png"));
        file->setCloud(cloud);
        return file;
    }
    ns::ManualClock& manual() { return clock.clock(); }

    std::shared_ptr<RecordedShares> shares = std::make_shared<RecordedShares>();
    int noticeStatus = 200;
};

constexpr const char* kUploadPath = "/temp/[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}";

TEST_F(SendToDesktopTest, PicturesAndBytesAreStoredUnderANewNameAndAnnouncedToTheirApplication)
{
    cg::Image picture = cg::Image::create(3, 2, cg::PixelFormat::RGBA8Premultiplied);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            std::uint8_t* p = picture.mutableData() + y * picture.bytesPerRow() + x * 4;
            p[0] = 200, p[1] = 40, p[2] = 10, p[3] = 255;
        }
    const struct Case {
        const char* name;
        App application;
        std::function<Send::RequestPtr(SendOutcome&)> send;
        std::string contentType, notice, share;
    } cases[] = {
        {"a picture", App::Tamsor,
         [&](SendOutcome& o) {
             return Send::sendImage(picture, App::Tamsor, "cover", o.success(), nullptr, o.cancelled(), o.failed());
         },
         "image/png", "cover.png TMSR", "Product Shares Tamsor"},
        {"svg bytes keep svg", App::Linovar,
         [](SendOutcome& o) {
             return Send::sendData(ns::Data::fromString("<svg/>"), "image/svg+xml", App::Linovar, "logo.svg",
                                   o.success(), nullptr, o.cancelled(), o.failed());
         },
         "image/svg+xml", "logo.svg LNVR", "Product Shares Linovar"},
        {"the type wins over the name", App::Pagera,
         [](SendOutcome& o) {
             return Send::sendData(ns::Data::fromString("png bytes"), "image/png", App::Pagera, "photo.jpg",
                                   o.success(), nullptr, o.cancelled(), o.failed());
         },
         "image/png", "photo.png PGNX", "Product Shares Pagera"},
        {"an item's picture wins over its bytes", App::Tamsor,
         [&](SendOutcome& o) {
             const Item item{{VoruzaSendToDesktopApplicationItemKeyName, std::string("both")},
                             {VoruzaSendToDesktopApplicationItemKeyImage, picture},
                             {VoruzaSendToDesktopApplicationItemKeyData, ns::Data::fromString("text")},
                             {VoruzaSendToDesktopApplicationItemKeyDataType, std::string("text/plain")},
                             {VoruzaSendToDesktopApplicationItemKeyDataExtension, std::string("txt")}};
             return Send::sendItem(item, App::Tamsor, nullptr, o.success(), nullptr, o.cancelled(), o.failed());
         },
         "image/png", "both.png TMSR", "Product Shares Tamsor"},
        {"an item's bytes go under their type and extension", App::Linovar,
         [](SendOutcome& o) {
             const Item item{{VoruzaSendToDesktopApplicationItemKeyName, std::string("notes")},
                             {VoruzaSendToDesktopApplicationItemKeyData, ns::Data::fromString("text")},
                             {VoruzaSendToDesktopApplicationItemKeyDataType, std::string("text/plain")},
                             {VoruzaSendToDesktopApplicationItemKeyDataExtension, std::string("txt")}};
             return Send::sendItem(item, App::Linovar, nullptr, o.success(), nullptr, o.cancelled(), o.failed());
         },
         "text/plain", "notes.txt LNVR", "Product Shares Linovar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storage.clearRequests();
        shares->shares.clear();
        SendOutcome outcome;
        EXPECT_TRUE(c.send(outcome));
        waitFor(outcome);
        EXPECT_EQ(outcome.successes, 1) << detailsOf(outcome.error);
        EXPECT_EQ(outcome.ends(), 1);
        EXPECT_TRUE(outcome.onMain);
        const auto put = uploads();
        ASSERT_EQ(put.size(), 1u);
        EXPECT_TRUE(ns::testing::regexMatches(put[0].path, kUploadPath)) << put[0].path;
        EXPECT_EQ(put[0].header("content-type"), c.contentType);
        EXPECT_FALSE(put[0].header("if-match"));
        const auto told = notices();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0], c.notice + " /" + put[0].path.substr(6) + "\n") << "named by the upload's UUID";
        EXPECT_EQ(shares->shares, std::vector<std::string>{c.share});
        if (c.application == App::Tamsor) {
            EXPECT_EQ(python("from PIL import Image\nimport sys\nim = Image.open(sys.argv[1]).convert('RGBA')\n"
                             "print(im.size, im.getpixel((2, 1)))",
                             put[0].body, dir.path()),
                      "(3, 2) (200, 40, 10, 255)\n");
        }
    }
}

TEST_F(SendToDesktopTest, BadInputIsRefusedBeforeAnyRequest)
{
    auto badHref = storedAsset("files/a.png\r\nX-Injected: 1");
    auto angled = storedAsset("files/a>.png");
    const struct Case {
        const char* name;
        std::function<Send::RequestPtr(SendOutcome&)> send;
        std::string details;
    } cases[] = {
        {"an unknown type and no extension",
         [](SendOutcome& o) {
             return Send::sendData(ns::Data::fromString("x"), "application/x-unknown", App::Tamsor, "notes",
                                   o.success(), nullptr, o.cancelled(), o.failed());
         },
         "Illegal mimetype or missing file extension"},
        {"no name",
         [](SendOutcome& o) {
             return Send::sendImage(cg::Image::create(1, 1, cg::PixelFormat::RGBA8Premultiplied), App::Tamsor, "",
                                    o.success(), nullptr, o.cancelled(), o.failed());
         },
         "No data or image to share"},
        {"an item without a name",
         [](SendOutcome& o) {
             const Item item{{VoruzaSendToDesktopApplicationItemKeyData, ns::Data::fromString("x")},
                             {VoruzaSendToDesktopApplicationItemKeyDataExtension, std::string("txt")}};
             return Send::sendItem(item, App::Tamsor, nullptr, o.success(), nullptr, o.cancelled(), o.failed());
         },
         "No data or image to share"},
        {"an item whose picture is bytes of the wrong key",
         [](SendOutcome& o) {
             const Item item{{VoruzaSendToDesktopApplicationItemKeyName, std::string("a")},
                             {VoruzaSendToDesktopApplicationItemKeyImage, ns::Data::fromString("x")}};
             return Send::sendItem(item, App::Tamsor, nullptr, o.success(), nullptr, o.cancelled(), o.failed());
         },
         "No data or image to share"},
        {"an item's bytes without an extension",
         [](SendOutcome& o) {
             const Item item{{VoruzaSendToDesktopApplicationItemKeyName, std::string("a")},
                             {VoruzaSendToDesktopApplicationItemKeyData, ns::Data::fromString("x")}};
             return Send::sendItem(item, App::Tamsor, nullptr, o.success(), nullptr, o.cancelled(), o.failed());
         },
         "Illegal mimetype or missing file extension"},
        {"an application outside the tables (mended)",
         [](SendOutcome& o) {
             return Send::sendData(ns::Data::fromString("x"), "image/png", App(4), "a.png", o.success(), nullptr,
                                   o.cancelled(), o.failed());
         },
         "Unknown desktop application"},
        {"CR LF in an asset's href (mended)",
         [&](SendOutcome& o) {
             return Send::sendAsset(badHref, App::Tamsor, std::nullopt, o.success(), nullptr, o.cancelled(),
                                    o.failed());
         },
         "Illegal characters in the asset's href"},
        {"> in an asset's href (mended)",
         [&](SendOutcome& o) {
             return Send::sendAsset(angled, App::Tamsor, std::nullopt, o.success(), nullptr, o.cancelled(), o.failed());
         },
         "Illegal characters in the asset's href"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = storage.count();
        SendOutcome outcome;
        EXPECT_FALSE(c.send(outcome));
        waitFor(outcome);
        ASSERT_EQ(outcome.errors, 1);
        EXPECT_EQ(outcome.ends(), 1);
        EXPECT_EQ(outcome.error->domain(), VoruzaSendToDesktopApplicationErrorDomain);
        EXPECT_EQ(outcome.error->code(), 1);
        EXPECT_EQ(detailsOf(outcome.error), "VoruzaSendToDesktopApplicationErrorDomain 1: " + c.details);
        EXPECT_EQ(storage.count(), before);
    }
}

TEST_F(SendToDesktopTest, RefusedUploadsAndNoticesAreErrors)
{
    // No "temp" folder: the store refuses the upload (404), and no notice goes out (mended).
    storage.removeStoredDirectory("/temp");
    SendOutcome refused;
    Send::sendData(ns::Data::fromString("x"), "image/png", App::Tamsor, "a.png", refused.success(), nullptr,
                   refused.cancelled(), refused.failed());
    waitFor(refused);
    ASSERT_EQ(refused.errors, 1);
    EXPECT_EQ(refused.ends(), 1);
    EXPECT_EQ(refused.error->code(), 2);
    auto underlying = refused.error->userInfo()->objectForKey("VoruzaErrorOtherErrorsKey").array();
    ASSERT_TRUE(underlying);
    ASSERT_EQ(underlying->count(), 1u);
    EXPECT_EQ(underlying->objectAtIndex(0).error()->domain(), "VoruzaAssetErrorDomain");
    EXPECT_TRUE(notices().empty());

    // A notice answered 401 or 409 is no success (mended): the HTTP layer's own error for a refused token, code 2
    // with the storage service's reading otherwise.
    storage.storeDirectory("/temp");
    for (const auto& [status, domain, code] :
         {std::tuple{401, std::string("VoruzaNetworkErrorDomain"), 6L},
          std::tuple{409, std::string(VoruzaSendToDesktopApplicationErrorDomain), 2L}}) {
        SCOPED_TRACE(status);
        storage.clearRequests();
        // A refused token leaves the notice service disconnected: each case starts a session of its own.
        ns::testing::SharedInstance<VoruzaNotificationSession>::drop();
        noticeStatus = status;
        SendOutcome unheard;
        Send::sendData(ns::Data::fromString("x"), "image/png", App::Tamsor, "a.png", unheard.success(), nullptr,
                       unheard.cancelled(), unheard.failed());
        waitFor(unheard);
        EXPECT_EQ(unheard.successes, 0);
        ASSERT_EQ(unheard.errors, 1);
        EXPECT_EQ(unheard.error->domain(), domain);
        EXPECT_EQ(unheard.error->code(), code);
        EXPECT_FALSE(notices().empty());
        EXPECT_TRUE(shares->shares.empty());
    }
}

TEST_F(SendToDesktopTest, ALocalFileIsStreamedAndNamedWithItsCheckedExtension)
{
    const std::string path = dir.path() + "/sketch.jpeg";
    {
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 300000; ++i)
            out.put(char(i * 7));
    }
    const struct {
        std::optional<std::string> name;
        const char* notice;
    } cases[] = {{std::nullopt, "sketch.png TMSR"}, {std::string("given"), "given.png TMSR"}};
    for (const auto& c : cases) {
        storage.clearRequests();
        SendOutcome outcome;
        Send::sendLocalFile(ns::URL::fileURLWithPath(path), "image/png", App::Tamsor, c.name, outcome.success(),
                            nullptr, outcome.cancelled(), outcome.failed());
        waitFor(outcome);
        EXPECT_EQ(outcome.successes, 1) << detailsOf(outcome.error);
        const auto put = uploads();
        ASSERT_EQ(put.size(), 1u);
        const auto stored = storage.storedFile(put[0].path);
        ASSERT_TRUE(stored);
        const std::string copy = dir.path() + "/stored";
        std::ofstream(copy, std::ios::binary) << *stored;
        int status = -1;
        (void)ns::testing::run("cmp " + ns::testing::shellQuoted(path) + " " + ns::testing::shellQuoted(copy), &status);
        EXPECT_EQ(status, 0);
        const auto told = notices();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].substr(0, told[0].find(" /")), c.notice);
    }
}

TEST_F(SendToDesktopTest, AStoredFileIsCopiedInsideStorageAndFollowedOnTheClock)
{
    storage.storeFile("/files/a.png", "png bytes", "e-a");
    // The copy of the store itself: 201 with JSON, the notice at once.
    SendOutcome direct;
    Send::sendAsset(storedAsset("files/a.png"), App::Linovar, std::nullopt, direct.success(), nullptr,
                    direct.cancelled(), direct.failed());
    waitFor(direct);
    EXPECT_EQ(direct.successes, 1) << detailsOf(direct.error);
    const auto put = uploads();
    ASSERT_EQ(put.size(), 1u);
    EXPECT_TRUE(ns::testing::regexMatches(put[0].path, kUploadPath)) << put[0].path;
    EXPECT_EQ(put[0].query, "invocation_mode=sync,async");
    EXPECT_EQ(put[0].header("link"), "</files/a.png>;rel=source");
    EXPECT_TRUE(put[0].body.empty());
    EXPECT_FALSE(put[0].header("content-type"));
    EXPECT_EQ(storage.storedFile(put[0].path), "png bytes");
    const auto told = notices();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].substr(0, told[0].find(" /")), "a.png LNVR");

    // 202: the monitor polls after the wait "retry-after" asks, clamped to 1–30 s (mended), on the manual clock.
    const struct {
        std::optional<int> retryAfter;
        int wait;
    } waits[] = {{2, 2}, {0, 1}, {std::nullopt, 1}, {3600, 30}};
    int job = 0;
    for (const auto& w : waits) {
        SCOPED_TRACE(w.wait);
        storage.clearRequests();
        const std::string monitor = "/jobs/" + std::to_string(++job);
        storage.answerCopies(StorageAnswer::accepted(monitor, w.retryAfter));
        storage.on("GET", monitor, StorageAnswer::finalMessage("HTTP/1.1 201 Created"));
        SendOutcome outcome;
        Send::sendAsset(storedAsset("/files/a.png"), App::Tamsor, std::string("poster.png"), outcome.success(), nullptr,
                        outcome.cancelled(), outcome.failed());
        // Liveness bounds: the monitor sleeps on the manual clock, which only the test moves.
        ASSERT_TRUE(manual().waitForWaiterDueWithin(std::chrono::seconds(w.wait), 20s));
        if (w.wait > 1) {
            manual().advance(std::chrono::seconds(w.wait - 1));
            ASSERT_TRUE(manual().waitForWaiterDueWithin(1s, 20s)) << "polled before its time";
        }
        manual().advance(1s);
        waitFor(outcome);
        EXPECT_EQ(outcome.successes, 1) << detailsOf(outcome.error);
        const auto polls = storage.requestsTo(monitor);
        ASSERT_EQ(polls.size(), 1u);
        EXPECT_EQ(polls[0].time - uploads().at(0).time, std::chrono::seconds(w.wait));
        const auto noticed = notices();
        ASSERT_EQ(noticed.size(), 1u);
        EXPECT_EQ(noticed[0].substr(0, noticed[0].find(" /")), "poster.png TMSR");
    }
}

TEST_F(SendToDesktopTest, ACopyThatFailsOrRunsTooLongEndsInCodeTwo)
{
    storage.storeFile("/files/a.png", "png bytes", "e-a");
    voruza::testing::ScriptedStorageServer elsewhere;
    StorageAnswer failing;
    failing.status = 500;
    failing.body = R"({"reason":"broken"})";
    const struct Case {
        const char* name;
        StorageAnswer copy;
        std::string monitor;
        std::vector<StorageAnswer> polls;
        int rounds; // of 30 s waits
        std::string details;
        std::size_t underlying;
    } cases[] = {
        {"past 300 s",
         StorageAnswer::accepted("/jobs/slow", 30),
         "/jobs/slow",
         {StorageAnswer::accepted("/jobs/slow", 30)},
         11,
         "Service monitor call timed out after 300.000000 seconds",
         0},
        {"a monitor 500", StorageAnswer::accepted("/jobs/broken", 30), "/jobs/broken", {failing}, 1, "", 1},
        {"a copy 500", failing, "", {}, 0, "", 1},
        {"an absolute monitor href (mended)",
         StorageAnswer::accepted(elsewhere.baseURL("jobs/1"), 30),
         "",
         {},
         0,
         "The copy's monitor is not on the storage service",
         0},
        {"a scheme-relative monitor href (mended)",
         StorageAnswer::accepted("//127.0.0.1:" + std::to_string(elsewhere.port()) + "/jobs/1", 30),
         "",
         {},
         0,
         "The copy's monitor is not on the storage service",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storage.clearRequests();
        storage.answerCopies(c.copy);
        if (!c.monitor.empty())
            storage.on("GET", c.monitor, c.polls);
        SendOutcome outcome;
        Send::sendAsset(storedAsset("files/a.png"), App::Tamsor, std::nullopt, outcome.success(), nullptr,
                        outcome.cancelled(), outcome.failed());
        for (int round = 0; round < c.rounds; ++round) {
            ASSERT_TRUE(manual().waitForWaiterDueWithin(30s, 20s)) << round; // a liveness bound
            manual().advance(30s);
        }
        waitFor(outcome);
        ASSERT_EQ(outcome.errors, 1);
        EXPECT_EQ(outcome.ends(), 1);
        EXPECT_EQ(outcome.error->domain(), VoruzaSendToDesktopApplicationErrorDomain);
        EXPECT_EQ(outcome.error->code(), 2);
        if (!c.details.empty()) {
            EXPECT_EQ(detailsOf(outcome.error), "VoruzaSendToDesktopApplicationErrorDomain 2: " + c.details);
        }
        auto underlying = outcome.error->userInfo()->objectForKey("VoruzaErrorOtherErrorsKey").array();
        EXPECT_EQ(underlying ? underlying->count() : 0u, c.underlying);
        EXPECT_TRUE(notices().empty());
    }
    EXPECT_EQ(elsewhere.count(), 0u) << "nothing went off the storage host";
}

TEST_F(SendToDesktopTest, CancelAndPriorityChangeEndTheSendOnce)
{
    storage.holdPuts("/temp/*");
    SendOutcome cancelled;
    auto handle =
        Send::sendData(ns::Data(std::vector<std::uint8_t>(64 * 1024, 7)), "image/png", App::Tamsor, "a.png",
                       cancelled.success(), cancelled.progressed(), cancelled.cancelled(), cancelled.failed());
    ASSERT_TRUE(handle);
    ASSERT_TRUE(storage.waitForHeld(1));
    Send::cancelSendToDesktopRequest(handle);
    ASSERT_TRUE(settle([&] { return cancelled.ends() > 0; }));
    storage.releaseHeld();
    waitFor(cancelled);
    EXPECT_EQ(cancelled.cancellations, 1);
    EXPECT_EQ(cancelled.ends(), 1);

    storage.holdPuts("/temp/*");
    SendOutcome moved;
    auto second = Send::sendData(ns::Data(std::vector<std::uint8_t>(64 * 1024, 7)), "image/png", App::Tamsor, "b.png",
                                 moved.success(), moved.progressed(), moved.cancelled(), moved.failed());
    ASSERT_TRUE(storage.waitForHeld(2));
    Send::changeSendToDesktopRequestPriority(second, 8);
    EXPECT_EQ(second->httpRequest()->priority(), 8);
    ns::RunLoop::main().runUntilIdle(); // reports already on their way land now
    const int reported = moved.progress;
    storage.releaseHeld();
    waitFor(moved);
    EXPECT_EQ(moved.successes, 1) << detailsOf(moved.error);
    EXPECT_EQ(moved.ends(), 1);
    EXPECT_EQ(moved.progress, reported) << "no progress after the change";
}

} // namespace

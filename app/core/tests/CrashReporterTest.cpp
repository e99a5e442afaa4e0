/*
 * Checks when the crash reporter starts its kit and how the extra log behind a crash report is
 * written, capped and handed over. The start tests compare the exact sequence of calls recorded by
 * the kit. The log tests write entries through CrashReporter, read the file back and split it into
 * lines, matching them against one entry pattern. The delegate's taking of the log empties it,
 * which the last two tests follow, first in sequence and then from a second thread.
 */
#include "CoreTestSupport.h"

#include "platform/foundation/text/StringEncoding.h"
#include "platform/foundation/testing/SharedInstance.h"
#include "platform/foundation/testing/Regex.h"

#include <thread>

namespace {

using Calls = std::vector<std::string>;

// Splits at line feeds and keeps empty pieces: "a\nb" gives "a" and "b", while "a\n" gives "a" and
// an empty string. A trailing line feed in the log would therefore show up as an extra entry.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        std::size_t lf = text.find('\n', start);
        out.push_back(text.substr(start, lf == std::string::npos ? std::string::npos : lf - start));
        if (lf == std::string::npos)
            return out;
        start = lf + 1;
    }
}

// A UTC time stamp, a colon and the message; group 1 is the message alone.
constexpr const char* kEntry = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \+0000: (.*))";

} // namespace

TEST_F(CoreTest, CrashReporterStartsWithTheIdentityOfTheBuild)
{
    struct Case {
        const char* what;
        bool sendEmail;
        std::optional<std::string> email;
        Calls expected;
    };
    const Case cases[] = {
        {"store build", false, std::nullopt, {"configure:id", "status:2", "start"}},
        {"other build, signed out",
         true,
         std::nullopt,
         {"configure:id", std::string("email:") + CrashReporter::kSignedOutUserEmail, "status:2", "start"}},
        {"other build, signed in",
         true,
         "ann@example.com",
         {"configure:id", "email:ann@example.com", "status:2", "start"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The reporter starts once per process, so every case needs a new one as well as a new
        // kit; otherwise only the first case would record any calls.
        ns::testing::SharedInstance<CrashReporter>::drop();
        kit = std::make_shared<RecordingCrashReporterKit>();
        CrashReporterKit::setSharedManager(kit);
        CrashReporter::startCrashReporter("id", c.sendEmail, c.email);
        // The order is part of the check: identity, then email if there is one, then status, and
        // the start last.
        EXPECT_EQ(kit->calls(), c.expected);
        ASSERT_NE(kit->delegate(), nullptr);
        // Once per process.
        CrashReporter::startCrashReporterNow();
        EXPECT_EQ(kit->calls().size(), c.expected.size());
    }
}

TEST_F(CoreTest, CrashReporterFollowsTheOptIn)
{
    // Opting in with nothing stored starts nothing; the later start call does.
    CrashReporter::setOptIn(true);
    EXPECT_TRUE(kit->calls().empty());
    EXPECT_EQ(analytics->privacyStatus(), RVQMobilePrivacyStatusOptIn);

    // Opting out before the start call holds the start back, but the values passed are remembered:
    // opting in again starts the kit with the same "id".
    CrashReporter::setOptIn(false);
    CrashReporter::startCrashReporter("id", false, std::nullopt);
    EXPECT_TRUE(kit->calls().empty()) << "opted out: not started";

    CrashReporter::setOptIn(true);
    EXPECT_EQ(kit->calls(), (Calls{"configure:id", "status:2", "start"}));

    CrashReporter::setOptIn(false);
    EXPECT_EQ(kit->crashManagerStatus(), CrashManagerStatusDisabled);
    EXPECT_FALSE(CrashReporter::optIn());
    CrashReporter::setOptIn(true);
    EXPECT_EQ(kit->crashManagerStatus(), CrashManagerStatusAutoSend);
    // Once started, the kit is not configured or started again. Opting out and in only adds
    // "status:0" and "status:2" to the three calls already there.
    EXPECT_EQ(kit->calls(), (Calls{"configure:id", "status:2", "start", "status:0", "status:2"}));
}

TEST_F(CoreTest, ExtraLogHoldsOneLinePerEntry)
{
    CrashReporter::logAdditionalCrashInfo("first");
    CrashReporter::logAdditionalCrashInfo("second \xC3\xA9");
    auto bytes = ns::FileManager::defaultManager()->contentsAtPath(CrashReporter::extraLogFilePath());
    ASSERT_TRUE(bytes);
    std::string text = bytes->toString();
    EXPECT_TRUE(ns::isValidUTF8(text));
    // Line feeds stand between entries, not after them, so two entries split into exactly two
    // lines.
    EXPECT_NE(text.back(), '\n');
    auto entries = lines(text);
    ASSERT_EQ(entries.size(), 2u);
    auto m = ns::testing::regexMatch(entries[0], kEntry);
    ASSERT_TRUE(m) << entries[0];
    EXPECT_EQ((*m)[1], "first");
    m = ns::testing::regexMatch(entries[1], kEntry);
    ASSERT_TRUE(m) << entries[1];
    EXPECT_EQ((*m)[1], "second \xC3\xA9");
    EXPECT_EQ(CrashReporter::readExtraLogFile(), text);
}

TEST_F(CoreTest, ExtraLogStaysReadableUTF8)
{
    // A message with broken bytes must not make the whole log unreadable.
    CrashReporter::logAdditionalCrashInfo("kept");
    CrashReporter::logAdditionalCrashInfo("bad \xFF\xC3 end");
    std::string text = CrashReporter::readExtraLogFile();
    auto entries = lines(text);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_NE(entries[0].find("kept"), std::string::npos);
    // Neither bad byte can be decoded: 0xFF never occurs in UTF-8, and 0xC3 needs a continuation
    // byte but is followed by a space. Each becomes one replacement character, EF BF BD.
    EXPECT_NE(entries[1].find("bad \xEF\xBF\xBD\xEF\xBF\xBD end"), std::string::npos);

    // A file that is not UTF-8 reads as empty.
    EXPECT_TRUE(ns::FileManager::defaultManager()->writeData(ns::Data::fromString("x\xFFy"),
                                                             CrashReporter::extraLogFilePath()));
    EXPECT_EQ(CrashReporter::readExtraLogFile(), "");
}

TEST_F(CoreTest, ExtraLogIsCappedByDroppingTheOldestEntries)
{
    // 200 entries of over 1000 bytes add up to more than 200,000 bytes of input, enough to make
    // the log drop its oldest entries.
    const std::string message(1000, 'm');
    for (int i = 0; i < 200; ++i)
        CrashReporter::logAdditionalCrashInfo(std::to_string(i) + " " + message);
    std::string text = CrashReporter::readExtraLogFile();
    EXPECT_LE(text.size(), CrashReporter::kMaxExtraLogBytes);
    auto entries = lines(text);
    EXPECT_GT(entries.size(), 10u);
    for (const auto& e : entries)
        EXPECT_TRUE(ns::testing::regexMatches(e, kEntry)) << "only whole entries remain";
    EXPECT_NE(entries.back().find("199 "), std::string::npos);

    // One entry larger than the cap is cut at a character boundary.
    CrashReporter::writeExtraLogFile("");
    std::string huge;
    while (huge.size() < 2 * CrashReporter::kMaxExtraLogBytes)
        huge += "\xC3\xA9";
    CrashReporter::logAdditionalCrashInfo("x" + huge);
    text = CrashReporter::readExtraLogFile();
    EXPECT_LE(text.size(), CrashReporter::kMaxExtraLogBytes);
    // Cutting between characters may fall a little short of the cap. At most 3 bytes may be lost,
    // which is as much as a partial UTF-8 character can take up.
    EXPECT_GT(text.size(), CrashReporter::kMaxExtraLogBytes - 4);
    EXPECT_TRUE(ns::isValidUTF8(text));
}

TEST_F(CoreTest, CrashReportTakesTheLogAndEmptiesIt)
{
    CrashReporterDelegate delegate;
    EXPECT_EQ(delegate.applicationLogForCrashManager(), std::nullopt);
    CrashReporter::logAdditionalCrashInfo("before the crash");
    auto log = delegate.applicationLogForCrashManager();
    ASSERT_TRUE(log);
    EXPECT_NE(log->find("before the crash"), std::string::npos);
    // Starts as true so that the false checked below must have been written by the call.
    bool isDirectory = true;
    EXPECT_TRUE(ns::FileManager::defaultManager()->fileExistsAtPath(CrashReporter::extraLogFilePath(), &isDirectory));
    EXPECT_FALSE(isDirectory);
    EXPECT_EQ(CrashReporter::readExtraLogFile(), "");
    // The file still exists after the log was taken, but an empty one counts as no log.
    EXPECT_EQ(delegate.applicationLogForCrashManager(), std::nullopt);
}

TEST_F(CoreTest, EntriesLoggedWhileTheKitTakesTheLogAreNotLost)
{
    // The kit takes the log on its own thread while the main thread keeps logging.
    constexpr int kEntries = 300;
    CrashReporterDelegate delegate;
    std::string taken;
    std::atomic<bool> done{false};
    std::thread kitThread([&] {
        while (!done) {
            // The log taken has no line feed at its end. Without the one added here, the last
            // entry of one take and the first of the next would run together into one line.
            if (auto log = delegate.applicationLogForCrashManager())
                taken += *log + "\n";
        }
    });
    for (int i = 0; i < kEntries; ++i)
        CrashReporter::logAdditionalCrashInfo("entry " + std::to_string(i));
    done = true;
    // The other thread writes to taken, so it has to be joined before this thread touches the
    // string. The read that follows picks up the entries logged after the last take.
    kitThread.join();
    taken += CrashReporter::readExtraLogFile();
    std::set<std::string> seen;
    for (const auto& line : lines(taken)) {
        // Skips the empty line that can follow the last take. The messages are numbered and so
        // distinct, which means the set reaches 300 only if every entry arrived whole.
        if (const auto m = ns::testing::regexMatch(line, kEntry))
            seen.insert((*m)[1]);
    }
    EXPECT_EQ(seen.size(), std::size_t(kEntries));
}

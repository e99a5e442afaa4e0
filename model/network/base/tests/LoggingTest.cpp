/*
 * Checks which messages the logger lets through, how it words them, and that a refused message
 * costs nothing to build. A capture collects the written lines in a vector, which the tests
 * compare with the expected text. A last test asks for the shared logger from several threads at
 * once.
 */
#include "model/network/base/VoruzaCommonLogging.h"
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// The callback holds `this`, so an object of this type must stay where it was built. `lines` is
// declared before `capture` so that it exists before the first callback and outlives the capture.
struct Captured {
    std::vector<std::string> lines;
    ns::LogCapture capture{[this](ns::LogLevel, std::string_view text) { lines.emplace_back(text); }};
};

} // namespace

TEST(LoggingTest, WritesPrefixFileNameLineAndMessageWhenAdmitted)
{
    Captured log;
    auto logger = std::make_shared<VoruzaCommonLogging>();
    // A new logger stands at 3, and a message passes when its level is not above the logger's: 3,
    // 2 and 0 are written below, 4 is dropped.
    EXPECT_EQ(logger->currentLogLevel(), 3);
    logger->logLevel(3, "/build/src/File.cpp", 120, "message", {});
    logger->logLevel(2, "File.cpp", 7, "%@ of %d", {"part", 3});
    logger->logLevel(4, "File.cpp", 8, "hidden", {});
    logger->logLevel(0, "a/b/Zero.cpp", 1, "zero", {});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"ERROR: File.cpp:120 message", "FATAL: File.cpp:7 part of 3",
                                                   "Zero.cpp:1 zero"}));

    log.lines.clear();
    logger->changeLogLevel(8);
    // The level doubles as the line number, so each expected line follows from its pair: {7,
    // "DEBUG: "} gives "DEBUG: F.cpp:7 m". Levels 5 and 6 carry no prefix.
    const std::pair<int, const char*> levels[] = {{4, "WARNING: "}, {5, ""}, {6, ""}, {7, "DEBUG: "}, {8, "TRACE: "}};
    for (const auto& [level, prefix] : levels)
        logger->logLevel(level, "F.cpp", level, "m", {});
    logger->logLevel(9, "F.cpp", 9, "too fine", {});
    // Stops the test on a wrong count, since the loop below indexes five lines.
    ASSERT_EQ(log.lines.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(log.lines[i], std::string(levels[i].second) + "F.cpp:" + std::to_string(levels[i].first) + " m");

    log.lines.clear();
    // At -1 even level 0 is refused.
    logger->changeLogLevel(-1);
    logger->logLevel(0, "F.cpp", 1, "m", {});
    logger->logLevel(3, "F.cpp", 1, "bad %d", {"not a number"});
    EXPECT_TRUE(log.lines.empty());
    logger->changeLogLevel(3);
    logger->logLevel(3, "F.cpp", 1, "bad %d", {"not a number"});
    EXPECT_EQ(log.lines, std::vector<std::string>{"ERROR: F.cpp:1 bad %d"})
        << "a misfit format is written as it stands";
}

TEST(LoggingTest, UnadmittedMessagesAreNeverBuilt)
{
    Captured log;
    auto logger = std::make_shared<VoruzaCommonLogging>();
    int evaluated = 0;
    auto argument = [&] {
        ++evaluated;
        return 1;
    };
    // The macro has to test the level before it evaluates its arguments; the overload below gets
    // the same effect by taking a callable that it runs only for an admitted message.
    VORUZA_LOG(logger, 4, "count %d", argument());
    logger->logLevel(4, __FILE__, __LINE__, [&] { return std::to_string(argument()); });
    EXPECT_EQ(evaluated, 0);
    EXPECT_TRUE(log.lines.empty());

    VORUZA_LOG(logger, 3, "count %d", argument());
    VORUZA_LOG(logger, 3, "plain");
    EXPECT_EQ(evaluated, 1);
    ASSERT_EQ(log.lines.size(), 2u);
    // Only the start and the end are compared, as the line number between them shifts with edits
    // to this source.
    EXPECT_EQ(log.lines[0].rfind("ERROR: LoggingTest.cpp:", 0), 0u);
    EXPECT_TRUE(log.lines[0].ends_with(" count 1"));
}

TEST(LoggingTest, SharedLoggerIsOneInstanceAcrossThreads)
{
    // Sized in advance, so each thread writes its own element without a lock and the vector never
    // reallocates.
    std::vector<std::shared_ptr<VoruzaCommonLogging>> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = VoruzaCommonLogging::sharedLogger(); });
    // Joining comes before the comparison, so the main thread reads only finished writes.
    for (auto& t : threads)
        t.join();
    for (const auto& logger : seen)
        EXPECT_EQ(logger, seen.front());
    EXPECT_EQ(seen.front()->logLevel(), 3);
}

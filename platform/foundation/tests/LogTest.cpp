/*
 * Checks that a log capture receives lines for as long as it exists, filters them by its threshold
 * and hands over to the capture around it when it ends. The tests use block scopes to end captures
 * at a known point.
 */
#include "platform/foundation/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(LogTest, CaptureSeesLinesAtOrAboveItsThresholdAndRestoresTheOldOne)
{
    const auto before = ns::logThreshold();
    std::vector<std::pair<ns::LogLevel, std::string>> lines;
    {
        // The text arrives as a view, so it is copied into a string before it is kept beyond the
        // call.
        ns::LogCapture capture([&](ns::LogLevel level, std::string_view text) { lines.emplace_back(level, text); },
                               ns::LogLevel::Info);
        ns::logDebug("dropped");
        ns::logInfo("kept");
        ns::logError("also kept");
    }
    EXPECT_EQ(ns::logThreshold(), before);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::make_pair(ns::LogLevel::Info, std::string("kept")));
    EXPECT_EQ(lines[1], std::make_pair(ns::LogLevel::Error, std::string("also kept")));
}

TEST(LogTest, InnermostCaptureWinsAndLinesFromThreadsArriveWhole)
{
    std::vector<std::string> outer, inner;
    ns::LogCapture a([&](ns::LogLevel, std::string_view t) { outer.emplace_back(t); });
    {
        // The handler appends without a lock, so the capture must run it for one line at a time
        // even with four threads logging.
        ns::LogCapture b([&](ns::LogLevel, std::string_view t) { inner.emplace_back(t); });
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([] {
                for (int j = 0; j < 100; ++j)
                    ns::logWarning("line from a worker");
            });
        // The workers must finish while the inner capture still exists, or late lines would go to
        // the outer one.
        for (auto& t : threads)
            t.join();
    }
    ns::logInfo("after");
    EXPECT_EQ(inner.size(), 400u);
    for (const auto& l : inner)
        EXPECT_EQ(l, "line from a worker");
    ASSERT_EQ(outer.size(), 1u);
    EXPECT_EQ(outer[0], "after");
}

} // namespace

#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace ns::testing {

// Runs `body` in a process of its own: this program again, for the running case alone (the threadsafe style of
// death tests). For what is made once a process (a registration, a shared instance) and that the case must make
// itself, however its program is run: shuffled, repeated, after cases that made it first. A failed check in
// there fails the case here, and its report comes back on the child's standard error.
inline void inFreshProcess(const std::function<void()>& body)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            body();
            const ::testing::TestResult& result = *::testing::UnitTest::GetInstance()->current_test_info()->result();
            for (int i = 0; i < result.total_part_count(); ++i) {
                const ::testing::TestPartResult& part = result.GetTestPartResult(i);
                if (part.failed())
                    std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?", part.line_number(),
                                 part.message());
            }
            std::fflush(nullptr);
            // Straight out: what the process made lives on until it ends, and nothing of it is the case's to tear down.
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace ns::testing

#include "platform/foundation/OnDemandLibrary.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

TEST(OnDemandLibrary, FindsTheLibrarysOwnFunctionsWhetherOpenedAheadOrAtTheFirstCall)
{
    for (const bool ahead : {false, true}) {
        ns::OnDemandLibrary zlib("libz.so.1");
        if (ahead)
            zlib.loadAhead();
        const auto version = reinterpret_cast<const char* (*)()>(zlib.symbol("zlibVersion"));
        EXPECT_STREQ(version(), ZLIB_VERSION) << (ahead ? "opened ahead" : "opened at the first call");
    }
}

TEST(OnDemandLibraryDeathTest, AMissingLibraryOrFunctionEndsTheProgramWithTheLoadersMessage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ns::OnDemandLibrary missing("libpelloc-absent.so.0");
            (void)missing.symbol("anything"); // the death is the result
        },
        "a library the program needs cannot be found: libpelloc-absent.so.0");
    EXPECT_DEATH(
        {
            ns::OnDemandLibrary zlib("libz.so.1");
            zlib.loadAhead();
            (void)zlib.symbol("pellocAbsent"); // the death is the result
        },
        "a function the program needs cannot be found: .*pellocAbsent");
}

} // namespace

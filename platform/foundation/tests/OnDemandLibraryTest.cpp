#include "platform/foundation/OnDemandLibrary.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>
#include <optional>
#include <vector>

namespace {

TEST(OnDemandLibrary, FindsTheLibrarysOwnFunctionsWhetherOpenedAheadOrAtTheFirstCall)
{
    // What the first call's own lookup finds is what the lookups made ahead must give.
    std::optional<uLong> flagsLookedUpAtTheCall;
    for (const bool ahead : {false, true}) {
        ns::OnDemandLibrary zlib("libz.so.1");
        // Ahead, the functions are looked up as the library opens.
        constexpr const char* kWanted[] = {"zlibVersion", "zlibCompileFlags"};
        if (ahead)
            zlib.loadAhead(kWanted);
        const auto flags = reinterpret_cast<uLong (*)()>(zlib.symbol("zlibCompileFlags"));
        if (!flagsLookedUpAtTheCall)
            flagsLookedUpAtTheCall = flags();
        ASSERT_EQ(flags(), *flagsLookedUpAtTheCall) << (ahead ? "opened ahead" : "opened at the first call");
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
            // One asked to be looked up ahead, which is not there, is still missing at its call.
            constexpr const char* kWanted[] = {"pellocAbsent"};
            ns::OnDemandLibrary zlib("libz.so.1");
            zlib.loadAhead(kWanted);
            (void)zlib.symbol("pellocAbsent"); // the death is the result
        },
        "a function the program needs cannot be found: .*pellocAbsent");
}

TEST(OnDemandLibrary, OneLetGoBeforeItsLoadAheadRanLeavesTheLoadNothingOfItsOwnToRead)
{
    // The loads ahead run one after another, so the later ones are still queued when theirs are let go; a load that
    // read its library's name or list would read freed memory (the sanitizer's builds say so).
    std::vector<std::unique_ptr<ns::OnDemandLibrary>> libraries;
    for (int i = 0; i < 4; ++i) {
        const std::vector<const char*> wanted = {"zlibVersion"};
        libraries.push_back(std::make_unique<ns::OnDemandLibrary>("libz.so.1"));
        libraries.back()->loadAhead(wanted);
    }
    libraries.clear();
    ns::OnDemandLibrary zlib("libz.so.1");
    zlib.loadAhead();
    const auto version = reinterpret_cast<const char* (*)()>(zlib.symbol("zlibVersion"));
    EXPECT_STREQ(version(), ZLIB_VERSION);
}

} // namespace

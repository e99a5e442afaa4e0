/*
 * Checks the rounding, unit choice and plural of byte counts, with and without the unit, and that
 * the decimal mark follows the current locale. The locale is process-wide, so the test sets it
 * first and resets it last.
 */
#include "platform/foundation/text/ByteCountFormatter.h"

#include "platform/foundation/dates/TimeZone.h"

#include <gtest/gtest.h>

namespace {

TEST(ByteCountFormatterTest, MemoryStyleCountsInPowersOf1024)
{
    ns::Locale::setCurrentLocaleIdentifier("en_US");
    const ns::ByteCountFormatter counts(ns::ByteCountFormatter::Units::Omitted);
    const ns::ByteCountFormatter withUnits;
    struct Case {
        std::int64_t bytes;
        const char* count;
        const char* withUnit;
    };
    constexpr std::int64_t KiB = 1024, MiB = KiB * 1024, GiB = MiB * 1024;
    // Decimals grow with the unit: 1536 bytes are 1.5 KB and show as 2, while 4/3 GB shows as
    // 1.33. One byte short of 1 MB would round to 1024 KB, so it moves up to 1 MB.
    for (const Case& c :
         {Case{0, "0", "0 bytes"}, Case{1, "1", "1 byte"}, Case{1000, "1,000", "1,000 bytes"}, Case{1536, "2", "2 KB"},
          Case{MiB, "1", "1 MB"}, Case{512 * MiB, "512", "512 MB"}, Case{MiB * 13 / 10, "1.3", "1.3 MB"},
          Case{3 * GiB / 2, "1.5", "1.5 GB"}, Case{20 * GiB, "20", "20 GB"}, Case{GiB + GiB / 3, "1.33", "1.33 GB"},
          Case{KiB * KiB - 1, "1", "1 MB"}, Case{2048 * GiB, "2", "2 TB"}}) {
        SCOPED_TRACE(c.withUnit);
        EXPECT_EQ(counts.stringFromByteCount(c.bytes), c.count);
        EXPECT_EQ(withUnits.stringFromByteCount(c.bytes), c.withUnit);
    }
    // The formatter was built under en_US, so the comma shows that the locale is read when
    // formatting.
    ns::Locale::setCurrentLocaleIdentifier("de_DE");
    EXPECT_EQ(counts.stringFromByteCount(3 * GiB / 2), "1,5");
    ns::Locale::setCurrentLocaleIdentifier("");
}

} // namespace

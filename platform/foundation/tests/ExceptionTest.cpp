/*
 * Checks that raise picks a standard C++ exception type by the exception's name and fills the
 * reason from a format and its arguments.
 */
#include "platform/foundation/objects/Exception.h"

#include <gtest/gtest.h>

namespace {

TEST(ExceptionTest, RaisedByNameCaughtAsTheStandardKindWithTheFormattedReason)
{
    try {
        ns::raise(ns::kInvalidArgumentException, "Argument '%@' must not be nil.", {"componentIDs"});
        FAIL();
    } catch (const std::invalid_argument& e) {
        // A cast to a reference throws std::bad_cast on a mismatch, so this line also proves the
        // object is both types at once.
        auto& named = dynamic_cast<const ns::NamedException&>(e);
        EXPECT_EQ(named.name(), "NSInvalidArgumentException");
        EXPECT_STREQ(e.what(), "Argument 'componentIDs' must not be nil.");
    }
    EXPECT_THROW(ns::raise(ns::kInternalInconsistencyException, "x"), std::logic_error);
    EXPECT_THROW(ns::raise(ns::kRangeException, "RGB values out of range: %u", {300u}), std::out_of_range);
    try {
        ns::raise("SDK Version Mismatch", "%@ %%", {"a"});
    } catch (const ns::NamedException& e) {
        EXPECT_EQ(e.name(), "SDK Version Mismatch");
        EXPECT_EQ(e.reason(), "a %");
    }
}

} // namespace

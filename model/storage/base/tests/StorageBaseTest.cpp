/*
 * Checks the short error builders, UUID format, JSON reading with and without a body, and deep
 * copying, all on small values made in memory.
 */
#include "model/storage/base/VoruzaStorageUtils.h"
#include "model/storage/base/VoruzaStorageErrorUtils.h"
#include "model/storage/base/VoruzaStorageUtils.h"

#include <gtest/gtest.h>

namespace {

TEST(VoruzaStorageErrorUtils, BuildersLeaveOutWhatIsNotGiven)
{
    auto bare = VoruzaStorageErrorUtils::ErrorWithCode(3, "D", std::nullopt);
    EXPECT_EQ(bare->domain(), "D");
    EXPECT_EQ(bare->code(), 3);
    EXPECT_TRUE(bare->userInfo()->empty());

    auto cause = ns::Error::posix(2);
    auto full = VoruzaStorageErrorUtils::ErrorWithCode(2, "D", cause, std::string("/p"), std::string("text"));
    EXPECT_EQ(full->userInfo()->objectForKey(VoruzaErrorDetailsStringKey), ns::Value("text"));
    EXPECT_EQ(full->userInfo()->objectForKey(VoruzaErrorPathKey), ns::Value("/p"));
    EXPECT_EQ(full->underlyingError(), cause);

    auto pathOnly = VoruzaStorageErrorUtils::ErrorWithCode(0, "D", nullptr, std::string("/p"), std::nullopt);
    // The null cause and absent details leave no empty entries behind, so the path is the only
    // key.
    EXPECT_EQ(pathOnly->userInfo()->count(), 1u);
}

TEST(VoruzaStorageUtils, UuidsAndJSON)
{
    std::string a = VoruzaStorageUtils::generateUuid(), b = VoruzaStorageUtils::generateUuid();
    EXPECT_NE(a, b);
    // 32 digits and 4 hyphens. An ASSERT, because the loop below indexes up to position 23.
    ASSERT_EQ(a.size(), 36u);
    // Groups of 8, 4, 4 and 4 digits put the hyphens at 8, 13, 18 and 23.
    for (std::size_t i : {8u, 13u, 18u, 23u})
        EXPECT_EQ(a[i], '-');
    EXPECT_EQ(a.find_first_of("abcdef"), std::string::npos);

    ns::ErrorPtr error;
    EXPECT_FALSE(VoruzaStorageUtils::JSONObjectWithData(std::nullopt, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), VoruzaAssetErrorDomain);
    EXPECT_EQ(error->code(), 11);
    EXPECT_TRUE(error->userInfo()->empty());
    ns::Data array = ns::Data::fromString("[1]");
    // `error` still holds the previous failure, so success is judged by the result alone.
    auto parsed = VoruzaStorageUtils::JSONObjectWithData(array, &error);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->isArray());
}

TEST(VoruzaStorageCopyUtils, DeepCopiesShareNoContainer)
{
    auto inner = ns::Dictionary::create({{"k", "v"}});
    auto source = ns::Dictionary::create({{"list", ns::Array::create({inner})}, {"s", "text"}});
    auto copy = VoruzaStorageCopyUtils::deepMutableCopyOfDictionary(source);
    EXPECT_EQ(*copy, *source);
    // Equality alone would also pass for a shallow copy. Writing to the innermost dictionary
    // through the copy shows the difference: a shared one would now read "changed" in `inner`.
    copy->objectForKey("list").array()->objectAtIndex(0).dictionary()->setObject("changed", "k");
    EXPECT_EQ(inner->objectForKey("k"), ns::Value("v"));
    EXPECT_FALSE(VoruzaStorageCopyUtils::deepMutableCopyOfDictionary(nullptr)); // nil in, nil out
    EXPECT_FALSE(VoruzaStorageCopyUtils::deepMutableCopyOfArray(nullptr));
}

} // namespace

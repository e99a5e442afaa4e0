#include "platform/foundation/objects/Error.h"
#include "platform/foundation/objects/Value.h"

#include <gtest/gtest.h>

#include <limits>

using namespace ns;

TEST(Value, ScalarsKeepTheirKind)
{
    EXPECT_EQ(Value(true).kind(), Value::Kind::Bool);
    EXPECT_EQ(Value(-3).kind(), Value::Kind::Signed);
    EXPECT_EQ(Value(3u).kind(), Value::Kind::Unsigned);
    EXPECT_EQ(Value(2.5).kind(), Value::Kind::Real);
    EXPECT_EQ(Value("x").kind(), Value::Kind::String);
    EXPECT_EQ(Value(ArrayPtr()).kind(), Value::Kind::Null);
    EXPECT_EQ(Value(static_cast<const char*>(nullptr)).kind(), Value::Kind::Null);
    EXPECT_EQ(Value(Error::create("D", 1)).kind(), Value::Kind::Error);
    EXPECT_TRUE(Value(true).isNumber());
    EXPECT_FALSE(Value("1").isNumber());
}

TEST(Value, NumericReadsConvertAndSaturate)
{
    EXPECT_EQ(Value(-2.9).integerValue(), -2);
    EXPECT_EQ(Value(1e300).integerValue(), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Value(std::numeric_limits<std::uint64_t>::max()).integerValue(),
              std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(Value(-1).unsignedValue(), 0u);
    EXPECT_EQ(Value(true).integerValue(), 1);
    EXPECT_EQ(Value("12").integerValue(), 0);
    EXPECT_TRUE(Value(0.5).boolValue());
    EXPECT_FALSE(Value(0u).boolValue());
}

TEST(Value, EqualityIsDeepAndComparesNumbersByValue)
{
    struct Case {
        Value a, b;
        bool equal;
    } cases[] = {
        {Value(5), Value(5u), true},
        {Value(5), Value(5.0), true},
        {Value(5), Value(5.5), false},
        {Value(-1), Value(std::numeric_limits<std::uint64_t>::max()), false},
        // Through a double these two would compare equal.
        {Value(std::int64_t(9007199254740993LL)), Value(9007199254740992.0), false},
        {Value(true), Value(1), false},
        {Value(true), Value(true), true},
        {Value("a"), Value("a"), true},
        {Value(Data::fromString("ab")), Value(Data::fromString("ab")), true},
        {Value(), Value(nullptr), true},
        {Value(Array::create({1, "x"})), Value(Array::create({1, "x"})), true},
        {Value(Array::create({1, "x"})), Value(Array::create({"x", 1})), false},
        {Value(Dictionary::create({{"k", Array::create({1})}})), Value(Dictionary::create({{"k", Array::create({1})}})),
         true},
        {Value(Dictionary::create({{"k", 1}})), Value(Dictionary::create({{"k", 2}})), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.description() << " vs " << c.b.description();
}

TEST(Value, ContainersAreSharedUntilDeepCopied)
{
    auto inner = Array::create({1, 2});
    auto root = Dictionary::create({{"list", inner}});
    Value shared(root);
    Value copy = shared.deepCopy();

    inner->addObject(3);
    EXPECT_EQ(shared.dictionary()->objectForKey("list").array()->count(), 3u);
    EXPECT_EQ(copy.dictionary()->objectForKey("list").array()->count(), 2u);
    EXPECT_NE(copy.dictionary().get(), root.get());
    EXPECT_FALSE(shared == copy);

    copy.dictionary()->objectForKey("list").array()->addObject(3);
    EXPECT_TRUE(shared == copy);
}

TEST(Value, ArrayAndDictionaryEdits)
{
    auto a = Array::create({1});
    a->insertObject("first", 0);
    EXPECT_EQ(a->objectAtIndex(0), Value("first"));
    EXPECT_TRUE(a->objectAtIndex(9).isNull());
    EXPECT_THROW(a->insertObject(1, 5), std::out_of_range);
    EXPECT_THROW(a->removeObjectAtIndex(2), std::out_of_range);

    auto d = Dictionary::create();
    d->setObject(Value(), "null");
    EXPECT_TRUE(d->containsKey("null")); // JSON null survives
    EXPECT_TRUE(d->objectForKey("missing").isNull());
    d->setObject(2, "b");
    d->setObject(1, "a");
    EXPECT_EQ(d->allKeys(), (std::vector<std::string>{"a", "b", "null"}));
}

/*
 * Checks the value semantics of Any: which types are stored inline and which on the heap, exact
 * type tests, equality and independent copies. Value has a void base and a capacity of eight
 * bytes, while the Shape family is held in an Any whose value() gives a base class pointer.
 * Tracked counts its live instances, so the copies and releases of heap values can be checked as
 * plain numbers.
 */
#include "engine/base/Any.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Value = base::Any<void, 8, true>;

struct Shape {
    virtual ~Shape() = default;
    virtual int sides() const = 0;
};
struct Square : Shape {
    int sides() const override { return 4; }
    bool operator==(const Square&) const { return true; }
};
// Derives from Square, so a test by dynamic_cast would take a Tile for a Square, which the exact
// type test must not do.
struct Tile : Square {
    bool operator==(const Tile&) const { return true; }
};

// Equal by a virtual member that takes the base, as the view's drawables are: a == b also has the reversed
// candidate, which one compiler's requirement takes for an ambiguity.
struct Piece {
    virtual ~Piece() = default;
    virtual bool operator==(const Piece& other) const = 0;
};
// Equal only to another Stone of the same weight; for a different kind of Piece the cast yields
// null and the result is false.
struct Stone : Piece {
    explicit Stone(int w) : weight(w) {}
    bool operator==(const Piece& other) const override
    {
        auto* stone = dynamic_cast<const Stone*>(&other);
        return stone && stone->weight == weight;
    }
    int weight;
};

// Counts live instances so that leaks and double frees of heap copies show.
struct Tracked {
    static inline int live = 0;
    std::string text;
    explicit Tracked(std::string t) : text(std::move(t)) { ++live; }
    // Declaring this copy constructor suppresses the implicit move constructor, so even a
    // temporary is copied into an Any, and its destruction brings the count back down.
    Tracked(const Tracked& other) : text(other.text) { ++live; }
    ~Tracked() { --live; }
    bool operator==(const Tracked& other) const { return text == other.text; }
};

TEST(AnyTest, SizesAndStorageFollowTheCapacity)
{
    // Both sizes are the capacity plus eight bytes: 8 + 8 = 16 here and 32 + 8 = 40 below.
    EXPECT_EQ(sizeof(Value), 16u);
    EXPECT_EQ((sizeof(base::Any<void, 32, false>)), 40u);
    EXPECT_TRUE(Value::storesInline<float>);
    EXPECT_FALSE(Value::storesInline<std::string>);
    EXPECT_FALSE(Value::storesInline<std::vector<Value>>);
    struct Nine {
        char bytes[9];
    };
    // A double fills the eight bytes exactly and still fits; Nine is one byte too large.
    EXPECT_TRUE(Value::storesInline<double>);
    EXPECT_FALSE(Value::storesInline<Nine>);
}

TEST(AnyTest, EqualityNeedsTheSameTypeAndEqualValues)
{
    const Value empty;
    EXPECT_EQ(empty, Value());
    EXPECT_EQ(empty.value(), nullptr);
    EXPECT_TRUE(empty.is<void>());

    struct Case {
        Value a, b;
        bool equal;
    };
    const Case cases[] = {
        {Value(1.5f), Value(1.5f), true},
        {Value(1.5f), Value(2.5f), false},
        {Value(1.0f), Value(1.0), false}, // float against double
        {Value(1.0f), Value(), false},
        {Value(std::string("ab")), Value(std::string("ab")), true},
        {Value(std::string("ab")), Value(std::string("abc")), false},
        {Value(std::vector<Value>{Value(1.0f), Value(std::string("x"))}),
         Value(std::vector<Value>{Value(1.0f), Value(std::string("x"))}), true},
        {Value(std::vector<Value>{Value(1.0f)}), Value(std::vector<Value>{Value(1.0f), Value(1.0f)}), false},
        {Value(std::map<std::string, Value>{{"a", Value(1.0f)}}),
         Value(std::map<std::string, Value>{{"a", Value(1.0f)}}), true},
        {Value(std::map<std::string, Value>{{"a", Value(1.0f)}}),
         Value(std::map<std::string, Value>{{"b", Value(1.0f)}}), false},
        {Value(Stone(3)), Value(Stone(3)), true}, // by its member, not as itself only
        {Value(Stone(3)), Value(Stone(4)), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.type().name() << " vs " << c.b.type().name();
        // The swapped order must give the same answer, as equality is symmetric.
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

TEST(AnyTest, TypeTestIsExact)
{
    EXPECT_TRUE(Value(2.0f).is<float>());
    EXPECT_FALSE(Value(std::string("2")).is<float>());

    using AnyShape = base::Any<Shape, 16, false>;
    // With parentheses in place of the braces this line would declare a function, not a variable.
    AnyShape tile{Tile()};
    EXPECT_TRUE(tile.is<Tile>());
    EXPECT_FALSE(tile.is<Square>());
    EXPECT_EQ(tile.value()->sides(), 4);
    EXPECT_FALSE(tile == AnyShape(Square()));
    EXPECT_TRUE(tile == AnyShape(Tile()));
}

TEST(AnyTest, CopiesOfHeapValuesAreIndependent)
{
    {
        auto first = std::make_unique<Value>(Tracked("kept"));
        Value copy(*first);
        // One instance is in *first and one in copy; the temporary they came from is already gone.
        EXPECT_EQ(Tracked::live, 2);
        EXPECT_NE(copy.value(), first->value());
        // Destroying the original must not touch the copy, whose text is read afterwards.
        first.reset();
        EXPECT_EQ(Tracked::live, 1);
        EXPECT_EQ(static_cast<const Tracked*>(copy.value())->text, "kept");

        Value assigned(1.0f);
        // Replaces an inline float with a heap value, which adds an instance; the assignment of
        // 3.0f below goes the other way and must release it.
        assigned = copy;
        EXPECT_EQ(Tracked::live, 2);
        assigned = Value(3.0f);
        EXPECT_EQ(Tracked::live, 1);
        // Through a second name, as a self-assignment reaches it in use.
        const Value& same = assigned;
        assigned = same;
        EXPECT_EQ(*static_cast<const float*>(assigned.value()), 3.0f);

        std::vector<Value> grown;
        for (int i = 0; i < 20; ++i) {
            grown.push_back(copy);
        }
        // Twenty elements plus copy itself; whatever the vector left behind while growing must
        // have been released.
        EXPECT_EQ(Tracked::live, 21);
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(AnyTest, AssigningAValueFromInsideItselfKeepsThatValue)
{
    Value nested(std::vector<Value>{Value(std::vector<Value>{Value(std::string("inner"))})});
    // The source lies inside the vector that nested holds, so destroying the old value before
    // copying the new one would read freed memory.
    nested = (*static_cast<const std::vector<Value>*>(nested.value()))[0];
    ASSERT_TRUE(nested.is<std::vector<Value>>());
    const auto& inner = *static_cast<const std::vector<Value>*>(nested.value());
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0], Value(std::string("inner")));
}

TEST(AnyTest, InlineValuesLiveInsideTheObject)
{
    Value number(4.0f);
    const auto* begin = reinterpret_cast<const unsigned char*>(&number);
    const auto* held = static_cast<const unsigned char*>(number.value());
    // An inline value's address falls within the object's own bytes, from begin up to but not
    // including begin + sizeof(Value).
    EXPECT_GE(held, begin);
    EXPECT_LT(held, begin + sizeof(Value));
}

} // namespace

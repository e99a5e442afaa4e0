/*
 * Tests that moving an Any hands a heap value over by pointer and empties the source, also when a
 * vector of them grows or the source lies inside the target.
 */
#include "engine/base/Any.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace {

using Value = base::Any<void, 8, true>;

struct Counted {
    static inline int copies = 0;
    Counted() = default;
    Counted(const Counted&) { ++copies; }
    Counted(Counted&&) noexcept = default;
    bool operator==(const Counted&) const { return true; }
    // At 32 bytes this is over the capacity of 8, so a Counted is held on the heap.
    char pad[32] = {};
};

// A growing std::vector moves copyable elements only if their move constructor cannot throw;
// otherwise it copies them.
static_assert(std::is_nothrow_move_constructible_v<Value>);
static_assert(std::is_nothrow_move_assignable_v<Value>);

TEST(AnyMove, TakesTheValueOverAndLeavesTheSourceEmpty)
{
    Value heap(std::string(100, 'x'));
    const void* held = heap.value();
    Value moved(std::move(heap));
    EXPECT_EQ(moved.value(), held); // the heap value changed hands, not copied
    EXPECT_TRUE(heap.is<void>());

    Value small(2.5f);
    Value target(std::string("old"));
    target = std::move(small);
    ASSERT_TRUE(target.is<float>());
    EXPECT_EQ(*static_cast<const float*>(target.value()), 2.5f);
    EXPECT_TRUE(small.is<void>());
}

TEST(AnyMove, GrowingAnArrayCopiesNoElement)
{
    Counted::copies = 0;
    std::vector<Value> values;
    for (int i = 0; i < 1000; ++i)
        values.emplace_back(Counted());
    EXPECT_EQ(Counted::copies, 0);
}

TEST(AnyMove, AssigningAValueFromInsideItselfKeepsIt)
{
    Value outer(std::vector<Value>{Value(std::string("inner")), Value(1.0f)});
    auto& inner = (*static_cast<std::vector<Value>*>(outer.value()))[0];
    // The source belongs to the vector being replaced, so its value must be taken over before that
    // vector is destroyed.
    outer = std::move(inner);
    ASSERT_TRUE(outer.is<std::string>());
    EXPECT_EQ(*static_cast<const std::string*>(outer.value()), "inner");
}

} // namespace

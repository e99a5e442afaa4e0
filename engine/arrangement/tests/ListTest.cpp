/*
 * Checks basic::list through its public interface: element order and addresses across insertions
 * and an erase, and, by counting shared_ptr references, that popped and destroyed elements release
 * what they hold.
 */
#include "engine/arrangement/List.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(List, KeepsOrderAndStableElementsAcrossInsertAndErase)
{
    basic::list<int> list;
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.begin(), list.end());
    list.push_back(2);
    list.emplace_front(1);
    int& three = list.emplace_back(3);
    list.emplace(list.end(), 4);
    auto it = list.erase(++list.begin()); // removes 2
    EXPECT_EQ(*it, 3);
    EXPECT_EQ(&*it, &three);
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{1, 3, 4}));
    std::vector<int> backwards;
    // Decrements before each read, so the walk starts by stepping back from end().
    for (auto b = list.end(); b != list.begin();)
        backwards.push_back(*--b);
    EXPECT_EQ(backwards, (std::vector<int>{4, 3, 1}));
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(list.front(), 1);
    EXPECT_EQ(list.back(), 4);
}

TEST(List, OwnsItsElements)
{
    auto token = std::make_shared<int>(0);
    {
        basic::list<std::shared_ptr<int>> list;
        for (int i = 0; i < 5; ++i)
            list.push_back(token);
        list.pop_front();
        // Five copies minus the popped one leaves four, plus token itself.
        EXPECT_EQ(token.use_count(), 5);
    }
    EXPECT_EQ(token.use_count(), 1);
}

} // namespace

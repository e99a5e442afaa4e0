/*
 * Checks which partition a graphic belongs to and how long a partition lives. Layers sit in
 * partitions of their own that share the artwork's id set, and graphics added to a layer leave
 * their old partition and enter the layer's with new ids. Two listeners writing to one list make
 * the order of those moves visible. The last case contrasts an AutoPartition, which is destroyed
 * with its last member, with a plain Partition, which outlives being emptied.
 */
#include "engine/artwork/Partition.h"

#include "ArtworkTestSupport.h"
#include "engine/graphics/Events.h"
#include "engine/graphics/Group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace artwork;
using namespace artwork::test;

namespace {

struct MemberLog {
    std::string name;
    // Shared between logs, so the entries of two partitions appear in the order in which they
    // happened.
    std::vector<std::string>* lines;
    void onInsert(const graphics::InsertMember& e)
    {
        lines->push_back(name + "+" + std::to_string(e.graphic.graphicId()));
    }
    void onRemove(const graphics::RemoveMember&) { lines->push_back(name + "-"); }
    void listen(const graphics::Collective& c)
    {
        c.addEventListener(*this, &MemberLog::onInsert);
        c.addEventListener(*this, &MemberLog::onRemove);
    }
    void stop(const graphics::Collective& c)
    {
        c.removeEventListener(*this, &MemberLog::onInsert);
        c.removeEventListener(*this, &MemberLog::onRemove);
    }
};

TEST(Partition, EveryLayerIsTheRootOfItsOwnPartition)
{
    Artwork artwork(threeLayers());
    for (int i = 0; i < 3; ++i) {
        graphics::Graphic& layer = artwork.layers().childAt(i);
        auto* partition = dynamic_cast<AutoPartition*>(layer.collective());
        ASSERT_NE(partition, nullptr);
        EXPECT_NE(partition, &artwork.partition());
        EXPECT_EQ(partition->root(), &layer);
        // The layer itself counts as a member.
        EXPECT_EQ(partition->numMembers(), 1u);
        EXPECT_EQ(partition->idSet(), &artwork.idSet());
    }
    EXPECT_EQ(artwork.layers().collective(), &artwork.partition());
    EXPECT_EQ(artwork.partition().root(), &artwork.layers());
}

// Graphics built elsewhere move into the layer's partition with their whole subtree and fresh ids.
TEST(Partition, GraphicsAddedToALayerMoveInWithTheirDescendants)
{
    Artwork artwork(threeLayers());
    Layer& layer = drawingLayer(artwork);
    auto* layerPartition = static_cast<Partition*>(layer.collective());

    auto group = graphics::Group::create(&artwork.partition()); // id 5
    auto a = Dot::create(&artwork.partition());                 // id 6
    auto b = Dot::create(&artwork.partition());                 // id 7
    group->addChild(*a);
    group->addChild(*b);

    std::vector<std::string> lines;
    MemberLog document{"doc", &lines};
    MemberLog drawing{"layer", &lines};
    document.listen(artwork.partition());
    drawing.listen(*layerPartition);
    layer.addChild(*group);
    // The logs are locals that end before the artwork does, so they are unregistered here. This
    // also keeps the list to the one move under test.
    document.stop(artwork.partition());
    drawing.stop(*layerPartition);

    // Parent before children, and each graphic leaves the old partition before it enters the new
    // one. Ids 5, 6 and 7 become 8, 9 and 10.
    EXPECT_EQ(lines, (std::vector<std::string>{"doc-", "layer+8", "doc-", "layer+9", "doc-", "layer+10"}));
    EXPECT_EQ(group->collective(), layerPartition);
    EXPECT_EQ(a->collective(), layerPartition);
    EXPECT_EQ(b->collective(), layerPartition);
    // The layer plus the three graphics that moved in; the artwork's partition is back to its root
    // alone.
    EXPECT_EQ(layerPartition->numMembers(), 4u);
    EXPECT_EQ(artwork.partition().numMembers(), 1u);
    EXPECT_EQ(artwork.idSet().graphicForId(10), b.get());
    EXPECT_EQ(artwork.idSet().graphicForId(5), nullptr);

    // A layer added to the root stays in its own partition.
    auto extra = artwork.createLayer(Artwork::uniquePartition, 0, 1);
    graphics::Collective* own = extra->collective();
    artwork.layers().addChild(*extra);
    EXPECT_EQ(extra->collective(), own);
}

class CountedPartition : public AutoPartition {
public:
    explicit CountedPartition(int& destroyed) : destroyed_(destroyed) {}
    ~CountedPartition() override { ++destroyed_; }

private:
    // The counter lives in the test because the partition cannot be examined once it has destroyed
    // itself.
    int& destroyed_;
};

TEST(Partition, AnAutoPartitionGoesWithItsLastMember)
{
    int destroyed = 0;
    // No matching delete appears: the partition goes away when its last dot does.
    auto* partition = new CountedPartition(destroyed);
    auto a = Dot::create(partition);
    auto b = Dot::create(partition);
    a.reset();
    EXPECT_EQ(destroyed, 0);
    b.reset();
    EXPECT_EQ(destroyed, 1);

    // On the stack, so it must not delete itself when it becomes empty; it has to accept a new
    // member afterwards.
    Partition plain;
    Dot::create(&plain).reset();
    EXPECT_EQ(plain.numMembers(), 0u);
    auto c = Dot::create(&plain);
    EXPECT_EQ(plain.numMembers(), 1u);
}

} // namespace

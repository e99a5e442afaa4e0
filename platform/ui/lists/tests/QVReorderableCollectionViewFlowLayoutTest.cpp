#include "platform/ui/lists/QVReorderableCollectionViewFlowLayout.h"

#include "platform/ui/lists/CollectionView.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace ui;

namespace {

// Eight items in one column; each finished move is applied to `tags`, as a list's owner keeps its order.
class Items : public CollectionViewDataSource, public QVReorderableCollectionViewDataSource {
public:
    std::vector<long> tags{0, 1, 2, 3, 4, 5, 6, 7};
    long collectionViewNumberOfItemsInSection(CollectionView&, long) override { return long(tags.size()); }
    std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView& view,
                                                                             const ns::IndexPath& p) override
    {
        auto cell = view.dequeueReusableCellWithReuseIdentifier("Cell", p);
        cell->setTag(tags[std::size_t(p.item)]);
        return cell;
    }
    void collectionViewItemAtIndexPathDidMoveToIndexPath(CollectionView&, const ns::IndexPath& from,
                                                         const ns::IndexPath& to) override
    {
        const long tag = tags[std::size_t(from.item)];
        tags.erase(tags.begin() + from.item);
        tags.insert(tags.begin() + to.item, tag);
    }
};

} // namespace

// The owner asks for a long press: a touch that moves at once scrolls the list; a held one lifts the item under
// it, which follows the finger from where it was pressed and lands where it is let go.
TEST(QVReorderableLayoutTest, ALongPressLiftsTheItemThatFollowsTheFingerToItsNewPlace)
{
    ui::testing::ApplicationScope scope;
    auto window = Window::create({0, 0, 400, 600});
    auto layout =
        QVReorderableCollectionViewFlowLayout::create(QVReorderableCollectionViewFlowLayout::DragStart::LongPress);
    layout->setItemSize({200, 100});
    layout->setMinimumLineSpacing(0);
    auto items = std::make_shared<Items>();
    auto list = CollectionView::create({0, 0, 200, 300}, layout);
    list->registerClass<CollectionViewCell>("Cell");
    list->setDataSource(items);
    window->addSubview(list);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    ui::testing::TouchDriver touches{window};

    int finger = touches.down({100, 250});
    for (int i = 1; i <= 5; ++i)
        touches.move(finger, {100, 250.0 - 20 * i});
    touches.up(finger);
    EXPECT_FALSE(layout->currentView()) << "moved at once, the touch scrolls";
    EXPECT_GT(list->contentOffset().y, 0);
    touches.advance(2);
    list->setContentOffset({0, 0});
    window->layoutIfNeeded();

    finger = touches.down({60, 30});
    touches.advance(0.3);
    EXPECT_FALSE(layout->currentView()) << "not held long enough yet";
    touches.advance(0.3);
    ASSERT_TRUE(layout->currentView()) << "held: the item is lifted";
    const Point lifted = layout->currentView()->center();
    EXPECT_EQ(lifted, (Point{100, 50})) << "where its cell was";
    touches.move(finger, {70, 45});
    EXPECT_EQ(layout->currentView()->center(), (Point{110, 65})) << "moved with the finger, not onto it";

    for (int i = 1; i <= 4; ++i)
        touches.move(finger, {70, 45 + 50.0 * i}); // over item 2's middle at y 245
    touches.up(finger);
    touches.advance(0.5);
    EXPECT_FALSE(layout->currentView());
    EXPECT_EQ(items->tags, (std::vector<long>{1, 2, 0, 3, 4, 5, 6, 7}));
    EXPECT_EQ(list->contentOffset(), (Point{0, 0})) << "the list stood still under the drag";
}

/*
 * Checks a reused palette row, a cell that is pulled sideways and a flow layout that shifts its
 * items while the list scrolls under a finger. The first two tests share a delegate that records
 * what it is told, so the order of events can be compared in one step. The pull test sets content
 * offsets and calls the scroll delegate methods itself, in the order of a real drag: offsets
 * change, the finger lifts, the scroll comes to rest. The layout test needs a window and simulated
 * touches, because the shift depends on where the finger lies.
 */
#include "color/firstgen/VoruzaTintaraPaletteCollectionViewFlowLayout.h"
#include "color/firstgen/VoruzaTintaraPaletteTableViewCell.h"
#include "color/firstgen/VoruzaTintaraSearchPaletteCollectionViewCell.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What a palette row or a pull cell told its delegate.
class TintaraCellCalls : public VoruzaTintaraSearchPaletteCollectionViewCellDelegate {
public:
    // Begin, end and delete share one list so that their order shows; pull offsets have their own
    // list.
    std::vector<std::string> calls;
    std::vector<double> offsets;
    // The answer to implementsButtonThemeDelete(); false plays a delegate that does not take
    // deletes.
    bool implementsDelete = true;

    void scrollingCellViewDidBeginScrolling(ui::View&) override { calls.push_back("begin"); }
    void scrollingCellViewDidChangePullOffset(ui::View&, double offset) override { offsets.push_back(offset); }
    void scrollingCellViewDidEndScrolling(ui::View&) override { calls.push_back("end"); }
    bool implementsButtonThemeDelete() const override { return implementsDelete; }
    void buttonThemeDelete(VoruzaTintaraPaletteTableViewCell&, ui::Button&) override { calls.push_back("delete"); }
};

// N cells in a 340 by 1200 collection on the palette's flow layout.
class TintaraLayoutItems : public ui::CollectionViewDataSource {
public:
    // Raised to 21 by the layout test to let one item arrive after the first layout.
    long count = 20;
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long) override { return count; }
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                 const ns::IndexPath& path) override
    {
        // The identifier has to match the one the layout test registers its cell class under.
        return view.dequeueReusableCellWithReuseIdentifier("Cell", path);
    }
};

} // namespace

TEST(TintaraCellsTest, AReusedPaletteRowIsClosedAndBlankAndItsDeleteGoesOnlyToADelegateThatTakesIt)
{
    ui::testing::ApplicationScope app;
    auto cell = VoruzaTintaraPaletteTableViewCell::create("tintaraPaletteTableViewCell");
    // The properties checked below are first moved off their resting values, so a reset that
    // skipped one of them would show.
    cell->labelThemeName()->setText("name");
    cell->labelThemeCreatedBy()->setText("by someone");
    for (int i = 1; i <= 5; ++i)
        cell->viewSwatch(i)->setBackgroundColor(cg::Color{1, 0, 0, 1});
    cell->constraintView1Width()->setConstant(13);
    cell->constraintViewContainingColorsTrailingSpace()->setConstant(264);
    cell->buttonDeleteTheme()->setHidden(true);
    cell->viewContainingChoiceUnderColors()->setHidden(false);

    cell->prepareForReuse();
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(cell->viewSwatch(i)->backgroundColor(), (cg::Color{1, 1, 1, 1})) << i;
    EXPECT_EQ(cell->constraintView1Width()->constant(), 66);
    EXPECT_EQ(cell->constraintViewContainingColorsTrailingSpace()->constant(), 0);
    EXPECT_EQ(cell->labelThemeName()->text(), "");
    EXPECT_EQ(cell->labelThemeCreatedBy()->text(), "");
    EXPECT_FALSE(cell->buttonDeleteTheme()->isHidden());
    EXPECT_TRUE(cell->viewContainingChoiceUnderColors()->isHidden());

    // No delegate, or one that does not take deletes: the button does nothing.
    cell->buttonDeleteCell();
    auto delegate = std::make_shared<TintaraCellCalls>();
    delegate->implementsDelete = false;
    cell->setDelegateTintaraPaletteTableViewCell(delegate);
    cell->buttonDeleteCell();
    EXPECT_TRUE(delegate->calls.empty());
    delegate->implementsDelete = true;
    // This press goes through the button's own event, which also proves that the button is wired
    // to the row. The single entry below shows that the two direct calls before it left nothing
    // behind.
    cell->buttonDeleteTheme()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"delete"}));
}

TEST(TintaraCellsTest, APullCellTellsItsPullPast120PointsAndShrinksItWithTheSpringBack)
{
    ui::testing::ApplicationScope app;
    auto cell = VoruzaTintaraSearchPaletteCollectionViewCell::create({10, 20, 100, 100});
    EXPECT_EQ(cell->frame(), (ui::Rect{10, 20, 320, 55})) << "its origin, the storyboard's size";
    auto delegate = std::make_shared<TintaraCellCalls>();
    cell->setTintaraSearchPalletCollectionViewCellDelegate(delegate);
    auto scroll = cell->scrollViewCellScroll();

    // As the scroll view tells it while the finger pulls the row past its edge.
    scroll->setContentOffset({100, 0});
    EXPECT_TRUE(delegate->calls.empty()) << "not past 120 yet";
    scroll->setContentOffset({130, 0});
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"begin"}));
    // At 130 the delegate is told 120, neither the raw offset nor the 10 points past the
    // threshold.
    EXPECT_EQ(delegate->offsets, (std::vector<double>{120}));
    scroll->setContentOffset({300, 0});
    EXPECT_EQ(delegate->offsets.back(), 180);
    // The scroll view is moved by the same 180 that the delegate was told, so both can follow one
    // distance.
    EXPECT_EQ(scroll->transform(), ui::AffineTransform::translation(180, 0));

    // Released there, it springs back to the start: the shown pull shrinks with the offset.
    ui::Point target{0, 0};
    // The target of zero says the scroll will come to rest at the start. The ratio is the pull
    // shown at release over the offset at release: 180 / 300 = 0.6.
    cell->scrollViewWillEndDragging(*scroll, {-1, 0}, &target);
    EXPECT_TRUE(cell->isDeceleratingBackToZero());
    EXPECT_DOUBLE_EQ(cell->decelerationRatio(), 0.6);
    cell->scrollViewDidEndDragging(*scroll, true);
    // While it springs back, the told pull is the offset times the ratio, 150 * 0.6 = 90, so it
    // reaches zero together with the offset instead of jumping.
    scroll->setContentOffset({150, 0});
    EXPECT_DOUBLE_EQ(delegate->offsets.back(), 90);
    cell->scrollViewDidEndDecelerating(*scroll);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"begin", "end"}));
    // Coming to rest also clears what the pull left behind, so the next one starts from a closed
    // cell.
    EXPECT_FALSE(cell->isPulling());
    EXPECT_EQ(scroll->contentOffset(), (ui::Point{0, 0}));
    EXPECT_EQ(scroll->transform(), ui::AffineTransform::identity());

    // A pull that ends without springing ends at once.
    scroll->setContentOffset({200, 0});
    // False says that no deceleration follows, so the end has to come from this call; no later one
    // would bring it.
    cell->scrollViewDidEndDragging(*scroll, false);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"begin", "end", "begin", "end"}));
}

TEST(TintaraCellsTest, TheFlowLayoutShiftsItemsAgainstTheScrollByTheirDistanceFromTheTouchAndNeverInvalidates)
{
    ui::testing::ApplicationScope app;
    auto window = ui::Window::create({0, 0, 340, 1200});
    auto layout = VoruzaTintaraPaletteCollectionViewFlowLayout::create();
    // An item as wide as the collection leaves one per row, so rows lie 80 + 8 = 88 apart and item
    // 20 starts at 20 * 88 = 1760.
    EXPECT_EQ(layout->itemSize(), (ui::Size{340, 80}));
    EXPECT_EQ(layout->minimumLineSpacing(), 8);
    EXPECT_EQ(layout->minimumInteritemSpacing(), 2);
    auto list = ui::CollectionView::create(window->bounds(), layout);
    list->registerClass<ui::CollectionViewCell>("Cell");
    auto items = std::make_shared<TintaraLayoutItems>();
    list->setDataSource(items);
    window->addSubview(list);
    window->makeKeyAndVisible();
    // The animator does not exist until the first layout pass has prepared the layout.
    EXPECT_FALSE(layout->dynamicAnimator());
    window->layoutIfNeeded();
    ASSERT_TRUE(layout->dynamicAnimator());
    // One behaviour for each of the 20 items, although a height of 1200 shows only about 14 rows:
    // items out of sight are attached too.
    EXPECT_EQ(layout->dynamicAnimator()->behaviors().size(), 20u);
    ui::testing::TouchDriver touches(window);

    const ns::IndexPath first{0, 0};
    const double anchor = 40; // the first item's centre
    // Reads the position from the layout and not from a cell, so the shift is seen without another
    // layout pass.
    auto shiftOfFirst = [&] { return layout->layoutAttributesForItemAtIndexPath(first)->center().y - anchor; };
    struct Scroll {
        double touchFromAnchor;
        double by;
        double moves;
    };
    // The numbers fit a factor of distance / 500, with the smaller of the plain and the scaled
    // scroll taken. At 250 the factor is 0.5, so 10 gives 5; at 1000 it is 2, so 10 stays 10 but
    // -10 becomes -20.
    for (const Scroll& s : {Scroll{250, 10, 5}, Scroll{1000, 10, 10}, Scroll{1000, -10, -20}}) {
        SCOPED_TRACE(s.touchFromAnchor);
        // A finger resting on the list: the list's pan holds it without moving.
        const double offset = list->contentOffset().y;
        // The touch is placed in the window, so the scroll offset is taken off: in the second
        // round, at offset 10, 40 + 1000 - 10 = 1030, still inside the 1200 points of height.
        const int finger = touches.down({170, anchor + s.touchFromAnchor - offset});
        list->setContentOffset({0, offset + s.by});
        EXPECT_DOUBLE_EQ(shiftOfFirst(), s.moves);
        EXPECT_FALSE(layout->needsPreparing()) << "a bounds change never invalidates";
        touches.up(finger);
        // The rigid attachment puts the item back on its anchor at the animator's next step.
        touches.advance(0.1);
        // Back at zero, each round starts from an unshifted item and the cases do not add up.
        EXPECT_DOUBLE_EQ(shiftOfFirst(), 0);
    }
    EXPECT_FALSE(layout->shouldInvalidateLayoutForBoundsChange({0, 0, 200, 200}));

    // An item that arrives later has no attachment: the flow layout's own place, unshifted.
    items->count = 21;
    // The count was raised first, so the data source already agrees with the insert when it is
    // announced.
    list->insertItemsAtIndexPaths({{0, 20}});
    window->layoutIfNeeded();
    auto late = layout->layoutAttributesForItemAtIndexPath({0, 20});
    ASSERT_TRUE(late);
    EXPECT_EQ(late->frame(), (ui::Rect{0, 20 * 88, 340, 80}));
    const int finger = touches.down({170, 600});
    // With a finger down, this scroll would move an attached item; the late one has to keep its
    // frame.
    list->setContentOffset({0, list->contentOffset().y + 10});
    EXPECT_EQ(layout->layoutAttributesForItemAtIndexPath({0, 20})->frame(), (ui::Rect{0, 20 * 88, 340, 80}));
    touches.up(finger);
    const auto shown = layout->layoutAttributesForElementsInRect({0, 20 * 88, 340, 80});
    // Exactly one entry: the item is neither lost for want of an attachment nor listed twice, by
    // the animator and by the flow layout.
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(), [](const auto& a) { return a->indexPath().item == 20; }), 1);
}

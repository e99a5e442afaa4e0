// The cover flow's numbers against an independent recomputation, its snapping and extent, and the waterfall's
// columns.
#include "ClipboardUiFixture.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionView.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewCoverFlowLayout.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewWaterfallLayout.h"
#include "device/kit/core/VoruzaDeviceColor.h"
#include "platform/foundation/testing/Command.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace clipui_testing;

namespace {

// Owns the data source, the layout and the view, so all three live as long as the rig does in a
// test. The default width of 1024 holds two cards of 512.
struct CoverFlowRig {
    std::shared_ptr<ClipuiCellSource> source = std::make_shared<ClipuiCellSource>();
    std::shared_ptr<VoruzaDeviceClipboardCollectionViewCoverFlowLayout> layout =
        VoruzaDeviceClipboardCollectionViewCoverFlowLayout::init();
    std::shared_ptr<VoruzaDeviceClipboardCollectionView> view;

    explicit CoverFlowRig(long items, ui::Rect frame = {0, 0, 1024, 468})
    {
        // The count, the cell class and the data source have to be in place before reloadData, and
        // the layout pass after it prepares the layout, so attributes can be asked for as soon as
        // the rig exists.
        source->count = items;
        view = VoruzaDeviceClipboardCollectionView::create(frame, layout);
        view->registerClass<VoruzaDeviceClipboardCollectionViewCell>("clip");
        view->setDataSource(source);
        view->reloadData();
        view->layoutIfNeeded();
    }
    ui::CollectionViewLayoutAttributesPtr at(long item, double offsetX)
    {
        // Attributes depend on the scroll position, so the offset is set before they are read.
        view->setContentOffset({offsetX, 0});
        return layout->layoutAttributesForItemAtIndexPath(ns::IndexPath::indexPathForItem(item, 0));
    }
};

// Flattens the matrix row by row. The order must match the sixteen numbers in the script's reply,
// which are compared index by index.
std::vector<double> entries(const ca::Transform3D& t)
{
    return {t.m11, t.m12, t.m13, t.m14, t.m21, t.m22, t.m23, t.m24,
            t.m31, t.m32, t.m33, t.m34, t.m41, t.m42, t.m43, t.m44};
}

} // namespace

TEST_F(ClipboardUiTest, CoverFlowAttributesMatchTheWorkedValuesAndAnIndependentMatrix)
{
    CoverFlowRig rig(6);
    struct Case {
        const char* name;
        long item;
        double offset;
        // In each row p is the card's left edge less the offset, over 512: item 2 at offset 768
        // gives (1024 - 768) / 512 = 0.5, and item 5 at 1100 gives 1460 / 512 = 2.8515625. The
        // angle is -10 times p and the alpha 0.75 times p, both unclamped. The z order is 100 less
        // p's magnitude rounded up, so 0.5 and 1 both give 99 and 2.85 gives 97.
        double p, scale, angle, m, t;
        long z;
        double alpha;
        bool transformed;
    };
    // Item 2 sits at 1024; item 5 at 2560.
    const Case cases[] = {
        {"p 0", 2, 1024, 0, 1, 0, 320 - 4.35 * 2.25, 0, 100, 0, true},
        {"p 0.5", 2, 768, 0.5, 0.9687, -5, 28.31, 14.15, 99, 0.375, true},
        {"p -0.5", 2, 1280, -0.5, 0.9687, 5, 28.31, -14.15, 99, -0.375, true},
        {"p 1", 2, 512, 1, 0.9, -10, 315.43, 315.43, 99, 0.75, true},
        {"p -1", 2, 1536, -1, 0.9, 10, 315.43, -315.43, 99, -0.75, true},
        {"p 2", 2, 0, 2, 0.9, -20, 320, 960, 98, 1.5, true},
        {"p 2.85", 5, 1100, 2.8515625, 0.9, -28.515625, 320, 1505, 97, 2.138671875, false},
    };
    // Every case adds its item and offset in table order, so row i of the reply belongs to case i.
    std::string args = "0";
    for (const auto& c : cases)
        args += " " + std::to_string(c.item) + " " + std::to_string(c.offset);
    const auto result = ns::testing::runCommand(
        ns::testing::python3() + " " PELLOC_SOURCE_DIR "/device/clipboard/ui/tests/coverflow_matrix.py " + args);
    // A failed run stops the test here with the script's output, before that output is parsed as
    // JSON.
    ASSERT_EQ(result.status, 0) << result.output;
    const auto expected = nlohmann::json::parse(result.output);
    ASSERT_EQ(expected.size(), std::size(cases));

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        // The placement takes the offset as an argument and needs no scrolling, while the
        // attributes below are read with the view really scrolled there.
        const auto placed = rig.layout->placementForItem(c.item, c.offset);
        EXPECT_FLOAT_EQ(placed.p, float(c.p));
        EXPECT_NEAR(placed.scale, c.scale, 1e-4);
        EXPECT_NEAR(placed.angle, c.angle, 1e-4);
        // The table gives these two to two decimals, hence the wider tolerance. The script's own
        // value is held to 1e-4 further down.
        EXPECT_NEAR(placed.m, c.m, 0.01);
        EXPECT_NEAR(placed.t, c.t, 0.01);

        const auto a = rig.at(c.item, c.offset);
        ASSERT_TRUE(a);
        // The frame stays at the card's slot for every offset; turn, pull and scale are in the
        // transform alone.
        EXPECT_EQ(a->frame(), (ui::Rect{512.0 * double(c.item), 0, 512, 468}));
        EXPECT_EQ(a->zIndex(), c.z);
        EXPECT_DOUBLE_EQ(a->alpha(), c.alpha);
        const auto& row = expected[i];
        EXPECT_NEAR(row[4].get<double>(), placed.t, 1e-4);
        // The last case has a pull of 1505, past the limit, and the script sends null for its
        // matrix. The loop moves on because there are no entries to compare.
        if (!c.transformed) {
            EXPECT_TRUE(a->transform3D().isIdentity()) << "no transform past a pull of 1500";
            EXPECT_TRUE(row[7].is_null());
            continue;
        }
        ASSERT_FALSE(row[7].is_null());
        const auto mine = entries(a->transform3D());
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(mine[std::size_t(k)], row[7][std::size_t(k)].get<double>(), 1e-4) << "entry " << k;
    }
    // The centred card carries the bare perspective.
    ca::Transform3D bare;
    // The division is done in float and then widened. The comparison below is exact, so -1.0 /
    // 650.0 worked out in double would not match.
    bare.m34 = double(-1.0f / 650.0f);
    EXPECT_EQ(rig.at(2, 1024)->transform3D(), bare);
}

TEST_F(ClipboardUiTest, CoverFlowSnapsToWholeCardsAndSpansOneCardMore)
{
    struct Case {
        long items;
        double proposed, target;
    };
    // The target is the nearest multiple of 512: 700 / 512 is 1.37 and goes to 512, while 768 is
    // exactly halfway and goes up to 1024. 10000 stops at the last card, 2560, and with no items
    // the answer is 0.
    const Case cases[] = {
        {6, 700, 512}, {6, 768, 1024}, {6, 770, 1024}, {6, 10000, 5 * 512}, {6, 0, 0}, {0, 300, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items, " + std::to_string(c.proposed));
        CoverFlowRig rig(c.items);
        // The height of 7 passes through unchanged, and the velocity of 3 doesn't push the target
        // on by a card: 700 still snaps back to 512.
        const ui::Point target = rig.layout->targetContentOffsetForProposedContentOffset({c.proposed, 7}, {3, 0});
        EXPECT_EQ(target, (ui::Point{c.target, 7}));
        // The extra card lets the last one reach its place. Six items give 3584, and less the
        // view's 1024 that leaves a largest offset of 2560, which is 5 * 512.
        EXPECT_EQ(rig.layout->collectionViewContentSize(), (ui::Size{double(c.items + 1) * 512, 468}));
        EXPECT_DOUBLE_EQ(rig.view->decelerationRate(), 0.15);
        EXPECT_FALSE(rig.view->showsHorizontalScrollIndicator());
        EXPECT_EQ(rig.layout->layoutAttributesForElementsInRect({0, 0, 1, 1}).size(), std::size_t(c.items))
            << "every item, whatever the rectangle";
    }
    // The padding moves the whole carousel.
    CoverFlowRig padded(3);
    // Card 1 moves from 512 to 768 but still has the top z order at offset 512, so padding shifts
    // the frames and not the offset at which a card is centred. In a view of 1024 it then has 256
    // free on either side.
    padded.layout->setPadding(256);
    EXPECT_EQ(padded.at(1, 512)->frame(), (ui::Rect{768, 0, 512, 468}));
    EXPECT_EQ(padded.at(1, 512)->zIndex(), 100);
}

TEST_F(ClipboardUiTest, CoverFlowShowsCardsWhereTheirTurnBringsThem)
{
    // Card 0's own frame is left of the visible part, but its pull brings it back in beside the centre.
    CoverFlowRig rig(4, {0, 0, 700, 468});
    // The view now shows 512 to 1212 and card 0's frame ends at 512, so a test by frames alone
    // would leave it out.
    rig.view->setContentOffset({512, 0});
    rig.view->layoutIfNeeded();
    std::vector<long> shown;
    for (const auto& path : rig.view->indexPathsForVisibleItems())
        shown.push_back(path.item);
    std::sort(shown.begin(), shown.end());
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], 0);
    // The centre card is over its neighbours.
    const auto& subviews = rig.view->subviews();
    const auto centre = rig.view->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(1, 0));
    ASSERT_TRUE(centre);
    // The view may hold subviews that aren't cells, so the last cell is searched for and the last
    // subview isn't taken for it. The -1 stays if there is none.
    long lastCell = -1;
    for (std::size_t i = 0; i < subviews.size(); ++i)
        if (std::dynamic_pointer_cast<ui::CollectionViewCell>(subviews[i]))
            lastCell = long(i);
    ASSERT_GE(lastCell, 0);
    EXPECT_EQ(subviews[std::size_t(lastCell)], centre);
}

namespace {

// Answers with fixed heights, one needed for every item as they are indexed by item. The flag
// stands for a delegate with or without the optional width method.
struct WaterfallAnswers : VoruzaDeviceClipboardCollectionViewWaterfallLayoutDelegate {
    std::vector<double> heights;
    bool answersWidth = true;
    double heightForItemAtIndexPath(const ns::IndexPath& path) override { return heights[std::size_t(path.item)]; }
    bool implementsWidthForColumn() const override { return answersWidth; }
    double widthForColumn(long column, const ns::IndexPath&) override
    {
        columnsAsked.push_back(column);
        // The fraction is there to show rounding: the frames below are 150 wide.
        return 150.7;
    }
    std::vector<long> columnsAsked;
};

struct WaterfallRig {
    std::shared_ptr<ClipuiCellSource> source = std::make_shared<ClipuiCellSource>();
    std::shared_ptr<WaterfallAnswers> answers = std::make_shared<WaterfallAnswers>();
    std::shared_ptr<VoruzaDeviceClipboardCollectionViewWaterfallLayout> layout =
        VoruzaDeviceClipboardCollectionViewWaterfallLayout::init();
    std::shared_ptr<VoruzaDeviceClipboardCollectionView> view;

    WaterfallRig(std::vector<double> heights, bool answersWidth)
    {
        answers->heights = std::move(heights);
        answers->answersWidth = answersWidth;
        // The count is read from the stored heights because the parameter has been moved from. The
        // delegate is set before the view is laid out, as the heights are asked for during that
        // first preparation.
        source->count = long(answers->heights.size());
        layout->setDelegate(answers);
        view = VoruzaDeviceClipboardCollectionView::create({0, 0, 512, 600}, layout);
        view->registerClass<VoruzaDeviceClipboardCollectionViewCell>("clip");
        view->setDataSource(source);
        view->reloadData();
        view->layoutIfNeeded();
    }
    ui::Rect frame(long item) const
    {
        return layout->layoutAttributesForItemAtIndexPath(ns::IndexPath::indexPathForItem(item, 0))->frame();
    }
};

} // namespace

TEST_F(ClipboardUiTest, WaterfallFillsTheShortestColumnFirst)
{
    {
        WaterfallRig rig({118, 118, 118, 118}, false);
        EXPECT_EQ(rig.frame(0), (ui::Rect{10, 10, 158, 118}));
        EXPECT_EQ(rig.frame(1), (ui::Rect{178, 10, 158, 118}));
        EXPECT_EQ(rig.frame(2), (ui::Rect{346, 10, 158, 118}));
        // After three items every column is at 10 + 118 + 10 = 138, and the tie goes to the
        // leftmost.
        EXPECT_EQ(rig.frame(3), (ui::Rect{10, 138, 158, 118}));
        EXPECT_EQ(rig.layout->collectionViewContentSize(), (ui::Size{512, 266}));
        // A column's point holds its left edge and the top of its next item. The first stands at
        // 138 + 118 + 10 = 266, which is also the content height, since the tallest column sets
        // that.
        EXPECT_EQ(rig.layout->col1(), (ui::Point{10, 266}));
        EXPECT_EQ(rig.layout->col3(), (ui::Point{346, 138}));
        EXPECT_EQ(rig.view->backgroundColor(), VoruzaDeviceColor::clipboardGridBackground());
        EXPECT_FALSE(rig.view->showsVerticalScrollIndicator());
        EXPECT_DOUBLE_EQ(rig.view->decelerationRate(), ui::ScrollViewDecelerationRateNormal);
        // Item 0 ends at 128 and item 3 starts at 138, so only item 3 meets a rectangle from 130
        // to 140. Here the rectangle does filter, unlike in the cover flow.
        EXPECT_EQ(rig.layout->layoutAttributesForElementsInRect({0, 130, 100, 10}).size(), 1u);
    }
    {
        // A tall first item: the fourth goes under the second, the fifth under the third.
        WaterfallRig rig({300, 118, 118, 118, 118.9}, true);
        EXPECT_EQ(rig.frame(0), (ui::Rect{10, 10, 150, 300}));
        // The first column stands at 320 and the others at 138, so this item takes the second and
        // raises it to 266, which leaves the third for the next item. The left edges stay at 178
        // and 346 although the items are only 150 wide.
        EXPECT_EQ(rig.frame(3), (ui::Rect{178, 138, 150, 118}));
        EXPECT_EQ(rig.frame(4), (ui::Rect{346, 138, 150, 118})) << "sizes are rounded down";
        EXPECT_EQ(rig.answers->columnsAsked, (std::vector<long>{1, 1, 1, 1, 1})) << "always column 1, before placing";
        EXPECT_EQ(rig.layout->collectionViewContentSize().height, 320);
    }
    {
        // With no items only the top margin of 10 is left as height.
        WaterfallRig rig({}, false);
        EXPECT_EQ(rig.layout->collectionViewContentSize(), (ui::Size{512, 10}));
    }
}

TEST_F(ClipboardUiTest, WaterfallIsNotLaidOutAgainForABoundsChange)
{
    WaterfallRig rig({118, 118}, false);
    // The new heights are a marker: any fresh layout would show 50. Neither the new frame nor the
    // scrolling asks for them.
    rig.answers->heights = {50, 50};
    rig.view->setFrame({0, 0, 700, 400});
    rig.view->setContentOffset({0, 30});
    rig.view->layoutIfNeeded();
    EXPECT_EQ(rig.frame(0).height(), 118);
    // Whoever changes heights has to invalidate the layout, because changes to the bounds won't
    // pick them up.
    rig.layout->invalidateLayout();
    rig.view->layoutIfNeeded();
    EXPECT_EQ(rig.frame(0).height(), 50) << "a preparation lays it out";
}

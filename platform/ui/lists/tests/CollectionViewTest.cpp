/*
 * Checks a collection view by what can be observed from outside: item frames, cell reuse,
 * selection, batch updates, layout swaps and cells made from nibs. Grid puts a view with a flow
 * layout into a window and gives it a Model that is both data source and delegate. A test then
 * edits the layout or the model, usually calls reloadData and layoutIfNeeded, and compares frames,
 * tags and logged calls. The model writes an item's value into its cell's tag, which ties a cell
 * on screen to its item. Time moves through the touch driver's advance, so flicks and animations
 * are examined at chosen moments.
 */
#include "platform/ui/lists/CollectionView.h"

#include "platform/foundation/objects/Exception.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/kernel/Nib.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace ui;

namespace {

// Counts its reuses; its tag is the item it shows.
class CountingCell : public CollectionViewCell {
public:
    // Counts new cells here and reuses in prepareForReuse, so a test can split the cells displayed
    // into fresh ones and recycled ones.
    static std::shared_ptr<CountingCell> create()
    {
        auto cell = make<CountingCell>();
        cell->setUpCell();
        ++made;
        return cell;
    }
    void prepareForReuse() override
    {
        CollectionViewCell::prepareForReuse();
        ++reuses;
    }
    int reuses = 0;
    // Shared by all tests in the process, so a test that reads it must set it to 0 before building
    // its Grid.
    static inline int made = 0;
};

// Items per section as a model that batch updates edit; a log of the delegate's calls.
class Model : public CollectionViewDataSource, public CollectionViewDelegateFlowLayout {
public:
    // Starts with one empty section, because Grid appends to sections[0] without checking that it
    // exists.
    std::vector<std::vector<long>> sections{{}};
    std::vector<std::string> log;
    std::set<ns::IndexPath> refuseSelect;
    std::optional<Size> headerSize;

    long numberOfSectionsInCollectionView(CollectionView&) override { return long(sections.size()); }
    long collectionViewNumberOfItemsInSection(CollectionView&, long s) override { return long(sections[s].size()); }
    std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView& view,
                                                                             const ns::IndexPath& p) override
    {
        auto cell = view.dequeueReusableCellWithReuseIdentifier("Cell", p);
        // The tag is the item's value, not its position. After 100 is inserted at {0, 1}, the cell
        // at {0, 2} must carry 1, which shows that the old item moved along. A reused cell has its
        // former tag overwritten here.
        cell->setTag(sections[p.section][p.item]);
        return cell;
    }
    std::shared_ptr<CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(CollectionView& view, const std::string& kind,
                                                    const ns::IndexPath& p) override
    {
        return view.dequeueReusableSupplementaryViewOfKind(kind, "Header", p);
    }
    std::optional<Size> collectionViewLayoutReferenceSizeForHeaderInSection(CollectionView&, CollectionViewLayout&,
                                                                            long) override
    {
        return headerSize;
    }
    bool collectionViewShouldSelectItemAtIndexPath(CollectionView&, const ns::IndexPath& p) override
    {
        // Logged before the answer is worked out, so a refused item still leaves a "should" entry
        // and lacks only the "select" one.
        log.push_back("should " + p.description());
        return !refuseSelect.count(p);
    }
    void collectionViewDidHighlightItemAtIndexPath(CollectionView&, const ns::IndexPath& p) override
    {
        log.push_back("highlight " + p.description());
    }
    void collectionViewDidSelectItemAtIndexPath(CollectionView&, const ns::IndexPath& p) override
    {
        log.push_back("select " + p.description());
    }
    void collectionViewDidDeselectItemAtIndexPath(CollectionView&, const ns::IndexPath& p) override
    {
        log.push_back("deselect " + p.description());
    }
    int displayed = 0, ended = 0;
    void collectionViewWillDisplayCell(CollectionView&, CollectionViewCell&, const ns::IndexPath&) override
    {
        ++displayed;
    }
    void collectionViewDidEndDisplayingCell(CollectionView&, CollectionViewCell&, const ns::IndexPath&) override
    {
        ++ended;
    }
};

// A ready-made screen for one test, with the items in section 0. The constructor runs the first
// layout pass itself, so cells exist when it returns; later changes to the model need a reload or
// a batch update to show.
struct Grid {
    // Declared first so that it is set up before the window and views and torn down after them.
    ui::testing::ApplicationScope scope;
    std::shared_ptr<Window> window = Window::create({0, 0, 1024, 768});
    std::shared_ptr<CollectionViewFlowLayout> layout = CollectionViewFlowLayout::create();
    std::shared_ptr<CollectionView> view;
    std::shared_ptr<Model> model = std::make_shared<Model>();
    // Its initialiser reads window, so it must stay below it: members are initialised in order of
    // declaration.
    ui::testing::TouchDriver touches{window};

    // The configure callback runs before the view exists, so the first pass already uses its
    // sizes. A test that counts cells needs this, as cells made for a differently sized grid would
    // be counted too.
    explicit Grid(long items, Rect frame = {0, 0, 1024, 768},
                  const std::function<void(CollectionViewFlowLayout&)>& configure = nullptr)
    {
        if (configure) {
            configure(*layout);
        }
        // An item's value is its own index, so a cell's tag equals its item number until a test
        // edits the model.
        for (long i = 0; i < items; ++i) {
            model->sections[0].push_back(i);
        }
        view = CollectionView::create(frame, layout);
        // Registration has to precede the layout pass below, which dequeues by these identifiers;
        // an unknown identifier throws.
        view->registerClass<CountingCell>("Cell");
        view->registerClassForSupplementaryViewOfKind([] { return CollectionReusableView::create(); },
                                                      CollectionElementKindSectionHeader, "Header");
        view->setDataSource(model);
        view->setDelegate(model);
        window->addSubview(view);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }
    // Gives content coordinates. They match window coordinates, as the touch driver needs, only
    // while the view sits at the window's origin and is not scrolled.
    Rect frameOf(long section, long item) const
    {
        return view->layoutAttributesForItemAtIndexPath({section, item})->frame();
    }
};

// Follows the order of indexPathsForVisibleItems, which the callers expect to ascend. It reads a
// cell for each path without a null check, relying on visible items having cells.
std::vector<long> shownTags(const CollectionView& view)
{
    std::vector<long> tags;
    for (const auto& p : view.indexPathsForVisibleItems()) {
        tags.push_back(view.cellForItemAtIndexPath(p)->tag());
    }
    return tags;
}

} // namespace

TEST(CollectionViewTest, TheGridOfTheProjectBrowserPlacesItsItemsAsThePlatformDoes)
{
    struct Case {
        const char* name;
        CollectionViewScrollDirection direction;
        Size item;
        EdgeInsets inset;
        double width;
        std::optional<Size> header;
        std::vector<Point> expected; // origins of the first items
        Size content;
    };
    // In the first case 1024 - 168 - 117 leaves 739 points, exactly 3 * 221 + 2 * 38, so x steps
    // by 259. In the second, three items of 100 fit in 400 (376 with minimum gaps, while four need
    // 514), and the spare 100 becomes two gaps of 50. In the third only one item fits in 380, so
    // it starts at 10 + (380 - 221) / 2 = 89.5.
    const std::vector<Case> cases = {
        {"three in a line, rows 285 apart",
         CollectionViewScrollDirection::Vertical,
         {221, 247},
         {41, 168, 41, 117},
         1024,
         {},
         {{168, 41}, {427, 41}, {686, 41}, {168, 326}},
         {1024, 41 + 2 * 247 + 38 + 41}},
        {"a justified line spreads the spare room",
         CollectionViewScrollDirection::Vertical,
         {100, 100},
         {0, 0, 0, 0},
         400,
         {},
         {{0, 0}, {150, 0}, {300, 0}, {0, 138}},
         {400, 100 + 38 + 100}},
        {"a line of one item has it centred",
         CollectionViewScrollDirection::Vertical,
         {221, 247},
         {0, 10, 0, 10},
         400,
         {},
         {{89.5, 0}, {89.5, 285}},
         {400, 247 * 6 + 38 * 5}},
        {"a header comes first",
         CollectionViewScrollDirection::Vertical,
         {100, 100},
         {10, 0, 0, 0},
         400,
         Size{0, 50},
         {{0, 60}, {150, 60}},
         {400, 50 + 10 + 100 + 38 + 100}},
        {"horizontally lines are columns",
         CollectionViewScrollDirection::Horizontal,
         {100, 300},
         {0, 0, 0, 0},
         1024,
         {},
         {{0, 0}, {0, 384 + 84}, {138, 0}, {138, 468}},
         {100 + 38 + 100 + 38 + 100, 768}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g(6, {0, 0, c.width, 768});
        g.layout->setScrollDirection(c.direction);
        g.layout->setItemSize(c.item);
        g.layout->setSectionInset(c.inset);
        g.layout->setMinimumLineSpacing(38);
        g.layout->setMinimumInteritemSpacing(38);
        if (c.direction == CollectionViewScrollDirection::Horizontal) {
            g.layout->setItemSize({100, 300});
            // Two items of 300 fit in the height of 768. The remaining 168 points all go between
            // them, which puts the second at 300 + 168 = 468.
            g.layout->setMinimumInteritemSpacing(0);
        }
        g.model->headerSize = c.header;
        // headerSize is a plain field that the layout cannot watch, so the reload makes it ask the
        // delegate again.
        g.view->reloadData();
        g.window->layoutIfNeeded();
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            const Rect f = g.frameOf(0, long(i));
            EXPECT_DOUBLE_EQ(f.minX(), c.expected[i].x) << "item " << i;
            EXPECT_DOUBLE_EQ(f.minY(), c.expected[i].y) << "item " << i;
            EXPECT_EQ(f.size, c.item) << "item " << i;
        }
        EXPECT_EQ(g.view->contentSize(), c.content);
        if (c.header) {
            auto header = g.view->collectionViewLayout()->layoutAttributesForSupplementaryViewOfKind(
                CollectionElementKindSectionHeader, {0, 0});
            ASSERT_TRUE(header);
            // The delegate gave a width of 0. In a vertical layout only the height of 50 counts,
            // and the header is stretched across the view.
            EXPECT_EQ(header->frame(), Rect(0, 0, c.width, 50));
        }
    }
}

TEST(CollectionViewTest, ScrollingAThousandItemsReusesCellsAndKeepsOnlyTheVisibleOnes)
{
    CountingCell::made = 0;
    Grid g(1000, {0, 0, 1024, 768}, [](CollectionViewFlowLayout& layout) {
        layout.setItemSize({221, 247});
        layout.setSectionInset({41, 168, 41, 117});
        layout.setMinimumLineSpacing(38);
        layout.setMinimumInteritemSpacing(38);
    });
    // 768 points show at most four lines of three (a line is 285 apart), plus a line.
    const std::size_t fitPlusALine = 3 * (768 / 285 + 2) + 3;
    std::set<CountingCell*> cells;
    // Starts negative so that the check after the loop also fails if the loop never moved past
    // offset 0.
    long lastOffset = -1;
    const double end = g.view->maximumContentOffset().y;
    // Steps of 97 are shorter than the 285 between lines, so lines enter and leave one at a time
    // and cells are recycled gradually. The extra point allows a step just past the end, which
    // std::min brings back.
    for (double y = 0; y <= end + 1; y += 97) {
        g.view->setContentOffset({0, std::min(y, end)});
        // The bound is 3 * (2 + 2) + 3 = 15, since 768 / 285 is an integer division giving 2.
        ASSERT_LE(g.view->visibleCells().size(), fitPlusALine) << "at " << y;
        for (const auto& cell : g.view->visibleCells()) {
            // The cast holds because Grid registers CountingCell for the one cell identifier the
            // model uses. The set does not own the cells: reading them after the loop relies on
            // the view keeping its recycled cells alive.
            cells.insert(static_cast<CountingCell*>(cell.get()));
            const auto path = g.view->indexPathForCell(*cell);
            ASSERT_TRUE(path);
            EXPECT_EQ(cell->tag(), path->item) << "each cell shows its own item";
            const Rect f = cell->frame();
            // Strict comparisons: a cell that merely touches the edge of the bounds does not count
            // as visible.
            EXPECT_TRUE(f.maxY() > g.view->bounds().minY() && f.minY() < g.view->bounds().maxY());
        }
        lastOffset = long(y);
    }
    EXPECT_GT(lastOffset, 0);
    EXPECT_EQ(shownTags(*g.view).back(), 999) << "scrolled to the end";
    // At most 15 + 3 = 18 cells for 1000 items, whatever distance was scrolled.
    EXPECT_LE(std::size_t(CountingCell::made), fitPlusALine + 3) << "made only what fits, the rest reused";
    long reuses = 0;
    for (auto* cell : cells) {
        reuses += cell->reuses;
    }
    // A display uses either a new cell or a recycled one. With 18 made and 1018 displays, for
    // example, there must be exactly 1000 reuses; a doubled or skipped prepareForReuse breaks the
    // equality.
    EXPECT_EQ(reuses, g.model->displayed - CountingCell::made) << "prepareForReuse once per reuse";
    EXPECT_EQ(g.view->cellForItemAtIndexPath({0, 0}), nullptr) << "an item off the screen has no cell";
    // Each display must be matched by one end of display, except for the cells still on screen.
    EXPECT_EQ(g.model->displayed - g.model->ended, long(g.view->visibleCells().size()));

    EXPECT_THROW(g.view->dequeueReusableCellWithReuseIdentifier("Unknown", {0, 0}), ns::InternalInconsistencyException);
}

TEST(CollectionViewTest, ATapHighlightsThenSelectsAndCodeSelectsSilently)
{
    Grid g(30);
    g.layout->setItemSize({200, 200});
    g.view->reloadData();
    g.window->layoutIfNeeded();
    // Both frames are kept for later taps, so their points are right only while the offset is 0.
    const Rect f0 = g.frameOf(0, 0), f1 = g.frameOf(0, 1);
    g.touches.tap({f0.minX() + 10, f0.minY() + 10});
    EXPECT_EQ(g.model->log, (std::vector<std::string>{"highlight {0, 0}", "should {0, 0}", "select {0, 0}"}));
    EXPECT_TRUE(g.view->cellForItemAtIndexPath({0, 0})->isSelected());
    g.model->log.clear();
    g.touches.tap({f1.minX() + 10, f1.minY() + 10});
    // The new item is asked about before the old one is deselected. That order lets a refusal
    // leave the existing selection alone, as the next tap shows.
    EXPECT_EQ(g.model->log,
              (std::vector<std::string>{"highlight {0, 1}", "should {0, 1}", "deselect {0, 0}", "select {0, 1}"}));
    EXPECT_EQ(g.view->indexPathsForSelectedItems(), (std::vector<ns::IndexPath>{{0, 1}}));

    g.model->log.clear();
    g.model->refuseSelect.insert({0, 0});
    g.touches.tap({f0.minX() + 10, f0.minY() + 10});
    EXPECT_EQ(g.model->log, (std::vector<std::string>{"highlight {0, 0}", "should {0, 0}"}));
    EXPECT_EQ(g.view->indexPathsForSelectedItems(), (std::vector<ns::IndexPath>{{0, 1}}));

    // Multiple selection: a second tap deselects.
    g.view->setAllowsMultipleSelection(true);
    g.model->log.clear();
    g.touches.tap({f1.minX() + 10, f1.minY() + 10});
    // No "should" entry, because that question concerns selecting and this tap takes a selection
    // away.
    EXPECT_EQ(g.model->log, (std::vector<std::string>{"highlight {0, 1}", "deselect {0, 1}"}));

    g.model->log.clear();
    g.view->selectItemAtIndexPath(ns::IndexPath{0, 2}, false, CollectionViewScrollPositionNone);
    g.view->deselectItemAtIndexPath({0, 2}, false);
    EXPECT_TRUE(g.model->log.empty()) << "code selection sends no delegate calls";
    g.view->selectItemAtIndexPath(ns::IndexPath{0, 29}, false, CollectionViewScrollPositionTop);
    // Item 29 is in the last line, which may be unable to reach the top before the content ends;
    // the offset then stops at its maximum.
    EXPECT_DOUBLE_EQ(g.view->contentOffset().y, std::min(g.frameOf(0, 29).minY(), g.view->maximumContentOffset().y));
    EXPECT_TRUE(g.view->cellForItemAtIndexPath({0, 29})->isSelected());

    // A drag from a cell never highlights it.
    g.model->log.clear();
    // Undoes the scroll to item 29, so that the points taken from f0 lie over item 0 again.
    g.view->setContentOffset({0, 0});
    // The touch starts 150 points down a cell 200 high, so it does begin on the cell. An empty log
    // therefore means the drag suppressed the highlight, not that it missed.
    g.touches.drag({f0.minX() + 10, f0.minY() + 150}, {f0.minX() + 10, f0.minY() + 10}, 6, 0.1);
    g.touches.advance(3);
    EXPECT_TRUE(g.model->log.empty());
}

TEST(CollectionViewTest, BatchUpdatesAreFinalAtOnceAndCompleteAfterTheirAnimation)
{
    struct Case {
        const char* name;
        std::function<void(Model&, CollectionView&)> change;
        std::vector<std::vector<long>> expected; // the items each section shows, by their tags
    };
    const std::vector<Case> cases = {
        {"insert",
         [](Model& m, CollectionView& v) {
             m.sections[0].insert(m.sections[0].begin() + 1, 100);
             // The model is edited first and the view told second, both inside the update block.
             // The inserted path is the item's position after the update.
             v.insertItemsAtIndexPaths({{0, 1}});
         },
         {{0, 100, 1, 2, 3}, {10, 11}}},
        {"delete",
         [](Model& m, CollectionView& v) {
             m.sections[0].erase(m.sections[0].begin());
             v.deleteItemsAtIndexPaths({{0, 0}});
         },
         {{1, 2, 3}, {10, 11}}},
        {"move across sections",
         [](Model& m, CollectionView& v) {
             m.sections[0].erase(m.sections[0].begin() + 3);
             m.sections[1].insert(m.sections[1].begin(), 3);
             // The source path counts in the old arrangement and the target in the new one: item 3
             // leaves the end of section 0 and becomes the first of section 1.
             v.moveItemAtIndexPath({0, 3}, {1, 0});
         },
         {{0, 1, 2}, {3, 10, 11}}},
        {"reload",
         [](Model& m, CollectionView& v) {
             m.sections[0][2] = 200;
             // The number of items stays the same, so only the reload tells the view to fetch a
             // cell with the new tag.
             v.reloadItemsAtIndexPaths({{0, 2}});
         },
         {{0, 1, 200, 3}, {10, 11}}},
        {"sections",
         [](Model& m, CollectionView& v) {
             m.sections.erase(m.sections.begin());
             m.sections.push_back({20});
             // Deletions use old indexes and insertions new ones. Removing section 0 leaves {10,
             // 11} as the new section 0, so the added section is number 1.
             v.deleteSections({0});
             v.insertSections({1});
         },
         {{10, 11}, {20}}},
        {"mixed",
         [](Model& m, CollectionView& v) {
             m.sections[0] = {1, 300, 3};
             m.sections[1] = {11, 10, 12};
             // In section 0, deleting old items 0 and 2 leaves {1, 3}, and 300 goes in at 1. In
             // section 1, 10 moves to position 1 and 12 is inserted at 2, so the untouched 11
             // falls into the free position 0.
             v.deleteItemsAtIndexPaths({{0, 0}, {0, 2}});
             v.insertItemsAtIndexPaths({{0, 1}, {1, 2}});
             v.moveItemAtIndexPath({1, 0}, {1, 1});
         },
         {{1, 300, 3}, {11, 10, 12}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g(0);
        g.model->sections = {{0, 1, 2, 3}, {10, 11}};
        // At this size the few items of both sections fit on the screen, so a cell can be demanded
        // for every one of them.
        g.layout->setItemSize({200, 100});
        g.view->reloadData();
        g.window->layoutIfNeeded();
        bool completed = false;
        // The update block has run by the time this returns, so the loops below can check the
        // result without a layout pass or any time passing.
        g.view->performBatchUpdates([&] { c.change(*g.model, *g.view); }, [&](bool finished) { completed = finished; });
        for (std::size_t s = 0; s < c.expected.size(); ++s) {
            ASSERT_EQ(g.view->numberOfItemsInSection(long(s)), long(c.expected[s].size()));
            for (std::size_t i = 0; i < c.expected[s].size(); ++i) {
                auto cell = g.view->cellForItemAtIndexPath({long(s), long(i)});
                ASSERT_TRUE(cell) << s << "," << i;
                EXPECT_EQ(cell->tag(), c.expected[s][i]) << s << "," << i;
                EXPECT_EQ(cell->frame(), g.frameOf(long(s), long(i))) << "the model frame is final at once";
            }
        }
        EXPECT_FALSE(completed);
        g.touches.advance(0.29);
        EXPECT_FALSE(completed) << "not before 0.3 s";
        // Together 0.29 and 0.02 make 0.31 s, so the two checks enclose the end of the animation
        // at 0.3 s.
        g.touches.advance(0.02);
        EXPECT_TRUE(completed);
        // Compares actual subviews with visible cells, as a deleted cell left behind after its
        // fade would appear only among the subviews.
        std::size_t subviewCells = 0;
        for (const auto& v : g.view->subviews()) {
            subviewCells += dynamic_cast<CollectionViewCell*>(v.get()) != nullptr;
        }
        EXPECT_EQ(subviewCells, g.view->visibleCells().size()) << "the views that left are gone";
    }

    Grid g(0);
    g.model->sections = {{0, 1, 2}};
    g.view->reloadData();
    g.window->layoutIfNeeded();
    g.model->sections[0].push_back(3);
    // The counts disagree: three items less one deletion is two, but the model now reports four.
    // The view must throw and keep its former state.
    EXPECT_THROW(g.view->performBatchUpdates([&] {
        g.view->deleteItemsAtIndexPaths({{0, 0}});
    }),
                 ns::InternalInconsistencyException);
    // The view answers from the count it held before the update, although the model already has
    // four items.
    EXPECT_EQ(g.view->numberOfItemsInSection(0), 3) << "nothing changed";
    EXPECT_EQ(shownTags(*g.view), (std::vector<long>{0, 1, 2}));
}

namespace {

// The cards of the page browser: one a page wide, 738 points apart, and a flick rests on a card.
class CardLayout : public CollectionViewLayout {
public:
    // The distance between the left edges of neighbouring cards, and the width of the view in the
    // test, so one step turns one page.
    static constexpr double kPitch = 738;
    // Records which of the two offset methods was called. It is mutable because both are const.
    mutable std::vector<std::string> asked;
    // Nothing to prepare: frames follow from the index alone and are worked out on request.
    void prepareLayout() override {}
    Size collectionViewContentSize() const override
    {
        // The height is that of the view, so the cards scroll only sideways.
        return {kPitch * double(collectionView()->numberOfItemsInSection(0)), collectionView()->bounds().height()};
    }
    std::vector<CollectionViewLayoutAttributesPtr> layoutAttributesForElementsInRect(const Rect& r) const override
    {
        std::vector<CollectionViewLayoutAttributesPtr> found;
        for (long i = 0; i < collectionView()->numberOfItemsInSection(0); ++i) {
            auto a = layoutAttributesForItemAtIndexPath({0, i});
            // Only x is compared, since the cards form a single row. A card that just touches the
            // edge of the rect is left out.
            if (a->frame().maxX() > r.minX() && a->frame().minX() < r.maxX()) {
                found.push_back(a);
            }
        }
        return found;
    }
    CollectionViewLayoutAttributesPtr layoutAttributesForItemAtIndexPath(const ns::IndexPath& p) const override
    {
        auto a = CollectionViewLayoutAttributes::layoutAttributesForCellWithIndexPath(p);
        // A card of 698 with 20 on either side fills the pitch of 738, so card 1 spans 758 to
        // 1456.
        a->setFrame(Rect(kPitch * double(p.item) + 20, 40, 698, 600));
        return a;
    }
    Point targetContentOffsetForProposedContentOffset(Point proposed) const override
    {
        asked.push_back("proposed");
        return {std::round(proposed.x / kPitch) * kPitch, proposed.y};
    }
    Point targetContentOffsetForProposedContentOffset(Point proposed, Point velocity) const override
    {
        asked.push_back("with velocity");
        // The page is judged from where the view is now, not from the proposed offset, so a hard
        // flick turns no more pages than a soft one. Lifted at 200, start is 0.27: a positive
        // velocity gives page 1, a negative one page 0.
        const double start = collectionView()->contentOffset().x / kPitch;
        const double page = velocity.x > 0   ? std::floor(start) + 1
                            : velocity.x < 0 ? std::ceil(start) - 1
                                             : std::round(start);
        (void)proposed;
        // The lower limit matters at offset 0, where a negative velocity works out to page -1.
        return {std::max(0.0, page) * kPitch, proposed.y};
    }
};

} // namespace

TEST(CollectionViewTest, ACustomLayoutDecidesWhereAFlickRestsAndIsAskedAfterASwap)
{
    Grid g(10, {0, 0, 738, 700});
    auto cards = std::make_shared<CardLayout>();
    g.view->setCollectionViewLayout(cards, false);
    g.view->reloadData();
    g.window->layoutIfNeeded();
    // Drops whatever the installation of the layout recorded, so only the flick is judged.
    cards->asked.clear();
    EXPECT_EQ(g.view->contentSize().width, 7380);
    // A quick flick to the left: the rate alone would carry it far past the next card.
    g.touches.drag({600, 300}, {400, 300}, 5, 0.1);
    EXPECT_EQ(cards->asked, (std::vector<std::string>{"with velocity"}));
    g.touches.advance(6);
    EXPECT_EQ(g.view->contentOffset().x, 738) << "one card on";
    // At offset 738 the view shows 738 to 1476. Card 0 ends at 718 and card 2 starts at 1496, so
    // neither is in view.
    EXPECT_EQ(shownTags(*g.view), (std::vector<long>{1})) << "only the card in view";

    // A swap back to a flow layout, then to the cards again: the one-argument form places the offset.
    g.view->setContentOffset({900, 0});
    cards->asked.clear();
    auto flow = CollectionViewFlowLayout::create();
    flow->setScrollDirection(CollectionViewScrollDirection::Horizontal);
    g.view->setCollectionViewLayout(flow, false);
    g.view->setCollectionViewLayout(cards, true);
    EXPECT_EQ(cards->asked, (std::vector<std::string>{"proposed"}));
    // Offsets from 369 up to 1107 round to card 1; 900 / 738 is 1.22. The offset is final at once,
    // although the swap is animated.
    EXPECT_EQ(g.view->contentOffset().x, 738);

    // With a completion: at once without animation, on the clock with it; the layout in use reports false.
    std::vector<std::string> done;
    g.view->setCollectionViewLayout(flow, false, [&](bool finished) { done.push_back(finished ? "flow" : "-"); });
    EXPECT_EQ(done, (std::vector<std::string>{"flow"}));
    g.view->setCollectionViewLayout(cards, true, [&](bool) { done.push_back("cards"); });
    // Still one entry: the animated swap has returned, but its completion waits for the clock.
    EXPECT_EQ(done.size(), 1u);
    g.touches.advance(0.5);
    g.view->setCollectionViewLayout(cards, false, [&](bool finished) { done.push_back(finished ? "again" : "-"); });
    // The dash stands for a false argument: asking for the layout already in use still runs the
    // completion, and does so immediately.
    EXPECT_EQ(done, (std::vector<std::string>{"flow", "cards", "-"}));
}

namespace {

// A flow layout that notes, for each bounds change it is asked about, the new offset and the one the
// collection view still has.
class OffsetAskedLayout : public CollectionViewFlowLayout {
public:
    // Hides the inherited create, so that the object made contains the override below.
    static std::shared_ptr<OffsetAskedLayout> create()
    {
        return std::shared_ptr<OffsetAskedLayout>(new OffsetAskedLayout);
    }
    mutable std::vector<std::pair<double, double>> asked;
    bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const override
    {
        // The view's bounds are read during the call itself, as reading them later would give the
        // new offset for both values.
        asked.emplace_back(newBounds.origin.y, collectionView()->bounds().origin.y);
        return CollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(newBounds);
    }
};

} // namespace

TEST(CollectionViewTest, TheLayoutIsAskedAboutNewBoundsWhileTheOldOnesStand)
{
    Grid g(200, {0, 0, 320, 480});
    auto layout = OffsetAskedLayout::create();
    g.view->setCollectionViewLayout(layout, false);
    g.window->layoutIfNeeded();
    layout->asked.clear();
    g.view->setContentOffset({0, 30});
    g.view->setContentOffset({0, 25});
    // The first pair is the move from 0 to 30, the second the move from 30 to 25. Had the bounds
    // been changed before the question, both numbers in a pair would be equal and a layout could
    // not tell what changed.
    EXPECT_EQ(layout->asked, (std::vector<std::pair<double, double>>{{30, 0}, {25, 30}}));
}

TEST(CollectionViewTest, NibsMakeCellsAfterTheirOutletsAreSet)
{
    struct NibCell : CollectionViewCell {
        static std::shared_ptr<NibCell> create()
        {
            auto cell = make<NibCell>();
            cell->setUpCell();
            return cell;
        }
        std::shared_ptr<View> badge;
        // Remembers whether badge was set when awakeFromNib ran; looking at badge afterwards could
        // not reveal the order.
        bool badgeAtAwake = false;
        void awakeFromNib() override { badgeAtAwake = badge != nullptr; }
    };
    Nib::registerNib("BadgeCell", [](ns::Object*) {
        auto cell = NibCell::create();
        // Set after create has returned, so badgeAtAwake becomes true only if awakeFromNib is
        // called later than this factory's assignment.
        cell->badge = View::create();
        return std::vector<std::shared_ptr<ns::Object>>{cell};
    });
    Grid g(0);
    // Takes over the identifier that Grid registered for CountingCell. The Grid starts with no
    // items, so no cell of the old class has been made for it yet.
    g.view->registerNib(Nib::nibWithNibName("BadgeCell", nullptr), "Cell");
    g.model->sections = {{0, 1, 2}};
    g.view->reloadData();
    g.window->layoutIfNeeded();
    // The cast fails for a CountingCell, so it also proves that the later registration won.
    auto cell = std::dynamic_pointer_cast<NibCell>(g.view->cellForItemAtIndexPath({0, 0}));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->badgeAtAwake);
    EXPECT_THROW(Nib::nibWithNibName("NoSuchNib", nullptr), ns::InvalidArgumentException);
}

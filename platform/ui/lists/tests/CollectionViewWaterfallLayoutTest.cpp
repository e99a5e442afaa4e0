/*
 * Checks a waterfall layout by comparing computed frames with sums done by hand. A test fills
 * Sections, which serves as data source and layout delegate, and then calls show, which builds the
 * view and runs the layout pass. After that, item and header read the resulting frames. Since the
 * layout takes its numbers from the model during that pass, the sections must be complete before
 * show is called.
 */
#include "platform/ui/lists/CollectionViewWaterfallLayout.h"

#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

using namespace ui;

namespace {

// Sections of given item sizes, with per-section values the test sets.
class Sections : public CollectionViewDataSource, public CollectionViewDelegateWaterfallLayout {
public:
    // The defaults describe a section of two columns with no gaps, insets, header or footer, so a
    // test states only what it is about.
    struct Section {
        std::vector<Size> sizes;
        long columns = 2;
        double interitem = 0, columnSpacing = 0, headerHeight = 0, footerHeight = 0;
        EdgeInsets inset, headerInset;
        WaterfallItemWidthPolicy policy = WaterfallItemWidthPolicy::ColumnWidth;
    };
    std::vector<Section> sections;

    long numberOfSectionsInCollectionView(CollectionView&) override { return long(sections.size()); }
    long collectionViewNumberOfItemsInSection(CollectionView&, long section) override
    {
        return long(sections[std::size_t(section)].sizes.size());
    }
    std::shared_ptr<CollectionViewCell> collectionViewCellForItemAtIndexPath(CollectionView& view,
                                                                             const ns::IndexPath& path) override
    {
        return view.dequeueReusableCellWithReuseIdentifier("Cell", path);
    }
    std::shared_ptr<CollectionReusableView>
    collectionViewViewForSupplementaryElementOfKind(CollectionView& view, const std::string& kind,
                                                    const ns::IndexPath& path) override
    {
        // The identifier follows the kind, and both must be registered in show. A kind other than
        // the footer falls back to the header's.
        return view.dequeueReusableSupplementaryViewOfKind(
            kind, kind == CollectionElementKindSectionFooter ? "Footer" : "Header", path);
    }
    Size collectionViewLayoutSizeForItemAtIndexPath(CollectionView&, CollectionViewWaterfallLayout&,
                                                    const ns::IndexPath& path) override
    {
        return at(path.section).sizes[std::size_t(path.item)];
    }
    long collectionViewLayoutColumnCountForSection(CollectionView&, CollectionViewWaterfallLayout&, long s) override
    {
        return at(s).columns;
    }
    double collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(CollectionView&, CollectionViewWaterfallLayout&,
                                                                        long s) override
    {
        return at(s).interitem;
    }
    double collectionViewLayoutMinimumColumnSpacingForSectionAtIndex(CollectionView&, CollectionViewWaterfallLayout&,
                                                                     long s) override
    {
        return at(s).columnSpacing;
    }
    EdgeInsets collectionViewLayoutInsetForSectionAtIndex(CollectionView&, CollectionViewWaterfallLayout&,
                                                          long s) override
    {
        return at(s).inset;
    }
    EdgeInsets collectionViewLayoutInsetForHeaderInSection(CollectionView&, CollectionViewWaterfallLayout&,
                                                           long s) override
    {
        return at(s).headerInset;
    }
    double collectionViewLayoutHeightForHeaderInSection(CollectionView&, CollectionViewWaterfallLayout&,
                                                        long s) override
    {
        return at(s).headerHeight;
    }
    double collectionViewLayoutHeightForFooterInSection(CollectionView&, CollectionViewWaterfallLayout&,
                                                        long s) override
    {
        return at(s).footerHeight;
    }
    WaterfallItemWidthPolicy collectionViewLayoutItemWidthPolicyForSectionAtIndex(CollectionView&,
                                                                                  CollectionViewWaterfallLayout&,
                                                                                  long s) override
    {
        return at(s).policy;
    }

private:
    // Performs no range check: a section number must come from the count reported above.
    const Section& at(long section) const { return sections[std::size_t(section)]; }
};

class CollectionViewWaterfallLayoutTest : public ::testing::Test {
protected:
    // Call once the model is filled. The width decides the column widths; the height of 600 only
    // limits what is visible.
    void show(double width)
    {
        view = CollectionView::create({0, 0, width, 600}, layout);
        view->registerClass<CollectionViewCell>("Cell");
        view->registerClassForSupplementaryViewOfKind([] { return CollectionReusableView::create(); },
                                                      CollectionElementKindSectionHeader, "Header");
        view->registerClassForSupplementaryViewOfKind([] { return CollectionReusableView::create(); },
                                                      CollectionElementKindSectionFooter, "Footer");
        // Both roles go to the same model, and before the layout pass, which needs the item counts
        // as well as the sizes and spacings.
        view->setDataSource(model);
        view->setDelegate(model);
        window->addSubview(view);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }
    Rect item(long section, long index) const
    {
        return view->layoutAttributesForItemAtIndexPath({section, index})->frame();
    }
    // Dereferences the attributes directly, so it needs the layout to supply a header element even
    // for a height of 0. Footers differ, and the footer test therefore checks for null first.
    Rect header(long section) const
    {
        return layout->layoutAttributesForSupplementaryViewOfKind(CollectionElementKindSectionHeader, {section, 0})
            ->frame();
    }

    // Declared ahead of the window and view so that it exists before them and outlasts them.
    ui::testing::ApplicationScope app;
    std::shared_ptr<Window> window = Window::create({0, 0, 1024, 768});
    std::shared_ptr<CollectionViewWaterfallLayout> layout = CollectionViewWaterfallLayout::create();
    std::shared_ptr<Sections> model = std::make_shared<Sections>();
    std::shared_ptr<CollectionView> view;
};

TEST_F(CollectionViewWaterfallLayoutTest, EachItemGoesIntoTheShortestColumnOfItsSection)
{
    // 3 columns of 100 in 320 with 10 between them: items of heights 50, 80, 30, 40, 60, 20 (width 100).
    Sections::Section three;
    three.columns = 3;
    three.columnSpacing = 10;
    three.interitem = 5;
    for (double h : {50, 80, 30, 40, 60, 20})
        three.sizes.push_back({100, h});
    // The given widths equal the column width, so scaling leaves the heights as they are. The
    // first three items go from left to right, as equal columns are filled from the left. With the
    // gap of 5 the columns then end at 55, 85 and 35, which sends the fourth item to column 2.
    model->sections = {three};
    show(320);
    EXPECT_DOUBLE_EQ(layout->itemWidthInSectionAtIndex(0), 100);
    const std::vector<Rect> expected = {
        {0, 0, 100, 50},    // column 0
        {110, 0, 100, 80},  // column 1
        {220, 0, 100, 30},  // column 2
        {220, 35, 100, 40}, // column 2 ends at 35, the shortest
        {0, 55, 100, 60},   // column 0 at 55; column 1 at 85 and 2 at 80
        {220, 80, 100, 20}, // column 2 at 80 beats column 1 at 85
    };
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(item(0, long(i)), expected[i]) << i;
    // Column 0 holds 50 + 5 + 60 = 115. Its running end is 120, but the gap after a last item is
    // not part of the content.
    EXPECT_DOUBLE_EQ(layout->collectionViewContentSize().height, 115) << "the longest column, less its last gap";
}

TEST_F(CollectionViewWaterfallLayoutTest, PoliciesHeadersAndInsetsTable)
{
    // Section 0: policy 0 in 2 columns of 145 (300 - 2 * 5 insets, 10 between): sizes scale to the width.
    Sections::Section scaled;
    scaled.columns = 2;
    scaled.columnSpacing = 10;
    scaled.inset = {4, 5, 6, 5};
    scaled.headerHeight = 20;
    scaled.headerInset = {30, 7, 10, 8};
    scaled.sizes = {{100, 100}, {300, 200}, {290, 101}};
    // Section 1: policy 1 keeps the given sizes; no header.
    Sections::Section given;
    given.columns = 1;
    given.policy = WaterfallItemWidthPolicy::GivenSize;
    given.interitem = 3;
    given.sizes = {{202, 84}, {50, 10}};
    // Section 2: empty, with a header of height 0.
    Sections::Section empty;
    empty.headerInset = {23, 0, 10, 0};
    model->sections = {scaled, given, empty};
    show(310);

    // The header inset runs top, left, bottom, right: x is 7, y is 30, and the width loses 7 + 8.
    // The section's own inset plays no part in it.
    EXPECT_EQ(header(0), (Rect{7, 30, 310 - 15, 20}));
    const double top0 = 30 + 20 + 10 + 4; // header inset, header, header bottom inset, section top inset
    EXPECT_DOUBLE_EQ(layout->itemWidthInSectionAtIndex(0), 145);
    // A square of 100 scales to 145 by 145, keeping its proportions.
    EXPECT_EQ(item(0, 0), (Rect{5, top0, 145, 145}));
    EXPECT_EQ(item(0, 1), (Rect{160, top0, 145, 96})) << "145 * 200 / 300 = 96.67, rounded down";
    // After the first two items column 0 ends at 145 and column 1 at 96, so the third item goes to
    // column 1, directly below since the gap is 0.
    EXPECT_EQ(item(0, 2), (Rect{160, top0 + 96, 145, 50})) << "145 * 101 / 290 = 50.5, rounded down";
    const double end0 = top0 + 146 + 6; // column 1 reaches 146; bottom inset 6
    // end0 is 64 + 146 + 6 = 216. A header without height still has a frame here and takes no
    // room.
    EXPECT_EQ(header(1), (Rect{0, end0, 310, 0}));
    // Keeps its width of 202 though the single column is 310 wide; the column width would have
    // scaled it.
    EXPECT_EQ(item(1, 0), (Rect{0, end0, 202, 84}));
    EXPECT_EQ(item(1, 1), (Rect{0, end0 + 87, 50, 10}));
    // Heights of 84 and 10 with the gap of 3 between them make 97.
    const double end1 = end0 + 97;
    EXPECT_EQ(header(2), (Rect{0, end1 + 23, 310, 0}));
    // An empty section still takes the 23 above and 10 below its header, 33 in all.
    EXPECT_DOUBLE_EQ(layout->collectionViewContentSize().height, end1 + 33);

    // A wider view lays out again.
    EXPECT_TRUE(layout->shouldInvalidateLayoutForBoundsChange({0, 0, 400, 600}));
    // Columns depend on the width only, so a change from 600 to 900 in height keeps the layout.
    EXPECT_FALSE(layout->shouldInvalidateLayoutForBoundsChange({0, 0, 310, 900}));
}

TEST_F(CollectionViewWaterfallLayoutTest, EachSectionsFooterSpansTheWidthBelowItsBottomInset)
{
    // Section 0: items 40 and 60 high in two columns, a bottom inset of 6, a footer of 42. Section 1: no footer.
    // Section 2: a header after an empty section, and a footer of 30.
    Sections::Section first;
    first.sizes = {{100, 40}, {100, 60}};
    // Leaves 220 - 20 = 200 points, two columns of 100, so the items keep their heights of 40 and
    // 60. The section then ends at 60 + 6 = 66.
    first.inset = {0, 10, 6, 10};
    first.footerHeight = 42;
    Sections::Section bare;
    bare.sizes = {{100, 20}};
    Sections::Section last;
    last.headerHeight = 15;
    last.footerHeight = 30;
    model->sections = {first, bare, last};
    show(220);

    // Returns the attributes themselves, not a frame, so that a missing footer can be tested as
    // null.
    const auto footer = [&](long section) {
        return layout->layoutAttributesForSupplementaryViewOfKind(CollectionElementKindSectionFooter, {section, 0});
    };
    ASSERT_TRUE(footer(0));
    // The side insets of 10 narrow the items but not the footer, which covers the full 220.
    EXPECT_EQ(footer(0)->frame(), (Rect{0, 66, 220, 42})) << "under the taller column and the bottom inset";
    EXPECT_EQ(footer(0)->representedElementKind(), CollectionElementKindSectionFooter);
    EXPECT_EQ(item(1, 0).minY(), 108) << "the next section starts below the footer";
    EXPECT_FALSE(footer(1)) << "a footer of no height is no element";
    // Two columns of 110 enlarge the item of 100 by 20 to a height of 110 * 20 / 100 = 22.
    EXPECT_EQ(header(2), (Rect{0, 108 + 22, 220, 15})) << "the bare section's one item is 22 high";
    // With no items, the footer follows straight after the header: 130 + 15 = 145.
    EXPECT_EQ(footer(2)->frame(), (Rect{0, 145, 220, 30}));
    EXPECT_DOUBLE_EQ(layout->collectionViewContentSize().height, 175);

    // The visible elements hold the two footers, and the view shows a footer view for each.
    std::vector<long> footers;
    // The rect is taller than the content of 175, so a footer missing from the result was not cut
    // off by the rect.
    for (const auto& attributes : layout->layoutAttributesForElementsInRect({0, 0, 220, 600}))
        if (attributes->representedElementKind() == CollectionElementKindSectionFooter)
            footers.push_back(attributes->indexPath().section);
    EXPECT_EQ(footers, (std::vector<long>{0, 2}));
    EXPECT_FALSE(layout->layoutAttributesForSupplementaryViewOfKind("other", {0, 0}));
    long shown = 0;
    // Headers and footers are created as the same class, so the reuse identifier is what tells
    // them apart.
    for (const auto& subview : view->subviews())
        if (auto reusable = std::dynamic_pointer_cast<CollectionReusableView>(subview))
            shown += reusable->reuseIdentifier() == "Footer";
    EXPECT_EQ(shown, 2);
}

} // namespace

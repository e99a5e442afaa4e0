// 1000 items in six sections on the waterfall layout (each item into its section's shortest column), against a
// one-pass row layout of the same sizes written here, in the same run. The target is at most 1.5 times the rows.
#include "platform/ui/lists/CollectionViewWaterfallLayout.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr long kSections = 6;
constexpr long kPerSection = 1000 / kSections + 1;
constexpr double kWidth = 1024;

ui::Size sizeOf(long section, long item)
{
    return {100.0 + double((item * 37 + section * 11) % 200), 80.0 + double((item * 53 + section * 7) % 300)};
}

class Items : public ui::CollectionViewDataSource, public ui::CollectionViewDelegateWaterfallLayout {
public:
    long numberOfSectionsInCollectionView(ui::CollectionView&) override { return kSections; }
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long) override { return kPerSection; }
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView&,
                                                                                 const ns::IndexPath&) override
    {
        return nullptr;
    }
    // Not inlined into the rows: the compiler sees that only this delegate exists here and would fold its
    // answers into the row loop, which the layout, built apart, asks through the delegate as any screen would.
    [[gnu::noinline]] ui::Size collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&,
                                                                          ui::CollectionViewWaterfallLayout&,
                                                                          const ns::IndexPath& path) override
    {
        return sizeOf(path.section, path.item);
    }
    long collectionViewLayoutColumnCountForSection(ui::CollectionView&, ui::CollectionViewWaterfallLayout&,
                                                   long section) override
    {
        return 2 + section;
    }
};

struct Fixture {
    Fixture()
    {
        layout = ui::CollectionViewWaterfallLayout::create();
        view = ui::CollectionView::create({0, 0, kWidth, 768}, layout);
        view->setDataSource(items);
        view->setDelegate(items);
        view->reloadData();
    }
    std::shared_ptr<Items> items = std::make_shared<Items>();
    std::shared_ptr<ui::CollectionViewWaterfallLayout> layout;
    std::shared_ptr<ui::CollectionView> view;
};

Fixture& fixture()
{
    static Fixture made;
    return made;
}

void BM_WaterfallLayout(benchmark::State& state)
{
    auto& f = fixture();
    for (auto _ : state) {
        f.layout->prepareLayout();
        benchmark::DoNotOptimize(f.layout->collectionViewContentSize());
    }
}

// The same sizes placed in rows of the section's column count, each scaled to the column width: the frames
// kept in one list, as a layout keeps them. The sizes come as the layout gets them, from the collection view's
// delegate found once a pass, so that neither side can inline the answers.
void BM_RowLayout(benchmark::State& state)
{
    auto& f = fixture();
    std::vector<ui::Rect> frames;
    for (auto _ : state) {
        auto held = f.view->collectionDelegate();
        auto* delegate = dynamic_cast<ui::CollectionViewDelegateWaterfallLayout*>(held.get());
        frames.clear();
        frames.reserve(std::size_t(kSections * kPerSection));
        double top = 0;
        for (long section = 0; section < kSections; ++section) {
            const long columns = delegate->collectionViewLayoutColumnCountForSection(*f.view, *f.layout, section);
            const double column = std::floor((kWidth - double(columns - 1) * 10) / double(columns));
            double rowHeight = 0;
            for (long item = 0; item < kPerSection; ++item) {
                const long at = item % columns;
                if (at == 0) {
                    top += rowHeight;
                    rowHeight = 0;
                }
                const ui::Size given =
                    delegate->collectionViewLayoutSizeForItemAtIndexPath(*f.view, *f.layout, {section, item});
                const double height = std::floor(given.height * column / given.width);
                frames.push_back({double(at) * (column + 10), top, column, height});
                rowHeight = std::max(rowHeight, height + 10);
            }
            top += rowHeight;
        }
        benchmark::DoNotOptimize(frames.data());
    }
}

} // namespace

BENCHMARK(BM_WaterfallLayout)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RowLayout)->Repetitions(9)->ReportAggregatesOnly(true);

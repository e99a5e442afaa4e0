// One frame of a scrolling list: a thousand-row table moved a fixed step (offset, layout with reuse) and the
// 1024 x 768 window composited at scale 2, as a ratio to one full-window blit on the GPU target.
#include "platform/ca/Compositor.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"

#include "bench/platform/full_surface_blit.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

// Supplies the same 1000 rows for whichever section is asked about. Cells come from the table's
// reuse pool first, and a new one is built only when the pool has none to give.
class ThousandRows : public ui::TableViewDataSource {
public:
    long tableViewNumberOfRowsInSection(ui::TableView&, long) override { return 1000; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override
    {
        auto cell = table.dequeueReusableCellWithIdentifier("Row");
        if (!cell) {
            cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "Row");
            cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        }
        // Set for reused cells too, since they still carry the text of the row they showed before.
        // The accessory is the same for all rows, so it is set once, at creation.
        cell->textLabel()->setText("Row " + std::to_string(path.row()));
        return cell;
    }
};

void BM_TableScrollFrame(benchmark::State& state)
{
    GLSurface surface;
    // Checked before any window is built, so a machine without a GL context reports a skipped run.
    if (!surface.ready()) {
        state.SkipWithError("no GL context");
        return;
    }

    ui::testing::ApplicationScope scope;
    auto window = ui::Window::create({0, 0, 1024, 768});
    window->setBackgroundColor(ui::Color{1, 1, 1, 1});
    auto table = ui::TableView::create({0, 0, 1024, 768});
    auto rows = std::make_shared<ThousandRows>();
    table->setDataSource(rows);
    window->addSubview(table);
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    // Draws one frame before the loop, so the cost of the first layout and first drawing stays out
    // of the samples.
    benchmark::DoNotOptimize(ca::Compositor::renderImage(*window->layer(), 2));

    const double step = double(state.range(0));
    const double end = table->maximumContentOffset().y;
    double y = 0;
    std::vector<double> frames;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Returns to the top when the next step would pass the end: with step 40 and y 10 points
        // short of the end, the next offset is 0. That one frame jumps the whole list.
        y = y + step > end ? 0 : y + step;
        table->setContentOffset({0, y});
        window->layoutIfNeeded();
        auto picture = ca::Compositor::renderImage(*window->layer(), 2);
        benchmark::DoNotOptimize(picture);
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(frames.begin(), frames.end());
    // Takes the median, so the rare frame that jumps to the top does not weigh on the result. An
    // even count takes the upper of the two middle samples: index 2 of 4.
    const double frame = frames.empty() ? 0 : frames[frames.size() / 2];
    const double blitMs = surface.blit().medianMilliseconds();
    state.counters["frame_ms"] = frame;
    state.counters["blit_ms"] = blitMs;
    state.counters["ratio_to_blit"] = blitMs > 0 ? frame / blitMs : 0;
    // A flag, 1 when the median frame takes less than about 16.67 ms.
    state.counters["under_60Hz"] = frame < 1000.0 / 60 ? 1 : 0;
}
// A step of 40 points is one wheel notch.
BENCHMARK(BM_TableScrollFrame)->Arg(40)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

} // namespace

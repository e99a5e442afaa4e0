// 84 pages of 12 rows into the kit's paged list through didLoad (table mode reloads the whole table after each
// page, as the list does), against a plain table view given the same rows and a reloadData after each page, in
// paired rounds; "ratio" is the list's time over the plain table's.
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/kit/lists/GXNetworkTableController.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPages = 84;
constexpr int kPerPage = 12;

class Row : public GXTableItem {
public:
    explicit Row(std::string title) : title(std::move(title)) {}
    std::string title;
};

std::vector<GXRowObject> pageRows(int number)
{
    std::vector<GXRowObject> rows;
    for (int i = 0; i < kPerPage; ++i) {
        // Page numbers start at 1 here, so page 1 holds "Project 12" to "Project 23" and page 84
        // ends with "Project 1019". Both sides of the comparison build their rows through this
        // function, which puts the same allocation cost in each time.
        rows.push_back(std::make_shared<Row>("Project " + std::to_string(number * kPerPage + i)));
    }
    return rows;
}

std::shared_ptr<ui::TableViewCell> cellFor(ui::TableView& table, const GXRowObject& row)
{
    auto cell = table.dequeueReusableCellWithIdentifier("Row");
    if (!cell) {
        cell = ui::TableViewCell::create(ui::TableViewCellStyle::Default, "Row");
    }
    // The cast is unchecked: every object given to either table must be a Row, which holds because
    // pageRows is the one source of rows. The text is set on a reused cell too, since that cell
    // still carries the title of its earlier row.
    cell->textLabel()->setText(static_cast<Row&>(*row).title);
    return cell;
}

// Each fetch answers at once with the next page, as a reply on the main queue would.
class LocalList : public GXNetworkTableController {
public:
    static std::shared_ptr<LocalList> create() { return make<LocalList>(GXListMode::Table); }
    void fetchWithCompletion(VoruzaPublishCompletion completion) override
    {
        auto response = VoruzaPublishNetworkResponse::responseWithSuccess(true, ns::Value(1), nullptr, {}, nullptr);
        completion(response);
        auto rows = pageRows(int(page()));
        // The flag goes up on page 84 and is set, like the new rows, before didLoad, so the reload
        // made there already sees the grown list and the final state.
        setHitLastPage(page() >= kPages);
        items().insert(items().end(), rows.begin(), rows.end());
        didLoad();
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override
    {
        return cellFor(table, objectAtIndexPath(path));
    }

protected:
    friend class ui::ViewController;
    using GXNetworkTableController::GXNetworkTableController;
};

class Plain : public ui::TableViewDataSource {
public:
    std::vector<GXRowObject> rows;
    long tableViewNumberOfRowsInSection(ui::TableView&, long) override { return long(rows.size()); }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override
    {
        // The index is not checked against the vector. It stays in range because the row count
        // above comes from the same vector and each append is followed by reloadData.
        return cellFor(table, rows[std::size_t(path.row())]);
    }
};

void pagedListPair(benchmark::State& state)
{
    ui::testing::ApplicationScope scope;
    auto window = ui::Window::create({0, 0, 320, 480});
    window->makeKeyAndVisible();
    double ours = 0, peer = 0;
    for (auto _ : state) {
        auto list = LocalList::create();
        list->setAutoloading(false);
        list->setInfiniteScrollEnabled(true);
        window->setRootViewController(list);
        auto plain = std::make_shared<Plain>();
        auto table = ui::TableView::create({0, 0, 320, 480});
        table->setDataSource(plain);
        window->addSubview(table);

        const auto t0 = std::chrono::steady_clock::now();
        list->load();
        // load() brings page 1, so 83 calls of loadMore() follow. Since fetchWithCompletion
        // answers before it returns, no waiting is needed between them.
        for (int p = 2; p <= kPages; ++p) {
            list->loadMore();
        }
        const auto t1 = std::chrono::steady_clock::now();
        for (int p = 1; p <= kPages; ++p) {
            // Rows are made inside the timed part because the list's own fetch makes them there as
            // well.
            auto rows = pageRows(p);
            plain->rows.insert(plain->rows.end(), rows.begin(), rows.end());
            table->reloadData();
        }
        const auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        peer += std::chrono::duration<double>(t2 - t1).count();
        // Both sides must end with 84 * 12 = 1008 rows; a page lost on either would make the ratio
        // compare unequal work.
        if (list->items().size() != std::size_t(kPages * kPerPage) || plain->rows.size() != list->items().size()) {
            state.SkipWithError("the pages did not all arrive");
            break;
        }
        table->removeFromSuperview();
        window->setRootViewController(nullptr);
    }
    // This divides the summed times, so longer rounds weigh more: rounds of 30 against 20 ms and
    // 50 against 40 ms give 80 / 60, about 1.33.
    state.counters["ratio"] = ours / peer;
    state.counters["list_ms"] = 1e3 * ours / double(state.iterations());
    state.counters["plain_ms"] = 1e3 * peer / double(state.iterations());
}

} // namespace

BENCHMARK(pagedListPair)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A jump load of 1,000 comments into the project viewer (the whole thread in one page from the loopback portfolio
// server), then its table scrolled from top to bottom a screen at a time, against a plain table view given the same
// comment items, the same cells and their heights computed beforehand, scrolled the same way, in one run; "ratio" is
// the viewer's scroll over the plain table's. The viewer's load itself is reported apart as load_ms.
#include "model/auth/testing/VoruzaAuthDouble.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/files/UserDefaults.h"
#include "platform/foundation/testing/ConfigurationFile.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/testing/PortfolioServer.h"
#include "publish/testing/PublishDoubles.h"
#include "publish/viewers/GXProjectCommentsTableItem.h"
#include "publish/viewers/VoruzaPublishProjectDisplayViewController.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kComments = 1000;

// The thread's texts with short author records, so the whole reply stays within what the client keeps of a page.
std::string thread()
{
    std::string body = R"({"comments":[)";
    for (int n = 1; n <= kComments; ++n) {
        std::string text;
        for (char c : publish_testing::PortfolioServer::threadCommentText(4, n))
            text += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        body += std::string(n > 1 ? "," : "") + R"({"id":)" + std::to_string(4000 + n) + R"(,"comment":")" + text +
                R"(","created_on":)" + std::to_string(1700000000 + n * 60) + R"(,"user":{"id":)" +
                std::to_string(10 + n % 13) + R"(,"username":"reader)" + std::to_string(n % 13) + R"("}})";
    }
    return body + "]}";
}

// The same items in a plain table: the comment cells, heights computed once beforehand.
class Plain : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    std::vector<GXRowObject> rows;
    std::vector<double> heights;
    long tableViewNumberOfRowsInSection(ui::TableView&, long) override { return long(rows.size()); }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override
    {
        auto cell = std::dynamic_pointer_cast<GXProjectCommentsTableItemCell>(
            table.dequeueReusableCellWithIdentifier("GXProjectCommentsTableItemCell"));
        if (!cell)
            cell = GXProjectCommentsTableItemCell::create(ui::TableViewCellStyle::Default,
                                                          "GXProjectCommentsTableItemCell");
        cell->setObject(rows[std::size_t(path.row())]);
        return cell;
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath& path) override
    {
        return heights[std::size_t(path.row())];
    }
};

// From the top to the bottom of the content, a screen at a time, each step laid out.
double scrollThrough(ui::TableView& table, ui::Window& window)
{
    const auto t0 = std::chrono::steady_clock::now();
    const double end = table.contentSize().height - table.bounds().height();
    for (double y = 0; y <= end; y += table.bounds().height() * 0.5) {
        table.setContentOffset({0, y});
        window.layoutIfNeeded();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void commentThreadPair(benchmark::State& state)
{
    char pattern[] = "/tmp/pelloc-bench-thread-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    ns::testing::FileRoots::use(dir);
    ns::UserDefaults::resetStandardUserDefaults();
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    ui::testing::ApplicationScope scope;
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Phone);
    ui::Screen::mainScreen()->setBounds({0, 0, 320, 568});
    auto window = ui::Window::create({0, 0, 320, 568});
    window->makeKeyAndVisible();
    publish_testing::PortfolioServer server;
    ns::testing::ConfigurationFile::use(server.writeSettings());
    (void)VoruzaPublishAPIClient::installShared(); // the shared client's answer only says it was installed
    auto auth = std::make_shared<voruza::testing::VoruzaAuthDouble>();
    VoruzaUXAuthManager::setSharedManager(auth);
    publish_testing::setOnline(true);
    server.script("GET", "/v2/projects/4/comments", {200, thread()});
    double ours = 0, peer = 0, load = 0;
    for (auto _ : state) {
        const auto l0 = std::chrono::steady_clock::now();
        auto screen = VoruzaPublishProjectDisplayViewController::createWithProjectId(ns::Value(4));
        screen->setJumpToCommentOnLoadId(ns::Value(4001));
        screen->view()->setFrame(window->bounds());
        window->setRootViewController(screen);
        if (!ns::testing::runMainUntil([&] { return screen->items().size() == std::size_t(kComments); })) {
            state.SkipWithError(("the thread did not arrive: " + std::to_string(screen->items().size()) +
                                 " rows, project " + (screen->project() ? "in" : "missing"))
                                    .c_str());
            break;
        }
        scope.advance(1);
        load += std::chrono::duration<double>(std::chrono::steady_clock::now() - l0).count();
        auto table = screen->tableView();
        table->setContentOffset({0, 0});
        window->layoutIfNeeded();
        ours += scrollThrough(*table, *window);

        auto plain = std::make_shared<Plain>();
        plain->rows = screen->items();
        for (const auto& row : plain->rows) {
            auto item = std::static_pointer_cast<GXProjectCommentsTableItem>(row);
            item->commentHMargin = screen->commentHMargin();
            plain->heights.push_back(GXProjectCommentsTableItemCell::tableViewRowHeightForObject(*table, row));
        }
        auto other = ui::TableView::create(table->frame());
        other->setDataSource(plain);
        other->setDelegate(plain);
        other->setTableHeaderView(ui::View::create({0, 0, 320, table->tableHeaderView()->frame().height()}));
        window->setRootViewController(nullptr);
        window->addSubview(other);
        window->layoutIfNeeded();
        peer += scrollThrough(*other, *window);
        other->removeFromSuperview();
    }
    state.counters["ratio"] = ours / peer;
    state.counters["viewer_ms"] = 1e3 * ours / double(state.iterations());
    state.counters["plain_ms"] = 1e3 * peer / double(state.iterations());
    state.counters["load_ms"] = 1e3 * load / double(state.iterations());
    VoruzaUXAuthManager::setSharedManager(nullptr);
    ns::testing::ConfigurationFile::use("");
    (void)ns::testing::removeTree(dir); // a folder left behind only costs space
}

} // namespace

BENCHMARK(commentThreadPair)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

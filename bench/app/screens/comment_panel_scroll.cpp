// A project's thread of 1,000 comments (one page from the loopback portfolio server) in the comment panel, its rows
// scrolled from top to bottom half a screen at a time, against a plain collection view on a flow layout given the
// same comment cells with the same assets and their sizes computed beforehand, scrolled the same way, in one run;
// "ratio" is the panel's scroll over the plain view's.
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
#include "platform/ui/kernel/ViewController.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/CollectionViewFlowLayout.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/base/content/VoruzaPublishAPIClient.h"
#include "publish/base/parts/VoruzaPublishComment.h"
#include "publish/base/testing/PortfolioServer.h"
#include "publish/comments/VoruzaPublishCommentsConstants.h"
#include "publish/comments/VoruzaPublishImageCache.h"
#include "publish/comments/panel/VoruzaPublishCommentCells.h"
#include "publish/comments/panel/VoruzaPublishCommentPanel.h"
#include "publish/testing/PublishDoubles.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both the length of the scripted thread and the row count the benchmark waits for, so the two
// can't drift apart.
constexpr int kComments = 1000;

std::string thread()
{
    // Comment n gets id 4000 + n and a time n minutes after a fixed start, and its author is one
    // of 13 readers by n % 13. Comments 1 and 14 both come from user 11, "reader1".
    std::string body = R"({"comments":[)";
    for (int n = 1; n <= kComments; ++n) {
        std::string text;
        // Quotes and backslashes get a backslash in front, since either would break the JSON
        // string. Nothing else is escaped, so the texts must hold no control characters.
        for (char c : publish_testing::PortfolioServer::threadCommentText(4, n))
            text += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        // The comma goes before each comment but the first, so the array has no trailing comma.
        body += std::string(n > 1 ? "," : "") + R"({"id":)" + std::to_string(4000 + n) + R"(,"comment":")" + text +
                R"(","created_on":)" + std::to_string(1700000000 + n * 60) + R"(,"user":{"id":)" +
                std::to_string(10 + n % 13) + R"(,"username":"reader)" + std::to_string(n % 13) + R"("}})";
    }
    return body + "]}";
}

// The same comments in a plain collection view: the panel's comment cells, sizes computed once beforehand.
class Plain : public ui::CollectionViewDataSource, public ui::CollectionViewDelegateFlowLayout {
public:
    // The two lists run in parallel: sizes[i] belongs to assets[i]. Both have to be filled before
    // the view is laid out, since the methods below index them without a check.
    VoruzaPublishCommentPanelInternalDelegate::CommentAssets assets;
    std::vector<ui::Size> sizes;
    long collectionViewNumberOfItemsInSection(ui::CollectionView&, long) override { return long(assets.size()); }
    std::shared_ptr<ui::CollectionViewCell> collectionViewCellForItemAtIndexPath(ui::CollectionView& view,
                                                                                 const ns::IndexPath& path) override
    {
        // The cast holds because the only maker registered under this identifier builds this cell
        // class.
        auto cell = std::static_pointer_cast<VoruzaPublishCommentCell>(
            view.dequeueReusableCellWithReuseIdentifier(VoruzaPublishCommentCell::identifier(), path));
        cell->setAsset(assets[std::size_t(path.item)]);
        return cell;
    }
    std::optional<ui::Size> collectionViewLayoutSizeForItemAtIndexPath(ui::CollectionView&, ui::CollectionViewLayout&,
                                                                       const ns::IndexPath& path) override
    {
        // A plain lookup, so no text is measured while this view scrolls.
        return sizes[std::size_t(path.item)];
    }
};

double scrollThrough(ui::CollectionView& view, ui::Window& window)
{
    const auto t0 = std::chrono::steady_clock::now();
    // The offset at which the last row meets the bottom edge. Content shorter than the view makes
    // it negative, and the loop then doesn't run.
    const double end = view.contentSize().height - view.bounds().height();
    // With a view 600 high and content of 3000, the end is 2400 and the stops are 0, 300 and so on
    // to 2400, nine in all. When the end isn't a multiple of the step, the last stop falls less
    // than half a screen short of it.
    for (double y = 0; y <= end; y += view.bounds().height() * 0.5) {
        view.setContentOffset({0, y});
        // Layout is forced at each stop, so the work of bringing in the new rows falls inside the
        // timed span.
        window.layoutIfNeeded();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Overrides nothing, so the interface's own defaults answer whatever the panel asks of its host.
struct PanelBenchHost : VoruzaPublishCommentPanelDelegate {};

void commentPanelPair(benchmark::State& state)
{
    char pattern[] = "/tmp/pelloc-bench-panel-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    ns::testing::FileRoots::use(dir);
    ns::UserDefaults::resetStandardUserDefaults();
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    ui::testing::ApplicationScope scope;
    ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
    ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
    auto window = ui::Window::create({0, 0, 1024, 768});
    auto root = ui::ViewController::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    publish_testing::PortfolioServer server;
    ns::testing::ConfigurationFile::use(server.writeSettings());
    (void)VoruzaPublishAPIClient::installShared(); // the shared client's answer only says it was installed
    auto auth = std::make_shared<voruza::testing::VoruzaAuthDouble>();
    VoruzaUXAuthManager::setSharedManager(auth);
    publish_testing::setOnline(true);
    // Scripted before any panel exists. The 4 in the path is the project id the panel is made with
    // below.
    server.script("GET", "/v2/projects/4/comments", {200, thread()});
    auto host = std::make_shared<PanelBenchHost>();
    // Only the two scrolls add to these sums. The benchmark's own time also covers loading the
    // thread and building both views, so the counters set at the end are the figures to compare.
    double ours = 0, peer = 0;
    for (auto _ : state) {
        auto panel = VoruzaPublishCommentPanel::initWithProjectId(ns::Value(4), host);
        panel->presentPanel({600, 10, 44, 44}, root->view(), 1, false);
        auto& rows = *panel->commentPanel()->collectionView();
        // Scrolling waits until section 1 holds the whole thread; started sooner, it would time a
        // shorter list.
        if (!ns::testing::runMainUntil(
                [&] { return rows.numberOfSections() == 2 && rows.numberOfItemsInSection(1) == kComments; })) {
            // SkipWithError only marks the run as failed; it doesn't leave the loop, so the break
            // is needed.
            state.SkipWithError("the thread did not arrive");
            break;
        }
        // Goes back to the top and lays out the first screen off the clock, so the timed scroll
        // starts from a settled view.
        rows.setContentOffset({0, 0});
        window->layoutIfNeeded();
        ours += scrollThrough(rows, *window);

        auto plain = std::make_shared<Plain>();
        // Taken while the panel is still up; the plain view then works from a list of its own.
        plain->assets = *panel->commentPanelDelegate()->commentAssets();
        // One size per asset, in the same order. The heights are measured here, off the clock,
        // with the cell's own height function.
        for (const auto& asset : plain->assets)
            plain->sizes.push_back({VoruzaPublishCommentsConstants::panelWidth(),
                                    VoruzaPublishCommentCell::heightForComment(asset->comment()->body)});
        auto layout = ui::CollectionViewFlowLayout::create();
        // With no gap between lines, the content height is just the sum of the sizes computed
        // above.
        layout->setMinimumLineSpacing(0);
        // The frame is that of the panel's rows in the window, so both views scroll by the same
        // half screen. It has to be worked out before the panel is dismissed below.
        auto other = ui::CollectionView::create(rows.convertRectToView(rows.bounds(), nullptr), layout);
        const double w = VoruzaPublishCommentsConstants::panelWidth();
        other->registerClass(ui::CollectionView::CellMaker([w] {
                                 return VoruzaPublishCommentCell::create({0, 0, w, 100});
                             }),
                             VoruzaPublishCommentCell::identifier());
        // Both links are weak, so the local pointer is what keeps the data source alive through
        // the scroll.
        other->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(plain));
        other->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(plain));
        // The panel goes before the plain view comes in, so the window's layout passes in the
        // second scroll don't include the panel.
        panel->dismissPanelAnimated(false);
        window->addSubview(other);
        // The first layout is kept off the clock here too, as it was for the panel.
        window->layoutIfNeeded();
        peer += scrollThrough(*other, *window);
        other->removeFromSuperview();
        // Requests still waiting after the two scrolls are dropped, so they don't run on into a
        // later repetition.
        VoruzaPublishImageCache::instance().flushAllPendingRequests();
        (void)ns::testing::runMainUntil([] { return true; });
    }
    // Above 1 the panel is the slower: 0.30 s against 0.20 s gives 1.5.
    state.counters["ratio"] = ours / peer;
    // Seconds turned into milliseconds for one pass of the loop.
    state.counters["panel_ms"] = 1e3 * ours / double(state.iterations());
    state.counters["plain_ms"] = 1e3 * peer / double(state.iterations());
    // Each repetition runs the whole function again and installs its own double, so this one is
    // taken out first.
    VoruzaUXAuthManager::setSharedManager(nullptr);
    ns::testing::ConfigurationFile::use("");
    (void)ns::testing::removeTree(dir); // a folder left behind only costs space
}

} // namespace

// One pass per repetition, five times over, each with a new folder, server and window. Only
// aggregates such as the mean and the median are printed, and they cover the counters as well as
// the time.
BENCHMARK(commentPanelPair)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);

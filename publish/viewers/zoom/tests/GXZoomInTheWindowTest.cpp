// Zoomable covers in the program's real window on a private X server, against the portfolio network on the
// loopback address, used with the mouse through xdotool: a click on a loaded gallery cover opens the pager,
// Ctrl with the wheel zooms its page, a drag turns to the next cover and a click closes the full screen.
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/Text.h"
#include "platform/host/testing/HostOnXvfb.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/testing/PortfolioServer.h"
#include "publish/kit/GXGalleryTableItem.h"
#include "publish/kit/GXGalleryTableItemCell.h"
#include "publish/kit/GXTableViewController.h"
#include "publish/viewers/zoom/GXImagesViewController.h"
#include "publish/viewers/zoom/GXZoomableImageView.h"
#include "publish/viewers/zoom/GXZoomedImageViewController.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int kRows = 6;

// A gallery list whose covers page through all the rows' covers when one opens.
class GalleryScreen : public GXTableViewController, public GXZoomableImageViewDataSource {
public:
    static std::shared_ptr<GalleryScreen> create(publish_testing::PortfolioServer& server)
    {
        auto screen = make<GalleryScreen>();
        screen->server = &server;
        return screen;
    }
    void viewDidLoad() override
    {
        GXTableViewController::viewDidLoad();
        view()->setBackgroundColor(cg::Color{1, 1, 1, 1});
    }
    void load() override
    {
        GXTableViewController::load();
        std::vector<GXRowObject> rows;
        for (long id = 1; id <= kRows; ++id) {
            auto project = std::make_shared<VoruzaPublishProject>();
            project->projectId = ns::Value(id);
            rows.push_back(GXGalleryTableItem::itemWithContentObject(project));
        }
        items().push_back(GXTableSection::create(std::move(rows)));
        setSections(std::vector<ns::Value>{ns::Value("Gallery")});
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override
    {
        auto cell =
            std::dynamic_pointer_cast<GXGalleryTableItemCell>(table.dequeueReusableCellWithIdentifier("gallery"));
        if (!cell) {
            cell = GXGalleryTableItemCell::create(ui::TableViewCellStyle::Default, "gallery");
            cell->setCellPadding({8, 12, 8, 12});
            cell->setCoverImageRect({0, 0, 136, 96});
        }
        cell->setObject(std::dynamic_pointer_cast<GXGalleryTableItem>(objectAtIndexPath(path)));
        const long id = path.row() + 1;
        cell->titleLabel()->setText("Project " + std::to_string(id));
        cell->coverImageView()->setUrlPath(server->coverURL(id, 202));
        if (auto zoomable = std::dynamic_pointer_cast<GXZoomableImageView>(cell->coverImageView())) {
            zoomable->setZoomDataSource(std::static_pointer_cast<GalleryScreen>(shared_from_this()));
            // The gallery cell's cover ignores touches; this list lets its covers take them.
            zoomable->setUserInteractionEnabled(true);
        }
        return cell;
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override
    {
        return 112;
    }
    std::optional<std::vector<std::string>> imageUrls() override
    {
        std::vector<std::string> urls;
        for (long id = 1; id <= kRows; ++id) {
            urls.push_back(server->coverURL(id, 202));
        }
        return urls;
    }
    std::optional<long> indexForCurrentImageInZoomableImageView(GXZoomableImageView& view) override
    {
        auto urls = *imageUrls();
        auto it = std::find(urls.begin(), urls.end(), view.urlPath().value_or(""));
        return it == urls.end() ? std::optional<long>() : long(it - urls.begin());
    }
    std::shared_ptr<GXImageView> cover(long row) const
    {
        auto cell = std::dynamic_pointer_cast<GXGalleryTableItemCell>(
            tableView()->cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(row, 0)));
        return cell ? cell->coverImageView() : nullptr;
    }
    publish_testing::PortfolioServer* server = nullptr;

protected:
    friend class ui::ViewController;
    GalleryScreen() = default;
};

std::string at(ui::Point p)
{
    return std::to_string(int(p.x)) + " " + std::to_string(int(p.y));
}

ui::Point middleOf(const ui::View& view)
{
    const ui::Rect r = view.convertRectToView(view.bounds(), nullptr);
    return {std::floor(r.minX() + r.width() / 2), std::floor(r.minY() + r.height() / 2)};
}

} // namespace

TEST(GXZoomInTheWindowTest, AClickedCoverOpensTheWheelZoomsADragTurnsAndAClickCloses)
{
    ui::testing::ApplicationScope scope;
    desktop::testing::HostOnXvfb desk(scope);
    if (!desk.available())
        GTEST_SKIP() << "no Xvfb here";
    ASSERT_TRUE(desk.host()) << desk.failure();
    char pattern[] = "/tmp/gx-zoom-window-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    ns::testing::FileRoots::use(pattern);
    ns::ImageDownloadCache::clearMemory();
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");
    GXZoomableImageView::registerCoverView();

    publish_testing::PortfolioServer server;
    auto gallery = GalleryScreen::create(server);
    auto window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->setRootViewController(gallery);
    window->makeKeyAndVisible();

    ASSERT_TRUE(desk.pumpUntil([&] {
        auto c = gallery->cover(1);
        return c && c->isLoaded();
    }));
    auto cover = gallery->cover(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<GXZoomableImageView>(cover)) << "the registered cover class";
    desk.pump(0.5);
    desk.screenshot().save("zoom_window_gallery.png");

    desk.xdotool("mousemove " + at(middleOf(*cover)) + " click 1");
    auto pager = [&] { return std::dynamic_pointer_cast<GXImagesViewController>(gallery->presentedViewController()); };
    ASSERT_TRUE(desk.pumpUntil([&] { return pager() && pager()->firstPage(); }));
    desk.pump(1);
    auto page = pager()->firstPage();
    EXPECT_EQ(page->imageUrl(), server.coverURL(2, 202)) << "the clicked row's cover";
    ASSERT_TRUE(desk.pumpUntil([&] { return page->imageView()->isLoaded(); }));
    desk.pump(0.5);
    desk.screenshot().save("zoom_window_opened.png");

    const ui::Point centre{window->bounds().width() / 2, window->bounds().height() / 2};
    desk.xdotool("mousemove " + at(centre) + " keydown ctrl click --repeat 5 --delay 30 4 keyup ctrl");
    ASSERT_TRUE(desk.pumpUntil([&] { return page->zoomScale() > 1; }));
    desk.pump(0.5);
    desk.screenshot().save("zoom_window_zoomed.png");
    EXPECT_TRUE(pager()) << "zooming keeps the full screen";
    page->zoomingScrollView()->setZoomScale(1);
    desk.pump(0.3);

    desk.xdotool("mousemove " + at({centre.x + 300, centre.y}) + " mousedown 1");
    for (int step = 1; step <= 10; ++step) {
        desk.xdotool("mousemove " + at({centre.x + 300 - 60 * step, centre.y}));
        desk.pump(0.03);
    }
    desk.xdotool("mouseup 1");
    ASSERT_TRUE(desk.pumpUntil([&] { return pager() && pager()->firstPage() != page; }));
    desk.pump(0.8);
    EXPECT_EQ(pager()->firstPage()->imageUrl(), server.coverURL(3, 202)) << "the next row's cover";
    desk.screenshot().save("zoom_window_turned.png");

    desk.xdotool("mousemove " + at(centre) + " click 1");
    ASSERT_TRUE(desk.pumpUntil([&] { return !gallery->presentedViewController(); }));
    desk.pump(0.5);
    desk.screenshot().save("zoom_window_closed.png");

    window.reset();
    ns::ImageDownloadCache::clearMemory();
    ns::testing::FileRoots::use("");
    (void)ns::testing::removeTree(pattern); // a temp folder left behind harms no later test
}

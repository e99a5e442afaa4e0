// Remote images in the program's real window on a private X server, against the portfolio network on the
// loopback address, used with the mouse through xdotool: a kit list of sixty gallery rows whose covers load as
// the wheel scrolls, each asked for once, memory hits on the way back, a held cover's spinner and a missing
// cover's grey, the covers' flat colours in the server's own screenshot, and an avatar pressed and clicked.
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/urls/URL.h"
#include "platform/foundation/testing/FileRoots.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/Text.h"
#include "platform/host/testing/HostOnXvfb.h"
#include "platform/net/ImageDownloadCache.h"
#include "platform/ui/controls/ActivityIndicatorView.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "publish/base/content/VoruzaPublishContent.h"
#include "publish/base/content/VoruzaPublishUser.h"
#include "publish/base/testing/PortfolioServer.h"
#include "publish/kit/images/GXAvatarView.h"
#include "publish/kit/GXGalleryTableItem.h"
#include "publish/kit/GXGalleryTableItemCell.h"
#include "publish/kit/images/GXImageView.h"
#include "publish/kit/GXTableViewController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <unistd.h>

namespace {

// Projects are numbered from 1 to this value, one for each row, so a row's project is its index
// plus 1.
constexpr int kRows = 60;
// This cover and the missing one must both lie on the first screen, which the test asserts. At 112
// points a row, the fourth row ends at 448.
constexpr long kHeldCover = 2;
constexpr long kMissingCover = 4;

// Works out the flat colour expected of a project's cover: project 1 gives 93, 137, 71. Channels
// run from 40 to 239, so no cover matches the 240 grey or the white ground. As 53 and 200 share no
// factor, the sixty projects all differ in red.
std::array<int, 3> coverColour(long id)
{
    return {int(40 + (id * 53) % 200), int(40 + (id * 97) % 200), int(40 + (id * 31) % 200)};
}

// A one-section list in which the row index alone identifies the project. Rows are built in load,
// while cover addresses are made as cells are asked for, so a cover is requested only once its row
// is needed.
class GalleryScreen : public GXTableViewController {
public:
    static std::shared_ptr<GalleryScreen> create(publish_testing::PortfolioServer& server)
    {
        auto screen = make<GalleryScreen>();
        // The server is borrowed, not owned, and has to outlive the screen. The test declares it
        // before the screen, so it is destroyed later.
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
        // One section goes in here and one title on the next line; the two lists have to stay
        // equal in length.
        items().push_back(GXTableSection::create(std::move(rows)));
        setSections(std::vector<ns::Value>{ns::Value("Gallery")});
    }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      const ns::IndexPath& path) override
    {
        auto cell =
            std::dynamic_pointer_cast<GXGalleryTableItemCell>(table.dequeueReusableCellWithIdentifier("gallery"));
        // Padding, cover rectangle and spinner are the same for every row, so they are set once
        // here and kept on reuse. Item, title and address depend on the row and are set on each
        // call below.
        if (!cell) {
            cell = GXGalleryTableItemCell::create(ui::TableViewCellStyle::Default, "gallery");
            cell->setCellPadding({8, 12, 8, 12});
            cell->setCoverImageRect({0, 0, 136, 96});
            cell->coverImageView()->setShowsLoadingIndicator(true);
        }
        auto item = std::dynamic_pointer_cast<GXGalleryTableItem>(objectAtIndexPath(path));
        cell->setObject(item);
        const long id = path.row() + 1;
        cell->titleLabel()->setText("Project " + std::to_string(id));
        cell->coverImageView()->setUrlPath(server->coverURL(id, 202));
        return cell;
    }
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ns::IndexPath&) override
    {
        // The cover's 96 points plus 8 of padding above and 8 below.
        return 112;
    }
    // The covers of the rows in view, by project.
    std::map<long, std::shared_ptr<GXImageView>> visibleCovers() const
    {
        std::map<long, std::shared_ptr<GXImageView>> covers;
        // A path without a live gallery cell is left out. The map is valid only for the current
        // scroll position, because a cell reused after scrolling shows another project through the
        // same cover view.
        for (const auto& path : tableView()->indexPathsForVisibleRows())
            if (auto cell = std::dynamic_pointer_cast<GXGalleryTableItemCell>(tableView()->cellForRowAtIndexPath(path)))
                covers[path.row() + 1] = cell->coverImageView();
        return covers;
    }
    publish_testing::PortfolioServer* server = nullptr;

protected:
    friend class ui::ViewController;
    GalleryScreen() = default;
};

// Counts the taps that reach the delegate, so the test can wait for exactly one.
class Taps : public GXAvatarViewDelegate {
public:
    void didTapAvatarView(GXAvatarView&) override { ++taps; }
    int taps = 0;
};

std::string at(ui::Point p)
{
    // Points are handed to xdotool unchanged as screen pixels, which relies on the window lying at
    // the screen's origin at one pixel a point.
    return std::to_string(int(p.x)) + " " + std::to_string(int(p.y));
}

// Converting to a null view gives window coordinates, and rounding down gives a whole pixel that
// can serve both as a mouse target and as an index into a screenshot.
ui::Point middleOf(const ui::View& view)
{
    const ui::Rect r = view.convertRectToView(view.bounds(), nullptr);
    return {std::floor(r.minX() + r.width() / 2), std::floor(r.minY() + r.height() / 2)};
}

// Counts exact matches over the whole screenshot and not inside one cover, which works because
// each project has a colour of its own.
int pixelsOf(const desktop::testing::Screenshot& shot, std::array<int, 3> colour)
{
    int count = 0;
    for (const auto& p : shot.rgb)
        count += p == colour;
    return count;
}

} // namespace

// One continuous session, in which each stage builds on the one before: first screen, avatar
// press, scroll to the end, scroll back. The request counts at the end depend on everything loaded
// earlier.
TEST(GXImagesInTheWindowTest, CoversLoadAsAPersonScrollsOnceEachAndAnAvatarDarkensUnderTheMouse)
{
    ui::testing::ApplicationScope scope;
    desktop::testing::HostOnXvfb desk(scope);
    // Without an X server the test is skipped, but a server whose host did not start is a failure.
    if (!desk.available())
        GTEST_SKIP() << "no Xvfb here";
    ASSERT_TRUE(desk.host()) << desk.failure();
    char pattern[] = "/tmp/gx-images-window-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    ns::testing::FileRoots::use(pattern);
    // A cover left in memory by another test would never be requested here and would upset the
    // count of requests.
    ns::ImageDownloadCache::clearMemory();
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts");

    publish_testing::PortfolioServer server;
    const std::string heldPath = ns::URL::URLWithString(server.coverURL(kHeldCover, 202))->path();
    // The hold and the scripted 404 are in place before the window is shown, as showing it starts
    // the first requests.
    server.holdPath(heldPath);
    server.script("GET", "/covers/" + std::to_string(kMissingCover) + "_202\\.png", {404, "", "image/png"});

    auto gallery = GalleryScreen::create(server);
    auto window = ui::Window::create(ui::Screen::mainScreen()->bounds());
    window->setRootViewController(gallery);
    window->makeKeyAndVisible();

    auto avatar = GXAvatarView::create({window->bounds().width() - 120, 40, 80, 80});
    auto person = VoruzaPublishUser::create();
    person->uniqueID = ns::Value(std::int64_t(50));
    person->avatarURL = ns::URL::URLWithString(server.avatarURL(50, 160));
    avatar->setProfile(person);
    auto taps = std::make_shared<Taps>();
    avatar->setDelegate(taps);
    // Added after the root view, so it lies above the list. It starts 120 points from the right
    // edge, away from the covers at the left.
    window->addSubview(avatar);

    // The first screen: every cover in view loaded but the held one (spinning) and the missing one (grey).
    auto settled = [&] {
        // The missing cover is not excepted, so isLoaded has to become true after a failure too,
        // or the wait would never end. With no rows in view this loop passes at once, hence the
        // separate test for an empty map in the first wait.
        for (const auto& [id, cover] : gallery->visibleCovers())
            if (id != kHeldCover && !cover->isLoaded())
                return false;
        return bool(avatar->image());
    };
    ASSERT_TRUE(desk.pumpUntil([&] { return !gallery->visibleCovers().empty() && settled(); }));
    desk.pump(0.5);
    auto covers = gallery->visibleCovers();
    // Indexing the map with an absent key would insert a null pointer, so both keys are checked
    // before they are used.
    ASSERT_TRUE(covers.count(kHeldCover) && covers.count(kMissingCover));
    EXPECT_TRUE(covers[kHeldCover]->spinner()->isAnimating());
    EXPECT_FALSE(covers[kHeldCover]->spinner()->isHidden());
    EXPECT_TRUE(covers[kMissingCover]->isFailed());
    EXPECT_EQ(covers[kMissingCover]->mask()->alpha(), 1) << "the missing cover keeps the grey";
    auto shot = desk.screenshot();
    shot.save("kit_window_gallery.png");
    for (const auto& [id, cover] : covers)
        if (id != kHeldCover && id != kMissingCover && cover->image()) {
            const ui::Rect r = cover->convertRectToView(cover->bounds(), nullptr);
            // Only covers wholly inside the picture are counted. A full one has 136 * 96 = 13056
            // pixels, so asking for 2000 leaves ample room for edges and overlap.
            if (r.maxY() <= shot.height && r.minY() >= 0)
                EXPECT_GE(pixelsOf(shot, coverColour(id)), 2000) << "cover " << id << " on the screen";
        }
    const ui::Point grey = middleOf(*covers[kMissingCover]);
    EXPECT_EQ(shot.at(int(grey.x), int(grey.y)), (std::array<int, 3>{240, 240, 240}));
    // Released only after the spinner was checked and photographed. The cover can now arrive, and
    // it must, because the way back expects its image too.
    server.releasePath(heldPath);

    // The mouse presses the avatar: it darkens; the click reaches the delegate once.
    const ui::Point face = middleOf(*avatar);
    const auto before = shot.at(int(face.x), int(face.y));
    // The button goes down here and up in a separate command, so the pressed state lasts long
    // enough to be captured.
    desk.xdotool("mousemove " + at(face) + " mousedown 1");
    ASSERT_TRUE(desk.pumpUntil([&] { return bool(avatar->pressOverlay()); }));
    desk.pump(0.3);
    const auto pressedShot = desk.screenshot();
    pressedShot.save("kit_window_avatar_pressed.png");
    const auto pressed = pressedShot.at(int(face.x), int(face.y));
    // Black at 0.3 leaves 0.7 of each channel, so 200 becomes 140; the 3 allows for rounding.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(pressed[c], before[c] * 0.7, 3) << "darkened by black at 0.3";
    desk.xdotool("mouseup 1");
    ASSERT_TRUE(desk.pumpUntil([&] { return taps->taps == 1; }));
    EXPECT_FALSE(avatar->pressOverlay());
    // Only the view leaves the window. The avatar object lives on with its image, which settled
    // still asks for during the scrolling.
    avatar->removeFromSuperview();

    // The wheel scrolls to the end; the covers coming into view load, each asked for once.
    auto table = gallery->tableView();
    const ui::Point over = middleOf(*table);
    // The list is 60 * 112 = 6720 points high. The limit of 80 turns makes a wheel that does
    // nothing end in a failed check and not in an endless loop.
    for (int turn = 0; turn < 80 && table->contentOffset().y + table->bounds().height() < table->contentSize().height;
         ++turn) {
        // Button 5 is the wheel turning down, and button 4, used on the way back, is the wheel
        // turning up.
        desk.xdotool("mousemove " + at(over) + " click --repeat 10 --delay 10 5");
        desk.pump(0.2);
        // Each turn waits for the covers in view, so that a row is not scrolled away and its cell
        // reused before its cover has come.
        ASSERT_TRUE(desk.pumpUntil([&] { return settled(); }));
    }
    ASSERT_TRUE(gallery->visibleCovers().count(kRows)) << "the last row came into view";
    desk.pump(0.5);
    desk.screenshot().save("kit_window_gallery_end.png");
    // The missing cover is asked again whenever its row comes back (the view always retries an address that
    // failed); every cover that came is asked once.
    const std::string missing = "/covers/" + std::to_string(kMissingCover) + "_202.png";
    auto coversAsked = [&] {
        std::vector<std::string> paths;
        // The prefix leaves out the avatar's request, so only covers are counted.
        for (const auto& request : server.requests())
            if (request.path.rfind("/covers/", 0) == 0 && request.path != missing)
                paths.push_back(request.path);
        return paths;
    };
    std::set<std::string> asked;
    // insert reports false for a path already in the set, which exposes a repeated request by its
    // name.
    for (const auto& path : coversAsked())
        EXPECT_TRUE(asked.insert(path).second) << path << " asked twice";
    // Sixty covers less the missing one make 59, so this also proves that no row was skipped on
    // the way down.
    EXPECT_EQ(asked.size(), std::size_t(kRows - 1));
    const std::size_t served = coversAsked().size();

    // Back to the top: the covers come from memory, nothing more is asked.
    for (int turn = 0; turn < 80 && table->contentOffset().y > 0; ++turn) {
        desk.xdotool("mousemove " + at(over) + " click --repeat 10 --delay 10 4");
        desk.pump(0.2);
        // Unlike the way down, nothing waits here for loading to finish: a cover without its image
        // straight after the turn did not come from memory.
        for (const auto& [id, cover] : gallery->visibleCovers())
            if (id != kMissingCover)
                EXPECT_TRUE(cover->image()) << "cover " << id << " shows at once from memory";
    }
    EXPECT_EQ(table->contentOffset().y, 0);
    // The count is unchanged from the one taken at the bottom, so the way back caused no request
    // beyond retries of the missing cover.
    EXPECT_EQ(coversAsked().size(), served);
    desk.screenshot().save("kit_window_gallery_back.png");

    // The window is let go before the caches are emptied and the file roots put back, and the
    // folder is removed last, once nothing is directed to it.
    window.reset();
    ns::ImageDownloadCache::clearMemory();
    ns::testing::FileRoots::use("");
    (void)ns::testing::removeTree(pattern); // a temp folder left behind harms no later test
}

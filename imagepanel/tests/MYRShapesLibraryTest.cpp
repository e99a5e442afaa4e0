/*
 * Drives two shape pickers, a grid over one pack and a table with a row of buttons for each pack,
 * inside a simulated application with a window, a ruler and a host that records what it is told. A
 * test builds packs from SVG strings, may set the ruler's current shape, adds the picker to the
 * window and then settles layout and time before looking at cells, colours, offsets or pixels. The
 * table's drawings run on an operation queue reached through static calls, so its state outlives a
 * single test and has to be resumed and drained between them. The last test compares those
 * drawings with a cairo reference.
 */
#include "device/kit/core/testing/RecordingDeviceHub.h"
#include "device/ruler/VoruzaDeviceStraven.h"
#include "device/ruler/VoruzaDeviceStravenPack.h"
#include "device/vector/VoruzaDeviceVectorPath.h"
#include "imagepanel/libraries/MYRShapesDefaultTableView.h"
#include "imagepanel/libraries/MYRShapesLibraryCollectionView.h"
#include "imagepanel/MYRViewConstants.h"
#include "platform/ca/Compositor.h"
#include "platform/ca/Transform3D.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/runloop/Operation.h"
#include "platform/foundation/runloop/OperationQueue.h"
#include "platform/foundation/testing/MainLoopWait.h"
#include "platform/foundation/testing/Command.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/testing/CairoPath.h"
#include "platform/graphics/Text.h"
#include "platform/ui/kernel/Application.h"
#include "platform/ui/controls/BezierPath.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Label.h"
#include "platform/ui/lists/RefreshControl.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/lists/TableViewCell.h"
#include "platform/ui/kernel/Window.h"
#include "platform/ui/testing/ApplicationScope.h"
#include "platform/ui/testing/TouchDriver.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A pack of n shapes: triangles, squares and discs by turns, each an outline around a filled core.
std::shared_ptr<VoruzaDeviceStravenPack> makePack(const std::string& name, std::size_t n,
                                                  VoruzaDeviceStravenPackTraceable traceable)
{
    auto pack = VoruzaDeviceStravenPack::initWithUUID(std::nullopt, name, cg::Image(), traceable);
    std::vector<ns::UUID> ids;
    static const char* outlines[] = {
        "M10 90 L50 10 L90 90 L10 90", "M10 10 L90 10 L90 90 L10 90 L10 10",
        "M50 10 C72 10 90 28 90 50 C90 72 72 90 50 90 C28 90 10 72 10 50 C10 28 28 10 50 10 Z"};
    static const char* cores[] = {
        "M40 70 L50 45 L60 70 Z", "M35 35 L65 35 L65 65 L35 65 Z",
        "M50 38 C57 38 62 43 62 50 C62 57 57 62 50 62 C43 62 38 57 38 50 C38 43 43 38 50 38 Z"};
    // The shape kinds repeat every three indices, so a pack of 4 holds triangle, square, disc,
    // triangle.
    for (std::size_t i = 0; i < n; ++i) {
        auto outline = VoruzaDeviceVectorShape::shapeForSVGString(outlines[i % 3]);
        auto core = VoruzaDeviceVectorShape::shapeForSVGString(cores[i % 3]);
        // This copies the outline's list of path pointers and appends the core's, so one shape
        // carries both kinds of part. Only core parts are marked as filled, and cairoRendition
        // uses that flag to decide between fill and stroke.
        std::vector<VoruzaDeviceVectorPathPtr> parts = outline->paths();
        for (auto& p : core->paths()) {
            p->setIsFilledPath(true);
            parts.push_back(p);
        }
        const ns::UUID id = ns::UUID::create();
        pack->shapes().push_back(std::make_shared<VoruzaDeviceStravenPackShape>(
            VoruzaDeviceStravenPackShape::Path, id, VoruzaDeviceVectorShape::shapeWithPaths(parts)));
        // IDs are collected in the order the shapes are added, so position i means the same shape
        // in both lists. Tests rely on this when they pass shapeIDs()[7] to the ruler and expect
        // index 7 back.
        ids.push_back(id);
    }
    pack->setShapeIDs(ids);
    return pack;
}

// One object stands in as delegate for both the grid and the table, so either picker reports into
// the same selections list.
class RecordingShapesHost : public MYRShapesLibraryCollectionViewDelegate, public MYRShapesDefaultTableViewDelegate {
public:
    std::string shapesUpsellDescription(MYRShapesLibraryCollectionView&) override { return description; }
    void didSelectStravenPack(const std::shared_ptr<VoruzaDeviceStravenPack>& pack, long index) override
    {
        // The selection is stored before the callback runs, so a test that finds one entry also
        // knows that its onSelect was called.
        selections.push_back({pack, index});
        if (onSelect)
            onSelect();
    }
    // It only counts the request and never ends the refresh, so a grid that has been pulled down
    // stays in its refreshing state.
    void updateLibraries() override { ++updates; }
    std::string description = "Draw a shape on paper, photograph it and use it on the ruler.";
    std::vector<std::pair<std::shared_ptr<VoruzaDeviceStravenPack>, long>> selections;
    // Optional hook run during the report itself, for checks on what the picker looks like at that
    // moment. Calling an empty std::function would throw, hence the test before the call.
    std::function<void()> onSelect;
    int updates = 0;
};

class MYRShapesLibraryTest : public ::testing::Test {
protected:
    // Runs once per test suite. MYRShapesDefaultTableTest inherits it, so a run of both suites
    // registers the same fonts twice in one process.
    static void SetUpTestSuite() { cg::registerFonts(PELLOC_SOURCE_DIR "/resources/fonts"); }
    void SetUp() override
    {
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        // The idiom is set through a static call and would leak into later tests, so the old value
        // is kept for TearDown to put back.
        previousIdiom = ns::Device::userInterfaceIdiom();
        ns::Device::setUserInterfaceIdiom(ns::Device::Idiom::Pad);
        ui::Screen::mainScreen()->setBounds({0, 0, 1024, 768});
        // Two pixels per point: a 50 by 50 point rendition must come out as 100 by 100 pixels,
        // which the cairo comparison counts on.
        ui::Screen::mainScreen()->setScale(2);
        window = ui::Window::create({0, 0, 1024, 768});
        window->setBackgroundColor(ui::Color{0.85, 0.85, 0.85, 1});
        window->makeKeyAndVisible();
        hub.setStraven(ruler);
        // A fresh UUID in the name keeps runs that share the temporary directory from overwriting
        // each other's files.
        dir = fs::temp_directory_path() / ("shapes-" + ns::UUID::create().UUIDString());
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        // Some tests suspend the shared queue and may stop early on a failed assertion. It has to
        // be resumed before the wait, because a suspended queue starts none of its waiting
        // operations and the wait would not end.
        MYRShapesDefaultTableView::shapeRenditionQueue()->setSuspended(false);
        MYRShapesDefaultTableView::shapeRenditionQueue()->waitUntilAllOperationsAreFinished();
        // Gives work handed back to the main loop time to run while the window and application
        // still exist. Drawings left over here could upset the exact pending count that a later
        // test expects.
        app.advance(1);
        fs::remove_all(dir);
        ns::Device::setUserInterfaceIdiom(previousIdiom);
    }
    void settle(double seconds = 0.5)
    {
        // Layout runs before the clock moves so that new cells exist and can start their work, and
        // again afterwards to apply what that work or an animation changed.
        window->layoutIfNeeded();
        app.advance(seconds);
        window->layoutIfNeeded();
    }
    void writePng(const std::string& name, const ui::View& view)
    {
        // Pictures are written only when the environment variable names a directory, so a normal
        // run leaves no files behind from here.
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(ca::Compositor::renderImage(*view.layer(), 2), (fs::path(out) / name).string(),
                               cg::ImageType::PNG);
    }
    // Shape renditions as the libraries keep them: PNG files written by PIL, one colour each.
    std::vector<std::string> writeRenditions(const std::vector<std::string>& colours)
    {
        std::string script = "from PIL import Image, ImageDraw\nimport sys\n";
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < colours.size(); ++i) {
            const std::string p = (dir / ("shape" + std::to_string(i) + ".png")).string();
            paths.push_back(p);
            // The disc spans 10 to 110 in a 120 pixel square, so the middle pixel (60, 60) is well
            // inside the solid colour and free of edge blending, while the corners stay
            // transparent.
            script += "im = Image.new('RGBA', (120, 120), (0, 0, 0, 0))\nd = ImageDraw.Draw(im)\n"
                      "d.ellipse((10, 10, 110, 110), fill='" +
                      colours[i] + "')\nim.save('" + p + "')\n";
        }
        const auto scriptPath = (dir / "renditions.py").string();
        std::FILE* f = std::fopen(scriptPath.c_str(), "w");
        std::fputs(script.c_str(), f);
        // Closing flushes the buffered text, so the whole script is on disk before Python opens
        // it.
        std::fclose(f);
        const auto result =
            ns::testing::runCommand(ns::testing::python3() + " " + ns::testing::shellQuoted(scriptPath));
        // EXPECT rather than ASSERT, since gtest's fatal assertions can only be used in functions
        // that return void. The paths are returned even if the command failed.
        EXPECT_EQ(result.status, 0) << result.output;
        return paths;
    }
    std::shared_ptr<MYRShapesLibraryCollectionView> makeGrid(const std::shared_ptr<VoruzaDeviceStravenPack>& pack,
                                                             MYRShapesLibraryCollectionView::RenditionPaths paths)
    {
        auto grid = MYRShapesLibraryCollectionView::initWithFrame({0, 0, 320, 480}, host);
        window->addSubview(grid);
        // The pack is set once the grid is in the window, and settle then lays it out, so callers
        // can ask for cells at once. Paths match shapes by index, and std::nullopt stands for a
        // shape without a file.
        grid->setStravenPack(pack, std::move(paths));
        settle();
        return grid;
    }
    // Looks in section 0, where the shapes are; the promotion has section 1. The result is null if
    // there is no cell at that index or it is of another class, so callers that dereference it
    // need the item to be on screen.
    std::shared_ptr<MYRShapesLibraryCollectionViewCell> shapeCell(MYRShapesLibraryCollectionView& grid, long i)
    {
        return std::dynamic_pointer_cast<MYRShapesLibraryCollectionViewCell>(
            grid.cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(i, 0)));
    }
    void tapCell(const ui::View& cell)
    {
        const ui::Rect b = cell.bounds();
        // Passing nullptr as the target view converts to window coordinates, which is what a touch
        // driver built on the window works in. The cell has to be in view for the touch to reach
        // it.
        ui::testing::TouchDriver(window).tap(cell.convertPointToView({b.width() / 2, b.height() / 2}, nullptr));
        settle();
    }
    // Runs the main loop until every drawing on the queue has been handed to its button.
    void waitForRenditions()
    {
        // Finishing the operations is only half the work: images reach their buttons on the main
        // loop, which this wait blocks. So the queue is drained first and the loop run second. The
        // queue must not be suspended when this is called.
        MYRShapesDefaultTableView::shapeRenditionQueue()->waitUntilAllOperationsAreFinished();
        EXPECT_TRUE(ns::testing::runMainUntil([] { return MYRShapesDefaultTableView::pendingRenditionCount() == 0; }));
        settle(0.1);
    }
    // Walks two levels, content view to strip to button, and keeps subview order. Tests index the
    // result by shape, so button 7 is taken to be shape 7.
    static std::vector<std::shared_ptr<ui::Button>> buttonsOf(ui::TableViewCell& cell)
    {
        std::vector<std::shared_ptr<ui::Button>> out;
        for (const auto& strip : cell.contentView()->subviews())
            for (const auto& v : strip->subviews())
                if (auto b = std::dynamic_pointer_cast<ui::Button>(v))
                    out.push_back(b);
        return out;
    }
    static std::shared_ptr<ui::ScrollView> stripOf(ui::TableViewCell& cell)
    {
        // The first scroll view in the row is its strip; a row without one gives null.
        for (const auto& v : cell.contentView()->subviews())
            if (auto s = std::dynamic_pointer_cast<ui::ScrollView>(v))
                return s;
        return nullptr;
    }

    // Declared first, so it is built before the other members and destroyed after them. The window
    // and views therefore go away while the application scope is still alive.
    ui::testing::ApplicationScope app;
    ns::Device::Idiom previousIdiom{};
    device_testing::RecordingDeviceHub hub;
    std::shared_ptr<VoruzaDeviceStraven> ruler = VoruzaDeviceStraven::create();
    std::shared_ptr<RecordingShapesHost> host = std::make_shared<RecordingShapesHost>();
    std::shared_ptr<ui::Window> window;
    fs::path dir;
};

TEST_F(MYRShapesLibraryTest, RenditionFilesShowInTheirCellsAndAMissingOneLeavesATappableBlank)
{
    auto pack = makePack("Leaves", 3, VoruzaDeviceStravenPackTraceable::No);
    const auto files = writeRenditions({"#d03020", "#2060d0", "#20a040"});
    // Three files exist but the middle one is withheld, so cell 1 has a shape and no picture.
    auto grid = makeGrid(pack, {files[0], std::nullopt, files[2]});
    writePng("shapes_grid_promotion.png", *window);
    ASSERT_EQ(grid->numberOfItemsInSection(0), 3);
    // The drawing's middle pixel at the screen's scale: the colour PIL filled.
    const struct {
        long item;
        std::array<int, 3> rgb;
    } expected[] = {{0, {0xd0, 0x30, 0x20}}, {2, {0x20, 0xa0, 0x40}}};
    for (const auto& e : expected) {
        const cg::Image image = shapeCell(*grid, e.item)->image();
        ASSERT_TRUE(image) << e.item;
        const cg::Image rgba = image.converted(cg::PixelFormat::RGBA8Premultiplied);
        // Four bytes per pixel: in a 120 pixel wide image the middle pixel starts at byte 240 of
        // its row. The disc is opaque there, so premultiplied values equal the plain colour.
        const std::uint8_t* p = rgba.row(rgba.height() / 2) + 4 * (rgba.width() / 2);
        EXPECT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), e.rgb) << e.item;
        // And the cell shows it: its own middle pixel.
        const cg::Image cell = ca::Compositor::renderImage(*shapeCell(*grid, e.item)->layer(), 2)
                                   .converted(cg::PixelFormat::RGBA8Premultiplied);
        const std::uint8_t* q = cell.row(cell.height() / 2) + 4 * (cell.width() / 2);
        EXPECT_EQ((std::array<int, 3>{q[0], q[1], q[2]}), e.rgb) << e.item;
    }
    EXPECT_FALSE(shapeCell(*grid, 1)->image());
    // The blank cell must still take touches and report its own index, not that of a neighbour
    // with a picture.
    tapCell(*shapeCell(*grid, 1));
    ASSERT_EQ(host->selections.size(), 1u);
    EXPECT_EQ(host->selections[0].first, pack);
    EXPECT_EQ(host->selections[0].second, 1);
    EXPECT_EQ(grid->selectedShapeIndex(), 1u);
}

TEST_F(MYRShapesLibraryTest, TheHighlightFollowsTheRulerAndGoesBeforeATapIsReported)
{
    auto pack = makePack("Leaves", 4, VoruzaDeviceStravenPackTraceable::No);
    // The ruler is switched before the grid exists, so the highlight checked below comes from the
    // ruler's state and not from a tap.
    ruler->switchToStravenPack(pack, (*pack->shapeIDs())[2], VoruzaDeviceStraven::Animated::No);
    ASSERT_EQ(ruler->currentShapeID(), (*pack->shapeIDs())[2]);
    auto grid = makeGrid(pack, {std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    const auto selected = MYRViewConstants::gridSelectedCellBackgroundColor();
    EXPECT_EQ(shapeCell(*grid, 2)->backgroundColor(), selected);
    EXPECT_EQ(grid->selectedShapeIndex(), 2u);
    EXPECT_NE(shapeCell(*grid, 0)->backgroundColor(), selected);
    // Filled from inside the host's callback, since after tapCell returns it would be too late to
    // tell whether the highlight went before or after the report. An unset value would also pass
    // the comparison below, so the count of selections is asserted first to prove the callback
    // ran.
    std::optional<ui::Color> atReport;
    host->onSelect = [&] { atReport = shapeCell(*grid, 2)->backgroundColor(); };
    tapCell(*shapeCell(*grid, 0));
    ASSERT_EQ(host->selections.size(), 1u);
    EXPECT_NE(atReport, selected) << "the old highlight is gone when the host hears of the tap";
    EXPECT_EQ(grid->selectedShapeIndex(), 0u);
}

TEST_F(MYRShapesLibraryTest, ThePromotionShowsOnlyWhileTheShapeApplicationCannotOpen)
{
    auto pack = makePack("Leaves", 2, VoruzaDeviceStravenPackTraceable::No);
    auto grid = makeGrid(pack, {std::nullopt, std::nullopt});
    EXPECT_FALSE(grid->shapeAppAvailable());
    // Section 0 holds the shapes and section 1 the promotion, which is present only while the
    // application is unavailable.
    ASSERT_EQ(grid->numberOfSections(), 2);
    auto promotion = std::dynamic_pointer_cast<MYRShapesLibraryCollectionViewUpsellCell>(
        grid->cellForItemAtIndexPath(ns::IndexPath::indexPathForItem(0, 1)));
    ASSERT_TRUE(promotion);
    EXPECT_EQ(promotion->frame().size, grid->frame().size);
    EXPECT_EQ(promotion->shapesUpsellDescription(), host->description);
    EXPECT_EQ(promotion->headingLabel()->text(), "Capture New Shapes");
    EXPECT_EQ(promotion->iconView()->frame().minY(), 20);

    // A long text wraps within 280 points and is cut at 65; the badge keeps 40 points below it.
    promotion->setShapesUpsellDescription(std::string(40, 'x') + " " + std::string(400, 'y') +
                                          " and many more words after that to fill several lines of text");
    // The 400 letters without a space cannot fit on one line, so the label has to break inside a
    // word as well as between words. The frame is read after the text is set because the badge's
    // position depends on the resulting height.
    const ui::Rect text = promotion->descriptionLabel()->frame();
    EXPECT_LE(text.width(), 280);
    EXPECT_LE(text.height(), 65);
    EXPECT_GT(text.height(), 40) << "wraps to more than one line";
    EXPECT_EQ(promotion->appStoreButton()->frame().minY(), text.maxY() + 40);
    EXPECT_EQ(text.minY(), promotion->headingLabel()->frame().maxY() + 15);

    ui::Application::sharedApplication()->registerURLScheme("voruzaformelo");
    // The sections are rebuilt after the scheme is registered; with the application available the
    // promotion's section goes and the count drops from 2 to 1.
    grid->reloadData();
    settle();
    EXPECT_TRUE(grid->shapeAppAvailable());
    EXPECT_EQ(grid->numberOfSections(), 1);
    writePng("shapes_grid_app_installed.png", *window);
}

TEST_F(MYRShapesLibraryTest, PullingTheGridDownAsksForTheLibrariesOnce)
{
    auto pack = makePack("Leaves", 6, VoruzaDeviceStravenPackTraceable::No);
    auto grid = makeGrid(pack, MYRShapesLibraryCollectionView::RenditionPaths(6));
    // A pull of 300 points that starts and ends inside the 320 by 480 grid. The number of updates
    // shows that one long drag with many moves makes a single request.
    ui::testing::TouchDriver(window).drag({160, 100}, {160, 400}, 10, 0.5);
    settle(1);
    EXPECT_EQ(host->updates, 1);
    EXPECT_TRUE(grid->refreshControl()->isRefreshing()) << "the host ends the refresh";
}

class MYRShapesDefaultTableTest : public MYRShapesLibraryTest {
protected:
    // Trace packs become the rows of section 0 and stamps those of section 1. The frame decides
    // which rows exist, so tests on scrolling pass a shorter one.
    std::shared_ptr<MYRShapesDefaultTableView> makeTable(MYRShapesDefaultTableView::Packs trace,
                                                         MYRShapesDefaultTableView::Packs stamp,
                                                         ui::Rect frame = {0, 0, 320, 480})
    {
        auto table = MYRShapesDefaultTableView::initWithFrame(frame, std::move(trace), std::move(stamp), host);
        window->addSubview(table);
        table->reloadData();
        settle();
        return table;
    }
    // Gives null for a row that is not on screen, which the scrolling test uses as its proof that
    // the row has left. The arguments are section then row, while the index path call takes them
    // the other way round.
    std::shared_ptr<ui::TableViewCell> rowAt(MYRShapesDefaultTableView& table, long section, long row)
    {
        return table.cellForRowAtIndexPath(ns::IndexPath::indexPathForRow(row, section));
    }
};

TEST_F(MYRShapesDefaultTableTest, StripsFitTheirShapesAndScrollTheCurrentShapeToTheMiddle)
{
    auto three = makePack("Triangles", 3, VoruzaDeviceStravenPackTraceable::Yes);
    auto ten = makePack("Many shapes", 10, VoruzaDeviceStravenPackTraceable::Yes);
    auto stamps = makePack("Stamps", 5, VoruzaDeviceStravenPackTraceable::No);
    ruler->switchToStravenPack(ten, (*ten->shapeIDs())[7], VoruzaDeviceStraven::Animated::No);
    auto table = makeTable({three, ten}, {stamps});
    // Images arrive through the queue and the main loop, so the later check on every stamp's image
    // needs this wait.
    waitForRenditions();
    writePng("shapes_default_table.png", *window);
    {
        // The stamps' header opens with a grey line over its lighter grey.
        const cg::Image shown =
            ca::Compositor::renderImage(*table->layer(), 1).converted(cg::PixelFormat::RGBA8Premultiplied);
        // The header's rectangle is in content coordinates, so the scroll offset is taken off to
        // get a row in the rendered picture. That picture has scale 1, so points and pixels agree.
        const int top = int(table->rectForHeaderInSection(1).minY() - table->contentOffset().y);
        // These two checks are fatal because the row reads below would otherwise go outside the
        // image.
        ASSERT_GE(top, 0);
        ASSERT_LT(top + 1, shown.height()) << "the header is in view";
        EXPECT_EQ(shown.row(top)[4 * 5], 214);
        EXPECT_EQ(shown.row(top + 1)[4 * 5], 241);
    }
    auto first = stripOf(*rowAt(*table, 0, 0));
    auto second = stripOf(*rowAt(*table, 0, 1));
    // Each shape takes 80 points. Three need 240 and the strip shrinks to that; ten need 800, so
    // that strip stops at the table's 320 and scrolls.
    EXPECT_EQ(first->frame().width(), 240);
    EXPECT_EQ(first->contentOffset().x, 0);
    EXPECT_EQ(second->frame().width(), 320);
    EXPECT_EQ(second->contentSize().width, 800);
    // The centre of shape 7 lies at 7 * 80 + 40 = 600; less half the visible width, 160, that is
    // 440. The furthest possible offset is 800 - 320 = 480, so nothing is clamped here.
    EXPECT_EQ(second->contentOffset().x, 440);
    EXPECT_EQ(table->selectedStravenPack(), ns::IndexPath::indexPathForRow(1, 0));
    EXPECT_EQ(table->selectedShapeIndex(), 7u);
    EXPECT_EQ(buttonsOf(*rowAt(*table, 0, 1))[7]->backgroundColor(),
              MYRViewConstants::gridSelectedCellBackgroundColor());
    ASSERT_TRUE(rowAt(*table, 1, 0));
    for (const auto& b : buttonsOf(*rowAt(*table, 1, 0)))
        EXPECT_TRUE(b->imageForState(ui::ControlStateNormal)) << "every stamp is drawn";

    // The first shape current: no scrolling.
    ruler->switchToStravenPack(ten, (*ten->shapeIDs())[0], VoruzaDeviceStraven::Animated::No);
    // The reload makes the table take up the ruler's new shape. Centring shape 0 would need 40 -
    // 160 = -120, which is held at 0.
    table->reloadData();
    settle();
    EXPECT_EQ(stripOf(*rowAt(*table, 0, 1))->contentOffset().x, 0);

    // A tap moves the highlight and reports the pack and index.
    auto target = buttonsOf(*rowAt(*table, 1, 0))[3];
    const ui::Rect b = target->bounds();
    ui::testing::TouchDriver(window).tap(target->convertPointToView({b.width() / 2, b.height() / 2}, nullptr));
    settle();
    ASSERT_EQ(host->selections.size(), 1u);
    EXPECT_EQ(host->selections[0].first, stamps);
    EXPECT_EQ(host->selections[0].second, 3);
    EXPECT_EQ(table->selectedStravenPack(), ns::IndexPath::indexPathForRow(0, 1));
    // Shape 0 of the ten became the highlighted one after the switch above, so this shows that a
    // tap in one section clears the highlight in another.
    EXPECT_FALSE(buttonsOf(*rowAt(*table, 0, 1))[0]->backgroundColor());
}

TEST_F(MYRShapesDefaultTableTest, ARowScrolledAwayCancelsItsDrawingsAndComingBackStartsNewOnes)
{
    MYRShapesDefaultTableView::Packs trace;
    for (int i = 0; i < 8; ++i)
        trace.push_back(makePack("Pack " + std::to_string(i), 4, VoruzaDeviceStravenPackTraceable::Yes));
    // With the queue held, no drawing can finish before the row is scrolled away, so the
    // cancellation is seen every time and does not depend on thread timing.
    MYRShapesDefaultTableView::shapeRenditionQueue()->setSuspended(true);
    auto table = makeTable(trace, {}, {0, 0, 320, 300});
    // These shared pointers keep the first buttons alive after their row is gone, so they can be
    // checked to the end of the test.
    auto firstButtons = buttonsOf(*rowAt(*table, 0, 0));
    ASSERT_EQ(firstButtons.size(), 4u);
    std::vector<std::shared_ptr<ns::Operation>> pending;
    for (const auto& b : firstButtons) {
        // The operation is kept as well, since the link from button to operation is cleared on
        // cancelling and could not be followed afterwards.
        pending.push_back(MYRShapesDefaultTableView::pendingRenditionForButton(*b));
        ASSERT_TRUE(pending.back());
    }
    table->setContentOffset({0, 600});
    settle();
    EXPECT_FALSE(rowAt(*table, 0, 0));
    for (const auto& op : pending)
        EXPECT_TRUE(op->isCancelled());
    for (const auto& b : firstButtons)
        EXPECT_FALSE(MYRShapesDefaultTableView::pendingRenditionForButton(*b));
    table->setContentOffset({0, 0});
    settle();
    // The row is fetched anew, as its buttons differ from the first ones: at the end these have
    // images and the first four have none.
    auto again = buttonsOf(*rowAt(*table, 0, 0));
    ASSERT_EQ(again.size(), 4u);
    for (const auto& b : again) {
        auto op = MYRShapesDefaultTableView::pendingRenditionForButton(*b);
        ASSERT_TRUE(op);
        EXPECT_FALSE(op->isCancelled());
    }
    // Both the cancelled and the new operations are still to be dealt with when the queue resumes,
    // which is what makes the last check on the old buttons meaningful.
    MYRShapesDefaultTableView::shapeRenditionQueue()->setSuspended(false);
    waitForRenditions();
    for (const auto& b : again)
        EXPECT_TRUE(b->imageForState(ui::ControlStateNormal));
    for (const auto& b : firstButtons)
        EXPECT_FALSE(b->imageForState(ui::ControlStateNormal)) << "a cancelled drawing delivers nothing";
}

TEST_F(MYRShapesDefaultTableTest, TwoTablesOnOnePackBothGetEveryImage)
{
    auto pack = makePack("Shared", 4, VoruzaDeviceStravenPackTraceable::Yes);
    MYRShapesDefaultTableView::shapeRenditionQueue()->setSuspended(true);
    auto left = makeTable({pack}, {}, {0, 0, 320, 300});
    auto right = makeTable({pack}, {}, {400, 0, 320, 300});
    // Two tables of four buttons give 8 drawings, so pending work is counted per button even where
    // the shape is the same. The count is shared by all tables and is exact only if earlier tests
    // left nothing pending.
    EXPECT_EQ(MYRShapesDefaultTableView::pendingRenditionCount(), 8u);
    // One row leaving cancels only its own buttons' drawings.
    left->setContentOffset({0, 400});
    // The left table leaves while everything is still held, so a cancellation made by shape
    // instead of by button would also rob the right table of its images.
    left->removeFromSuperview();
    settle();
    MYRShapesDefaultTableView::shapeRenditionQueue()->setSuspended(false);
    waitForRenditions();
    for (const auto& b : buttonsOf(*rowAt(*right, 0, 0)))
        EXPECT_TRUE(b->imageForState(ui::ControlStateNormal));
    window->addSubview(left);
    left->setContentOffset({0, 0});
    settle();
    waitForRenditions();
    for (const auto& b : buttonsOf(*rowAt(*left, 0, 0)))
        EXPECT_TRUE(b->imageForState(ui::ControlStateNormal));
    // The paths were made once and are shared.
    EXPECT_EQ(MYRShapesDefaultTableView::strokedPathForShapeAtIndex(1, *pack),
              MYRShapesDefaultTableView::strokedPathForShapeAtIndex(1, *pack));
}

// cairo's own fill and 1-point stroke of the shape's parts at half size, at scale 2.
cg::Image cairoRendition(const VoruzaDeviceVectorShape& shape)
{
    // Shapes are laid out on a 100 unit square. Halving gives 50 points, and the scale of 2 below
    // gives 100 pixels, so x = 10 ends at pixel 10, while the line of 1 point is 2 pixels wide.
    auto half = shape.copyWithTransform(ca::Transform3D::makeScale(0.5, 0.5, 1));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 100, 100);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    auto trace = [&](bool filled) {
        // Starts from an empty path, so the stroke pass holds only unfilled parts and does not
        // outline the core.
        cairo_new_path(cr);
        for (const auto& part : half->paths()) {
            if (part->isFilledPath() != filled)
                continue;
            cg::Path path;
            part->addPathToCGPath(path);
            cg::testing::addPathToCairo(cr, path);
        }
    };
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    trace(true);
    cairo_fill(cr);
    trace(false);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_destroy(cr);
    // cairo asks for a flush before the pixels are read directly, so that pending drawing is in
    // memory.
    cairo_surface_flush(surface);
    cg::Image out = cg::Image::create(100, 100, cg::PixelFormat::BGRA8Premultiplied);
    // Rows are copied one at a time because the two images may pad their rows differently. The 400
    // is 100 pixels of 4 bytes. ARGB32 is stored as native 32-bit words, which on a little-endian
    // machine gives the byte order B, G, R, A of the target.
    for (int y = 0; y < 100; ++y)
        std::copy(cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface),
                  cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface) + 400,
                  out.mutableData() + y * out.bytesPerRow());
    // Has to come after the copy, since the data pointer belongs to the surface.
    cairo_surface_destroy(surface);
    return out;
}

TEST_F(MYRShapesDefaultTableTest, TheDrawnRenditionIsACairoFillAndOnePointStrokeOfTheShapesParts)
{
    auto pack = makePack("Reference", 3, VoruzaDeviceStravenPackTraceable::Yes);
    for (std::size_t i = 0; i < 3; ++i) {
        const cg::Image drawn = MYRShapesDefaultTableView::renditionForShapeAtIndex(i, *pack, {50, 50})
                                    .converted(cg::PixelFormat::BGRA8Premultiplied);
        const cg::Image reference = cairoRendition(*pack->vectorShapeForPathShapeAtIndex(i));
        ASSERT_EQ(drawn.width(), 100);
        ASSERT_EQ(drawn.height(), 100);
        // worst is the largest difference in any channel of any pixel, on a scale of 0 to 255, so
        // one stray pixel is enough to fail. inked counts pixels more than half opaque, because
        // two blank images would agree perfectly. The square's core alone covers 30 by 30 pixels,
        // or 900, well over the 150 asked for.
        int worst = 0, inked = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const std::uint8_t* a = drawn.row(y) + 4 * x;
                const std::uint8_t* b = reference.row(y) + 4 * x;
                inked += a[3] > 128;
                for (int c = 0; c < 4; ++c)
                    worst = std::max(worst, std::abs(int(a[c]) - int(b[c])));
            }
        EXPECT_LE(worst, 2) << "shape " << i;
        EXPECT_GT(inked, 150) << "shape " << i << " has ink";
        if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
            cg::writeImageFile(drawn, (fs::path(out) / ("shapes_rendition_" + std::to_string(i) + ".png")).string(),
                               cg::ImageType::PNG);
    }
}

} // namespace

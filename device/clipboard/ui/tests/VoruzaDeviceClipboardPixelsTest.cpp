// What the browser's views look like through the compositor at scale 2: the cover flow in perspective, the
// waterfall, every card face and cell state. Written to $PELLOC_TEST_PNG_DIR.
#include "ClipboardUiFixture.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionView.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewCoverFlowLayout.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewMessageCell.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardCollectionViewWaterfallLayout.h"
#include "device/clipboard/ui/VoruzaDeviceClipboardNavigationBar.h"
#include "device/kit/core/VoruzaDeviceBundleManager.h"
#include "device/kit/core/VoruzaDeviceColor.h"
#include "platform/foundation/testing/Command.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/ui/controls/ImageView.h"

#include <nlohmann/json.hpp>

#include <cairo.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using namespace clipui_testing;
using Cell = VoruzaDeviceClipboardCollectionViewCell;

namespace {

// In the order top-left, top-right, bottom-left, bottom-right, so a mirrored or swapped card is
// noticed. Each has a channel at 0, while the lowest channel of the card tints is 0.55 * 255 =
// 140, so a tint is never taken for a marker.
const std::array<cg::Color, 4> kClippixMarkers{cg::Color{1, 0, 0, 1}, cg::Color{0, 0.8, 0, 1}, cg::Color{0, 0, 1, 1},
                                               cg::Color{1, 0, 1, 1}};

// A card-sized picture in a tint, with a marker square of 12 points in each corner (top-left, top-right,
// bottom-left, bottom-right), drawn at `scale` pixels per point.
cg::Image clippixCard(cg::Color tint, double scale, double w = 512, double h = 468)
{
    // The bitmap is sized in pixels but drawn in points: at scale 2 a 512 by 468 card gets 1024 by
    // 936 pixels, and the fills below stay the same.
    auto ctx = cg::BitmapContext::create(int(w * scale), int(h * scale), cg::PixelFormat::BGRA8Premultiplied,
                                         cg::Origin::TopLeft, scale);
    ctx->setFillColor(tint);
    ctx->fillRect({0, 0, w, h});
    ctx->setFillColor({1, 1, 1, 1});
    ctx->fillRect({w * 0.2, h * 0.3, w * 0.6, h * 0.4});
    ctx->setFillColor({0.2, 0.2, 0.25, 1});
    // The dark bar runs from 30% to 70% across and 45% to 55% down, on a full card from 153.6 to
    // 358.4 and from 210.6 to 257.4. The mid-drag test looks for it.
    ctx->fillRect({w * 0.3, h * 0.45, w * 0.4, h * 0.1});
    // Each square lies wholly inside the card, so its centre is 6 points from both edges; the
    // tests' 6s come from here.
    const cg::Point corners[4] = {{0, 0}, {w - 12, 0}, {0, h - 12}, {w - 12, h - 12}};
    for (int i = 0; i < 4; ++i) {
        ctx->setFillColor(kClippixMarkers[std::size_t(i)]);
        ctx->fillRect({corners[i].x, corners[i].y, 12, 12});
    }
    // The scale goes with the image, so that 1024 pixels at scale 2 still measure 512 points.
    return ctx->makeImage().withScale(scale, cg::ImageOrientation::Up);
}

// One tint for each card of the six-card flow, which indexes them directly. A source with more
// items has to wrap its index, as the forty-card test does.
const std::array<cg::Color, 6> kClippixTints{cg::Color{0.95, 0.85, 0.55, 1}, cg::Color{0.6, 0.8, 0.95, 1},
                                             cg::Color{0.75, 0.9, 0.7, 1},   cg::Color{0.95, 0.7, 0.75, 1},
                                             cg::Color{0.8, 0.75, 0.95, 1},  cg::Color{0.9, 0.9, 0.9, 1}};

// As the browser dresses a cover-flow card.
void clippixDressCard(Cell& cell, const cg::Image& picture)
{
    // The picture and the cell size are given first, so that updateImageContent has both to work
    // with.
    cell.setImage(picture);
    cell.setCellSize({512, 468});
    cell.updateImageContent();
    cell.enableScrim();
    cell.enableShadow();
}

// A window of 1024 by 512 with the 44-point bar above a 468-point cover flow of six cards, laid
// out and ready to render. Tests scroll the view, and then call layoutIfNeeded on the window
// before drawing.
struct ClippixCoverFlow {
    std::shared_ptr<ClipuiCellSource> source = std::make_shared<ClipuiCellSource>();
    std::shared_ptr<VoruzaDeviceClipboardCollectionViewCoverFlowLayout> layout =
        VoruzaDeviceClipboardCollectionViewCoverFlowLayout::init();
    std::shared_ptr<ui::View> window = ui::View::create({0, 0, 1024, 512});
    std::shared_ptr<VoruzaDeviceClipboardCollectionView> view;

    ClippixCoverFlow()
    {
        window->setBackgroundColor(cg::Color{0.3, 0.3, 0.32, 1});
        source->count = 6;
        source->configure = [](Cell& cell, long item) {
            clippixDressCard(cell, clippixCard(kClippixTints[std::size_t(item)], 1));
            // Even cards carry the favourite badge and odd ones the delete badge, so neighbours in
            // a picture differ.
            if (item % 2 == 0)
                cell.displayFavoriteBadge(ClipboardCellSize::Large);
            else
                cell.displayDeleteBadge(ClipboardCellSize::Large);
        };
        // With this padding the second card rests centred at offset 512, where it covers 256 to
        // 768 points across the window.
        layout->setPadding(256);
        // The view starts 44 points down, which window coordinates have to add: a marker centre 6
        // points into a flat card is at 50 in the window.
        view = VoruzaDeviceClipboardCollectionView::create({0, 44, 1024, 468}, layout);
        view->registerClass<Cell>("clip");
        view->setDataSource(source);
        window->addSubview(view);
        // Added after the view, so that it is drawn over it. It covers 256 to 768, the same width
        // as the centred card below it.
        auto bar = VoruzaDeviceClipboardNavigationBar::initWithFrame({256, 0, 512, 44});
        bar->setCoverflowLayout();
        bar->setClippingsMode();
        window->addSubview(bar);
        // The class and the data source have to be in place before this, since the reload is what
        // asks for cells.
        view->reloadData();
        window->layoutIfNeeded();
    }
};

// Gives the mean position, in pixels, of the pixels close to the marker's colour within x0 to x1
// and y0 to y1, the upper ends left out and the box cut to the image. With no match it returns
// {-1, -1}, which fails the caller's comparison and avoids a division by zero.
std::array<double, 2> clippixCentroid(const cg::Image& image, const cg::Color& marker, int x0, int y0, int x1, int y1)
{
    // Converted so that bytes 0, 1 and 2 are red, green and blue whatever order the picture came
    // in. The markers are opaque, so premultiplying leaves their values alone.
    const cg::Image rgba = image.converted(cg::PixelFormat::RGBA8Premultiplied);
    double sx = 0, sy = 0, n = 0;
    for (int y = std::max(0, y0); y < std::min(rgba.height(), y1); ++y) {
        const std::uint8_t* row = rgba.row(y);
        for (int x = std::max(0, x0); x < std::min(rgba.width(), x1); ++x) {
            const std::uint8_t* p = row + 4 * x;
            // A tolerance of 40 takes slightly shaded pixels and leaves out half-covered ones: red
            // mixed evenly with mid grey is about (191, 64, 64), which is 64 off on each channel.
            const bool near = std::abs(p[0] - marker.red * 255) < 40 && std::abs(p[1] - marker.green * 255) < 40 &&
                              std::abs(p[2] - marker.blue * 255) < 40;
            if (near) {
                // Adding 0.5 counts from pixel centres: a marker over pixels 0 to 23 gives 12, its
                // true middle, and not 11.5.
                sx += x + 0.5, sy += y + 0.5, n += 1;
            }
        }
    }
    return n > 0 ? std::array<double, 2>{sx / n, sy / n} : std::array<double, 2>{-1, -1};
}

} // namespace

TEST_F(ClipboardUiTest, CoverFlowDrawsItsNeighboursTurnedInPerspective)
{
    ClippixCoverFlow flow;
    // The start, a halfway place and the second card centred. The order matters: the last offset,
    // 512, is still set when the checks after the loop render again.
    for (double offset : {0.0, 256.0, 512.0}) {
        flow.view->setContentOffset({offset, 0});
        flow.window->layoutIfNeeded();
        const cg::Image picture = clipuiRender(*flow.window);
        // 1024 points at the renderer's default scale of 2.
        EXPECT_EQ(picture.width(), 2048);
        clipuiWritePng(picture, "clipboard_coverflow_" + std::to_string(int(offset)));
    }
    // At 512 the second card faces the viewer under the bar, the first and third turn away behind it.
    const cg::Image picture = clipuiRender(*flow.window);
    // The box of 500 to 560 by 80 to 140 pixels surrounds the marker, which covers 512 to 536 by
    // 88 to 112 at scale 2. Its centre is therefore expected at (524, 100).
    const auto centre = clippixCentroid(picture, kClippixMarkers[0], 500, 80, 560, 140);
    EXPECT_NEAR(centre[0], (256 + 6) * 2, 1.5) << "the centred card's top-left marker";
    EXPECT_NEAR(centre[1], (44 + 6) * 2, 1.5);
}

// Mid-drag the card nearest the scroll position stays over its neighbours: at 600 the second card is a sixth of a card
// off centre, and the third, pulled left, reaches over the right end of the second card's dark bar (from about 350 to
// 554 points across, 254 to 301 down), which must still show there.
TEST_F(ClipboardUiTest, CoverFlowKeepsTheCardNearestTheCentreOverItsNeighboursMidDrag)
{
    ClippixCoverFlow flow;
    flow.view->setContentOffset({600, 0});
    flow.window->layoutIfNeeded();
    const cg::Image picture = clipuiRender(*flow.window);
    clipuiWritePng(picture, "clipboard_coverflow_mid_drag");
    const cg::Image rgba = picture.converted(cg::PixelFormat::RGBA8Premultiplied);
    // 420 lies well inside the second card's bar, and 540 near its right end, where the third card
    // would cover it if the order were wrong.
    for (const int x : {420, 540}) {
        SCOPED_TRACE(x);
        // Row 278 is the vertical middle of the cards, 44 + 468 / 2, doubled for scale 2. Each
        // pixel takes four bytes.
        const std::uint8_t* p = rgba.row(278 * 2) + 4 * (x * 2);
        // The bar is 0.2, 0.2, 0.25, or 51, 51, 64 in bytes, and 40 leaves room for shading. The
        // third card's tint is about 191, 230, 179, far outside that.
        EXPECT_LT(std::abs(p[0] - 51), 40) << "the centred card's bar, not its neighbour: " << int(p[0]);
        EXPECT_LT(std::abs(p[1] - 51), 40);
        EXPECT_LT(std::abs(p[2] - 64), 40);
    }
}

TEST_F(ClipboardUiTest, TurnedCardCornersLieOnThePythonProjection)
{
    ClippixCoverFlow flow;
    // Set before the attributes are asked for, because the turn of a card depends on the scroll
    // position. The flow gives only the layout here; the picture comes from the scene below.
    flow.view->setContentOffset({512, 0});
    const auto attributes = flow.layout->layoutAttributesForItemAtIndexPath(ns::IndexPath::indexPathForItem(2, 0));
    // The card alone, placed as the collection view places it, in a view scrolled the same way.
    auto scene = ui::View::create({0, 0, 1024, 468});
    scene->setBackgroundColor(cg::Color{0.5, 0.5, 0.5, 1});
    // Shifting the content 512 points to the left stands in for the scroll offset, so the card's
    // frame can be used as the layout gives it.
    auto content = ui::View::create({-512, 0, 2048, 468});
    scene->addSubview(content);
    auto cell = Cell::initWithFrame(attributes->frame());
    // The card gets no scrim, shadow or badge, any of which could change the marker colours or
    // cover a corner.
    cell->setImage(clippixCard({1, 1, 1, 1}, 1));
    cell->setCellSize({512, 468});
    cell->updateImageContent();
    cell->setTransform3D(attributes->transform3D());
    content->addSubview(cell);
    const cg::Image picture = clipuiRender(*scene, 2);
    clipuiWritePng(picture, "clipboard_coverflow_turned_card");

    // Distances from the card's centre to a marker's centre: 250 across and 228 down.
    const double half = 256 - 6, halfH = 234 - 6;
    // The centre in the scene: half a card in from the frame's left edge, less the 512 points
    // scrolled. Down, it is half of 468.
    const double cx = attributes->frame().minX() + 256 - 512, cy = 234;
    std::string args = "project 256 2 512 " + std::to_string(cx) + " " + std::to_string(cy) + " 2";
    // Listed in the order of kClippixMarkers, since the loop below pairs point i with marker i.
    const double points[4][2] = {{-half, -halfH}, {half, -halfH}, {-half, halfH}, {half, halfH}};
    for (const auto& p : points)
        args += " " + std::to_string(p[0]) + " " + std::to_string(p[1]);
    // The script takes the centre in points and the corners as offsets from it; what it prints is
    // compared directly with pixel positions in the picture drawn at scale 2.
    const auto result = ns::testing::runCommand(
        ns::testing::python3() + " " PELLOC_SOURCE_DIR "/device/clipboard/ui/tests/coverflow_matrix.py " + args);
    // Checked before parsing, so that a failing script shows its own output and not a JSON parse
    // error.
    ASSERT_EQ(result.status, 0) << result.output;
    const auto expected = nlohmann::json::parse(result.output);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const double ex = expected[std::size_t(i)][0].get<double>(), ey = expected[std::size_t(i)][1].get<double>();
        // The search reaches 40 pixels each way, enough for a marker about 24 pixels wide. One
        // that landed far off is not found, and its -1 fails the checks.
        const auto found = clippixCentroid(picture, kClippixMarkers[std::size_t(i)], int(ex) - 40, int(ey) - 40,
                                           int(ex) + 40, int(ey) + 40);
        EXPECT_NEAR(found[0], ex, 1.0);
        EXPECT_NEAR(found[1], ey, 1.0);
    }
}

TEST_F(ClipboardUiTest, FlatCentreCardMatchesACairoReference)
{
    ClippixCoverFlow flow;
    // Drawn at scale 2, the picture's pixels match the render's one to one. Nothing has to be
    // resampled, which is why the limit below can be as tight as 1.
    const cg::Image card = clippixCard(kClippixTints[1], 2);
    // Replaces the flow's own dressing: cairo paints just the picture, so the card must have no
    // scrim, shadow or badge.
    flow.source->configure = [card](Cell& cell, long) {
        cell.setImage(card);
        cell.setCellSize({512, 468});
        cell.updateImageContent();
        cell.disableScrim();
    };
    // The cells made by the constructor were dressed by the old function; the reload has them
    // configured by the new one.
    flow.view->reloadData();
    flow.view->setContentOffset({512, 0});
    flow.window->layoutIfNeeded();
    // The view is rendered without its window, so rows count from the card's top and the bar is
    // absent. BGRA matches the byte order of cairo's ARGB32 on a little-endian machine.
    const cg::Image rendered = clipuiRender(*flow.view, 2).converted(cg::PixelFormat::BGRA8Premultiplied);

    // The same card straight through cairo: its pixels painted at the card's place, at scale 2.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2048, 936);
    cairo_t* cr = cairo_create(surface);
    // Cairo uses the card's memory directly and makes no copy, so the card has to outlive this
    // surface. It is only read as a source, despite the const_cast.
    cairo_surface_t* source =
        cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(card.data()), CAIRO_FORMAT_ARGB32, card.width(),
                                            card.height(), int(card.bytesPerRow()));
    // In pixels: the centred card's left edge at 256 points, doubled.
    cairo_set_source_surface(cr, source, 512, 0);
    cairo_paint(cr);
    cairo_surface_flush(surface);
    const unsigned char* ref = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    int worst = 0;
    // Only the centred card's 1024 columns are compared, 512 to 1535; the neighbours on either
    // side have no counterpart in the reference.
    for (int y = 0; y < 936; ++y)
        for (int x = 512; x < 1536; ++x)
            for (int k = 0; k < 4; ++k)
                worst = std::max(worst, std::abs(int(rendered.row(y)[4 * x + k]) - int(ref[y * stride + 4 * x + k])));
    // One level of difference per channel is allowed for rounding.
    EXPECT_LE(worst, 1);
    // The context still holds a reference to the source surface, so cairo frees it only once the
    // context has gone too.
    cairo_surface_destroy(source);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST_F(ClipboardUiTest, WaterfallOfTenThumbnails)
{
    // Gives each item the height of the cells' own size, 158 by 118, so that the columns stay
    // even.
    struct Heights : VoruzaDeviceClipboardCollectionViewWaterfallLayoutDelegate {
        double heightForItemAtIndexPath(const ns::IndexPath&) override { return 118; }
    };
    auto heights = std::make_shared<Heights>();
    auto layout = VoruzaDeviceClipboardCollectionViewWaterfallLayout::init();
    layout->setDelegate(heights);
    auto source = std::make_shared<ClipuiCellSource>();
    source->count = 10;
    // Shapes that do not match the 158 by 118 cell: wide, smaller than the cell and tall, beside
    // two pictures from the bundle. Items take them in turn, so item 7 shows the third one.
    const std::vector<cg::Image> pictures{
        VoruzaDeviceBundleManager::getImage("clipboardSaveAsFavorite"),
        clippixCard(kClippixTints[0], 1, 300, 200),
        clippixCard(kClippixTints[1], 1, 90, 80),
        VoruzaDeviceBundleManager::getImage("clipboardCopyWithPen"),
        clippixCard(kClippixTints[3], 1, 120, 240),
    };
    // Holds pictures by reference, so the vector has to stay alive as long as the view may ask for
    // cells.
    source->configure = [&](Cell& cell, long item) {
        cell.setImage(pictures[std::size_t(item) % pictures.size()]);
        cell.setCellSize({158, 118});
        cell.updateImageContent();
        cell.disableScrim();
        cell.setBackgroundColor(cg::Color{1, 1, 1, 1});
        // Tested first, though 6 % 3 is 0 and would give no badge anyway. Items 1, 4 and 7 get the
        // delete badge, 2, 5 and 8 the favourite badge, and 0, 3 and 9 stay plain.
        if (item == 6)
            cell.showNoImageMessage(ClipboardCellSize::Small);
        else if (item % 3 == 1)
            cell.displayDeleteBadge(ClipboardCellSize::Small);
        else if (item % 3 == 2)
            cell.displayFavoriteBadge(ClipboardCellSize::Small);
    };
    auto view = VoruzaDeviceClipboardCollectionView::create({0, 0, 512, 532}, layout);
    view->registerClass<Cell>("clip");
    view->setDataSource(source);
    view->reloadData();
    view->layoutIfNeeded();
    // All ten have to be on screen together, or the picture would leave some of the states out.
    EXPECT_EQ(view->visibleCells().size(), 10u);
    const cg::Image picture = clipuiRender(*view);
    clipuiWritePng(picture, "clipboard_waterfall");
    // The grid shows between the thumbnails.
    const cg::Image rgba = picture.converted(cg::PixelFormat::RGBA8Premultiplied);
    // The red byte of pixel (10, 10), which is point (5, 5) at scale 2, in the margin before the
    // first cell.
    EXPECT_EQ(rgba.row(10)[4 * 10], 0xED);
}

TEST_F(ClipboardUiTest, CardFacesAndCellStatesInBothSizes)
{
    // Room for two columns 522 points apart and four rows 478 apart: the card's 512 by 468 plus a
    // gap of 10.
    auto sheet = ui::View::create({0, 0, 2 * 522 + 10, 4 * 478 + 10});
    sheet->setBackgroundColor(VoruzaDeviceColor::clipboardGridBackground());
    for (int type = 1; type <= 4; ++type) {
        // Each card at the top of a place of its own, as in the browser, where its frame starts at the top.
        auto place = ui::View::create({10, 10 + 478.0 * (type - 1), 512, 468});
        auto card = VoruzaDeviceClipboardCollectionViewMessageCell::initWithFrame({0, 0, 512, 468});
        card->setCellSize({512, 468});
        card->setMessageType(type);
        card->enableShadow();
        // One card face carries a badge as well, to show the two together.
        if (type == 3)
            card->displayFavoriteBadge(ClipboardCellSize::Large);
        place->addSubview(card);
        sheet->addSubview(place);
        // The second column: 10 + 512 + 10 = 532.
        auto thumbPlace = ui::View::create({532, 10 + 478.0 * (type - 1), 158, 118});
        auto thumb = VoruzaDeviceClipboardCollectionViewMessageCell::initWithFrame({0, 0, 158, 118});
        thumb->setCellSize({158, 118});
        thumb->setMessageType(type);
        thumbPlace->addSubview(thumb);
        sheet->addSubview(thumbPlace);
    }
    // The cell's states, small then large.
    const cg::Image picture = VoruzaDeviceBundleManager::getImage("clipboardSaveAsFavorite");
    // A named change to a dressed cell, applied once to a small and once to a large one.
    struct State {
        const char* name;
        std::function<void(Cell&, ClipboardCellSize)> apply;
    };
    // "image" changes nothing and serves as the plain cell to compare with. In the last two the
    // sign given to setAlpha picks the side: 0.6 for the right scrim, -0.6 for the left.
    const std::vector<State> states{
        {"image", [](Cell&, ClipboardCellSize) {}},
        {"delete", [](Cell& c, ClipboardCellSize s) { c.displayDeleteBadge(s); }},
        {"favourite", [](Cell& c, ClipboardCellSize s) { c.displayFavoriteBadge(s); }},
        {"favourite selected",
         [](Cell& c, ClipboardCellSize s) {
             // The badge is put up first, and only then shown as selected.
             c.displayFavoriteBadge(s);
             c.selectFavoriteBadge(s);
         }},
        {"failure", [](Cell& c, ClipboardCellSize s) { c.showNoImageMessage(s); }},
        {"spinner", [](Cell& c, ClipboardCellSize s) { c.startWaitAnimation(s); }},
        {"spinner on dark", [](Cell& c, ClipboardCellSize s) { c.startWaitAnimationWithBackground(s); }},
        {"right scrim", [](Cell& c, ClipboardCellSize) { c.setAlpha(0.6); }},
        {"left scrim", [](Cell& c, ClipboardCellSize) { c.setAlpha(-0.6); }},
    };
    // One row at steps of 168 points, a cell's 158 and a gap of 10. The nine states make it 1522
    // wide, and the width follows the list when it grows.
    auto states1 = ui::View::create({0, 0, 10 + 168.0 * double(states.size()), 138});
    states1->setBackgroundColor(VoruzaDeviceColor::clipboardGridBackground());
    // The large cells fill a fixed grid of three by three, which nine states use up. A tenth would
    // fall below the view unless it is made taller.
    auto states2 = ui::View::create({0, 0, 10 + 522.0 * 3, 10 + 478.0 * 3});
    states2->setBackgroundColor(cg::Color{0.3, 0.3, 0.32, 1});
    for (std::size_t i = 0; i < states.size(); ++i) {
        auto small = Cell::initWithFrame({10 + 168.0 * double(i), 10, 158, 118});
        small->setBackgroundColor(cg::Color{1, 1, 1, 1});
        small->setImage(picture);
        small->setCellSize({158, 118});
        small->updateImageContent();
        states[i].apply(*small, ClipboardCellSize::Small);
        states1->addSubview(small);
        // Column i % 3 and row i / 3 in whole numbers: state 4 is in the middle, at (532, 488).
        auto large = Cell::initWithFrame({10 + 522.0 * double(i % 3), 10 + 478.0 * double(i / 3), 512, 468});
        large->setBackgroundColor(cg::Color{1, 1, 1, 1});
        large->setImage(clippixCard(kClippixTints[i % 6], 1));
        large->setCellSize({512, 468});
        large->updateImageContent();
        large->enableShadow();
        large->enableScrim();
        // Applied last, after the scrim has been enabled, so that each state acts on a card
        // dressed as the browser has it.
        states[i].apply(*large, ClipboardCellSize::Large);
        states2->addSubview(large);
    }
    // The clock moves on before drawing, so the spinners are shown after running for 0.3 s and not
    // at their first frame.
    app.advance(0.3);
    for (const auto& view : {sheet, states1, states2})
        view->layoutIfNeeded();
    clipuiWritePng(clipuiRender(*sheet), "clipboard_card_faces");
    clipuiWritePng(clipuiRender(*states1), "clipboard_cell_states_small");
    clipuiWritePng(clipuiRender(*states2), "clipboard_cell_states_large");
}

TEST_F(ClipboardUiTest, ContactSheetOfTheClipboardImages)
{
    const char* names[] = {"clipboardScrim",
                           "clipboardBadgeBackground",
                           "clipboardBadgeBackground_small",
                           "clipboardDeleteIcon",
                           "clipboardDeleteIcon_small",
                           "clipboardFavoritesIcon",
                           "clipboardFavoritesIcon_small",
                           "clipboardFavoritesIconSelected",
                           "clipboardFavoritesIconSelected_small",
                           "clipboardImageIcon",
                           "clipboardButtonWaterfallView",
                           "clipboardButton3dview",
                           "clipboardButtonClippings",
                           "clipboardButtonFavorites",
                           "clipboardArrowRight",
                           "clipboardCopyWithPen",
                           "clipboardSaveAsFavorite",
                           "clipboardRegisterPenThumbnail",
                           "clipboardCopyWithPenThumbnail",
                           "clipboardSaveAsFavoriteThumbnail",
                           "setupAuthCloud",
                           "setupPen",
                           "setupDot",
                           "setupArrow",
                           "navbar_background"};
    auto sheet = ui::View::create({0, 0, 1000, 480});
    sheet->setBackgroundColor(cg::Color{0.85, 0.85, 0.85, 1});
    // The place for the next image and the height of the tallest one in the current row.
    double x = 10, y = 10, row = 0;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const cg::Image image = VoruzaDeviceBundleManager::getImage(name);
        ASSERT_TRUE(image);
        const ui::Size s = image.size();
        // An image that would pass 990, the sheet's width less its margin, starts a new row below
        // the tallest of the last. One 100 wide at x 900 would end at 1000, so it moves to x 10.
        if (x + s.width > 990) {
            x = 10, y += row + 10, row = 0;
        }
        // The white glyphs on the dark disc they sit on.
        auto back = ui::View::create({x, y, s.width, s.height});
        // A name containing "Icon" gets the dark background, with clipboardImageIcon as the one
        // exception; the rest get white. A white glyph added under another kind of name would not
        // show.
        back->setBackgroundColor(std::string(name).find("Icon") != std::string::npos &&
                                         std::string(name).find("clipboardImageIcon") == std::string::npos
                                     ? cg::Color{0.35, 0.35, 0.38, 1}
                                     : cg::Color{1, 1, 1, 1});
        sheet->addSubview(back);
        auto view = ui::ImageView::create(image);
        view->setFrame({x, y, s.width, s.height});
        sheet->addSubview(view);
        x += s.width + 10;
        row = std::max(row, s.height);
    }
    // Fails when a longer list of images runs off the bottom, where they would otherwise be cut
    // off unnoticed.
    EXPECT_LE(y + row, 480) << "all on the sheet";
    clipuiWritePng(clipuiRender(*sheet), "clipboard_images_contact_sheet");
}

// The cover flow's cards drawn together, each left out where a card drawn later paints over it, come out as the
// same cards drawn one after another, at places of a slow drag where the parts' edges cut the turned cards'.
TEST_F(ClipboardUiTest, CoverFlowCardsDrawnTogetherComeOutAsDrawnOneAfterAnother)
{
    auto source = std::make_shared<ClipuiCellSource>();
    // Enough cards that offsets beyond 10000 points still fall inside the content, with neighbours
    // on both sides.
    source->count = 40;
    source->configure = [](Cell& cell, long item) {
        clippixDressCard(cell, clippixCard(kClippixTints[std::size_t(item) % kClippixTints.size()], 1));
    };
    auto layout = VoruzaDeviceClipboardCollectionViewCoverFlowLayout::init();
    layout->setPadding(256);
    auto window = ui::View::create({0, 0, 1024, 768});
    const cg::Color background{0.3, 0.3, 0.32, 1};
    window->setBackgroundColor(background);
    auto view = VoruzaDeviceClipboardCollectionView::create({0, 150, 1024, 468}, layout);
    view->registerClass<Cell>("clip");
    view->setDataSource(source);
    window->addSubview(view);
    view->reloadData();
    window->layoutIfNeeded();
    for (double offset : {10660.0, 10804.0}) {
        SCOPED_TRACE(offset);
        view->setContentOffset({offset, 0});
        window->layoutIfNeeded();
        // The first frame draws the cards' flat pictures; the next knows what each paints before drawing it.
        (void)clipuiRender(*window);
        const cg::Image together = clipuiRender(*window);

        // The cards are drawn apart in the order of this list, so it has to be the painting order
        // for the overlaps to agree.
        const auto& cards = view->layer()->sublayers();
        // Same size and scale as the joint picture. It is made once per offset, outside the
        // passes, so that they build up in it.
        auto apart = cg::BitmapContext::create(together.width(), together.height(), cg::PixelFormat::BGRA8Premultiplied,
                                               cg::Origin::TopLeft, 2);
        // A layer that is already hidden must stay hidden in its own pass too, so the flags are
        // noted here and put back afterwards.
        std::vector<bool> hidden;
        for (const auto& card : cards)
            hidden.push_back(card->isHidden());
        // Runs one pass more than there are cards: pass 0 matches no card and draws the background
        // alone, and pass n draws card n - 1. Three cards take four passes.
        for (std::size_t shown = 0; shown <= cards.size(); ++shown) {
            // The window's background first, then each card alone over what is drawn so far.
            for (std::size_t i = 0; i < cards.size(); ++i)
                cards[i]->setHidden(hidden[i] || i + 1 != shown);
            // Without a background after pass 0; otherwise each pass would paint over the cards
            // already drawn.
            window->layer()->setBackgroundColor(shown == 0 ? std::optional<cg::Color>(background) : std::nullopt);
            ca::Compositor::renderInContext(*window->layer(), *apart);
        }
        for (std::size_t i = 0; i < cards.size(); ++i)
            cards[i]->setHidden(hidden[i]);
        // Put back along with the hidden flags, since the next offset renders the same window
        // again.
        window->layer()->setBackgroundColor(background);
        const cg::Image drawnApart = apart->makeImage();
        ASSERT_EQ(drawnApart.width(), together.width());
        // Counts pixels that differ in any of their four bytes. Unlike the cairo comparison,
        // nothing is allowed for rounding.
        long differing = 0;
        for (int y = 0; y < together.height(); ++y)
            for (int x = 0; x < together.width(); ++x)
                differing += std::memcmp(together.row(y) + 4 * x, drawnApart.row(y) + 4 * x, 4) != 0;
        EXPECT_EQ(differing, 0);
    }
}

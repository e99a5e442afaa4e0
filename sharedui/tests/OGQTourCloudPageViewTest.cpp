/*
 * Checks the strip of alternating palette and file pictures: its layout on pad and phone, the
 * proximity it reports for a point, and the single image it draws itself into. The helper strip()
 * sets the idiom and then builds a view from generated pictures, so known sizes and colours stand
 * behind the expected numbers. The last test repaints the same pictures with cairo and compares
 * the two results byte by byte.
 */
#include "sharedui/tour/OGQTourCloudPageView.h"

#include "platform/ca/Compositor.h"
#include "platform/foundation/Device.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/kernel/Screen.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// A picture of one colour with a darker band across its top, so that a misplaced or flipped one shows.
cg::Image picture(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::vector<std::uint8_t> pixels(std::size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &pixels[(std::size_t(y) * w + x) * 4];
            const bool band = y < h / 5;
            p[0] = band ? r / 2 : r, p[1] = band ? g / 2 : g, p[2] = band ? b / 2 : b, p[3] = 255;
        }
    // At twice its size in points, as on a scale-2 screen, so that drawing it there resamples nothing.
    return cg::Image::create(w, h, cg::PixelFormat::RGBA8Premultiplied, std::move(pixels))
        .withScale(2, cg::ImageOrientation::Up);
}

class OGQTourCloudPageViewTest : public ::testing::Test {
protected:
    void SetUp() override { idiom = ns::Device::userInterfaceIdiom(); }
    void TearDown() override { ns::Device::setUserInterfaceIdiom(idiom); }
    std::shared_ptr<OGQTourCloudPageView> strip(ns::Device::Idiom kind)
    {
        // The idiom comes first because the strip takes its sizes from it while it is built. The
        // colours change with the index, so two swapped pictures would show in the image test. The
        // frame passes no size; the strip works out its own.
        ns::Device::setUserInterfaceIdiom(kind);
        std::vector<cg::Image> palettes, files;
        for (int i = 0; i < 5; ++i)
            palettes.push_back(picture(200, 200, std::uint8_t(200 - 30 * i), 120, std::uint8_t(40 * i)));
        for (int j = 0; j < 4; ++j)
            files.push_back(picture(160, 200, 60, std::uint8_t(90 + 40 * j), 220));
        return OGQTourCloudPageView::initWithFrame({10, 20, 0, 0}, palettes, files);
    }
    ui::testing::ApplicationScope app;
    ns::Device::Idiom idiom{};
};

TEST_F(OGQTourCloudPageViewTest, APadStripSpacesItsPicturesEvenlyAndMeasuresTheNearestFile)
{
    auto view = strip(ns::Device::Idiom::Pad);
    // A cell is one palette, one file and the padding on both sides of the file: 100 + 80 + 2 * 45
    // = 270. Five palettes and four padded files make 5 * 100 + 4 * 170 = 1180.
    EXPECT_EQ(view->cellWidth(), 270);
    EXPECT_EQ(view->frame(), (ui::Rect{10, 20, 1180, 100}));
    ASSERT_EQ(view->pictureViews().size(), 9u);
    // Palettes come first in the list, at 50 + 270 * i, then the files, at 185 + 270 * j.
    const double centres[] = {50, 320, 590, 860, 1130, 185, 455, 725, 995};
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(view->pictureViews()[i]->center().x, centres[i]) << i;
        EXPECT_EQ(view->pictureViews()[i]->center().y, 50) << i;
    }
    // Proximity falls in a straight line from 1 at a file's centre to 0 at 100 points away: x =
    // 100 lies 85 from the file at 185, which leaves 0.15. The palette at 320 is 135 from both
    // neighbouring files and gives 0.
    const struct {
        double x, proximity;
    } cases[] = {{185, 1}, {235, 0.5}, {135, 0.5}, {285, 0},    {285.5, 0},
                 {320, 0}, {-1, 0},    {1181, 0},  {100, 0.15}, {995, 1}};
    for (const auto& c : cases)
        EXPECT_NEAR(view->proximityToFileForPoint({c.x, 0}), c.proximity, 1e-6) << c.x;
}

TEST_F(OGQTourCloudPageViewTest, APhoneStripHalvesItsPictures)
{
    auto view = strip(ns::Device::Idiom::Phone);
    EXPECT_EQ(view->paletteSize(), (ui::Size{50, 50}));
    EXPECT_EQ(view->fileSize(), (ui::Size{40, 50}));
    EXPECT_EQ(view->padding(), 22);
    EXPECT_EQ(view->cellWidth(), 134);
    EXPECT_EQ(view->frame().size, (ui::Size{5 * 50 + 4 * (40 + 44), 50}));
    EXPECT_EQ(view->pictureViews()[1]->frame(), (ui::Rect{134 + 25 - 25, 0, 50, 50}));
    EXPECT_EQ(view->pictureViews()[5]->frame(), (ui::Rect{50 + 22, 0, 40, 50}));
}

TEST_F(OGQTourCloudPageViewTest, TheStripIsOneImageEqualToTheDrawnPictures)
{
    // Set before the strip is built, so that its image comes out at 1180 * 2 by 100 * 2 pixels.
    ui::Screen::mainScreen()->setScale(2);
    auto view = strip(ns::Device::Idiom::Pad);
    const cg::Image& contents = view->layer()->contents();
    ASSERT_EQ(contents.width(), 2360);
    ASSERT_EQ(contents.height(), 200);
    for (const auto& p : view->pictureViews())
        EXPECT_TRUE(p->isHidden()) << "their pixels are in the strip's own image";

    // The same pictures drawn by cairo at their places, at scale 2.
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 2360, 200);
    cairo_t* cr = cairo_create(out);
    cairo_scale(cr, 2, 2);
    for (const auto& p : view->pictureViews()) {
        const cg::Image bgra = p->image().converted(cg::PixelFormat::BGRA8Premultiplied);
        // Cairo does not copy these pixels, so bgra has to live until the source is destroyed at
        // the end of this pass.
        cairo_surface_t* source =
            cairo_image_surface_create_for_data(const_cast<unsigned char*>(bgra.data()), CAIRO_FORMAT_ARGB32,
                                                bgra.width(), bgra.height(), bgra.width() * 4);
        cairo_save(cr);
        cairo_translate(cr, p->frame().minX(), p->frame().minY());
        // Fits the picture's pixels to its frame in points: 100 / 200 is 0.5, which the outer
        // scale of 2 turns into one to one.
        cairo_scale(cr, p->frame().width() / bgra.width(), p->frame().height() / bgra.height());
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_surface_destroy(source);
    }
    cairo_surface_flush(out);
    const cg::Image shown =
        ca::Compositor::renderImage(*view->layer(), 2).converted(cg::PixelFormat::BGRA8Premultiplied);
    ASSERT_EQ(shown.width(), 2360);
    int differing = 0;
    for (int y = 0; y < 200; ++y) {
        const std::uint8_t* expected = cairo_image_surface_get_data(out) + y * cairo_image_surface_get_stride(out);
        // Bytes may differ by 2, which leaves room for rounding in two renderers but not for a
        // shifted or flipped picture.
        for (int i = 0; i < 2360 * 4; ++i)
            differing += std::abs(int(expected[i]) - int(shown.row(y)[i])) > 2;
    }
    EXPECT_EQ(differing, 0);
    cairo_destroy(cr);
    cairo_surface_destroy(out);
    if (const char* dir = std::getenv("PELLOC_TEST_PNG_DIR"))
        cg::writeImageFile(shown, (std::filesystem::path(dir) / "sharedui_tour_cloud_strip.png").string(),
                           cg::ImageType::PNG);
}

} // namespace

/*
 * Writes FXG pages to a temporary directory, reads them through GraphicsFXGConsumer and checks the
 * graphics tree that comes out. TreeFactory builds that tree in a Page and notes the image paths
 * it was asked for, so the tests can check both the result and the file access. The first test
 * goes through one complete fixture page. The second feeds small broken pages that must end in a
 * parse fault, then roots that are foreign or empty.
 */
#include "engine/graphics/documents/GraphicsFXGConsumer.h"

#include "engine/base/Fault.h"
#include "engine/base/jobs/Progress.h"
#include "engine/graphics/tests/SVGTestSupport.h"
#include "engine/shapes/BlendMode.h"
#include "platform/graphics/ImageIO.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace graphics;
using V4 = geom::Vector<4, float>;

namespace {

// Puts the fixture page and a white 4 by 4 dot.png side by side and returns the page's path. Image
// names are resolved against the page's directory, so both files have to lie in the same one.
std::string copyFixture()
{
    // The process id keeps test processes that run at the same time out of each other's files.
    const auto d = std::filesystem::temp_directory_path() / ("pelloc_fxg_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    std::filesystem::copy_file(PELLOC_TEST_DATA_DIR "/page.fxg", d / "artwork.fxg",
                               std::filesystem::copy_options::overwrite_existing);
    std::vector<std::uint8_t> px(4 * 4 * 4, 255);
    cg::writeImageFile(cg::Image::create(4, 4, cg::PixelFormat::RGBA8Premultiplied, px), (d / "dot.png").string(),
                       cg::ImageType::PNG);
    return (d / "artwork.fxg").string();
}

// The cast is unchecked and std::advance does not test the range, so callers assert the number of
// children first and must know that child i is a group.
const Group& groupAt(const Group& g, std::size_t i)
{
    auto it = g.begin();
    std::advance(it, i);
    return static_cast<const Group&>(*it);
}

} // namespace

TEST(GraphicsFXGConsumer, ReadsAnOlderPage)
{
    const std::string path = copyFixture();
    svgtest::Page page;
    svgtest::TreeFactory factory(page);
    ASSERT_TRUE(GraphicsFXGConsumer::parse(factory, path, base::Progress::defaultProgress()));
    EXPECT_EQ(GraphicsFXGConsumer::parseIdSeed(path), 900u);
    ASSERT_EQ(page.root->numChildren(), 2u);

    const Group& images = groupAt(*page.root, 0);
    EXPECT_EQ(images.graphicId(), 5u);
    ASSERT_EQ(images.numChildren(), 1u);
    const auto& image = static_cast<const ImageGraphic&>(images.getFirstChild());
    EXPECT_EQ(image.opacity(), 0.5f);
    EXPECT_EQ(factory.images, (std::vector<std::string>{path.substr(0, path.rfind('/') + 1) + "dot.png"}));
    // R × M × F: the image's top-left pixel corner (0, 0) sits at file (10, 5), engine (10, 45).
    const auto t = image.transform();
    // In engine space y grows upwards, so the top-left corner of the 4 by 4 image is (0, 4).
    EXPECT_EQ(t.transform(geom::Vector<2, float>{0, 4}), (geom::Vector<2, float>{10, 45}));
    // The opposite corner is 4 pixels away on both axes and lands 8 units away, x 10 + 8 = 18 and
    // y 45 - 8 = 37, so the scale is 2.
    EXPECT_EQ(t.transform(geom::Vector<2, float>{4, 0}), (geom::Vector<2, float>{18, 37}));

    const Group& strokes = groupAt(*page.root, 1);
    EXPECT_FALSE(strokes.isVisible());
    EXPECT_EQ(strokes.opacity(), 0.25f);
    ASSERT_EQ(strokes.numChildren(), 2u);
    const auto& erase = static_cast<const FigureGraphic&>(strokes.getFirstChild());
    const shapes::Paint& paint = erase.figure().paint();
    EXPECT_EQ(paint.fillLayer().blendMode(), shapes::BlendModeErase::get());
    EXPECT_EQ(paint.fillLayer().color(), (V4{1, 0, 0, 0.5f}));
    EXPECT_EQ(paint.strokeLayer().blendMode(), shapes::BlendModeErase::get());
    EXPECT_EQ(paint.strokeLayer().width(), 4);
    EXPECT_EQ(paint.strokeLayer().shading(), shapes::Shading(shapes::MarkerShading(2, -1)));
    EXPECT_EQ(erase.figure().path()[0].points[1], (geom::Vector<2, float>{10, 40}));
    EXPECT_EQ(erase.figure().data().dimension, 2);
    ASSERT_EQ(erase.figure().data().curves.size(), 1u);
    // With dimension 2, two numbers make a point and the unused third coordinate stays 0.
    EXPECT_EQ(erase.figure().data().curves[0].values,
              (std::vector<geom::Vector<3, float>>{{1, 2, 0}, {3, 4, 0}})); // the lone 5 is dropped

    const auto& plain = static_cast<const FigureGraphic&>(strokes.getLastChild());
    EXPECT_FALSE(plain.isVisible());
    EXPECT_EQ(plain.figure().paint().strokeLayer().shading().type(), typeid(void));
    EXPECT_EQ(plain.figure().paint().strokeLayer().width(), 2); // the stroke under <other> is skipped
    EXPECT_EQ(plain.figure().paint().strokeLayer().blendMode(), shapes::BlendModeNormal::get());
    // With dimension 1, the numbers 7 8 9 give three points whose other two coordinates are 0.
    EXPECT_EQ(plain.figure().data().dimension, 1);
    EXPECT_EQ(plain.figure().data().curves[0].values,
              (std::vector<geom::Vector<3, float>>{{7, 0, 0}, {8, 0, 0}, {9, 0, 0}}));
}

TEST(GraphicsFXGConsumer, BadPagesFail)
{
    const std::string path = copyFixture();
    const std::string dir = path.substr(0, path.rfind('/') + 1);
    struct Case {
        const char* text;
        std::vector<std::string> asked; // image paths the factory was asked for
    };
    // An image outside the page's directory is refused before the factory is asked, a missing one
    // only after the factory was asked with its full path. Samples are held in vectors of three,
    // and an n of 4, 0 or -1 is refused.
    const Case cases[] = {
        {"<Graphic><BitmapImage source='dot.png'/></Graphic>", {""}}, // a bare path is no embed
        {"<Graphic><BitmapImage source=\"@Embed('../x/dot.png')\"/></Graphic>", {}},
        {"<Graphic><BitmapImage source=\"@Embed('missing.png')\"/></Graphic>", {dir + "missing.png"}},
        {"<Graphic><Path data='M0 0'><plumo:samples n='4' data='1 2 3 4'/></Path></Graphic>", {}},
        {"<Graphic><Path data='M0 0'><plumo:samples n='-1' data='1'/></Path></Graphic>", {}},
        {"<Graphic><Path data='M0 0'><plumo:samples n='0' data='1'/></Path></Graphic>", {}},
        {"<Graphic><Path data='M0 0'><plumo:samples stride='0'/></Path></Graphic>", {}},
        {"<Graphic><Path data='M0 0L1 1ZL2 2'/></Graphic>", {}},
        {"<Graphic><Group>", {}},
    };
    for (const auto& c : cases) {
        const std::string bad = dir + "bad.fxg";
        // The temporary stream closes at the end of this statement, so the text is in the file
        // before parse opens it.
        std::ofstream(bad) << c.text;
        svgtest::Page page;
        svgtest::TreeFactory factory(page);
        try {
            GraphicsFXGConsumer::parse(factory, bad, base::Progress::defaultProgress());
            // Reached when parse returns at all, so a plain false does not pass for a fault.
            ADD_FAILURE() << "read: " << c.text;
        } catch (const base::Fault& fault) {
            EXPECT_EQ(fault.code(), BaseFault::XMLParseError) << c.text;
        }
        EXPECT_EQ(factory.images, c.asked) << c.text;
    }
    // A root other than Graphic is no fault for parse, which succeeds with an empty tree, while
    // parseIdSeed throws for the same file.
    const std::string other = dir + "other.fxg";
    std::ofstream(other) << "<svg><Group/></svg>";
    svgtest::Page page;
    svgtest::TreeFactory factory(page);
    EXPECT_TRUE(GraphicsFXGConsumer::parse(factory, other, base::Progress::defaultProgress()));
    EXPECT_EQ(page.root->numChildren(), 0u);
    EXPECT_THROW(GraphicsFXGConsumer::parseIdSeed(other), base::Fault);
    // Now the root is right but carries no seed, and the seed falls back to 1.
    std::ofstream(other) << "<Graphic/>";
    EXPECT_EQ(GraphicsFXGConsumer::parseIdSeed(other), 1u);
}

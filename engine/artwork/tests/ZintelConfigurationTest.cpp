/*
 * Checks that pages opened through ZintelConfiguration come out with three layers, whatever layout
 * the file had, and that saving, cancelling, image lookup and stroke statistics keep to their
 * rules. The helpers share one temporary folder per process: dir() makes it and puts dot.png
 * inside, fixture() copies test pages next to that image, and images() tells the factory where the
 * image is. Tests that depend on media shadings call registerMedia() before they load or save. The
 * usual path is an Artwork, a factory bound to it, a load, and then checks on ids, the id seed and
 * the changed flag.
 */
#include "engine/artwork/ZintelConfiguration.h"

#include "engine/artwork/Layer.h"
#include "engine/artwork/Serialization.h"
#include "engine/base/Fault.h"
#include "engine/base/jobs/Progress.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/ImageGraphic.h"
#include "engine/graphics/documents/ShadingCSS.h"
#include "engine/shapes/AquarellShading.h"
#include "engine/shapes/MarkerShading.h"
#include "engine/shapes/PenShading.h"
#include "engine/shapes/PencilShading.h"
#include "engine/renderer/ContentDescriptor.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/Image.h"
#include "engine/shapes/ImageProvider.h"
#include "platform/graphics/ImageIO.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace artwork;

namespace {

// What the media register at start-up.
void registerMedia()
{
    // The lambda runs on the first call only, since a function-local static is initialized once,
    // so each test can call this without defining the shadings twice.
    static const bool once = [] {
        auto schema = graphics::GraphicsSVGSchema::instance("");
        schema.defineShadingCSS(typeid(shapes::PenShading), "pen", std::make_unique<graphics::PenShadingCSS>());
        schema.defineShadingCSS(typeid(shapes::PencilShading), "pencil",
                                std::make_unique<graphics::PencilShadingCSS>());
        schema.defineShadingCSS(typeid(shapes::MarkerShading), "marker",
                                std::make_unique<graphics::MarkerShadingCSS>());
        schema.defineShadingCSS(typeid(shapes::AquarellShading), "aquarell",
                                std::make_unique<graphics::AquarellShadingCSS>());
        schema.defineShadingCSS(typeid(shapes::BrushesShading), "ribbon",
                                std::make_unique<graphics::BrushesShadingCSS>());
        return true;
    }();
    (void)once;
}

std::string dir()
{
    // The process id in the folder name keeps test processes running side by side apart. The image
    // is 4 by 2 pixels of four bytes, hence 32 bytes, and the returned path ends in a slash so
    // that callers can append a bare file name.
    static const std::string d = [] {
        auto p = std::filesystem::temp_directory_path() / ("pelloc_zintel_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        std::vector<std::uint8_t> px(4 * 2 * 4, 200);
        cg::writeImageFile(cg::Image::create(4, 2, cg::PixelFormat::RGBA8Premultiplied, px), (p / "dot.png").string(),
                           cg::ImageType::PNG);
        return p.string() + "/";
    }();
    return d;
}

std::string readFile(const std::string& path)
{
    // Binary mode keeps line ends as they are, so comparing two results compares the files byte
    // for byte. A file that can't be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Some pages are asked for more than once in a run, such as five-layers.svg, and copy_file would
// fail on the existing copy without the overwrite option.
std::string fixture(const char* name)
{
    const std::string path = dir() + name;
    std::filesystem::copy_file(std::string(PELLOC_TEST_DATA_DIR "/") + name, path,
                               std::filesystem::copy_options::overwrite_existing);
    return path;
}

std::map<std::string, std::string> images()
{
    return {{"dot.png", dir() + "dot.png"}};
}

// The cast is unchecked: the child at `i` must exist and be a Group. Index 1 is the drawing layer
// throughout these tests.
graphics::Group& layer(Artwork& a, int i)
{
    return static_cast<graphics::Group&>(a.layers().childAt(i));
}

// Ids come in child order, so comparing the result with a list checks the stacking order as well
// as the membership.
std::vector<std::uint64_t> ids(const graphics::Group& g)
{
    std::vector<std::uint64_t> out;
    for (const auto& child : g)
        out.push_back(child.graphicId());
    return out;
}

} // namespace

TEST(ZintelConfiguration, OlderLayoutsBecomeThreeLayers)
{
    registerMedia();
    struct Case {
        const char* file;
        std::vector<std::uint64_t> layers;
        std::vector<std::uint64_t> drawing; // 0: a stroke moved in from another layer, with a new id
    };
    // A 0 in the layers column stands for a layer that the file lacks and that gets a fresh id.
    // For two-layers.svg, ids 10 and 11 survive and the third layer is new.
    const Case cases[] = {
        {"two-layers.svg", {10, 11, 0}, {30, 31}},
        {"four-layers.svg", {10, 12, 13}, {41, 42}},
        {"five-layers.svg", {10, 11, 14}, {0, 0, 41, 42}},
    };
    for (const auto& c : cases) {
        Artwork artwork{ZintelConfiguration()};
        ZintelArtworkFactory factory(artwork, images(), {});
        ASSERT_TRUE(SVGSerialization(artwork).load(fixture(c.file), factory, base::Progress::defaultProgress()));
        ASSERT_EQ(artwork.layers().numChildren(), 3u) << c.file;
        std::vector<std::uint64_t> layerIds = ids(artwork.layers());
        // The fresh id isn't known in advance, so it is only required to be nonzero, then
        // overwritten with 0 to let the whole list be compared at once.
        if (c.layers[2] == 0) {
            EXPECT_NE(layerIds[2], 0u);
            layerIds[2] = 0;
        }
        EXPECT_EQ(layerIds, c.layers) << c.file;
        std::vector<std::uint64_t> drawing = ids(layer(artwork, 1));
        // The sizes must agree before the loop below, which indexes c.drawing with positions taken
        // from the loaded layer.
        ASSERT_EQ(drawing.size(), c.drawing.size()) << c.file;
        for (std::size_t k = 0; k < drawing.size(); ++k) {
            // For five-layers.svg this applies to positions 0 and 1: both must be pencil strokes,
            // and their ids are masked with 0 before the comparison with {0, 0, 41, 42}.
            if (c.drawing[k] == 0) {
                const auto& moved = static_cast<const graphics::FigureGraphic&>(*layer(artwork, 1).children()[k]);
                EXPECT_TRUE(moved.figure().paint().strokeLayer().shading().is<shapes::PencilShading>()) << c.file;
                drawing[k] = 0;
            }
        }
        EXPECT_EQ(drawing, c.drawing) << c.file;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(layer(artwork, i).opacity(), 1) << c.file;
            EXPECT_TRUE(layer(artwork, i).isIsolated()) << c.file;
            EXPECT_NE(dynamic_cast<Layer*>(&layer(artwork, i)), nullptr) << c.file;
        }
        // Rearranging the layers during a load doesn't count as an edit, so the page still reads
        // as unchanged.
        EXPECT_FALSE(artwork.changed()) << c.file;
        // The seed has to stay above the ids in use, or a later fresh id could repeat one. With a
        // stroke numbered 42, for example, it must be at least 43.
        for (const auto id : ids(artwork.layers()))
            EXPECT_GT(artwork.idSet().idSeed(), id) << c.file;
        for (const auto id : ids(layer(artwork, 1)))
            EXPECT_GT(artwork.idSet().idSeed(), id) << c.file;
    }

    // The watercolour stroke that ends the drawing layer comes back dry; the image keeps its component name.
    Artwork artwork{ZintelConfiguration()};
    ZintelArtworkFactory factory(artwork, images(), {});
    ASSERT_TRUE(SVGSerialization(artwork).load(fixture("two-layers.svg"), factory, base::Progress::defaultProgress()));
    // The unchecked casts here rely on the page's content: the drawing layer ends in a figure and
    // the bottom layer starts with an image.
    const auto& water = static_cast<const graphics::FigureGraphic&>(layer(artwork, 1).getLastChild());
    EXPECT_TRUE(water.simulation().finished());
    EXPECT_EQ(water.simulation().timeOffset(), 3);
    const auto& image = static_cast<const graphics::ImageGraphic&>(layer(artwork, 0).getFirstChild());
    EXPECT_EQ(image.image().provider()->url(), "/component/dot.png");
    // The strokes checked above carry ids 30 and 31, so a seed worked out from those alone would
    // fall short of this bound.
    EXPECT_GE(artwork.idSet().idSeed(), 500u);
}

// FXG goes through its own serialization but the same factory, and must meet the same three-layer
// rule, with graphic 21 in the top layer.
TEST(ZintelConfiguration, AnOlderFXGPageBecomesThreeLayers)
{
    Artwork artwork{ZintelConfiguration()};
    ZintelArtworkFactory factory(artwork, images(), {});
    ASSERT_TRUE(FXGSerialization(artwork).load(fixture("page.fxg"), factory, base::Progress::defaultProgress()));
    ASSERT_EQ(artwork.layers().numChildren(), 3u);
    EXPECT_EQ(ids(artwork.layers()), (std::vector<std::uint64_t>{10, 12, 13}));
    EXPECT_EQ(ids(layer(artwork, 2)), (std::vector<std::uint64_t>{21}));
    EXPECT_GE(artwork.idSet().idSeed(), 300u);
    EXPECT_FALSE(artwork.changed());
}

TEST(ZintelConfiguration, SavingWhatWasLoadedGivesTheSameFile)
{
    registerMedia();
    // Each pass builds a page, saves it, loads it into a second page and saves that again. Equal
    // files show that neither reading nor writing loses or reorders anything the format stores.
    for (bool binary : {false, true}) {
        Artwork original{ZintelConfiguration()};
        auto pen = graphics::FigureGraphic::create(layer(original, 1).collective());
        shapes::Figure f;
        f.mutablePaint().setStroke(
            shapes::StrokeLayer({1, 0, 0, 1}, 5, shapes::PenShading(1), shapes::BlendModeNormal::get()));
        f.mutablePath().push_back(shapes::Curve{3, {{10, 10}, {20, 30}, {30, 30}, {40, 10}}});
        // The path data runs parallel to the path: one curve of degree 3, with one triple for each
        // of its four control points.
        f.mutableData() = shapes::PathData{1, {shapes::CurveData{3, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}}}};
        pen->setFigure(f);
        layer(original, 1).addChild(*pen);
        auto picture = graphics::ImageGraphic::create(layer(original, 0).collective());
        // The image is read from the temporary folder but carries the component name, which the
        // factory for the second page resolves through images().
        picture->setImage(shapes::Image::createFromFile(dir() + "dot.png", "/component/dot.png"));
        picture->setTransform({1, 0, 0, 1, 5, 5});
        layer(original, 0).addChild(*picture);

        const std::string first = dir() + "first.svg", second = dir() + "second.svg";
        SVGSerialization save(original);
        save.setAllowBinary(binary);
        save.save(first, nullptr);
        EXPECT_FALSE(original.changed());

        Artwork loaded{ZintelConfiguration()};
        ZintelArtworkFactory factory(loaded, images(), {});
        ASSERT_TRUE(SVGSerialization(loaded).load(first, factory, base::Progress::defaultProgress()));
        SVGSerialization again(loaded);
        // Both saves need the same setting, otherwise the two files could differ in encoding
        // alone.
        again.setAllowBinary(binary);
        again.save(second, nullptr);
        EXPECT_EQ(readFile(second), readFile(first)) << (binary ? "binary" : "text");
    }
}

TEST(ZintelConfiguration, ACancelledLoadLeavesTheChangedFlag)
{
    registerMedia();
    // Polls one to three let the load go on and the fourth cancels it, so it stops after it has
    // begun. The counter is mutable because cancelProgress() is const.
    struct CancelAfter : base::Progress {
        mutable int calls = 0;
        bool cancelProgress() const override { return ++calls > 3; }
    } progress;
    Artwork artwork{ZintelConfiguration()};
    // Set beforehand, so that a load which cleared the flag before finishing would show up below.
    artwork.setChanged(true);
    ZintelArtworkFactory factory(artwork, images(), {});
    EXPECT_FALSE(SVGSerialization(artwork).load(fixture("five-layers.svg"), factory, progress));
    EXPECT_TRUE(artwork.changed());

    // A cancelled write keeps the earlier file.
    const std::string path = dir() + "kept.svg";
    std::ofstream(path) << "earlier";
    struct CancelSoon : base::Progress {
        mutable int calls = 0;
        bool cancelProgress() const override { return ++calls > 1; }
    } soon;
    Artwork page{ZintelConfiguration()};
    EXPECT_FALSE(SVGSerialization(page).write(path, nullptr, soon));
    EXPECT_EQ(readFile(path), "earlier");
}

TEST(ZintelConfiguration, OnlyThePagesOwnImagesAreLoaded)
{
    Artwork artwork{ZintelConfiguration()};
    ZintelArtworkFactory factory(artwork, images(), {});
    EXPECT_EQ(factory.createImage("/component/dot.png").provider()->url(), "/component/dot.png");
    // The real path of an owned image is accepted too, and maps back to the same component name.
    EXPECT_EQ(factory.createImage(dir() + "dot.png").provider()->url(), "/component/dot.png");
    const auto placeholder = factory.createImage("/image.aqua");
    EXPECT_EQ(placeholder.width(), 1024);
    EXPECT_EQ(placeholder.height(), 768);
    // An outside file (one that exists, even) is refused like any reference the page does not own.
    const std::string outside = dir() + "outside.png";
    std::filesystem::copy_file(dir() + "dot.png", outside, std::filesystem::copy_options::overwrite_existing);
    // The last reference leaves the folder and comes back in, as in /tmp/x/../x/dot.png. It
    // reaches the owned image's file, yet is refused because its spelling differs from the listed
    // path.
    for (const std::string& ref :
         {std::string("/component/other.png"), outside, std::string(""),
          dir() + "../" + std::filesystem::path(dir()).parent_path().filename().string() + "/dot.png"}) {
        try {
            factory.createImage(ref);
            ADD_FAILURE() << ref;
        } catch (const std::logic_error& e) {
            // Other standard exceptions derive from logic_error as well, so the message is what
            // identifies this refusal.
            EXPECT_STREQ(e.what(), "image path not determined") << ref;
        }
    }
    try {
        factory.brushShading("unknown");
        ADD_FAILURE();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "brush path not determined");
    }
}

TEST(ZintelConfiguration, LayerTypesRenditionsAndStatistics)
{
    ZintelConfiguration configuration;
    Artwork artwork{configuration};
    EXPECT_EQ(artwork.layers().numChildren(), 3u);
    // Indices 3 and -1 lie outside the three layers and must still answer with vector content;
    // index 1 alone is textured.
    const int indices[] = {0, 1, 2, 3, -1};
    for (int i : indices) {
        EXPECT_EQ(configuration.layerType(i, 3), i == 1 ? renderer::kTexturedContent : renderer::kVectorContent) << i;
    }
    const ZintelConfiguration::FinalRendition final(artwork);
    EXPECT_FALSE(final(layer(artwork, 0)));
    EXPECT_TRUE(final(layer(artwork, 1)));

    const auto add = [&](const shapes::Shading& shading, const shapes::BlendModeDefinition* mode) {
        auto g = graphics::FigureGraphic::create(layer(artwork, 1).collective());
        shapes::Figure f;
        f.mutablePaint().setStroke(shapes::StrokeLayer({0, 0, 0, 1}, 2, shading, mode));
        g->setFigure(f);
        layer(artwork, 1).addChild(*g);
    };
    shapes::BrushesShading brush("G", "");
    brush.setFlow(0.5f);
    add(shapes::PencilShading(0), shapes::BlendModeNormal::get());
    add(shapes::MarkerShading(0, -1), shapes::BlendModePigment::get());
    add(brush, shapes::BlendModeNormal::get());
    add(brush, shapes::BlendModeNormal::get());
    add(shapes::PenShading(1), shapes::BlendModeErase::get());
    // The five strokes add up as one pencil, one chisel marker, two brush strokes and one eraser.
    // The pen counts as an eraser because of its blend mode, and the brush used twice leaves a
    // single entry in the GUID set.
    ZintelConfiguration::Statistics stats;
    stats.collect(artwork);
    EXPECT_EQ(stats.pencilStrokes(), 1);
    EXPECT_EQ(stats.markerChiselStrokes(), 1);
    EXPECT_EQ(stats.brushesStrokes(), 2);
    EXPECT_EQ(stats.eraserStrokes(), 1);
    EXPECT_EQ(stats.totalStrokes(), 5);
    EXPECT_EQ(stats.compatibility(), 3);
    EXPECT_EQ(stats.brushGUIDs(), (std::set<std::string>{"G"}));
    // A watercolour stroke raises the compatibility from 3 to 5 but leaves the total at 5. A new
    // Statistics object keeps the first counts out of this one.
    add(shapes::AquarellShading(), shapes::BlendModeNormal::get());
    ZintelConfiguration::Statistics more;
    more.collect(artwork);
    EXPECT_EQ(more.compatibility(), 5);
    EXPECT_EQ(more.totalStrokes(), 5);
}

TEST(ZintelConfiguration, LooseTopLevelGraphicsGoIntoTheDrawingLayer)
{
    registerMedia();
    struct Case {
        const char* name;
        const char* text;
        bool fxg;
        std::size_t drawing; // graphics in the drawing layer
    };
    const std::string png = dir() + "dot.png";
    // This string must outlive the table below, which keeps only its c_str() pointer.
    const std::string svgImage = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink'>"
                                 "<image width='4' height='2' xlink:href='" +
                                 png + "'/></svg>";
    const Case cases[] = {
        {"path.svg", "<svg xmlns='http://www.w3.org/2000/svg'><path style='stroke:#000000' d='M0 0L1 1'/></svg>", false,
         1},
        {"image.svg", svgImage.c_str(), false, 1},
        {"mixed.svg",
         "<svg xmlns='http://www.w3.org/2000/svg'><path d='M0 0L1 1'/><g/><path d='M0 0L2 2'/><g/><g/>"
         "<path d='M0 0L3 3'/></svg>",
         false, 3},
        {"path.fxg",
         "<Graphic xmlns='http://ns.adobe.com/fxg/2008' version='2.0'><Path data='M0 0L10 10'><stroke>"
         "<SolidColorStroke weight='4' color='#00FF00'/></stroke></Path></Graphic>",
         true, 1},
    };
    for (const auto& c : cases) {
        const std::string path = dir() + c.name;
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the load opens the file.
        std::ofstream(path) << c.text;
        {
            Artwork artwork{ZintelConfiguration()};
            ZintelArtworkFactory factory(artwork, images(), {});
            const bool loaded = c.fxg
                                    ? FXGSerialization(artwork).load(path, factory, base::Progress::defaultProgress())
                                    : SVGSerialization(artwork).load(path, factory, base::Progress::defaultProgress());
            ASSERT_TRUE(loaded) << c.name;
            ASSERT_EQ(artwork.layers().numChildren(), 3u) << c.name;
            for (int i = 0; i < 3; ++i) {
                EXPECT_NE(dynamic_cast<Layer*>(&layer(artwork, i)), nullptr) << c.name;
                EXPECT_TRUE(layer(artwork, i).isIsolated()) << c.name;
            }
            EXPECT_EQ(layer(artwork, 1).numChildren(), c.drawing) << c.name;
            // Saving and reading back keeps the content.
            const std::string saved = dir() + "resaved.svg";
            // The FXG case is written as SVG too. The second load then meets a page that already
            // has three layers and must leave the drawing layer's count alone.
            SVGSerialization(artwork).save(saved, nullptr);
            Artwork again{ZintelConfiguration()};
            ZintelArtworkFactory againFactory(again, images(), {});
            ASSERT_TRUE(SVGSerialization(again).load(saved, againFactory, base::Progress::defaultProgress()));
            EXPECT_EQ(layer(again, 1).numChildren(), c.drawing) << c.name;
        } // the documents are destroyed here: a wrong cast used to corrupt memory and crash on the way out
    }
}

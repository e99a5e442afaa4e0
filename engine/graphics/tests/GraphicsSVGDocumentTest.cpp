/*
 * Builds a graphics tree by hand, writes it as SVG, reads SVG back into a tree, and checks both
 * directions against exact text, rendered pixels and faults. buildPage makes the shared page, and
 * writeSVG drives GraphicsSVGProducer over it: open, a walk over the layers, then close.
 * GraphicsSVGConsumer fills another Page through a TreeFactory, whose images list shows which
 * files were asked for. Engine space has y up and the file has y down, so y 80 on the 100 high
 * page is written as 20. Several tests reuse file names in one directory per process.
 */
#include "engine/graphics/tests/SVGTestSupport.h"

#include "engine/base/Fault.h"
#include "engine/base/streams/FileStreamSink.h"
#include "engine/base/streams/MemorySink.h"
#include "engine/base/jobs/Progress.h"
#include "engine/graphics/documents/GraphicsSVGConsumer.h"
#include "engine/graphics/visits/Traversal.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/ConstantShading.h"
#include "engine/shapes/PlaceholderImageProvider.h"
#include "platform/graphics/ImageIO.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace graphics_svg_document_test {

using namespace graphics;
using svgtest::Page;
using svgtest::TreeFactory;
using V4 = geom::Vector<4, float>;

namespace {

// Ends in a slash, so callers can append a file name directly. The lambda runs once, on the first
// call, and creates the directory before a path into it is handed out.
std::string dir()
{
    static const std::string d = [] {
        auto p = std::filesystem::temp_directory_path() / ("pelloc_svg_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        return p.string() + "/";
    }();
    return d;
}

void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string solidPNG(const std::string& name, int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    std::vector<std::uint8_t> px(std::size_t(w * h * 4));
    for (std::size_t i = 0; i < px.size(); i += 4) {
        px[i] = r;
        px[i + 1] = g;
        px[i + 2] = b;
        // With alpha at 255 the premultiplied values equal the plain colour, so r, g and b go in
        // unchanged.
        px[i + 3] = 255;
    }
    const std::string path = dir() + name;
    cg::writeImageFile(cg::Image::create(w, h, cg::PixelFormat::RGBA8Premultiplied, std::move(px)), path,
                       cg::ImageType::PNG);
    return path;
}

// Builds a figure with one stroked curve. Degree 1 joins the points with straight lines; degree 3
// reads them as cubic pieces, so four points make one start point and one C command.
shapes::Figure stroke(std::vector<geom::Vector<2, float>> points, const V4& color, float width,
                      const shapes::Shading& shading, const shapes::BlendModeDefinition* mode, int degree = 1)
{
    shapes::Figure f;
    f.mutablePaint().setStroke(shapes::StrokeLayer(color, width, shading, mode));
    f.mutablePath().push_back(shapes::Curve{degree, std::move(points)});
    return f;
}

// The text goes to memory. The path tells the producer where the document will lie, so that an
// image in the same directory is referenced as plain blue.png.
std::string writeSVG(const Group& root, const GraphicsSVGSchema& schema, const std::string& path,
                     const geom::Box<float>& box, std::uint64_t seed, bool binary = false)
{
    base::MemorySink sink;
    // Groups directly under the root are written with pelloc:type layer and nested ones are not;
    // the inspector is given the root to tell them apart.
    svgtest::ParentIsRoot inspector(root);
    GraphicsSVGProducer producer(schema, inspector);
    producer.setAllowBinary(binary);
    producer.open(sink, path, box, seed);
    ConstBFTraverseAll traversal;
    ConstAllDFEnumerator walk(traversal, producer);
    // The walk starts at the root's children, so the root itself gets no g element of its own.
    for (const Graphic& layer : root) {
        layer.visit(walk);
    }
    // The producer gathers text and passes on the rest here, so the sink must not be read before
    // the close.
    producer.close();
    return std::string(reinterpret_cast<const char*>(sink.ptr()), sink.size());
}

// x runs from 0 to 200 and y from 0 to 100, which the file shows as viewBox 0 0 200 100.
const geom::Box<float> kPage{0, 200, 0, 100};

// Three layers: a placed image below, strokes of every medium (a hidden group and a half-opaque group among
// them), a half-transparent image above.
void buildPage(Page& page, const std::string& imagePath)
{
    auto& c = page.collective;
    auto below = Group::create(&c, 10);
    auto drawing = Group::create(&c, 11);
    auto above = Group::create(&c, 12);
    page.root->addChild(*below);
    page.root->addChild(*drawing);
    page.root->addChild(*above);

    auto image = ImageGraphic::create(&c, 20);
    image->setImage(shapes::Image::createFromFile(imagePath, imagePath));
    image->setTransform({1, 0, 0, 1, 10, 60}); // engine y 60..70 is file y 30..40
    below->addChild(*image);

    // Hands back the new graphic, so that samples, a snapping vector or a simulation can still be
    // added once it is in the tree.
    const auto add = [&](Group& g, const shapes::Figure& f, std::uint64_t id) {
        auto fg = FigureGraphic::create(&c, id);
        fg->setFigure(f);
        g.addChild(*fg);
        return fg;
    };
    add(*drawing, stroke({{40, 80}, {160, 80}}, {1, 0, 0, 1}, 8, shapes::PenShading(0), shapes::BlendModeNormal::get()),
        30);
    add(*drawing,
        stroke({{40, 20}, {80, 20}, {120, 20}, {160, 20}}, {0, 1, 0, 1}, 8, shapes::PencilShading(1),
               shapes::BlendModeNormal::get(), 3),
        31);
    // Pigment is the default for a marker, so the writer leaves the blend mode out of this
    // stroke's pelloc:style.
    add(*drawing,
        stroke({{185, 10}, {185, 90}}, {0, 0, 1, 1}, 6, shapes::MarkerShading(2, 7), shapes::BlendModePigment::get()),
        32);
    // Colour parts are cut to bytes, not rounded: 0.999 x 255 = 254.7 gives FE, 127.5 gives 7F and
    // 63.75 gives 3F. MinMul is not the default for a pen and is written as
    // stroke-blending:multiply.
    auto pen = add(*drawing,
                   stroke({{40, 50}, {60, 50}}, {0.999f, 0.5f, 0.25f, 0.5f}, 2, shapes::PenShading(3),
                          shapes::BlendModeMinMul::get()),
                   33);
    // The 2 is the number of coordinates in use, so the text becomes #2M1 0.5L0.25 1 and the third
    // coordinate is left out.
    pen->mutableFigure().mutableData() = shapes::PathData{2, {shapes::CurveData{1, {{1, 0.5f, 0}, {0.25f, 1, 0}}}}};
    // Written as pelloc:snappingVector and flipped like the path itself, from y 49 to 100 - 49 =
    // 51.
    pen->mutableBumper().push_back(shapes::Curve{1, {{40, 49}, {60, 49}}});
    shapes::BrushesShading brush("B1", "");
    brush.setFlow(0.5f);
    add(*drawing, stroke({{70, 50}, {90, 50}}, {0, 0, 0, 1}, 3, brush, shapes::BlendModeNormal::get()), 34);
    auto water = add(
        *drawing,
        stroke({{100, 50}, {110, 50}}, {0, 0, 0, 1}, 3, shapes::AquarellShading(), shapes::BlendModeNormal::get()), 35);
    // The 2.5 appears in the file as time:end.
    water->mutableSimulation() = shapes::Simulation(2.5f, false);
    // Erase is written as blend-mode:erase, not as a stroke-blending value like the one of the
    // MinMul pen.
    shapes::Figure eraser =
        stroke({{120, 50}, {130, 50}}, {0, 0, 0, 1}, 3, shapes::ConstantShading(), shapes::BlendModeErase::get());
    eraser.mutablePaint().setFill(shapes::FillLayer({0, 0, 0, 1}, true));
    add(*drawing, eraser, 36);

    auto hidden = Group::create(&c, 40);
    // Written as display:none, which keeps the group and its stroke in the file although a
    // renderer draws nothing of them.
    hidden->setVisible(false);
    drawing->addChild(*hidden);
    add(*hidden, stroke({{40, 65}, {160, 65}}, {1, 0, 1, 1}, 8, shapes::PenShading(0), shapes::BlendModeNormal::get()),
        41);
    auto faint = Group::create(&c, 42);
    faint->setOpacity(0.5f);
    drawing->addChild(*faint);
    add(*faint, stroke({{40, 35}, {160, 35}}, {0, 0, 0, 1}, 4, shapes::PenShading(0), shapes::BlendModeNormal::get()),
        43);

    auto top = ImageGraphic::create(&c, 50);
    top->setImage(shapes::Image::createFromFile(imagePath, imagePath));
    top->setOpacity(0.5f);
    // At scale 2 the 10 pixel rows cover 20 units, so the matrix in the file has 100 - 20 = 80 as
    // its y offset.
    top->setTransform({2, 0, 0, 2, 150, 0}); // twice the size: file x 150..190, y 80..100
    above->addChild(*top);
}

// Goes through the shell, so the program must be on the PATH. One that is not found gives a status
// other than 0, just like one that fails.
int run(const std::string& command)
{
    return std::system(command.c_str());
}

} // namespace

TEST(GraphicsSVGDocument, APageIsWrittenInTheDocumentVocabulary)
{
    Page page;
    const std::string image = solidPNG("blue.png", 20, 10, 0, 0, 255);
    buildPage(page, image);
    const std::string svg = writeSVG(*page.root, svgtest::mediaSchema(), dir() + "artwork.svg", kPage, 77);

    const std::string head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "xmlns:pelloc=\"http://ns.voruza.com/pelloc/1.0\" xmlns:time=\"http://ns.voruza.com/pelloc/1.0/time\" "
        "xml:space=\"preserve\" version=\"1.1\" width=\"200\" height=\"100\" viewBox=\"0 0 200 100\" "
        "pelloc:viewSource=\"0 0 200 100\" pelloc:idSeed=\"77\">\n"
        "<style type=\"text/css\">\n"
        ".default {stroke-linecap:round;stroke-linejoin:round;stroke-miterlimit:10;}\n"
        ".marker0 {stroke-linecap:square;stroke-linejoin:round;stroke-miterlimit:10;fill:none;}\n"
        ".marker1 {stroke-linecap:round;stroke-linejoin:round;stroke-miterlimit:10;fill:none;}\n"
        ".pen {stroke-linecap:round;stroke-linejoin:round;stroke-miterlimit:10;fill:none;}\n"
        ".pencil {stroke-linecap:round;stroke-linejoin:round;stroke-miterlimit:10;fill:none;}\n"
        "</style>\n"
        "<g pelloc:id=\"10\" pelloc:type=\"layer\">\n"
        "<image pelloc:id=\"20\" width=\"20\" height=\"10\" xlink:href=\"blue.png\" "
        "transform=\"matrix(1 0 0 1 10 30)\"/>\n"
        "</g>\n"
        "<g pelloc:id=\"11\" pelloc:type=\"layer\">\n";
    // The start of the file is compared byte for byte, which also fixes the order of the
    // attributes, the style rules and the first layer.
    EXPECT_EQ(svg.substr(0, head.size()), head);
    // These fragments are searched for anywhere in the text, so their order is not checked.
    // Strokes 34 and 35 carry the class default because ribbon and aquarell have no class of their
    // own.
    const char* lines[] = {
        "<path pelloc:id=\"30\" class=\"pen\" style=\"stroke:#FF0000;stroke-opacity:1;stroke-width:8;\" "
        "d=\"M40 20L160 20\" pelloc:style=\"stroke-shading:pen;\"/>\n",
        "<path pelloc:id=\"31\" class=\"pencil\" style=\"stroke:#00FF00;stroke-opacity:1;stroke-width:8;\" "
        "d=\"M40 80C80 80 120 80 160 80\" pelloc:style=\"stroke-shading:pencil;stroke-pencil-type:1;\"/>\n",
        "<path pelloc:id=\"32\" class=\"marker1\" style=\"stroke:#0000FF;stroke-opacity:1;stroke-width:6;\" "
        "d=\"M185 90L185 10\" pelloc:style=\"stroke-shading:marker;stroke-marker-type:2;stroke-texture-seed:7;\"/>\n",
        "<path pelloc:id=\"33\" class=\"pen\" style=\"stroke:#FE7F3F;stroke-opacity:0.5;stroke-width:2;\" "
        "d=\"M40 50L60 50\" pelloc:samples=\"#2M1 0.5L0.25 1\" pelloc:snappingVector=\"M40 51L60 51\" "
        "pelloc:style=\"stroke-blending:multiply;stroke-shading:pen;stroke-pen-type:3;\"/>\n",
        "<path pelloc:id=\"34\" class=\"default\" style=\"stroke:#000000;stroke-opacity:1;stroke-width:3;\" "
        "d=\"M70 50L90 50\" pelloc:style=\"stroke-shading:ribbon;stroke-ribbon-guid:B1;stroke-ribbon-flow:0.5;\"/>\n",
        "<path pelloc:id=\"35\" class=\"default\" time:end=\"2.5\" "
        "style=\"stroke:#000000;stroke-opacity:1;stroke-width:3;\" d=\"M100 50L110 50\" "
        "pelloc:style=\"stroke-shading:aquarell;\"/>\n",
        "<path pelloc:id=\"36\" class=\"default\" "
        "style=\"fill:#000000;fill-opacity:1;stroke:#000000;stroke-opacity:1;stroke-width:3;\" d=\"M120 50L130 50\" "
        "pelloc:style=\"blend-mode:erase;stroke-shading:constant;\"/>\n",
        "<g pelloc:id=\"40\" style=\"display:none;\">\n",
        "<g pelloc:id=\"42\" style=\"opacity:0.5;\">\n",
        "<image pelloc:id=\"50\" style=\"opacity:0.5;\" width=\"20\" height=\"10\" xlink:href=\"blue.png\" "
        "transform=\"matrix(2 0 0 2 150 80)\"/>\n</g>\n</svg>",
    };
    for (const char* line : lines) {
        EXPECT_NE(svg.find(line), std::string::npos) << line << "\nin\n" << svg;
    }
}

// The writer gathers a page's text before its sink sees it; a sink that fails still fails the page, at the close
// at the latest.
TEST(GraphicsSVGDocument, ASinkThatFailsFailsTheClose)
{
    struct FailingSink : base::Sink {
        void write(const unsigned char*, const unsigned char*) override { throw std::runtime_error("disk full"); }
        void flush() override {}
    } sink;
    Page page;
    buildPage(page, solidPNG("blue.png", 20, 10, 0, 0, 255));
    svgtest::ParentIsRoot inspector(*page.root);
    GraphicsSVGProducer producer(svgtest::mediaSchema(), inspector);
    producer.open(sink, dir() + "artwork.svg", kPage, 77);
    ConstBFTraverseAll traversal;
    ConstAllDFEnumerator walk(traversal, producer);
    for (const Graphic& layer : *page.root) {
        layer.visit(walk);
    }
    // Nothing before this line may throw, as an exception from open or the walk would fail the
    // test. The page therefore has to stay small enough for the producer to hold its text until
    // the close.
    EXPECT_THROW(producer.close(), std::runtime_error);
}

TEST(GraphicsSVGDocument, PeersAcceptAndRenderThePage)
{
    Page page;
    const std::string image = solidPNG("blue.png", 20, 10, 0, 0, 255);
    buildPage(page, image);
    const std::string path = dir() + "artwork.svg";
    writeFile(path, writeSVG(*page.root, svgtest::mediaSchema(), path, kPage, 77));
    // A page that is not well-formed ends the test here, before the renderer is given it.
    ASSERT_EQ(run("xmllint --noout " + path), 0);
    const std::string png = dir() + "render.png";
    ASSERT_EQ(run("rsvg-convert -o " + png + " " + path), 0);
    const cg::Image out = cg::decodeImageFile(png);
    ASSERT_EQ(out.width(), 200);
    ASSERT_EQ(out.height(), 100);
    // px reads four bytes a pixel in RGBA order, so any other format would make the checks below
    // meaningless.
    ASSERT_EQ(out.format(), cg::PixelFormat::RGBA8Premultiplied);
    const auto px = [&](int x, int y) {
        const std::uint8_t* p = out.row(y) + x * 4;
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(px(100, 20), (std::vector<int>{255, 0, 0, 255})); // pen: engine y 80, file y 20
    EXPECT_EQ(px(100, 80), (std::vector<int>{0, 255, 0, 255})); // pencil: engine y 20
    EXPECT_EQ(px(185, 50), (std::vector<int>{0, 0, 255, 255})); // marker
    // Without the flip the image would cover file y 60 to 70, and this pixel at y 35 would be
    // empty.
    EXPECT_EQ(px(20, 35), (std::vector<int>{0, 0, 255, 255}));  // the placed image, flipped into place
    EXPECT_EQ(px(100, 35)[3], 0);                               // the hidden group draws nothing
    // Half of 255 is 127.5, and the tolerance of 2 leaves room for the renderer's rounding.
    EXPECT_NEAR(px(100, 65)[3], 128, 2);                        // the half-opaque group
    // The values are premultiplied, so blue at half opacity is stored as about 128 and not as 255.
    EXPECT_NEAR(px(170, 90)[2], 128, 2);                        // the half-transparent image, twice the size
    // The large image begins at file y 80, so five rows above it the page is still transparent.
    EXPECT_EQ(px(170, 75)[3], 0);
}

TEST(GraphicsSVGDocument, SavingWhatWasLoadedGivesTheSameFile)
{
    const GraphicsSVGSchema schema = svgtest::mediaSchema();
    for (bool binary : {false, true}) {
        Page page;
        const std::string image = solidPNG("blue.png", 20, 10, 0, 0, 255);
        buildPage(page, image);
        const std::string path = dir() + "fixed.svg";
        // The binary round also covers an empty page box, where y is just negated and not shifted
        // by a page height.
        const geom::Box<float> box = binary ? geom::Box<float>{0, 0, 0, 0} : kPage;
        const std::string first = writeSVG(*page.root, schema, path, box, 77, binary);
        writeFile(path, first);

        Page loaded;
        TreeFactory factory(loaded);
        ASSERT_TRUE(GraphicsSVGConsumer::parse(schema, factory, path, base::Progress::defaultProgress()));
        EXPECT_EQ(GraphicsSVGConsumer::parseIdSeed(path), 77u);
        // The relative names in the file come back as full paths, with one request per image
        // element even though both name the same file.
        EXPECT_EQ(factory.images, (std::vector<std::string>{image, image}));
        // Path, box and seed must be the same as in the first save, because references,
        // coordinates and the idSeed attribute depend on them.
        const std::string second = writeSVG(*loaded.root, schema, path, box, 77, binary);
        // Equal bytes mean that a value cut by the first save, such as the 0.999 that became FE,
        // does not drift further with the next one.
        EXPECT_EQ(second, first) << (binary ? "binary" : "text");
    }
}

TEST(GraphicsSVGDocument, ReferencesWithMarkupCharactersSurviveASave)
{
    // Such a name once made the written file unreadable.
    const std::string name = "a&b \"c\" <d>.png";
    const std::string image = solidPNG(name, 2, 2, 1, 2, 3);
    Page page;
    auto layer = Group::create(&page.collective);
    page.root->addChild(*layer);
    auto picture = ImageGraphic::create(&page.collective);
    picture->setImage(shapes::Image::createFromFile(image, image));
    layer->addChild(*picture);
    const std::string path = dir() + "markup.svg";
    writeFile(path, writeSVG(*page.root, svgtest::mediaSchema(), path, kPage, 0));
    EXPECT_EQ(run("xmllint --noout '" + path + "'"), 0);
    Page loaded;
    TreeFactory factory(loaded);
    ASSERT_TRUE(GraphicsSVGConsumer::parse(svgtest::mediaSchema(), factory, path, base::Progress::defaultProgress()));
    // The reference has to be decoded to the raw characters again, or the factory would be asked
    // for a file that does not exist.
    EXPECT_EQ(factory.images, (std::vector<std::string>{image}));
}

TEST(GraphicsSVGDocument, ReaderDetails)
{
    const std::string path = dir() + "details.svg";
    // The pelloc and time prefixes have no xmlns declarations here, and the reader still has to
    // accept them.
    writeFile(path, "<svg pelloc:viewSource='0 0 0 0'><style>.x{}</style><g><foo><path d='M1 1'/></foo>"
                    "<path style='fill:none;stroke:#FF8000' d='M1 2' pelloc:samples='#3M1 2 3' time:stop='yes' "
                    "pelloc:style='stroke-shading:marker;stroke-blending:screen'/>"
                    "<path style='stroke:#000000' pelloc:style='stroke-shading:pen;stroke-blending:darken;"
                    "stroke-blend-mode:pigment'/></g></svg>");
    Page page;
    TreeFactory factory(page);
    ASSERT_TRUE(GraphicsSVGConsumer::parse(svgtest::mediaSchema(), factory, path, base::Progress::defaultProgress()));
    ASSERT_EQ(page.root->numChildren(), 1u);
    const auto& group = static_cast<const Group&>(page.root->getFirstChild());
    ASSERT_EQ(group.numChildren(), 2u); // the path inside <foo> is skipped
    const auto& first = static_cast<const FigureGraphic&>(group.getFirstChild());
    const shapes::Paint& paint = first.figure().paint();
    ASSERT_TRUE(paint.hasFill());
    // fill:none still gives a fill layer, with a colour of four zeros, so hasFill alone does not
    // tell whether anything is painted.
    EXPECT_EQ(paint.fillLayer().color(), (V4{0, 0, 0, 0}));
    ASSERT_TRUE(paint.hasStroke());
    // Hex 80 is 128, hence 128 / 255. The style has no stroke-opacity, and alpha is then 0, not 1.
    EXPECT_EQ(paint.strokeLayer().color(), (V4{1, 128.f / 255, 0, 0}));
    // The word screen ends up as Normal, although a marker with no blend word defaults to pigment.
    EXPECT_EQ(paint.strokeLayer().blendMode(), shapes::BlendModeNormal::get());
    // The value yes for time:stop does not mark the simulation as finished.
    EXPECT_FALSE(first.simulation().finished());
    // View source "0 0 0 0": the y flip only.
    EXPECT_EQ(first.figure().path()[0].points[0], (geom::Vector<2, float>{1, -2}));
    EXPECT_EQ(first.figure().data().dimension, 3);
    EXPECT_EQ(first.figure().data().curves[0].values[0], (geom::Vector<3, float>{1, 2, 3}));
    const auto& second = static_cast<const FigureGraphic&>(group.getLastChild());
    // stroke-blend-mode decides here, over the stroke-blending:darken that stands before it.
    EXPECT_EQ(second.figure().paint().strokeLayer().blendMode(), shapes::BlendModePigment::get());
    // The file has no idSeed attribute, and the seed falls back to 1.
    EXPECT_EQ(GraphicsSVGConsumer::parseIdSeed(path), 1u);

    // A foreign root gives an empty tree and no fault from parse, but parseIdSeed throws even
    // though the attribute is present.
    writeFile(path, "<notsvg pelloc:idSeed='5'><g/></notsvg>");
    Page other;
    TreeFactory otherFactory(other);
    EXPECT_TRUE(
        GraphicsSVGConsumer::parse(svgtest::mediaSchema(), otherFactory, path, base::Progress::defaultProgress()));
    EXPECT_EQ(other.root->numChildren(), 0u);
    EXPECT_THROW(GraphicsSVGConsumer::parseIdSeed(path), base::Fault);
}

TEST(GraphicsSVGDocument, BadFilesFailWithAParseFault)
{
    const std::string good = solidPNG("ok.png", 2, 2, 1, 2, 3);
    // The causes lie in different stages, from XML syntax through path data and samples to brushes
    // and image files, yet each must arrive as the same XMLParseError.
    const std::string cases[] = {
        "<svg><g><path d='M0 0'/>",                                                       // truncated
        "<svg><g></svg>",                                                                 // malformed
        "<svg><path d='M0 0L1 1ZL2 2'/></svg>",                                           // path data
        "<svg><path d='M0 0' pelloc:samples='3M1 2 3'/></svg>",                           // samples without "#"
        "<svg><path d='M0 0' pelloc:samples='#xM1'/></svg>",                              // no digit
        "<svg><path d='M0 0' pelloc:samples='#0M1'/></svg>",                              // dimension 0
        "<svg><path d='M0 0' pelloc:samples='#4M1 2 3 4'/></svg>",                        // dimension 4
        "<svg><path style='stroke:#000000' pelloc:style='stroke-shading:ribbon'/></svg>", // brush guid missing
        "<svg><image xlink:href='missing.png'/></svg>",                                   // file cannot be used
        "<svg><image xlink:href='../pelloc_svg_x/ok.png'/></svg>",                        // climbs out of the directory
        "<svg><image xlink:href='/tmp/../etc/passwd'/></svg>",
    };
    for (const auto& text : cases) {
        const std::string path = dir() + "bad.svg";
        writeFile(path, text);
        Page page;
        TreeFactory factory(page);
        try {
            GraphicsSVGConsumer::parse(svgtest::mediaSchema(), factory, path, base::Progress::defaultProgress());
            // A bad file has to throw. A return of false is how a cancelled read ends, so it would
            // be wrong here as well.
            ADD_FAILURE() << "read: " << text;
        } catch (const base::Fault& fault) {
            EXPECT_EQ(fault.code(), BaseFault::XMLParseError) << text;
        }
        // A reference that climbs with two dots must be refused before the factory sees it;
        // checking the fault alone would not show that.
        for (const auto& asked : factory.images) {
            EXPECT_EQ(asked.find(".."), std::string::npos) << text;
        }
    }
}

TEST(GraphicsSVGDocument, ACancelledReadReturnsFalse)
{
    // Asks to stop from the 21st poll on. The counter is mutable because cancelProgress is const.
    struct CancelLater : base::Progress {
        mutable int calls = 0;
        bool cancelProgress() const override { return ++calls > 20; }
    } progress;
    std::string text = "<svg><g>";
    // The page must be long enough for the reader to poll more than 20 times, or it would finish
    // and return true.
    for (int i = 0; i < 500; ++i)
        text += "<path style='stroke:#000000' d='M0 0L1 1'/>";
    text += "</g></svg>";
    const std::string path = dir() + "cancel.svg";
    writeFile(path, text);
    Page page;
    TreeFactory factory(page);
    // Cancelling ends the read with false and without a Fault, so callers can tell it from a bad
    // file.
    EXPECT_FALSE(GraphicsSVGConsumer::parse(svgtest::mediaSchema(), factory, path, progress));
}

} // namespace graphics_svg_document_test

/*
 * Runs the share commands on a real page and judges the results with independent means: Python's
 * zipfile, unzip, xmllint and a separately drawn reference image. The fixture makes a project with
 * one loaded page, a presenter that records errors and a brush manager double with two archive
 * files. Tests put pictures in layers 0 and 2 and lines in layer 1, call a command, and look at
 * its result, the recorded errors and what is left in the temporary folder. Write failures are
 * forced with a process-wide limit on file size. Presenter, brush manager and brush resolver are
 * global, so the teardown clears them for the next test.
 */
#include "app/organizer/base/SendToCommands.h"

#include "app/model/AppDataConstants.h"
#include "app/page/PageContents.h"
#include "app/page/testing/PageStoreTest.h"
#include "brushdata/testing/BrushesManagerDouble.h"
#include "engine/artwork/Artwork.h"
#include "engine/artwork/Layer.h"
#include "engine/artwork/ZintelConfiguration.h"
#include "engine/artwork/ZintelPellocLibraryInitializer.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/ImageGraphic.h"
#include "engine/operators/brushes/BrushesStroker.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/BrushesShading.h"
#include "engine/shapes/Figure.h"
#include "engine/shapes/Image.h"
#include "engine/shapes/PenShading.h"
#include "kit/TWKErrorPresenter.h"
#include "kit/TWKModelTask.h"
#include "kit/TWKModelTaskQueue.h"
#include "kit/assets/TWKAssetComponent.h"
#include "model/assets/psd/composites/VoruzaPSDComposite.h"
#include "model/assets/psd/composites/VoruzaPSDCompositeMutableBranch.h"
#include "model/assets/psd/layers/VoruzaPSDLayerNode.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/ImageIO.h"
#include "platform/graphics/testing/PngPixels.h"
#include "kit/testing/RecordingPresenter.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <random>
#include <sys/resource.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace {

using cg::testing::PngPixels;
using ns::testing::run;
using pagetest::fs::path;

class MediaEnvironment : public ::testing::Environment {
public:
    // The function's static is built on the first call and lives until the process ends, so
    // repeated runs of the test program's environment do not initialise the library twice.
    void SetUp() override { static artwork::ZintelPellocLibraryInitializer media(true); }
};
// Registered while the globals are initialised, so it is in place before the first test runs.
// GoogleTest takes ownership of the environment, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment* const media = ::testing::AddGlobalTestEnvironment(new MediaEnvironment);

using kittest::RecordingPresenter;

// Colours are given unpremultiplied and stored premultiplied, as the pixel format wants: r = 200
// with a = 128 is stored as 200 * 128 / 255 = 100. Pixel i is written at byte i * 4, which relies
// on rows that follow each other without padding.
cg::Image solid(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
{
    auto image = cg::Image::create(width, height, cg::PixelFormat::RGBA8Premultiplied);
    for (int i = 0; i < width * height; ++i) {
        std::uint8_t* p = image.mutableData() + i * 4;
        p[0] = std::uint8_t(r * a / 255);
        p[1] = std::uint8_t(g * a / 255);
        p[2] = std::uint8_t(b * a / 255);
        p[3] = a;
    }
    return image;
}

// A horizontal stroke at height y with nine points, 75 units apart, from x = -300 to x = 300.
shapes::Figure line(float y, const shapes::Shading& shading)
{
    shapes::Figure figure;
    figure.mutablePaint().assign(
        shapes::StrokeLayer({0.1f, 0.2f, 0.6f, 1}, 12, shading, shapes::BlendModeNormal::get()));
    for (int i = 0; i <= 8; ++i) {
        const float x = -300 + 75.0f * i;
        const geom::Vector<2, float> p{x, y};
        // The third value is the distance covered so far: 0 at the first point, 600 at the last.
        // Path and data get matching calls for each point, so that every point has its attributes.
        const geom::Vector<3, float> attrs{12, 1, 75.0f * i};
        if (i == 0) {
            figure.mutablePath().moveTo(p, 1);
            figure.mutableData().moveTo(attrs, 3, 1);
        } else {
            figure.mutablePath().lineTo(p);
            figure.mutableData().lineTo(attrs);
        }
    }
    return figure;
}

// Copies a result out for a person to look at, and does so only when PELLOC_TEST_PNG_DIR is set.
// No check depends on it, and a copy from an earlier run is replaced.
void keepImage(const std::string& file, const std::string& name)
{
    if (const char* out = std::getenv("PELLOC_TEST_PNG_DIR"))
        pagetest::fs::copy_file(file, path(out) / name, pagetest::fs::copy_options::overwrite_existing);
}

// Ribbon brushes draw with no parameters of their own here.
struct NoBrushParameters : renderer::BrushesStroker::BrushResolver {
    void parametersForBrush(BrushEngine::Parameters&, const shapes::BrushesShading&) override {}
};

// Files this process writes may grow to the limit only; a write past it fails with EFBIG.
struct FileSizeLimit {
    rlimit old{};
    void (*oldHandler)(int) = nullptr;
    // The signal is ignored before the limit is lowered: by default SIGXFSZ ends the process,
    // while an ignored one lets the write return its error. Only the soft limit changes, because a
    // lowered hard limit could not be raised again without privileges.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &old);
        oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = old;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    // The limit goes back first and the handler second, so there is no moment with a low limit and
    // a signal that kills. The limit holds for the whole process, which is why the tests keep this
    // object in a block of its own around the one call.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
    }
};

class SendToCommandsTest : public pagetest::PageStoreTest {
protected:
    void SetUp() override
    {
        PageStoreTest::SetUp();
        // Installed before any test draws, since strokes with a brush shading ask the resolver for
        // parameters when they are rendered.
        renderer::BrushesStroker::setBrushResolver(std::make_shared<NoBrushParameters>());
        presenter = std::make_shared<RecordingPresenter>();
        TWKErrorPresenter::setInstance(presenter);
        project = newProject("Trip");
        page = project->documentAtIndex(0);
        contents = PageContents::initWithPage(page, model->pageRenditions());
        contents->setArtwork(std::make_unique<artwork::Artwork>(artwork::ZintelConfiguration()));
        // The artwork is set by hand and no load takes place, so the status has to be set by hand
        // too.
        contents->setStatus(PageContents::Status::Loaded);
        // The share file name is built from the project's name, and tempImageFilename() takes no
        // argument, so the project must be the model's current one.
        model->setProject(TWKProjectAssetHandle(project));
        pagetest::fs::create_directories(dir / "library");
        // Archives as the brush library makes them: "<guid>.brush" beside the library's folder; one brush has none.
        brushes = std::make_shared<brushdata::testing::BrushesManagerDouble>((dir / "library").string());
        // Only these two GUIDs get an archive. A page that uses a different brush shows how the
        // package deals with one that cannot be archived.
        for (const char* guid : {"aaaa-brush", "ffff-brush"}) {
            const std::string file = (dir / "library" / (std::string(guid) + ".brush")).string();
            std::ofstream(file, std::ios::binary) << "brush archive " << guid;
            brushes->archives[guid] = file;
        }
        BrushesManager::setInstance(brushes);
    }
    void TearDown() override
    {
        // The globals are cleared before the objects behind them are released, and contents goes
        // before the page and project it was made from.
        BrushesManager::setInstance(nullptr);
        brushes.reset();
        renderer::BrushesStroker::setBrushResolver(nullptr);
        TWKErrorPresenter::setInstance(nullptr);
        contents.reset();
        page.reset();
        project.reset();
        PageStoreTest::TearDown();
    }

    // The cast is unchecked: index must name an existing child that is a layer. The tests use 0
    // for the bottom, 1 for the drawing and 2 for the top. The reference is good only while
    // contents keeps this artwork.
    artwork::Layer& layer(int index)
    {
        return static_cast<artwork::Layer&>(contents->artwork()->layers().childAt(index));
    }

    // A picture of the page, stored as its image component and placed in the layer at (x, y) page units.
    std::string placeImage(int layerIndex, const cg::Image& image, float x, float y, float opacity = 1)
    {
        const std::string name = PageContents::imageNewName();
        const std::string file = (dir / (name + ".src")).string();
        cg::writeImageFile(image, file, cg::ImageType::PNG);
        auto component = page->addComponentWithFile(file, PageContents::imageMimetype(), name);
        EXPECT_TRUE(component);
        auto graphic = graphics::ImageGraphic::create(layer(layerIndex).collective());
        // The image reads its pixels from the component's own file, but carries the component
        // prefix and name as its address. That address ties the graphic to the page component, and
        // the package test looks for it in the SVG.
        graphic->setImage(
            shapes::Image::createFromFile(*component->filePath(), artwork::kZintelImageComponentPrefix + name));
        // The transform only moves the picture. With y pointing up, (x, y) is its lower left
        // corner: a 100 unit square at (-400, 100) has its centre at (-350, 150).
        graphic->setTransform({1, 0, 0, 1, x, y});
        graphic->setOpacity(opacity);
        layer(layerIndex).addChild(*graphic);
        return name;
    }

    // Lines go to layer 1, between the pictures the tests put in layers 0 and 2. A y of its own
    // for each line keeps several of them apart.
    void draw(const shapes::Shading& shading, float y)
    {
        auto graphic = graphics::FigureGraphic::create(layer(1).collective());
        graphic->setFigure(line(y, shading));
        layer(1).addChild(*graphic);
    }

    // Names of the private temporary folder's files.
    std::vector<std::string> temporaryFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry :
             pagetest::fs::directory_iterator(ns::FileManager::defaultManager()->temporaryDirectory()))
            if (entry.path().filename().string()[0] != '.') // the process's own marker
                names.push_back(entry.path().filename().string());
        // A directory is listed in no particular order. Sorting makes two listings comparable with
        // == and is also what set_difference requires of its inputs.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Comparisons go through a written PNG, so that results and reference are read back by the
    // same reader.
    std::string png(const cg::Image& image, const std::string& name)
    {
        const std::string file = (dir / name).string();
        cg::writeImageFile(image, file, cg::ImageType::PNG);
        keepImage(file, name);
        return file;
    }

    std::shared_ptr<RecordingPresenter> presenter;
    std::shared_ptr<TWKProjectAsset> project;
    std::shared_ptr<TWKDocumentAsset> page;
    std::shared_ptr<PageContents> contents;
    std::shared_ptr<brushdata::testing::BrushesManagerDouble> brushes;
};

TEST_F(SendToCommandsTest, ThePackageIsAZipThatIndependentReadersAccept)
{
    const std::string first = placeImage(0, solid(40, 30, 200, 20, 20), -400, 100);
    const std::string second = placeImage(2, solid(30, 20, 20, 20, 200), 100, 50);
    // The higher GUID is drawn first, so the ascending order expected in the package cannot be
    // just the order of drawing.
    draw(shapes::BrushesShading("ffff-brush", ""), 0);
    draw(shapes::BrushesShading("aaaa-brush", ""), 100);
    draw(shapes::PenShading(0), -100);
    // Taken before the command runs, so that files which were already there are not counted as its
    // leftovers.
    const auto before = temporaryFiles();

    // Marked as changed on purpose: writing the package must not clear the mark, or the page's own
    // save could be skipped.
    contents->artwork()->setChanged(true);
    auto url = SendToCommands::createSharePackageFromPelloc(contents);
    ASSERT_TRUE(url) << presenter->errors.at(0)->description();
    EXPECT_TRUE(contents->artwork()->changed()) << "the page still needs its own save";
    EXPECT_TRUE(presenter->errors.empty());
    const std::string package = url->path();
    EXPECT_EQ(url->pathExtension(), "pelc");
    EXPECT_EQ(path(package).parent_path(), path(ns::FileManager::defaultManager()->temporaryDirectory()));

    // Raw bytes: the stored mimetype's data at 38, flags 0x0800 and no data descriptor on every header.
    const std::string script = R"(
import sys, zipfile, struct
z = zipfile.ZipFile(sys.argv[1])
raw = open(sys.argv[1], 'rb').read()
print(raw[38:38 + 38].decode())
for i in z.infolist():
    print(i.filename, i.compress_type, hex(i.flag_bits), i.file_size)
    off = i.header_offset
    sig, ver, flags, method = struct.unpack('<IHHH', raw[off:off + 10])
    assert sig == 0x04034b50 and ver == 20 and flags == 0x0800 and method == i.compress_type, (i.filename, flags)
print(repr(z.read('META-INF/container.xml').decode()))
open(sys.argv[2] + '/artwork.svg', 'wb').write(z.read('artwork.svg'))
open(sys.argv[2] + '/rendition.png', 'wb').write(z.read('rendition.png'))
print(z.testzip())
)";
    // python() takes just the program text, so the two arguments are set as sys.argv inside it.
    // The script then prints 11 lines: the raw type, eight entries, the container document and the
    // result of the CRC test. The container is printed with repr, which keeps its line breaks
    // escaped and the text on one line.
    const std::string out = python("import sys\nsys.argv=['', '" + package + "', '" + dir.string() + "']\n" + script);
    std::istringstream lines(out);
    std::vector<std::string> got;
    for (std::string l; std::getline(lines, l);)
        got.push_back(l);
    ASSERT_GE(got.size(), 9u) << out;
    // A local zip header has 30 bytes and the name "mimetype" has 8, so the data starts at offset
    // 38 if there is no extra field. The type is itself 38 characters long, hence the same number
    // twice in the script.
    EXPECT_EQ(got[0], "application/vnd.voruza.pelloc.document");
    EXPECT_EQ(got[1], "mimetype 0 0x800 38");
    // rfind with position 0 is a "starts with" test. The size at the end of the line depends on
    // the content and is left out of the comparison.
    EXPECT_EQ(got[2].rfind("META-INF/container.xml 8 0x800 ", 0), 0u) << got[2];
    EXPECT_EQ(got[3].rfind("artwork.svg 8 0x800 ", 0), 0u) << got[3];
    EXPECT_EQ(got[4].rfind("rendition.png 8 0x800 ", 0), 0u) << got[4];
    // The two images in the page's component order, then the brushes in ascending GUID order.
    std::vector<std::string> names = {first, second};
    std::sort(names.begin(), names.end());
    // Image names are generated, so the expected order is asked of the page and not taken from the
    // order of placing. The set comparison first makes sure that these are the two placed pictures
    // and nothing else.
    const auto listed = contents->getImageComponentNames();
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), std::set<std::string>(names.begin(), names.end()));
    EXPECT_EQ(got[5].rfind(listed[0] + " 8 0x800 ", 0), 0u) << got[5];
    EXPECT_EQ(got[6].rfind(listed[1] + " 8 0x800 ", 0), 0u) << got[6];
    EXPECT_EQ(got[7].rfind("aaaa-brush.brush 8 0x800 ", 0), 0u) << got[7];
    EXPECT_EQ(got[8].rfind("ffff-brush.brush 8 0x800 ", 0), 0u) << got[8];
    ASSERT_EQ(got.size(), 11u) << out;
    EXPECT_EQ(got[9], "'<container\\nversion=\"1.0\"\\nxmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"\\n"
                      "plumo:packageVersion=\"2\"\\nplumo:compatibleVersion=\"1\"\\n"
                      "xmlns:plumo=\"http://ns.voruza.com/pelloc/package/1.0/\">\\n</container>'");
    EXPECT_EQ(got[10], "None") << "every CRC checks";

    EXPECT_EQ(run("unzip -tq '" + package + "' >/dev/null 2>&1; echo $?"), "0\n");
    // The two counts belong together: at least one entry reports no extended local header, and
    // none reports having one.
    EXPECT_NE(run("zipinfo -v '" + package + "' | grep -c 'extended local header: *no'"), "0\n");
    EXPECT_EQ(run("zipinfo -v '" + package + "' | grep -c 'extended local header: *yes'"), "0\n");
    EXPECT_EQ(run("xmllint --noout '" + (dir / "artwork.svg").string() + "' 2>&1; echo $?"), "0\n");
    EXPECT_NE(run("grep -c 'xlink:href=\"/component/" + first + "\"' '" + (dir / "artwork.svg").string() + "'"), "0\n");
    auto rendition = PngPixels::read((dir / "rendition.png").string());
    EXPECT_EQ(rendition.width, 2048);
    EXPECT_EQ(rendition.height, 1536);
    keepImage((dir / "rendition.png").string(), "share_package_rendition.png");

    // Only the package is left, and no brush archive.
    auto after = temporaryFiles();
    std::vector<std::string> added;
    // What is there now but was not before. The result must be the package alone, so the command
    // has also removed its own intermediate files.
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
    EXPECT_EQ(added, std::vector<std::string>{path(package).filename().string()});
    EXPECT_EQ(brushes->archiveRequests, (std::vector<std::string>{"aaaa-brush", "ffff-brush"}));
    // The archives are made for the package, and the command deletes them once it has packed them.
    for (const auto& [guid, archive] : brushes->archives)
        EXPECT_FALSE(pagetest::fs::exists(archive)) << archive;
}

TEST_F(SendToCommandsTest, APlainPageGivesFourEntries)
{
    draw(shapes::PenShading(0), 0);
    // This GUID has no archive in the double. The brush is left out and the package still
    // succeeds, with just the four fixed entries.
    draw(shapes::BrushesShading("unarchivable", ""), 50);
    auto url = SendToCommands::createSharePackageFromPelloc(contents);
    ASSERT_TRUE(url);
    EXPECT_EQ(python("import zipfile\nprint(zipfile.ZipFile('" + url->path() + "').namelist())\n"),
              "['mimetype', 'META-INF/container.xml', 'artwork.svg', 'rendition.png']\n");
}

TEST_F(SendToCommandsTest, AFailingEntryLeavesNoPackageAndIsPresentedOnce)
{
    // An image component of 2 MB that does not compress; the files may grow to 1 MB only, so the writer fails
    // in the middle of that entry, after the small temporary files were written.
    std::string noise(2 << 20, '\0');
    // A fixed seed gives the same bytes in each run, and random bytes keep the compressed entry
    // about as large as its 2 MB source, well over the limit.
    std::mt19937 random(7);
    for (char& c : noise)
        c = char(random());
    const std::string file = (dir / "noise.bin").string();
    std::ofstream(file, std::ios::binary) << noise;
    // The component is added before the limit applies, so that storing it in the page cannot be
    // what fails.
    ASSERT_TRUE(page->addComponentWithFile(file, "image/png", "imageNoise.png"));
    draw(shapes::BrushesShading("aaaa-brush", ""), 0);
    const auto before = temporaryFiles();

    // Declared outside the block, so that the result is still there after the limit is lifted and
    // the checks run under normal conditions.
    std::optional<ns::URL> url;
    {
        FileSizeLimit limit(1 << 20);
        url = SendToCommands::createSharePackageFromPelloc(contents);
    }
    EXPECT_FALSE(url);
    ASSERT_EQ(presenter->errors.size(), 1u);
    EXPECT_EQ(presenter->errors[0]->code(), 512);
    EXPECT_EQ(temporaryFiles(), before) << "the package and the temporary files are gone";
    EXPECT_TRUE(brushes->archiveRequests.empty()) << "the brushes come after the failed entry";
}

TEST_F(SendToCommandsTest, NamesFromThePageThatLeaveTheFolderAreLeftOut)
{
    // The page accepts both names, which the assertion makes sure of; it is the package that drops
    // them. One uses slashes with "..", the other a backslash, and the four entries left are the
    // fixed ones of a plain page.
    for (const std::string bad : {"image/../../evil.png", "image\\evil.png"}) {
        const std::string file = (dir / "x.png").string();
        cg::writeImageFile(solid(4, 4, 1, 2, 3), file, cg::ImageType::PNG);
        ASSERT_TRUE(page->addComponentWithFile(file, "image/png", bad)) << bad;
    }
    auto url = SendToCommands::createSharePackageFromPelloc(contents);
    ASSERT_TRUE(url);
    EXPECT_EQ(python("import zipfile\nprint(len(zipfile.ZipFile('" + url->path() + "').namelist()))\n"), "4\n");
}

// The renderer's pixel of a page point: centred, y up, two pixels a unit.
struct Pixel {
    int x, y;
};
// The page runs from -512 to 512 and from -384 to 384, the image from 0 to 2048 and from 0 to
// 1536. Point (-350, 150) becomes ((-350 + 512) * 2, (384 - 150) * 2) = (324, 468).
Pixel at(float pageX, float pageY)
{
    return {int((pageX + 512) * 2), int((384 - pageY) * 2)};
}

// Compares channel by channel, the limit included: with a tolerance of 12, a red of 208 still
// counts as 220 and 207 does not. Alpha is not looked at.
bool near(const std::array<int, 4>& p, int r, int g, int b, int tolerance = 12)
{
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

TEST_F(SendToCommandsTest, ShareImagesAgainstACairoReference)
{
    placeImage(0, solid(100, 100, 220, 30, 30), -400, 100);
    placeImage(2, solid(100, 100, 30, 30, 220), 200, -200);

    // The reference: the paper stretched over the page, the two pictures at their places, with cairo.
    auto paperFile = AppDataConstants::backgroundImagePath();
    ASSERT_TRUE(paperFile);
    const cg::Image paper = cg::decodeImageFile(*paperFile);
    auto reference = cg::BitmapContext::create(2048, 1536, cg::PixelFormat::RGBA8Premultiplied, cg::Origin::TopLeft);
    reference->drawImage(paper, cg::Rect(0, 0, 2048, 1536));
    auto square = [&](float x, float y, cg::Color color) {
        // The rectangle starts at its top left corner, while (x, y) is the lower left one in page
        // units, hence y + 100. For (-400, 100) that gives pixel (224, 368), and 100 units are 200
        // pixels.
        const Pixel p = at(x, y + 100);
        reference->setFillColor(color);
        reference->fillRect(cg::Rect(p.x, p.y, 200, 200));
    };
    square(-400, 100, {220 / 255.0, 30 / 255.0, 30 / 255.0, 1});
    square(200, -200, {30 / 255.0, 30 / 255.0, 220 / 255.0, 1});
    const cg::Image expected = reference->makeImage();
    png(expected, "share_image_reference.png");

    struct Case {
        const char* name;
        ShareImageContent content;
        bool bottomImage, paper;
    } cases[] = {{"share_image_all.png", {true, true}, true, true},
                 {"share_image_without_bottom_images.png", {false, true}, false, true},
                 {"share_image_without_background.png", {true, false}, true, false}};
    const auto ref = PngPixels::read(png(expected, "reference.png"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = SendToCommands::createShareImageFromPelloc(contents, c.content);
        ASSERT_TRUE(image);
        const auto got = PngPixels::read(png(*image, c.name));
        ASSERT_EQ(got.width, 2048);
        ASSERT_EQ(got.height, 1536);
        // Red and blue are the centres of the two squares, pixels (324, 468) and (1524, 1068), far
        // from blended edges. Bare, pixel (1024, 168), lies outside both and shows the background
        // alone.
        const Pixel red = at(-350, 150), blue = at(250, -150), bare = at(0, 300);
        // Compared with the case's flag and not just for true: without the bottom images the red
        // must really be absent. The blue square is in layer 2, so it is expected in all three
        // cases.
        EXPECT_EQ(near(got.at(red.x, red.y), 220, 30, 30), c.bottomImage);
        EXPECT_TRUE(near(got.at(blue.x, blue.y), 30, 30, 220));
        // Without the background this pixel must differ from the paper by more than 6 in at least
        // one channel.
        EXPECT_EQ(near(got.at(bare.x, bare.y), ref.at(bare.x, bare.y)[0], ref.at(bare.x, bare.y)[1],
                       ref.at(bare.x, bare.y)[2], 6),
                  c.paper);
        if (c.bottomImage && c.paper) {
            // The whole page matches the reference but at the pictures' edges.
            long off = 0;
            for (int y = 0; y < 1536; y += 4)
                for (int x = 0; x < 2048; x += 4) {
                    const auto r = ref.at(x, y);
                    if (!near(got.at(x, y), r[0], r[1], r[2], 16))
                        ++off;
                }
            // Every fourth pixel both ways gives 512 * 384 = 196608 samples, and a 200th of that
            // is 983, so at most 982 may differ.
            EXPECT_LT(off, 512 * 384 / 200) << "more than half a percent differs";
        }
    }
    EXPECT_TRUE(presenter->errors.empty());
}

// A page task still waiting in the queue: its one step changes the page when the queue gets to it.
class PendingPageTask : public TWKModelTask {
public:
    explicit PendingPageTask(std::function<void()> work) : work_(std::move(work)) {}
    // The change is a step of its own, run through performStep, so the page is untouched until the
    // queue starts the task.
    void start() override { performStep(selector(&PendingPageTask::change, "change")); }
    void change()
    {
        work_();
        // Reported after the work, so the task counts as finished only when the page has been
        // changed.
        finish();
    }

private:
    std::function<void()> work_;
};

TEST_F(SendToCommandsTest, TheSharedPictureAndLayersWaitForThePagesPendingTasks)
{
    auto queue = TWKModelTaskQueue::mainQueue();
    const Pixel red = at(-350, 150);
    const auto pending = [&] {
        queue->scheduleTask(
            std::make_shared<PendingPageTask>([this] { placeImage(0, solid(100, 100, 220, 30, 30), -400, 100); }));
        // Still unfinished after scheduling, which proves that the command below, and not
        // scheduleTask, makes the picture appear.
        EXPECT_EQ(queue->unfinishedCount(), 1);
    };

    pending();
    auto image = SendToCommands::createShareImageFromPelloc(contents, {true, true});
    ASSERT_TRUE(image);
    // The command itself has emptied the queue; the test does not run it.
    EXPECT_EQ(queue->unfinishedCount(), 0);
    const auto got = PngPixels::read(png(*image, "share_image_after_pending_task.png"));
    EXPECT_TRUE(near(got.at(red.x, red.y), 220, 30, 30)) << "the picture the task placed is shared";

    // This second task puts another picture on top of the first, at the same place. That is why
    // two image layers are expected below.
    pending();
    auto layered = SendToCommands::createShareImageLayersFromPelloc(contents);
    ASSERT_TRUE(layered);
    EXPECT_EQ(queue->unfinishedCount(), 0);
    const auto layers =
        layered->current()->getLayersOf(nullptr).value_or(std::vector<VoruzaPSDCompositeBranch::LayerPtr>{});
    std::vector<std::string> names;
    for (const auto& l : layers)
        names.push_back(l->name().value_or("?"));
    EXPECT_EQ(names, (std::vector<std::string>{"Background", "Image 1", "Image 2"}))
        << "both pictures the tasks placed are layers";
    EXPECT_TRUE(presenter->errors.empty());
}

TEST_F(SendToCommandsTest, TheLayeredImageHasOneLayerPerPictureAndDrawing)
{
    placeImage(0, solid(50, 50, 200, 0, 0), -300, 0);
    // Half opacity, to tell apart an opacity stored with the layer from one multiplied into the
    // pixels.
    placeImage(0, solid(50, 50, 0, 200, 0), -200, 0, 0.5f);
    draw(shapes::PenShading(0), 0);
    placeImage(2, solid(50, 50, 0, 0, 200), 200, 0);

    auto layered = SendToCommands::createShareImageLayersFromPelloc(contents);
    ASSERT_TRUE(layered);
    EXPECT_TRUE(presenter->errors.empty());
    auto branch = layered->current();
    const auto layers = branch->getLayersOf(nullptr).value_or(std::vector<VoruzaPSDCompositeBranch::LayerPtr>{});
    std::vector<std::string> names;
    for (const auto& l : layers)
        names.push_back(l->name().value_or("?"));
    // Bottom to top. The number runs on through the whole page: the picture above the drawing is
    // Image 3, while the drawing itself has no number.
    EXPECT_EQ(names, (std::vector<std::string>{"Background", "Image 1", "Image 2", "Drawing", "Image 3"}));
    ASSERT_EQ(layers.size(), 5u);
    // The graphic's 0.5 arrives as 50 on a scale to 100. Index 2 is Image 2, because the
    // background takes index 0.
    EXPECT_EQ(layers[2]->blendOpacity(), 50);
    EXPECT_EQ(layers[1]->blendOpacity(), 100);
    // The centre of the 50 unit square placed at (-200, 0), which is pixel (674, 718).
    const Pixel green = at(-175, 25);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        SCOPED_TRACE(names[i]);
        auto file = branch->getPixelsPathOf(*layers[i], nullptr);
        ASSERT_TRUE(file);
        const auto pixels = PngPixels::read(*file);
        ASSERT_EQ(pixels.width, 2048);
        ASSERT_EQ(pixels.height, 1536);
        keepImage(*file, "layered_" + std::to_string(i) + ".png");
        EXPECT_EQ(layers[i]->pixelLayerBounds(), (cg::Rect{0, 0, 2048, 1536}))
            << "each layer covers the page from its corner";
        // At this pixel the half transparent picture must have full alpha. If the opacity were in
        // the pixels too, it would be applied twice when the layers are put together.
        if (i == 2) {
            EXPECT_EQ(pixels.at(green.x, green.y)[3], 255) << "the layer carries the opacity, not the pixels";
        }
    }
}

TEST_F(SendToCommandsTest, ALayeredImageThatFailsPartWayIsPresentedAndLeavesNothing)
{
    placeImage(0, solid(50, 50, 200, 0, 0), -300, 0);
    draw(shapes::PenShading(0), 0);
    const auto before = temporaryFiles();
    // Files of at most 1, 4 or 16 KiB: the document is made and fails at its first, second or third layer.
    for (rlim_t kib : {1, 4, 16}) {
        SCOPED_TRACE(kib);
        // Cleared in each round, so that the count of one below belongs to this limit alone.
        presenter->errors.clear();
        std::shared_ptr<VoruzaPSDComposite> layered;
        {
            // kib << 10 turns the number into bytes: 1024, 4096 and 16384. The block ends before
            // the checks, so listing the folder and reporting results are not limited.
            FileSizeLimit limit(kib << 10);
            layered = SendToCommands::createShareImageLayersFromPelloc(contents);
        }
        EXPECT_FALSE(layered);
        EXPECT_EQ(presenter->errors.size(), 1u) << "the user is told once";
        // Compared with the list taken before the first round, so something left by any of the
        // three rounds would show.
        EXPECT_EQ(temporaryFiles(), before) << "no half-written layered document is left";
    }
}

TEST_F(SendToCommandsTest, ShareNamesStayInTheTemporaryFolder)
{
    struct Case {
        // Separators become "_", so "../Trip" turns into ".._Trip", which is a plain file name. A
        // name of ".." or an empty one gives nothing usable, and "Pelloc" takes its place.
        std::string projectName, prefix;
    } cases[] = {{"a/b:c", "a_b_c-"}, {"../Trip", ".._Trip-"}, {"..", "Pelloc-"}, {"", "Pelloc-"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.projectName);
        project->setName(c.projectName);
        const std::string name = SendToCommands::tempImageFilename();
        EXPECT_EQ(name.rfind(c.prefix, 0), 0u) << name;
        EXPECT_EQ(name.substr(name.size() - 4), ".png");
        // stol stops at the dot: from "123.png" it reads 123. It throws when no digit follows the
        // prefix, which fails the test as well.
        EXPECT_LT(std::stol(name.substr(c.prefix.size())), 100000);
        auto url = SendToCommands::saveSharePNGImageFileFromImage(solid(8, 8, 1, 1, 1), name);
        ASSERT_TRUE(url);
        // Checks the folder of the file that was written and not just the text of its name.
        EXPECT_EQ(path(url->path()).parent_path(), path(ns::FileManager::defaultManager()->temporaryDirectory()));
    }
    // Ten characters are replaced by ten underscores, one for one. The x and the é stay, so text
    // outside ASCII is kept.
    EXPECT_EQ(SendToCommands::replaceIllegalCharacters("x\x01\x7f\"*/:<>?\\é"), "x__________é");
    // These names are refused, not repaired: no URL comes back. The empty name is refused as well.
    for (const std::string bad : {"../x.png", "a/b.png", "..", ".", ""})
        EXPECT_FALSE(SendToCommands::saveSharePNGImageFileFromImage(solid(8, 8, 1, 1, 1), bad)) << bad;

    // Saving over a file of the same name replaces it.
    auto once = SendToCommands::saveSharePNGImageFileFromImage(solid(8, 8, 1, 1, 1), "same.png");
    auto twice = SendToCommands::saveSharePNGImageFileFromImage(solid(16, 4, 1, 1, 1), "same.png");
    ASSERT_TRUE(once && twice);
    // The two images differ in size, so a width of 16 proves that the second one is in the file
    // and not the 8 pixel wide first.
    EXPECT_EQ(PngPixels::read(twice->path()).width, 16);
}

} // namespace

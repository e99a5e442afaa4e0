/*
 * Checks how ruler packs are read from composite folders, index files and SVG contour files, and
 * how outlines are fitted and converted. The folder tests share a fixture with a temporary tree:
 * they write packs with writePackFolder, then load them through TWKStravenPack and compare what
 * comes back. The contour fitting and basic outline tests work on paths in memory and need no
 * files. The two tests at the end serve the fuzz checks, one by running them over the stored
 * corpus and mutations of it, the other, disabled by default, by writing seeds for that corpus.
 */
#include "device/ruler/packs/TWKStravenPack.h"

#include "device/ruler/VoruzaDeviceStraven.h"
#include "device/ruler/VoruzaDeviceStravenPackSwitcherViewController.h"
#include "device/ruler/packs/CGPathToVoruzaDevicePathConverter.h"
#include "device/ruler/packs/fuzz/PackFolderFuzzCheck.h"
#include "device/ruler/packs/testing/PackFolders.h"
#include "device/vector/VoruzaDeviceVectorPath.h"
#include "model/storage/dcx/VoruzaDCXComposite.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/testing/FuzzCorpus.h"
#include "platform/foundation/testing/RemoveTree.h"
#include "platform/graphics/ImageIO.h"
#include "platform/ui/testing/ApplicationScope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>
#include <random>

namespace fs = std::filesystem;
using packs_testing::PackSpec;
using packs_testing::polygonCoords;
using packs_testing::writePackFolder;

namespace {

// The shape identifiers sort as 1, 2, 3, so a test that lists them in another order shows whether
// order is kept. They are compared as text with UUIDString().
const std::string kShape1 = "11111111-1111-4111-8111-111111111111";
const std::string kShape2 = "22222222-2222-4222-8222-222222222222";
const std::string kShape3 = "33333333-3333-4333-8333-333333333333";
const std::string kPackID = "ABCDEF01-2345-4678-9ABC-DEF012345678";

ns::UUID uuid(const std::string& text)
{
    // The result is dereferenced without a check, so pass only well-formed UUID text.
    return *ns::UUID::fromString(text);
}

std::vector<std::string> idStrings(const std::optional<std::vector<ns::UUID>>& ids)
{
    std::vector<std::string> out;
    // A missing list and an empty one both come out as an empty vector; a test that must tell them
    // apart has to look at the optional itself.
    for (const auto& id : ids.value_or(std::vector<ns::UUID>()))
        out.push_back(id.UUIDString());
    return out;
}

class PackFolderTest : public ::testing::Test {
protected:
    PackFolderTest()
    {
        // mkdtemp replaces the X's inside the string's own buffer, so afterwards pattern holds the
        // name of the folder it made.
        std::string pattern = (fs::temp_directory_path() / "pelloc-packs-XXXXXX").string();
        EXPECT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // The packs sit one level below root, which leaves room for files that are inside the
        // temporary tree but outside the packs folder.
        packs = root / "packs";
        fs::create_directories(packs);
    }
    ~PackFolderTest() override { (void)ns::testing::removeTree(root); }

    void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    ns::URL packsURL() const { return ns::URL::fileURLWithPath(packs.string(), true); }
    void writePack(const std::string& name, const PackSpec& spec)
    {
        // ASSERT_EQ returns from this helper only. The test that called it carries on, with the
        // failure recorded.
        ASSERT_EQ(writePackFolder((packs / name).string(), spec), "");
    }
    // Wraps body in a minimal SVG document, writes it under root and returns its path. Text that
    // must not have the wrapper goes through write() instead.
    std::string contour(const std::string& name, const std::string& body)
    {
        const auto path = (root / name).string();
        write(path, "<?xml version=\"1.0\"?><svg xmlns=\"http://www.w3.org/2000/svg\">" + body + "</svg>");
        return path;
    }

    ui::testing::ApplicationScope app;
    fs::path root, packs;
};

TEST_F(PackFolderTest, TheIndexListsExistingFoldersInFileOrderAndRefusesNamesThatLeaveTheFolder)
{
    // Nearly every refused name has a real folder behind it: a/b exists, abs exists for "/abs",
    // and root / "x" exists for "../x". Their absence from the list therefore comes from the name
    // and not from a missing folder.
    for (const char* folder : {"a", "b", "a/b", "abs", " spaced "})
        fs::create_directories(packs / folder);
    fs::create_directories(root / "x");
    write(packs / "file.txt", "not a folder");
    // Every kind of line break, blank lines, a missing folder, a file, and names reaching outside or below.
    write(packs / "index.txt", "b\n\n   \n\t\nmissing\r\na\rfile.txt\n../x\n/abs\na/b\n.\n..\n" +
                                   std::string("b\0c", 3) + "\n\xE2\x80\xA8 spaced \xC2\x85\xC2\xA0\n");
    std::vector<std::string> listed;
    for (const auto& url : TWKStravenPack::loadStravenPackListFromIndexFile("index.txt", packsURL()))
        listed.push_back(fs::path(url.path()).lexically_relative(packs).string());
    EXPECT_EQ(listed, (std::vector<std::string>{"b", "a", " spaced "}));

    EXPECT_TRUE(TWKStravenPack::loadStravenPackListFromIndexFile("none.txt", packsURL()).empty());
    // Two bytes over the limit. The first line names an existing folder, so the empty result shows
    // that the whole file is refused, not just its tail.
    write(packs / "big.txt", "a\n" + std::string(TWKStravenPack::kMaxIndexBytes, ' '));
    EXPECT_TRUE(TWKStravenPack::loadStravenPackListFromIndexFile("big.txt", packsURL()).empty());
    // A lone E9 byte followed by a line feed is not valid UTF-8, and the valid first line is
    // dropped along with it.
    write(packs / "latin1.txt", "a\n\xE9\n");
    EXPECT_TRUE(TWKStravenPack::loadStravenPackListFromIndexFile("latin1.txt", packsURL()).empty());
}

TEST_F(PackFolderTest, APackFolderGivesItsNodesIdentityFlagIconAndShapesInComponentOrder)
{
    auto icon = cg::Image::create(4, 4, cg::PixelFormat::RGBA8Premultiplied);
    // 4 x 4 pixels of 4 bytes each make the 64 bytes filled here, giving an opaque white picture.
    std::fill(icon.mutableData(), icon.mutableData() + 64, std::uint8_t(255));
    // The shapes are listed as 2, 1, 3, so a reader that sorted them by identifier would fail the
    // order check below.
    writePack("trace", {kPackID,
                        "Curves",
                        true,
                        {{kShape2, polygonCoords({{0, 0}, {10, 0}, {10, 10}})},
                         {kShape1, polygonCoords({{0, 0}, {20, 0}, {0, 20}})},
                         {kShape3, polygonCoords({{0, 0}, {5, 0}, {5, 5}, {0, 5}})}},
                        icon});
    auto pack = TWKStravenPack::stravenPackFromVoruzaDcx(ns::URL::fileURLWithPath((packs / "trace").string(), true));
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->packID().UUIDString(), kPackID);
    EXPECT_EQ(pack->name(), std::optional<std::string>("Curves"));
    EXPECT_TRUE(pack->traceable());
    ASSERT_TRUE(pack->icon());
    EXPECT_EQ(pack->icon().width(), 4);
    EXPECT_EQ(pack->icon().renderingMode(), cg::ImageRenderingMode::AlwaysTemplate);
    EXPECT_EQ(idStrings(pack->shapeIDs()), (std::vector<std::string>{kShape2, kShape1, kShape3}));
    ASSERT_EQ(pack->numShapes(), 3u);
    // The segment count equals the corner count because the closing edge counts too: a triangle's
    // text has one M, two L and a z, and is expected to give 3 segments.
    const std::vector<std::size_t> corners = {3, 3, 4};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pack->shapes()[i]->shapeType(), VoruzaDeviceStravenPackShape::Path);
        EXPECT_EQ(pack->shapes()[i]->shapeID(), (*pack->shapeIDs())[i]);
        ASSERT_NE(pack->vectorShapeForPathShapeAtIndex(i), nullptr);
        ASSERT_EQ(pack->vectorShapeForPathShapeAtIndex(i)->paths().size(), 1u) << i;
        EXPECT_EQ(pack->vectorShapeForPathShapeAtIndex(i)->paths()[0]->segments().size(), corners[i]) << i;
    }
}

// A pack whose icon file is no picture (an error page, nothing, a cut PNG) is read without its icon.
TEST_F(PackFolderTest, AnIconThatIsNoPictureLeavesThePackWithoutOne)
{
    auto icon = cg::Image::create(4, 4, cg::PixelFormat::RGBA8Premultiplied);
    std::fill(icon.mutableData(), icon.mutableData() + 64, std::uint8_t(255));
    const auto whole = cg::encodeImage(icon, cg::ImageType::PNG);
    // The cut PNG keeps the first half of a real encoding, so its signature is intact and only
    // decoding further can show that it is no picture.
    const std::pair<const char*, std::string> spoilt[] = {
        {"an HTML page", "<!DOCTYPE html><html><body>error</body></html>"},
        {"an empty file", ""},
        {"a cut PNG", std::string(whole.begin(), whole.begin() + std::ptrdiff_t(whole.size() / 2))}};
    // Swallows log messages for as long as it lives, here to the end of the test.
    ns::LogCapture quiet{[](ns::LogLevel, std::string_view) {}};
    int n = 0;
    for (const auto& [name, bytes] : spoilt) {
        SCOPED_TRACE(name);
        const std::string folder = "spoilt" + std::to_string(n++);
        writePack(folder, {kPackID, "Curves", true, {{kShape1, polygonCoords({{0, 0}, {20, 0}, {0, 20}})}}, icon});
        int replaced = 0;
        // The icon's file is found by its content, so the test does not depend on where the
        // composite stores its components.
        for (const auto& entry : fs::recursive_directory_iterator(packs / folder)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            // A file shorter than 8 bytes leaves the rest of head as zeros, and the prefix test
            // below simply fails for it.
            std::string head(8, '\0');
            in.read(head.data(), 8);
            if (head.rfind("\x89PNG", 0) != 0)
                continue;
            in.close();
            write(entry.path(), bytes);
            ++replaced;
        }
        // With no file replaced the pack would still hold its good icon, and with several replaced
        // the loss could have another cause; just one makes the check mean something.
        ASSERT_EQ(replaced, 1) << "the icon's file";
        auto pack = TWKStravenPack::stravenPackFromVoruzaDcx(ns::URL::fileURLWithPath((packs / folder).string(), true));
        ASSERT_NE(pack, nullptr);
        EXPECT_FALSE(pack->icon());
        // The pack's other content must survive the bad icon.
        EXPECT_EQ(idStrings(pack->shapeIDs()), (std::vector<std::string>{kShape1}));
    }
}

TEST_F(PackFolderTest, WithoutTheFlagAPackStampsAndOddNodesOrFoldersAreHandled)
{
    // Neither the pack's identifier nor the second shape's parses as a UUID. They are treated
    // differently: the pack gets a new identifier, while the shape is left out, so one of two
    // shapes remains.
    writePack("stamp", {"not a uuid",
                        "Stamps",
                        std::nullopt,
                        {{kShape1, polygonCoords({{0, 0}, {1, 0}, {0, 1}})}, {"not a uuid either", "M 0,0\nL 1,1\n"}}});
    auto stamp = TWKStravenPack::stravenPackFromVoruzaDcx(ns::URL::fileURLWithPath((packs / "stamp").string(), true));
    ASSERT_NE(stamp, nullptr);
    EXPECT_FALSE(stamp->traceable());
    EXPECT_FALSE(stamp->icon());
    EXPECT_FALSE(stamp->packID().UUIDString().empty()) << "a random identifier";
    EXPECT_EQ(idStrings(stamp->shapeIDs()), (std::vector<std::string>{kShape1})) << "no UUID, no shape";

    ns::LogCapture quiet{[](ns::LogLevel, std::string_view) {}};
    // An existing folder with nothing in it, as opposed to a path that does not exist.
    fs::create_directories(packs / "plain");
    EXPECT_EQ(TWKStravenPack::stravenPackFromVoruzaDcx(ns::URL::fileURLWithPath((packs / "plain").string(), true)),
              nullptr);
    // The helper always adds a node; a composite without one is refused as well.
    fs::remove_all(packs / "bare");
    // This composite is created and committed in the same way as the helper does it, but nothing
    // is added to its branch in between.
    auto bare = VoruzaDCXComposite::compositeWithName("Bare", "t", (packs / "bare").string(), 0, std::nullopt);
    ns::ErrorPtr error;
    ASSERT_TRUE(bare && bare->commitChangesWithError(&error));
    EXPECT_EQ(TWKStravenPack::stravenPackFromVoruzaDcx(ns::URL::fileURLWithPath((packs / "bare").string(), true)),
              nullptr);
}

TEST_F(PackFolderTest, AddingAllPacksLocalisesTheirNamesAndHandsThemToTheSwitcher)
{
    // The folders have to exist first, since std::ofstream creates files but not directories.
    fs::create_directories(root / "bundle" / "en.lproj");
    write(root / "bundle" / "en.lproj" / "Localizable.strings", "\"$$$/Ruler/Packs/Known\" = \"Known shapes\";\n");
    ns::Bundle::setMainBundlePath((root / "bundle").string());
    ns::Bundle::setPreferredLanguages({"en"});
    // A name of the form "$$$/key=default" is looked up by the part before the equals sign. This
    // key is in the strings file, so "Known shapes" wins over "Fallback"; the next pack's key is
    // not there, so its "Default text" is used. "Plain" has no such form and stays as it is.
    writePack("one", {std::nullopt, "$$$/Ruler/Packs/Known=Fallback", true, {{kShape1, "M 0,0\nL 5,5\n"}}});
    writePack("two", {std::nullopt, "$$$/Ruler/Packs/Unknown=Default text", false, {{kShape2, "M 0,0\nL 5,5\n"}}});
    writePack("three", {std::nullopt, "Plain", true, {}});
    // The index order differs from the order of writing and includes a folder that does not exist,
    // which must not stop the packs after it.
    write(packs / "index", "two\nmissing\none\nthree\n");

    auto straven = VoruzaDeviceStraven::create();
    TWKStravenPack::addAllStravenPacksInFolder(packsURL(), "index", *straven);
    auto& manager = straven->stravenPackSwitcherViewController()->dataSource()->stravenPackManager();
    std::vector<std::string> trace, stamp;
    for (const auto& p : manager.tracePacks())
        trace.push_back(p->name().value_or("?"));
    for (const auto& p : manager.stampPacks())
        stamp.push_back(p->name().value_or("?"));
    // The first entry is compared with itself, so the basic pack's name is not checked, only that
    // it comes before the two loaded packs. "two" is missing here because its flag is false, which
    // makes it a stamp pack.
    EXPECT_EQ(trace, (std::vector<std::string>{trace.front(), "Known shapes", "Plain"})) << "after the basic pack";
    EXPECT_EQ(stamp, (std::vector<std::string>{"Default text"}));
    ns::Bundle::setMainBundlePath("");
}

TEST_F(PackFolderTest, ContourFilesPairWithTheIdentifiersAndARejectedFileReportsItsCode)
{
    const std::string square = "<path d=\"M0 0 L10 0 L10 10 L0 10 z\" fill=\"#000000\"/>";
    const auto a = contour("a.svg", square), c = contour("c.svg", square);
    const std::vector<ns::UUID> ids = {uuid(kShape1), uuid(kShape2), uuid(kShape3)};

    // Starts with a leftover error to show that a successful call resets the caller's pointer.
    ns::ErrorPtr error = ns::Error::create("stale", 9);
    // Three files but two identifiers: pairs are made by position, so the third file has no
    // partner and gives no shape.
    auto two = TWKStravenPack::stravenPackFromContourSVG({a, c, a}, {ids[0], ids[1]}, &error);
    EXPECT_EQ(error, nullptr) << "cleared first";
    EXPECT_EQ(idStrings(two->shapeIDs()), (std::vector<std::string>{kShape1, kShape2}));
    EXPECT_EQ(two->numShapes(), 2u);
    EXPECT_FALSE(two->traceable());
    EXPECT_FALSE(two->name());

    struct Case {
        std::string middle;
        long code;
    };
    // The first text has no svg element to read. The second has a usable path but states a major
    // version of 9, so it is turned down for its version and reports a different code.
    const std::vector<Case> cases = {
        {"<nosvg/>", TWKStravenPack::ContourRejected},
        {"<svg><desc><shape:parserVersion><major>9</major></shape:parserVersion></desc>" + square + "</svg>",
         TWKStravenPack::ContourVersionRejected},
    };
    for (const auto& rejected : cases) {
        const auto b = (root / "b.svg").string();
        write(b, rejected.middle);
        auto pack = TWKStravenPack::stravenPackFromContourSVG({a, b, c}, ids, &error);
        // The rejected file uses up its identifier: b goes with the second one, so c still gets
        // the third instead of moving up.
        EXPECT_EQ(idStrings(pack->shapeIDs()), (std::vector<std::string>{kShape1, kShape3}));
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->domain(), "TWKStravenPackErrorDomain");
        EXPECT_EQ(error->code(), rejected.code);
    }
    // Unreadable files drop their shape without an error; so does one past the size cap.
    write(root / "huge.svg", std::string(TWKStravenPack::kMaxContourBytes + 1, ' '));
    auto quiet = TWKStravenPack::stravenPackFromContourSVG({(root / "none.svg").string(), (root / "huge.svg").string()},
                                                           {ids[0], ids[1]}, &error);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(quiet->numShapes(), 0u);
    // A null error pointer is allowed for callers that do not want the reason.
    EXPECT_EQ(TWKStravenPack::stravenPackFromContourSVG({a}, {ids[0]}, nullptr)->numShapes(), 1u);
}

TEST(ContourFitting, TwoBoxesScaleByTheirUnionAndCentreOnFifty)
{
    // Makes a contour holding one 10 by 10 rectangle with its corner at x, y.
    auto box = [](double x, double y) {
        auto contour = XDCPath::create();
        auto path = ui::BezierPath::create();
        path->path().addRect({x, y, 10, 10});
        contour->setPath(path);
        return contour;
    };
    const std::vector<XDCPathPtr> contours = {box(0, 0), box(30, 0)};
    auto shape = TWKStravenPack::shapeFromXDCPaths(contours, {100, 100});
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->paths().size(), 2u);
    // s = min(100 / 40, 100 / 10) = 2.5 about the union's centre (20, 5).
    const std::vector<cg::Rect> want = {{0, 37.5, 25, 25}, {75, 37.5, 25, 25}};
    for (std::size_t i = 0; i < 2; ++i) {
        const auto got = shape->paths()[i]->boundingBox();
        EXPECT_NEAR(got.minX(), want[i].minX(), 1e-9) << i;
        EXPECT_NEAR(got.minY(), want[i].minY(), 1e-9) << i;
        EXPECT_NEAR(got.maxX(), want[i].maxX(), 1e-9) << i;
        EXPECT_NEAR(got.maxY(), want[i].maxY(), 1e-9) << i;
        const auto stored = contours[i]->path()->path().boundingBox();
        EXPECT_NEAR(stored.minX(), want[i].minX(), 1e-9) << "the caller's contour is fitted too";
        EXPECT_TRUE(shape->paths()[i]->isFilledPath());
    }
    EXPECT_EQ(TWKStravenPack::shapeFromXDCPaths({}, {100, 100}), nullptr);

    // A flat contour scales by its length alone.
    auto flat = XDCPath::create();
    auto line = ui::BezierPath::create();
    // The height is 0, so only the width can set the scale: 100 / 20 = 5. The line then spans 0 to
    // 100 and lies at y 50.
    line->moveToPoint({0, 0});
    line->addLineToPoint({20, 0});
    flat->setPath(line);
    const auto flatBox = TWKStravenPack::shapeFromXDCPaths({flat}, {100, 100})->paths()[0]->boundingBox();
    EXPECT_NEAR(flatBox.minX(), 0, 1e-9);
    EXPECT_NEAR(flatBox.maxX(), 100, 1e-9);
    EXPECT_NEAR(flatBox.minY(), 50, 1e-9);
}

TEST(ContourFitting, SubPathsKeepTheirClosedFlagsAndSegmentsInOrder)
{
    cg::Path outline;
    outline.moveTo(0, 0);
    outline.lineTo(10, 0);
    outline.curveTo(12, 2, 12, 8, 10, 10);
    outline.closeSubpath();
    outline.moveTo(20, 20);
    outline.quadCurveTo(25, 25, 30, 20); // dropped
    outline.lineTo(40, 40);
    std::vector<VoruzaDeviceVectorPathPtr> paths;
    // The converter appends to the vector it is given here, so paths must outlive it.
    CGPathToVoruzaDevicePathConverter converter(paths);
    for (const auto& e : outline.elements())
        converter.applier(e);
    // The second sub-path is still open when the elements run out, so this call is what finishes
    // it.
    converter.endPath();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_TRUE(paths[0]->isClosedPath());
    EXPECT_FALSE(paths[1]->isClosedPath());
    ASSERT_EQ(paths[0]->segments().size(), 2u) << "a close adds no segment back";
    auto curve = std::dynamic_pointer_cast<VoruzaDeviceVectorSegmentBezierCurve>(paths[0]->segments()[1]);
    ASSERT_NE(curve, nullptr);
    // A segment's start is the end of the one before, here the line to (10, 0).
    EXPECT_EQ(curve->start(), (cg::Point{10, 0}));
    EXPECT_EQ(curve->control1(), (cg::Point{12, 2}));
    EXPECT_EQ(curve->end(), (cg::Point{10, 10}));
    ASSERT_EQ(paths[1]->segments().size(), 1u);
    EXPECT_EQ(paths[1]->segments()[0]->start(), (cg::Point{20, 20})) << "a dropped curve does not move the pen";
}

TEST(BasicOutlines, FourShapesInTheBasicPacksOrderAndNoneAfter)
{
    // Expected values for one basic shape: how many paths it has, the segments in each path,
    // whether those are closed, and where the first path starts.
    struct Case {
        std::size_t paths, segments;
        bool closed;
        cg::Point start;
    };
    const std::vector<Case> cases = {
        {2, 1, false, {3, 81}}, {1, 4, true, {3, 50}}, {1, 4, true, {3, 3}}, {1, 3, true, {50, 3}}};
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The index is the only key to these outlines, so a change of order in the basic pack has
        // to be matched in the table above.
        auto shape = TWKStravenPack::vectorShapeForBasicShapeAtIndex(i);
        ASSERT_NE(shape, nullptr);
        ASSERT_EQ(shape->paths().size(), cases[i].paths) << i;
        for (const auto& path : shape->paths()) {
            EXPECT_EQ(path->segments().size(), cases[i].segments) << i;
            EXPECT_EQ(path->isClosedPath(), cases[i].closed) << i;
            EXPECT_FALSE(path->isFilledPath()) << i;
            const auto box = path->boundingBox();
            // The outlines keep 3 units clear of the sides of a 100 wide square; the small
            // allowance is for rounding.
            EXPECT_GE(box.minX(), 3 - 1e-9);
            EXPECT_LE(box.maxX(), 97 + 1e-9);
        }
        EXPECT_EQ(shape->paths()[0]->segments()[0]->start(), cases[i].start) << i;
    }
    const auto circle = TWKStravenPack::vectorShapeForBasicShapeAtIndex(1)->paths()[0]->boundingBox();
    // From 3 to 97 is 94 wide.
    EXPECT_NEAR(circle.size.width, 94, 0.01);
    EXPECT_EQ(TWKStravenPack::vectorShapeForBasicShapeAtIndex(4), nullptr);
}

// The fuzz target's checks over the seed corpus and mutations of it.
TEST_F(PackFolderTest, TheFuzzChecksHoldOverMutatedIndexesAndManifests)
{
    ns::LogCapture quiet{[](ns::LogLevel, std::string_view) {}};
    auto corpus = ns::testing::readCorpus(PELLOC_SOURCE_DIR "/device/ruler/packs/fuzz/corpus");
    // The loop below takes i modulo the corpus size, which must not be zero.
    ASSERT_FALSE(corpus.empty());
    // The fixed seed makes the generator give the same sequence on each run, so a failing mutation
    // can be reproduced.
    std::minstd_rand0 random(114);
    // Characters with a meaning in JSON, in paths and in index files. The length 11 is given so
    // that the closing NUL is kept; the seeds use that byte between index and manifest.
    const std::string_view kInteresting("{}[]\":,/.\n\0", 11);
    for (const auto& seed : corpus)
        packs_fuzz::checkInput(root / "fuzz", reinterpret_cast<const std::uint8_t*>(seed.data()), seed.size());
    // The index wraps round, so the mutations are spread evenly over the seeds.
    for (int i = 0; i < 300; ++i) {
        const auto input =
            ns::testing::mutateInput(corpus[std::size_t(i) % corpus.size()], corpus, random, kInteresting);
        packs_fuzz::checkInput(root / "fuzz", reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
}

// Writes the seed corpus: run with --gtest_also_run_disabled_tests and PELLOC_PACK_SEEDS set to a folder.
TEST_F(PackFolderTest, DISABLED_WriteFuzzSeeds)
{
    const char* out = std::getenv("PELLOC_PACK_SEEDS");
    ASSERT_NE(out, nullptr);
    // Each entry joins an index text with the pack whose manifest follows it. They cover a plain
    // case, blank lines with an escaping name and a bad identifier, and a pack with no optional
    // values or shapes.
    const std::vector<std::pair<std::string, PackSpec>> seeds = {
        {"p\n", {kPackID, "Curves", true, {{kShape1, "M 0,0\nL 5,5\n"}, {kShape2, polygonCoords({{0, 0}, {9, 9}})}}}},
        {"\n  \np\r\n../x\n", {"not a uuid", "$$$/Ruler/Packs/Known=Fallback", false, {{kShape3, "M 1,1\nL 2,2\n"}}}},
        {"p\na/b\n/abs\n", {std::nullopt, std::nullopt, std::nullopt, {}}},
    };
    int n = 0;
    for (const auto& [index, spec] : seeds) {
        const auto folder = root / ("seed" + std::to_string(n));
        ASSERT_EQ(writePackFolder(folder.string(), spec), "");
        std::ifstream in(folder / "manifest", std::ios::binary);
        // The empty braces stand for the end-of-stream iterator, so the whole file is read.
        const std::string manifest((std::istreambuf_iterator<char>(in)), {});
        // n moves on only here, so folder seed0 gives pack-0.seed. A seed is the index text, one
        // NUL, then the manifest bytes.
        write(fs::path(out) / ("pack-" + std::to_string(n++) + ".seed"), index + std::string(1, '\0') + manifest);
    }
}

} // namespace

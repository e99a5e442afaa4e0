/*
 * Drives StrokeCommands from begin to end or cancel and checks what each stroke leaves behind:
 * figures on the layer, undo steps, colour history, saved SVG and canvas pixels. One group of
 * tests draws with the real interpreters, while another puts a recorder in their place and
 * compares the exact calls it receives. The commands are static and keep the running stroke in the
 * shared ActiveStrokingState, so a test has to end or cancel its stroke before another can begin.
 * Several tests break off a stroke on purpose, by an exception, a refused undo group or a closed
 * page, and then check that drawing still works.
 */
#include "app/drawing/commands/StrokeCommands.h"

#include "app/drawing/state/ActiveStrokingState.h"
#include "app/drawing/commands/HistoryCommands.h"
#include "app/drawing/tests/CommandFixtures.h"
#include "app/model/ColorData.h"
#include "engine/artwork/Serialization.h"
#include "engine/graphics/Collective.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/operators/watercolor/AquarellStrokeInterpreter.h"
#include "engine/operators/brushes/BrushesStrokeInterpreter.h"
#include "engine/operators/marker/CopicStrokeInterpreter.h"
#include "engine/operators/pen/EraseStrokeInterpreter.h"
#include "engine/operators/pen/PenStrokeInterpreter.h"
#include "engine/operators/pencil/PencilStrokeInterpreter.h"
#include "engine/renderer/testing/RendererTestSupport.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/BrushesShading.h"
#include "engine/shapes/MarkerShading.h"
#include "platform/graphics/ImageIO.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace stroke_commands_test {

namespace {

namespace fs = std::filesystem;
using namespace drawing_testing;

// Passed as a sample value that is not known; a stroke does not start on a sample that carries it.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A file that cannot be opened gives an empty string, so a search in the result fails its
// expectation instead of stopping the program.
std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Gives the raw status of std::system, which is zero on success but need not equal the command's
// exit code otherwise, so callers compare it with 0 alone. A tool that is not installed also gives
// a non-zero status.
int run(const std::string& command)
{
    return std::system(command.c_str());
}

// Top-down RGBA rows of an image whose rows may be stored bottom-up.
std::vector<std::uint8_t> topDown(const cg::Image& image, bool flipped)
{
    // Four bytes per pixel with no padding between rows; the cast comes first so that the product
    // is computed as std::size_t and not as int.
    std::vector<std::uint8_t> rows(std::size_t(image.width()) * image.height() * 4);
    // Copies row by row, which both drops any padding of the source and allows the flip: with a
    // height of 3 and flipped set, output row 0 comes from stored row 2.
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(rows.data() + std::size_t(y) * image.width() * 4, image.row(flipped ? image.height() - 1 - y : y),
                    std::size_t(image.width()) * 4);
    return rows;
}

// Compares the colour bytes and skips every fourth one, the alpha. The pixels {10, 20, 30, 0} and
// {10, 25, 30, 255} differ by 5. The loop runs over the size of a, so b must be at least as long.
int largestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    int most = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (i % 4 != 3)
            most = std::max(most, std::abs(int(a[i]) - int(b[i])));
    return most;
}

// Projects the point onto the line through a and b and clamps the result to the segment. For a =
// (0, 0), b = (10, 0) and the point (13, 4), t is 1.3 and becomes 1, so the distance is measured
// from b and is 5. The two ends must differ, as their squared distance is the divisor.
double distanceToSegment(double x, double y, cg::Point a, cg::Point b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double t = std::clamp(((x - a.x) * dx + (y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(x - (a.x + t * dx), y - (a.y + t * dy));
}

// The layer must have a child, which the caller asserts first; a last child that is not a figure
// graphic throws std::bad_cast. The reference points into that graphic and is valid while it
// lives.
const shapes::Figure& lastFigure(artwork::Layer& layer)
{
    return dynamic_cast<graphics::FigureGraphic&>(layer.getLastChild()).figure();
}

// GoogleTest runs this set-up once before the first test, not once per test.
struct MediaEnvironment : ::testing::Environment {
    void SetUp() override { requireMedia(); }
};
// The variable exists so that the registration runs during static initialisation, before the tests
// start. GoogleTest takes ownership of the environment, so it must not be deleted here.
const auto* const kMedia = ::testing::AddGlobalTestEnvironment(new MediaEnvironment);

class StrokeCommandsTest : public DrawingCommandsTest {
protected:
    // The tools write under the same name for several rows of a table, so the text has to be read
    // back before the next save.
    std::string saveSVG(Page& page, const std::string& name)
    {
        const std::string path = root + "/" + name + ".svg";
        artwork::SVGSerialization(page.artwork()).save(path, nullptr);
        return path;
    }

    // The canvas image is stored bottom-up, hence the flip. Besides returning the rows for
    // comparison, each call writes them out under the given name, so names should differ between
    // the pictures of a test.
    std::vector<std::uint8_t> canvasPixels(const std::string& name)
    {
        const cg::Image image = canvas->artworkImage();
        std::vector<std::uint8_t> rows = topDown(image, true);
        renderer::test::writeForInspection(name, rows.data(), image.width(), image.height());
        return rows;
    }
};

// The main road: a stylus stroke on the open page becomes one figure and one undo step, is saved as a pen
// path that independent readers accept and draw where it was drawn, and undo and redo bring the pixels back.
TEST_F(StrokeCommandsTest, APenStrokeOnTheOpenPageIsOneFigureOneUndoStepAndAValidPenPath)
{
    Page page;
    open(page);
    render();
    // Taken after opening and rendering, so it shows the empty page; the undo check further down
    // compares against it.
    const std::vector<std::uint8_t> before = canvasPixels("stroke_commands_pen_before");

    const cg::Point a{-300, -100}, b{300, 150};
    drawLine(a, b);
    EXPECT_TRUE(presenter->errors.empty());
    // Phase 0 means that no stroke is running. The call tests below show the others: 1 after a
    // begin that still waits for a usable sample, 2 once the interpreter has started.
    EXPECT_EQ(ActiveStrokingState::instance().drawingPhase, 0);
    // The stroke belongs on layer 1 and must leave both neighbours empty. This check stops the
    // test on failure, because the saved file and the pixels below depend on the figure.
    ASSERT_EQ(page.layer(1).numChildren(), 1u);
    EXPECT_EQ(page.layer(0).numChildren(), 0u);
    EXPECT_EQ(page.layer(2).numChildren(), 0u);
    // Brings the counts up to date before they are read.
    page.editState->updateUndoRedoCounts();
    EXPECT_EQ(page.editState->undoCountDrawingLayers(), 1);
    EXPECT_FALSE(page.editState->isStroking());
    EXPECT_FALSE(page.editState->editInProgress());

    const std::string svg = saveSVG(page, "pen");
    EXPECT_EQ(run("xmllint --noout '" + svg + "'"), 0);
    const std::string text = readFile(svg);
    EXPECT_NE(text.find("stroke-shading:pen"), std::string::npos) << text.substr(0, 2000);

    // rsvg-convert draws the saved page: ink along the stroke, none far from it. The file's view box is the
    // artwork's box around the drawing, y up.
    const std::size_t box = text.find("pelloc:viewSource=\"");
    ASSERT_NE(box, std::string::npos);
    double x0 = 0, y0 = 0, w = 0, h = 0;
    // The search text is 19 characters long with its opening quote, so reading starts at the first
    // number and the four numbers are split at white space.
    std::istringstream(text.substr(box + 19)) >> x0 >> y0 >> w >> h;
    const std::string png = root + "/pen.png";
    // The white background gives untouched pixels the value 255 in each channel, which the ink
    // threshold below relies on.
    ASSERT_EQ(run("rsvg-convert -b white '" + svg + "' -o '" + png + "'"), 0);
    const cg::Image drawn = cg::decodeImageFile(png);
    const int width = drawn.width(), height = drawn.height();
    // One pixel stands for one artwork unit, give or take rounding. The mapping of the end points
    // below has no scale factor and would miss the stroke otherwise.
    ASSERT_NEAR(width, w, 1);
    ASSERT_NEAR(height, h, 1);
    const std::vector<std::uint8_t> rendered = topDown(drawn.converted(cg::PixelFormat::RGBA8Premultiplied), false);
    renderer::test::writeForInspection("stroke_commands_pen_rsvg", rendered.data(), width, height);
    // Turns artwork points, y up, into pixel positions, y down: the box's top edge y0 + h becomes
    // row 0. As a.y is -100 and b.y is 150, pb lies 250 rows above pa.
    const cg::Point pa{a.x - x0, y0 + h - a.y}, pb{b.x - x0, y0 + h - b.y};
    int near = 0, inked = 0, far = 0, stray = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = &rendered[(std::size_t(y) * width + x) * 4];
            // One dark channel is enough, so coloured ink counts as well as black.
            const bool ink = p[0] < 200 || p[1] < 200 || p[2] < 200;
            // The half pixel moves the measurement from the pixel's corner to its centre.
            const double d = distanceToSegment(x + 0.5, y + 0.5, pa, pb);
            // The centre line is judged more than 20 pixels away from both ends, so a taper there
            // does not count as a gap. Pixels between 1 and 12 away fall into neither group, which
            // leaves room for the stroke's width and soft edge.
            if (d < 1.0 && std::hypot(x - pa.x, y - pa.y) > 20 && std::hypot(x - pb.x, y - pb.y) > 20) {
                ++near;
                inked += ink;
            } else if (d > 12) {
                ++far;
                stray += ink;
            }
        }
    }
    // Makes sure that the band was really sampled. The stroke is 650 long, 610 without its ends,
    // and the band is 2 wide, so about 1220 pixels are expected.
    EXPECT_GT(near, 600);
    // Allows for just under a tenth of gaps: of 1220 pixels, more than 1098 must be inked.
    EXPECT_GT(inked, near * 9 / 10) << "of " << near << " pixels on the stroke's centre line";
    EXPECT_EQ(stray, 0) << "of " << far << " pixels far from the stroke";

    // The canvas shows it; undo restores the pixels from before it and redo brings it back.
    render();
    const std::vector<std::uint8_t> after = canvasPixels("stroke_commands_pen_after");
    // Without a clear change here, the comparisons after undo and redo could pass on a canvas that
    // shows nothing.
    EXPECT_GT(largestDifference(before, after), 100);
    ASSERT_TRUE(HistoryCommands::undo(1));
    EXPECT_EQ(page.layer(1).numChildren(), 0u);
    render();
    // A difference of 2 out of 255 is let through for rounding in the renderer; the figure itself
    // must be gone, as the child count shows.
    EXPECT_LE(largestDifference(canvasPixels("stroke_commands_pen_undone"), before), 2);
    ASSERT_TRUE(HistoryCommands::redo(1));
    EXPECT_EQ(page.layer(1).numChildren(), 1u);
    render();
    EXPECT_LE(largestDifference(canvasPixels("stroke_commands_pen_redone"), after), 2);
}

} // namespace

namespace {

// One row of the medium test: the settings put on the tool before the stroke, followed by what the
// finished figure and the saved path must show.
struct MediumCase {
    const char* name;
    std::int32_t type;
    bool eraserEnd;        // drawn with the eraser tool while another tool is current
    std::string brushGuid; // brush rows
    // Set on the selected tool. It can differ from the expected blend: the eraser rows set the
    // normal blend and must still produce the erase blend.
    std::int32_t blending;
    // A function rather than a pointer, so the interpreter's instance is asked for when the row is
    // checked and not while the table is being built.
    std::function<operators::MediaStrokeInterpreter*()> interpreter;
    // Empty for the erasing rows, whose saved path is not examined.
    std::vector<std::string> written; // in the saved path's style
    const shapes::BlendModeDefinition* blend;
};

// The interpreter does not follow from the marking type alone. A brush tool without a GUID must
// draw as the large marker, and a pen stroke made with the eraser end must go to the erase
// interpreter.
std::vector<MediumCase> mediumCases()
{
    using namespace operators;
    return {
        {"pencil",
         kMarkingTypePencil,
         false,
         "",
         kBlendModeNormal,
         [] { return &PencilStrokeInterpreter::instance(); },
         {"stroke-shading:pencil"},
         shapes::BlendModeNormal::get()},
        {"pen",
         kMarkingTypePen,
         false,
         "",
         kBlendModePigment,
         [] { return &PenStrokeInterpreter::instance(0); },
         {"stroke-shading:pen"},
         shapes::BlendModePigment::get()},
        {"eraser",
         kMarkingTypeEraser,
         false,
         "",
         kBlendModeNormal,
         [] { return &EraseStrokeInterpreter::instance(); },
         {},
         shapes::BlendModeErase::get()},
        {"large marker",
         kMarkingTypeLargeCopic,
         false,
         "",
         kBlendModeNormal,
         [] { return &CopicStrokeInterpreter::instance(); },
         {"stroke-shading:marker", "stroke-marker-type:3"},
         shapes::BlendModeNormal::get()},
        {"small marker",
         kMarkingTypeSmallCopic,
         false,
         "",
         kBlendModeMinMul,
         [] { return &CopicStrokeInterpreter::instance(); },
         {"stroke-shading:marker", "stroke-marker-type:2"},
         shapes::BlendModeMinMul::get()},
        {"brush",
         kMarkingTypeBrush,
         false,
         "6F1C2D7E-0000-4000-8000-0000000000B1",
         kBlendModeNormal,
         [] { return &BrushesStrokeInterpreter::instance(); },
         {"stroke-shading:ribbon", "stroke-ribbon-guid:6F1C2D7E-0000-4000-8000-0000000000B1"},
         shapes::BlendModeNormal::get()},
        // The large marker draws with its own tool's settings: the min-mul blend of the row above.
        {"brush without a brush",
         kMarkingTypeBrush,
         false,
         "",
         kBlendModeNormal,
         [] { return &CopicStrokeInterpreter::instance(); },
         {"stroke-shading:marker", "stroke-marker-type:3"},
         shapes::BlendModeNormal::get()},
        {"watercolour",
         kMarkingTypeWatercolor,
         false,
         "",
         kBlendModeNormal,
         [] { return &AquarellStrokeInterpreter::instance(); },
         {"stroke-shading:aquarell"},
         shapes::BlendModeNormal::get()},
        {"eraser end",
         kMarkingTypePen,
         true,
         "",
         kBlendModeNormal,
         [] { return &EraseStrokeInterpreter::instance(); },
         {},
         shapes::BlendModeErase::get()},
    };
}

// Each medium's set-up: the interpreter, what the saved path says of its shading, the blend, and the
// colour history, which only marks (not erasures) feed.
TEST_F(StrokeCommandsTest, EachToolDrawsWithItsMediumShadingAndBlend)
{
    // Steps the blue byte by 10 per row, from 100 for the first to 180 for the ninth.
    int index = 0;
    for (const MediumCase& row : mediumCases()) {
        SCOPED_TRACE(row.name);
        // A colour of its own per row, exact in bytes, so that each mark is a new history entry.
        const cg::Color colour{0.2, 0.4, (100 + 10 * index++) / 255.0, 1};
        // Errors left by one row would otherwise fail the rows after it as well.
        presenter->errors.clear();
        Page page;
        open(page);
        // The eraser end counts as erasing although the selected tool is the pen.
        const bool erases = row.type == kMarkingTypeEraser || row.eraserEnd;
        // An eraser needs a mark to work on, as a stroke over an empty layer is refused. This mark
        // is also the first of the two children expected below.
        if (erases)
            page.draw(penLine(-300, 0, 300, 0, 20));
        // The tool is set up before it is selected and before the stroke begins, so the stroke
        // runs with the row's values.
        const auto drawn = tool(row.type);
        drawn->setBlending(row.blending);
        drawn->setColor(colour);
        if (row.type == kMarkingTypeBrush) {
            drawn->setBrushGuid(row.brushGuid);
            brushes->archives[row.brushGuid] = root + "/" + row.brushGuid + ".brush";
        }
        select(row.type);
        auto history = appState().colorData();
        // Counted after the page is prepared, so any later growth comes from the stroke alone.
        const std::size_t before = history->colorHistoryHexValues().size();

        // The last argument names the eraser for the eraser-end row; the other rows pass null and
        // draw with the selected tool.
        drawLine({-200, 50}, {200, -50}, 60, 120, 0.2, 0.8, row.eraserEnd ? tool(kMarkingTypeEraser) : nullptr);
        EXPECT_TRUE(presenter->errors.empty())
            << (presenter->errors.empty() ? "" : presenter->errors[0]->localizedDescription());
        EXPECT_EQ(StrokeCommands::strokeInterpreter(), row.interpreter());
        ASSERT_EQ(page.layer(1).numChildren(), erases ? 2u : 1u);
        const shapes::StrokeLayer& layer = lastFigure(page.layer(1)).paint().strokeLayer();
        // Blend modes are compared by address, so the figure must refer to the very object that
        // get() returns.
        EXPECT_EQ(layer.blendMode(), row.blend);
        render();
        std::string name = std::string("stroke_commands_medium_") + row.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        canvasPixels(name);

        if (!erases) {
            const std::string text = readFile(saveSVG(page, "medium"));
            for (const std::string& expected : row.written)
                EXPECT_NE(text.find(expected), std::string::npos) << expected;
            // The new colour must add one entry and stand at the front, so the history runs from
            // newest to oldest.
            EXPECT_EQ(history->colorHistoryHexValues().size(), before + 1);
            EXPECT_EQ(history->colorHistoryHexValues().front(), colour);
        } else {
            EXPECT_EQ(history->colorHistoryHexValues().size(), before);
        }
        // The page is destroyed at the end of this pass, so the view has to let go of it first.
        artworkView->detachPage();
    }
}

// The erase interpreter is still chosen for an empty layer, but the stroke must end without a
// figure, an undo step or an error shown to the user.
TEST_F(StrokeCommandsTest, ErasingAnEmptyLayerSetsUpNoPenAndKeepsNothing)
{
    Page page;
    open(page);
    select(kMarkingTypeEraser);
    drawLine({-100, 0}, {100, 0});
    EXPECT_EQ(StrokeCommands::strokeInterpreter(), &operators::EraseStrokeInterpreter::instance());
    EXPECT_EQ(operators::EraseStrokeInterpreter::instance().keptStrokes(1), 0);
    EXPECT_EQ(page.layer(1).numChildren(), 0u);
    page.editState->updateUndoRedoCounts();
    EXPECT_EQ(page.editState->undoCountDrawingLayers(), 0) << "a refused stroke leaves no undo step";
    EXPECT_TRUE(presenter->errors.empty());
}

TEST_F(StrokeCommandsTest, ALibraryBrushUsedTwiceInARowIsReportedOnce)
{
    const std::string guid = "6F1C2D7E-0000-4000-8000-0000000000B2";
    auto library = libraries->addLibrary("library-1");
    library->addElement("element-1", "Ribbon", 1);
    brushes->archives[guid] = root + "/ribbon.brush";
    // Ties the brush's GUID to its library and element; these two ids are what the report below
    // must carry.
    brushes->infos[guid] = ns::Dictionary::create({{"libraryId", "library-1"}, {"elementId", "element-1"}});
    tool(kMarkingTypeBrush)->setBrushGuid(guid);
    select(kMarkingTypeBrush);
    Page page;
    open(page);
    drawLine({-200, 0}, {200, 0});
    drawLine({-200, 50}, {200, 50});
    // Both strokes are drawn, so the single report comes from the repeated GUID and not from a
    // lost stroke.
    EXPECT_EQ(page.layer(1).numChildren(), 2u);
    ASSERT_EQ(libraries->reports().size(), 1u);
    EXPECT_EQ(libraries->reports()[0].libraryId, "library-1");
    EXPECT_EQ(libraries->reports()[0].elementId, "element-1");
    EXPECT_EQ(libraries->reports()[0].operationType, "brushedStroke");
    EXPECT_FALSE(libraries->reports()[0].withRepresentation);
    EXPECT_EQ(model->lastUsedLibraryBrushGuid(), guid);
    // A brush the library does not know is not reported, and does not count as the last one used.
    StrokeCommands::recordForAnalytics("unknown");
    EXPECT_EQ(libraries->reports().size(), 1u);
    EXPECT_EQ(model->lastUsedLibraryBrushGuid(), guid);
}

// The commands' calls of the interpreter, watched through a stand-in for every medium.
class StrokeCallsTest : public StrokeCommandsTest {
protected:
    // The recorder goes in after the base set-up and before the page opens, so no stroke of these
    // tests reaches a real medium.
    void SetUp() override
    {
        StrokeCommandsTest::SetUp();
        useInterpreter(&recorder);
        open(page);
    }
    // Declared before the page and therefore destroyed after it, since members are destroyed in
    // reverse order.
    RecordingInterpreter recorder;
    Page page;
};

TEST_F(StrokeCallsTest, SamplesWithoutPressureWaitForTheFirstValidOneAndStartAtTheInitialPoint)
{
    // The start is held back because its pressure is NaN, and the next sample is dropped because
    // its third value is. The sample at 1.2 is complete: the stroke then begins at the held point
    // (10, 20) and time 1.0 with that sample's 0.6 and 0.3, and the sample itself follows. The
    // point (30, 40) appears nowhere.
    StrokeCommands::begin({10, 20}, 1.0, 2, StrokeDataMake(false, kNaN, 0.5, false, 0));
    EXPECT_EQ(ActiveStrokingState::instance().drawingPhase, 1);
    StrokeCommands::addPoint({30, 40}, 1.1, StrokeDataMake(false, 0.4, kNaN, false, 0));
    EXPECT_TRUE(recorder.calls.empty());
    StrokeCommands::addPoint({50, 60}, 1.2, StrokeDataMake(false, 0.6, 0.3, false, 0));
    ASSERT_EQ(recorder.names(), (std::vector<std::string>{"beginStroke", "addSample"}));
    EXPECT_EQ(ActiveStrokingState::instance().drawingPhase, 2);
    const float width = float(tool(kMarkingTypePen)->width());
    EXPECT_EQ(recorder.calls[0].time, 1.0);
    EXPECT_EQ(recorder.calls[0].point, (geom::Vector<2, float>{10, 20}));
    // The attributes are the tool's width, the pressure and the third sample value, in that order.
    EXPECT_EQ(recorder.calls[0].attrs, (geom::Vector<3, float>{width, 0.6f, 0.3f}));
    EXPECT_EQ(recorder.calls[1].time, 1.2);
    EXPECT_EQ(recorder.calls[1].point, (geom::Vector<2, float>{50, 60}));

    // A curve: the first 3 × count points; an end with a curve and no tail begins the tail at the speed
    // scaled by the stroke's view scale, and ends with no tail points.
    StrokeCommands::addCurve({{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}}, 2, 1.3,
                             StrokeDataMake(false, 0.7, 0.3, true, 0));
    StrokeCommands::end(1.4, StrokeDataMake(false, 0.7, 0.3, true, 120));
    ASSERT_EQ(recorder.names(), (std::vector<std::string>{"beginStroke", "addSample", "addCurve", "beginTail",
                                                          "endStroke", "applyStroke"}));
    EXPECT_EQ(recorder.calls[2].count, 2);
    // Two segments use six points, so the seventh, (7, 7), is left out.
    ASSERT_EQ(recorder.curves[0].size(), 6u);
    EXPECT_EQ(recorder.curves[0].back(), (geom::Vector<2, float>{6, 6}));
    // The view scale 2 was given to begin and the speed 120 to end: 2 × 120 / 60 = 4.
    EXPECT_FLOAT_EQ(recorder.calls[3].point.x(), 2 * 120 / 60.0f);
    EXPECT_EQ(recorder.calls[4].count, 0);
    EXPECT_TRUE(recorder.tailPoints.empty());
    EXPECT_EQ(recorder.calls[4].tail, 7);
    EXPECT_EQ(recorder.calls[4].fraction, 0.5f);
    EXPECT_EQ(ActiveStrokingState::instance().drawingPhase, 0);
    page.editState->updateUndoRedoCounts();
    EXPECT_EQ(page.editState->undoCountDrawingLayers(), 0) << "the stand-in drew nothing";
}

// No sample brings a pressure, so the stroke is still waiting when end arrives. End must start it
// late, with pressure 1 and the third value -1, and close it by the call that takes just a time.
// No tail begins, although end carries a speed of 300.
TEST_F(StrokeCallsTest, AnEndWithoutPressureStartsLateWithFullPressureAndEndsWithoutATail)
{
    StrokeCommands::begin({10, 20}, 1.0, 1, StrokeDataMake(true, kNaN, -1, false, 0));
    StrokeCommands::end(1.5, StrokeDataMake(true, kNaN, kNaN, true, 300));
    ASSERT_EQ(recorder.names(), (std::vector<std::string>{"beginStroke", "endStroke(time)", "applyStroke"}));
    EXPECT_EQ(recorder.calls[0].attrs.y(), 1.0f);
    EXPECT_EQ(recorder.calls[0].attrs.z(), -1.0f);
    EXPECT_EQ(recorder.calls[1].time, 1.5);
}

TEST_F(StrokeCallsTest, CallsWithoutARunningStrokeAreIgnoredAndASecondBeginToo)
{
    StrokeCommands::addPoint({1, 1}, 0.1, StrokeDataMake(false, 0.5, 0.5, false, 0));
    StrokeCommands::addCurve({{1, 1}, {2, 2}, {3, 3}}, 1, 0.2, StrokeDataMake(false, 0.5, 0.5, false, 0));
    StrokeCommands::end(0.3, StrokeDataMake(false, 0.5, 0.5, false, 0));
    EXPECT_TRUE(recorder.calls.empty());
    StrokeCommands::begin({0, 0}, 0, 1, StrokeDataMake(false, 0.5, 0.5, false, 0));
    // A second begin must not restart the stroke or move its start to (9, 9); the recorder still
    // shows a single beginStroke.
    StrokeCommands::begin({9, 9}, 0, 1, StrokeDataMake(false, 0.5, 0.5, false, 0));
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"beginStroke"}));
    StrokeCommands::cancel();
    // Cancelling closes the interpreter's stroke without applying it, and it also has to release
    // the edit.
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"beginStroke", "cancelStroke"}));
    EXPECT_EQ(ActiveStrokingState::instance().drawingPhase, 0);
    EXPECT_FALSE(page.editState->editInProgress());
    EXPECT_FALSE(page.editState->isStroking());
}

// An interpreter that throws is an engine failure: the edit is aborted, the phase reset and the error shown.
TEST_F(StrokeCallsTest, AnEngineFailureAbortsTheEditAndIsPresented)
{
    // Fails in addSample alone, so the stroke begins normally and the exception strikes while an
    // edit is open.
    struct Throwing : RecordingInterpreter {
        void addSample(double, const geom::Vector<2, float>&, const geom::Vector<3, float>&) override
        {
            throw std::runtime_error("engine trouble");
        }
    } throwing;
    useInterpreter(&throwing);
    StrokeCommands::begin({0, 0}, 0, 1, StrokeDataMake(false, 0.5, 0.5, false, 0));
    EXPECT_TRUE(page.editState->isStroking());
    // The exception must not leave addPoint; the command turns it into one presented error and
    // clears the stroke.
    StrokeCommands::addPoint({1, 1}, 0.1, StrokeDataMake(false, 0.5, 0.5, false, 0));
    EXPECT_EQ(ActiveStrokingState::instance().drawingPhase, 0);
    EXPECT_FALSE(page.editState->editInProgress());
    EXPECT_FALSE(page.editState->isStroking());
    ASSERT_EQ(presenter->errors.size(), 1u);
    EXPECT_NE(presenter->errors[0]->localizedDescription().find("engine trouble"), std::string::npos);
}

// Mended: a refused undo group used to leave the interpreter running while every page-side call was ignored,
// so no stroke drew again. Now the refusal is shown once and the next stroke draws.
TEST_F(StrokeCommandsTest, ARefusedUndoGroupIsPresentedOnceAndTheNextStrokeDraws)
{
    // A drawing layer outside any undo partition refuses the group.
    graphics::Collective plain;
    // Declared after the plain collective, so the page and its layers are destroyed while that
    // collective still exists.
    Page page;
    artwork::Layers& layers = page.artwork().layers();
    auto stray = artwork::Layer::create(&plain, 0);
    auto second = std::next(layers.begin());
    layers.removeChild(second);
    // The position is computed anew, because the iterator used for the removal no longer refers to
    // a child. The stray layer thus takes the place of layer 1, where strokes are drawn.
    layers.insertChild(std::next(layers.begin()), *stray);
    // Set again after the insertion, so the layer belongs to the plain collective whatever the
    // insertion did to it.
    stray->setCollective(&plain);
    open(page);
    drawLine({-100, 0}, {100, 0});
    // A whole line makes several calls, yet the refusal may be shown once.
    EXPECT_EQ(presenter->errors.size(), 1u);
    EXPECT_EQ(ActiveStrokingState::instance().drawingPhase, 0);
    EXPECT_FALSE(page.editState->isStroking());
    EXPECT_EQ(page.layer(1).numChildren(), 0u);

    Page good;
    open(good);
    drawLine({-100, 0}, {100, 0});
    // Still the one error from the first page, so the second stroke ran without trouble.
    EXPECT_EQ(presenter->errors.size(), 1u);
    EXPECT_EQ(good.layer(1).numChildren(), 1u);
}

// Mended: a page that closes in the middle of a stroke leaves the next page drawable.
TEST_F(StrokeCommandsTest, APageClosedInTheMiddleOfAStrokeLeavesTheNextPageDrawable)
{
    {
        Page closing;
        open(closing);
        StrokeCommands::begin({-100, 0}, 0, 1, StrokeDataMake(false, 0.5, 0.5, false, 0));
        StrokeCommands::addPoint({0, 10}, 0.05, StrokeDataMake(false, 0.5, 0.5, false, 0));
        // The page goes away with its stroke still running: the view and the model drop it first,
        // then the scope destroys it.
        artworkView->detachPage();
        model->setPageEditState(nullptr);
        model->setPageContents(nullptr);
    }
    // Late input for a page that no longer exists must be ignored and must leave the phase at 0.
    StrokeCommands::addPoint({100, 0}, 0.1, StrokeDataMake(false, 0.5, 0.5, false, 0));
    StrokeCommands::end(0.15, StrokeDataMake(false, 0.5, 0.5, false, 0));
    EXPECT_EQ(ActiveStrokingState::instance().drawingPhase, 0);

    Page next;
    open(next);
    drawLine({-100, 50}, {100, 50});
    EXPECT_EQ(next.layer(1).numChildren(), 1u);
    EXPECT_TRUE(presenter->errors.empty());

    // A page swapped for another while it lives: the stroke is cancelled on its own layer.
    StrokeCommands::begin({-100, 0}, 0, 1, StrokeDataMake(false, 0.5, 0.5, false, 0));
    StrokeCommands::addPoint({0, 10}, 0.05, StrokeDataMake(false, 0.5, 0.5, false, 0));
    StrokeCommands::addPoint({100, 10}, 0.1, StrokeDataMake(false, 0.5, 0.5, false, 0));
    EXPECT_EQ(next.layer(1).numChildren(), 2u) << "the stroke in progress";
    Page third;
    open(third);
    // The end belongs to the stroke that opening the third page cancelled. Its figure must vanish
    // from the old layer, taking the count from 2 back to 1, and nothing may appear on the new
    // page.
    StrokeCommands::end(0.15, StrokeDataMake(false, 0.5, 0.5, false, 0));
    EXPECT_EQ(next.layer(1).numChildren(), 1u);
    EXPECT_EQ(third.layer(1).numChildren(), 0u);
    drawLine({-100, 50}, {100, 50});
    EXPECT_EQ(third.layer(1).numChildren(), 1u);
}

TEST_F(StrokeCommandsTest, TourStrokesUseTheLayersOwnJournalAndLeaveTheColourHistoryAlone)
{
    // This artwork is not opened as a page, so each call is handed the layer to draw on.
    artwork::Artwork tour{artwork::ZintelConfiguration()};
    auto* layer = dynamic_cast<artwork::Layer*>(&tour.layers().childAt(1));
    ASSERT_TRUE(layer);
    auto history = appState().colorData();
    const std::size_t before = history->colorHistoryHexValues().size();
    // Twenty samples, 10 units and 1/120 second apart: the last has i = 19 and lies at x = 90.
    for (int i = 0; i < 20; ++i) {
        const StrokeData data = StrokeDataMake(false, 0.5, 0.5, false, 0);
        if (i == 0)
            StrokeCommands::beginTourStroke({-100.0, 0.0}, 0, 1, data, layer);
        else
            StrokeCommands::addTourStrokePoint({-100.0 + 10 * i, 0.0}, i / 120.0, data, layer);
    }
    StrokeCommands::endTourStroke(20 / 120.0, StrokeDataMake(false, 0.5, 0.5, false, 0), layer);
    EXPECT_EQ(layer->numChildren(), 1u);
    // The undo journal is reached through the partition that the layer belongs to, not through a
    // page's edit state.
    auto& journal = dynamic_cast<artwork::Partition*>(layer->collective())->journal();
    EXPECT_EQ(journal.numBack(true), 1);
    EXPECT_EQ(history->colorHistoryHexValues().size(), before);

    // A cancelled tour stroke must add neither a figure nor a journal entry to those of the first.
    StrokeCommands::beginTourStroke({0, 50}, 1, 1, StrokeDataMake(false, 0.5, 0.5, false, 0), layer);
    StrokeCommands::addTourStrokePoint({50, 50}, 1.1, StrokeDataMake(false, 0.5, 0.5, false, 0), layer);
    StrokeCommands::cancelTourStrokeOnLayer(layer);
    EXPECT_EQ(layer->numChildren(), 1u);
    EXPECT_EQ(journal.numBack(true), 1);
}

TEST(StrokeMeasureTest, MeasuresRunsOfCubicSegments)
{
    EXPECT_EQ(StrokeCommands::measure({}, 0), 0);
    // With a count of 0 the length is 0 even when points are given.
    EXPECT_EQ(StrokeCommands::measure({{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0), 0);
    // A straight cubic with its controls at thirds, then a quarter circle's usual cubic (radius 100).
    const double k = 0.5522847498 * 100;
    // Seven points make two segments that share (300, 0), as each further segment adds three
    // points. The arc runs about (200, 0) from there to (200, 100).
    const std::vector<cg::Point> points{{0, 0},    {100, 0}, {200, 0}, {300, 0}, {300, k}, {300 - 100 + k, 100},
                                        {200, 100}};
    EXPECT_NEAR(StrokeCommands::measure(points, 1), 300, 1e-3);
    // The quarter circle adds about 157.08, giving 457.08. The wider tolerance allows for a cubic
    // that merely approximates a circle and for measuring along a curve.
    EXPECT_NEAR(StrokeCommands::measure(points, 2), 300 + 100 * M_PI / 2, 0.1);
}

} // namespace

} // namespace stroke_commands_test

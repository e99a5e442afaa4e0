/*
 * Drives the watercolour medium from settings text to dried pigment, mostly through a fixture that
 * owns one wet surface. Figures drawn on the textured context become stamps in a simulation
 * reached through singletons; the tests read these back from a stamp log, from the water lattice
 * or from the layer's pixels. Because the simulation, its buffer pool and its settings are shared
 * by the whole process, a test has to give back its surface, and one that depends on settings sets
 * them itself. Stroker units, simulation pixels and picture rows differ in scale and direction, so
 * expected positions are worked out by hand.
 */
#include "StrokerTestSupport.h"

#include "engine/aql/IAquarell2.h"
#include "engine/graphics/Collective.h"
#include "engine/graphics/FigureGraphic.h"
#include "engine/graphics/Group.h"
#include "engine/operators/watercolor/AquarellParameters.h"
#include "engine/operators/watercolor/AquarellPigmentBuffer.h"
#include "engine/operators/watercolor/AquarellRendererInitializer.h"
#include "engine/operators/watercolor/AquarellStrokeInterpreter.h"
#include "engine/operators/watercolor/AquarellStroker.h"
#include "engine/operators/MediaLibraries.h"
#include "engine/shapes/AquarellShading.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/Simulation.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/gl/GL.h"

#include <cmath>

namespace strokes_test {
namespace {

using voruzaaql::Parameters;

// Each pixel as a block, so that edges can be seen pixel by pixel.
Picture magnified(const Picture& p, int zoom)
{
    Picture out{p.width * zoom, p.height * zoom, {}};
    out.pixels.reserve(std::size_t(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            // Integer division repeats the source pixel: at zoom 3, output columns 3, 4 and 5 all
            // read source column 1. The outer loop runs over rows, so the pushed pixels end up row
            // by row.
            out.pixels.push_back(p.at(x / zoom, y / zoom));
        }
    }
    return out;
}

// The defaults have waterVisualization true, yet the first row expects false. Text that parses but
// gives no number for that key turns it off, and so does the string "on", while the other fields
// left out end at their default values.
TEST(AquarellParametersTest, ParseSetsWhatTheTextGives)
{
    const struct {
        const char* text;
        float simulationTime;
        bool visualization;
        float evaporation, rewetting;
    } table[] = {
        {"{\"simulationTime\": 30}", 30, false, 0.15f, 0.025f},
        {"{\"waterVisualization\": 1, \"evaporationRate\": 0.3}", 60, true, 0.3f, 0.025f},
        {"{\"waterVisualization\": 0, \"rewetting\": 0.5}", 60, false, 0.15f, 0.5f},
        {"{\"waterVisualization\": \"on\"}", 60, false, 0.15f, 0.025f},
        // The application's own settings text: bare keys.
        {"{ waterVisualization : 1 , simulationTime : 45 , evaporationRate : 0.25 , rewetting : 0.01 }", 45, true,
         0.25f, 0.01f},
        {"{ waterVisualization : 0 }", 60, false, 0.15f, 0.025f},
    };
    for (const auto& row : table) {
        // A fresh copy for each row, so that a value set by one text cannot carry over into the
        // next.
        Parameters p = Parameters::defaults();
        p.parse(row.text);
        EXPECT_FLOAT_EQ(p.simulationTime, row.simulationTime) << row.text;
        EXPECT_EQ(p.waterVisualization, row.visualization) << row.text;
        EXPECT_FLOAT_EQ(p.evaporationRate, row.evaporation) << row.text;
        EXPECT_FLOAT_EQ(p.rewetting, row.rewetting) << row.text;
    }
}

TEST(AquarellParametersTest, TextThatIsNotJSONLeavesTheRecord)
{
    Parameters p;
    // 12 is neither the default 60 nor the 30 in the texts, so both a reset and a partial parse
    // would show.
    p.simulationTime = 12;
    // None of the texts names this key, and text that parses without it turns the flag off, so it
    // staying true shows that a failed parse does not touch it.
    p.waterVisualization = true;
    for (const char* text : {"not json", "{ simulationTime : 30 ", "{ \"simulationTime\" : 30, }x"}) {
        Parameters q = p;
        q.parse(text);
        EXPECT_FLOAT_EQ(q.simulationTime, 12) << text;
        EXPECT_TRUE(q.waterVisualization) << text;
    }
    const Parameters& d = Parameters::defaults();
    // Equal addresses: defaults() hands out one shared record, which is why callers copy it before
    // they parse into it.
    EXPECT_EQ(&d, &Parameters::defaults());
    EXPECT_FLOAT_EQ(d.simulationTime, 60);
    EXPECT_TRUE(d.waterVisualization);
    EXPECT_FLOAT_EQ(d.evaporationRate, 0.15f);
    EXPECT_FLOAT_EQ(d.rewetting, 0.025f);
}

// The medium registered before the factory and group are made, as at start-up.
class AquarellTest : public StrokerTest {
protected:
    // A step takes no time on it, so how many steps a frame runs does not hang on the machine's load.
    ns::testing::ManualClockScope clock;

    void SetUp() override
    {
        voruzaaql::VoruzaAquarell::require();
        StrokerTest::SetUp();
        // The simulation object outlives the fixture but writes into a member of it, so TearDown
        // has to take this pointer away again.
        aql::Aquarell2::singleton().stampLog = &stamps;
    }
    void TearDown() override
    {
        // Comes first, so that nothing destroyed below can log into a vector that is about to go.
        aql::Aquarell2::singleton().stampLog = nullptr;
        if (wet) {
            // GL objects are deleted in whichever context is current. The surface also has to go
            // because the pool serves one surface at a time, and one left over would keep the next
            // test from getting the working buffer.
            context().makeCurrent();
            wet->destroy();
            wet.reset();
        }
        StrokerTest::TearDown();
    }

    renderer::AquarellPigmentBuffer::Pool& pool() { return renderer::AquarellSurfaceFactory::pool(); }
    aql::IAquarell2& front() { return aql::IAquarell2::instance(); }

    // A watercolour surface and a textured context on it.
    void makeWetSurface(int width, int height)
    {
        wet = group->getSurfaceFactory().create(target(), width, height, true);
        // A fatal assertion returns only from this helper. The calling test carries on, so a
        // failure here can be followed by others in the test body.
        ASSERT_TRUE(wet);
        ASSERT_TRUE(dynamic_cast<renderer::AquarellPigmentBuffer*>(&wet->pigmentBuffer()));
        context().bindBuffer(gpu::RenderContext::BufferName::Color, *wet->colorBuffer(), 0);
        wet->clear(target(), false);
        textured = std::make_unique<renderer::TexturedContext>(*group);
        textured->setTarget(target(), *wet, width, height, true);
    }
    renderer::AquarellPigmentBuffer& buffer()
    {
        // The reference cast throws std::bad_cast if the surface was given another kind of pigment
        // buffer, and it needs makeWetSurface to have run.
        return dynamic_cast<renderer::AquarellPigmentBuffer&>(wet->pigmentBuffer());
    }

    void fill(renderer::TexturedSurface& s, const Pixel& colour)
    {
        gpu::Texture& t = *s.colorBuffer();
        std::vector<Pixel> pixels(std::size_t(t.width()) * t.height(), colour);
        // The stride is in bytes, four for each pixel. With a single colour the row order does not
        // matter, so nothing is flipped here.
        t.setPixels(context(), 0, 0, int(t.width()), int(t.height()), std::size_t(t.width()) * 4, pixels.data());
    }

    Picture readSurface(renderer::TexturedSurface& s)
    {
        gpu::Texture& texture = *s.colorBuffer();
        Picture picture{int(texture.width()), int(texture.height()), {}};
        std::vector<Pixel> raw(std::size_t(picture.width) * picture.height);
        texture.getPixels(context(), picture.width, picture.height, raw.data());
        // Texture rows start at the bottom and picture rows at the top, so rows are appended last
        // first: in a texture 48 high, raw row 47 becomes picture row 0.
        for (int y = picture.height - 1; y >= 0; --y) {
            picture.pixels.insert(picture.pixels.end(), raw.begin() + std::ptrdiff_t(y) * picture.width,
                                  raw.begin() + std::ptrdiff_t(y + 1) * picture.width);
        }
        return picture;
    }

    // The layer with the wet sheet shown over it, as the page shows it.
    Picture wetPicture(renderer::TexturedSurface& s)
    {
        Picture layer = readSurface(s);
        std::vector<Pixel> raw(layer.pixels.size());
        // Undoes the flip of readSurface before the upload: at height 160, picture row 0 goes to
        // raw row 159.
        for (int y = 0; y < layer.height; ++y) {
            std::copy(layer.pixels.begin() + std::ptrdiff_t(y) * layer.width,
                      layer.pixels.begin() + std::ptrdiff_t(y + 1) * layer.width,
                      raw.begin() + std::ptrdiff_t(layer.height - 1 - y) * layer.width);
        }
        GLuint texture = 0, framebuffer = 0;
        // The sheet is drawn over a copy in a temporary texture, so looking at the wet state
        // leaves the layer as it was and a test can do it in the middle of a run.
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, layer.width, layer.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        glViewport(0, 0, layer.width, layer.height);
        const float w = float(layer.width), h = float(layer.height);
        // Column by column, with the translation in the last four numbers. Pixels 0..w map to clip
        // -1..1: at w 240, x 240 gives 2 / 240 * 240 - 1 = 1.
        const float toClip[16] = {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
        front().draw(toClip, true);
        glReadPixels(0, 0, layer.width, layer.height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        // The raw GL calls and the sheet's own drawing went past the target, so its program state
        // is reset before anything else is drawn through it.
        target().resetProgram();
        Picture picture{layer.width, layer.height, {}};
        for (int y = layer.height - 1; y >= 0; --y) {
            picture.pixels.insert(picture.pixels.end(), raw.begin() + std::ptrdiff_t(y) * layer.width,
                                  raw.begin() + std::ptrdiff_t(y + 1) * layer.width);
        }
        return picture;
    }

    // A watercolour figure through points given in the stroker's units (two simulation pixels each, from the
    // layer's centre, y upwards), all of one width and flow.
    shapes::Figure aquarellFigure(const std::vector<V2>& points, float width, float flow, const V4& colour)
    {
        shapes::Figure figure;
        figure.mutablePaint().assign(shapes::StrokeLayer(colour, width, shapes::Shading(shapes::AquarellShading()),
                                                         shapes::BlendModeNormal::get()));
        // Length along the path so far, kept as the third attribute: points (-20, 0) and (0, 0)
        // get 0 and 20.
        float distance = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            if (i > 0) {
                distance += geom::length(points[i] - points[i - 1]);
            }
            const V3 attrs{width, flow, distance};
            // Path and data are built in step, one data vertex for each point. A single point
            // yields just the two moveTo calls, which is how the tests make a tap.
            if (i == 0) {
                figure.mutablePath().moveTo(points[i], 1);
                figure.mutableData().moveTo(attrs, 3, 1);
            } else {
                figure.mutablePath().lineTo(points[i]);
                figure.mutableData().lineTo(attrs);
            }
        }
        return figure;
    }

    // Water at 2 over the whole lattice, so that a step shows as water gone.
    double meanWater()
    {
        const aql::Surface& f = front().simulation().flow();
        std::vector<float> pixels(std::size_t(f.width) * f.height * 4);
        glBindFramebuffer(GL_FRAMEBUFFER, f.framebuffer);
        glReadPixels(0, 0, f.width, f.height, GL_RGBA, GL_FLOAT, pixels.data());
        double sum = 0;
        // Water is the third of the four channels, so the sum starts at index 2 and goes up by 4.
        for (std::size_t i = 2; i < pixels.size(); i += 4) {
            sum += pixels[i];
        }
        return sum / double(f.width * f.height);
    }
    void soak()
    {
        // A copy of the surface record, but it names the same framebuffer, so the clear reaches
        // the simulation's own lattice. The 2 goes into the channel that meanWater sums.
        aql::Surface f = front().simulation().flow();
        f.clear(0, 0, 2, 0);
    }

    // Empty until makeWetSurface. A test that destroys it early must also reset it, or TearDown
    // destroys it a second time.
    std::shared_ptr<renderer::TexturedSurface> wet;
    // Grows with each stamp laid while the fixture is up; a test that counts from zero clears it
    // first.
    std::vector<aql::Aquarell2::StampRecord> stamps;
};

TEST_F(AquarellTest, RegistrationServesFactoriesAndGroupsMadeAfterIt)
{
    EXPECT_TRUE(voruzaaql::VoruzaAquarell::available());
    // Asked once: a bundle that goes away later is not noticed.
    ns::Bundle::setMainBundlePath("/nonexistent");
    // Still true with the path pointing nowhere, since the first answer is kept. The real path is
    // put back straight after, as the rest of the test makes factories and groups.
    EXPECT_TRUE(voruzaaql::VoruzaAquarell::available());
    ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
    EXPECT_FALSE(aql::IAquarell2::available("pelloc-extras.bundle/nothing.bundle"));

    voruzaaql::VoruzaAquarell::require(); // a second time: still one listener each
    renderer::GPUTargetFactory other;
    ASSERT_TRUE(other.initialize());
    EXPECT_TRUE(other.hasResourceGroup(voruzaaql::ResourceGroup::key()));
    EXPECT_EQ(*voruzaaql::ResourceGroup::key(), "voruza.aql.0");
    other.destroy();
    // The second factory has been set up and destroyed in between, so the fixture's context is
    // made current again before its own objects are used.
    ASSERT_TRUE(context().makeCurrent());
    EXPECT_TRUE(factory->hasResourceGroup(voruzaaql::ResourceGroup::key()));
    renderer::TexturedContextGroup made;
    // Strokers are looked up by the type of the shading, so the group has to know the watercolour
    // one without being told about it here.
    EXPECT_TRUE(dynamic_cast<const renderer::AquarellStroker*>(&made.getStroker(&typeid(shapes::AquarellShading))));
    EXPECT_TRUE(dynamic_cast<const renderer::AquarellSurfaceFactory*>(&made.getSurfaceFactory()));
    EXPECT_FALSE(made.getStroker(&typeid(shapes::AquarellShading)).composite(shapes::StrokeLayer()));
}

TEST_F(AquarellTest, ParametersGoToThePoolAndTheLiveBuffer)
{
    makeWetSurface(64, 48);
    Parameters p;
    p.evaporationRate = 0.4f;
    p.rewetting = 0.125f;
    p.simulationTime = 5;
    voruzaaql::VoruzaAquarell::setParameters(p);
    EXPECT_FLOAT_EQ(voruzaaql::VoruzaAquarell::parameters().simulationTime, 5);
    EXPECT_FLOAT_EQ(front().simulation().evaporation, 0.4f);
    EXPECT_FLOAT_EQ(front().simulation().rewetting, 0.125f);
    // The drying bound for E 0.4 is shorter than 5 s; with a longer simulation time it is the answer.
    EXPECT_FLOAT_EQ(operators::AquarellStrokeInterpreter::instance().maxDryingTime(),
                    std::min(5.0f, aql::IAquarell2::maxDryingTime(0.4f)));
    // Now the simulation time is the shorter of the two limits, so it is the answer.
    p.simulationTime = 1;
    voruzaaql::VoruzaAquarell::setParameters(p);
    EXPECT_FLOAT_EQ(operators::AquarellStrokeInterpreter::instance().maxDryingTime(), 1);
    // Puts the shared settings back as well as testing them. At evaporation 0.15 the drying bound
    // is about 24.54 s, well under the 60 s of simulation time, so the bound decides.
    voruzaaql::VoruzaAquarell::setParameters(Parameters::defaults());
    EXPECT_LE(operators::AquarellStrokeInterpreter::instance().maxDryingTime(), 60);
    EXPECT_NEAR(operators::AquarellStrokeInterpreter::instance().maxDryingTime(), 24.54f, 0.01f);
}

TEST_F(AquarellTest, OneSurfaceAtATimeGetsTheWorkingBuffer)
{
    makeWetSurface(64, 48);
    EXPECT_EQ(pool().users(), 1);
    auto second = group->getSurfaceFactory().create(target(), 32, 32, true);
    ASSERT_TRUE(second);
    // While the first surface lives, a second one still gets created, but with a buffer that does
    // nothing. It does not count as a user, so destroying it leaves the count at 1.
    EXPECT_TRUE(dynamic_cast<renderer::TexturedSurface::NullPigmentBuffer*>(&second->pigmentBuffer()));
    second->destroy();
    EXPECT_EQ(pool().users(), 1);
    wet->destroy();
    wet.reset();
    EXPECT_EQ(pool().users(), 0);
    EXPECT_EQ(pool().active(), nullptr);
    auto third = group->getSurfaceFactory().create(target(), 32, 32, true);
    ASSERT_TRUE(third);
    EXPECT_TRUE(dynamic_cast<renderer::AquarellPigmentBuffer*>(&third->pigmentBuffer()));
    // The fixture destroys only its own surface, so this one is given back by hand to leave the
    // pool free.
    third->destroy();
}

TEST_F(AquarellTest, TimeAdvancesInThirtySecondsOfASecond)
{
    makeWetSurface(64, 48);
    front().setEvaporation(1);
    renderer::AquarellPigmentBuffer& b = buffer();
    gpu::Texture& colour = *wet->colorBuffer();

    // Untouched: time moves, nothing is simulated, drawn or dried.
    soak();
    b.advanceTimeTo(target(), colour, 0.1f);
    // 0.1 s holds 3.2 steps of 1/32 s. Only whole steps count, so time stands at 3/32 = 0.09375.
    EXPECT_FLOAT_EQ(b.time(), 0.09375f);
    EXPECT_NEAR(meanWater(), 2, 1e-6);
    fill(*wet, Pixel{10, 20, 30, 255});
    // Drying and drawing a buffer that was not touched must leave both the water and the layer
    // alone; the colour filled in above shows any write.
    b.dry(target(), colour);
    b.draw(target(), geom::Affinity<float>::identity(), geom::Box<float>{-1, 1, -1, 1}, true);
    EXPECT_NEAR(meanWater(), 2, 1e-6);
    const Picture untouched = readSurface(*wet);
    for (const Pixel& p : untouched.pixels) {
        ASSERT_EQ(p, (Pixel{10, 20, 30, 255}));
    }

    b.clear(target());
    // Back at zero, the same 0.1 s again brings three steps, this time on a touched buffer. They
    // take 0.1875 of the water, leaving a mean of about 1.8125.
    EXPECT_EQ(b.time(), 0);
    b.touch();
    soak();
    b.advanceTimeTo(target(), colour, 0.1f);
    EXPECT_FLOAT_EQ(b.time(), 0.09375f);
    // Three steps of 2 E^k / 32 at E = 1.
    EXPECT_NEAR(2 - meanWater(), 3 * 2.0 / 32, 2e-3);
    // The 0.00625 s left over is less than a step, so asking for the same time again runs nothing.
    b.advanceTimeTo(target(), colour, 0.1f);
    EXPECT_FLOAT_EQ(b.time(), 0.09375f);
    EXPECT_NEAR(2 - meanWater(), 3 * 2.0 / 32, 2e-3);
    // An earlier time is ignored: the clock of the buffer does not run backwards.
    b.advanceTimeTo(target(), colour, 0.05f);
    EXPECT_FLOAT_EQ(b.time(), 0.09375f);
}

TEST_F(AquarellTest, ALateFrameCatchesUpAFewStepsAndDropsTheRestOfTheOwedTime)
{
    makeWetSurface(64, 48);
    front().setEvaporation(1);
    renderer::AquarellPigmentBuffer& b = buffer();
    gpu::Texture& colour = *wet->colorBuffer();
    b.touch();
    soak();

    // Five seconds late: 160 steps owed, four run (2 E^k / 32 of water each at E = 1), and the time is caught up.
    b.advanceTimeTo(target(), colour, 5.0f);
    EXPECT_FLOAT_EQ(b.time(), 5.0f);
    EXPECT_NEAR(2 - meanWater(), renderer::AquarellPigmentBuffer::kMaxStepsPerAdvance * 2.0 / 32, 2e-3);
    // Nothing is left owed for the next frame, which runs only what its own time brings.
    b.advanceTimeTo(target(), colour, 5.1f);
    // 5.1 s is 163.2 steps, so time stands at 163/32 = 5.09375. That is three steps past 5 s,
    // seven run in all, and 0.4375 of the water gone.
    EXPECT_FLOAT_EQ(b.time(), 5.09375f);
    EXPECT_NEAR(2 - meanWater(), (renderer::AquarellPigmentBuffer::kMaxStepsPerAdvance + 3) * 2.0 / 32, 3e-3);
}

TEST_F(AquarellTest, FlattenedPointsMapToSimulationPixels)
{
    makeWetSurface(200, 140);
    renderer::AquarellStrokeDrawer drawer(front(), true);
    drawer.dot(V2{0, 0}, V3{24, 0.5f, 0});
    ASSERT_EQ(stamps.size(), 1u);
    // The stroker's origin is the centre of the 200 x 140 layer.
    EXPECT_EQ(stamps[0].centre, Eigen::Vector2f(100, 70));
    drawer.moveTo(V2{0, 0}, V2{0, 1}, V3{24, 0.5f, 0}, true);
    drawer.lineTo(V2{10, 10}, V2{0, 1}, 0, V3{24, 0.5f, 0});
    // Two pixels to the unit with y turned over: (10, 10) lands at 100 + 20 = 120 and 70 - 20 =
    // 50. The line lays many stamps, so the last one is checked, with room for rounding.
    EXPECT_NEAR(stamps.back().centre.x(), 120, 1e-4);
    EXPECT_NEAR(stamps.back().centre.y(), 50, 1e-4);
    EXPECT_FLOAT_EQ(front().simulation().pigmentLevel, 0.5f);
    EXPECT_FLOAT_EQ(front().simulation().waterLevel, 1.0f);

    // A figure of one point, a tap, stamps once where it landed.
    stamps.clear();
    // The same mapping through the whole drawing path: (5, -5) gives 100 + 10 = 110 and 70 + 10 =
    // 80.
    textured->draw(aquarellFigure({V2{5, -5}}, 24, 1, V4{0.2f, 0.3f, 0.8f, 1}));
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0].centre, Eigen::Vector2f(110, 80));
    EXPECT_FLOAT_EQ(stamps[0].water, 1.0f);

    const renderer::AquarellStroker::Flattening f = renderer::AquarellStroker::flattening(2);
    EXPECT_FLOAT_EQ(f.tolerance, 0.25f);
    EXPECT_EQ(f.dataTolerances, (V3{0.25f, 0.1f, 25}));
}

TEST_F(AquarellTest, TailPiecesContinueThePenStroke)
{
    makeWetSurface(200, 140);
    textured->draw(aquarellFigure({V2{-20, 0}, V2{0, 0}}, 24, 1, V4{0.2f, 0.3f, 0.8f, 1}));
    ASSERT_FALSE(stamps.empty());
    // The log is not cleared, so this index separates the pen's stamps from those of the tail.
    const std::size_t first = stamps.size();
    shapes::Figure tail = aquarellFigure({V2{1, 0}, V2{10, 0}}, 24, 1, V4{0.2f, 0.3f, 0.8f, 1});
    shapes::Figure marked;
    tail.tail(marked, 0, 0);
    ASSERT_TRUE(marked.isTail());
    textured->draw(marked);
    // Continued from the last stamp at x 100: the first new stamp lies a spacing on, not a spacing beyond the
    // tail's own start at 102.
    ASSERT_GT(stamps.size(), first);
    EXPECT_EQ(stamps[first - 1].centre, Eigen::Vector2f(100, 70));
    EXPECT_LT(stamps[first].centre.x(), 100 + 2 * aql::Aquarell2::diameter(0.12f) / 40);
    // A surface whose pigment buffer is not the watercolour one ignores the stroke.
    stamps.clear();
    auto plain = renderer::TexturedSurface::Factory().create(target(), 64, 64, false);
    renderer::TexturedContext other(*group);
    other.setTarget(target(), *plain, 64, 64, true);
    // The context has the watercolour stroker, but its target comes from the plain factory, so no
    // stamp may be logged.
    other.draw(aquarellFigure({V2{-20, 0}, V2{0, 0}}, 24, 1, V4{0.2f, 0.3f, 0.8f, 1}));
    EXPECT_TRUE(stamps.empty());
    plain->destroy();
}

// Sample points of the test stroke, in the stroker's units.
std::vector<V2> wave()
{
    std::vector<V2> points;
    for (int i = 0; i <= 30; ++i) {
        // 31 points from x -50 to 50, nearly one full sine period. On a 240 x 160 sheet that
        // covers columns 20 to 220 and rows 52 to 108, clear of the edges.
        const float x = -50 + 100 * float(i) / 30;
        points.push_back(V2{x, 14 * std::sin(x / 16)});
    }
    return points;
}

TEST_F(AquarellTest, ADriedStrokeLeavesItsPigmentInsideItsDiscsAndNothingBeyond)
{
    const int W = 240, H = 160;
    makeWetSurface(W, H);
    const Pixel paper{250, 246, 236, 255};
    fill(*wet, paper);
    // Set here and not assumed, since other tests leave the shared evaporation at other values.
    voruzaaql::VoruzaAquarell::setParameters(Parameters::defaults());
    const V4 colour{0.1f, 0.3f, 0.8f, 1};
    textured->draw(aquarellFigure(wave(), 24, 1, colour));
    ASSERT_GT(stamps.size(), 100u);
    writeForInspection("aquarell_wet_start", magnified(wetPicture(*wet), 3));

    // Animated as the page does: a simulation offset per frame, then finished.
    const float until = aql::IAquarell2::maxDryingTime(0.15f);
    // A frame of 0.1 s owes three or four steps, within the four that one advance may run, so no
    // time is dropped on the way.
    for (float t = 0; t < until; t += 0.1f) {
        textured->draw(shapes::Simulation(0.1f, false));
        // The sum of 0.1s does not hit 3 exactly. Half a frame on either side picks one frame and
        // no neighbour.
        if (std::fabs(t - 3) < 0.05f) {
            writeForInspection("aquarell_wet_3s", magnified(wetPicture(*wet), 3));
        }
    }
    textured->draw(shapes::Simulation(0, true));
    EXPECT_FALSE(buffer().touched());
    const Picture dried = readSurface(*wet);
    writeForInspection("aquarell_dried", magnified(dried, 3));

    std::vector<stroke_testing::StrokeSample> core, reach;
    const float margin = 12;
    for (const aql::Aquarell2::StampRecord& s : stamps) {
        const float d = aql::Aquarell2::diameter(s.size);
        // Stamp centres count rows from the other end than the picture, so y is taken from H: a
        // stamp at 52 belongs to row 108. The core takes half of each stamp's diameter, where
        // pigment is certain; the reach goes 12 px past the rim on both sides.
        core.push_back({s.centre.x(), float(H) - s.centre.y(), 0.5f * d, 1});
        reach.push_back({s.centre.x(), float(H) - s.centre.y(), d + 2 * margin, 1});
    }
    const stroke_testing::AlphaImage inside = stroke_testing::discUnion(W, H, core);
    const stroke_testing::AlphaImage near = stroke_testing::discUnion(W, H, reach);
    int coreCount = 0, tinted = 0, changedFar = 0;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const Pixel& p = dried.at(x, y);
            if (near.at(x, y) == 0 && p != paper) {
                ++changedFar;
            }
            // Only pixels wholly inside the core count, so its antialiased rim is left out. Paper
            // has blue minus red at -14 and green minus red at -4, so a tinted pixel needs more
            // than 16 and more than 6.
            if (inside.at(x, y) > 0.99f) {
                ++coreCount;
                // The pigment's hue: blue gained on red and green.
                tinted += int(p[2]) - int(p[0]) > int(paper[2]) - int(paper[0]) + 30 &&
                          int(p[1]) - int(p[0]) > int(paper[1]) - int(paper[0]) + 10;
            }
        }
    }
    EXPECT_EQ(changedFar, 0);
    // Without this, an empty core would satisfy the next check with 0 equal to 0.
    ASSERT_GT(coreCount, 500);
    EXPECT_EQ(tinted, coreCount);
}

TEST_F(AquarellTest, DryingUnderAClipKeepsThePigmentOutsideIt)
{
    const int W = 240, H = 160;
    makeWetSurface(W, H);
    fill(*wet, Pixel{255, 255, 255, 255});
    textured->draw(aquarellFigure({V2{-50, 0}, V2{50, 0}}, 20, 1, V4{0.1f, 0.3f, 0.8f, 1}));
    textured->draw(shapes::Simulation(0.25f, false));
    // Finished early, while everything is still wet, under a clip of the left half only.
    textured->setClip(geom::Box<float>{0, float(W) / 2, 0, float(H)});
    textured->draw(shapes::Simulation(0, true));
    const Picture dried = readSurface(*wet);
    writeForInspection("aquarell_dried_under_clip", dried);
    // The stroke covers columns 20 to 220 along the middle row. Columns 40 and 80 lie inside the
    // clip, 160 and 200 outside it, and in all four the white must have lost red to the pigment.
    for (int x : {40, 80, 160, 200}) {
        EXPECT_LT(dried.at(x, H / 2)[0], 200) << x;
    }
}

TEST_F(AquarellTest, APenStrokeAfterAWatercolourStrokeDrawsAsAlone)
{
    const Pixel paper{240, 240, 240, 255};
    const auto pen = [](float y) {
        return penFigure({V2{20, y}, V2{200, y + 6}}, 9, 0.7f, V4{0.8f, 0.1f, 0.1f, 0.6f},
                         shapes::BlendModeNormal::get());
    };
    // The same surface, target and context; only the watercolour stroke between the pen strokes differs.
    Picture alone, after;
    makeWetSurface(220, 160);
    for (bool withWatercolour : {false, true}) {
        fill(*wet, paper);
        textured->draw(pen(20));
        if (withWatercolour) {
            // Left wet on purpose: the second pen stroke follows at once, so any GL state the
            // watercolour drawing left changed would show in it.
            textured->draw(aquarellFigure({V2{-40, 20}, V2{40, 20}}, 20, 1, V4{0.1f, 0.3f, 0.8f, 1}));
        }
        textured->draw(pen(30));
        (withWatercolour ? after : alone) = readSurface(*wet);
        // Clears the surface before the next pass, so that both start alike once the paper is
        // filled in.
        wet->clear(target(), false);
    }
    writeForInspection("aquarell_pen_alone", alone);
    writeForInspection("aquarell_pen_after", after);
    int differing = 0;
    // Both pen strokes lie in the top 60 rows. The watercolour at y 20 is at simulation row 40,
    // which is picture row 120.
    for (int y = 0; y < 60; ++y) { // the wet area lies below
        for (int x = 0; x < 220; ++x) {
            differing += alone.at(x, y) != after.at(x, y);
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST(AquarellInterpreterTest, EveryPieceCarriesTheNominalWidthAndTheFlow)
{
    // Declared before the group that is given its address, so it is destroyed after it.
    graphics::Collective collective;
    std::shared_ptr<graphics::Group> group = graphics::Group::create(&collective);
    operators::AquarellStrokeInterpreter& interpreter = operators::AquarellStrokeInterpreter::instance();
    // The samples run over x 20 to 320 and y 110 to 190, inside this rectangle, so clipping takes
    // nothing away.
    interpreter.setClipRect(geom::Box<float>{0, 400, 0, 300});
    const shapes::StrokeLayer layer(V4{0.1f, 0.2f, 0.7f, 1}, 12, shapes::Shading(shapes::AquarellShading()),
                                    shapes::BlendModeNormal::get());

    // The flow comes in here and must come out as the second value of each data vertex, in place
    // of the samples' pressure.
    interpreter.setupStroke(group.get(), layer, 0.35f);
    double time = 0;
    for (int i = 0; i <= 60; ++i, time += 0.01) {
        const V2 p{20 + 5.0f * float(i), 150 + 40 * std::sin(float(i) * 0.2f)};
        // Pressure and speed vary wildly; none of it shows.
        const V3 attrs{12, 0.1f + 0.9f * float(i % 7) / 6, float(i % 3)};
        if (i == 0) {
            interpreter.beginStroke(time, p, attrs);
        } else {
            // Every fifth sample is stamped 0.05 s ahead: sample 5 comes at 0.10 and sample 6 at
            // 0.06. The irregular and even falling times must not show in width or flow either.
            interpreter.addSample(time + (i % 5 ? 0 : 0.05), p, attrs);
        }
    }
    interpreter.endStroke(time);
    ASSERT_TRUE(interpreter.applyStroke(1));
    ASSERT_GT(group->numChildren(), 0u);
    const shapes::Figure& figure = static_cast<const graphics::FigureGraphic&>(group->getLastChild()).figure();
    std::size_t values = 0;
    for (const shapes::CurveData& c : figure.data().curves) {
        for (const V3& v : c.values) {
            EXPECT_FLOAT_EQ(v[0], 12);
            EXPECT_FLOAT_EQ(v[1], 0.35f);
            ++values;
        }
    }
    // Makes sure the loops above really compared something.
    EXPECT_GT(values, 4u);

    // A tap: one dot of the nominal width and the flow.
    interpreter.setupStroke(group.get(), layer, 0.8f);
    interpreter.beginStroke(10, V2{50, 50}, V3{12, 0.3f, 0});
    interpreter.endStroke(10.05);
    ASSERT_TRUE(interpreter.applyStroke(1));
    const shapes::Figure& dot = static_cast<const graphics::FigureGraphic&>(group->getLastChild()).figure();
    // One curve with one value is what makes it a dot; a second value would make it a line.
    ASSERT_EQ(dot.data().curves.size(), 1u);
    ASSERT_EQ(dot.data().curves[0].values.size(), 1u);
    EXPECT_FLOAT_EQ(dot.data().curves[0].values[0][0], 12);
    EXPECT_FLOAT_EQ(dot.data().curves[0].values[0][1], 0.8f);
}

} // namespace
} // namespace strokes_test

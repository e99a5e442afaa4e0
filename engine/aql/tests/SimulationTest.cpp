#include "AquarellTestSupport.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>

namespace {

using aql::Aquarell2;
using aql::IAquarell2;

class SimulationTest : public aql_test::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        IAquarell2::initialize(aql_test::kBundle, 2.0f);
        front().setEvaporation(0.15f);
        front().setRewetting(0.025f);
        sim().stampLog = &stamps;
    }
    void TearDown() override { sim().stampLog = nullptr; }

    static IAquarell2& front() { return IAquarell2::instance(); }
    static Aquarell2& sim() { return Aquarell2::singleton(); }

    std::vector<Aquarell2::StampRecord> stamps;
};

TEST_F(SimulationTest, SizeMapsToStampDiameter)
{
    const struct {
        float x, size, diameter;
    } table[] = {{2, 0.02f, 7.92f}, {4, 0.02f, 7.92f}, {100, 0.5f, 102}, {200, 1, 200}, {500, 1, 200}};
    for (const auto& row : table) {
        front().setSize(row.x);
        EXPECT_FLOAT_EQ(sim().size, row.size) << row.x;
        EXPECT_NEAR(Aquarell2::diameter(sim().size), row.diameter, 1e-4) << row.x;
    }
}

TEST_F(SimulationTest, MovesStampAtOneFortiethOfTheDiameter)
{
    front().setSize(100);
    front().setLevels(1, 0.6f);
    front().startStroke(50, 50, 0);
    front().moveStroke(52, 50, 0, *std::make_unique<aql::NoNoise>());
    EXPECT_TRUE(stamps.empty());
    EXPECT_EQ(sim().penPosition(), Eigen::Vector2f(50, 50));
    EXPECT_TRUE(sim().noStampYet());
    aql::NoNoise noise;
    front().moveStroke(53, 50, 0, noise);
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0].centre, Eigen::Vector2f(53, 50));
    EXPECT_NEAR(stamps[0].water, 0.025f, 1e-6);
    EXPECT_FALSE(sim().noStampYet());
    // 10.2 pixels: four stamps, evenly spaced, the last on the point.
    front().moveStroke(63.2f, 50, 0, noise);
    ASSERT_EQ(stamps.size(), 5u);
    EXPECT_NEAR(stamps[1].centre.x(), 55.55f, 1e-4);
    EXPECT_NEAR(stamps[4].centre.x(), 63.2f, 1e-4);
    front().endStroke(63.2f, 50, 0);
    EXPECT_EQ(stamps.size(), 5u);
}

TEST_F(SimulationTest, OnePointStrokeStampsOnceAtTheEndWithTheFullWaterLevel)
{
    front().setSize(2);
    front().setLevels(0.8f, 0.6f);
    aql::NoNoise noise;
    front().startStroke(20, 30, 0);
    front().moveStroke(20, 30, 0, noise);
    EXPECT_TRUE(stamps.empty());
    front().endStroke(20, 30, 0);
    ASSERT_EQ(stamps.size(), 1u);
    EXPECT_EQ(stamps[0].centre, Eigen::Vector2f(20, 30));
    EXPECT_FLOAT_EQ(stamps[0].water, 0.8f);
    EXPECT_FLOAT_EQ(stamps[0].size, 0.02f);
}

TEST_F(SimulationTest, DryingBoundFollowsTheEvaporationRate)
{
    const struct {
        float e, bound;
    } table[] = {{0.15f, 24.54f}, {0.3f, 9.82f}, {1.0f, 2.0f}};
    for (const auto& row : table) {
        EXPECT_NEAR(IAquarell2::maxDryingTime(row.e), row.bound, 0.01) << row.e;
    }
}

TEST_F(SimulationTest, CreateRemakesTheGridOnlyForANewSize)
{
    aql_test::Layer layer(40, 30);
    front().create(40, 30, layer.texture);
    EXPECT_EQ(front().width(), 40);
    EXPECT_EQ(sim().flow().width, 20);
    EXPECT_EQ(sim().flow().height, 15);
    EXPECT_EQ(sim().pigment().front.width, 40);
    sim().setBrush(3);
    const unsigned flow = sim().flow().texture;
    aql::Surface f = sim().flow();
    f.clear(0, 0, 1, 0);
    front().create(40, 30, layer.texture);
    EXPECT_EQ(sim().flow().texture, flow);
    EXPECT_EQ(aql_test::channelSum(aql_test::readFloats(sim().flow()), 2), 0.0);
    EXPECT_EQ(sim().brushIndex(), 3);
    front().create(48, 30, layer.texture);
    EXPECT_EQ(sim().brushIndex(), -1);
    EXPECT_EQ(sim().flow().width, 24);
    // The layer's texture outlives the grid it was wrapped by.
    EXPECT_TRUE(glIsTexture(layer.texture));
}

TEST_F(SimulationTest, ShortStepsRunAsOneHundredth)
{
    aql_test::Layer layer(32, 32);
    front().create(32, 32, layer.texture);
    front().setEvaporation(1);
    auto meanWater = [] { return aql_test::channelSum(aql_test::readFloats(sim().flow()), 2) / double(16 * 16); };
    aql::Surface f = sim().flow();
    f.clear(0, 0, 2, 0);
    front().simulate(0.001f, false);
    // 2 E^k per second at E = 1.
    EXPECT_NEAR(2 - meanWater(), 0.02, 0.002);
    front().simulate(0.05f, false);
    EXPECT_NEAR(2 - meanWater(), 0.12, 0.004);
}

// The matrix that maps the simulation's pixels onto a viewport of the layer's size.
std::array<float, 16> toClip(const aql_test::Layer& layer)
{
    const float w = float(layer.width), h = float(layer.height);
    return {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
}

// The wet sheet's pigment, and the sheen of its water that the page adds when it shows the water.
enum class Sheet { LayerOnly, WetOverLayer, WetAndWaterOverLayer };

// The layer's RGBA bytes, row 0 the bottom, with the wet sheet shown over them as asked.
std::vector<std::uint8_t> shown(const aql_test::Layer& layer, Sheet sheet)
{
    std::vector<std::uint8_t> pixels = layer.read();
    if (sheet != Sheet::LayerOnly) {
        aql_test::Layer view(layer.width, layer.height, &pixels);
        glBindFramebuffer(GL_FRAMEBUFFER, view.framebuffer);
        glViewport(0, 0, layer.width, layer.height);
        IAquarell2::instance().draw(toClip(layer).data(), sheet == Sheet::WetAndWaterOverLayer);
        pixels = view.read();
    }
    return pixels;
}

// A premultiplied pixel's channel over white paper.
int overWhite(const std::vector<std::uint8_t>& pixels, int width, int x, int y, int channel)
{
    const std::uint8_t* p = &pixels[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4];
    return p[channel] + 255 - p[3];
}

// With PELLOC_TEST_PNG_DIR set, the layer over white, magnified `zoom` times; with `wet`, the wet sheet shown
// over it as well.
void writeLayer(const std::string& name, const aql_test::Layer& layer, bool wet = false, int zoom = 3)
{
    const char* dir = std::getenv("PELLOC_TEST_PNG_DIR");
    if (!dir || !*dir) {
        return;
    }
    const std::vector<std::uint8_t> pixels = shown(layer, wet ? Sheet::WetAndWaterOverLayer : Sheet::LayerOnly);
    const int W = layer.width * zoom, H = layer.height * zoom;
    std::vector<std::uint8_t> rows(std::size_t(W) * H * 4);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            std::uint8_t* q = &rows[(std::size_t(y) * W + x) * 4];
            for (int c = 0; c < 3; ++c) {
                // Texture row 0 is the bottom.
                q[c] = std::uint8_t(overWhite(pixels, layer.width, x / zoom, layer.height - 1 - y / zoom, c));
            }
            q[3] = 255;
        }
    }
    cg::writeImageFile(cg::Image::create(W, H, cg::PixelFormat::RGBA8Premultiplied, rows),
                       std::string(dir) + "/" + name + ".png", cg::ImageType::PNG);
}

double settledDensity(const aql_test::Layer& layer)
{
    double sum = 0;
    const std::vector<std::uint8_t> pixels = layer.read();
    for (std::size_t i = 3; i < pixels.size(); i += 4) {
        sum -= std::log(1.0 - std::min(pixels[i] / 255.0, 0.999));
    }
    return sum;
}

void strokeAcross(float y, float size)
{
    aql::NoNoise noise;
    IAquarell2& front = IAquarell2::instance();
    front.setSize(size);
    front.setLevels(1, 0.8f);
    front.startStroke(20, y, 0);
    for (int i = 1; i <= 40; ++i) {
        front.moveStroke(20 + 2.5f * float(i), y + 10 * std::sin(float(i) * 0.15f), 0, noise);
    }
    front.endStroke(120, y, 0);
}

// A new grid has drawn once with every program, so that a driver builds their code before the first stroke:
// that draw leaves no paint, no stamp record, no touched layer and none of the caller's GL state changed.
TEST_F(SimulationTest, CreateWarmsTheProgramsWithoutATrace)
{
    std::vector<std::uint8_t> paint(144 * 96 * 4);
    for (std::size_t i = 0; i < paint.size(); ++i) {
        paint[i] = std::uint8_t(i * 7);
    }
    aql_test::Layer layer(144, 96, &paint);
    aql_test::Layer other(8, 8);
    glEnable(GL_SCISSOR_TEST);
    glScissor(1, 2, 3, 4);
    glEnable(GL_BLEND);
    glViewport(5, 6, 7, 8);
    glActiveTexture(GL_TEXTURE5);
    glBindTexture(GL_TEXTURE_2D, other.texture);
    glActiveTexture(GL_TEXTURE2);
    // Whatever program an earlier draw left current is the caller's.
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    sim().create(140, 96, -1);

    EXPECT_TRUE(stamps.empty());
    for (const aql::Surface* s :
         {&sim().flow(), &sim().block(), &sim().distributions1().front, &sim().distributions1().back,
          &sim().distributions2().front, &sim().distributions2().back, &sim().pigment().front, &sim().pigment().back}) {
        const std::vector<float> values = aql_test::readFloats(*s);
        EXPECT_EQ(std::count(values.begin(), values.end(), 0.0f), std::ptrdiff_t(values.size())) << s->width;
    }
    GLint value = 0, box[4] = {}, viewport[4] = {};
    EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ(std::vector<GLint>(box, box + 4), (std::vector<GLint>{1, 2, 3, 4}));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{5, 6, 7, 8}));
    glGetIntegerv(GL_CURRENT_PROGRAM, &value);
    EXPECT_EQ(value, program);
    // The grid's own textures were made on the active unit; the others keep theirs.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &value);
    EXPECT_EQ(value, GL_TEXTURE2);
    glActiveTexture(GL_TEXTURE5);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
    EXPECT_EQ(GLuint(value), other.texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);

    // Through the front, on a grid of another size, the layer it wraps keeps its paint.
    front().create(144, 96, layer.texture);
    EXPECT_EQ(layer.read(), paint);
    // And a stroke made now stamps as ever.
    front().setBrush(3);
    strokeAcross(48, 24);
    EXPECT_GT(aql_test::channelSum(aql_test::readFloats(sim().pigment().back), 3), 0.0);
}

TEST_F(SimulationTest, TransportNeitherMakesNorLosesPigment)
{
    aql_test::Layer layer(144, 96);
    front().create(144, 96, layer.texture);
    front().setRewetting(0);
    front().setEvaporation(0.3f);
    front().setBrush(3);
    front().setColor(0.1f, 0.3f, 0.8f);
    strokeAcross(48, 24);
    const double stamped = aql_test::channelSum(aql_test::readFloats(sim().pigment().back), 3);
    ASSERT_GT(stamped, 10);
    writeLayer("aquarell_transport_start", layer, true);
    double settled = 0;
    for (int step = 0; step < 64; ++step) {
        if (step == 32) {
            writeLayer("aquarell_transport_middle", layer, true);
        }
        front().simulate(1.0f / 32, false);
        const double wet = aql_test::channelSum(aql_test::readFloats(sim().pigment().back), 3);
        settled = settledDensity(layer);
        EXPECT_NEAR(wet + settled, stamped, 0.02 * stamped) << step;
    }
    EXPECT_GT(settled, 0.0); // the edges dried and took some of it
    writeLayer("aquarell_transport_wet", layer, true);
    writeLayer("aquarell_transport_settled", layer);
}

// The nearest half float, ties away from zero, as the transport rounds its result.
float nearestHalf(float v)
{
    const float a = std::fabs(v);
    if (a == 0) {
        return v;
    }
    const int binade = std::max(std::ilogb(a), -14);
    const float spacing = std::ldexp(1.0f, binade - 10), perSpacing = std::ldexp(1.0f, 10 - binade);
    volatile float scaled = a * perSpacing;
    volatile float up = scaled + 0.5f;
    return std::copysign(std::floor(up) * spacing, v);
}

// Where no paint lifts, each pixel's next pigment is what it keeps of its own plus the shares its four
// neighbours send it, reckoned from the shares the drying pass stored, to the bit: a transport that read them
// rounded would move the wash's pigment, and so its water, off its course.
TEST_F(SimulationTest, TransportMovesPigmentByTheStoredSharesWhole)
{
    const int w = 144, h = 96;
    aql_test::Layer layer(w, h);
    front().create(w, h, layer.texture);
    front().setRewetting(0);
    front().setBrush(3);
    front().setColor(0.1f, 0.3f, 0.8f);
    strokeAcross(48, 24);
    for (int step = 0; step < 8; ++step) {
        front().simulate(1.0f / 32, false);
    }
    const std::vector<float> before = aql_test::readFloats(sim().pigment().front);
    const std::vector<float> after = aql_test::readFloats(sim().pigment().back);
    const std::vector<float> shares = aql_test::readFloats(sim().shares());
    const std::vector<float> keepLift = aql_test::readFloats(sim().keepAndLift());
    auto at = [&](int x, int y) { return std::size_t(y * w + x) * 4; };
    int moving = 0, checked = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float lift = keepLift[at(x, y) + 1];
            if (lift > 0) {
                continue;
            }
            // The sender in each direction and the share of it that comes here: from the left it is what the
            // left pixel sends towards +x, and so on.
            const struct {
                int x, y, share;
            } senders[] = {{x - 1, y, 0}, {x + 1, y, 1}, {x, y - 1, 2}, {x, y + 1, 3}};
            moving += keepLift[at(x, y)] < 1 && lift == 0;
            for (int c = 0; c < 4; ++c) {
                volatile float next = lift < 0 ? 0.0f : before[at(x, y) + c] * keepLift[at(x, y)];
                volatile float received = 0;
                for (int i = 0; i < 4; ++i) {
                    const auto& s = senders[i];
                    const bool inside = s.x >= 0 && s.y >= 0 && s.x < w && s.y < h;
                    volatile float sent = inside ? before[at(s.x, s.y) + c] * shares[at(s.x, s.y) + s.share] : 0.0f;
                    received = i == 0 ? float(sent) : received + sent;
                }
                next = next + received;
                const float expected = nearestHalf(std::max(float(next), 0.0f));
                ASSERT_EQ(after[at(x, y) + c], expected) << x << ", " << y << " channel " << c;
                ++checked;
            }
        }
    }
    EXPECT_GT(moving, 100); // the wash is still on the move
    EXPECT_GT(checked, w * h * 3);
}

// The spacing of half floats around v, the most a value can move when a pass rounds it into its target.
float halfSpacing(float v)
{
    const float a = std::fabs(v);
    return a < std::ldexp(1.0f, -14) ? std::ldexp(1.0f, -24) : std::ldexp(1.0f, std::ilogb(a) - 10);
}

// Every cell streams its populations as the blocks say and takes its flow from what arrived, at every step: from
// the fresh grid, through a deep wash seeping into the dry paper beside it, to cells drying out. Streaming sends
// each population one cell on, and of what heads into a cell the cell's block fraction goes back to where it came
// from (the grid's border is a wall); velocity then takes the water, less what evaporates, and passes the block on.
TEST_F(SimulationTest, EveryCellStreamsAndTakesItsFlowAsTheBlocksSay)
{
    const int w = 144, h = 96, wc = w / 2, hc = h / 2;
    aql_test::Layer layer(w, h);
    front().create(w, h, layer.texture);
    const float evaporation = 0.6f, dt = 1.0f / 32;
    front().setEvaporation(evaporation);
    front().setBrush(3);
    strokeAcross(48, 30);
    // The stroke's water again, deep enough to seep.
    strokeAcross(48, 30);
    const float evaporated = 2 * std::pow(evaporation, std::log(0.4f) / std::log(0.5f)) * dt;
    auto at = [&](int x, int y) { return std::size_t(y * wc + x) * 4; };
    const int axes[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}, diagonals[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    int seeped = 0, driedOut = 0;
    for (int step = 0; step < 48; ++step) {
        const std::vector<float> waterBefore = aql_test::readFloats(sim().flow());
        front().simulate(dt, false);
        const std::vector<float> block = aql_test::readFloats(sim().block());
        const std::vector<float> flow = aql_test::readFloats(sim().flow());
        for (int slab = 0; slab < 2; ++slab) {
            const aql::Slab& d = slab == 0 ? sim().distributions1() : sim().distributions2();
            // After the step the front holds what streaming wrote, the back what collision handed it.
            const std::vector<float> collided = aql_test::readFloats(d.back);
            const std::vector<float> streamed = aql_test::readFloats(d.front);
            const auto& e = slab == 0 ? axes : diagonals;
            for (int y = 0; y < hc; ++y) {
                for (int x = 0; x < wc; ++x) {
                    const float here = block[at(x, y)];
                    const float kept = 1 - std::clamp(10.5f * dt * 0.15f * block[at(x, y) + 1], 0.0f, 1.0f);
                    for (int c = 0; c < 4; ++c) {
                        // The population heading the other way, which comes back where it meets a wall or a block.
                        const float back = collided[at(x, y) + (c + 2) % 4];
                        const int qx = x - e[c][0], qy = y - e[c][1];
                        float arrived = back;
                        if (qx >= 0 && qy >= 0 && qx < wc && qy < hc) {
                            arrived = (1 - here) * collided[at(qx, qy) + c] + block[at(qx, qy)] * back;
                        }
                        const float expected = std::max(arrived * kept, 0.0f);
                        ASSERT_NEAR(streamed[at(x, y) + c], expected, halfSpacing(expected))
                            << "step " << step << " slab " << slab << " cell " << x << ", " << y << " channel " << c;
                        seeped += waterBefore[at(x, y) + 2] == 0 && expected > 0;
                    }
                }
            }
        }
        const std::vector<float> streamed1 = aql_test::readFloats(sim().distributions1().front);
        const std::vector<float> streamed2 = aql_test::readFloats(sim().distributions2().front);
        for (int y = 0; y < hc; ++y) {
            for (int x = 0; x < wc; ++x) {
                const std::size_t i = at(x, y);
                float rho = block[i + 2];
                for (int c = 0; c < 4; ++c) {
                    rho += streamed1[i + std::size_t(c)] + streamed2[i + std::size_t(c)];
                }
                const float water = std::clamp(rho - evaporated, 0.0f, 4.0f);
                ASSERT_EQ(flow[i + 3], block[i]) << "step " << step << " cell " << x << ", " << y;
                if (water < 0.9e-3f) {
                    ASSERT_EQ(flow[i + 2], 0.0f) << "step " << step << " cell " << x << ", " << y;
                    ASSERT_EQ(flow[i], 0.0f) << "step " << step << " cell " << x << ", " << y;
                    ASSERT_EQ(flow[i + 1], 0.0f) << "step " << step << " cell " << x << ", " << y;
                } else if (water > 1.1e-3f) {
                    ASSERT_NEAR(flow[i + 2], water, 2 * halfSpacing(water))
                        << "step " << step << " cell " << x << ", " << y;
                }
                driedOut += waterBefore[i + 2] > 0 && flow[i + 2] == 0;
            }
        }
    }
    EXPECT_GT(seeped, 0);   // the wash crept into dry paper
    EXPECT_GT(driedOut, 0); // and cells dried out
}

TEST_F(SimulationTest, WaterEvaporatesWithinTheDryingBound)
{
    for (float e : {0.15f, 0.3f, 1.0f}) {
        aql_test::Layer layer(96, 96);
        front().create(96, 96, layer.texture);
        front().setEvaporation(e);
        front().setBrush(0);
        front().setSize(120);
        front().setLevels(1, 0.5f);
        // Stamped over and over: the paper holds the most it can under the middle of the brush.
        for (int i = 0; i < 6; ++i) {
            sim().stampBrush(Eigen::Vector2f(48, 48), Eigen::Vector4f(1, 0, 0, 0), sim().size);
        }
        auto water = [] { return aql_test::channelSum(aql_test::readFloats(sim().flow()), 2); };
        const double start = water();
        const std::vector<float> f = aql_test::readFloats(sim().flow());
        EXPECT_FLOAT_EQ(f[(24 * 48 + 24) * 4 + 2], 4.0f);
        const float bound = IAquarell2::maxDryingTime(e);
        const int steps = int(std::ceil(bound * 32));
        double last = start;
        for (int i = 0; i < steps; ++i) {
            front().simulate(bound / float(steps), false);
            const double now = water();
            ASSERT_LT(now, last + 1e-9) << "E " << e << " step " << i;
            last = now;
        }
        EXPECT_LT(last, 0.01 * start) << e;
    }
}

// A straight stroke from x0 to x1 along y, a stamp spacing at a time, as the stroker feeds it.
void strokeStraight(Eigen::Vector2f from, Eigen::Vector2f to, float size, float pigment)
{
    aql::NoNoise noise;
    IAquarell2& front = IAquarell2::instance();
    front.setSize(size);
    front.setLevels(1, pigment);
    front.startStroke(from.x(), from.y(), 0);
    const int n = int((to - from).norm());
    for (int i = 1; i <= n; ++i) {
        const Eigen::Vector2f p = from + (to - from) * (float(i) / float(n));
        front.moveStroke(p.x(), p.y(), 0, noise);
    }
}

// Steps of 1/32 s until the paper is dry or `seconds` have passed; then what is still wet is drawn into the
// layer, as the pigment buffer dries it.
void simulateAndDry(const aql_test::Layer& layer, float seconds)
{
    for (int step = 0; step < int(seconds * 32); ++step) {
        IAquarell2::instance().simulate(1.0f / 32, false);
        if (step % 32 == 31 && aql_test::channelSum(aql_test::readFloats(Aquarell2::singleton().flow()), 2) == 0) {
            break;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, layer.framebuffer);
    glViewport(0, 0, layer.width, layer.height);
    IAquarell2::instance().draw(toClip(layer).data(), false);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The red channel of the rows a horizontal stroke covers (red below 230 over white), averaged over columns
// x0..x1; `lowest` is the first of them.
struct Profile {
    int lowest = 0;
    std::vector<double> rows;
};
Profile profileAcross(const std::vector<std::uint8_t>& pixels, int width, int height, int centre, int x0, int x1)
{
    auto row = [&](int y) {
        double sum = 0;
        for (int x = x0; x <= x1; ++x) {
            sum += overWhite(pixels, width, x, y, 0);
        }
        return sum / (x1 - x0 + 1);
    };
    int lo = centre, hi = centre;
    while (lo > 0 && row(lo - 1) < 230) {
        --lo;
    }
    while (hi + 1 < height && row(hi + 1) < 230) {
        ++hi;
    }
    Profile profile{lo, {}};
    for (int y = lo; y <= hi; ++y) {
        profile.rows.push_back(row(y));
    }
    return profile;
}

// Pigment spreads with the water that parts in the middle of a stroke; where it parts the pigment must thin as
// everywhere else, or the middle keeps a dark line.
TEST_F(SimulationTest, AStrokeIsNoDarkerAlongItsMiddleThanAcrossItsHalves)
{
    const struct {
        float size, pigment;
    } table[] = {{14, 1}, {24, 0.7f}, {50, 1}};
    for (const auto& row : table) {
        const int W = 200, H = 120;
        aql_test::Layer layer(W, H);
        front().create(W, H, layer.texture);
        front().setBrush(3);
        front().setColor(0.1f, 0.3f, 0.8f);
        // Rows 59 and 60 meet at the stroke's centre line.
        strokeStraight({40, 60}, {160, 60}, row.size, row.pigment);
        const std::string name = "aquarell_profile_" + std::to_string(int(row.size));
        for (int step = 0; step < 64; ++step) {
            front().simulate(1.0f / 32, false);
        }
        writeLayer(name + "_wet", layer, true, 4);
        const Profile wet = profileAcross(shown(layer, Sheet::WetOverLayer), W, H, 60, 80, 120);
        simulateAndDry(layer, IAquarell2::maxDryingTime(0.15f));
        writeLayer(name + "_dried", layer, false, 4);
        const Profile dried = profileAcross(shown(layer, Sheet::LayerOnly), W, H, 60, 80, 120);
        for (const auto& [when, profile] : {std::pair{"wet", wet}, std::pair{"dried", dried}}) {
            const int covered = int(profile.rows.size());
            ASSERT_GE(covered, int(row.size * 0.6f)) << row.size << " " << when;
            auto at = [&profile = profile](int y) { return profile.rows[std::size_t(y - profile.lowest)]; };
            const double centre = (at(59) + at(60)) / 2;
            double lower = 0, upper = 0;
            for (int y = profile.lowest; y < 59; ++y) {
                lower += at(y) / (59 - profile.lowest);
            }
            for (int y = 61; y < profile.lowest + covered; ++y) {
                upper += at(y) / (profile.lowest + covered - 61);
            }
            EXPECT_GE(centre, lower - 4) << row.size << " " << when;
            EXPECT_GE(centre, upper - 4) << row.size << " " << when;
        }
    }
}

// Red dropped into a blue wash that is still wet mixes with the blue in the crossing instead of flushing it out:
// the crossing is darker than the blue alone in the channels red absorbs.
TEST_F(SimulationTest, RedPaintedIntoWetBlueMixesDarkerThanTheBlue)
{
    for (float wait : {0.0f, 1.0f}) {
        const int W = 200, H = 160;
        aql_test::Layer layer(W, H);
        front().create(W, H, layer.texture);
        front().setBrush(3);
        front().setColor(0.1f, 0.3f, 0.8f);
        strokeStraight({20, 80}, {180, 80}, 30, 0.7f);
        for (int step = 0; step < int(wait * 32); ++step) {
            front().simulate(1.0f / 32, false);
        }
        front().setColor(0.9f, 0.1f, 0.1f);
        strokeStraight({100, 10}, {100, 150}, 30, 0.7f);
        simulateAndDry(layer, IAquarell2::maxDryingTime(0.15f));
        writeLayer("aquarell_wet_in_wet_" + std::to_string(int(wait)), layer, false, 3);
        const std::vector<std::uint8_t> pixels = shown(layer, Sheet::LayerOnly);
        auto mean = [&](int x0, int y0, int channel) {
            double sum = 0;
            for (int y = y0 - 4; y <= y0 + 4; ++y) {
                for (int x = x0 - 4; x <= x0 + 4; ++x) {
                    sum += overWhite(pixels, W, x, y, channel);
                }
            }
            return sum / 81;
        };
        for (int channel : {1, 2}) {
            const double blue = mean(50, 80, channel), crossing = mean(100, 80, channel);
            EXPECT_LT(crossing, blue - 6) << "channel " << channel << " after " << wait << " s";
        }
        // And the red is there: the crossing is redder than the blue wash.
        EXPECT_GT(mean(100, 80, 0) - mean(100, 80, 2), mean(50, 80, 0) - mean(50, 80, 2) + 20) << wait;
    }
}

// Paper pixels (over white, every channel at least `paper`) that no path of paper pixels joins to the picture's
// border, as 4-connected groups: the number of groups that hold a 2 x 2 block, each group's first pixel in
// `where`.
int holesOfTwoByTwo(const std::vector<std::uint8_t>& pixels, int W, int H, int paper, std::vector<int>& where)
{
    auto blank = [&](int x, int y) {
        return overWhite(pixels, W, x, y, 0) >= paper && overWhite(pixels, W, x, y, 1) >= paper &&
               overWhite(pixels, W, x, y, 2) >= paper;
    };
    std::vector<int> label(std::size_t(W) * H, 0);
    auto at = [&](int x, int y) -> int& { return label[std::size_t(y) * W + x]; };
    auto fill = [&](int x0, int y0, int mark) {
        std::vector<std::pair<int, int>> todo{{x0, y0}};
        at(x0, y0) = mark;
        while (!todo.empty()) {
            const auto [x, y] = todo.back();
            todo.pop_back();
            for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
                const int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < W && ny < H && !at(nx, ny) && blank(nx, ny)) {
                    at(nx, ny) = mark;
                    todo.push_back({nx, ny});
                }
            }
        }
    };
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const bool border = x == 0 || y == 0 || x == W - 1 || y == H - 1;
            if (border && !at(x, y) && blank(x, y)) {
                fill(x, y, 1);
            }
        }
    }
    int next = 2;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            if (!at(x, y) && blank(x, y)) {
                fill(x, y, next++);
            }
        }
    }
    std::vector<bool> counted(std::size_t(next), false);
    int holes = 0;
    for (int y = 0; y + 1 < H; ++y) {
        for (int x = 0; x + 1 < W; ++x) {
            const int m = at(x, y);
            if (m > 1 && !counted[std::size_t(m)] && at(x + 1, y) == m && at(x, y + 1) == m && at(x + 1, y + 1) == m) {
                counted[std::size_t(m)] = true;
                where.push_back(y * W + x);
                ++holes;
            }
        }
    }
    return holes;
}

// A wash laid in five passes dries from its rim inwards; wherever the front stands, the paper inside it stays
// covered.
TEST_F(SimulationTest, TheDryingFrontLeavesNoHolesInTheWash)
{
    const int W = 200, H = 120;
    for (float pigment : {0.2f, 0.7f}) {
        aql_test::Layer fresh(W, H);
        front().create(W, H, fresh.texture);
        front().setBrush(3);
        front().setColor(0.1f, 0.3f, 0.8f);
        aql::NoNoise noise;
        front().setSize(24);
        front().setLevels(1, pigment);
        front().startStroke(30, 30, 0);
        for (int pass = 0; pass < 5; ++pass) {
            const float y = 30 + 12 * float(pass);
            for (int x = 31; x <= 170; ++x) {
                front().moveStroke(pass % 2 ? float(200 - x) : float(x), y, 0, noise);
            }
            for (int k = 1; k <= 12 && pass < 4; ++k) {
                front().moveStroke(pass % 2 ? 30 : 170, y + float(k), 0, noise);
            }
        }
        int frames = 0;
        for (int step = 0; step < int(IAquarell2::maxDryingTime(0.15f) * 32); ++step) {
            front().simulate(1.0f / 32, false);
            if (step % 8 != 7) {
                continue;
            }
            const std::vector<float> flow = aql_test::readFloats(sim().flow());
            if (aql_test::channelSum(flow, 2) == 0) {
                break;
            }
            ++frames;
            std::vector<int> where;
            const int holes = holesOfTwoByTwo(shown(fresh, Sheet::WetAndWaterOverLayer), W, H, 252, where);
            EXPECT_EQ(holes, 0) << "pigment " << pigment << " at " << float(step + 1) / 32 << " s, first at "
                                << (where.empty() ? -1 : where[0] % W) << ", " << (where.empty() ? -1 : where[0] / W);
            if (step == 32 * 4 + 7) {
                writeLayer("aquarell_drying_front_" + std::to_string(int(pigment * 10)), fresh, true, 4);
            }
        }
        EXPECT_GT(frames, 8) << "the wash takes its time to dry";
    }
}

} // namespace

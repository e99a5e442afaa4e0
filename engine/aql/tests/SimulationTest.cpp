#include "AquarellTestSupport.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageIO.h"

#include <cmath>
#include <cstdlib>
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

// With PELLOC_TEST_PNG_DIR set, the layer over white, magnified `zoom` times; with `wet`, the wet sheet shown
// over it as well.
void writeLayer(const std::string& name, const aql_test::Layer& layer, bool wet = false, int zoom = 3)
{
    const char* dir = std::getenv("PELLOC_TEST_PNG_DIR");
    if (!dir || !*dir) {
        return;
    }
    std::vector<std::uint8_t> pixels = layer.read();
    if (wet) {
        aql_test::Layer view(layer.width, layer.height, &pixels);
        glBindFramebuffer(GL_FRAMEBUFFER, view.framebuffer);
        glViewport(0, 0, layer.width, layer.height);
        const float w = float(layer.width), h = float(layer.height);
        const float toClip[16] = {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, 1, 0, -1, -1, 0, 1};
        IAquarell2::instance().draw(toClip, true);
        pixels = view.read();
    }
    const int W = layer.width * zoom, H = layer.height * zoom;
    std::vector<std::uint8_t> rows(std::size_t(W) * H * 4);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            // Texture row 0 is the bottom.
            const std::uint8_t* p = &pixels[(std::size_t(layer.height - 1 - y / zoom) * layer.width + x / zoom) * 4];
            std::uint8_t* q = &rows[(std::size_t(y) * W + x) * 4];
            for (int c = 0; c < 3; ++c) {
                q[c] = std::uint8_t(p[c] + (255 - p[3]));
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
        if (std::getenv("I34DBG"))
            printf("%d wet %f settled %f\n", step, wet, settled);
    }
    EXPECT_GT(settled, 0.0); // the edges dried and took some of it
    writeLayer("aquarell_transport_wet", layer, true);
    writeLayer("aquarell_transport_settled", layer);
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

} // namespace

// One time step of the watercolour sheet on a 1024 x 768 layer, beside a fixed floor: the eight quad passes the
// step was first built with (it now merges some of them), over the same targets and with the same number of
// samples per pixel of their main input, with shaders that only copy. Both are also given as a share of the
// real-time budget, 31.25 ms per 1/32 s step.
#include "engine/aql/IAquarell2.h"
#include "engine/aql/Shader.h"
#include "platform/foundation/files/Bundle.h"
#include "platform/gl/Context.h"
#include "platform/gl/GL.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr double kBudgetMs = 1000.0 / 32;

const char* kVertex = R"(#version 300 es
in vec2 aPosition;
void main() { gl_Position = vec4(aPosition, 0.0, 1.0); })";

// Copies its input; `taps` neighbouring texels are read so that the floor keeps each pass's reads.
std::string copyShader(int taps)
{
    std::string s = "#version 300 es\nprecision highp float;\nuniform sampler2D s_in;\nout vec4 fragColor;\n"
                    "void main() {\n    ivec2 p = ivec2(gl_FragCoord.xy);\n    vec4 sum = vec4(0.0);\n";
    for (int i = 0; i < taps; ++i) {
        s += "    sum += texelFetch(s_in, p + ivec2(" + std::to_string(i % 3 - 1) + ", " +
             std::to_string(i / 3 % 3 - 1) + "), 0);\n";
    }
    s += "    fragColor = sum;\n}\n";
    return s;
}

struct Scene {
    std::shared_ptr<gles::Context> context;
    unsigned layer = 0;
    bool ok = false;
    Scene()
    {
        context = gles::Context::create();
        if (!context || !gles::Context::setCurrentContext(context)) {
            return;
        }
        ns::Bundle::setMainBundlePath(PELLOC_SOURCE_DIR "/resources");
        aql::IAquarell2::initialize("pelloc-extras.bundle/aquarell.bundle", 2.0f);
        glGenTextures(1, &layer);
        glBindTexture(GL_TEXTURE_2D, layer);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        aql::IAquarell2& front = aql::IAquarell2::instance();
        front.create(kWidth, kHeight, layer);
        front.setBrush(3);
        front.setSize(60);
        aql::NoNoise noise;
        front.startStroke(100, 380, 0);
        for (int x = 100; x <= 920; x += 4) {
            front.moveStroke(float(x), 380 + 150 * float(x % 200 < 100 ? 1 : -1) * 0.3f, 0, noise);
        }
        glFinish();
        ok = true;
    }
};

Scene& scene()
{
    static Scene* s = new Scene;
    return *s;
}

void BM_SimulationStep(benchmark::State& state)
{
    if (!scene().ok) {
        state.SkipWithError("no GL context");
        return;
    }
    aql::IAquarell2& front = aql::IAquarell2::instance();
    front.simulate(1.0f / 32, false); // the driver compiles each pass on its first draw
    glFinish();
    double ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        front.simulate(1.0f / 32, false);
        glFinish(); // the GPU's work, not its queueing
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["budget_share"] = ms / double(state.iterations()) / kBudgetMs;
}

void BM_PassThroughFloor(benchmark::State& state)
{
    if (!scene().ok) {
        state.SkipWithError("no GL context");
        return;
    }
    aql::Aquarell2& sim = aql::Aquarell2::singleton();
    struct Pass {
        int taps;
        const aql::Surface* input;
        const aql::Surface* output;
    };
    // Collision reads one cell, propagation its neighbours, velocity two slabs, the ink passes their
    // neighbours on the fine grid.
    const Pass passes[8] = {
        {5, &sim.flow(), &sim.block()},
        {1, &sim.flow(), &sim.distributions1().back},
        {1, &sim.flow(), &sim.distributions2().back},
        {9, &sim.distributions1().front, &sim.distributions1().back},
        {9, &sim.distributions2().front, &sim.distributions2().back},
        {3, &sim.distributions1().front, &sim.flow()},
        {2, &sim.pigment().front, &sim.pigment().back},
        {5, &sim.pigment().front, &sim.pigment().back},
    };
    std::unique_ptr<aql::Shader> shaders[10];
    for (int taps : {1, 2, 3, 5, 9}) {
        shaders[taps] = std::make_unique<aql::Shader>("copy" + std::to_string(taps));
        shaders[taps]->bindAttribLocation(0, "aPosition");
        shaders[taps]->compileAndLink({kVertex}, {copyShader(taps)});
    }
    const aql::Model quad = aql::Model::QuadModel();
    auto step = [&] {
        for (const Pass& p : passes) {
            aql::Shader& s = *shaders[p.taps];
            s.use();
            p.output->bindAsTarget();
            s.bindTexture2D(p.input->texture, 0, "s_in", GL_NEAREST, GL_CLAMP_TO_EDGE);
            quad.draw();
        }
        glFinish();
    };
    step();
    double ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        step();
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["budget_share"] = ms / double(state.iterations()) / kBudgetMs;
}

// llvmpipe renders on threads of its own, so the rate is per wall-clock second.
BENCHMARK(BM_SimulationStep)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_PassThroughFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

} // namespace

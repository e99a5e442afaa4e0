/*
 * Draws marker strokes and holds the GPU settings and two shader programs they use. configure()
 * loads a slot's stamp, paper and mixing constants, and draw() sweeps the stamp along a curve with
 * the stroke program. The colour program takes its mixing constants from the same slot settings.
 * Four slots have settings of their own but share one paper texture. The geometry passes through a
 * chain of receivers, which may realign corner stamps and adds a fringe before the triangles are
 * drawn.
 */
#include "engine/operators/marker/CopicStroker.h"

#include "engine/base/Fault.h"
#include "engine/base/Random.h"
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/operators/marker/KubelkaMunk.h"
#include "engine/operators/swept/ShaderSnippets.h"
#include "engine/operators/swept/SweptCurveTriDrawer.h"
#include "engine/operators/swept/SweptFringe.h"
#include "engine/operators/swept/SweptStampTextureProvider.h"
#include "engine/operators/swept/SweptStroke.h"
#include "engine/renderer/textures/EmptyTextureProvider.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/MarkerShading.h"
#include "engine/shapes/PaintLayer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>
#include <mutex>
#include <optional>

namespace renderer {

using gpu::ProgramBridge;
using gpu::RenderContext;
using B = RenderContext::BlendType;

namespace {

const char kPaper[] = "pelloc.bundle/marker_4.png";

// Whether a stamp of this name looks the same turned any way: a circle (any outline that is not square,
// pointed or flat) not stretched. The name joins shape, angle, scale and spread with colons.
bool turnsFreely(const std::string& stampName)
{
    // For a name such as "circle:0:1:0.85" the shape is "circle" and the third field, the scale,
    // is 1, so the answer is true. A scale of 2 gives false, and so does a name with fewer than
    // three fields.
    const std::size_t a = stampName.find(':');
    if (a == std::string::npos)
        return false;
    const std::string shape = stampName.substr(0, a);
    if (shape == "square" || shape == "pointed" || shape.compare(0, 5, "flat-") == 0)
        return false;
    const std::size_t b = stampName.find(':', a + 1);
    if (b == std::string::npos)
        return false;
    const std::size_t c = stampName.find(':', b + 1);
    return std::strtof(stampName.substr(b + 1, c == std::string::npos ? std::string::npos : c - b - 1).c_str(),
                       nullptr) == 1.0f;
}

// The corner stamps of the crosswise sweep turn the tip from the old normal to the new one while they step
// along the line between the two points, each dragged along its own turned direction. A round tip looks the
// same turned, so its stamps are laid along the line they step on instead: their row of stadiums then keeps
// the stroke's width, where turned ones stick out sideways by up to half a step.
class RoundStampAligner final : public TriDataReceiver {
public:
    explicit RoundStampAligner(const TriDataReceiver& next) : next_(next) {}

    void operator()(const float* vertices, std::size_t floatCount, const std::uint16_t* indices,
                    std::size_t indexCount) const override
    {
        constexpr std::size_t kFloats = 8;
        // A vertex has eight floats and an edge has two vertices, plus side first, so an edge
        // takes 16 floats. A batch that does not divide evenly is not such a strip and is passed
        // on unchanged.
        const std::size_t edges = floatCount / (2 * kFloats);
        if (edges * 2 * kFloats != floatCount) {
            next_(vertices, floatCount, indices, indexCount);
            return;
        }
        // The input is const, so the positions are changed in a copy. The buffer is a member that
        // keeps its capacity between batches, which also means that one aligner must not be run
        // from two threads at once.
        vertices_.assign(vertices, vertices + floatCount);
        auto at = [&](std::size_t edge, int side) {
            return vertices_.data() + (2 * edge + std::size_t(side)) * kFloats;
        };
        // An edge is joined to the one before when a triangle uses both.
        std::vector<unsigned char> joined(edges, 0);
        for (std::size_t i = 0; i + 2 < indexCount; i += 3) {
            // Halving a vertex index gives its edge. A triangle with indices 4, 5 and 6 touches
            // edges 2, 2 and 3, so edge 3 is marked as joined to edge 2.
            const std::size_t a = indices[i] / 2, b = indices[i + 1] / 2, c = indices[i + 2] / 2;
            const std::size_t lo = std::min({a, b, c}), hi = std::max({a, b, c});
            if (hi == lo + 1 && hi < edges)
                joined[hi] = 1;
        }
        // A stamp is a strip of one quad whose coordinates run from 0 at its first edge to 0 at its last.
        std::vector<std::size_t> stamps;
        for (std::size_t e = 0; e + 1 < edges; ++e) {
            // The quad must stand alone: its first edge is not joined backwards, its second is
            // joined to the first, and nothing continues from there. The coordinate tests then
            // tell a stamp from other lone quads. Float 2 is zero at the first edge, while float 4
            // is positive there and zero at the second.
            const bool single = !joined[e] && joined[e + 1] && (e + 2 == edges || !joined[e + 2]);
            if (single && at(e, 0)[2] == 0 && at(e + 1, 0)[4] == 0 && at(e, 0)[4] > 0)
                stamps.push_back(e);
        }
        struct P {
            float x, y;
        };
        auto centre = [&](std::size_t e) {
            const float* p0 = at(e, 0);
            const float* m0 = at(e, 1);
            const float* p1 = at(e + 1, 0);
            const float* m1 = at(e + 1, 1);
            return P{(p0[0] + m0[0] + p1[0] + m1[0]) / 4, (p0[1] + m0[1] + p1[1] + m1[1]) / 4};
        };
        for (std::size_t k = 0; k < stamps.size(); ++k) {
            // The stamps of one corner follow each other; the line they step on runs between their centres.
            const bool hasNext = k + 1 < stamps.size() && stamps[k + 1] == stamps[k] + 2;
            // A stamp occupies two edges, so neighbours in one corner start exactly two edges
            // apart.
            const bool hasPrevious = k > 0 && stamps[k - 1] + 2 == stamps[k];
            // A stamp without a neighbour gives no line to align with and stays as it was.
            if (!hasNext && !hasPrevious)
                continue;
            const P c = centre(stamps[k]);
            // The last stamp of a row takes its direction from the one before. That one has
            // already been rewritten, but its four new corners still average to the same centre,
            // so working in place does not disturb the result.
            const P from = hasNext ? c : centre(stamps[k - 1]);
            const P to = hasNext ? centre(stamps[k + 1]) : c;
            float tx = to.x - from.x, ty = to.y - from.y;
            const float step = std::hypot(tx, ty);
            // Coinciding centres give no direction, and dividing by the step would produce invalid
            // coordinates.
            if (!(step > 0))
                continue;
            tx /= step;
            ty /= step;
            const std::size_t e = stamps[k];
            float* p0 = at(e, 0);
            float* m0 = at(e, 1);
            float* p1 = at(e + 1, 0);
            float* m1 = at(e + 1, 1);
            // The half width h comes from the first edge, and half is half the distance between
            // the midpoints of the two edges. Midpoints 4 apart give half = 2. The stamp thus
            // keeps its size and only its direction changes.
            const float h = std::hypot(p0[0] - m0[0], p0[1] - m0[1]) / 2;
            const float half = std::hypot((p1[0] + m1[0] - p0[0] - m0[0]) / 2, (p1[1] + m1[1] - p0[1] - m0[1]) / 2) / 2;
            // Keep the stamp's sides and ends where they were: plus on the plus side, start behind.
            if (tx * (p1[0] + m1[0] - p0[0] - m0[0]) + ty * (p1[1] + m1[1] - p0[1] - m0[1]) < 0) {
                tx = -tx;
                ty = -ty;
            }
            float nx = -ty, ny = tx;
            if (nx * (p0[0] - m0[0]) + ny * (p0[1] - m0[1]) < 0) {
                nx = -nx;
                ny = -ny;
            }
            // Only the two position floats of a vertex are rewritten. The other six keep their
            // values, so the stamp's coordinates still run from its start to its end.
            p0[0] = c.x - half * tx + h * nx;
            p0[1] = c.y - half * ty + h * ny;
            m0[0] = c.x - half * tx - h * nx;
            m0[1] = c.y - half * ty - h * ny;
            p1[0] = c.x + half * tx + h * nx;
            p1[1] = c.y + half * ty + h * ny;
            m1[0] = c.x + half * tx - h * nx;
            m1[1] = c.y + half * ty - h * ny;
        }
        next_(vertices_.data(), vertices_.size(), indices, indexCount);
    }

private:
    // Held by reference, so the next receiver must outlive this one.
    const TriDataReceiver& next_;
    mutable std::vector<float> vertices_;
};

const GPUTarget::Key& sharedKey()
{
    static const GPUTarget::Key key("default.marker.shared");
    return key;
}

const GPUTarget::Key& slotKey(int slot)
{
    static const GPUTarget::Key keys[4] = {GPUTarget::Key("default.marker.0"), GPUTarget::Key("default.marker.1"),
                                           GPUTarget::Key("default.marker.2"), GPUTarget::Key("default.marker.3")};
    // The check has to come before the array access, since the keys cover slots 0 to 3 only.
    base::require(slot >= 0 && slot < 4, "Marker slot %d out of range", slot);
    return keys[slot];
}

} // namespace

const GPUTarget::Key& MarkerStrokeProgram::key()
{
    static const GPUTarget::Key key("default.marker.stroke");
    return key;
}

const GPUTarget::Key& MarkerColorProgram::key()
{
    static const GPUTarget::Key key("default.marker.color");
    return key;
}

namespace {

// In the four presets below, either spread or edge is zero. A zero edge is not passed to the tip,
// which then keeps the edge values it was built with. Angle 0, gamma 1, the basic mixing and the
// paper are common to them.
MarkerParameters marker(const char* shape, float scale, float radius, float spread, float edge, float rate,
                        float resolution)
{
    TipShape tip(shape);
    tip.setAngle(0).setScale(scale).setRadius(radius).setSpread(spread).setRate(rate).setGamma(1).setResolution(
        resolution);
    if (edge > 0) {
        tip.setEdge(edge);
    }
    return MarkerParameters(tip, ColorMixing::basic(), kPaper);
}

const shapes::MarkerShading& shadingOf(const shapes::StrokeLayer& layer)
{
    // A layer without marker shading gets this shared default. Otherwise the result refers to the
    // layer's own shading and is valid for as long as that is.
    static const shapes::MarkerShading none;
    const auto* shading = dynamic_cast<const shapes::MarkerShading*>(layer.shading().value());
    return shading ? *shading : none;
}

// Uses two consecutive values of the permutation, index for x and index + 1 for y, so callers
// wanting separate offsets must step the index by 2. Values are centred on 0.5 and then scaled:
// 0.75 becomes 0.35 and 0.5 becomes 0.
geom::Vector<2, float> offsetFor(int seed, unsigned index)
{
    const base::RandomPermutation permutation(static_cast<unsigned>(seed));
    return {float((double(permutation.fvalue(index)) - 0.5) * 1.4),
            float((double(permutation.fvalue(index + 1)) - 0.5) * 1.4)};
}

} // namespace

// --- parameters

const MarkerParameters& MarkerParameters::default_flat_marker()
{
    static const MarkerParameters p = marker("flat-4.0", 2, 16, 0.8f, 0, 1.4f, 2);
    return p;
}

const MarkerParameters& MarkerParameters::default_flat_marker2()
{
    static const MarkerParameters p = marker("flat-4.0", 2, 64, 0, 2, 1.4f, 2);
    return p;
}

const MarkerParameters& MarkerParameters::default_round_marker()
{
    static const MarkerParameters p = marker("circle", 1, 16, 0.85f, 0, 0.9f, 2);
    return p;
}

const MarkerParameters& MarkerParameters::default_round_marker2()
{
    static const MarkerParameters p = marker("circle", 1, 16, 0, 1.125f, 0.9f, 4);
    return p;
}

// --- settings

void MarkerSettings::destroy()
{
    // Releases the stamp settings and this slot's own textures. The shared paper is left alone
    // because the other slots draw with it too.
    SweptStampSettings::destroy();
    gpu::Texture::destroy(extra);
    gpu::Texture::destroy(kmlut);
}

bool MarkerSettings::initialize(GPUTarget& target)
{
    // Both loads run before the results are combined, so a failure of the first does not skip the
    // second.
    const bool stroke = MarkerStrokeProgram::load(target);
    const bool color = MarkerColorProgram::load(target);
    return stroke && color;
}

bool MarkerSettings::define(GPUTargetFactory& factory)
{
    // The four slots are built with this one Shared, so a paper set through one slot is seen by
    // the others.
    auto* shared = new Shared;
    base::adopt_ptr<GPUTargetFactory::ResourceGroup> sharedGroup(shared);
    bool ok = factory.defineResourceGroup(sharedKey(), sharedGroup);
    for (int slot = 0; slot < 4; ++slot) {
        base::adopt_ptr<GPUTargetFactory::ResourceGroup> group(new MarkerSettings(shared));
        // The call stands before "&& ok" so that the remaining slots are still registered after an
        // earlier failure.
        ok = factory.defineResourceGroup(slotKey(slot), group) && ok;
    }
    return ok;
}

MarkerSettings& MarkerSettings::instance(GPUTargetFactory& factory, int slot)
{
    // Casting to a reference throws std::bad_cast if the group under this key is of another type.
    return dynamic_cast<MarkerSettings&>(factory.getResourceGroup(slotKey(slot)));
}

// Compares the request with what the slot holds and reloads the parts that differ. The return
// value tells the caller whether something changed, which configure() uses to decide on notifying
// listeners.
bool MarkerSettings::setTextures(RenderContext& context, const gpu::TextureProvider& stampProvider,
                                 const gpu::TextureProvider& secondProvider, const std::string& paperName, int method_,
                                 const float* kappa_, const float* lambda_, float rate, float gamma_, float diameter)
{
    bool changed = setStamp(context, stampProvider, rate, gamma_, diameter);
    if (shared->textureName != paperName) {
        if (std::shared_ptr<gpu::Texture> paper = context.createTexture(gpu::shaderResourcePath(paperName), 2)) {
            gpu::Texture::replace(shared->texture, paper);
            shared->texture->setWrap(false);
            // The name is stored only once the texture exists, so a paper that failed to load is
            // tried again on the next call. The second texture below follows the same rule.
            shared->textureName = paperName;
            changed = true;
        }
    }
    const std::string second = secondProvider.name();
    if (second != extraName && !second.empty()) {
        if (std::shared_ptr<gpu::Texture> texture = context.createTexture(secondProvider)) {
            gpu::Texture::replace(extra, texture);
            extraName = second;
            changed = true;
        }
    }
    if (method_ != method) {
        method = method_;
        changed = true;
    }
    // The flag is needed because the arrays hold no valid constants before the first call, and a
    // chance match with their contents must not count as equal.
    if (constantsSet && std::equal(kappa.begin(), kappa.end(), kappa_) &&
        std::equal(lambda.begin(), lambda.end(), lambda_)) {
        return changed;
    }
    // The copies come first because the lookup table below is built from the members, not from the
    // arguments.
    std::copy(kappa_, kappa_ + 4, kappa.begin());
    std::copy(lambda_, lambda_ + ColorMixing::kLambdaSize, lambda.begin());
    constantsSet = true;
    // Method 3 derives its constant directly from kappa in the colour pass, so the table is
    // released.
    if (method == 3) {
        gpu::Texture::destroy(kmlut);
        return true;
    }
    const KMVabLUTProvider table(true, kappa.data(), lambda.data(), "km");
    if (std::shared_ptr<gpu::Texture> texture = context.createTexture(table)) {
        gpu::Texture::replace(kmlut, texture);
    }
    return true;
}

// --- stroke pass

bool MarkerStrokeProgram::load(RenderContext& context)
{
    return gpu::Program::load(context, "pelloc.bundle/marker1.vsh", "pelloc.bundle/marker1.fsh", *this);
}

bool MarkerStrokeProgram::use()
{
    if (!gpu::Program::use()) {
        return false;
    }
    renderContext()->enableBlending();
    // The result in each channel is s + d * (1 - s). Laying 0.5 over 0.5 gives 0.75, so repeated
    // layings approach 1 without passing it.
    renderContext()->setBlendModeSeparate(B::One, B::OneMinusSrcColor, B::One, B::OneMinusSrcAlpha);
    return true;
}

void MarkerStrokeProgram::getUniforms()
{
    static const ProgramBridge::UniformDesc vertex[] = {{"modelViewMatrix", ProgramBridge::Type::Mat4},
                                                        {"pixelScale", ProgramBridge::Type::Float}};
    static const ProgramBridge::UniformDesc fragment[] = {
        {"coverscale", ProgramBridge::Type::Float}, {"flowrate", ProgramBridge::Type::Float},
        {"gamma", ProgramBridge::Type::Float},      {"diameter0", ProgramBridge::Type::Float},
        {"color", ProgramBridge::Type::Vec4},       {"lawScale", ProgramBridge::Type::Float},
    };
    // The counts must match the array lengths when a uniform is added or removed.
    bridge()->declareVSUniforms(vertex, 2);
    bridge()->declareFSUniforms(fragment, 6);
    bridge()->declareTexture("texture", 0);
}

void MarkerStrokeProgram::setUp(const MarkerSettings& settings, const geom::Affinity<float>& view, float coverscale)
{
    viewMatrix_ = view;
    if (settings.stamp) {
        bridge()->setTexture("texture", settings.stamp.get());
    } else {
        bridge()->setNullTexture("texture");
    }
    setSweptStampUniforms(*bridge(), coverscale, settings.flowrate, settings.gamma, settings.diameter0);
}

// Expects a colour that is not premultiplied and multiplies it by alpha here: (1, 0.5, 0, 0.5) is
// sent as (0.5, 0.25, 0, 0.5). A zero alpha marks an ink stroke and selects the per-channel
// blending set in use(). Both branches set a mode, so nothing is inherited from the previous
// stroke.
void MarkerStrokeProgram::setCurrentColor(const geom::Vector<4, float>& c)
{
    const float a = c[3];
    bridge()->setUniform4f("color", c[0] * a, c[1] * a, c[2] * a, a);
    if (a != 0) {
        renderContext()->setBlendMode(B::One, B::OneMinusSrcAlpha);
    } else {
        renderContext()->setBlendModeSeparate(B::One, B::OneMinusSrcColor, B::One, B::OneMinusSrcAlpha);
    }
}

// --- colour pass

bool MarkerColorProgram::load(RenderContext& context)
{
    return gpu::Program::load(context, "pelloc.bundle/marker2.vsh", "pelloc.bundle/marker2.fsh", *this);
}

bool MarkerColorProgram::use()
{
    if (!gpu::Program::use()) {
        return false;
    }
    // With blending off, the shader's output replaces the target's content, so the mixing has to
    // be finished in the shader.
    renderContext()->disableBlending();
    return true;
}

void MarkerColorProgram::bindAttributes()
{
    bridge()->declareAttributes(kAttributes, 2);
}

void MarkerColorProgram::getUniforms()
{
    static const ProgramBridge::UniformDesc vertex[] = {{"viewMediaMatrix", ProgramBridge::Type::Mat4}};
    static const ProgramBridge::UniformDesc fragment[] = {
        {"inkForm", ProgramBridge::Type::Int},   {"inkScale", ProgramBridge::Type::Float},
        {"inkMinT", ProgramBridge::Type::Float}, {"method", ProgramBridge::Type::Int},
        {"color", ProgramBridge::Type::Vec4},    {"colorK", ProgramBridge::Type::Vec4},
        {"colorS", ProgramBridge::Type::Vec4},   {"kappa", ProgramBridge::Type::Vec4},
        {"Sb", ProgramBridge::Type::Vec4},
    };
    bridge()->declareVSUniforms(vertex, 1);
    bridge()->declareFSUniforms(fragment, 9);
    // The four samplers need different units, because they can be bound at the same time.
    bridge()->declareTexture("texture", 0);
    bridge()->declareTexture("paper", 1);
    bridge()->declareTexture("kmlut", 2);
    bridge()->declareTexture("lastFragTexture", 3);
}

// Sends the slot's constants and the ink colour in the form the method needs. Methods 0 to 2 get
// absorption and scattering values computed from the colour, while method 3 gets a single kappa
// value chosen by brightness. The program must be in use, since the uniforms are set directly.
void MarkerColorProgram::setUp(const MarkerSettings& settings, const geom::Affinity<float>& viewMediaMatrix,
                               const geom::Vector<4, float>& c, const gpu::Texture* paper, int inkForm)
{
    if (settings.kmlut) {
        bridge()->setTexture("kmlut", settings.kmlut.get());
    } else {
        bridge()->setNullTexture("kmlut");
    }
    bridge()->setTexture("paper", paper);
    bridge()->setUniform1i("inkForm", inkForm);
    bridge()->setUniform1f("inkScale", inkForm == 2 ? -0.43429448f : -2.0f);
    bridge()->setUniform1f("inkMinT", inkForm == 2 ? 1e-16f : 0.0019607844f);
    bridge()->setUniform1i("method", settings.method);
    bridge()->setUniformMat4f("viewMediaMatrix", viewMediaMatrix);
    const float a = c[3];
    const int method = settings.method;
    if (method >= 0 && method <= 2) {
        const KubelkaMunkSynth model(settings.kappa.data(), settings.lambda.data());
        gpu::glsl::vec4 K, S;
        model.rgb_to_K_S({c[0], c[1], c[2]}, K, S);
        const auto& k = settings.kappa;
        const auto& l = settings.lambda;
        // The fourth component carries entry 24 of the pigment table, which is 8 in the built-in
        // sets.
        bridge()->setUniform4f("kappa", k[0], k[1], k[2], l[24]);
        bridge()->setUniform4f("color", c[0] * a, c[1] * a, c[2] * a, a);
        bridge()->setUniform4f("colorK", K.x, K.y, K.z, K.w);
        bridge()->setUniform4f("colorS", S.x, S.y, S.z, S.w);
        // Entries 18 to 20 are 0.5 in the built-in sets, so these three components come out as 32.
        bridge()->setUniform4f("Sb", 64 * l[18], 64 * l[19], 64 * l[20], 0);
    } else if (method == 3) {
        // The weights add up to 1, so L is 0 for black and 1 for white, and kappa runs from its
        // first value to its second. With 0.4 and 0.04, pure green has L = 0.72 and gets 0.112 +
        // 0.0288 = 0.1408.
        const float L = 0.21f * c[0] + 0.72f * c[1] + 0.07f * c[2];
        bridge()->setUniform4f("kappa", (1 - L) * settings.kappa[0] + L * settings.kappa[1], 0, 0, 0);
        bridge()->setUniform4f("color", c[0] * a, c[1] * a, c[2] * a, a);
    }
}

void MarkerColorProgram::setTextures(const gpu::Texture*, const gpu::Texture* second)
{
    bridge()->setTexture("texture", second);
}

// --- stroker

namespace {

// Where the marker lays its ink: straight onto the layer, or into a stroke buffer of its own that a compositor
// mixes into the layer afterwards.
enum class MarkerTarget { Layer, StrokeBuffer };

// The larger of source and destination while it lives, the weighted sum again after it, however the drawing
// leaves.
class MaxBlending {
public:
    explicit MaxBlending(gpu::RenderContext& context) : context_(context)
    {
        context_.setBlendEquation(gpu::RenderContext::BlendEquation::Max);
    }
    // Sets Add rather than the equation found on entry, so these objects must not be nested, and
    // Add is expected to be in force before one is made.
    ~MaxBlending() { context_.setBlendEquation(gpu::RenderContext::BlendEquation::Add); }
    // A copy would reset the equation when it died, while the first object still needed Max.
    MaxBlending(const MaxBlending&) = delete;
    MaxBlending& operator=(const MaxBlending&) = delete;

private:
    gpu::RenderContext& context_;
};

} // namespace

// Carries out one draw call. It refers to the context state, which must outlive it, and draw()
// builds a fresh one for each curve.
class CopicStroker::Instance {
public:
    explicit Instance(TexturedContextState& state) : state_(state) {}

    geom::Box<float> draw(const shapes::Curve& curve, const shapes::CurveData& data, const shapes::StrokeLayer& layer,
                          const CompositingParameters& parameters, MarkerTarget into)
    {
        GPUTarget& target = state_.target();
        const shapes::MarkerShading& shading = shadingOf(layer);
        const bool seeded = shading.seed() >= 0;
        const MarkerSettings& settings = MarkerSettings::instance(target.factory(), shading.type());
        const int segments = curve.numSegments();
        MarkerStrokeProgram& program = MarkerStrokeProgram::instance(target);
        target.useProgram(program);
        // A curve without segments is a single dot, and a seeded dot is drawn with a cover scale
        // of 4 instead of 1.
        program.setUp(settings, state_.viewMatrix(), segments == 0 && seeded ? 4.0f : 1.0f);
        program.setCurrentMatrix(state_.currentMatrix());
        // Ink strokes send a zero colour, which makes setCurrentColor() choose the accumulating
        // blend mode. This must come after the program is in use, because use() sets a blend mode
        // of its own.
        program.setCurrentColor(parameters.ink ? geom::Vector<4, float>{0, 0, 0, 0} : layer.color());
        const SweptCurveTriDrawer drawer(*target.renderContext(), *program.bridge());
        // A device pixel of fringe gives the antialiased rim room outside the outline.
        const float scale = state_.scaleFactor();
        program.bridge()->setUniform1f("pixelScale", scale);
        // Converts one device pixel into local units: at scale 2 the fringe is 0.5 wide. A scale
        // of 0 gives no fringe instead of a division by zero.
        const float f = scale > 0 ? 1 / scale : 0;
        const SweptFringe fringe(drawer, f);
        // The aligner passes its triangles to the fringe, and the fringe to the drawer, so stamps
        // are straightened before the rim is added. The three must be declared in this order
        // because each refers to the one before.
        const RoundStampAligner aligned(fringe);
        const TriDataReceiver& receiver = turnsFreely(settings.stampName) ? static_cast<const TriDataReceiver&>(aligned)
                                                                          : static_cast<const TriDataReceiver&>(fringe);
        geom::Box<float> clip = state_.localClip();
        // The swept geometry overlaps itself where a strip restarts: at a corner, and where the width changes
        // faster than the path runs on, as it does in a tapering end. In a stroke buffer of its own, which
        // holds nothing but this stroke in one colour, the larger of two layings is the stroke's ink there, so
        // every place takes its ink once; on the layer itself the overlap blends as it always has.
        std::optional<MaxBlending> once;
        if (into == MarkerTarget::StrokeBuffer) {
            // Where layings of 0.6 and 0.4 overlap, Max leaves 0.6, while the blending used on the
            // layer would build up to 0.76 for ink.
            once.emplace(*target.renderContext());
        }
        geom::Box<float> drawn =
            orthoSweep(receiver, curve, data, clip, scale, layer.width(), 1.4f, seeded ? 0.025f : 0.1f);
        // Returns to Add as soon as the sweep is done; if the sweep throws, the destructor does
        // it.
        once.reset();
        // The fringe reaches beyond the swept outline, so the reported box is widened by the same
        // amount.
        return withFringe(drawn, f);
    }

private:
    TexturedContextState& state_;
};

void CopicStroker::require()
{
    registerMedium<CopicStroker>();
}

void CopicStroker::configure(int slot, const MarkerParameters& parameters)
{
    configure(GPUTargetFactory::instance(), slot, parameters);
}

void CopicStroker::configure(GPUTargetFactory& factory, int slot, const MarkerParameters& parameters)
{
    MarkerSettings& settings = MarkerSettings::instance(factory, slot);
    RenderContext& context = *factory.localTarget().renderContext();
    // The textures are created in this context, so it must be current before the settings are
    // updated.
    context.makeCurrent();
    const TipShape& tip = parameters.tip;
    const SweptStampTextureProvider stamp(tip.shape, tip.angle, tip.scale, 0.5f, tip.spread, tip.edge0, tip.edge1,
                                          tip.radius, tip.resolution);
    const EmptyTextureProvider second;
    const ColorMixing& mixing = parameters.mixing;
    // The slot stores a diameter, hence twice the tip radius: 16 becomes 32.
    if (settings.setTextures(context, stamp, second, parameters.texture, mixing.method, mixing.kappa.data(),
                             mixing.lambda.data(), tip.rate, tip.gamma, 2 * tip.radius)) {
        // Finishing comes before the event, so the new textures are complete by the time listeners
        // react and draw with them.
        context.finish();
        factory.dispatchEvent(GPUFactoryChanged());
    }
}

CompositingParameters CopicStroker::compositingParameters(const TexturedContextState& state,
                                                          const TexturedContextCompositor& compositor,
                                                          const shapes::StrokeLayer& layer) const
{
    CompositingParameters p = TexturedContextStroker::compositingParameters(state, compositor, layer);
    // The marker flag goes on top of what the base class decided, and it is set whatever the blend
    // mode.
    if (p.ink) {
        p.markerInk = true;
    }
    // Paper and its offset are added for the pigment blend mode alone; other modes keep the base
    // parameters.
    if (layer.blendMode() != shapes::BlendModePigment::get()) {
        return p;
    }
    const shapes::MarkerShading& shading = shadingOf(layer);
    // This is a plain pointer to the paper shared by the slots. It does not keep the texture
    // alive, so the parameters should not be held across a configure() that replaces the paper.
    p.paper = MarkerSettings::instance(state.target().factory(), shading.type()).shared->texture.get();
    if (shading.seed() >= 0) {
        p.paperOffset = offsetFor(shading.seed(), 0);
    }
    return p;
}

void CopicStroker::updateParametersForPiece(const TexturedContextState&, const TexturedContextCompositor&,
                                            const shapes::StrokeLayer& layer, int piece,
                                            CompositingParameters& parameters) const
{
    const shapes::MarkerShading& shading = shadingOf(layer);
    if (shading.seed() >= 0) {
        // An offset uses two values, so piece 3 reads indices 6 and 7 and shares none with its
        // neighbours. Piece 0 gets the same indices as compositingParameters().
        parameters.paperOffset = offsetFor(shading.seed(), 2 * unsigned(piece));
    }
}

geom::Box<float> CopicStroker::draw(TexturedContextState& state, const shapes::Curve& curve,
                                    const shapes::CurveData& data, const shapes::StrokeLayer& layer,
                                    geom::Box<float>& bounds, bool, const CompositingParameters& parameters) const
{
    // A composited layer draws into its own buffer, which permits Max blending. The box is both
    // stored in bounds and returned, replacing whatever bounds held before.
    bounds = Instance(state).draw(curve, data, layer, parameters,
                                  composite(layer) ? MarkerTarget::StrokeBuffer : MarkerTarget::Layer);
    return bounds;
}

void CopicStroker::defineIn(GPUTargetFactory& factory)
{
    MarkerSettings::define(factory);
}

} // namespace renderer

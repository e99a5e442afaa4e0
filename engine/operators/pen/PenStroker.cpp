#include "engine/operators/pen/PenStroker.h"

#include "engine/base/Fault.h"
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/shapes/PenShading.h"
#include "engine/operators/swept/ShaderSnippets.h"
#include "engine/operators/swept/SweptCurveTriDrawer.h"
#include "engine/operators/swept/SweptFringe.h"
#include "engine/operators/swept/SweptStampTextureProvider.h"
#include "engine/operators/swept/SweptStroke.h"
#include "engine/shapes/BlendMode.h"
#include "engine/shapes/PaintLayer.h"
#include "engine/renderer/textured/TexturedSurface.h"
#include "platform/gl/GL.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <mutex>

namespace renderer {

using gpu::ProgramBridge;
using gpu::RenderContext;

namespace {

constexpr float kNone = std::numeric_limits<float>::max();

template <class P> P makeTip(float radius, float spread, float edge, float rate, float gamma, float resolution)
{
    P p;
    p.setAngle(0).setScale(1).setRadius(radius).setSpread(spread).setRate(rate).setGamma(gamma).setResolution(
        resolution);
    p.setEdge(edge);
    return p;
}

const GPUTarget::Key& penKey(int slot)
{
    static const GPUTarget::Key keys[2] = {GPUTarget::Key("default.pen.0"), GPUTarget::Key("default.pen.1")};
    base::require(slot == 0 || slot == 1, "Pen slot %d out of range", slot);
    return keys[slot];
}

const GPUTarget::Key& eraserKey(int slot)
{
    static const GPUTarget::Key keys[2] = {GPUTarget::Key("default.eraser.0"), GPUTarget::Key("default.eraser.1")};
    base::require(slot == 0 || slot == 1, "Eraser slot %d out of range", slot);
    return keys[slot];
}

void configureSlot(GPUTargetFactory& factory, PenSettings& settings, const TipShape& tip)
{
    GPUTarget& target = factory.localTarget();
    RenderContext& context = *target.renderContext();
    context.makeCurrent();
    const SweptStampTextureProvider provider(tip.shape, tip.angle, tip.scale, 0.5f, tip.spread, tip.edge0, tip.edge1,
                                             tip.radius, tip.resolution);
    if (settings.setStamp(context, provider, tip.rate, tip.gamma, 2 * tip.radius)) {
        context.finish();
        factory.dispatchEvent(GPUFactoryChanged());
    }
}

// The coverage one stroke has laid so far, kept as what it leaves (1 - coverage) in the red channel of a second
// colour attachment, which the pen's fragments read back. Where the stroke's geometry overlaps itself (caps,
// restarts, joins, the inner side of a turn tighter than the half width) a fragment only tops the ink up to its
// own coverage, so a translucent stroke lays its ink once. A normal stroke writes its number (1 to 254) in
// green beside what it leaves, and a pixel that holds another number is one it has not been to yet, so nothing
// needs clearing between strokes until the numbers come round again. An erasing stroke's blend can only scale
// what is there: it clears the part it can reach first, and what it leaves in green is cleared before the next
// normal stroke.
class StrokeCoverage : public GPUTarget::Resource {
public:
    static const GPUTarget::Key& key()
    {
        static const GPUTarget::Key key("default.pen.coverage");
        return key;
    }

    static StrokeCoverage& instance(GPUTarget& target)
    {
        if (GPUTarget::Resource* found = target.findResource(key())) {
            return dynamic_cast<StrokeCoverage&>(*found);
        }
        base::adopt_ptr<GPUTarget::Resource> made(new StrokeCoverage);
        StrokeCoverage& coverage = dynamic_cast<StrokeCoverage&>(*made);
        target.putResource(key(), made);
        return coverage;
    }

    void destroy() override { gpu::Texture::destroy(texture_); }

    // Attaches the buffer, at least `width` x `height`, beside the bound colour buffer. An erasing stroke first
    // fills what the scissor leaves open with "nothing laid yet". Returns the stroke's number as the fragments
    // compare it (0 for an erasing stroke, which reads what is there), or a negative number when there is no
    // buffer.
    float begin(RenderContext& context, unsigned width, unsigned height, bool erase, const std::function<void()>& reach)
    {
        if (!texture_ || texture_->width() < width || texture_->height() < height) {
            const unsigned w = std::max(width, texture_ ? unsigned(texture_->width()) : 0u);
            const unsigned h = std::max(height, texture_ ? unsigned(texture_->height()) : 0u);
            std::shared_ptr<gpu::Texture> made = context.createTexture(w, h, nullptr);
            if (!made) {
                return -1;
            }
            gpu::Texture::replace(texture_, made);
            stale_ = true;
        }
        // The window's own framebuffer takes no second attachment.
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        if (bound == 0) {
            return -1;
        }
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, texture_->textureId(), 0);
        static const GLenum both[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
        glDrawBuffers(2, both);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            end();
            return -1;
        }
        static const GLfloat untouched[4] = {1, 1, 1, 1};
        if (erase) {
            reach();
            glClearBufferfv(GL_COLOR, 1, untouched);
            stale_ = true;
            return 0;
        }
        if (++number_ > 254) {
            number_ = 1;
            stale_ = true;
        }
        if (stale_) {
            const bool scissor = glIsEnabled(GL_SCISSOR_TEST);
            glDisable(GL_SCISSOR_TEST);
            glClearBufferfv(GL_COLOR, 1, untouched);
            if (scissor) {
                glEnable(GL_SCISSOR_TEST);
            }
            stale_ = false;
        }
        return float(number_);
    }

    void end()
    {
        static const GLenum first[1] = {GL_COLOR_ATTACHMENT0};
        glDrawBuffers(1, first);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, 0, 0);
    }

private:
    std::shared_ptr<gpu::Texture> texture_;
    int number_ = 0;
    bool stale_ = true;
};

} // namespace

// --- parameters

const PenParameters& PenParameters::default_pen()
{
    static const PenParameters p = makeTip<PenParameters>(16, 0.4f, kNone, 1.5f, 2, 2);
    return p;
}

const PenParameters& PenParameters::default_pen2()
{
    static const PenParameters p = makeTip<PenParameters>(8, 0, 0.75f, 1.5f, 2, 4);
    return p;
}

const EraserParameters& EraserParameters::default_eraser()
{
    static const EraserParameters p = makeTip<EraserParameters>(32, 0.3f, 5.5f, 3.5f, 2, 2);
    return p;
}

const EraserParameters& EraserParameters::default_eraser2()
{
    static const EraserParameters p = makeTip<EraserParameters>(32, 0, 3.85f, 3.5f, 2, 4);
    return p;
}

// --- settings

bool PenSettings::initialize(GPUTarget& target)
{
    return PenProgram::load(target);
}

bool PenSettings::define(GPUTargetFactory& factory)
{
    bool ok = true;
    for (const GPUTarget::Key* key : {&penKey(0), &penKey(1), &eraserKey(0), &eraserKey(1)}) {
        base::adopt_ptr<GPUTargetFactory::ResourceGroup> group(new PenSettings);
        ok = factory.defineResourceGroup(*key, group) && ok;
    }
    return ok;
}

PenSettings& PenSettings::penInstance(GPUTargetFactory& factory, int slot)
{
    return dynamic_cast<PenSettings&>(factory.getResourceGroup(penKey(slot)));
}

PenSettings& PenSettings::eraserInstance(GPUTargetFactory& factory, int slot)
{
    return dynamic_cast<PenSettings&>(factory.getResourceGroup(eraserKey(slot)));
}

// --- program

const GPUTarget::Key& PenProgram::key(Variant variant, Law law)
{
    static const GPUTarget::Key keys[8] = {
        GPUTarget::Key("default.pen"),          GPUTarget::Key("default.pen.square"),
        GPUTarget::Key("default.pen.dots"),     GPUTarget::Key("default.pen.dots.square"),
        GPUTarget::Key("default.pen.interior"), GPUTarget::Key("default.pen.interior.square"),
        GPUTarget::Key("default.pen.joins"),    GPUTarget::Key("default.pen.joins.square")};
    return keys[2 * int(variant) + (law == Law::Square ? 1 : 0)];
}

bool PenProgram::load(GPUTarget& target)
{
    bool ok = true;
    for (const Variant variant : {Variant::Strips, Variant::Dots, Variant::Interior, Variant::Joins}) {
        for (const Law law : {Law::Gamma, Law::Square}) {
            auto make = [=] { return std::make_unique<PenProgram>(variant, law); };
            ok = target.loadProgramResource(key(variant, law), make) && ok;
        }
    }
    return ok;
}

PenProgram& PenProgram::instance(GPUTarget& target, Variant variant, Law law)
{
    return dynamic_cast<PenProgram&>(target.getResource(key(variant, law)));
}

bool PenProgram::load(RenderContext& context)
{
    return gpu::Program::load(context, "pelloc.bundle/pen.vsh", "pelloc.bundle/pen.fsh", *this);
}

bool PenProgram::preprocess(std::string& vertex, std::string& fragment)
{
    const bool dots = variant_ == Variant::Dots, interior = variant_ == Variant::Interior;
    const bool joins = variant_ == Variant::Joins, square = law_ == Law::Square;
    if (dots || square || interior || joins) {
        // After the version line, which must come first.
        const std::size_t line = fragment.find('\n');
        if (line == std::string::npos) {
            return false;
        }
        fragment.insert(line + 1, std::string(dots ? "#define SWEPT_DOTS 1\n" : "") +
                                      (square ? "#define SWEPT_SQUARE_LAW 1\n" : "") +
                                      (interior ? "#define SWEPT_INTERIOR 1\n" : "") +
                                      (joins ? "#define SWEPT_JOINS 1\n" : ""));
    }
    return SweptStampProgram::preprocess(vertex, fragment);
}

void PenProgram::getUniforms()
{
    static const ProgramBridge::UniformDesc vertex[] = {{"modelViewMatrix", ProgramBridge::Type::Mat4},
                                                        {"pixelScale", ProgramBridge::Type::Float}};
    static const ProgramBridge::UniformDesc fragment[] = {
        {"coverscale", ProgramBridge::Type::Float},   {"flowrate", ProgramBridge::Type::Float},
        {"gamma", ProgramBridge::Type::Float},        {"diameter0", ProgramBridge::Type::Float},
        {"color0", ProgramBridge::Type::Vec4},        {"color1", ProgramBridge::Type::Vec4},
        {"lawScale", ProgramBridge::Type::Float},     {"coverageKept", ProgramBridge::Type::Float},
        {"strokeNumber", ProgramBridge::Type::Float},
    };
    bridge()->declareVSUniforms(vertex, 2);
    bridge()->declareFSUniforms(fragment, 9);
    bridge()->declareTexture("texture", 0);
}

void PenProgram::setUp(const PenSettings& settings, const geom::Affinity<float>& view, float coverscale)
{
    viewMatrix_ = view;
    setSweptStampUniforms(*bridge(), coverscale, settings.flowrate, settings.gamma, settings.diameter0);
    if (settings.stamp) {
        bridge()->setTexture("texture", settings.stamp.get());
    } else {
        bridge()->setNullTexture("texture");
    }
    renderContext()->enableBlending();
}

void PenProgram::setCurrentColor(BlendMode blendMode, const geom::Vector<4, float>& color)
{
    setBlendFunction(*renderContext(), blendMode, true);
    const float a = color[3];
    bridge()->setUniform4f("color0", color[0] * a, color[1] * a, color[2] * a, a);
    bridge()->setUniform4f("color1", 0, 0, 0, 0);
}

// --- stroker

class PenStroker::Instance {
public:
    explicit Instance(TexturedContextState& state) : state_(state) {}

    geom::Box<float> draw(const shapes::Curve& curve, const shapes::CurveData& data, const shapes::StrokeLayer& layer,
                          const CompositingParameters& parameters)
    {
        GPUTarget& target = state_.target();
        GPUTargetFactory& factory = target.factory();
        const int slot = static_cast<const shapes::PenShading*>(layer.shading().value())->type();
        const bool erase = layer.blendMode() == shapes::BlendModeErase::get();
        const PenSettings& settings =
            erase ? PenSettings::eraserInstance(factory, slot) : PenSettings::penInstance(factory, slot);
        const int segments = curve.numSegments();
        using Variant = PenProgram::Variant;
        const PenProgram::Law law = PenProgram::lawOf(settings.gamma);
        PenProgram& program = PenProgram::instance(target, segments == 0 ? Variant::Dots : Variant::Strips, law);
        PenProgram& interior = PenProgram::instance(target, Variant::Interior, law);
        PenProgram& turning = PenProgram::instance(target, Variant::Joins, law);
        const float scale = state_.scaleFactor();
        // The programs take the same uniforms; the one the strips draw with is left in use.
        for (PenProgram* p : {&interior, &turning, &program}) {
            target.useProgram(*p);
            p->setUp(settings, state_.viewMatrix(), segments == 0 ? 4.0f : 1.0f);
            p->setCurrentMatrix(state_.currentMatrix());
            p->setCurrentColor(parameters.blendMode,
                               parameters.ink ? geom::Vector<4, float>{1, 1, 1, 1} : layer.color());
            p->bridge()->setUniform1f("pixelScale", scale);
        }
        const SweptCurveTriDrawer drawer(*target.renderContext(), *program.bridge());
        const SweptCurveTriDrawer interiorDrawer(*target.renderContext(), *interior.bridge());
        const SweptCurveTriDrawer turningDrawer(*target.renderContext(), *turning.bridge());
        // Draws with a program of its own and leaves the strips' in use.
        struct OtherProgram final : TriDataReceiver {
            GPUTarget& target;
            PenProgram& other;
            PenProgram& strips;
            const SweptCurveTriDrawer& draw;
            OtherProgram(GPUTarget& t, PenProgram& o, PenProgram& s, const SweptCurveTriDrawer& d)
                : target(t), other(o), strips(s), draw(d)
            {
            }
            void operator()(const float* v, std::size_t floats, const std::uint16_t* indices,
                            std::size_t count) const override
            {
                target.useProgram(other);
                draw(v, floats, indices, count);
                target.useProgram(strips);
            }
        };
        // The body's interior, whose fragments lie wholly inside the outline, takes the cheaper program; the
        // strips that run on through gentle joins, the one that reads the turned leg.
        const OtherProgram inside(target, interior, program, interiorDrawer);
        const OtherProgram joined(target, turning, program, turningDrawer);
        // A device pixel of fringe gives the shader's antialiased rim room outside the outline.
        const float f = scale > 0 ? 1 / scale : 0;
        // Legs overlap past a sharp join, so its inner corner pixel sees both rims; the union in the shader lays
        // nothing twice.
        const SweptFringe fringe(drawer, f, true, segments == 0 ? nullptr : &inside, segments == 0 ? nullptr : &joined);
        geom::Box<float> clip = state_.localClip();
        const gpu::Texture& buffer = *state_.surface().colorBuffer();
        StrokeCoverage& coverage = StrokeCoverage::instance(target);
        // An erasing stroke clears the part it can reach: the control points' hull with room for the widest
        // sample, the fringe and the joins' fans.
        auto clearReach = [&] {
            float widest = layer.width();
            for (const geom::Vector<3, float>& v : data.values) {
                widest = std::max({widest, v[0], v[0] * layer.width()});
            }
            geom::Box<float> reach = geom::Box<float>::empty();
            for (const geom::Vector<2, float>& p : curve.points) {
                reach.add(p);
            }
            const float room = 0.75f * widest + 4 * f;
            state_.pushClip({reach.xmin - room, reach.xmax + room, reach.ymin - room, reach.ymax + room}, true);
        };
        const float number =
            coverage.begin(*target.renderContext(), unsigned(buffer.width()), unsigned(buffer.height()),
                           parameters.blendMode == GPUDrawingProgram::Erase, clearReach);
        if (number == 0) {
            state_.popClip();
        }
        for (PenProgram* p : {&interior, &turning, &program}) {
            target.useProgram(*p);
            p->bridge()->setUniform1f("coverageKept", number >= 0 ? 1.0f : 0.0f);
            p->bridge()->setUniform1f("strokeNumber", std::max(number, 0.0f) / 255);
        }
        geom::Box<float> drawn = circularSweep(fringe, curve, data, clip, scale, layer.width(), 1.4f, 0.025f);
        if (number >= 0) {
            coverage.end();
        }
        return withFringe(drawn, f);
    }

private:
    TexturedContextState& state_;
};

void PenStroker::require()
{
    registerMedium<PenStroker>();
}

void PenStroker::configure(int slot, const PenParameters& parameters)
{
    configure(GPUTargetFactory::instance(), slot, parameters);
}

void PenStroker::configure(int slot, const EraserParameters& parameters)
{
    configure(GPUTargetFactory::instance(), slot, parameters);
}

void PenStroker::configure(GPUTargetFactory& factory, int slot, const PenParameters& parameters)
{
    configureSlot(factory, PenSettings::penInstance(factory, slot), parameters);
}

void PenStroker::configure(GPUTargetFactory& factory, int slot, const EraserParameters& parameters)
{
    configureSlot(factory, PenSettings::eraserInstance(factory, slot), parameters);
}

geom::Box<float> PenStroker::draw(TexturedContextState& state, const shapes::Curve& curve,
                                  const shapes::CurveData& data, const shapes::StrokeLayer& layer,
                                  geom::Box<float>& bounds, bool, const CompositingParameters& parameters) const
{
    bounds = Instance(state).draw(curve, data, layer, parameters);
    return bounds;
}

void PenStroker::defineIn(GPUTargetFactory& factory)
{
    PenSettings::define(factory);
}

} // namespace renderer

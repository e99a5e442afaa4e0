/*
 * Draws pencil strokes by sweeping a slot's stamp along the curve with the paper grain bound
 * beside it. PencilSettings keeps the stamp and scalars of each slot and points to one grain
 * texture shared by both, PencilProgram passes them to the shaders, and PencilStroker::draw ties
 * the two together for a single stroke. The slot groups must be defined on a factory before
 * configure fills them or draw reads them. Configuring a slot announces a change only if a texture
 * or scalar really changed.
 */
#include "engine/operators/pencil/PencilStroker.h"

#include "engine/base/Fault.h"
#include "engine/gpu/RenderContext.h"
#include "engine/gpu/Texture.h"
#include "engine/operators/swept/ShaderSnippets.h"
#include "engine/operators/swept/SweptCurveTriDrawer.h"
#include "engine/operators/swept/SweptFringe.h"
#include "engine/operators/swept/SweptStampTextureProvider.h"
#include "engine/operators/swept/SweptStroke.h"
#include "engine/shapes/PaintLayer.h"
#include "engine/shapes/PencilShading.h"

#include <mutex>

namespace renderer {

using gpu::ProgramBridge;
using gpu::RenderContext;

namespace {

const char kGrain[] = "pelloc.bundle/pencil_s2-50_30b.png";
// The grain is built at this size whatever the size of its image.
constexpr unsigned kGrainSize = 1024;

const GPUTarget::Key& sharedKey()
{
    static const GPUTarget::Key key("default.pencil.shared");
    return key;
}

// The slot is checked before it indexes the two keys.
const GPUTarget::Key& slotKey(int slot)
{
    static const GPUTarget::Key keys[2] = {GPUTarget::Key("default.pencil.0"), GPUTarget::Key("default.pencil.1")};
    base::require(slot == 0 || slot == 1, "Pencil slot %d out of range", slot);
    return keys[slot];
}

} // namespace

// --- parameters

const PencilParameters& PencilParameters::default_pencil()
{
    static const PencilParameters p = [] {
        TipShape tip("circle");
        tip.setSpread(0.3f).setRate(1.2f).setGamma(1);
        return PencilParameters(tip, kGrain);
    }();
    return p;
}

// The radius of 8 reaches the shader as a diameter of 16, because configure passes twice the
// radius.
const PencilParameters& PencilParameters::default_pencil2()
{
    static const PencilParameters p = [] {
        TipShape tip("circle");
        tip.setRadius(8).setSpread(0).setRate(1.2f).setGamma(1).setResolution(4);
        tip.setEdge(1.5f, 1.05f, 8, 3);
        return PencilParameters(tip, kGrain);
    }();
    return p;
}

// --- settings

bool PencilSettings::initialize(GPUTarget& target)
{
    // Loads only the program. The stamp and grain come later through configure, so setUp has to
    // cope with either one being absent.
    return PencilProgram::load(target);
}

bool PencilSettings::define(GPUTargetFactory& factory)
{
    // Both slot settings keep this bare pointer, so the shared group must live at least as long as
    // they do.
    auto* shared = new Shared;
    base::adopt_ptr<GPUTargetFactory::ResourceGroup> sharedGroup(shared);
    bool ok = factory.defineResourceGroup(sharedKey(), sharedGroup);
    for (int slot = 0; slot < 2; ++slot) {
        base::adopt_ptr<GPUTargetFactory::ResourceGroup> group(new PencilSettings(shared));
        // The call stands to the left of `&& ok` so that it still runs after an earlier definition
        // has failed.
        ok = factory.defineResourceGroup(slotKey(slot), group) && ok;
    }
    return ok;
}

// The reference cast throws std::bad_cast if the group under this key is of another type.
PencilSettings& PencilSettings::instance(GPUTargetFactory& factory, int slot)
{
    return dynamic_cast<PencilSettings&>(factory.getResourceGroup(slotKey(slot)));
}

bool PencilSettings::setTextures(RenderContext& context, const std::string& grainName,
                                 const gpu::TextureProvider& stampProvider, float rate, float gamma_, float diameter)
{
    bool changed = setStamp(context, stampProvider, rate, gamma_, diameter);
    // The name is shared along with the texture, so a second slot asking for the same grain skips
    // the load, and a different grain set through one slot changes it for both.
    if (shared->textureName != grainName) {
        std::shared_ptr<gpu::Texture> image = context.createTexture(gpu::shaderResourcePath(grainName), 0);
        if (image) {
            if (std::shared_ptr<gpu::Texture> grain = context.createMipMappedTexture(*image, kGrainSize, kGrainSize)) {
                gpu::Texture::replace(shared->texture, grain);
                // Recorded only once the grain exists. If the image or its mipmapped copy can't be
                // made, the old name stays and the next call tries again.
                shared->textureName = grainName;
                shared->texture->setWrap(false);
                shared->texture->setFiltering(true);
                changed = true;
            }
            // The image is only the source of the resized copy, so it goes whether or not the copy
            // succeeded.
            gpu::Texture::destroy(image);
        }
    }
    return changed;
}

// --- program

const GPUTarget::Key& PencilProgram::key()
{
    static const GPUTarget::Key key("default.pencil");
    return key;
}

bool PencilProgram::load(RenderContext& context)
{
    return gpu::Program::load(context, "pelloc.bundle/pencil.vsh", "pelloc.bundle/pencil.fsh", *this);
}

void PencilProgram::getUniforms()
{
    static const ProgramBridge::UniformDesc vertex[] = {{"modelViewMatrix", ProgramBridge::Type::Mat4},
                                                        {"viewMediaMatrix", ProgramBridge::Type::Mat4},
                                                        {"pixelScale", ProgramBridge::Type::Float}};
    static const ProgramBridge::UniformDesc fragment[] = {
        {"coverscale", ProgramBridge::Type::Float}, {"flowrate", ProgramBridge::Type::Float},
        {"gamma", ProgramBridge::Type::Float},      {"color0", ProgramBridge::Type::Vec4},
        {"color1", ProgramBridge::Type::Vec4},      {"diameter0", ProgramBridge::Type::Float},
        {"lawScale", ProgramBridge::Type::Float},
    };
    // The counts must match the lengths of the two arrays above.
    bridge()->declareVSUniforms(vertex, 3);
    bridge()->declareFSUniforms(fragment, 7);
    // Unit 0 takes the grain and unit 1 the stamp, as setUp binds them.
    bridge()->declareTexture("texture1", 0);
    bridge()->declareTexture("texture2", 1);
}

// Must run before setMediaMatrix, which reads the view matrix stored here. A missing texture is
// replaced by a null one, so that a texture bound by an earlier draw isn't left in its place.
void PencilProgram::setUp(const PencilSettings& settings, const geom::Affinity<float>& view, float coverscale)
{
    viewMatrix_ = view;
    setSweptStampUniforms(*bridge(), coverscale, settings.flowrate, settings.gamma, settings.diameter0);
    if (settings.shared && settings.shared->texture) {
        bridge()->setTexture("texture1", settings.shared->texture.get());
    } else {
        bridge()->setNullTexture("texture1");
    }
    if (settings.stamp) {
        bridge()->setTexture("texture2", settings.stamp.get());
    } else {
        bridge()->setNullTexture("texture2");
    }
    renderContext()->enableBlending();
}

void PencilProgram::setMediaMatrix(const geom::Affinity<float>& m)
{
    // The inverse leads from the view's output space back to the space m starts from.
    bridge()->setUniformMat4f("viewMediaMatrix", (viewMatrix_ * m).inverse());
}

void PencilProgram::setCurrentColor(BlendMode blendMode, const geom::Vector<4, float>& color)
{
    setBlendFunction(*renderContext(), blendMode, true);
    // The colour is premultiplied by its alpha: (1, 0.5, 0, 0.5) becomes (0.5, 0.25, 0, 0.5).
    const float a = color[3];
    bridge()->setUniform4f("color0", color[0] * a, color[1] * a, color[2] * a, a);
    bridge()->setUniform4f("color1", 0, 0, 0, 0);
}

// --- stroker

class PencilStroker::Instance {
public:
    explicit Instance(TexturedContextState& state) : state_(state) {}

    // Returns the box of what was drawn, widened by the fringe. The layer's shading must be a
    // PencilShading, since it is cast without a check to find the slot.
    geom::Box<float> draw(const shapes::Curve& curve, const shapes::CurveData& data, const shapes::StrokeLayer& layer,
                          const CompositingParameters& parameters)
    {
        GPUTarget& target = state_.target();
        const int slot = static_cast<const shapes::PencilShading*>(layer.shading().value())->type();
        const PencilSettings& settings = PencilSettings::instance(target.factory(), slot);
        const int segments = curve.numSegments();
        PencilProgram& program = PencilProgram::instance(target);
        // The program is made current before its uniforms are set. A curve with no segments gets a
        // cover scale of 4 instead of 1.
        target.useProgram(program);
        program.setUp(settings, state_.viewMatrix(), segments == 0 ? 4.0f : 1.0f);
        program.setCurrentMatrix(state_.currentMatrix());
        program.setMediaMatrix(state_.mediaMatrix());
        // With `ink` set the stroke is drawn in opaque white and the layer's colour plays no part.
        program.setCurrentColor(parameters.blendMode,
                                parameters.ink ? geom::Vector<4, float>{1, 1, 1, 1} : layer.color());
        const SweptCurveTriDrawer drawer(*target.renderContext(), *program.bridge());
        // A device pixel of fringe gives the shader's antialiased rim room outside the outline, as for the pen.
        const float scale = state_.scaleFactor();
        program.bridge()->setUniform1f("pixelScale", scale);
        // One device pixel in local units: a scale of 2 gives 0.5. A scale of 0 or less gives no
        // fringe and avoids the division.
        const float f = scale > 0 ? 1 / scale : 0;
        const SweptFringe fringe(drawer, f);
        geom::Box<float> clip = state_.localClip();
        geom::Box<float> drawn = circularSweep(fringe, curve, data, clip, scale, layer.width(), 1.4f, 0.025f);
        return withFringe(drawn, f);
    }

private:
    TexturedContextState& state_;
};

void PencilStroker::require()
{
    registerMedium<PencilStroker>();
}

void PencilStroker::configure(int slot, const PencilParameters& parameters)
{
    configure(GPUTargetFactory::instance(), slot, parameters);
}

// Makes the factory's own context current first, because the textures are created in it. Setting
// the same parameters again changes nothing and sends no event.
void PencilStroker::configure(GPUTargetFactory& factory, int slot, const PencilParameters& parameters)
{
    PencilSettings& settings = PencilSettings::instance(factory, slot);
    GPUTarget& target = factory.localTarget();
    RenderContext& context = *target.renderContext();
    context.makeCurrent();
    const TipShape& tip = parameters.tip;
    const SweptStampTextureProvider provider(tip.shape, tip.angle, tip.scale, 1.0f, tip.spread, tip.edge0, tip.edge1,
                                             tip.radius, tip.resolution);
    if (settings.setTextures(context, parameters.texture, provider, tip.rate, tip.gamma, 2 * tip.radius)) {
        // Finishing before the event means the texture work is done by the time listeners redraw
        // with it.
        context.finish();
        factory.dispatchEvent(GPUFactoryChanged());
    }
}

// Writes the same box to `bounds` that it returns. The Instance lasts for one call, so no state of
// its own carries over from stroke to stroke.
geom::Box<float> PencilStroker::draw(TexturedContextState& state, const shapes::Curve& curve,
                                     const shapes::CurveData& data, const shapes::StrokeLayer& layer,
                                     geom::Box<float>& bounds, bool, const CompositingParameters& parameters) const
{
    bounds = Instance(state).draw(curve, data, layer, parameters);
    return bounds;
}

// Creates the groups that PencilSettings::instance looks up, so it has to come before any
// configure or draw on this factory.
void PencilStroker::defineIn(GPUTargetFactory& factory)
{
    PencilSettings::define(factory);
}

} // namespace renderer

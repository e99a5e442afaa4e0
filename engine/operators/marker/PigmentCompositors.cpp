/*
 * Provides two ways to merge a finished stroke texture into a destination: one through the
 * marker's colour program, the other through a multiply shader pair loaded from a bundle. Both are
 * registered per context group under their own blend mode. The multiply path also defines a
 * resource group on each factory it is told about, which loads the program for a target; blending
 * later fetches that program by the same key.
 */
#include "engine/operators/marker/PigmentCompositors.h"

#include "engine/gpu/RenderContext.h"
#include "engine/operators/marker/CopicStroker.h"
#include "engine/gpu/Texture.h"
#include "engine/renderer/textured/TexturedContextState.h"
#include "engine/renderer/textured/TexturedSurface.h"
#include "engine/shapes/BlendMode.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace renderer {

void PigmentCompositor::require()
{
    registerMedium<PigmentCompositor>();
}

void PigmentCompositor::defineIn(TexturedContextGroup& group)
{
    base::adopt_ptr<TexturedContextCompositor> compositor(new PigmentCompositor);
    group.defineCompositor(shapes::BlendModePigment::get(), compositor);
}

void PigmentCompositor::blend(TexturedContextState& state, gpu::Texture& stroke, gpu::Texture& destination,
                              const shapes::BlendModeDefinition&, const CompositingParameters& parameters) const
{
    GPUTarget& target = state.target();
    const float orientation = target.renderContext()->ndcOrientation();
    // Slot 0 supplies the settings for every stroke blended here. This compositor defines no
    // settings itself, so the factory must already have them.
    const MarkerSettings& settings = MarkerSettings::instance(target.factory(), 0);
    MarkerColorProgram& program = MarkerColorProgram::instance(target);
    // Device coordinates back to the paper, shifted by the stroke's own offset.
    geom::Affinity<float> toPaper = (state.viewMatrix() * state.mediaMatrix()).inverse();
    // Adding to the translation after the inversion applies the offset in paper units, unaffected
    // by the view's scale or rotation.
    toPaper.tx += parameters.paperOffset[0];
    toPaper.ty += parameters.paperOffset[1];
    // The ink form is 0 without ink, 1 for plain ink and 2 for marker ink; markerInk has no effect
    // unless ink is set.
    const int inkForm = parameters.ink ? (parameters.markerInk ? 2 : 1) : 0;
    target.useProgram(program);
    const gpu::Texture* paper = parameters.paper ? parameters.paper : target.nullTexture().get();
    program.setUp(settings, toPaper, parameters.color, paper, inkForm);
    program.setTextures(&destination, &stroke);
    program.draw(orientation);
}

const GPUTarget::Key& MinMulCompositor::key()
{
    // One key names both the factory's resource group and the target's program resource, so
    // define(), initialize() and blend() must all use it.
    static const GPUTarget::Key key("com.voruza.minmulcompositor");
    return key;
}

void MinMulCompositor::require(const std::string& bundle)
{
    static std::once_flag once;
    // The initializer is static because it stays registered as a listener and the resource groups
    // keep a pointer to its bundle string.
    std::call_once(once, [&] { static Initializer initializer(bundle); });
}

geom::Box<float> MinMulCompositor::paperBox(float width, float height)
{
    // An 800 x 400 buffer gives x from 0 to 1 and y from 0 to 0.5, so the paper keeps its
    // proportions instead of stretching.
    return geom::Box<float>{0, std::min(width / height, 1.0f), 0, std::min(height / width, 1.0f)};
}

void MinMulCompositor::blend(TexturedContextState& state, gpu::Texture& stroke, gpu::Texture& destination,
                             const shapes::BlendModeDefinition&, const CompositingParameters& parameters) const
{
    GPUTarget& target = state.target();
    // The reference cast throws if the resource under this key has another type.
    auto& resource = dynamic_cast<Resource&>(target.getResource(key()));
    LineCompositingProgram& program = resource.program;
    const float orientation = target.renderContext()->ndcOrientation();
    target.useProgram(program);
    const gpu::Texture& buffer = *state.surface().colorBuffer();
    const geom::Box<float> box = paperBox(float(buffer.width()), float(buffer.height()));
    // The stroke already carries its colour, so only the fourth component is passed on, as
    // opacity.
    program.setCurrentOpacity(parameters.color[3]);
    const gpu::Texture* paper = parameters.paper ? parameters.paper : target.nullTexture().get();
    program.setTextures(&destination, &stroke, paper);
    program.draw(box, orientation);
}

MinMulCompositor::Initializer::Initializer(std::string bundle_) : bundle(std::move(bundle_))
{
    GPUTargetFactory::Class::instance().addEventListener(*this, &Initializer::handleFactoryConstructed);
    TexturedContextGroup::Class::instance().addEventListener(*this, &Initializer::handleContextGroupConstructed);
}

void MinMulCompositor::Initializer::handleFactoryConstructed(const GPUTargetFactory::Constructed& event)
{
    // Passes the address of the member, not a copy, so this initializer must outlive the groups it
    // defines.
    ResourceGroup::define(event.factory, &bundle);
}

void MinMulCompositor::Initializer::handleContextGroupConstructed(const TexturedContextGroup::Constructed& event)
{
    base::adopt_ptr<TexturedContextCompositor> compositor(new MinMulCompositor);
    event.group.defineCompositor(shapes::BlendModeMinMul::get(), compositor);
}

bool MinMulCompositor::ResourceGroup::define(GPUTargetFactory& factory, const std::string* bundle)
{
    // A repeated definition succeeds and keeps the existing group, along with its bundle pointer.
    if (factory.hasResourceGroup(key())) {
        return true;
    }
    base::adopt_ptr<GPUTargetFactory::ResourceGroup> group(new ResourceGroup(bundle));
    return factory.defineResourceGroup(key(), group);
}

bool MinMulCompositor::ResourceGroup::initialize(GPUTarget& target)
{
    // The lambda copies the pointer and reads the bundle name only when it runs to create the
    // resource.
    return target.loadProgramResource(key(), [bundle = bundle] { return std::make_unique<Resource>(*bundle); });
}

MinMulCompositor::Resource::Resource(const std::string& bundle)
    : program(bundle + "/KVTMultiplyShader.vsh", bundle + "/KVTMultiplyShader.fsh")
{
}

} // namespace renderer

/*
 * Keeps the surface factory and two lookup tables that it owns, strokers by shading type and
 * compositors by blend mode. Construction announces the new group through an event so that
 * listeners can fill the tables, and drawing code later looks entries up by key.
 */
#include "engine/renderer/textured/TexturedContextGroup.h"

#include "engine/shapes/BlendMode.h"

#include <stdexcept>

namespace renderer {

// Created on first call, so listeners can register during static initialisation in any order.
const base::MultiEventDispatcher<TexturedContextGroup::Constructed>& TexturedContextGroup::Class::instance()
{
    static base::MultiEventDispatcher<Constructed> dispatcher;
    return dispatcher;
}

TexturedContextGroup::TexturedContextGroup() : surfaceFactory_(new TexturedSurface::Factory)
{
    strokers_.max_load_factor(1.0f);
    compositors_.max_load_factor(1.0f);
    // Sent last, when the members are ready for define calls. A listener must use the group in the
    // event: calling instance() would re-enter the static still being built there.
    Class::instance().dispatchEvent(Constructed(*this));
}

TexturedContextGroup::~TexturedContextGroup() = default;

TexturedContextGroup& TexturedContextGroup::instance()
{
    static TexturedContextGroup group;
    return group;
}

void TexturedContextGroup::defineSurfaceFactory(base::adopt_ptr<TexturedSurface::Factory>& factory)
{
    // Without this, two owners would delete the same factory.
    if (factory.get() == surfaceFactory_.get()) {
        factory.release(); // already ours
        return;
    }
    surfaceFactory_ = std::move(factory);
}

// Redefining a key destroys the earlier stroker, so references from getStroker become invalid.
void TexturedContextGroup::defineStroker(const void* shadingType, base::adopt_ptr<TexturedContextStroker>& stroker)
{
    strokers_[shadingType] = std::move(stroker);
}

const TexturedContextStroker& TexturedContextGroup::getStroker(const void* shadingType) const
{
    auto found = strokers_.find(shadingType);
    // A null stroker can be stored, so it counts as missing too.
    if (found == strokers_.end() || !found->second) {
        throw std::range_error("Stroker not defined");
    }
    return *found->second;
}

void TexturedContextGroup::defineCompositor(const shapes::BlendModeDefinition* mode,
                                            base::adopt_ptr<TexturedContextCompositor>& compositor)
{
    compositors_[mode] = std::move(compositor);
}

const TexturedContextCompositor& TexturedContextGroup::getCompositor(const shapes::BlendModeDefinition* mode) const
{
    auto found = compositors_.find(mode);
    if (found == compositors_.end() || !found->second) {
        throw std::range_error("Compositor not defined");
    }
    return *found->second;
}

} // namespace renderer

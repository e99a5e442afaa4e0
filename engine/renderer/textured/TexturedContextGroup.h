#pragma once

#include "engine/base/AdoptPtr.h"
#include "engine/base/events/MultiEventDispatcher.h"
#include "engine/renderer/textured/TexturedContextCompositor.h"
#include "engine/renderer/textured/TexturedContextStroker.h"
#include "engine/renderer/textured/TexturedSurface.h"

#include <memory>
#include <unordered_map>

namespace shapes {
class BlendModeDefinition;
}

namespace renderer {

// The process-wide registry of strokers per shading class and compositors per blend mode.
class TexturedContextGroup {
public:
    struct Constructed : base::Event {
        explicit Constructed(TexturedContextGroup& group) : group(group) {}
        TexturedContextGroup& group;
    };
    struct Class {
        static const base::MultiEventDispatcher<Constructed>& instance();
    };

    // Dispatches Constructed, so the media registered so far fill the tables.
    TexturedContextGroup();
    ~TexturedContextGroup();
    TexturedContextGroup(const TexturedContextGroup&) = delete;
    TexturedContextGroup& operator=(const TexturedContextGroup&) = delete;

    static TexturedContextGroup& instance();

    void defineSurfaceFactory(base::adopt_ptr<TexturedSurface::Factory>& factory);
    TexturedSurface::Factory& getSurfaceFactory() const { return *surfaceFactory_; }

    // Keys are shading type identities (the address of the shading class's type_info).
    void defineStroker(const void* shadingType, base::adopt_ptr<TexturedContextStroker>& stroker);
    // Throws std::range_error "Stroker not defined".
    const TexturedContextStroker& getStroker(const void* shadingType) const;
    void defineCompositor(const shapes::BlendModeDefinition* mode,
                          base::adopt_ptr<TexturedContextCompositor>& compositor);
    // Throws std::range_error "Compositor not defined".
    const TexturedContextCompositor& getCompositor(const shapes::BlendModeDefinition* mode) const;

private:
    std::unique_ptr<TexturedSurface::Factory> surfaceFactory_;
    std::unordered_map<const void*, std::unique_ptr<TexturedContextStroker>> strokers_;
    std::unordered_map<const shapes::BlendModeDefinition*, std::unique_ptr<TexturedContextCompositor>> compositors_;
};

} // namespace renderer

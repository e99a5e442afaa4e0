#pragma once

#include "engine/renderer/targets/GPUTargetFactory.h"
#include "engine/renderer/textured/TexturedContextGroup.h"

#include <typeinfo>

namespace renderer {

// A medium's one listener: every factory made from now on gets what the medium keeps per factory
// (`Medium::defineIn(GPUTargetFactory&)`: its settings, shaders), every context group what it keeps per group
// (`Medium::defineIn(TexturedContextGroup&)`: its stroker or compositor). A medium that is a stroker of one
// shading class (`Medium::Shading`) and keeps nothing else per group needs no `defineIn` for groups.
template <class Medium> class MediumInitializer {
public:
    // A medium may keep nothing per factory (a compositor).
    static constexpr bool keepsPerFactory = requires(GPUTargetFactory & factory) { Medium::defineIn(factory); };

    MediumInitializer()
    {
        if constexpr (keepsPerFactory) {
            GPUTargetFactory::Class::instance().addEventListener(*this, &MediumInitializer::handleFactoryConstructed);
        }
        TexturedContextGroup::Class::instance().addEventListener(*this,
                                                                 &MediumInitializer::handleContextGroupConstructed);
    }
    MediumInitializer(const MediumInitializer&) = delete;
    MediumInitializer& operator=(const MediumInitializer&) = delete;

    void handleFactoryConstructed(const GPUTargetFactory::Constructed& event)
    {
        if constexpr (keepsPerFactory) {
            Medium::defineIn(event.factory);
        }
    }
    void handleContextGroupConstructed(const TexturedContextGroup::Constructed& event)
    {
        if constexpr (requires(TexturedContextGroup & group) { Medium::defineIn(group); }) {
            Medium::defineIn(event.group);
        } else {
            base::adopt_ptr<TexturedContextStroker> stroker(new Medium);
            event.group.defineStroker(&typeid(typename Medium::Shading), stroker);
        }
    }
};

// Makes the process's one listener of the medium on the first call (thread-safe); later calls do nothing.
template <class Medium> void registerMedium()
{
    static MediumInitializer<Medium> initializer;
}

} // namespace renderer

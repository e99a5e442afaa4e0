/*
 * Keeps a slot's stamp texture and shader scalars in step with the caller's settings, so that
 * repeated calls with equal values report no change.
 */
#include "engine/operators/swept/SweptStampSettings.h"

namespace renderer {

void SweptStampSettings::destroy()
{
    gpu::Texture::destroy(stamp);
}

bool SweptStampSettings::setStamp(gpu::RenderContext& context, const gpu::TextureProvider& provider, float rate,
                                  float gamma_, float diameter)
{
    // Stored as 0, a one-level stamp's diameter can vary without counting as a change.
    const float newDiameter = provider.levels() == 1 ? 0 : diameter;
    bool changed = rate != flowrate || gamma_ != gamma || newDiameter != diameter0;
    flowrate = rate;
    gamma = gamma_;
    diameter0 = newDiameter;
    if (stampName == provider.name()) {
        return changed;
    }
    // If creation fails, the old stamp and name stay, so the next call tries again.
    if (std::shared_ptr<gpu::Texture> texture = context.createTexture(provider)) {
        gpu::Texture::replace(stamp, texture);
        stampName = provider.name();
        changed = true;
    }
    return changed;
}

void SharedSlotTexture::destroy()
{
    gpu::Texture::destroy(texture);
}

} // namespace renderer

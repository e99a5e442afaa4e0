/*
 * Hands out one object per blend mode, built on the first call and the same ever after, so that
 * equal addresses mean equal modes.
 */
#include "engine/shapes/BlendMode.h"

namespace shapes {

const BlendModeNormal* BlendModeNormal::get()
{
    static const BlendModeNormal mode;
    return &mode;
}

const BlendModeErase* BlendModeErase::get()
{
    static const BlendModeErase mode;
    return &mode;
}

const BlendModePigment* BlendModePigment::get()
{
    static const BlendModePigment mode;
    return &mode;
}

const BlendModeMinMul* BlendModeMinMul::get()
{
    static const BlendModeMinMul mode;
    return &mode;
}

} // namespace shapes

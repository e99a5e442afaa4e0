/*
 * Hands out one shared state object, built on the first call.
 */
#include "app/drawing/ImageTransformState.h"

ImageTransformState& ImageTransformState::instance()
{
    static ImageTransformState state;
    return state;
}

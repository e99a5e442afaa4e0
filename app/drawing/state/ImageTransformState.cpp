/*
 * Creates the process's image gesture state on the first instance() call.
 */
#include "app/drawing/state/ImageTransformState.h"

ImageTransformState& ImageTransformState::instance()
{
    static ImageTransformState state;
    return state;
}

/*
 * Supplies the defaults for content that keeps no saved states: resuming where asked, and drawing
 * the whole range from position 0.
 */
#include "engine/renderer/Content.h"

#include <limits>

namespace renderer {

unsigned long Content::restore(Context&, Context::StateMediator&, unsigned long, unsigned long from,
                               unsigned long) const
{
    return from;
}

void Content::draw(Context& context, const geom::Box<float>& box) const
{
    draw(context, nullptr, box, 0, ResumeState(), std::numeric_limits<unsigned long>::max());
}

} // namespace renderer

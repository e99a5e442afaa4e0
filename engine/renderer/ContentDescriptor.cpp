/*
 * Defines the two shared descriptors and the empty direct renderers; the pointers hold addresses
 * of statics, so they are set before any dynamic initialisation runs.
 */
#include "engine/renderer/ContentDescriptor.h"

namespace renderer {

namespace {

const VectorContentDescriptor vectorContent;
const TexturedContentDescriptor texturedContent;

} // namespace

const ContentDescriptor* const kVectorContent = &vectorContent;
const ContentDescriptor* const kTexturedContent = &texturedContent;

void ContentDescriptor::render(GPUTarget&, const Content&, const geom::Affinity<float>&) const {}

void ContentDescriptor::render(cg::BitmapContext&, const Content&, const geom::Affinity<float>&) const {}

} // namespace renderer

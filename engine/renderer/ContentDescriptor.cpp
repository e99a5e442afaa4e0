#include "engine/renderer/ContentDescriptor.h"

namespace renderer {

const VectorContentDescriptor kVectorContent;
const TexturedContentDescriptor kTexturedContent;

} // namespace renderer

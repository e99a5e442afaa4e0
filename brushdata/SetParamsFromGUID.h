#pragma once

#include "engine/brushengine/Image.h"

#include <string>

namespace BrushEngine {
class Parameters;
}

namespace brushdata {

class LocalClient;
class ResolverCache;

// The decoded brush images the engine may be handed at once, as the store budgets them.
inline constexpr std::uint64_t kMaxMainTextureBytes = 64ull << 20;

// Fills the ribbon engine's parameters from the stored brush `guid`. A usable `image` stands in for the
// brush's own texture; with `loadImages` the texture is loaded and handed over as "maintexture".
bool SetParamsFromGUID(BrushEngine::Parameters& parameters, ResolverCache* cache, LocalClient* store, std::string guid,
                       float scale, BrushEngine::ImageRef image, bool loadImages);

} // namespace brushdata

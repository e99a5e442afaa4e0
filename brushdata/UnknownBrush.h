#pragma once

#include "brushdata/Brush.h"

namespace brushdata {

// A record for a preset of a class the cache has no factory for. Its constructor appends a placeholder
// preset, which is why the cache itself never makes one while refreshing.
class UnknownBrush : public Brush {
public:
    UnknownBrush(ResolverCache* cache, std::string guid);
    bool FullyLoaded() const override { return false; }
};

} // namespace brushdata

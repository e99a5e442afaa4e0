#pragma once

#include "platform/graphics/BitmapContext.h"

#include <memory>

// The colour panel's palette: an accent and five neutral tones, all opaque. A host may hand its own to the
// panel, which keeps a copy.
class VoruzaColorUXConfiguration {
public:
    static std::shared_ptr<VoruzaColorUXConfiguration> create();
    // A new configuration with the same six colours; changing one leaves the other alone.
    std::shared_ptr<VoruzaColorUXConfiguration> copy() const;

    cg::Color accentColor{39 / 255.0, 149 / 255.0, 245 / 255.0, 1};
    cg::Color darkNeutralTone{19 / 255.0, 24 / 255.0, 27 / 255.0, 1};
    cg::Color mediumNeutralTone{63 / 255.0, 76 / 255.0, 86 / 255.0, 1};
    cg::Color lightNeutralTone{163 / 255.0, 174 / 255.0, 183 / 255.0, 1};
    cg::Color superLightNeutralTone{225 / 255.0, 230 / 255.0, 234 / 255.0, 1};
    cg::Color offWhite{247 / 255.0, 247 / 255.0, 247 / 255.0, 1};
};

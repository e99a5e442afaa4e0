#pragma once

#include "platform/foundation/objects/Value.h"

#include <string_view>

// The definitions a brush or asset made from nothing starts with. Each call parses the template afresh,
// so callers own what they get.
namespace brushdata::templates {

// "BasicSampledBrush", "AdvancedSampledBrush", "RibbonBrush" or "VectorBrush".
ns::DictionaryPtr brush(std::string_view kind);
// "ThumbnailTexture", "ToolTipTexture", "BrushTexture", "PatternTexture" or "SVG".
ns::DictionaryPtr asset(std::string_view kind);

} // namespace brushdata::templates

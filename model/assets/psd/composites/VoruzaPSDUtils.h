#pragma once

#include "platform/foundation/objects/Value.h"
#include "platform/graphics/Geometry.h"

#include <memory>

class VoruzaPSDRGBColor;

// Conversions between the format's bounds and colour records and the program's rectangles and colours.
class VoruzaPSDUtils {
public:
    VoruzaPSDUtils() = delete;

    // {"left", "top", "right", "bottom"} as single-precision numbers.
    static ns::DictionaryPtr boundsFromRect(const cg::Rect& rect);
    // The zero rectangle for nil or a record of fewer than four entries.
    static cg::Rect rectFromPSDBounds(const ns::DictionaryPtr& bounds);
    static ns::DictionaryPtr psdColorDictFromRGBColor(const VoruzaPSDRGBColor& color);
    // Nil when a component is missing, not a number, negative, or 256 or more.
    static std::shared_ptr<VoruzaPSDRGBColor> rgbColorFromPSDColorDict(const ns::DictionaryPtr& color);
};

// Whether a rectangle holds no area: zero or negative width or height, or not a number.
bool VoruzaPSDRectIsEmpty(const cg::Rect& rect);

/*
 * Translates rectangles and colours to and from manifest records. Writing trusts its input, while
 * reading checks the record first and answers with a zero rectangle or nil instead of failing, so
 * callers must allow for both.
 */
#include "model/assets/psd/composites/VoruzaPSDUtils.h"

#include "model/assets/psd/composites/VoruzaPSDConstants.h"
#include "model/assets/psd/layers/VoruzaPSDRGBColor.h"

#include <cmath>

namespace {

double single(const ns::Value& value)
{
    // Narrowing to float first gives a number read back the same precision as one written by
    // boundsFromRect.
    return double(float(value.doubleValue()));
}

} // namespace

ns::DictionaryPtr VoruzaPSDUtils::boundsFromRect(const cg::Rect& rect)
{
    return ns::Dictionary::create({
        {VoruzaPSDCompositeBoundsLeftKey, float(rect.origin.x)},
        {VoruzaPSDCompositeBoundsTopKey, float(rect.origin.y)},
        {VoruzaPSDCompositeBoundsRightKey, float(rect.origin.x + rect.size.width)},
        {VoruzaPSDCompositeBoundsBottomKey, float(rect.origin.y + rect.size.height)},
    });
}

cg::Rect VoruzaPSDUtils::rectFromPSDBounds(const ns::DictionaryPtr& bounds)
{
    if (!bounds || bounds->count() <= 3)
        return {};
    double left = single(bounds->objectForKey(VoruzaPSDCompositeBoundsLeftKey));
    double top = single(bounds->objectForKey(VoruzaPSDCompositeBoundsTopKey));
    double right = single(bounds->objectForKey(VoruzaPSDCompositeBoundsRightKey));
    double bottom = single(bounds->objectForKey(VoruzaPSDCompositeBoundsBottomKey));
    // Edges become sizes: left 10, top 20, right 110, bottom 70 give origin (10, 20) and size 100
    // by 50.
    return {left, top, right - left, bottom - top};
}

ns::DictionaryPtr VoruzaPSDUtils::psdColorDictFromRGBColor(const VoruzaPSDRGBColor& color)
{
    return ns::Dictionary::create({
        {VoruzaPSDCompositeColorRedKey, color.red()},
        {VoruzaPSDCompositeColorGreenKey, color.green()},
        {VoruzaPSDCompositeColorBlueKey, color.blue()},
    });
}

std::shared_ptr<VoruzaPSDRGBColor> VoruzaPSDUtils::rgbColorFromPSDColorDict(const ns::DictionaryPtr& color)
{
    if (!color)
        return nullptr;
    unsigned parts[3];
    const char* keys[3] = {VoruzaPSDCompositeColorRedKey, VoruzaPSDCompositeColorGreenKey,
                           VoruzaPSDCompositeColorBlueKey};
    for (int i = 0; i < 3; ++i) {
        const ns::Value& v = color->objectForKey(keys[i]);
        // A boolean is turned away explicitly, so that true does not pass as the component 1.
        if (!v.isNumber() || v.isBool())
            return nullptr;
        double d = v.doubleValue();
        // Written as a negated comparison so that NaN is refused as well. The range has to be
        // checked before the cast, since converting an out-of-range double to unsigned is
        // undefined.
        if (!(d >= 0) || d >= 256)
            return nullptr;
        // The fraction is dropped: 255.9 passes the check and becomes 255.
        parts[i] = unsigned(d);
    }
    return VoruzaPSDRGBColor::colorWithRed(parts[0], parts[1], parts[2]);
}

bool VoruzaPSDRectIsEmpty(const cg::Rect& rect)
{
    // The negations make NaN count as empty; a plain "width <= 0" would be false for it.
    return !(rect.size.width > 0) || !(rect.size.height > 0);
}

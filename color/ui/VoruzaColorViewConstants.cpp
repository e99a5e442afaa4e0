#include "color/ui/VoruzaColorViewConstants.h"

#include "kit/utils/TWKUIUtilities.h"

namespace {

// A face the fonts table does not list falls back to the system's, so the panel still shows its texts.
cg::Font namedFont(const char* name, double size, bool bold)
{
    VoruzaColorViewConstants::loadVoruzaCustomFonts();
    return cg::Font::fontWithName(name, size)
        .value_or(bold ? cg::Font::boldSystemFont(size) : cg::Font::systemFont(size));
}

} // namespace

void VoruzaColorViewConstants::loadVoruzaCustomFonts()
{
    // Once per process: the loader itself keeps the once.
    twk::loadVoruzaCustomFonts();
}

cg::Font VoruzaColorViewConstants::uiLightFontWithSize(double size)
{
    return namedFont("VoruzaClean-Light", size, false);
}

cg::Font VoruzaColorViewConstants::uiRegularFontWithSize(double size)
{
    return namedFont("VoruzaClean-Regular", size, false);
}

cg::Font VoruzaColorViewConstants::uiBoldFontWithSize(double size)
{
    return namedFont("VoruzaClean-Bold", size, true);
}

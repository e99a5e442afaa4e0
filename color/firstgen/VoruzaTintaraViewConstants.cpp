/*
 * Serves the palette browser's three font weights at a requested size. Each request registers the
 * custom faces, looks its face up by name and, if there is none, takes the system font, bold only
 * for the bold weight.
 */
#include "color/firstgen/VoruzaTintaraViewConstants.h"

#include "kit/utils/TWKUIUtilities.h"

#include <mutex>

namespace {

cg::Font namedFont(const char* name, double size, bool bold)
{
    VoruzaTintaraViewConstants::loadVoruzaCustomFonts();
    return cg::Font::fontWithName(name, size)
        .value_or(bold ? cg::Font::boldSystemFont(size) : cg::Font::systemFont(size));
}

} // namespace

void VoruzaTintaraViewConstants::loadVoruzaCustomFonts()
{
    static std::once_flag once;
    // A second thread waits here until the first has finished registering, so no lookup runs too
    // early.
    std::call_once(once, [] {
        for (const char* name : {"VoruzaClean-Regular", "VoruzaClean-Light", "VoruzaClean-Bold"})
            VoruzaCommonResources::loadCustomFont(name);
    });
}

cg::Font VoruzaTintaraViewConstants::uiLightFontWithSize(double size)
{
    return namedFont("VoruzaClean-Light", size, false);
}

cg::Font VoruzaTintaraViewConstants::uiBoldFontWithSize(double size)
{
    return namedFont("VoruzaClean-Bold", size, true);
}

cg::Font VoruzaTintaraViewConstants::uiRegularFontWithSize(double size)
{
    return namedFont("VoruzaClean-Regular", size, false);
}

#include "color/ui/VoruzaColorViewConstants.h"

#include "kit/utils/TWKUIUtilities.h"
#include "platform/foundation/Log.h"

#include <mutex>

namespace {

cg::Font namedFont(const char* name, double size, bool bold)
{
    VoruzaColorViewConstants::loadVoruzaCustomFonts();
    if (auto font = cg::Font::fontWithName(name, size)) {
        return *font;
    }
    // The panel still shows its texts; the fonts table should list the name.
    static std::once_flag said;
    std::call_once(said,
                   [name] { ns::logError(std::string("The font ") + name + " is not known; using the system font"); });
    return bold ? cg::Font::boldSystemFont(size) : cg::Font::systemFont(size);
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

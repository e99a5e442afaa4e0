#include "kit/utils/TWKLibraryViewConstants.h"

#include "kit/utils/TWKUIUtilities.h"
#include "platform/foundation/Log.h"
#include "platform/ui/kernel/Screen.h"

#include <mutex>

namespace {

// A face that is not installed is said once; the system font stands in so text still shows.
cg::Font namedFont(const char* name, double size, bool bold)
{
    twk::loadVoruzaCustomFonts();
    if (auto font = cg::Font::fontWithName(name, size))
        return *font;
    static std::once_flag said;
    std::call_once(
        said, [name] { ns::logError(std::string("The font ") + name + " is not installed; using the system font"); });
    return bold ? cg::Font::boldSystemFont(size) : cg::Font::systemFont(size);
}

} // namespace

cg::Font TWKLibraryViewConstants::uiNormalFontWithSize(double size)
{
    return namedFont("VoruzaClean-Regular", size, false);
}

cg::Font TWKLibraryViewConstants::uiBoldFontWithSize(double size)
{
    return namedFont("VoruzaClean-Bold", size, true);
}

cg::Font TWKLibraryViewConstants::uiLightFontWithSize(double size)
{
    return namedFont("VoruzaClean-Light", size, false);
}

cg::Color TWKLibraryViewConstants::panelBorderColor()
{
    return twk::UIColorWithHexGray(0, 0.05);
}

cg::Color TWKLibraryViewConstants::headerFooterColor()
{
    return {0.9412, 0.9412, 0.9412, 0.9};
}

cg::Color TWKLibraryViewConstants::dividerColor()
{
    return twk::UIColorWithHexGray(0x33, 0.1);
}

cg::Color TWKLibraryViewConstants::translucentBackgroundColor()
{
    return {0, 0, 0, 1};
}

double TWKLibraryViewConstants::onePixel()
{
    return 1.0 / ui::Screen::mainScreen()->scale();
}

cg::Color TWKLibraryViewConstants::gridSelectedCellBackgroundColor()
{
    const double white = 0.9450980424880981;
    return {white, white, white, 1};
}
